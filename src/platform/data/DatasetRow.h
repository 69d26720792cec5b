#pragma once

#include "data/DatasetTypes.h"

#include <QVariant>
#include <QVector>

// A row as a dataset holds it: the values shown, those it was read with (or last applied) and
// what the cached updates did to it. The id is what bookmarks name.
struct DatasetRow {
    quint64 id = 0;
    QVector<QVariant> values;
    QVector<QVariant> old;
    dataset::UpdateStatus status = dataset::UpdateStatus::Unmodified;
};
