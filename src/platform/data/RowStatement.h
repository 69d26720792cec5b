#pragma once

#include "data/StatementPlan.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

class Dataset;

namespace fb {
class Query;
class Transaction;
} // namespace fb

// One of a dataset's row statements (insert, modify, delete or refresh): its text, prepared on
// first use, and the plan its parameters are bound by. A modify or delete run with the check
// first reads its row again, locked, and refuses it when the base no longer holds it as it was
// read (see Dataset).
class RowStatement {
public:
    RowStatement();
    ~RowStatement();

    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }
    bool isEmpty() const { return m_sql.isEmpty(); }
    // The prepared statements go (their transaction or database ends); the plans stay.
    void release();

    const StatementPlan &plan(const Dataset &ds) const { return m_plan.update(m_sql, ds); }
    fb::Query &query(fb::Transaction *tr);
    // Runs the statement for a row; what names it in the message when there is no text.
    void run(const Dataset &ds, const StatementPlan::Sources &sources, const QString &what,
             const QVector<QVariant> &values, const QVector<QVariant> &old, bool checked);

private:
    struct LockCheck;
    void checkUnchanged(const Dataset &ds, const StatementPlan::Sources &sources, const QVector<QVariant> &values,
                        const QVector<QVariant> &old);

    QString m_sql;
    std::unique_ptr<fb::Query> m_query;
    mutable StatementPlan m_plan;
    std::unique_ptr<LockCheck> m_lock;
};
