#pragma once

#include "common/ModuleWindow.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QTemporaryDir;

// The learning program's main window: studies by program and by ticket, the library and the
// settings. It reads the module INI file when it is created and connects the test-task base only
// when a study command needs it; nothing is ever written to a base. Closing saves the menu
// setting, removes the picture cache and disconnects the base.
class TfmMain : public ModuleWindow {
    Q_OBJECT
public:
    explicit TfmMain(QWidget *parent = nullptr);
    ~TfmMain() override;

    // (Re)connects DB_BTZ and checks its identity rows; true when it is connected afterwards.
    bool ConnectDB();
    // The shared dialogs' way in: this program has only the test-task base.
    bool ConnectDB(DbKind kind) override;
    fb::Database *databaseOf(DbKind kind) const override;

    QMenu *nFile = nullptr;
    QAction *nExit = nullptr;
    QMenu *nFunctionModul = nullptr;
    QAction *nStudyProg = nullptr;
    QAction *nStudyBil = nullptr;
    QAction *nStudyLib = nullptr;
    QMenu *nSet = nullptr;
    QAction *nSetDBBTZ = nullptr;
    QAction *nSetLib = nullptr;
    QMenu *nShow = nullptr;
    QAction *nSetDefaultParam = nullptr;
    QMenu *nQuestion = nullptr;
    QAction *nDocCommon = nullptr;
    QAction *nDocHowToUse = nullptr;
    QAction *nAbout = nullptr;

public slots:
    void nExitClick();
    void nStudyProgClick();
    void nStudyBilClick();
    void nStudyLibClick();
    void nSetDBBTZClick();
    void nSetLibClick();
    void nSetDefaultParamClick();
    void nDocCommonClick();
    void nDocHowToUseClick();
    void nAboutClick();

private:
    void buildMenu();
    void FormCreate();
    void FormClose() override;
    // The test-task base is connected, connecting it first when it is not.
    bool needBase();
};

extern QPointer<TfmMain> fmMain;
