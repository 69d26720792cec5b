#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

class Dataset;

namespace fb {
class Query;
}

// How the parameters of an insert, modify, delete or refresh statement take their values,
// worked out once per statement text and set of fields: the per-row path then goes by index
// instead of matching names.
struct StatementPlan {
    struct Param {
        enum Kind { Old, Current, Other } kind = Other;
        int field = -1;
        QString name;  // Other: as written
        QString upper; // Other: upper-case
    };
    // What a parameter that names no field of the row takes: the master's field of that name in
    // its current row, else the dataset's given parameter. Blobs a row left unread are read
    // through the dataset's select.
    struct Sources {
        const Dataset *master;
        const QHash<QString, QVariant> &params; // upper-case name -> value
        fb::Query &blobs;
    };

    bool built = false;
    quint64 fieldsGeneration = 0;
    QVector<Param> params; // in the order of the statement's distinct parameters
    QVector<int> sent;     // fields sent with their current value, each once
    QString target;        // the table written, as targetTable gives it
    bool affectsRows = false;

    // Makes the plan of sql over the fields of ds again when they may have been made anew.
    const StatementPlan &update(const QString &sql, const Dataset &ds);
    // Binds q (prepared from the plan's text) for a row with these values and the values it was read with.
    void bind(fb::Query &q, const QVector<QVariant> &values, const QVector<QVariant> &old,
              const Sources &sources) const;
};
