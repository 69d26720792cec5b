#pragma once

#include "fb/ColumnInfo.h"

#include <QFlags>
#include <QMetaType>
#include <QString>

// The types a dataset shares with its parts (rows, update log, refusal rules), kept apart so the
// parts need not include the dataset itself. Dataset names them as its own.

// One column of a dataset.
struct FieldInfo {
    QString name;
    // Value type: Int, LongLong, Double, Bool, QString (text and text blobs), QByteArray (binary
    // blobs), QDate, QTime, QDateTime.
    QMetaType::Type type = QMetaType::QString;
    bool binaryBlob = false;
    fb::ColumnInfo column; // as the engine describes it; empty for fields of an in-memory dataset

    FieldInfo() = default;
    FieldInfo(const QString &n, QMetaType::Type t) : name(n), type(t), binaryBlob(t == QMetaType::QByteArray) {}
};

namespace dataset {

// What the cached updates did to a row.
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

enum LocateOption { CaseInsensitive = 1, PartialKey = 2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
// In the namespace, so the operators are found wherever the options are combined.
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

} // namespace dataset
