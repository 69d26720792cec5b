/*
 * Lays out the grid of a choice question: a read-only number, the answer text, and a mark held as
 * 1 or 0 but picked as a word.
 */
#include "content/quest/QuestChoicePanel.h"

QuestChoicePanel::QuestChoicePanel(Dataset *dstAnswer, const ModuleState &state, QWidget *parent)
    : AnswerGrid("ehAnswerList", dstAnswer, state, parent)
{
    addColumn(QStringLiteral("ANSCODE"), QStringLiteral("№ п/п"), 50).setReadOnly();
    addColumn(QStringLiteral("ANSTEXT"), QStringLiteral("Ответ"), 500);
    addColumn(QStringLiteral("CORRECT"), QStringLiteral("Верно?"), 70)
        .setPickList({{1, QStringLiteral("Верно")}, {0, QStringLiteral("Неверно")}});
    setDataset(dstAnswer);
}
