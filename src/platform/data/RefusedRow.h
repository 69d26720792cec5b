#pragma once

#include <QVariant>
#include <QVector>

#include <exception>
#include <optional>

class RowStore;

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

    // What the dataset does after a failed save, in this order: rolls the save's transaction
    // back with its context kept (ends it for good when that fails); while the rows are open,
    // drops the row in editing, then either drops the cached changes and reads the rows again
    // (closing them when that fails) or, when the connection is lost, puts every cached change
    // back as the save found it; then places `kept` back in editing (placeBack) and shows the
    // noted message under its own caption when `show`.
    struct Recovery {
        bool rollBack = false;
        bool readAgain = false;
        std::optional<Kept> kept;
        bool show = false;
    };
    // The save failed with e; editing is the row still in editing, if any. With keepRefused false
    // (a failed cancel) no row comes back. Leaves no row refused.
    Recovery recover(const std::exception &e, std::optional<Kept> editing, bool keepRefused, bool show);

    // Where the kept row comes back in editing, the rows standing as the recovery left them: an
    // edited row where the rows hold it, a new row where they hold it (cached: they still hold
    // the cached changes) or else as a new row placed where it stood.
    struct EditAgain {
        int row = 0;
        bool inserted = false;
        bool placeNew = false; // a new row is placed at `row` first
        QVector<QVariant> values;
    };
    // None when the row cannot come back: the rows are in editing, their fields changed, or the
    // base no longer holds the edited row.
    std::optional<EditAgain> placeBack(const Kept &row, const RowStore &rows, int currentRow, int fieldCount,
                                       bool editing, bool cached);

    // Leaving editing: a changed row is posted, an unchanged one cancelled.
    enum class Leave { Stay, Cancel, Post };
    Leave leaveEditing(bool editing, bool modified);
    // After the post leaveEditing asked for: when its row was refused and came back in editing,
    // what was to follow (a move, an insert) would leave it, so the caller is stopped with Abort.
    void posted(bool editing) const;

private:
    std::optional<Kept> m_kept;
    // The refused row came back in editing since the last post began.
    bool m_cameBack = false;
};
