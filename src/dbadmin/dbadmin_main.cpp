#include "app/Application.h"
#include "common/unique_utils.h"
#include "dbadmin/Main.h"
#include "dbadmin/dmMain.h"

int main(int argc, char **argv)
{
    app::Application application(argc, argv);

    // No other module of the suite runs beside the administration program.
    const QList<GuardStep> guardOrder = {
        {QStringLiteral("VELT_T"), alreadyRunningText(QStringLiteral("Модуль тестирования"))},
        {QStringLiteral("VELT_O"), alreadyRunningText(QStringLiteral("Модуль обучения"))},
        {QStringLiteral("VELT_K"), alreadyRunningText(QStringLiteral("Модуль управления контентом"))},
        {QStringLiteral("VELT_A"), alreadyRunningText(QStringLiteral("Модуль администрирования БД"))},
    };
    std::unique_ptr<TUniqueInstance> guard = startUniqueGuard(guardOrder);
    if (!guard)
        return 1;

    app::setTitle(QStringLiteral("ВЕЛТ-Администрирование"));

    dm = new Tdm;
    fmMain = new TfmMain;
    QObject::connect(fmMain, &TfmMain::closed, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    fmMain->show();
    application.exec();

    guard->StopServer();
    guard.reset();
    delete fmMain;
    delete dm;
    return 0;
}
