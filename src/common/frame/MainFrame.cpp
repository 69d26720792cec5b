/*
 * Builds what the programs' main windows have in common and runs a program from its start check to
 * its exit code. runModule fixes the order: guard, clearing of old folders, title, make, splash,
 * event loop, then the guard's release before unmake. The window is built inside make, so its code
 * can rely on the title being set. removePictureFolder works on the shared moduleState.TempDir,
 * which must end in a slash.
 */
#include "common/frame/MainFrame.h"

#include "app/Application.h"
#include "app/TerminationSignals.h"
#include "common/frame/SharedState.h"
#include "common/frame/Splash.h"
#include "common/library/TempFolders.h"
#include "fb/Database.h"
#include "fb/Errors.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

MainClient buildMainClient(QMainWindow *window, const QString &title, const QColor &top, const QColor &bottom)
{
    window->setObjectName(QStringLiteral("fmMain"));
    window->setWindowTitle(title);
    window->resize(800, 600);
    window->setMinimumSize(800, 600);

    MainClient c;
    auto *client = new QWidget(window);
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    c.lbTitle = new QLabel(client);
    c.lbTitle->setObjectName(QStringLiteral("lbTitle"));
    c.lbTitle->setTextFormat(Qt::PlainText);
    c.lbTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    c.lbTitle->setFixedHeight(105);
    QFont titleFont(QStringLiteral("Times New Roman"));
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    c.lbTitle->setFont(titleFont);
    QPalette pal = c.lbTitle->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    c.lbTitle->setPalette(pal);
    layout->addWidget(c.lbTitle);

    // Painted at the label's size, not a picture scaled to it.
    c.im = new QLabel(client);
    c.im->setObjectName(QStringLiteral("im"));
    // In ObjectBoundingMode the coordinates are fractions of the painted area, so (0, 0) to (0, 1)
    // runs from its top edge to its bottom edge at any height.
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    QPalette imPal = c.im->palette();
    imPal.setBrush(QPalette::Window, QBrush(g));
    c.im->setPalette(imPal);
    c.im->setAutoFillBackground(true);
    c.im->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(c.im, 1);
    window->setCentralWidget(client);
    return c;
}

void centreOnScreen(QMainWindow *window)
{
    // Without a screen the window stays where it is. Example: an area of 1920 by 1040 at (0, 0)
    // has its centre at (959, 519), an 800 by 600 window at (399, 299), so it moves to (560, 220).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

void removePictureFolder()
{
    // With an empty TempDir the path below would be a relative "Pict", and a folder of that name
    // in the current directory would be deleted.
    if (moduleState.TempDir.isEmpty())
        return;
    QDir pict(moduleState.TempDir + QStringLiteral("Pict"));
    if (pict.exists())
        pict.removeRecursively();
    // rmdir removes only an empty folder, so other files left in TempDir keep it.
    QDir().rmdir(moduleState.TempDir);
}

QMenu *addNamedMenu(QWidget *owner, QMenu *&slot, const char *name, const QString &title)
{
    slot = new QMenu(title, owner);
    slot->setObjectName(QString::fromLatin1(name));
    if (auto *bar = qobject_cast<QMenuBar *>(owner))
        bar->addMenu(slot);
    else
        static_cast<QMenu *>(owner)->addMenu(slot);
    return slot;
}

QAction *addNamedAction(QObject *owner, QMenu *menu, QAction *&slot, const char *name, const QString &caption,
                        const QKeySequence &shortcut)
{
    slot = new QAction(caption, owner);
    slot->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        slot->setShortcut(shortcut);
    menu->addAction(slot);
    return slot;
}

int runModule(app::Application &application, const ModuleStart &start, const std::function<QWidget *()> &make,
              const std::function<void()> &unmake)
{
    std::unique_ptr<TUniqueInstance> guard = startUniqueGuard(start.guardOrder);
    if (!guard)
        return 1;
    if (start.removeDeadTempDirs)
        removeDeadTempDirs();

    app::setTitle(start.title);

    QWidget *window = make();
    if (start.splash) {
        // The event loop is not running yet, so events are processed by hand to get the splash
        // drawn; it is destroyed at the end of this block, before the window shows.
        TSplashForm splash;
        splash.show();
        splash.repaint();
        QCoreApplication::processEvents();
    }

    window->show();
    {
        // While the loop runs a logout or a shutdown closes the window as the user would. Once
        // it has returned the windows are closed and the rest is the program's normal end, which
        // the cut-short must not take for a window that does not close (a loaded machine may
        // take seconds to end the bases); a second signal then ends it at once.
        app::TerminationSignals terminationSignals(window);
        application.exec();
    }

    guard->StopServer();
    guard.reset();
    unmake();
    return 0;
}
