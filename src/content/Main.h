#pragma once

#include "common/ModuleWindow.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QTemporaryDir;

namespace fb {
class Database;
class Error;
class Query;
} // namespace fb

// The content program's main window: its menu is the way to every function. It computes the
// program's paths and reads the module INI file when it is created, connects a base on demand
// before a command that needs it, and on closing saves the menu setting, removes the picture
// cache and disconnects the three bases.
class TfmMain : public ModuleWindow {
    Q_OBJECT
public:
    explicit TfmMain(QWidget *parent = nullptr);
    ~TfmMain() override;

    // (Re)connects the base of a kind (1 test-task, 2 staff, 3 protocol base) and checks its Sys
    // rows; reads CurLevel for kind 1. True when the base is connected and identified; otherwise
    // the message has been shown and the base is disconnected.
    bool ConnectDB(DbKind kind) override;
    fb::Database *databaseOf(DbKind kind) const override;

    QMenu *nFile = nullptr;
    QAction *nExit = nullptr;
    QMenu *nFunctionModul = nullptr;
    QMenu *nBTZ = nullptr;
    QAction *nBTZDocument = nullptr;
    QAction *nBTZTema = nullptr;
    QAction *nBTZTest = nullptr;
    QMenu *nProg = nullptr;
    QAction *nTrainingProg = nullptr;
    QAction *nTrainingProgCopyTaskSet = nullptr;
    QAction *nTrainingProgEnableProgTask = nullptr;
    QAction *nTrainingProgPrint = nullptr;
    QMenu *nDataTesting = nullptr;
    QAction *nDataTestingReglam = nullptr;
    QAction *nDataTestingTempl = nullptr;
    QAction *nDataTestingSetTicket = nullptr;
    QAction *nDataTestingProtocol = nullptr;
    QMenu *nStudentMain = nullptr;
    QAction *nStudent = nullptr;
    QAction *nStudentDepart = nullptr;
    QAction *nStudentPost = nullptr;
    QMenu *nSet = nullptr;
    QAction *nSetDBBTZ = nullptr;
    QAction *nSetDBPers = nullptr;
    QAction *nSetDBProt = nullptr;
    QAction *nSetLib = nullptr;
    QMenu *nShow = nullptr;
    QAction *nSetDefaultParam = nullptr;
    QMenu *nQuestion = nullptr;
    QAction *nDocCommon = nullptr;
    QAction *nDocHowToUse = nullptr;
    QAction *N1 = nullptr;
    QAction *nAbout = nullptr;

public slots:
    void nExitClick();
    void nBTZDocumentClick();
    void nBTZTemaClick();
    void nBTZTestClick();
    void nTrainingProgClick();
    void nTrainingProgCopyTaskSetClick();
    void nTrainingProgEnableProgTaskClick();
    void nTrainingProgPrintClick();
    void nDataTestingReglamClick();
    void nDataTestingTemplClick();
    void nDataTestingSetTicketClick();
    void nDataTestingProtocolClick();
    void nStudentClick();
    void nStudentDepartClick();
    void nStudentPostClick();
    void nSetDBBTZClick();
    void nSetDBPersClick();
    void nSetDBProtClick();
    void nSetLibClick();
    void nSetDefaultParamClick();
    void nDocCommonClick();
    void nDocHowToUseClick();
    void nAboutClick();

private:
    void buildMenu();
    void FormCreate();
    void FormClose() override;
    // The base of a kind is connected, connecting it first when it is not.
    bool needBase(DbKind kind);
};

extern QPointer<TfmMain> fmMain;
