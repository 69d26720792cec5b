/*
 * Entry point of the administration program: it creates the application object, describes the
 * start-up in a ModuleStart (instance guards with their refusal texts, title, options) and passes
 * that to runModule with the data module and main window pointers. The value runModule returns
 * becomes the process exit code.
 */
#include "app/Application.h"
#include "common/frame/MainFrame.h"
#include "dbadmin/Main.h"
#include "dbadmin/dmMain.h"

int main(int argc, char **argv)
{
    app::Application application(argc, argv);

    ModuleStart start;
    // No other module of the suite runs beside the administration program.
    start.guardOrder = {
        {QStringLiteral("VELT_T"), alreadyRunningText(QStringLiteral("Модуль тестирования"))},
        {QStringLiteral("VELT_O"), alreadyRunningText(QStringLiteral("Модуль обучения"))},
        {QStringLiteral("VELT_K"), alreadyRunningText(QStringLiteral("Модуль управления контентом"))},
        {QStringLiteral("VELT_A"), alreadyRunningText(QStringLiteral("Модуль администрирования БД"))},
    };
    start.title = QStringLiteral("ВЕЛТ-Администрирование");
    start.removeDeadTempDirs = false;
    start.splash = false;
    return runModule(application, start, dm, fmMain);
}
