#pragma once

#include <QString>

namespace fb {

// Column of a result set or parameter of a statement, as the engine describes it.
struct ColumnInfo {
    QString name;      // alias, as the select names it
    QString field;     // underlying field, empty for expressions
    QString relation;  // table, empty for expressions
    unsigned type = 0; // SQL_* without the nullable bit
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charset = 0;
    bool nullable = true;
    bool isBlob() const;
    bool isTextBlob() const;
    bool isText() const;
    bool isInteger() const; // integer types with no scale
    bool isFloat() const;   // floating types, and scaled integers
    bool isDateTime() const;
};

} // namespace fb
