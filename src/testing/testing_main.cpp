#include "common/ModuleMain.h"
#include "testing/Main.h"
#include "testing/dmMain.h"

int main(int argc, char **argv)
{
    app::Application application(argc, argv);

    // Only one of the content, learning and testing modules runs at a time.
    const QList<GuardStep> guardOrder = {
        {QStringLiteral("VELT_K"), alreadyRunningText(QStringLiteral("Модуль управления контентом"))},
        {QStringLiteral("VELT_O"), alreadyRunningText(QStringLiteral("Модуль обучения"))},
        {QStringLiteral("VELT_T"), alreadyRunningText(QStringLiteral("Модуль тестирования"))},
    };
    return runModule(application, guardOrder, QStringLiteral("ВЕЛТ - Модуль тестирования"), dm, fmMain);
}
