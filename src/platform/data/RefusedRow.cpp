#include "data/RefusedRow.h"

#include "data/RowStore.h"

void RefusedRow::keep(const RowStore &rows, quint64 id, int hint)
{
    const int r = rows.indexOf(id, hint);
    if (r < 0) {
        m_kept.reset();
        return;
    }
    m_kept = Kept{id, rows[r].status == Dataset::UpdateStatus::Inserted, rows[r].values, r};
}

std::optional<RefusedRow::Kept> RefusedRow::take()
{
    std::optional<Kept> row = std::move(m_kept);
    m_kept.reset();
    return row;
}
