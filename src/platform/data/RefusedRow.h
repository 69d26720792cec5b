#pragma once

#include <QVariant>
#include <QVector>

#include <exception>
#include <optional>

class RefusalHost;
class RowStore;

namespace fb {
class Transaction;
} // namespace fb

// A dataset's refused save: the row a failing apply or commit refuses, kept to be edited again,
// and the rules of what follows the failure (see Dataset::applyAndCommit).
//
// One running save keeps at most one row: the row whose statement is running (none for a
// deletion, which comes back as read), the last row posted when the commit fails, or the row
// still in editing when the save was refused before anything was sent. After the failure the
// save's transaction is rolled back with its context kept and the rows are read again, or, when
// the connection is lost, nothing is asked of the base and the rows stay as they were read with
// every cached change as the save found it, to be sent again by the next save; then the kept row
// comes back in editing with the values it was typed with and the message is shown. A new row
// comes back as a new row where it stood; an edited row only while the rows still hold it (a row
// another user deleted cannot come back).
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

    // A statement of the save is about to run for row id: its failure refuses that row, or none
    // when it deletes it.
    void statementRuns(const RowStore &rows, quint64 id, bool deleting, int hint);
    // The commit is about to run: its failure refuses the last row posted (0: none).
    void commitRuns(const RowStore &rows, quint64 lastPosted, int hint);

    // The save failed with e (its message already noted by the host). With keepRefused false (a
    // failed cancel) no row comes back. The message is shown when show is set.
    void recover(RefusalHost &host, fb::Transaction *tr, const std::exception &e, bool keepRefused, bool show);
    // A recovery is rolling back: a rollback it causes is not somebody else's.
    bool recovering() const { return m_recovering; }

    // Leaves editing: posts a changed row, cancels an unchanged one. When the post is refused and
    // its row comes back in editing, what was to follow (a move, an insert) would leave it, so the
    // caller is stopped with Abort.
    void leaveEditing(RefusalHost &host);

private:
    // cached: the rows still hold the row's cached change, a new row too.
    void reenter(RefusalHost &host, const Kept &row, bool cached);

    std::optional<Kept> m_kept;
    // The refused row came back in editing since the last post began.
    bool m_cameBack = false;
    bool m_recovering = false;
};
