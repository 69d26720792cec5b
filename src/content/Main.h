#pragma once

#include "common/frame/ModuleWindow.h"

#include <QPointer>

class QAction;
class QMenu;

// The content program's main window: its menu is the way to every function. It computes the
// program's paths and reads the module INI file when it is created, connects a base on demand
// before a command that needs it, and on closing saves the menu setting, removes the picture
// cache and disconnects the three bases.
class TfmMain : public ModuleWindow {
    Q_OBJECT
public:
    explicit TfmMain(QWidget *parent = nullptr);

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

public slots:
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

private:
    void buildMenu();
};

extern QPointer<TfmMain> fmMain;
