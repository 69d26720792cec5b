#include "content/quest/Quest.h"

#include "widgets/DataGrid.h"

// Choice: the answers with their "Верно?" marks.
void TfmQuest::buildChoicePanel(QWidget *parent)
{
    ehAnswerList = makeAnswerGrid("ehAnswerList", dstAnswer, parent);
    ehAnswerList->addColumn(QStringLiteral("ANSCODE"), QStringLiteral("№ п/п"), 50).setReadOnly();
    ehAnswerList->addColumn(QStringLiteral("ANSTEXT"), QStringLiteral("Ответ"), 500);
    ehAnswerList->addColumn(QStringLiteral("CORRECT"), QStringLiteral("Верно?"), 70)
        .setPickList({{1, QStringLiteral("Верно")}, {0, QStringLiteral("Неверно")}});
    ehAnswerList->setDataset(dstAnswer);
}
