/*
 * Matches the named parameters of a row statement to dataset fields once, then binds them row
 * after row by index. update resolves each distinct name to an old value, a current value or an
 * outside source, and bind walks that list against a query prepared from the same text. The two
 * agree only by position, so params must keep the order in which the query numbers its parameters.
 */
#include "data/StatementPlan.h"

#include "data/Dataset.h"
#include "data/StatementText.h"
#include "data/ValueKinds.h"
#include "fb/Errors.h"
#include "fb/Query.h"

#include <QSet>

using valuekinds::isBlobId;

const StatementPlan &StatementPlan::update(const QString &sql, const Dataset &ds)
{
    // Only the generation of the fields is compared, not sql, so one plan object serves one
    // statement text.
    if (built && fieldsGeneration == ds.fieldsGeneration())
        return *this;
    QStringList positions;
    fb::Query::translate(sql, &positions);
    *this = StatementPlan();
    // Distinct names in first-use order, compared without case: the order fb::Query numbers them in.
    QSet<QString> seenNames;
    QSet<int> seenFields;
    for (const QString &name : std::as_const(positions)) {
        const QString upper = name.toUpper();
        if (seenNames.contains(upper))
            continue;
        seenNames.insert(upper);
        Param p;
        // With a field ID, the parameter OLD_ID takes the value ID was read with. When the rest
        // names no field, the whole name is tried below, so a field really called OLD_ID can still
        // give its current value.
        if (upper.startsWith(QLatin1String("OLD_"))) {
            p.field = ds.fieldIndex(upper.mid(4));
            if (p.field >= 0)
                p.kind = Param::Old;
        }
        if (p.kind == Param::Other) {
            p.field = ds.fieldIndex(upper);
            if (p.field >= 0) {
                p.kind = Param::Current;
                if (!seenFields.contains(p.field)) {
                    seenFields.insert(p.field);
                    sent.append(p.field);
                }
            } else {
                p.name = name;
                p.upper = upper;
            }
        }
        params.append(p);
    }
    target = statementtext::targetTable(sql);
    affectsRows = statementtext::affectsRows(sql);
    fieldsGeneration = ds.fieldsGeneration();
    built = true;
    return *this;
}

void StatementPlan::bind(fb::Query &q, const QVector<QVariant> &values, const QVector<QVariant> &old,
                         const Sources &sources) const
{
    auto blobSafe = [&sources](const QVariant &v) {
        // A blob left unread is copied through its bytes; binding its id would store nothing.
        if (!isBlobId(v))
            return v;
        const fb::BlobId id = v.value<fb::BlobId>();
        return id.isNull() ? QVariant() : QVariant(sources.blobs.readBlob(id));
    };
    // Checked before binding, since a differing count would put values under the wrong numbers.
    if (params.size() != q.paramNames().size())
        throw fb::ClientError(QStringLiteral("Параметры запроса не совпадают с его текстом"));
    for (int k = 0; k < params.size(); ++k) {
        const Param &p = params.at(k);
        switch (p.kind) {
        case Param::Old: q.setParam(k, blobSafe(old.value(p.field))); break;
        case Param::Current: q.setParam(k, blobSafe(values.value(p.field))); break;
        // A master that has the field decides alone: without a current row it gives null, and the
        // given parameters are not asked.
        case Param::Other:
            // The master's fields and the given parameters may change between rows.
            if (sources.master && sources.master->hasField(p.upper))
                q.setParam(k, sources.master->currentRow() >= 0 ? sources.master->value(p.upper) : QVariant());
            else if (sources.params.contains(p.upper))
                q.setParam(k, sources.params.value(p.upper));
            else
                throw fb::ClientError(QStringLiteral("Параметр «%1» не найден среди полей набора данных").arg(p.name));
            break;
        }
    }
}
