#pragma once

#include "app/Application.h"
#include "common/Splash.h"
#include "common/TempFolders.h"
#include "common/unique_utils.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

// The body the content, testing and learning programs share: the single-running-module guard
// (the program's own id last), the title, the data module and the main window, the splash, the
// event loop until the main window closes. Exit code 1 when another module runs.
template <class DataModule, class MainWindow>
int runModule(app::Application &application, const QList<GuardStep> &guardOrder, const QString &title,
              QPointer<DataModule> &dm, QPointer<MainWindow> &fmMain)
{
    std::unique_ptr<TUniqueInstance> guard = startUniqueGuard(guardOrder);
    if (!guard)
        return 1;
    removeDeadTempDirs();

    app::setTitle(title);

    dm = new DataModule;
    fmMain = new MainWindow;
    QObject::connect(fmMain, &MainWindow::closed, &application, &QCoreApplication::quit, Qt::QueuedConnection);

    {
        TSplashForm splash;
        splash.show();
        splash.repaint();
        QCoreApplication::processEvents();
    }

    fmMain->show();
    application.exec();

    guard->StopServer();
    guard.reset();
    delete fmMain;
    delete dm;
    return 0;
}
