#pragma once

#include <QVariant>
#include <QVector>

#include <optional>

class RowStore;

// The row a failing apply or commit refuses, kept to be edited again, and whether it has come
// back in editing. One running save keeps at most one: the row whose statement is running (none
// for a deletion, which comes back as read), the last row posted when the commit fails, or the
// row still in editing when the base refused it before anything was sent.
class RefusedRow {
public:
    struct Kept {
        quint64 id = 0;
        bool inserted = false;
        QVector<QVariant> values;
        int index = 0;
    };

    // Nothing refused.
    void clear() { m_kept.reset(); }
    // Row id of the store as it stands now; none for id 0 or a row the store no longer holds.
    void keep(const RowStore &rows, quint64 id, int hint);
    // A row not in the store's state yet: the one still in editing.
    void keep(Kept row) { m_kept = std::move(row); }
    bool has() const { return m_kept.has_value(); }
    // The refused row for the recovery, leaving none.
    std::optional<Kept> take();

    // Whether the refused row came back in editing since the last post began: a post the base
    // refuses puts its row back, and what was to follow the post must not leave it.
    void cameBack() { m_cameBack = true; }
    void posting() { m_cameBack = false; }
    bool hasComeBack() const { return m_cameBack; }

private:
    std::optional<Kept> m_kept;
    bool m_cameBack = false;
};
