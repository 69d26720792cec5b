#include "fb/ColumnTypes.h"

#include "fb/Query.h"

#include <ibase.h>

namespace fb {
namespace {

// Bytes per character of the character sets that take more than one; the others take one.
int bytesPerChar(unsigned charset)
{
    switch (charset) {
    case 3: // UNICODE_FSS
        return 3;
    case 4:  // UTF8
    case 69: // GB18030
        return 4;
    case 5:  // SJIS_0208
    case 6:  // EUCJ_0208
    case 44: // KSC_5601
    case 56: // BIG_5
    case 57: // GB_2312
    case 67: // GBK
    case 68: // CP943C
        return 2;
    default: return 1;
    }
}

} // namespace

QMetaType::Type valueType(const ColumnInfo &c)
{
    switch (c.type) {
    case SQL_SHORT:
    case SQL_LONG: return c.scale ? QMetaType::Double : QMetaType::Int;
    case SQL_INT64: return c.scale ? QMetaType::Double : QMetaType::LongLong;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return QMetaType::Double;
    case SQL_BOOLEAN: return QMetaType::Bool;
    case SQL_TYPE_DATE: return QMetaType::QDate;
    case SQL_TYPE_TIME: return QMetaType::QTime;
    case SQL_TIMESTAMP: return QMetaType::QDateTime;
    case SQL_BLOB: return c.subType == 1 ? QMetaType::QString : QMetaType::QByteArray;
    case SQL_TEXT:
    case SQL_VARYING: return c.charset == 1 ? QMetaType::QByteArray : QMetaType::QString;
    default: return QMetaType::QString;
    }
}

int maxChars(const ColumnInfo &c)
{
    if (c.type != SQL_TEXT && c.type != SQL_VARYING)
        return 0;
    return static_cast<int>(c.length) / bytesPerChar(c.charset);
}

} // namespace fb
