#pragma once

#include "fb/ColumnInfo.h"
#include "fb/Transaction.h"

#include <memory>

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace fb::api {
class Status;
}

namespace fb {

// A blob left unread in a row (see Query::setDeferBlobs).
struct BlobId {
    quint32 high = 0;
    quint32 low = 0;
    bool isNull() const { return high == 0 && low == 0; }
};

// One SQL statement with :Name parameters (translated outside literals and comments).
// Values are bound typed; a null QVariant binds NULL. QByteArray binds binary, QString text.
class Query : private TransactionClient {
public:
    explicit Query(Transaction *tr = nullptr, const QString &sql = QString());
    ~Query() override;
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    void setTransaction(Transaction *tr);
    Transaction *transaction() const { return m_tr; }
    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }

    void prepare();
    bool isPrepared() const { return m_stmt != nullptr; }
    // Parameter names in first-use order, as written (case kept).
    const QStringList &paramNames() const { return m_paramNames; }
    bool hasParam(const QString &name) const;
    void setParam(const QString &name, const QVariant &value);
    void setNull(const QString &name) { setParam(name, QVariant()); }
    // By the parameter's place in paramNames(), for callers that bind the same statement many
    // times; an index outside them -> ClientError.
    void setParam(int index, const QVariant &value);
    void clearParams();
    // Read blob columns only on request (value() then holds a BlobId).
    void setDeferBlobs(bool defer) { m_deferBlobs = defer; }

    // Runs the statement; a select opens its cursor before the first row. A plain select runs
    // in the transaction's reader when it reads apart and has written nothing (see
    // Transaction::forSelect); any other statement runs in the transaction and marks it written.
    void execute();
    // Moves to the next row; false (and the cursor closed) at the end.
    bool next();
    bool isActive() const { return m_cursor != nullptr; }
    // The transaction the last statement ran in (the reader, or the query's own).
    Transaction *runTransaction() const { return m_runTr; }
    void close();
    // Rows inserted, updated or deleted by the last execute.
    qint64 rowsAffected() const;
    bool isSelect() const;

    int columnCount() const { return static_cast<int>(m_columns.size()); }
    const ColumnInfo &column(int i) const { return m_columns.at(i); }
    const QVector<ColumnInfo> &columns() const { return m_columns; }
    // -1 when the result has no such column; case-insensitive.
    int columnIndex(const QString &name) const;

    // Column i of the current row; an index outside the result -> ClientError.
    QVariant value(int i) const;
    QVariant value(const QString &name) const { return m_row.at(indexOrThrow(name)); }
    const QVector<QVariant> &row() const { return m_row; }
    bool isNull(const QString &name) const { return value(name).isNull(); }
    int toInt(const QString &name) const { return value(name).toInt(); }
    qint64 toInt64(const QString &name) const { return value(name).toLongLong(); }
    double toDouble(const QString &name) const { return value(name).toDouble(); }
    QString toString(const QString &name) const;
    QByteArray toBytes(const QString &name) const;
    QDate toDate(const QString &name) const { return value(name).toDate(); }
    QDateTime toDateTime(const QString &name) const { return value(name).toDateTime(); }
    QTime toTime(const QString &name) const { return value(name).toTime(); }

    // Reads a deferred blob of this query's transaction.
    QByteArray readBlob(const BlobId &id);

    // Next value of a generator: gen_id(name, increment). The name must be a plain identifier.
    static qint64 generatorValue(Transaction *tr, const QString &generator, int increment = 1);
    // Its statement; the name must be a plain identifier.
    static QString generatorSql(const QString &generator, int increment = 1);

    // :Name -> ? outside literals and comments; names returned in order of appearance.
    static QString translate(const QString &sql, QStringList *names);

private:
    void transactionEnding(Transaction *tr, bool contextKept) override;
    void databaseDetaching() override;
    void transactionDestroyed(Transaction *tr) override;
    void useReader(Transaction *reader);
    // Where blobs of the rows read are read: where they were read, while it lasts.
    Transaction *blobTransaction();
    void releaseStatement();
    int indexOrThrow(const QString &name) const;
    void encodeParams();
    void decodeRow();
    BlobId writeBlob(const QByteArray &bytes, bool text);
    QByteArray readBlob(const unsigned char *quad);

    Transaction *m_tr = nullptr;
    Transaction *m_runTr = nullptr;    // where the last statement ran
    Transaction *m_readerOf = nullptr; // the reader this query is a client of
    QString m_sql;
    QString m_translated;
    QStringList m_paramNames;         // distinct, in first-use order
    QVector<int> m_positionParam;     // for each ? the index into m_paramNames
    QHash<QString, int> m_paramIndex; // upper-case name -> index
    QVector<QVariant> m_params;
    bool m_deferBlobs = false;

    Firebird::IStatement *m_stmt = nullptr;
    Firebird::IResultSet *m_cursor = nullptr;
    Firebird::IMessageMetadata *m_inMeta = nullptr;
    Firebird::IMessageMetadata *m_outMeta = nullptr;
    unsigned m_type = 0;
    QVector<ColumnInfo> m_inputs;
    QVector<ColumnInfo> m_columns;
    QHash<QString, int> m_columnIndex;
    QByteArray m_inBuf;
    QByteArray m_outBuf;
    QVector<QVariant> m_row;
    mutable qint64 m_rowsAffected = 0;
    mutable bool m_affectedPending = false;
    QVector<unsigned> m_inOff, m_inNullOff, m_outOff, m_outNullOff;
    QVector<QByteArray> m_paramBytes;
    QHash<QString, int> m_paramExact;
    std::unique_ptr<api::Status> m_status;
    api::Status &status();
};

} // namespace fb

Q_DECLARE_METATYPE(fb::BlobId)
