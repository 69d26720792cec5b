#pragma once

// What a column's engine description means to the layers above the Firebird layer, so that they
// need none of the client's headers.
#include <QMetaType>

namespace fb {

struct ColumnInfo;

// Type of the values a column reads into: Int, LongLong, Double (floating and scaled integers),
// Bool, QDate, QTime, QDateTime, QString (text and text blobs) or QByteArray (binary blobs and
// OCTETS texts).
QMetaType::Type valueType(const ColumnInfo &column);

// Characters a CHAR or VARCHAR column holds, from its described length in bytes and the bytes per
// character of its character set; 0 for every other column (no limit known).
int maxChars(const ColumnInfo &column);

} // namespace fb
