#pragma once

#include "common/frame/unique_utils.h"

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QMainWindow;
class QMenu;
class QWidget;

namespace app {
class Application;
}

// What the programs' main windows have alike: the title over a gradient background, centred on
// the screen; and what their closing does to the temporary folder.
struct MainClient {
    QLabel *lbTitle = nullptr;
    QLabel *im = nullptr;
};

// Names the window "fmMain" with the title, 800 × 600 and never smaller, and sets its central
// widget: lbTitle (Times New Roman, 24 px, bold, 105 px high) above im, a gradient from top to
// bottom drawn at its size.
MainClient buildMainClient(QMainWindow *window, const QString &title, const QColor &top, const QColor &bottom);

void centreOnScreen(QMainWindow *window);

// Removes TempDir's "Pict" folder, and TempDir itself when nothing else is left in it.
void removePictureFolder();

// The main menu's building blocks: a named menu in the bar or in another menu, and a named item
// that calls the window's handler.
QMenu *addNamedMenu(QWidget *owner, QMenu *&slot, const char *name, const QString &title);
QAction *addNamedAction(QObject *owner, QMenu *menu, QAction *&slot, const char *name, const QString &caption,
                        const QKeySequence &shortcut = QKeySequence());

template <class Window>
auto menuItemAdder(Window *window)
{
    return [window](QMenu *menu, QAction *&slot, const char *name, const QString &caption, void (Window::*handler)(),
                    const QKeySequence &shortcut = QKeySequence()) {
        QObject::connect(addNamedAction(window, menu, slot, name, caption, shortcut), &QAction::triggered, window,
                         handler);
    };
}

// How a module runs: the guard probes guardOrder (the module's own id last), the dead temporary
// folders of earlier runs are removed where asked, the title is set; make creates the data module
// and the main window and returns the window, shown after the splash where asked; when the loop
// ends the guard lets go of the id and unmake deletes what make created. The window quits the
// loop itself (its closed signal); SIGTERM and SIGINT close it as the user would
// (app::TerminationSignals). Returns the exit code: 1 when another module runs.
struct ModuleStart {
    QList<GuardStep> guardOrder;
    QString title;
    bool removeDeadTempDirs = true;
    bool splash = true;
};
int runModule(app::Application &application, const ModuleStart &start, const std::function<QWidget *()> &make,
              const std::function<void()> &unmake);

// The usual case: the data module and the main window into the module's globals; the window's
// closed signal ends the loop.
template <class DataModule, class Window>
int runModule(app::Application &application, const ModuleStart &start, QPointer<DataModule> &dataModule,
              QPointer<Window> &window)
{
    return runModule(
        application, start,
        [&]() -> QWidget * {
            dataModule = new DataModule;
            window = new Window;
            QObject::connect(window, &Window::closed, QCoreApplication::instance(), &QCoreApplication::quit,
                             Qt::QueuedConnection);
            return window;
        },
        [&] {
            delete window.data();
            delete dataModule.data();
        });
}
