#pragma once

#include "content/quest/AnswerGrid.h"

// The answers of a sequence question numbered in their right order, the mark hidden.
class QuestSequencePanel : public AnswerGrid {
public:
    QuestSequencePanel(Dataset *dstAnswer, const ModuleState &state, QWidget *parent);
};
