/*
 * Gives an AnswerGrid its columns for number, text and hidden mark, and attaches dstAnswer once
 * they are in place.
 */
#include "content/quest/QuestSequencePanel.h"

QuestSequencePanel::QuestSequencePanel(Dataset *dstAnswer, const ModuleState &state, QWidget *parent)
    : AnswerGrid("ehAnsSequence", dstAnswer, state, parent)
{
    addColumn(QStringLiteral("ANSCODE"), QStringLiteral("№ в послед."), 80);
    addColumn(QStringLiteral("ANSTEXT"), QStringLiteral("Ответ"), 500);
    addColumn(QStringLiteral("CORRECT"), QStringLiteral("Верно?"), 70).setVisible(false);
    setDataset(dstAnswer);
}
