#pragma once

#include "data/Abort.h"
#include "data/DatasetTypes.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class RefusedRow;
class RestTotals;
class RowStatement;
class RowStore;
class UpdateLog;
struct DatasetRow;

namespace fb {
class Query;
class Transaction;
} // namespace fb

// The editing unit of the forms: the rows of a select, held in memory and fetched on demand, with
// the states browse, edit and insert, cached updates and the hooks a form hangs its rules on.
//
// Statements. The select takes :Name parameters; with a master dataset, a parameter named like a
// field of the master takes that field of the master's current row (NULL when the master has no
// row), the others keep the values given with setParam; the detail is read again whenever the
// master's current row changes or is re-read (its AfterScroll runs then, the open hooks do not).
// The insert, modify, delete and refresh
// statements take :Column for the row's current value of that column and :OLD_Column for the
// value it had when it was read (or last applied); any other name is looked up among the select's
// parameters. Key fields (setKeyFields; by default the OLD_ parameters of the delete statement,
// else those of the modify statement, else the refresh statement's parameters) identify a row across re-reads:
// bookmarks and positions survive a refresh through them.
//
// Cached updates: post and delete change only the rows in memory; applyUpdates runs the
// statements in the order the rows were first changed, cancelUpdates restores every row as read.
// A modify or delete first reads its row again, locked, in the transaction it runs in, and
// compares the columns of the written table with the values the row was read with: a row another
// user deleted or changed since is refused (nothing is written), so the last save never silently
// wins. Without cached updates post and delete run their statement at once.
// With no select the dataset is an in-memory table over the fields given with setFields.
//
// Transaction: the dataset lives in the given fb::Transaction and never commits by itself except
// through applyAndCommit. A retaining commit or rollback keeps the dataset open and its rows (a
// transaction that reads apart ends for good then: a cursor open in it is read to its end first). When the transaction
// ends for good (commit or rollback without retaining, a detaching database) the dataset is closed: its rows and cached
// changes are dropped. When the transaction is rolled back with its context kept while this dataset has applied changes
// that were not yet committed, the dataset re-reads its rows, since those changes are gone from the base.
//
// Hooks: one handler per event, called as the platform's datasets call them. A "before" handler
// stops the operation by throwing (Abort for a silent stop); errors of the "after" handlers reach
// the caller with the operation done.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using UpdateStatus = dataset::UpdateStatus;
    enum Event {
        BeforeOpen,
        AfterOpen,
        BeforeClose,
        AfterClose,
        BeforeInsert,
        AfterInsert,
        BeforeEdit,
        AfterEdit,
        BeforePost,
        AfterPost,
        BeforeCancel,
        AfterCancel,
        BeforeDelete,
        AfterDelete,
        BeforeScroll,
        AfterScroll,
        NewRecord, // the new row exists and its generator field is filled; before AfterInsert
        EventCount
    };
    using LocateOption = dataset::LocateOption;
    using LocateOptions = dataset::LocateOptions;
    static constexpr LocateOption CaseInsensitive = dataset::CaseInsensitive;
    static constexpr LocateOption PartialKey = dataset::PartialKey;
    enum class Report { Show, Silent };

    // Identifies a row while the dataset is open (also across refresh when key fields are known).
    using Bookmark = quint64; // 0: none
    struct SortField {
        QString field;
        bool descending = false;
    };
    using Hook = std::function<void(Dataset &)>;
    using ErrorHandler = std::function<void(const QString &message)>;
    // The default one also takes the caption the message asks for: empty for the program's own.
    using DefaultErrorHandler = std::function<void(const QString &message, const QString &caption)>;

    explicit Dataset(QObject *parent = nullptr);
    ~Dataset() override;

    // --- set-up (before open) ---
    void setTransaction(fb::Transaction *tr);
    fb::Transaction *transaction() const { return m_tr; }
    void setSelectSql(const QString &sql);
    const QString &selectSql() const { return m_selectSql; }
    void setInsertSql(const QString &sql);
    void setModifySql(const QString &sql);
    void setDeleteSql(const QString &sql);
    void setRefreshSql(const QString &sql);
    const QString &insertSql() const;
    const QString &modifySql() const;
    const QString &deleteSql() const;
    const QString &refreshSql() const;
    void setCachedUpdates(bool on) { m_cached = on; }
    bool cachedUpdates() const { return m_cached; }
    void setKeyFields(const QStringList &fields) { m_keyFields = fields; }
    QStringList keyFields() const;
    // The field gets gen_id(generator, increment) when a row is created; a cancelled insert
    // leaves the value used.
    void setGenerator(const QString &field, const QString &generator, int increment = 1);
    // Binary blobs are then read only when their value is asked for (text blobs are always read).
    void setDeferBlobs(bool on) { m_deferBlobs = on; }
    // Rows read per step when a move or a search needs more (the item model asks for more as the
    // user scrolls).
    int fetchBatch() const { return kFetchBatch; }
    // Rows read when the dataset opens (at least one). A grid raises it to its screen's worth,
    // so a reopened list is whole at its first paint.
    void setOpenFetch(int rows) { m_openFetch = qMax(1, rows); }
    int openFetch() const { return m_openFetch; }
    void setReadOnly(bool on) { m_readOnly = on; }
    // The select's rows in the opposite order (its ORDER BY turned round, on columns that order
    // every row), with the same parameters. Given, the dataset opens at its end: it reads the last
    // rows through this statement and stands on the last one; the rows before them are read as
    // they are needed (moving or searching back past the first row held, first, fetchAll, a sort,
    // a locate from the start). recordCount, recNo and totals count the rows not read yet
    // through the engine, as totals does. Row indices then shift by the rows read in front.
    void setReverseSelectSql(const QString &sql);
    const QString &reverseSelectSql() const { return m_reverseSql; }
    // Fields of an in-memory dataset (used when there is no select).
    void setFields(const QList<FieldInfo> &fields);
    bool isInMemory() const { return m_selectSql.isEmpty(); }

    void setMaster(Dataset *master);
    Dataset *master() const { return m_master; }
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    QStringList paramNames() const;

    void setHook(Event event, Hook hook) { m_hooks[event] = std::move(hook); }
    // Shows the message of a failure that applyAndCommit and the grids handle themselves.
    void setErrorHandler(ErrorHandler handler) { m_errorHandler = std::move(handler); }
    static void setDefaultErrorHandler(DefaultErrorHandler handler);
    void reportError(const QString &message, const QString &caption = QString()) const;
    // The error's user text with its caption (fb::userCaption). A lost or unanswered connection
    // is told once in a command, however many statements of it found the server gone.
    void reportError(const std::exception &e) const;
    static QString errorMessage(const std::exception &e);

    // --- life cycle ---
    void open();
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    // Closes and reopens with the current parameters, keeping the current row (by key) and at
    // least as many rows as were fetched.
    void refresh();
    // Re-reads the current row through the refresh statement; a row the base no longer holds
    // leaves the dataset.
    void refreshRecord();
    // The same for row `row`, without moving to it: details follow only their master's current row.
    void refreshRecordAt(int row);
    // Row `row` takes, as read, the values of the same-named fields of another dataset's row
    // sourceRow that has just been read from the base (two lists showing the same row read once).
    void takeRowFrom(int row, const Dataset &source, int sourceRow);
    // Row `row` shows value in field as read (nothing to apply), for a figure worked out from rows
    // just read from the base, such as a sum over a detail; its details are not read again for it.
    void setReadValue(int row, const QString &field, const QVariant &value);

    // --- rows ---
    int rowCount() const; // rows fetched so far
    int recordCount();    // fetches all rows
    // Rows and sums of the given fields over the whole select, as the rows stand here: the fetched
    // rows with the edited one's buffer, posted inserts counted, deleted rows not. Rows not fetched
    // yet are not fetched for it: one aggregate query over the select, with the parameters it was
    // opened with, in its transaction, gives their totals, which are kept and lowered as those rows
    // come. A select the engine cannot take as a derived table, or a sum over a field that is not
    // a number, fetches the rest instead.
    struct Totals {
        qint64 rows = 0;
        QVector<double> sums; // in the order of the fields asked
        QVector<bool> whole;  // every value of the field is a whole number
    };
    Totals totals(const QVector<int> &sumFields);
    // True when totals needs neither the query nor a fetch.
    bool totalsAtHand(const QVector<int> &sumFields) const;
    bool canFetchMore() const; // rows after the last one held
    int fetchMore(int rows);
    // Rows before the first one held (a dataset opened at its end); fetchEarlier returns how many
    // came, now standing at the front.
    bool canFetchEarlier() const;
    int fetchEarlier(int rows);
    void fetchAll();
    bool isEmpty() const { return rowCount() == 0; }
    bool isBof() const { return m_bof; }
    bool isEof() const { return m_eof; }
    int currentRow() const { return m_current; }
    // Open and on a row.
    bool hasCurrentRow() const { return isActive() && m_current >= 0; }
    int recNo() const; // 1-based over all rows of the select, 0 without a row
    void setRecNo(int recNo);
    void setCurrentRow(int row);
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    quint64 rowId(int row) const;
    int rowOfId(quint64 id) const;

    // --- fields and values ---
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    const FieldInfo &field(int i) const { return m_fields.at(i); }
    const QVector<FieldInfo> &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const; // -1 when there is none; case-insensitive
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    // Changes whenever the fields may have been made anew: lookups by name kept from an older
    // value must be made again.
    quint64 fieldsGeneration() const { return m_fieldsGeneration; }
    // Values of the current row (of the edit buffer while editing); NULL without a row.
    QVariant value(const QString &field) const;
    QVariant value(int field) const;
    QVariant value(int row, int field) const;
    QVariant oldValue(const QString &field) const;
    bool isNull(const QString &field) const { return value(field).isNull(); }
    // Only while editing or inserting; converts to the field's type (an empty text is NULL for a
    // field that is not text).
    void setValue(const QString &field, const QVariant &value);
    void setValue(int field, const QVariant &value);
    // Characters a text field holds, as the engine describes its column; 0 when no limit is known
    // (numbers, blobs, expressions, in-memory fields).
    int maxLength(int field) const;
    int maxLength(const QString &field) const;
    bool isModified() const { return m_modified; }
    UpdateStatus updateStatus() const;

    // --- editing ---
    bool canInsert() const;
    bool canUpdate() const;
    bool canDelete() const;
    void insert(); // before the current row
    void append(); // after the last row
    void edit();   // on an empty dataset: insert
    // Before anything is sent, post refuses (and stays in editing) a NULL in a column the table
    // declares NOT NULL, a text longer than its column and a character WIN1251 cannot hold.
    void post();
    void cancel();
    void remove(); // the current row; while inserting: cancel
    // Posts a changed row, cancels an unchanged one; nothing while browsing. A post that comes
    // back in editing (see applyAndCommit) stops the caller with Abort.
    void checkBrowseMode();

    // --- cached updates ---
    bool updatesPending() const;
    void applyUpdates();
    void cancelUpdates();
    // Applies the cached updates and commits the transaction with its context kept. When either
    // fails: the transaction is rolled back with its context kept, the cached changes are
    // cancelled, the rows are re-read and the message is shown (Report::Show). Returns false then.
    // The refused row (the one whose statement failed, or the last one posted when the commit
    // failed) comes back in editing with the values it was posted with and the cursor on it: an
    // edit over the row as the base now holds it, a new row as a new row again. Post tries again,
    // cancel drops it. An edited row the base no longer holds cannot come back.
    bool applyAndCommit(Report report = Report::Show);
    // Cancels the cached updates and rolls the transaction back with its context kept.
    bool cancelAndRollback(Report report = Report::Show);
    const QString &lastErrorMessage() const { return m_lastError; }
    const QString &lastErrorCaption() const { return m_lastErrorCaption; }
    // Shows the last error as reportError(e) does.
    void reportLastError() const;
    intptr_t lastErrorCode() const { return m_lastErrorCode; }

    // --- positions ---
    Bookmark bookmark() const { return rowId(m_current); }
    bool bookmarkValid(Bookmark bm) const { return bm != 0 && rowOfId(bm) >= 0; }
    bool gotoBookmark(Bookmark bm);
    // Fields separated by ";"; moves to the first matching row (fetching as needed).
    bool locate(const QString &fields, const QVariantList &values, LocateOptions options = {});
    bool locate(const QString &field, const QVariant &value, LocateOptions options = {})
    {
        return locate(field, QVariantList{value}, options);
    }
    // Row of the first match from row `from`, fetching as needed; -1 when none.
    int findRow(const QString &fields, const QVariantList &values, LocateOptions options = {}, int from = 0);

    // Order of the rows in memory (all rows are fetched then); an empty order goes back to the
    // select's order.
    void setSortOrder(const QList<SortField> &order);
    const QList<SortField> &sortOrder() const { return m_sort; }

    // In-memory dataset: removes every row.
    void clearRows();
    // In-memory dataset: its rows become these (values in field order), shown at once, the cursor
    // on the first; no hooks run and nothing is logged as an update.
    void setRows(const QList<QVector<QVariant>> &rows);

signals:
    void stateChanged(Dataset::State state);
    // The current row moved (not emitted when only its index shifted).
    void currentRowChanged(int row, int previous);
    // Data change: the current record changed (empty field name) or a field of it was set.
    void dataChange(const QString &field);
    void aboutToReset();
    void reset();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowChanged(int row);
    void layoutAboutToBeChanged();
    void layoutChanged();

private:
    using Row = DatasetRow;
    class TransactionLink;
    static constexpr int kFetchBatch = 50;

    // What the transaction tells its clients (see fb::TransactionClient).
    void contextKeeping(fb::Transaction *tr);
    void transactionEnding(fb::Transaction *tr, bool contextKept);
    void databaseDetaching();
    void transactionDestroyed(fb::Transaction *tr);
    void connectionLost();
    void dropStatements();
    void onTransactionEnded(bool committed, bool retaining);
    void onMasterChanged();

    void fire(Event e);
    void checkActive() const;
    void checkEditing() const;
    void doOpen(bool keepPosition, Bookmark keep, int keepIndex, int keepFetched);
    void doClose();
    void discardEdit();
    void reread();
    void bindSelectParams();
    void describeFields();
    int fetchRows(int n);
    bool cursorHasRows() const;
    int rowsBefore() const;
    void prependRows(std::vector<Row> &&rows);
    int fetchUntilId(quint64 id);
    bool readRest(const QVector<int> &fields) const;
    QVector<QVariant> readRow();
    Row takeRow(int row);
    void insertRow(int index, Row row);
    void moveTo(int row, bool fireHooks);
    void setState(State s);
    void insertAt(bool atEnd);
    const QVector<QVariant> &rowValues(int row) const;
    QVariant resolved(int row, int field) const;
    QVariant convert(int field, const QVariant &value) const;
    void runStatement(RowStatement &statement, const QString &what, const QVector<QVariant> &values,
                      const QVector<QVariant> &old, bool checked);
    bool refreshRow(int row);
    QVector<int> keyColumns() const;
    void sortRows();
    void checkBeforeSend(bool inserting) const;
    void editAgain(int row, bool inserted, bool placeNew, const QVector<QVariant> &values);
    // Carries out what the refusal rules say follows a failed save (RefusedRow::recover).
    void recoverSave(const std::exception &e, bool keepRefused, bool show);
    void rollBackSave();
    void keepCachedChanges();
    void noteError(const std::exception &e);
    // A save lost with the connection: the database lets go of it (fb::Database::connectionLost).
    void noteLostConnection(const std::exception &e);

    fb::Transaction *m_tr = nullptr;
    QString m_selectSql;
    QString m_reverseSql;
    const std::unique_ptr<fb::Query> m_select;
    const std::unique_ptr<RowStatement> m_insert, m_modify, m_delete, m_refresh;
    std::unique_ptr<fb::Query> m_gen; // draws the generator field's value
    const std::unique_ptr<RowStore> m_rows;
    const std::unique_ptr<UpdateLog> m_log;
    const std::unique_ptr<RefusedRow> m_refused;
    const std::unique_ptr<RestTotals> m_rest;
    const std::unique_ptr<TransactionLink> m_link;
    bool m_cached = false;
    bool m_readOnly = false;
    bool m_deferBlobs = false;
    int m_openFetch = 1;
    QStringList m_keyFields;
    QString m_genField, m_genName;
    int m_genIncrement = 1;
    QList<FieldInfo> m_memFields;

    Dataset *m_master = nullptr;
    QMetaObject::Connection m_masterConn[4];
    quint64 m_masterRow = 0;
    QHash<QString, QVariant> m_params;     // upper-case name -> value
    QHash<QString, QVariant> m_openParams; // upper-case name -> value the open cursor was given

    std::array<Hook, EventCount> m_hooks;
    ErrorHandler m_errorHandler;
    QString m_lastError;
    QString m_lastErrorCaption;
    bool m_lastErrorOfConnection = false;
    bool m_followMaster = false; // a detail whose reading failed with its master's move
    intptr_t m_lastErrorCode = 0;

    State m_state = State::Inactive;
    QVector<FieldInfo> m_fields;
    QVector<fb::ColumnInfo> m_describedColumns; // the select's columns m_fields were made from
    QHash<QString, int> m_fieldIndex;
    quint64 m_fieldsGeneration = 1; // raised whenever m_fieldIndex is rebuilt
    QVector<QVariant> m_buf;
    bool m_modified = false;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_cursorOpen = false;
    bool m_cursorReversed = false; // the open cursor is the reverse select's
    bool m_emptyByMaster = false;
    bool m_settingReadValue = false; // details keep their rows through setReadValue
    bool m_inReset = false;
    bool m_fetching = false;
    QList<SortField> m_sort;
    bool m_appliedUncommitted = false;
    bool m_recovering = false; // a rollback the recovery causes is not somebody else's
    QMetaObject::Connection m_endedConn;
};
