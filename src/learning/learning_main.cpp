#include "app/Application.h"
#include "common/frame/MainFrame.h"
#include "learning/Main.h"
#include "learning/dmMain.h"

int main(int argc, char **argv)
{
    app::Application application(argc, argv);

    ModuleStart start;
    // Only one of the content, testing and learning modules runs at a time.
    start.guardOrder = {
        {QStringLiteral("VELT_K"), alreadyRunningText(QStringLiteral("Модуль управления контентом"))},
        {QStringLiteral("VELT_T"), alreadyRunningText(QStringLiteral("Модуль тестирования"))},
        {QStringLiteral("VELT_O"), alreadyRunningText(QStringLiteral("Модуль обучения"))},
    };
    start.title = QStringLiteral("ВЕЛТ - Модуль обучения");
    return runModule(application, start, dm, fmMain);
}
