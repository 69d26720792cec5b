#pragma once

#include "data/RefusedRow.h"

#include <QVariant>
#include <QVector>

#include <optional>

class RowStore;

// The dataset as the rules of a refused save see it (RefusedRow): what they read of it and the
// steps they have it take. Dataset carries the steps out on its rows, state and signals.
class RefusalHost {
public:
    virtual ~RefusalHost() = default;

    virtual bool isActive() const = 0;
    virtual bool isEditing() const = 0;
    virtual bool isModified() const = 0;
    virtual const RowStore &rows() const = 0;
    virtual int currentRow() const = 0;
    virtual int fieldCount() const = 0;
    // The row in editing with what was typed; none while browsing or without a row.
    virtual std::optional<RefusedRow::Kept> rowInEditing() const = 0;

    virtual void post() = 0;
    virtual void cancel() = 0;
    // The row in editing goes (a new one leaves the rows).
    virtual void dropEdit() = 0;
    // The cached changes stay as the save found them, the base not asked: none of them reached
    // it, and the next save sends them again.
    virtual void keepCached() = 0;
    // The cached changes are forgotten, as the rows are to be read again.
    virtual void dropCached() = 0;
    // The rows are read again; throws when they cannot be.
    virtual void readAgain() = 0;
    virtual void closeRows() = 0;
    // Row `row` goes back in editing with these values, the cursor on it, as a new row when
    // inserted; placeNew: that new row is placed at `row` first (else it is the row standing there).
    virtual void editAgain(int row, bool inserted, bool placeNew, const QVector<QVariant> &values) = 0;
    // Shows the message noted for the failure, with its caption or with the program's own.
    virtual void showError(bool withCaption) = 0;
};
