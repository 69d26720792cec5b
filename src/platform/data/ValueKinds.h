#pragma once

#include "fb/Query.h"

#include <QVariant>

#include <cmath>

// What kind of value a dataset cell holds, for the parts that compare, bind and convert them.
namespace valuekinds {

inline bool isBlobId(const QVariant &v)
{
    return v.userType() == qMetaTypeId<fb::BlobId>();
}

inline bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

inline bool isIntegral(const QVariant &v)
{
    return isNumeric(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// Every value but a double with a fraction.
inline bool isWhole(const QVariant &v)
{
    return v.typeId() != QMetaType::Double || std::floor(v.toDouble()) == v.toDouble();
}

} // namespace valuekinds
