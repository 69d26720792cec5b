#pragma once

#include <QStringList>

class Dataset;
namespace fb {
class Query;
}

namespace testsupport {

// The remaining rows of an executed query, each row's values as text joined by "|".
QStringList queryRows(fb::Query &q);
// Every row of the dataset (all fetched), the named fields as text joined by "|".
QStringList datasetRows(Dataset &ds, const QStringList &fields);

} // namespace testsupport
