/*
 * Logs inserts, edits and deletions by row id, and reduces them to at most one entry per row when
 * they are to be written. Live rows stay in the RowStore; a deleted row is held here, inside its
 * change. A checkpoint copies the log and the changed rows, so that restoreCheckpoint can bring
 * both back.
 */
#include "data/UpdateLog.h"

#include "data/RowStore.h"

#include <QSet>

void UpdateLog::inserted(quint64 id)
{
    Change c;
    c.kind = Change::Insert;
    c.id = id;
    m_changes.push_back(std::move(c));
}

void UpdateLog::modified(quint64 id, const QVector<QVariant> &before, dataset::UpdateStatus statusBefore)
{
    Change c;
    c.kind = Change::Modify;
    c.id = id;
    c.before = before;
    c.statusBefore = statusBefore;
    m_changes.push_back(std::move(c));
}

void UpdateLog::deleted(DatasetRow row, int index)
{
    Change c;
    c.kind = Change::Delete;
    // The id is read before the row is moved away.
    c.id = row.id;
    c.row = std::move(row);
    c.index = index;
    m_changes.push_back(std::move(c));
}

// The pointers lead into the store and into this log, so the list is valid only until either
// changes.
std::vector<UpdateLog::Pending> UpdateLog::pending(RowStore &rows, int hint)
{
    std::vector<Pending> list;
    QSet<quint64> seen;
    for (const Change &c : m_changes) {
        if (seen.contains(c.id))
            continue;
        seen.insert(c.id);
        const int r = rows.indexOf(c.id, hint);
        if (r >= 0) {
            DatasetRow *row = &rows[r];
            if (row->status != dataset::UpdateStatus::Unmodified)
                list.push_back({row, row->status});
            continue;
        }
        // The row has left the store. The search runs from the end because a row may have been
        // deleted more than once, and its last deletion holds the latest values.
        for (auto it = m_changes.rbegin(); it != m_changes.rend(); ++it) {
            if (it->kind == Change::Delete && it->id == c.id) {
                if (it->row.status != dataset::UpdateStatus::Inserted)
                    list.push_back({&it->row, dataset::UpdateStatus::Deleted});
                break;
            }
        }
    }
    return list;
}

quint64 UpdateLog::lastPosted(const RowStore &rows, int hint) const
{
    for (auto it = m_changes.rbegin(); it != m_changes.rend(); ++it)
        if (it->kind != Change::Delete && rows.indexOf(it->id, hint) >= 0)
            return it->id;
    // Ids from RowStore start at 1, so 0 cannot be mistaken for a row.
    return 0;
}

void UpdateLog::checkpoint(const RowStore &rows)
{
    Checkpoint point;
    point.changes = m_changes;
    QSet<quint64> seen;
    for (const Change &c : m_changes) {
        // Deleted rows need no copy of their own, since their changes carry them.
        if (c.kind == Change::Delete || seen.contains(c.id))
            continue;
        seen.insert(c.id);
        const int r = rows.indexOf(c.id, 0);
        if (r >= 0)
            point.rows.push_back(rows[r]);
    }
    m_checkpoint = std::move(point);
}

QVector<quint64> UpdateLog::restoreCheckpoint(RowStore &rows)
{
    QVector<quint64> restored;
    if (!m_checkpoint)
        return restored;
    Checkpoint point = std::move(*m_checkpoint);
    // Used up before the rows are restored, so a second call returns an empty list and changes
    // nothing.
    m_checkpoint.reset();
    m_changes = std::move(point.changes);
    for (DatasetRow &row : point.rows) {
        const int r = rows.indexOf(row.id, 0);
        if (r >= 0) {
            restored << row.id;
            rows[r] = std::move(row);
        }
    }
    return restored;
}
