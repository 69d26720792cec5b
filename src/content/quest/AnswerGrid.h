#pragma once

#include "widgets/DataGrid.h"

class Dataset;
struct ModuleState;

// A grid of the question editor's answers: new rows at the end, two text lines a row, the
// columns sharing its width, and the rows of a question below the access level locked.
class AnswerGrid : public DataGrid {
public:
    AnswerGrid(const char *name, Dataset *ds, const ModuleState &state, QWidget *parent);

    // Whether the answer in row of ds belongs to a question below level.
    static bool rowLocked(const Dataset *ds, int row, int level);
};
