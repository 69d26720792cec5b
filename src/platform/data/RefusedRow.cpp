#include "data/RefusedRow.h"

#include "data/Abort.h"
#include "data/RowStore.h"
#include "fb/Errors.h"

void RefusedRow::keep(const RowStore &rows, quint64 id, int hint)
{
    const int r = rows.indexOf(id, hint);
    if (r < 0) {
        m_kept.reset();
        return;
    }
    m_kept = Kept{id, rows[r].status == dataset::UpdateStatus::Inserted, rows[r].values, r};
}

std::optional<RefusedRow::Kept> RefusedRow::take()
{
    std::optional<Kept> row = std::move(m_kept);
    m_kept.reset();
    return row;
}

void RefusedRow::statementRuns(const RowStore &rows, quint64 id, bool deleting, int hint)
{
    keep(rows, deleting ? 0 : id, hint);
}

void RefusedRow::commitRuns(const RowStore &rows, quint64 lastPosted, int hint)
{
    keep(rows, lastPosted, hint);
}

RefusedRow::Recovery RefusedRow::recover(const std::exception &e, std::optional<Kept> editing, bool keepRefused,
                                         bool show)
{
    // Refused before anything was sent (still editing), or by the base.
    if (keepRefused && editing)
        m_kept = std::move(editing);
    Recovery plan;
    plan.kept = keepRefused ? take() : std::nullopt;
    m_kept.reset();
    // A lost connection can neither roll back nor read again: the rows stay as they were read with
    // the cached changes, the base holds none of it, and the next save connects again and sends
    // it all. Its message shows under its own caption, "Ошибка сервера".
    plan.rollBack = plan.readAgain = !fb::isConnectionLost(e);
    plan.show = show;
    return plan;
}

std::optional<RefusedRow::EditAgain> RefusedRow::placeBack(const Kept &row, const RowStore &rows, int currentRow,
                                                           int fieldCount, bool editing, bool cached)
{
    if (editing || row.values.size() != fieldCount)
        return std::nullopt;
    int at = -1;
    bool placeNew = false;
    if (cached)
        at = rows.indexOf(row.id, currentRow);
    if (row.inserted && at < 0) {
        // A new row again, with the code it drew (a gap if it is never stored, never reused).
        at = qBound(0, row.index, rows.size());
        placeNew = true;
    } else if (!row.inserted) {
        at = rows.indexOf(row.id, currentRow);
        if (at < 0)
            return std::nullopt; // the base no longer holds it
    }
    m_cameBack = true;
    return EditAgain{at, row.inserted, placeNew, row.values};
}

RefusedRow::Leave RefusedRow::leaveEditing(bool editing, bool modified)
{
    if (!editing)
        return Leave::Stay;
    if (!modified)
        return Leave::Cancel;
    m_cameBack = false;
    return Leave::Post;
}

void RefusedRow::posted(bool editing) const
{
    if (m_cameBack && editing)
        throw Abort();
}
