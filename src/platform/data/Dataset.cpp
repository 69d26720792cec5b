/*
 * Holds the rows of a select, or of a field list in memory, together with a current row, an edit
 * buffer and a log of cached changes. doOpen() resets everything, runs the select and fetches a
 * first batch through fetchRows(); moving past the held rows fetches more. edit() and insertAt()
 * fill m_buf, and post() sends it to the base or, in cached mode, writes it to the log for
 * applyUpdates(). Moving, searching and saving first leave editing through checkBrowseMode(). Rows
 * shift as they come and go, so a position that must outlast such a step is kept as a row id.
 */
#include "data/Dataset.h"

#include "data/FieldConversion.h"
#include "data/RefusedRow.h"
#include "data/RestTotals.h"
#include "data/RowStatement.h"
#include "data/RowStore.h"
#include "data/UpdateLog.h"
#include "data/ValueKinds.h"
#include "fb/ColumnTypes.h"
#include "fb/CommandWatch.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "fb/Win1251.h"

#include <QScopedValueRollback>
#include <QtDebug>

#include <algorithm>
#include <limits>
#include <optional>

using valuekinds::isBlobId;

namespace {

// The server is gone or does not answer: told once in a command (fb::CommandWatch).
bool isConnectionError(const std::exception &e)
{
    return fb::isConnectionLost(e) || fb::isServerNotAnswering(e);
}

// A function-local static is built at its first use, so the handler can be set before or during
// the start of the program whatever the order of static initialisation. It is shared by the
// datasets that have no handler of their own.
Dataset::DefaultErrorHandler &defaultHandler()
{
    static Dataset::DefaultErrorHandler handler;
    return handler;
}

} // namespace

// The dataset as one of its transaction's clients.
class Dataset::TransactionLink : public fb::TransactionClient {
public:
    // Holds a plain reference, so the link must not outlive its dataset: the dataset owns it and
    // takes it off the transaction before it goes.
    explicit TransactionLink(Dataset &ds) : m_ds(ds) {}
    void contextKeeping(fb::Transaction *tr) override { m_ds.contextKeeping(tr); }
    void transactionEnding(fb::Transaction *tr, bool contextKept) override { m_ds.transactionEnding(tr, contextKept); }
    void databaseDetaching() override { m_ds.databaseDetaching(); }
    void transactionDestroyed(fb::Transaction *tr) override { m_ds.transactionDestroyed(tr); }
    void connectionLost(fb::Transaction *) override { m_ds.connectionLost(); }

private:
    Dataset &m_ds;
};

Dataset::Dataset(QObject *parent)
    : QObject(parent), m_select(std::make_unique<fb::Query>()), m_insert(std::make_unique<RowStatement>()),
      m_modify(std::make_unique<RowStatement>()), m_delete(std::make_unique<RowStatement>()),
      m_refresh(std::make_unique<RowStatement>()), m_rows(std::make_unique<RowStore>()),
      m_log(std::make_unique<UpdateLog>()), m_refused(std::make_unique<RefusedRow>()),
      m_rest(std::make_unique<RestTotals>()), m_link(std::make_unique<TransactionLink>(*this))
{
}

// Ends without hooks or signals, unlike close(). The master's connections go first, and the link
// leaves the transaction's client list before it is destroyed; otherwise the transaction would
// call into a dead object when it next ends.
Dataset::~Dataset()
{
    for (auto &c : m_masterConn)
        disconnect(c);
    if (m_tr)
        m_tr->removeClient(m_link.get());
}

// ---------------------------------------------------------------- set-up

void Dataset::setTransaction(fb::Transaction *tr)
{
    // Setting the same transaction again costs nothing: rows, cursor and prepared statements stay.
    if (tr == m_tr)
        return;
    // doClose() and not close(): the hooks do not run for a change of transaction. It must come
    // before m_tr changes, while the cursor's own transaction is still the one set.
    if (isActive())
        doClose();
    if (m_tr) {
        m_tr->removeClient(m_link.get());
        disconnect(m_endedConn);
    }
    m_tr = tr;
    m_select->setTransaction(tr);
    // The row statements, the count query and the generator query were made for the former
    // transaction, so they are let go here and made again at their next use.
    dropStatements();
    if (m_tr) {
        m_tr->addClient(m_link.get());
        m_endedConn = connect(m_tr, &fb::Transaction::ended, this, &Dataset::onTransactionEnded);
    }
}

void Dataset::setSelectSql(const QString &sql)
{
    // Closing comes before the text changes, so the close hooks still see the rows and fields of
    // the former select.
    if (isActive())
        close();
    m_selectSql = sql;
    if (!sql.isEmpty())
        m_select->setSql(m_reverseSql.isEmpty() ? sql : m_reverseSql);
    // The count of unread rows is built from the select's text, and the field list from its
    // columns; both belong to the former text. Emptying m_describedColumns makes describeFields()
    // build the list again at the next opening.
    m_rest->release();
    m_fields.clear();
    m_fieldIndex.clear();
    ++m_fieldsGeneration;
    m_describedColumns.clear();
}

void Dataset::setInsertSql(const QString &sql)
{
    m_insert->setSql(sql);
}

void Dataset::setModifySql(const QString &sql)
{
    m_modify->setSql(sql);
}

void Dataset::setDeleteSql(const QString &sql)
{
    m_delete->setSql(sql);
}

void Dataset::setRefreshSql(const QString &sql)
{
    m_refresh->setSql(sql);
}

const QString &Dataset::insertSql() const
{
    return m_insert->sql();
}

const QString &Dataset::modifySql() const
{
    return m_modify->sql();
}

const QString &Dataset::deleteSql() const
{
    return m_delete->sql();
}

const QString &Dataset::refreshSql() const
{
    return m_refresh->sql();
}

// Names given explicitly win. Otherwise the key is read off the statements: the parameters with
// the prefix OLD_ in the delete, then in the modify. A delete with :OLD_ID and :OLD_LINE_NO gives
// ID and LINE_NO, as mid(4) cuts the four characters of the prefix. A text that does not translate
// is passed over for the next one.
QStringList Dataset::keyFields() const
{
    if (!m_keyFields.isEmpty())
        return m_keyFields;
    for (const QString *sql : {&m_delete->sql(), &m_modify->sql()}) {
        if (sql->isEmpty())
            continue;
        QStringList names;
        try {
            fb::Query::translate(*sql, &names);
        } catch (const fb::Error &) {
            continue;
        }
        QStringList out;
        for (const QString &n : std::as_const(names))
            if (n.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)
                && !out.contains(n.mid(4), Qt::CaseInsensitive))
                out << n.mid(4);
        if (!out.isEmpty())
            return out;
    }
    // The last resort takes every parameter of the refresh as a key field, with its name
    // unchanged. A name that is no field of the dataset does no harm in keyColumns(), which leaves
    // it out.
    if (!m_refresh->isEmpty()) {
        QStringList names;
        try {
            fb::Query::translate(m_refresh->sql(), &names);
        } catch (const fb::Error &) {
            return {};
        }
        names.removeDuplicates();
        return names;
    }
    return {};
}

// The query prepared for the former generator has the name and the step in its text, so it is
// dropped; insertAt() makes a new one for the next new row.
void Dataset::setGenerator(const QString &field, const QString &generator, int increment)
{
    m_genField = field;
    m_genName = generator;
    m_genIncrement = increment;
    m_gen.reset();
}

// Takes effect at the next opening, when doOpen() copies this list into m_fields. An open dataset
// keeps the fields it has.
void Dataset::setFields(const QList<FieldInfo> &fields)
{
    m_memFields = fields;
}

// Connects the detail to its master but reads nothing yet: the rows come with open() or with the
// master's next signal.
void Dataset::setMaster(Dataset *master)
{
    if (master == m_master)
        return;
    for (auto &c : m_masterConn)
        disconnect(c);
    m_master = master;
    if (!m_master)
        return;
    // The master's index can change while it stays on the same row, for example when rows are put
    // in before it. Comparing the row's id with the one the detail was read for avoids running the
    // select again for that.
    m_masterConn[0] = connect(m_master, &Dataset::currentRowChanged, this, [this] {
        if (m_master->bookmark() != m_masterRow)
            onMasterChanged();
    });
    m_masterConn[1] = connect(m_master, &Dataset::reset, this, &Dataset::onMasterChanged);
    // A changed row matters when it is the master's current one and the master is browsing. While
    // the master is edited, each setValue() sends this signal, and the detail would run its select
    // for each of them. Values set by setReadValue() are left out too.
    m_masterConn[2] = connect(m_master, &Dataset::rowChanged, this, [this](int row) {
        if (row == m_master->currentRow() && m_master->state() == State::Browse && !m_master->m_settingReadValue)
            onMasterChanged();
    });
    m_masterConn[3] = connect(m_master, &QObject::destroyed, this, [this] { m_master = nullptr; });
}

// Names are kept in upper case, so param() and the binding find them whatever the case given. A
// new value is used at the next opening, and a master's field of the same name takes precedence
// over it.
void Dataset::setParam(const QString &name, const QVariant &value)
{
    m_params.insert(name.toUpper(), value);
}

QVariant Dataset::param(const QString &name) const
{
    return m_params.value(name.toUpper());
}

QStringList Dataset::paramNames() const
{
    return isInMemory() ? QStringList() : m_select->paramNames();
}

void Dataset::setDefaultErrorHandler(DefaultErrorHandler handler)
{
    defaultHandler() = std::move(handler);
}

// The dataset's own handler comes first and gets the message without the caption, then the common
// handler with both, and with neither set the message goes to the log.
void Dataset::reportError(const QString &message, const QString &caption) const
{
    if (m_errorHandler)
        m_errorHandler(message);
    else if (defaultHandler())
        defaultHandler()(message, caption);
    else
        qWarning().noquote() << message;
}

void Dataset::reportError(const std::exception &e) const
{
    // The order of the conditions matters: the command's one connection report is asked for, and
    // thereby used up, by connection errors alone. Other errors are shown however many there are.
    if (isConnectionError(e) && !fb::CommandWatch::firstConnectionReport())
        return;
    reportError(errorMessage(e), fb::userCaption(e));
}

// Works from the fields noteError() filled, so the message can be given after the recovery is
// finished.
void Dataset::reportLastError() const
{
    if (m_lastErrorOfConnection && !fb::CommandWatch::firstConnectionReport())
        return;
    reportError(m_lastError, m_lastErrorCaption);
}

QString Dataset::errorMessage(const std::exception &e)
{
    return fb::userMessage(e);
}

// The hook is copied before the call, so a hook that replaces itself in the table does not destroy
// the function that is running. What a hook throws, Abort included, passes to the caller; that is
// how a "before" hook stops an operation.
void Dataset::fire(Event e)
{
    const Hook h = m_hooks[e];
    if (h)
        h(*this);
}

void Dataset::checkActive() const
{
    if (!isActive())
        throw fb::ClientError(QStringLiteral("Набор данных закрыт"));
}

void Dataset::checkEditing() const
{
    if (!isEditing())
        throw fb::ClientError(QStringLiteral("Набор данных не в режиме редактирования или вставки"));
}

void Dataset::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

// ---------------------------------------------------------------- open and close

void Dataset::open()
{
    if (isActive())
        return;
    fire(BeforeOpen);
    // A fresh opening carries no ids over from earlier rows. reread() asks for the opposite with
    // keepIds(), to find its place again.
    m_rows->forgetIds();
    doOpen(false, 0, 0, 0);
    fire(AfterOpen);
    fire(AfterScroll);
}

void Dataset::close()
{
    // Cleared even when the dataset is already closed: a detail whose reading failed is inactive
    // but still follows its master, and an explicit close() has to end that as well.
    m_followMaster = false;
    if (!isActive())
        return;
    fire(BeforeClose);
    doClose();
    fire(AfterClose);
}

void Dataset::describeFields()
{
    // A detail reopens for every master row with the same prepared statement: its fields stay.
    // The kept copy holds the described columns alive, so a new description cannot take their place.
    if (!m_fields.isEmpty() && m_describedColumns.constData() == m_select->columns().constData())
        return;
    m_describedColumns = m_select->columns();
    m_fields.clear();
    m_fieldIndex.clear();
    ++m_fieldsGeneration;
    for (const fb::ColumnInfo &c : m_select->columns()) {
        FieldInfo f;
        f.name = c.name;
        f.type = fb::valueType(c);
        f.binaryBlob = c.isBlob() && !c.isTextBlob();
        f.column = c;
        m_fields.append(f);
    }
    // Of several columns with the same name the first is found by name. With ID, NAME, ID the name
    // ID gives 0, and the third column can be reached by its number only.
    for (int i = 0; i < m_fields.size(); ++i)
        if (!m_fieldIndex.contains(m_fields.at(i).name.toUpper()))
            m_fieldIndex.insert(m_fields.at(i).name.toUpper(), i);
}

// A parameter named like a field of the master takes the master's current value, or null when the
// master has no row; the others come from setParam(). What was bound is also kept in m_openParams,
// since readRest() must count with the same values the rows were selected with, even if setParam()
// is called in between.
void Dataset::bindSelectParams()
{
    m_select->clearParams();
    m_openParams.clear();
    const bool masterHasRow = m_master && m_master->hasCurrentRow();
    // A detail binds its select for every master row: each name is looked up once.
    const QStringList &names = m_select->paramNames();
    for (int i = 0; i < names.size(); ++i) {
        const QString key = names.at(i).toUpper();
        const int field = m_master ? m_master->fieldIndex(key) : -1;
        QVariant v;
        if (field >= 0)
            v = masterHasRow ? m_master->value(m_master->currentRow(), field) : QVariant();
        else
            v = m_params.value(key);
        m_select->setParam(i, v);
        m_openParams.insert(key, v);
    }
}

// Reads the rows anew, for open(), reread() and a master's move alike. With keepPosition it
// returns to the row with the id keep, or near keepIndex. Listeners get aboutToReset and reset as
// a pair, on failure too. On failure the dataset ends inactive and empty, and the exception goes
// on to the caller.
void Dataset::doOpen(bool keepPosition, Bookmark keep, int keepIndex, int keepFetched)
{
    const State before = m_state;
    const int previous = m_current;
    emit aboutToReset();
    // While this is set, fetchRows() sends no signals about inserted rows: the reset tells
    // listeners of them all at once.
    m_inReset = true;
    m_rows->clear();
    m_log->clear();
    m_buf.clear();
    m_modified = false;
    m_current = -1;
    m_cursorOpen = false;
    m_cursorReversed = false;
    m_emptyByMaster = false;
    m_rest->forget();
    try {
        if (isInMemory()) {
            m_describedColumns.clear();
            m_fields.clear();
            m_fieldIndex.clear();
            ++m_fieldsGeneration;
            for (const FieldInfo &f : std::as_const(m_memFields)) {
                if (!m_fieldIndex.contains(f.name.toUpper()))
                    m_fieldIndex.insert(f.name.toUpper(), m_fields.size());
                m_fields.append(f);
            }
        } else {
            if (!m_tr)
                throw fb::ClientError(QStringLiteral("Набор данных не связан с транзакцией"));
            m_select->close();
            if (m_master && (!m_master->isActive() || m_master->currentRow() < 0)) {
                // Nothing to select without a master row; no statement runs (the master may be
                // closing because its transaction ends).
                m_emptyByMaster = true;
                m_masterRow = 0;
            } else {
                bindSelectParams();
                m_select->setDeferBlobs(m_deferBlobs);
                m_select->execute();
                if (!m_select->isSelect()) {
                    m_select->close();
                    throw fb::ClientError(QStringLiteral("Запрос набора данных не является выборкой"));
                }
                describeFields();
                m_cursorOpen = true;
                m_cursorReversed = !m_reverseSql.isEmpty();
                // Remembers which master row these rows belong to; the connection made in
                // setMaster() compares against it.
                m_masterRow = m_master ? m_master->bookmark() : 0;
            }
        }
        m_state = State::Browse;
        // A rereading fetches at least as many rows as were held. With an opening batch of 100 and
        // 350 rows held it reads 350, so the rows in view and the current one are most likely
        // among them.
        fetchRows(keepPosition ? qMax(m_openFetch, keepFetched) : m_openFetch);
        // Opened at its end, the dataset stands on its last row.
        int row = m_rows->empty() ? -1 : (m_cursorReversed ? rowCount() - 1 : 0);
        // The row is looked for by its id among the rows read, then by reading on until it comes.
        // If it is gone, the old index serves, held inside the rows: index 7 with 5 rows left
        // gives 4, and with none left -1.
        if (keepPosition) {
            row = keep ? rowOfId(keep) : -1;
            if (row < 0 && keep)
                row = fetchUntilId(keep);
            if (row < 0)
                row = qMin(keepIndex, rowCount() - 1);
        }
        if (!m_sort.isEmpty()) {
            // Sorting needs the whole set, and both the fetching and the sorting move rows about,
            // so the chosen row is carried across by its id and not by its index.
            const quint64 id = rowId(row);
            fetchRows(std::numeric_limits<int>::max());
            sortRows();
            row = id ? rowOfId(id) : (m_rows->empty() ? -1 : 0);
        }
        m_current = row;
        // Row 0 is the true beginning only when the cursor has no earlier rows to give. m_eof
        // stays false on the last row, because it tells that a move went past it.
        m_bof = row <= 0 && !canFetchEarlier();
        m_eof = m_rows->empty();
    } catch (...) {
        // Cleared before the signals go out, so a listener that opens or reads again in response
        // gets its row signals as usual.
        m_inReset = false;
        m_select->close();
        m_cursorOpen = false;
        m_masterRow = 0; // read for no master row: any row it stands on next is read
        m_rows->clear();
        m_current = -1;
        m_state = State::Inactive;
        emit reset();
        if (before != State::Inactive)
            emit stateChanged(State::Inactive);
        if (previous >= 0)
            emit currentRowChanged(-1, previous);
        throw;
    }
    m_inReset = false;
    emit reset();
    if (before != m_state)
        emit stateChanged(m_state);
    // Sent even if the index is the same as before, since a different row may now stand there.
    emit currentRowChanged(m_current, previous);
    emit dataChange(QString());
}

// Closes without hooks, for the cases where the transaction, the database or the select goes away
// under the dataset. The fields are changed first and the closing signals follow, so listeners
// find an empty, inactive dataset. Cached changes are dropped with the rows.
void Dataset::doClose()
{
    const int previous = m_current;
    emit aboutToReset();
    m_select->close();
    m_cursorOpen = false;
    m_rest->forget();
    m_rows->clear();
    m_log->clear();
    m_buf.clear();
    m_modified = false;
    m_rows->forgetIds();
    m_current = -1;
    m_emptyByMaster = false;
    m_appliedUncommitted = false;
    m_state = State::Inactive;
    emit reset();
    emit stateChanged(State::Inactive);
    emit currentRowChanged(-1, previous);
    emit dataChange(QString());
}

void Dataset::discardEdit()
{
    if (!isEditing())
        return;
    const int cur = m_current;
    const bool inserting = m_state == State::Insert;
    m_buf.clear();
    m_modified = false;
    // Browse first: while the new row goes, every row shows its own values.
    m_state = State::Browse;
    // An inserted row exists nowhere but here, so dropping the edit removes it. If it was put in
    // at index 2 with four other rows, the current index stays 2 and now means the row that
    // followed; had it been the last, the new last row becomes current. An edited row just shows
    // its stored values again.
    if (inserting && cur >= 0) {
        takeRow(cur);
        if (m_current >= rowCount())
            m_current = rowCount() - 1;
    }
    emit stateChanged(m_state);
    if (inserting)
        emit currentRowChanged(m_current, cur);
    else
        emit rowChanged(cur);
    emit dataChange(QString());
}

void Dataset::reread()
{
    if (!isActive() || isInMemory())
        return;
    discardEdit();
    // Rows with the same key get their former ids back when read again, so the bookmark passed to
    // doOpen() still means something afterwards.
    m_rows->keepIds(keyColumns());
    // The three values are worked out before the call, while the rows are still there; doOpen()
    // clears them at its start.
    doOpen(true, bookmark(), m_current, rowCount());
}

// Unlike reread(), which drops an edit, this one posts it first. A refused post throws and the
// rows are not read again.
void Dataset::refresh()
{
    checkActive();
    checkBrowseMode();
    reread();
}

void Dataset::onMasterChanged()
{
    // A detail whose reading failed with its master's move (the server was gone) follows the
    // master again: its rows come back with the next row the master stands on.
    if ((!isActive() && !m_followMaster) || isInMemory())
        return;
    // The detail's row in editing belongs to the master row being left, so it is posted before the
    // select runs for the new one. If the post is refused, the edit is dropped, because the rows
    // it stands among are about to go; an Abort does so without a message.
    try {
        checkBrowseMode();
    } catch (const Abort &) {
        discardEdit();
    } catch (const std::exception &e) {
        discardEdit();
        reportError(e);
    }
    try {
        // Set before the reading and cleared after it succeeded. When doOpen() throws, the dataset
        // is inactive but the flag stays, and the master's next move passes the check at the top
        // and tries again.
        m_followMaster = true;
        m_rows->forgetIds();
        doOpen(false, 0, 0, 0);
        m_followMaster = false;
        fire(AfterScroll);
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        reportError(e);
    }
}

void Dataset::contextKeeping(fb::Transaction *tr)
{
    // The rows stay while the transaction ends: those its own cursor has still to give are read now.
    if (isActive() && cursorHasRows() && m_select->runTransaction() == tr) {
        try {
            fetchAll();
        } catch (const std::exception &e) {
            // Reported and not thrown: a failed fetch in one dataset must not stop the transaction
            // from ending.
            reportError(e);
        }
    }
}

void Dataset::transactionEnding(fb::Transaction *, bool contextKept)
{
    // The transaction ends for good: the cursor goes with it, and so do the rows read in it.
    if (!contextKept && isActive())
        doClose();
}

void Dataset::dropStatements()
{
    for (RowStatement *s : {m_insert.get(), m_modify.get(), m_delete.get(), m_refresh.get()})
        s->release();
    m_rest->release();
    m_gen.reset();
}

void Dataset::databaseDetaching()
{
    if (isActive())
        doClose();
    dropStatements();
}

void Dataset::connectionLost()
{
    // What was read, typed and cached stays, to be saved once the base answers again; only the
    // handles go. Rows not fetched yet cannot come any more. The statements stay: each lets go
    // of its own handles, and one of them may be the statement whose check found the loss.
    m_cursorOpen = false;
    m_select->close();
    m_rest->forget();
    // Uncommitted work went with the connection, so a later end of the transaction must not make
    // the dataset read its rows again on its account.
    m_appliedUncommitted = false;
}

// applyUpdates() marks the rows unmodified and empties the log before the commit. If the commit
// then fails, the checkpoint taken in applyAndCommit() brings those marks and the log back, so the
// changes can be saved again. Rows no longer held are passed over.
void Dataset::keepCachedChanges()
{
    for (quint64 id : m_log->restoreCheckpoint(*m_rows)) {
        const int r = rowOfId(id);
        if (r >= 0)
            emit rowChanged(r);
    }
}

// The transaction is already going, so the link is not taken off its list; clearing m_tr last also
// keeps the destructor from trying to.
void Dataset::transactionDestroyed(fb::Transaction *)
{
    if (isActive())
        doClose();
    dropStatements();
    disconnect(m_endedConn);
    m_tr = nullptr;
}

void Dataset::onTransactionEnded(bool committed, bool retaining)
{
    if (committed) {
        m_appliedUncommitted = false;
        return;
    }
    // A rollback that keeps the context leaves the dataset open with rows the base no longer
    // holds, but only if it had applied something. During recoverSave() this is skipped, since the
    // recovery decides by itself whether to read again.
    if (!retaining || !m_appliedUncommitted || m_recovering || !isActive())
        return;
    // Our applied changes were rolled back with somebody else's work: show what the base holds.
    m_appliedUncommitted = false;
    try {
        m_log->clear();
        reread();
    } catch (const std::exception &e) {
        reportError(e);
    }
}

// ---------------------------------------------------------------- fetching

bool Dataset::cursorHasRows() const
{
    // True until the end of the rows has been met or the cursor is gone. canFetchMore() and
    // canFetchEarlier() split it by direction, so at most one of them holds at a time.
    return m_cursorOpen && m_select->isActive();
}

bool Dataset::canFetchMore() const
{
    return cursorHasRows() && !m_cursorReversed;
}

// With deferred blobs the values arrive as blob ids. Text blobs are read and decoded at once, so
// they can be compared and shown like other text; binary ones keep their id until resolved() needs
// the bytes. A null id becomes a null value.
QVector<QVariant> Dataset::readRow()
{
    QVector<QVariant> v = m_select->row();
    if (m_deferBlobs) {
        for (int i = 0; i < v.size() && i < m_fields.size(); ++i) {
            if (isBlobId(v.at(i)) && !m_fields.at(i).binaryBlob) {
                const fb::BlobId id = v.at(i).value<fb::BlobId>();
                v[i] = id.isNull() ? QVariant() : QVariant(fb::fromWin1251(m_select->readBlob(id)));
            } else if (isBlobId(v.at(i)) && v.at(i).value<fb::BlobId>().isNull()) {
                v[i] = QVariant();
            }
        }
    }
    return v;
}

int Dataset::fetchRows(int n)
{
    // A listener told that rows are about to come may not fetch others in between.
    if (!cursorHasRows() || n <= 0 || m_fetching)
        return 0;
    QScopedValueRollback<bool> guard(m_fetching, true);
    // Worked out once for the batch, and only when ids are to be kept: finding the key may mean
    // translating the statements.
    const QVector<int> kc = m_rows->keepsIds() ? keyColumns() : QVector<int>();
    std::vector<Row> got;
    // Rows that came before a failure are not thrown away. They are stored and announced first,
    // and the exception is passed on at the end.
    std::exception_ptr failure;
    try {
        while (static_cast<int>(got.size()) < n) {
            if (!m_select->next()) {
                m_cursorOpen = false;
                break;
            }
            Row row;
            row.values = readRow();
            row.old = row.values;
            // Takes the fetched row off the count and sums of the unread ones, so totals() does
            // not count it twice.
            m_rest->take(row.values);
            row.id = m_rows->idFor(row.values, kc);
            got.push_back(std::move(row));
        }
    } catch (...) {
        m_cursorOpen = false;
        m_select->close();
        failure = std::current_exception();
    }
    const int count = static_cast<int>(got.size());
    if (count > 0) {
        // Rows of a reverse cursor stand before those held, so they go in from index 0; otherwise
        // they follow the last one. With 200 rows held and 50 fetched, listeners hear of 0 to 49
        // or of 200 to 249.
        const int first = m_cursorReversed ? 0 : rowCount();
        if (!m_inReset)
            emit rowsAboutToBeInserted(first, first + count - 1);
        if (m_cursorReversed)
            prependRows(std::move(got));
        else
            for (auto &r : got)
                m_rows->append(std::move(r));
        // Let go before rowsInserted is sent, so a listener that wants still more rows may fetch
        // them from its slot.
        m_fetching = false;
        guard.commit();
        if (!m_inReset)
            emit rowsInserted(first, first + count - 1);
    }
    if (failure)
        std::rethrow_exception(failure);
    return count;
}

int Dataset::fetchMore(int rows)
{
    return canFetchMore() ? fetchRows(rows) : 0;
}

void Dataset::fetchAll()
{
    fetchRows(std::numeric_limits<int>::max());
}

// ---------------------------------------------------------------- opened at the end

void Dataset::setReverseSelectSql(const QString &sql)
{
    if (isActive())
        close();
    // The reverse text must give the rows of the select in the opposite order, as prependRows()
    // turns each batch round. The ordinary text is kept beside it: readRest() counts with that
    // one, and an empty reverse text brings it back.
    m_reverseSql = sql;
    m_rest->release();
    if (!m_selectSql.isEmpty())
        m_select->setSql(sql.isEmpty() ? m_selectSql : sql);
}

bool Dataset::canFetchEarlier() const
{
    return cursorHasRows() && m_cursorReversed;
}

int Dataset::fetchEarlier(int rows)
{
    return canFetchEarlier() ? fetchRows(rows) : 0;
}

int Dataset::rowsBefore() const
{
    if (!canFetchEarlier())
        return 0;
    // The reverse cursor has given every row after the first one held: the rest stands before.
    if (!m_rest->known() && !readRest({})) {
        // When the count cannot be had, the rows themselves are read. They then stand in front of
        // those held, so none remain before them.
        const_cast<Dataset *>(this)->fetchAll();
        return 0;
    }
    // Held at zero: the count is taken later than the rows were read, and the base may hold fewer
    // by then.
    return static_cast<int>(qMax<qint64>(0, m_rest->rows()));
}

int Dataset::recNo() const
{
    return m_current < 0 ? 0 : m_current + 1 + rowsBefore();
}

void Dataset::setRecNo(int recNo)
{
    // With 200 rows unread before those held, number 150 gives row -51. setCurrentRow() then
    // fetches earlier rows; if 100 come, the row becomes 49, which with the 100 still unread is
    // number 150 again.
    setCurrentRow(recNo - 1 - rowsBefore());
}

// A batch that arrives as 9, 8, 7 is stored as 7, 8, 9 in front of 10. The current index moves by
// the size of the batch, so the dataset stays on its row and no change of the current row is
// signalled.
void Dataset::prependRows(std::vector<Row> &&rows)
{
    // They came last first.
    std::reverse(rows.begin(), rows.end());
    const int count = static_cast<int>(rows.size());
    m_rows->prepend(std::move(rows));
    if (m_current >= 0)
        m_current += count;
}

int Dataset::fetchUntilId(quint64 id)
{
    while (cursorHasRows()) {
        const int before = rowCount();
        const int got = fetchRows(kFetchBatch);
        if (got == 0)
            break;
        // Only the batch just fetched is searched, as the caller has looked through the earlier
        // rows: it stands at the start for a reverse cursor and at the end otherwise.
        const int from = m_cursorReversed ? 0 : before;
        for (int r = from; r < from + got; ++r)
            if ((*m_rows)[r].id == id)
                return r;
    }
    return -1;
}

// Opened at its end, the dataset counts the unread rows by a query; opened from the start, it
// reads them all.
int Dataset::recordCount()
{
    if (canFetchEarlier())
        return rowCount() + rowsBefore();
    fetchAll();
    return rowCount();
}

// Tells whether totals() can answer without a query and without reading rows: either nothing is
// unread, or the rest is known and covers each of the fields asked for.
bool Dataset::totalsAtHand(const QVector<int> &sumFields) const
{
    if (!cursorHasRows())
        return true;
    if (!m_rest->known())
        return false;
    for (int f : sumFields)
        if (!m_rest->covers(f))
            return false;
    return true;
}

Dataset::Totals Dataset::totals(const QVector<int> &sumFields)
{
    checkActive();
    // One query for the unread rows is tried first, and reading them all is the fallback. After
    // that fetch the cursor is finished, so the part below that adds the rest is skipped.
    if (!totalsAtHand(sumFields) && !readRest(sumFields))
        fetchAll();
    Totals t;
    t.sums = QVector<double>(sumFields.size(), 0.0);
    t.whole = QVector<bool>(sumFields.size(), true);
    t.rows = rowCount();
    // The held rows are summed here through value(), so changes not yet saved, the edit buffer
    // included, count as the user sees them. The unread rows are added from the query: 300 held
    // and 700 unread give 1000.
    for (int r = 0; r < rowCount(); ++r) {
        for (int k = 0; k < sumFields.size(); ++k) {
            const QVariant v = value(r, sumFields.at(k));
            t.sums[k] += v.toDouble();
            t.whole[k] = t.whole[k] && valuekinds::isWhole(v);
        }
    }
    if (cursorHasRows()) {
        t.rows += qMax<qint64>(0, m_rest->rows());
        for (int k = 0; k < sumFields.size(); ++k) {
            t.sums[k] += m_rest->sum(sumFields.at(k));
            t.whole[k] = t.whole[k] && !m_rest->fractional(sumFields.at(k));
        }
    }
    return t;
}

// Turns totals over the whole select into totals over the unread rows. If the base counts 1000 and
// 300 rows are held, two of them inserted and not applied, 298 are taken off; one more goes for a
// cached deletion, which leaves 701.
bool Dataset::readRest(const QVector<int> &fields) const
{
    if (!m_rest->read(m_tr, m_selectSql, m_fields, fields, m_openParams))
        return false;
    // The query counted every row the base holds; the fetched ones are counted here as they stand.
    // The base holds a fetched row as it was read or last written, a deleted row until its delete
    // is applied, and no row inserted and not yet applied.
    for (int r = 0; r < rowCount(); ++r)
        if ((*m_rows)[r].status != UpdateStatus::Inserted)
            m_rest->take((*m_rows)[r].old);
    for (const UpdateLog::Change &c : m_log->changes())
        if (c.kind == UpdateLog::Change::Delete && c.row.status != UpdateStatus::Inserted)
            m_rest->take(c.row.old);
    return true;
}

// Keeps m_current on its row when an earlier one goes, and on the last row when the last, current
// one goes: of five rows with index 4 current, removing row 1 or row 4 both give 3. It does not
// signal the change of the current row; that is left to the caller.
Dataset::Row Dataset::takeRow(int row)
{
    emit rowsAboutToBeRemoved(row, row);
    Row r = m_rows->take(row);
    if (row < m_current)
        --m_current;
    else if (m_current >= rowCount())
        m_current = rowCount() - 1;
    emit rowsRemoved(row, row);
    return r;
}

// An index out of range is brought inside it. A row put in at or before the current one pushes the
// current index up by one, so it still means the same row; callers that want to stand on the new
// row set m_current themselves.
void Dataset::insertRow(int index, Row row)
{
    index = qBound(0, index, rowCount());
    emit rowsAboutToBeInserted(index, index);
    m_rows->insert(index, std::move(row));
    if (index <= m_current)
        ++m_current;
    emit rowsInserted(index, index);
}

int Dataset::rowCount() const
{
    return m_rows->size();
}

quint64 Dataset::rowId(int row) const
{
    return m_rows->idAt(row);
}

int Dataset::rowOfId(quint64 id) const
{
    return m_rows->indexOf(id, m_current);
}

// ---------------------------------------------------------------- moving

void Dataset::moveTo(int row, bool fireHooks)
{
    // The one place where ordinary moves change the current row. It leaves editing, runs the
    // scroll hooks around the change and sends the signals; m_bof and m_eof are left to the
    // callers, who know whether the move was cut short.
    checkActive();
    if (isEditing()) {
        // Leaving the row posts or drops it; rows may shift or be read again meanwhile.
        const quint64 id = rowId(row);
        checkBrowseMode();
        // A hook run by the post may have closed the dataset.
        if (!isActive())
            return;
        // Posting can remove the edited row when the base no longer gives it, which shifts those
        // after it. The target is therefore found again by its id, and its index, held inside the
        // rows, serves only if it is gone.
        const int now = id ? rowOfId(id) : -1;
        if (now >= 0)
            row = now;
        row = qBound(m_rows->empty() ? -1 : 0, row, rowCount() - 1);
    }
    if (fireHooks)
        fire(BeforeScroll);
    const int previous = m_current;
    const quint64 prevId = rowId(previous);
    m_current = row;
    // A move that ends on the same row still runs the scroll hooks, but listeners get no signal.
    if (rowId(row) != prevId || previous != row) {
        emit currentRowChanged(row, previous);
        emit dataChange(QString());
    }
    if (fireHooks)
        fire(AfterScroll);
}

void Dataset::setCurrentRow(int row)
{
    checkActive();
    while (row >= rowCount() && canFetchMore())
        fetchRows(qMax(kFetchBatch, row - rowCount() + 1));
    while (row < 0 && canFetchEarlier()) {
        const int got = fetchRows(qMax(kFetchBatch, -row));
        if (got == 0)
            break;
        // Each batch put in front shifts the wanted row by its size, so the row approaches zero
        // until it is among those held or nothing earlier comes.
        row += got;
    }
    // Judged before the row is brought into range: asked for row 500 of 300, the dataset stands on
    // row 299 with m_eof set.
    const bool beyond = row >= rowCount();
    const bool before = row < 0;
    row = qBound(m_rows->empty() ? -1 : 0, row, rowCount() - 1);
    if (row == m_current && !isEditing() && !beyond && !before)
        return;
    moveTo(row, true);
    m_bof = before || m_rows->empty();
    m_eof = beyond || m_rows->empty();
}

void Dataset::first()
{
    checkActive();
    if (canFetchEarlier()) {
        // Editing ends before the earlier rows are read, so a refused post costs no fetching.
        checkBrowseMode();
        fetchAll();
    }
    moveTo(m_rows->empty() ? -1 : 0, true);
    m_bof = true;
    m_eof = m_rows->empty();
}

void Dataset::last()
{
    checkActive();
    checkBrowseMode();
    if (canFetchMore())
        fetchAll();
    moveTo(rowCount() - 1, true);
    m_eof = true;
    m_bof = m_rows->empty();
}

void Dataset::next()
{
    checkActive();
    checkBrowseMode();
    // On the last held row a further batch is fetched before the end is declared, so a loop that
    // runs until m_eof goes through the unread rows too.
    if (m_current + 1 >= rowCount() && canFetchMore())
        fetchRows(kFetchBatch);
    if (m_current + 1 < rowCount()) {
        moveTo(m_current + 1, true);
        m_bof = false;
        m_eof = false;
    } else {
        moveTo(m_current, true);
        m_eof = true;
    }
}

void Dataset::prior()
{
    checkActive();
    checkBrowseMode();
    // On the first held row, fetching puts rows in front and raises m_current with them, so the
    // check that follows finds a row to go back to.
    if (m_current == 0 && canFetchEarlier())
        fetchRows(kFetchBatch);
    if (m_current > 0) {
        moveTo(m_current - 1, true);
        m_bof = false;
        m_eof = false;
    } else {
        moveTo(m_current, true);
        m_bof = true;
    }
}

void Dataset::moveBy(int distance)
{
    checkActive();
    // Posting may shift the current row, so editing ends before the distance is added to it.
    checkBrowseMode();
    setCurrentRow(m_current + distance);
}

bool Dataset::gotoBookmark(Bookmark bm)
{
    checkActive();
    if (!bookmarkValid(bm))
        return false;
    checkBrowseMode();
    // Looked up after editing has ended: the post may have moved the row or removed it, and then
    // the answer is false.
    const int row = rowOfId(bm);
    if (row < 0)
        return false;
    moveTo(row, true);
    m_bof = m_eof = false;
    return true;
}

// ---------------------------------------------------------------- values

int Dataset::fieldIndex(const QString &name) const
{
    // Forms mostly ask with the upper-case name already.
    const auto it = m_fieldIndex.constFind(name);
    if (it != m_fieldIndex.cend())
        return it.value();
    return m_fieldIndex.value(name.toUpper(), -1);
}

// The current row shows the buffer while it is edited; stored values change at post(). The result
// is a reference into the rows or the buffer, to be used before either changes. The row must be in
// range, as it is not checked here.
const QVector<QVariant> &Dataset::rowValues(int row) const
{
    if (row == m_current && isEditing())
        return m_buf;
    return (*m_rows)[row].values;
}

// Reads a blob the first time its value is asked for and puts the bytes in place of the id. The id
// is replaced in the values, the old values and the buffer alike, so it is not read again and the
// three still agree.
QVariant Dataset::resolved(int row, int field) const
{
    const QVariant &v = rowValues(row).at(field);
    if (!isBlobId(v))
        return v;
    const fb::BlobId id = v.value<fb::BlobId>();
    auto *self = const_cast<Dataset *>(this);
    const QVariant bytes = id.isNull() ? QVariant() : QVariant(m_select->readBlob(id));
    // Keep what was read: the row, its old values and the edit buffer may share the blob.
    Row &r = (*m_rows)[row];
    auto replace = [&](QVector<QVariant> &vec) {
        if (field < vec.size() && isBlobId(vec.at(field))) {
            const fb::BlobId other = vec.at(field).value<fb::BlobId>();
            if (other.high == id.high && other.low == id.low)
                vec[field] = bytes;
        }
    };
    replace(r.values);
    replace(r.old);
    if (row == m_current && isEditing())
        replace(self->m_buf);
    return bytes;
}

// A row or field out of range gives a null value. The overload that takes a name differs: an
// unknown name throws, while no current row gives null.
QVariant Dataset::value(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= fieldCount())
        return QVariant();
    return resolved(row, field);
}

QVariant Dataset::value(int field) const
{
    return value(m_current, field);
}

QVariant Dataset::value(const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw fb::ClientError(QStringLiteral("В наборе данных нет поля «%1»").arg(field));
    return value(m_current, i);
}

// The value as it was last read from the base or written to it, whatever was typed or cached
// since; null throughout for a row newly inserted.
QVariant Dataset::oldValue(const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw fb::ClientError(QStringLiteral("В наборе данных нет поля «%1»").arg(field));
    if (m_current < 0)
        return QVariant();
    const QVariant v = (*m_rows)[m_current].old.value(i);
    if (isBlobId(v)) {
        const fb::BlobId id = v.value<fb::BlobId>();
        return id.isNull() ? QVariant() : QVariant(m_select->readBlob(id));
    }
    return v;
}

Dataset::UpdateStatus Dataset::updateStatus() const
{
    return m_current >= 0 ? (*m_rows)[m_current].status : UpdateStatus::Unmodified;
}

QVariant Dataset::convert(int field, const QVariant &v) const
{
    return toFieldType(m_fields.at(field), v);
}

void Dataset::setValue(int field, const QVariant &value)
{
    checkEditing();
    if (field < 0 || field >= fieldCount())
        throw fb::ClientError(QStringLiteral("Нет поля с номером %1").arg(field));
    // The value is converted first, so one that cannot be converted and throws leaves the buffer
    // and the modified mark as they were. The stored row is not touched until post().
    m_buf[field] = convert(field, value);
    m_modified = true;
    emit rowChanged(m_current);
    emit dataChange(m_fields.at(field).name);
}

// Zero means that no limit is known, for an invalid number and for a computed column alike;
// checkBeforeSend() then does not check the length.
int Dataset::maxLength(int field) const
{
    if (field < 0 || field >= fieldCount())
        return 0;
    const fb::ColumnInfo &c = m_fields.at(field).column;
    // Only a table's own column says what the table can hold.
    return c.relation.isEmpty() || c.field.isEmpty() ? 0 : fb::maxChars(c);
}

int Dataset::maxLength(const QString &field) const
{
    return maxLength(fieldIndex(field));
}

void Dataset::setValue(const QString &field, const QVariant &value)
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw fb::ClientError(QStringLiteral("В наборе данных нет поля «%1»").arg(field));
    setValue(i, value);
}

// ---------------------------------------------------------------- editing

bool Dataset::canInsert() const
{
    return !m_readOnly && (isInMemory() || !m_insert->isEmpty());
}

bool Dataset::canUpdate() const
{
    return !m_readOnly && (isInMemory() || !m_modify->isEmpty());
}

bool Dataset::canDelete() const
{
    return !m_readOnly && (isInMemory() || !m_delete->isEmpty());
}

void Dataset::insert()
{
    insertAt(false);
}

void Dataset::append()
{
    insertAt(true);
}

void Dataset::insertAt(bool atEnd)
{
    checkActive();
    if (!canInsert())
        throw fb::ClientError(QStringLiteral("Добавление записей в этот набор данных не предусмотрено"));
    checkBrowseMode();
    fire(BeforeInsert);
    fire(BeforeScroll);
    if (atEnd && canFetchMore())
        fetchAll();
    // insert() puts the new row before the current one and append() after the last, for which the
    // rows still unread must have been fetched. In an empty dataset both give 0.
    const int pos = atEnd ? rowCount() : qMax(0, m_current);
    const int previous = m_current;
    Row row;
    row.id = m_rows->newId();
    row.values = QVector<QVariant>(fieldCount());
    row.old = row.values;
    row.status = UpdateStatus::Inserted;
    m_buf = row.values;
    insertRow(pos, std::move(row));
    m_current = pos;
    m_modified = false;
    // The state changes before the generator and the NewRecord hook, because that hook fills in
    // defaults through setValue(), which refuses outside editing.
    setState(State::Insert);
    try {
        if (!m_genField.isEmpty() && !isInMemory()) {
            const int g = fieldIndex(m_genField);
            if (g < 0)
                throw fb::ClientError(QStringLiteral("В наборе данных нет поля «%1»").arg(m_genField));
            // Prepared once: a dataset that appends many rows draws a value for each.
            if (!m_gen)
                m_gen = std::make_unique<fb::Query>(m_tr, fb::Query::generatorSql(m_genName, m_genIncrement));
            m_gen->execute();
            if (!m_gen->next())
                throw fb::ClientError(QStringLiteral("Генератор «%1» не вернул значения").arg(m_genName));
            const QVariant v = m_gen->value(0);
            m_gen->close();
            m_buf[g] = convert(g, v);
        }
        fire(NewRecord);
    } catch (...) {
        // A failed generator or hook leaves no trace of the new row. The state goes back to
        // browsing before the row is taken, so listeners told of the removal do not read the
        // emptied buffer.
        m_buf.clear();
        m_state = State::Browse;
        takeRow(m_current);
        m_current = qMin(previous, rowCount() - 1);
        emit stateChanged(m_state);
        emit currentRowChanged(m_current, pos);
        throw;
    }
    // Defaults set by the generator and the hook do not count as the user's changes.
    // checkBrowseMode() uses this mark to decide what becomes of a row that was not touched.
    m_modified = false;
    m_bof = m_eof = false;
    emit rowChanged(pos);
    emit currentRowChanged(pos, previous);
    emit dataChange(QString());
    fire(AfterInsert);
    fire(AfterScroll);
}

void Dataset::edit()
{
    if (isEditing())
        return;
    checkActive();
    // With no row to edit, a new one is begun, which throws if the dataset does not allow
    // insertion.
    if (m_rows->empty() || m_current < 0) {
        insert();
        return;
    }
    if (!canUpdate())
        throw fb::ClientError(QStringLiteral("Изменение записей этого набора данных не предусмотрено"));
    fire(BeforeEdit);
    m_buf = (*m_rows)[m_current].values;
    m_modified = false;
    setState(State::Edit);
    fire(AfterEdit);
}

// Ends editing in one of three ways: a dataset in memory just stores the buffer, one without cache
// runs the statement at once, and a cached one notes the change in the log. If the hook, the check
// or the statement throws, the buffer and the state are unchanged, so the user can correct the row
// and post again.
void Dataset::post()
{
    if (!isEditing())
        return;
    // Runs before the check, so the hook can still fill in fields that must have a value.
    fire(BeforePost);
    if (!isInMemory())
        checkBeforeSend(m_state == State::Insert);
    const int cur = m_current;
    Row &r = (*m_rows)[cur];
    const bool inserting = m_state == State::Insert;
    bool stillThere = true;
    if (isInMemory()) {
        r.values = m_buf;
        r.old = r.values;
        r.status = UpdateStatus::Unmodified;
    } else if (!m_cached) {
        if (inserting)
            runStatement(*m_insert, QStringLiteral("добавления"), m_buf, r.old, false);
        else
            runStatement(*m_modify, QStringLiteral("изменения"), m_buf, r.old, true);
        m_appliedUncommitted = true;
        r.values = m_buf;
        r.old = r.values;
        r.status = UpdateStatus::Unmodified;
        // Editing ends before the row is read back, since refreshRow() writes to the stored
        // values, which the buffer would hide, and may remove the row.
        m_buf.clear();
        m_modified = false;
        setState(State::Browse);
        stillThere = refreshRow(cur);
    } else {
        if (inserting) {
            m_log->inserted(r.id);
            r.status = UpdateStatus::Inserted;
        } else {
            // The log gets the values and status from before this post, which cancelUpdates() puts
            // back. The old values stay those of the base, and the modify statement needs them to
            // find the row.
            m_log->modified(r.id, r.values, r.status);
            // A row inserted and then edited stays inserted, so it reaches the base as one insert
            // with its final values.
            if (r.status == UpdateStatus::Unmodified)
                r.status = UpdateStatus::Modified;
        }
        r.values = m_buf;
    }
    m_buf.clear();
    m_modified = false;
    setState(State::Browse);
    if (stillThere)
        emit rowChanged(cur);
    emit dataChange(QString());
    fire(AfterPost);
}

void Dataset::checkBeforeSend(bool inserting) const
{
    // What the base would refuse anyway, refused while the row is still in editing; only the
    // fields the statement sends are looked at.
    const RowStatement &statement = inserting ? *m_insert : *m_modify;
    if (statement.isEmpty())
        return;
    const StatementPlan &plan = statement.plan(*this);
    for (const int i : plan.sent) {
        const FieldInfo &f = m_fields.at(i);
        const QVariant &v = m_buf.at(i);
        if (v.isNull()) {
            // An empty field is refused only if its column belongs to the table the statement
            // writes to. A required column of a joined table is not this row's to fill.
            if (!f.column.nullable && !plan.target.isEmpty() && !f.column.field.isEmpty()
                && f.column.relation.compare(plan.target, Qt::CaseInsensitive) == 0)
                throw fb::ClientError(QStringLiteral("Поле «%1» должно иметь значение").arg(f.name));
            continue;
        }
        if (v.typeId() != QMetaType::QString || f.binaryBlob)
            continue;
        const QString text = v.toString();
        if (!fb::fitsWin1251(text))
            fb::toWin1251(text); // names a character the code page lacks
        const int max = maxLength(i);
        if (max > 0 && text.size() > max)
            throw fb::ClientError(
                QStringLiteral("Текст поля «%1» длиннее %2 символов (в нём %3)").arg(f.name).arg(max).arg(text.size()));
    }
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    fire(BeforeCancel);
    discardEdit();
    fire(AfterCancel);
}

void Dataset::remove()
{
    checkActive();
    // A row still being inserted is not in the base, so removing it is the same as cancelling it.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_rows->empty() || m_current < 0)
        throw fb::ClientError(QStringLiteral("Набор данных пуст"));
    if (!canDelete())
        throw fb::ClientError(QStringLiteral("Удаление записей этого набора данных не предусмотрено"));
    fire(BeforeDelete);
    fire(BeforeScroll);
    const int cur = m_current;
    if (!isInMemory() && !m_cached) {
        const Row &r = (*m_rows)[cur];
        // Runs before the row is taken out, so a refused deletion leaves it in place.
        runStatement(*m_delete, QStringLiteral("удаления"), r.values, r.old, true);
        m_appliedUncommitted = true;
    }
    m_buf.clear();
    m_modified = false;
    setState(State::Browse);
    Row row = takeRow(cur);
    if (m_cached && !isInMemory())
        m_log->deleted(std::move(row), cur);
    // The row that followed takes the place; fetch it when it was not read yet.
    if (cur >= rowCount() && canFetchMore())
        fetchRows(kFetchBatch);
    // Set from the index of the removed row, as takeRow() may have stepped back from the end. With
    // row 4 of five removed, the dataset stays on 4 if a further row was fetched and goes to 3
    // otherwise.
    m_current = qMin(cur, rowCount() - 1);
    m_eof = m_rows->empty();
    m_bof = m_current <= 0;
    emit currentRowChanged(m_current, cur);
    emit dataChange(QString());
    fire(AfterDelete);
    fire(AfterScroll);
}

void Dataset::checkBrowseMode()
{
    switch (m_refused->leaveEditing(isEditing(), m_modified)) {
    case RefusedRow::Leave::Stay: return;
    case RefusedRow::Leave::Cancel: cancel(); return;
    case RefusedRow::Leave::Post:
        post();
        // Editing is asked about anew, because a hook run by post() may have begun another edit.
        // When post() throws, this line is not reached.
        m_refused->posted(isEditing());
        return;
    }
}

// ---------------------------------------------------------------- statements

void Dataset::runStatement(RowStatement &statement, const QString &what, const QVector<QVariant> &values,
                           const QVector<QVariant> &old, bool checked)
{
    statement.run(*this, {m_master, m_params, *m_select}, what, values, old, checked);
}

// Reads one row back from the base after a change, with what triggers or defaults made of it. The
// result is false only when the base no longer gives the row, which is then taken out of the
// dataset; no refresh statement or an invalid index counts as true.
bool Dataset::refreshRow(int row)
{
    if (m_refresh->isEmpty() || row < 0 || row >= rowCount())
        return true;
    fb::Query &q = m_refresh->query(m_tr);
    q.setDeferBlobs(m_deferBlobs);
    q.clearParams();
    Row &r = (*m_rows)[row];
    m_refresh->plan(*this).bind(q, r.values, r.old, {m_master, m_params, *m_select});
    q.execute();
    if (!q.next()) {
        const int previous = m_current;
        const quint64 prevId = rowId(previous);
        takeRow(row);
        if (rowId(m_current) != prevId)
            emit currentRowChanged(m_current, previous);
        return false;
    }
    // Columns are matched by name, so the refresh may give fewer than the select: fields it does
    // not name keep their values, and columns the dataset lacks are passed over.
    for (int c = 0; c < q.columnCount(); ++c) {
        const int i = fieldIndex(q.column(c).name);
        if (i < 0)
            continue;
        QVariant v = q.value(c);
        if (isBlobId(v)) {
            const fb::BlobId id = v.value<fb::BlobId>();
            if (id.isNull())
                v = QVariant();
            else if (!m_fields.at(i).binaryBlob)
                v = fb::fromWin1251(q.readBlob(id));
        }
        r.values[i] = v;
    }
    q.close();
    // What was just read is what the base holds, so it becomes the basis for the next change.
    r.old = r.values;
    emit rowChanged(row);
    return true;
}

void Dataset::refreshRecord()
{
    refreshRecordAt(m_current);
}

void Dataset::refreshRecordAt(int row)
{
    checkActive();
    checkBrowseMode();
    if (row < 0 || row >= rowCount() || m_refresh->isEmpty())
        return;
    refreshRow(row);
    emit dataChange(QString());
}

// Copies values by field name from a row of another dataset as if they had been read from the
// base: the old values follow, nothing is logged and no statement runs. Fields the source lacks
// stay as they are.
void Dataset::takeRowFrom(int row, const Dataset &source, int sourceRow)
{
    checkActive();
    checkBrowseMode();
    if (row < 0 || row >= rowCount() || sourceRow < 0 || sourceRow >= source.rowCount())
        return;
    Row &r = (*m_rows)[row];
    for (int i = 0; i < fieldCount(); ++i) {
        const int j = source.fieldIndex(m_fields.at(i).name);
        if (j >= 0)
            r.values[i] = source.value(sourceRow, j);
    }
    r.old = r.values;
    emit rowChanged(row);
    emit dataChange(QString());
}

void Dataset::setReadValue(int row, const QString &field, const QVariant &value)
{
    checkActive();
    checkBrowseMode();
    const int f = fieldIndex(field);
    if (row < 0 || row >= rowCount() || f < 0)
        return;
    Row &r = (*m_rows)[row];
    // Both copies are set, so the value does not pass for a change to be saved.
    r.values[f] = value;
    r.old[f] = value;
    {
        // Tells the details connected in setMaster() not to run their selects for this signal. The
        // mark is lifted before dataChange goes out.
        const QScopedValueRollback<bool> quiet(m_settingReadValue, true);
        emit rowChanged(row);
    }
    emit dataChange(m_fields.at(f).name);
}

// ---------------------------------------------------------------- cached updates

void Dataset::applyUpdates()
{
    checkActive();
    if (isEditing())
        post();
    if (isInMemory()) {
        m_log->clear();
        return;
    }
    // Both are worked out before the first statement, while the log and the statuses still
    // describe the unsaved state.
    const std::vector<UpdateLog::Pending> list = m_log->pending(*m_rows, m_current);
    const quint64 lastPosted = m_log->lastPosted(*m_rows, m_current);
    // Nothing in the cache changes until every statement has run.
    for (const UpdateLog::Pending &p : list) {
        // Announced before each statement, so that if it throws, recoverSave() knows which row was
        // refused.
        m_refused->statementRuns(*m_rows, p.row->id, p.kind == UpdateStatus::Deleted, m_current);
        switch (p.kind) {
        case UpdateStatus::Inserted:
            runStatement(*m_insert, QStringLiteral("добавления"), p.row->values, p.row->old, false);
            break;
        case UpdateStatus::Modified:
            runStatement(*m_modify, QStringLiteral("изменения"), p.row->values, p.row->old, true);
            break;
        case UpdateStatus::Deleted:
            runStatement(*m_delete, QStringLiteral("удаления"), p.row->values, p.row->old, true);
            break;
        default: break;
        }
    }
    // From here an error belongs to the commit and not to one statement, so the row posted last is
    // named instead.
    m_refused->commitRuns(*m_rows, lastPosted, m_current);
    QList<quint64> changed;
    for (const UpdateLog::Pending &p : list) {
        if (p.kind == UpdateStatus::Deleted)
            continue;
        p.row->status = UpdateStatus::Unmodified;
        p.row->old = p.row->values;
        // Ids are gathered because refreshRow() may take rows out, after which neither the
        // pointers in the list nor the indexes can be relied on.
        changed << p.row->id;
    }
    m_log->clear();
    if (!list.empty())
        m_appliedUncommitted = true;
    for (quint64 id : std::as_const(changed))
        refreshRow(rowOfId(id));
}

void Dataset::cancelUpdates()
{
    checkActive();
    if (isEditing())
        cancel();
    if (m_log->empty())
        return;
    const int curIndex = m_current;
    const quint64 curId = rowId(m_current);
    const std::vector<UpdateLog::Change> &changes = m_log->changes();
    // Undone from the newest change to the oldest, so each step finds the rows as they were just
    // after it was made. A value changed from A to B to C goes back to B and then to A; a row
    // inserted and then deleted is put back first and then removed.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        switch (it->kind) {
        case UpdateLog::Change::Insert: {
            const int r = rowOfId(it->id);
            if (r >= 0)
                takeRow(r);
            break;
        }
        case UpdateLog::Change::Modify: {
            const int r = rowOfId(it->id);
            if (r >= 0) {
                (*m_rows)[r].values = it->before;
                (*m_rows)[r].status = it->statusBefore;
                emit rowChanged(r);
            }
            break;
        }
        case UpdateLog::Change::Delete: insertRow(it->index, it->row); break;
        }
    }
    m_log->clear();
    // The undoing shifts rows, so the current one is found by its id. If it was an inserted row
    // that is now gone, its old index is used, held inside the rows.
    int row = rowOfId(curId);
    if (row < 0)
        row = qMin(qMax(curIndex, 0), rowCount() - 1);
    m_current = row;
    if (rowId(row) != curId)
        emit currentRowChanged(row, curIndex);
    emit dataChange(QString());
}

bool Dataset::updatesPending() const
{
    return !m_log->empty();
}

// Keeps the error as plain values, as the exception itself does not outlast its handler. The code
// is 0 for an error that did not come from the server.
void Dataset::noteError(const std::exception &e)
{
    m_lastError = errorMessage(e);
    m_lastErrorCaption = fb::userCaption(e);
    auto *se = dynamic_cast<const fb::ServerError *>(&e);
    m_lastErrorCode = se ? se->errorCode() : 0;
    m_lastErrorOfConnection = isConnectionError(e);
}

// Puts a refused row back into editing with what the user had typed. With placeNew an empty
// inserted row is made to carry it. The values go into the buffer only, and the row counts as
// modified, so leaving it tries to post it again.
void Dataset::editAgain(int row, bool inserted, bool placeNew, const QVector<QVariant> &values)
{
    const int previous = m_current;
    const quint64 prevId = rowId(previous);
    if (placeNew) {
        Row r;
        r.id = m_rows->newId();
        r.values = QVector<QVariant>(fieldCount());
        r.old = r.values;
        r.status = UpdateStatus::Inserted;
        insertRow(row, std::move(r));
    }
    m_current = row;
    m_buf = values;
    m_modified = true;
    m_bof = m_eof = false;
    setState(inserted ? State::Insert : State::Edit);
    emit rowChanged(row);
    if (rowId(row) != prevId || row != previous)
        emit currentRowChanged(row, previous);
    emit dataChange(QString());
}

// Brings the dataset to a state that matches the base after a failed save. The row in editing is
// copied first, since the later steps drop it; then the transaction is rolled back, and either the
// rows are read again or the cached changes restored. The refused row is put back on top of that,
// and the message comes last, when the dataset can be used again.
void Dataset::recoverSave(const std::exception &e, bool keepRefused, bool show)
{
    std::optional<RefusedRow::Kept> editing;
    if (isEditing() && m_current >= 0)
        editing = RefusedRow::Kept{rowId(m_current), m_state == State::Insert, m_buf, m_current};
    const RefusedRow::Recovery plan = m_refused->recover(e, std::move(editing), keepRefused, show);
    {
        // Keeps onTransactionEnded() from reading the rows again in answer to the rollback made
        // here.
        QScopedValueRollback<bool> recovering(m_recovering, true);
        if (plan.rollBack)
            rollBackSave();
        const auto placeBack = [&](bool cached) {
            // The rollback may have closed the dataset, and then there is no place to put the row.
            if (!plan.kept || !isActive())
                return;
            if (const auto back =
                    m_refused->placeBack(*plan.kept, *m_rows, m_current, fieldCount(), isEditing(), cached))
                editAgain(back->row, back->inserted, back->placeNew, back->values);
        };
        if (isActive()) {
            discardEdit();
            if (plan.readAgain) {
                m_log->clear();
                try {
                    reread();
                    placeBack(false);
                } catch (const std::exception &) {
                    // None shown that the base may not hold.
                    if (isActive())
                        doClose();
                }
            } else {
                keepCachedChanges();
                placeBack(true);
            }
        }
    }
    if (plan.show)
        reportLastError();
}

void Dataset::rollBackSave()
{
    if (!m_tr || !m_tr->isActive())
        return;
    try {
        m_tr->rollbackRetaining();
    } catch (const fb::Error &) {
        // The connection is gone or the transaction unusable: end it for good (this closes the
        // datasets on it, so none shows rows it cannot vouch for).
        try {
            if (m_tr->isActive())
                m_tr->rollback();
        } catch (const fb::Error &) {
        }
    }
}

// Posts, applies the cached changes and commits, keeping the transaction's context so that the
// rows stay. True means committed; false means the error was noted and the recovery has run. An
// Abort from a hook is passed on with neither message nor rollback.
bool Dataset::applyAndCommit(Report report)
{
    checkActive();
    m_refused->clear();
    try {
        if (isEditing())
            post();
        if (!isInMemory())
            m_log->checkpoint(*m_rows);
        applyUpdates();
        if (!isInMemory() && m_tr && m_tr->isActive())
            m_tr->commitRetaining();
        m_log->dropCheckpoint();
        m_refused->clear();
        m_lastError.clear();
        m_lastErrorCaption.clear();
        m_lastErrorCode = 0;
        m_lastErrorOfConnection = false;
        return true;
    } catch (const Abort &) {
        m_log->dropCheckpoint();
        throw;
    } catch (const std::exception &e) {
        // Noted first, so the message and code are those of the failed save whatever goes wrong
        // during the recovery.
        noteError(e);
        m_appliedUncommitted = false; // rolled back by the recovery, or gone with the connection
        // Comes before the recovery, so that it finds the dead handles already dropped and does
        // not take the transaction for a working one.
        noteLostConnection(e);
        recoverSave(e, true, report == Report::Show);
        m_log->dropCheckpoint();
        return false;
    }
}

void Dataset::noteLostConnection(const std::exception &e)
{
    // Every handle of that connection goes now, so the next save connects again.
    if (fb::isConnectionLost(e) && m_tr && m_tr->database())
        m_tr->database()->connectionLost();
}

// Undoes the cached changes here and then the uncommitted work in the base. If statements had
// already been applied, onTransactionEnded() reads the rows again after the rollback. On failure
// the refused row is not kept, as the user wanted the changes gone.
bool Dataset::cancelAndRollback(Report report)
{
    checkActive();
    m_refused->clear();
    try {
        cancelUpdates();
        if (!isInMemory() && m_tr && m_tr->isActive())
            m_tr->rollbackRetaining();
        return true;
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        noteError(e);
        m_appliedUncommitted = false;
        noteLostConnection(e);
        recoverSave(e, false, report == Report::Show);
        return false;
    }
}

// ---------------------------------------------------------------- locate and sort

QVector<int> Dataset::keyColumns() const
{
    QVector<int> out;
    for (const QString &f : keyFields()) {
        const int i = fieldIndex(f);
        if (i >= 0)
            out << i;
    }
    return out;
}

// Names are separated by semicolons, with spaces around them allowed, and must match the values in
// number: "A; B" needs two. Rows are compared from the index from onwards, and more are fetched as
// the search reaches the end of those held; -1 means that no row matches.
int Dataset::findRow(const QString &fields, const QVariantList &values, LocateOptions options, int from)
{
    checkActive();
    QVector<int> cols;
    for (const QString &f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int i = fieldIndex(f.trimmed());
        if (i < 0)
            throw fb::ClientError(QStringLiteral("В наборе данных нет поля «%1»").arg(f.trimmed()));
        cols << i;
    }
    if (cols.size() != values.size())
        throw fb::ClientError(QStringLiteral("Число значений поиска не совпадает с числом полей"));
    // The first match from the start may stand among the rows not read yet before those held.
    if (from <= 0 && canFetchEarlier())
        fetchAll();
    for (int r = qMax(0, from);; ++r) {
        if (r >= rowCount() && (!canFetchMore() || fetchRows(kFetchBatch * 4) == 0))
            return -1;
        if (RowStore::matches(rowValues(r), cols, values, options))
            return r;
    }
}

// When nothing matches, the current row stays, though an edit in progress has been posted by then.
bool Dataset::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    const int row = findRow(fields, values, options);
    if (row < 0)
        return false;
    moveTo(row, true);
    m_bof = m_eof = false;
    return true;
}

// Reorders the rows and leaves m_current alone, so the callers remember the row's id before and
// look it up after.
void Dataset::sortRows()
{
    QVector<QPair<int, bool>> keys;
    for (const SortField &s : std::as_const(m_sort)) {
        const int i = fieldIndex(s.field);
        if (i < 0)
            throw fb::ClientError(QStringLiteral("В наборе данных нет поля «%1»").arg(s.field));
        keys.append({i, s.descending});
    }
    m_rows->sort(keys);
}

void Dataset::setSortOrder(const QList<SortField> &order)
{
    // Checked before the order is stored, so an unknown field leaves the former order in force.
    // For a closed dataset the check comes with the sorting at its opening.
    for (const SortField &s : order)
        if (isActive() && fieldIndex(s.field) < 0)
            throw fb::ClientError(QStringLiteral("В наборе данных нет поля «%1»").arg(s.field));
    const bool wasSorted = !m_sort.isEmpty();
    m_sort = order;
    if (!isActive())
        return;
    if (m_sort.isEmpty()) {
        // Back to the select's own order: read the rows again.
        if (wasSorted) {
            checkBrowseMode();
            reread();
        }
        return;
    }
    checkBrowseMode();
    fetchAll();
    // Taken after the post and the fetching, both of which may change the current row or its
    // index.
    const quint64 id = bookmark();
    emit layoutAboutToBeChanged();
    sortRows();
    m_current = id ? rowOfId(id) : m_current;
    emit layoutChanged();
}

// Replaces the rows with the given ones as if they had been read: each gets a new id, and the log
// is emptied. Each row is fitted to the field count; with three fields, a row of two values gets a
// null third and a row of five loses its last two.
void Dataset::setRows(const QList<QVector<QVariant>> &rows)
{
    checkActive();
    discardEdit();
    const int previous = m_current;
    emit aboutToReset();
    m_rows->clear();
    m_log->clear();
    for (const QVector<QVariant> &values : rows) {
        Row row;
        row.id = m_rows->newId();
        row.values = values;
        row.values.resize(fieldCount());
        row.old = row.values;
        m_rows->append(std::move(row));
    }
    m_current = m_rows->empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows->empty();
    emit reset();
    emit currentRowChanged(m_current, previous);
    emit dataChange(QString());
}

// Empties the dataset but leaves it open, with its fields. An edit is dropped without hooks, and
// cached changes go with the rows; nothing is deleted in the base.
void Dataset::clearRows()
{
    checkActive();
    discardEdit();
    const int previous = m_current;
    emit aboutToReset();
    m_rows->clear();
    m_log->clear();
    m_current = -1;
    m_bof = m_eof = true;
    emit reset();
    emit currentRowChanged(-1, previous);
    emit dataChange(QString());
}
