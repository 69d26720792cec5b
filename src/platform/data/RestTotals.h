#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

struct FieldInfo;

namespace fb {
class Query;
class Transaction;
} // namespace fb

// Rows and sums of the rows a dataset's cursor has not given yet (see Dataset::totals): one
// aggregate query over the select gives them for every row the base holds, and the rows the
// dataset holds are taken off as they stand.
class RestTotals {
public:
    RestTotals();
    ~RestTotals();

    bool known() const { return m_known; }
    bool covers(int field) const { return m_fields.contains(field); }
    qint64 rows() const { return m_rows; }
    double sum(int field) const { return m_fields.value(field).sum; }
    // Some value of the field in the rest is not a whole number.
    bool fractional(int field) const { return m_fields.value(field).fractional > 0; }

    // Forgets the figures (the select opens again); the prepared query stays.
    void forget();
    // The prepared query goes too (its transaction or database ends, or the select changes).
    void release();
    // Counts with the select as opened (its text, fields and parameter values) the given fields
    // and those counted before; false when the select cannot be counted so (a field that is not
    // a number, a select the engine cannot take as a derived table).
    bool read(fb::Transaction *tr, const QString &selectSql, const QVector<FieldInfo> &fields,
              const QVector<int> &sumFields, const QHash<QString, QVariant> &openParams);
    // A row counted by the query and now held by the dataset (these values as the base holds them).
    void take(const QVector<QVariant> &values);

private:
    struct Sum {
        double sum = 0;
        qint64 fractional = 0; // values that are not whole numbers
    };
    bool m_known = false;
    qint64 m_rows = 0;
    QHash<int, Sum> m_fields;
    std::unique_ptr<fb::Query> m_query;
};
