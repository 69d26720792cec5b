#pragma once

#include "data/DatasetRow.h"

#include <QVariant>
#include <QVector>

#include <optional>
#include <vector>

class RowStore;

// The changes a dataset caches until they are applied, in the order they were made.
class UpdateLog {
public:
    struct Change {
        enum Kind { Insert, Modify, Delete } kind;
        quint64 id = 0;
        QVector<QVariant> before; // Modify: values before the post
        dataset::UpdateStatus statusBefore = dataset::UpdateStatus::Unmodified;
        DatasetRow row; // Delete: the row taken out
        int index = 0;  // Delete: where it stood
    };
    // A row to write and what to write of it.
    struct Pending {
        DatasetRow *row;
        dataset::UpdateStatus kind;
    };

    bool empty() const { return m_changes.empty(); }
    void clear() { m_changes.clear(); }
    const std::vector<Change> &changes() const { return m_changes; }

    void inserted(quint64 id);
    void modified(quint64 id, const QVector<QVariant> &before, dataset::UpdateStatus statusBefore);
    void deleted(DatasetRow row, int index);

    // Every changed row once, in the order rows were first changed: a row the store holds with
    // its status, a deleted row by its last deletion (none for a row that was never stored).
    std::vector<Pending> pending(RowStore &rows, int hint);
    // The row posted last that the store still holds; 0 when there is none.
    quint64 lastPosted(const RowStore &rows, int hint) const;

    // The changes and the changed rows as a save finds them, kept until the save ends: a save
    // lost with the connection after it has marked them applied puts them back, since none of
    // it reached the base.
    void checkpoint(const RowStore &rows);
    // The changes again, and each changed row the store still holds as it was; the checkpoint
    // goes. Returns the rows put back.
    QVector<quint64> restoreCheckpoint(RowStore &rows);
    void dropCheckpoint() { m_checkpoint.reset(); }

private:
    struct Checkpoint {
        std::vector<Change> changes;
        std::vector<DatasetRow> rows; // the changed rows the store held
    };

    std::vector<Change> m_changes;
    std::optional<Checkpoint> m_checkpoint;
};
