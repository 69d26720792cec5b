/*
 * Executes one row statement for a dataset, binding its parameters from the row's current and old
 * values. A checked run of a statement that affects rows first reads the row again under a lock,
 * compares it with the old values, and afterwards requires that the statement touched a row. Both
 * queries are prepared when first needed and tied to the transaction given then, so release has to
 * come before that transaction ends.
 */
#include "data/RowStatement.h"

#include "data/Dataset.h"
#include "data/StatementText.h"
#include "data/ValueKinds.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/Win1251.h"

#include <QStringList>

using namespace valuekinds;

namespace {

// Raised both when the locked re-read finds no row and when the statement itself then affects
// none.
const QString kVanished = QStringLiteral("Запись не найдена в базе данных: её изменил или удалил другой пользователь");
const QString kChangedByOther = QStringLiteral(
    "Запись изменена другим пользователем. Отмените свою правку, чтобы перечитать запись и увидеть его изменение, "
    "затем внесите своё снова.");

// Whether the value a row was read with is the one the base holds now.
bool sameAsBase(const FieldInfo &field, const QVariant &mine, const QVariant &base, fb::Query &q, fb::Query &select)
{
    QVariant b = base;
    if (isBlobId(b)) {
        const fb::BlobId id = b.value<fb::BlobId>();
        if (isBlobId(mine)) {
            // Unread on both sides: the engine gives a blob a new id whenever it is written.
            const fb::BlobId m = mine.value<fb::BlobId>();
            return m.high == id.high && m.low == id.low;
        }
        // A null id stands for NULL. Text blobs are decoded so that they compare with the QString
        // the row may already hold.
        if (id.isNull())
            b = QVariant();
        else if (field.binaryBlob)
            b = q.readBlob(id);
        else
            b = fb::fromWin1251(q.readBlob(id));
    }
    QVariant m = mine;
    if (isBlobId(m)) {
        const fb::BlobId id = m.value<fb::BlobId>();
        // The row's own blob is read through the query given as sources.blobs, not through the
        // re-read that supplied the base's side.
        m = id.isNull() ? QVariant() : QVariant(select.readBlob(id));
        if (!m.isNull() && !field.binaryBlob)
            m = fb::fromWin1251(m.toByteArray());
    }
    // Two nulls count as the same, but NULL against an empty text is a change.
    if (m.isNull() || b.isNull())
        return m.isNull() == b.isNull();
    if (isNumeric(m) && isNumeric(b)) {
        // Whole numbers stay in 64 bits, because a double cannot tell 9007199254740993 from
        // 9007199254740992.
        if (isIntegral(m) && isIntegral(b))
            return m.toLongLong() == b.toLongLong();
        return m.toDouble() == b.toDouble();
    }
    if (m.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return m.toString() == b.toString();
    if (m.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return m.toByteArray() == b.toByteArray();
    return QVariant::compare(m, b) == QPartialOrdering::Equivalent;
}

} // namespace

// The re-read of a modify's or delete's row, made once per statement and set of fields.
struct RowStatement::LockCheck {
    quint64 fieldsGeneration = 0;
    QString sql;         // empty: nothing to compare
    QVector<int> fields; // dataset fields, in the order the re-read selects them
    StatementPlan plan;
    std::unique_ptr<fb::Query> query;
};

RowStatement::RowStatement() = default;
RowStatement::~RowStatement() = default;

void RowStatement::setSql(const QString &sql)
{
    m_sql = sql;
    m_query.reset();
    m_plan = StatementPlan();
    m_lock.reset();
}

void RowStatement::release()
{
    m_query.reset();
    // The check's text and field list stay valid without a transaction, so only its query goes.
    if (m_lock)
        m_lock->query.reset();
}

fb::Query &RowStatement::query(fb::Transaction *tr)
{
    if (!m_query)
        m_query = std::make_unique<fb::Query>(tr, m_sql);
    return *m_query;
}

void RowStatement::run(const Dataset &ds, const StatementPlan::Sources &sources, const QString &what,
                       const QVector<QVariant> &values, const QVector<QVariant> &old, bool checked)
{
    if (m_sql.isEmpty())
        throw fb::ClientError(QStringLiteral("Для набора данных не задан запрос %1").arg(what));
    if (!ds.transaction())
        throw fb::ClientError(QStringLiteral("Набор данных не связан с транзакцией"));
    fb::Query &q = query(ds.transaction());
    const StatementPlan &p = plan(ds);
    // The lock taken by the re-read lasts until the transaction ends, so nobody else can alter the
    // row between the comparison and the statement.
    if (checked && p.affectsRows)
        checkUnchanged(ds, sources, values, old);
    q.clearParams();
    p.bind(q, values, old, sources);
    q.execute();
    // An unchecked run that affects no row ends without an error.
    if (checked && p.affectsRows && q.rowsAffected() == 0)
        throw fb::Refusal(kVanished);
}

void RowStatement::checkUnchanged(const Dataset &ds, const StatementPlan::Sources &sources,
                                  const QVector<QVariant> &values, const QVector<QVariant> &old)
{
    // The field list holds positions in the dataset, so it is rebuilt once the fields' generation
    // moves on.
    if (!m_lock || m_lock->fieldsGeneration != ds.fieldsGeneration()) {
        m_lock = std::make_unique<LockCheck>();
        m_lock->fieldsGeneration = ds.fieldsGeneration();
        const QString table = statementtext::writtenTable(m_sql);
        const QString where = statementtext::whereClause(m_sql);
        QStringList columns;
        // Without a table or a where clause to work from, the loop does nothing and sql stays
        // empty; that outcome is remembered too, not worked out again for each row.
        for (int i = 0; i < ds.fieldCount() && !table.isEmpty() && !where.isEmpty(); ++i) {
            const fb::ColumnInfo &c = ds.field(i).column;
            // Only columns of the written table are compared, each once. If a select gives T.ID,
            // T.NAME and a joined C.CITY and the statement writes T, fields 0 and 1 are kept.
            if (c.field.isEmpty() || c.relation.compare(table, Qt::CaseInsensitive) != 0
                || columns.contains(c.field, Qt::CaseInsensitive))
                continue;
            columns << c.field;
            m_lock->fields << i;
        }
        if (!columns.isEmpty()) {
            // Quoting waits until the loop is over, since its duplicate test compares bare names.
            for (QString &c : columns)
                c = statementtext::quotedName(c);
            m_lock->sql = QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ")
                          + statementtext::quotedName(table) + QStringLiteral("\nwhere ") + where
                          + QStringLiteral("\nfor update with lock");
        }
    }
    LockCheck &lock = *m_lock;
    // With nothing to compare, the run still relies on the affected-row count to notice a vanished
    // row.
    if (lock.sql.isEmpty())
        return;
    if (!lock.query) {
        lock.query = std::make_unique<fb::Query>(ds.transaction(), lock.sql);
        // Deferred blobs arrive as ids, which lets sameAsBase compare two unread blobs without
        // fetching their contents.
        lock.query->setDeferBlobs(true);
    }
    fb::Query &q = *lock.query;
    q.clearParams();
    // The re-read has only the parameters of the where clause, so it is bound by a plan of its
    // own.
    lock.plan.update(lock.sql, ds).bind(q, values, old, sources);
    q.execute();
    if (!q.next())
        throw fb::Refusal(kVanished);
    bool same = true;
    for (int k = 0; k < lock.fields.size() && same; ++k) {
        const int f = lock.fields.at(k);
        // The comparison uses old, what the row was read with, and not the user's edits in values;
        // it stops at the first difference.
        same = sameAsBase(ds.field(f), old.value(f), q.value(k), q, sources.blobs);
    }
    q.close();
    if (!same)
        throw fb::Refusal(kChangedByOther);
}
