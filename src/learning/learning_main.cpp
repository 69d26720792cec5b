#include "common/ModuleMain.h"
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
    return runModule(application, guardOrder, QStringLiteral("ВЕЛТ - Модуль обучения"), dm, fmMain);
}
