/*
 * Runs one aggregate query over the dataset's select and keeps the row count, sums and counts of
 * fractional values as a running remainder. A read replaces these figures only after the whole
 * query has succeeded, so a failed one leaves the earlier figures standing. Each row handed over
 * afterwards is subtracted from them.
 */
#include "data/RestTotals.h"

#include "data/DatasetTypes.h"
#include "data/ValueKinds.h"
#include "fb/Errors.h"
#include "fb/Query.h"

#include <QStringList>

RestTotals::RestTotals() = default;
RestTotals::~RestTotals() = default;

void RestTotals::forget()
{
    m_known = false;
    m_rows = 0;
    m_fields.clear();
}

void RestTotals::release()
{
    m_query.reset();
}

bool RestTotals::read(fb::Transaction *tr, const QString &selectSql, const QVector<FieldInfo> &fields,
                      const QVector<int> &sumFields, const QHash<QString, QVariant> &openParams)
{
    // The new figures replace m_fields whole, so fields counted earlier are asked for again: with
    // field 2 known and field 5 wanted, both are summed.
    QVector<int> all = sumFields;
    if (m_known)
        for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
            if (!all.contains(it.key()))
                all << it.key();
    for (int f : std::as_const(all)) {
        if (f < 0 || f >= fields.size())
            return false;
        const FieldInfo &fi = fields.at(f);
        const bool number = fi.type == QMetaType::Int || fi.type == QMetaType::LongLong || fi.type == QMetaType::Double;
        if (!number || fi.column.isBlob())
            return false;
    }
    // Built from the dataset's own select and column numbers only; the select's parameters stay
    // parameters. The select's columns are renamed, since its own names may repeat or be missing.
    QStringList columns;
    for (int i = 0; i < fields.size(); ++i)
        columns << QStringLiteral("C%1").arg(i + 1);
    QString sql = QStringLiteral("select count(*)");
    for (int f : std::as_const(all)) {
        const QString c = columns.at(f);
        sql += QStringLiteral(", sum(%1)").arg(c);
        // Only Double fields get this second column, and the reading loop below must step through
        // the same order. For field 1 (Int) and field 3 (Double) the list is count(*), sum(C2),
        // sum(C4) and the count of fractional C4.
        if (fields.at(f).type == QMetaType::Double)
            sql += QStringLiteral(", count(case when %1 <> floor(%1) then 1 end)").arg(c);
    }
    // The newline ends a comment the select may end with.
    sql += QStringLiteral(" from (\n") + selectSql + QStringLiteral("\n) as Q (") + columns.join(QStringLiteral(", "))
           + QLatin1Char(')');
    qint64 rows = 0;
    QHash<int, Sum> sums;
    try {
        // tr is used only when a query is made; one with the same text keeps its first
        // transaction, so release must come before a call with another.
        if (!m_query || m_query->sql() != sql)
            m_query = std::make_unique<fb::Query>(tr, sql);
        fb::Query &q = *m_query;
        q.clearParams();
        // Names are looked up in upper case, so openParams must be keyed that way; a name it lacks
        // is set to an invalid QVariant.
        for (const QString &name : q.paramNames())
            q.setParam(name, openParams.value(name.toUpper()));
        q.execute();
        if (!q.next())
            return false;
        int c = 0;
        rows = q.value(c++).toLongLong();
        for (int f : std::as_const(all)) {
            Sum &s = sums[f];
            s.sum = q.value(c++).toDouble();
            if (fields.at(f).type == QMetaType::Double)
                s.fractional = q.value(c++).toLongLong();
        }
        q.close();
    } catch (const fb::Error &) {
        // Not every select can be a derived table (one with a lock clause cannot): counted by
        // fetching, as before.
        m_query.reset();
        return false;
    }
    m_known = true;
    m_rows = rows;
    m_fields = sums;
    return true;
}

void RestTotals::take(const QVector<QVariant> &values)
{
    if (!m_known)
        return;
    // With 100 rows and a sum of 250 left, taking a row that holds 2.5 leaves 99 rows, 247.5 and
    // one fractional value fewer. The row must be one the query counted, or the remainder drifts.
    --m_rows;
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        const QVariant v = values.value(it.key());
        it->sum -= v.toDouble();
        if (!valuekinds::isWhole(v))
            --it->fractional;
    }
}
