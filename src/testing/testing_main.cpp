/*
 * Starts the testing module: fills a start record with the guard list and the window title, then
 * hands it with the global data module and main form pointers to runModule, whose result becomes
 * the exit code.
 */
#include "app/Application.h"
#include "common/frame/MainFrame.h"
#include "testing/Main.h"
#include "testing/dmMain.h"

int main(int argc, char **argv)
{
    app::Application application(argc, argv);

    ModuleStart start;
    // Only one of the content, learning and testing modules runs at a time.
    start.guardOrder = {
        {QStringLiteral("VELT_K"), alreadyRunningText(QStringLiteral("Модуль управления контентом"))},
        {QStringLiteral("VELT_O"), alreadyRunningText(QStringLiteral("Модуль обучения"))},
        {QStringLiteral("VELT_T"), alreadyRunningText(QStringLiteral("Модуль тестирования"))},
    };
    start.title = QStringLiteral("ВЕЛТ - Модуль тестирования");
    return runModule(application, start, dm, fmMain);
}
