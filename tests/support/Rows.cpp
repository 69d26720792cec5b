/*
 * Flattens query and dataset rows into one string per row, so that a whole result compares as a
 * single list.
 */
#include "Rows.h"

#include "data/Dataset.h"
#include "fb/Query.h"

namespace testsupport {

QStringList queryRows(fb::Query &q)
{
    QStringList out;
    // Moves before the first read, so a result without rows gives an empty list.
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.columnCount(); ++i)
            cells << q.value(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList datasetRows(Dataset &ds, const QStringList &fields)
{
    // Comes before rowCount() bounds the loop below.
    ds.fetchAll();
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r) {
        QStringList cells;
        for (const QString &f : fields)
            cells << ds.value(r, ds.fieldIndex(f)).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace testsupport
