#include "app/Application.h"
#include "common/Splash.h"
#include "common/TempFolders.h"
#include "common/unique_utils.h"
#include "learning/Main.h"
#include "learning/dmMain.h"

int main(int argc, char **argv)
{
    app::Application application(argc, argv);

    // Only one of the content, testing and learning modules runs at a time.
    const QList<GuardStep> guardOrder = {
        {QStringLiteral("VELT_K"), alreadyRunningText(QStringLiteral("Модуль управления контентом"))},
        {QStringLiteral("VELT_T"), alreadyRunningText(QStringLiteral("Модуль тестирования"))},
        {QStringLiteral("VELT_O"), alreadyRunningText(QStringLiteral("Модуль обучения"))},
    };
    std::unique_ptr<TUniqueInstance> guard = startUniqueGuard(guardOrder);
    if (!guard)
        return 1;
    removeDeadTempDirs();

    app::setTitle(QStringLiteral("ВЕЛТ - Модуль обучения"));

    dm = new Tdm;
    fmMain = new TfmMain;
    QObject::connect(fmMain, &TfmMain::closed, &application, &QCoreApplication::quit, Qt::QueuedConnection);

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
