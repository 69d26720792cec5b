#pragma once

#include "content/quest/AnswerGrid.h"

// The answers of a choice question with their "Верно?" marks.
class QuestChoicePanel : public AnswerGrid {
public:
    QuestChoicePanel(Dataset *dstAnswer, const ModuleState &state, QWidget *parent);
};
