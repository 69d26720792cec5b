/*
 * Locks answer rows by comparing the question level each one carries with the current access level
 * whenever the grid applies its rule.
 */
#include "content/quest/AnswerGrid.h"

#include "common/frame/SharedState.h"
#include "data/Dataset.h"

AnswerGrid::AnswerGrid(const char *name, Dataset *ds, const ModuleState &state, QWidget *parent) : DataGrid(parent)
{
    setObjectName(QString::fromLatin1(name));
    setInsertAppends(true);
    setColumnsFitWidth(true);
    setRowLines(2);
    setEmptyText(QStringLiteral("Нет данных"));
    // The state is captured by reference, so a changed CurLevel counts at the next check, and
    // state and dataset must outlive the grid's use of them.
    setRowLockRule([ds, &state](int row) { return rowLocked(ds, row, state.CurLevel); });
}

bool AnswerGrid::rowLocked(const Dataset *ds, int row, int level)
{
    if (!ds->isActive() || row < 0 || row >= ds->rowCount())
        return false;
    // A row without a level is not locked; with level 3, a row of 2 is locked and a row of 3 is
    // not.
    const QVariant questLevel = ds->value(row, ds->fieldIndex(QStringLiteral("SYSQUESTLEVEL")));
    return !questLevel.isNull() && questLevel.toInt() < level;
}
