/*
 * Keeps a dataset's rows in order and finds, moves, sorts and matches them. Row ids outlive a
 * re-read: keepIds notes them by key while the earlier rows are still held, and idFor gives them
 * back as the same keys arrive again, drawing a new id otherwise. Positions passed to take and
 * insert are not checked, so callers must pass valid ones.
 */
#include "data/RowStore.h"

#include "data/ValueKinds.h"

#include <QCollator>

#include <algorithm>

using namespace valuekinds;

namespace {

QString keyString(const QVector<QVariant> &values, const QVector<int> &cols)
{
    QString s;
    for (int c : cols) {
        const QVariant v = values.value(c);
        // The marker tells NULL from an empty text, and the separator after each column keeps
        // ("ab", "c") apart from ("a", "bc").
        if (v.isNull())
            s += QChar(1);
        else
            s += v.toString();
        s += QChar(0x1f);
    }
    return s;
}

int compareValues(const QVariant &a, const QVariant &b, const QCollator &coll)
{
    const bool an = a.isNull(), bn = b.isNull();
    // NULL sorts before any value, hence first in ascending order and last in descending.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (isNumeric(a) && isNumeric(b)) {
        if (isIntegral(a) && isIntegral(b)) {
            const qlonglong x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Text on one side is enough for both to be compared as text under the collator.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return coll.compare(a.toString(), b.toString());
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    // Values that cannot be ordered against each other count as equal, which leaves their order to
    // the next key.
    return 0;
}

} // namespace

int RowStore::indexOf(quint64 id, int hint) const
{
    if (!id)
        return -1;
    // The hint only saves the scan: a stale or out-of-range one falls through to the search below.
    if (hint >= 0 && hint < size() && m_rows[static_cast<size_t>(hint)].id == id)
        return hint;
    for (int i = 0; i < size(); ++i)
        if (m_rows[static_cast<size_t>(i)].id == id)
            return i;
    return -1;
}

RowStore::Row RowStore::take(int i)
{
    Row r = std::move(m_rows[static_cast<size_t>(i)]);
    // The moved-from row is removed at once, and the rows after it shift down by one.
    m_rows.erase(m_rows.begin() + i);
    return r;
}

void RowStore::insert(int i, Row row)
{
    m_rows.insert(m_rows.begin() + i, std::move(row));
}

void RowStore::prepend(std::vector<Row> &&rows)
{
    // The rows are moved out of the caller's vector, and the position of every row already held
    // grows by the number added.
    m_rows.insert(m_rows.begin(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

void RowStore::keepIds(const QVector<int> &keyColumns)
{
    m_idByKey.clear();
    if (keyColumns.isEmpty())
        return;
    for (const Row &r : m_rows) {
        // An inserted row is not in the base yet, so a re-read cannot bring its key back.
        if (r.status == dataset::UpdateStatus::Inserted)
            continue;
        // A cached edit may have changed the key itself. If 5 became 7 but was not applied, the
        // base still returns 5, so the id is filed under the old values.
        const QVector<QVariant> &held = r.status == dataset::UpdateStatus::Modified ? r.old : r.values;
        m_idByKey.insert(keyString(held, keyColumns), r.id);
    }
}

quint64 RowStore::idFor(const QVector<QVariant> &values, const QVector<int> &keyColumns)
{
    if (!keyColumns.isEmpty() && !m_idByKey.isEmpty()) {
        const auto it = m_idByKey.find(keyString(values, keyColumns));
        if (it != m_idByKey.end()) {
            const quint64 id = it.value();
            // Each noted id is given out once; a second row with the same key draws a new one, so
            // no two rows share an id.
            m_idByKey.erase(it);
            return id;
        }
    }
    return m_nextId++;
}

void RowStore::sort(const QVector<QPair<int, bool>> &keys)
{
    QCollator coll;
    coll.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row &a, const Row &b) {
        for (const auto &k : keys) {
            const int c = compareValues(a.values.at(k.first), b.values.at(k.first), coll);
            // The first key that differs decides, and a true second member reverses it to
            // descending. Rows equal on all keys keep their present order through the stable sort.
            if (c != 0)
                return k.second ? c > 0 : c < 0;
        }
        return false;
    });
}

bool RowStore::matches(const QVector<QVariant> &values, const QVector<int> &cols, const QVariantList &wanted,
                       dataset::LocateOptions options)
{
    const Qt::CaseSensitivity cs = options.testFlag(dataset::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // All the columns must match, so an empty column list matches any row.
    for (int k = 0; k < cols.size(); ++k) {
        const QVariant &a = values.at(cols.at(k));
        const QVariant b = wanted.value(k);
        // A wanted value that is null or left out of the list matches only a NULL field.
        if (!b.isValid() || b.isNull()) {
            if (!a.isNull())
                return false;
            continue;
        }
        if (a.isNull() || isBlobId(a))
            return false;
        if (isNumeric(a)) {
            bool ok = false;
            // Typed text is accepted for a whole-number field: "12" finds 12, while "12.0" does
            // not parse as an integer and finds nothing. A wanted 12.5 takes the double branch and
            // cannot equal 12.
            if (isIntegral(a) && (isIntegral(b) || b.typeId() == QMetaType::QString)) {
                const qlonglong y = b.toLongLong(&ok);
                if (!ok || a.toLongLong() != y)
                    return false;
            } else {
                const double y = b.toDouble(&ok);
                if (!ok || a.toDouble() != y)
                    return false;
            }
            continue;
        }
        if (a.typeId() == QMetaType::QString) {
            const QString sa = a.toString(), sb = b.toString();
            // With PartialKey "Iva" finds "Ivanov", and an empty wanted text matches any text that
            // is not NULL.
            const bool ok = options.testFlag(dataset::PartialKey) ? sa.startsWith(sb, cs) : sa.compare(sb, cs) == 0;
            if (!ok)
                return false;
            continue;
        }
        if (QVariant::compare(a, b) != QPartialOrdering::Equivalent)
            return false;
    }
    return true;
}
