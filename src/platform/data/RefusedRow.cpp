#include "data/RefusedRow.h"

#include "data/Abort.h"
#include "data/RefusalHost.h"
#include "data/RowStore.h"
#include "fb/Errors.h"
#include "fb/Transaction.h"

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

void RefusedRow::recover(RefusalHost &host, fb::Transaction *tr, const std::exception &e, bool keepRefused,
                         bool show)
{
    // Refused before anything was sent (still editing), or by the base.
    if (keepRefused) {
        if (std::optional<Kept> editing = host.rowInEditing())
            m_kept = std::move(editing);
    }
    const std::optional<Kept> kept = keepRefused ? take() : std::nullopt;
    m_kept.reset();
    m_recovering = true;
    if (fb::isConnectionLost(e)) {
        // Nothing can be rolled back or read again: the rows stay as they were read with the
        // cached changes, the refused row in editing with what was typed; the base holds none of
        // it. The next save connects again and sends it all.
        if (host.isActive()) {
            host.dropEdit();
            host.keepCached();
            if (kept)
                reenter(host, *kept, true);
        }
        m_recovering = false;
        // Under the error's own caption, "Ошибка сервера" for a lost connection.
        if (show)
            host.showError(true);
        return;
    }
    if (tr && tr->isActive()) {
        try {
            tr->rollbackRetaining();
        } catch (const fb::Error &) {
            // The connection is gone or the transaction unusable: end it for good (this closes
            // the datasets on it, so none shows rows it cannot vouch for).
            try {
                if (tr->isActive())
                    tr->rollback();
            } catch (const fb::Error &) {
            }
        }
    }
    if (host.isActive()) {
        host.dropEdit();
        host.dropCached();
        try {
            host.readAgain();
            if (kept)
                reenter(host, *kept, false);
        } catch (const std::exception &) {
            if (host.isActive())
                host.closeRows();
        }
    }
    m_recovering = false;
    if (show)
        host.showError(true);
}

void RefusedRow::reenter(RefusalHost &host, const Kept &row, bool cached)
{
    if (!host.isActive() || host.isEditing() || row.values.size() != host.fieldCount())
        return;
    int at = -1;
    bool placeNew = false;
    if (cached)
        at = host.rows().indexOf(row.id, host.currentRow());
    if (row.inserted && at < 0) {
        // A new row again, with the code it drew (a gap if it is never stored, never reused).
        at = qBound(0, row.index, host.rows().size());
        placeNew = true;
    } else if (!row.inserted) {
        at = host.rows().indexOf(row.id, host.currentRow());
        if (at < 0)
            return; // the base no longer holds it
    }
    m_cameBack = true;
    host.editAgain(at, row.inserted, placeNew, row.values);
}

void RefusedRow::leaveEditing(RefusalHost &host)
{
    if (!host.isEditing())
        return;
    if (!host.isModified()) {
        host.cancel();
        return;
    }
    m_cameBack = false;
    host.post();
    if (m_cameBack && host.isEditing())
        throw Abort();
}
