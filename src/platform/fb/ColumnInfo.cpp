/*
 * Sorts columns into kinds by the engine's type code. The kinds overlap: a text blob is both blob
 * and text, so a caller that treats the two differently has to ask about blobs first.
 */
#include "fb/ColumnInfo.h"

#include <ibase.h>

namespace fb {

bool ColumnInfo::isBlob() const
{
    return type == SQL_BLOB;
}
bool ColumnInfo::isTextBlob() const
{
    return type == SQL_BLOB && subType == 1;
}
bool ColumnInfo::isText() const
{
    return type == SQL_TEXT || type == SQL_VARYING || isTextBlob();
}
bool ColumnInfo::isInteger() const
{
    return (type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) && scale == 0;
}
bool ColumnInfo::isFloat() const
{
    // NUMERIC(9,2) arrives as SQL_LONG with scale -2, where 12345 means 123.45, so it belongs here
    // and not with the integers.
    return type == SQL_DOUBLE || type == SQL_FLOAT || type == SQL_D_FLOAT
           || ((type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) && scale != 0);
}
bool ColumnInfo::isDateTime() const
{
    return type == SQL_TIMESTAMP || type == SQL_TYPE_DATE || type == SQL_TYPE_TIME;
}

} // namespace fb
