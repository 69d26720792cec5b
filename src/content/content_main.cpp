#include "app/Application.h"
#include "common/frame/MainFrame.h"
#include "content/Main.h"
#include "content/dmMain.h"
#include "content/quest/Quest.h"
#include "content/themes/TemaDoc.h"

int main(int argc, char **argv)
{
    app::Application application(argc, argv);

    ModuleStart start;
    // Only one of the content, testing and learning modules runs at a time.
    start.guardOrder = {
        {QStringLiteral("VELT_T"), alreadyRunningText(QStringLiteral("Модуль тестирования"))},
        {QStringLiteral("VELT_O"), alreadyRunningText(QStringLiteral("Модуль обучения"))},
        {QStringLiteral("VELT_K"), alreadyRunningText(QStringLiteral("Модуль управления контентом"))},
    };
    start.title = QStringLiteral("ВЕЛТ - Модуль управления контентом");
    // The theme and document forms open the question editor through this.
    showQuestEditor = openQuestEditor;
    return runModule(application, start, dm, fmMain);
}
