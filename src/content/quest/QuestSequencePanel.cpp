#include "content/quest/Quest.h"

#include "widgets/DataGrid.h"

// Sequence: the same answers numbered in their right order, the mark hidden.
void TfmQuest::buildSequencePanel(QWidget *parent)
{
    ehAnsSequence = makeAnswerGrid("ehAnsSequence", dstAnswer, parent);
    ehAnsSequence->addColumn(QStringLiteral("ANSCODE"), QStringLiteral("№ в послед."), 80);
    ehAnsSequence->addColumn(QStringLiteral("ANSTEXT"), QStringLiteral("Ответ"), 500);
    ehAnsSequence->addColumn(QStringLiteral("CORRECT"), QStringLiteral("Верно?"), 70).setVisible(false);
    ehAnsSequence->setDataset(dstAnswer);
}
