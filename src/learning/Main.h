#pragma once

#include "common/frame/ModuleWindow.h"

#include <QPointer>

class QAction;
class QMenu;

// The learning program's main window: studies by program and by ticket, the library and the
// settings. It reads the module INI file when it is created and connects the test-task base only
// when a study command needs it; nothing is ever written to a base. Closing saves the menu
// setting, removes the picture cache and disconnects the base.
class TfmMain : public ModuleWindow {
    Q_OBJECT
public:
    explicit TfmMain(QWidget *parent = nullptr);

    // (Re)connects DB_BTZ and checks its identity rows; true when it is connected afterwards.
    // The shared dialogs' ConnectDB(kind) gives false for the kinds this program has no base of.
    bool ConnectDB();
    using ModuleWindow::ConnectDB;

    QMenu *nFunctionModul = nullptr;
    QAction *nStudyProg = nullptr;
    QAction *nStudyBil = nullptr;
    QAction *nStudyLib = nullptr;

public slots:
    void nStudyProgClick();
    void nStudyBilClick();
    void nStudyLibClick();

private:
    void buildMenu();
};

extern QPointer<TfmMain> fmMain;
