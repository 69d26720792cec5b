#pragma once

#include <QVariant>

struct FieldInfo;

// A value given for a field, converted to the field's type: an empty text is NULL for a field
// that is not text, a blob left unread stays as it is; a value the type cannot take -> ClientError.
QVariant toFieldType(const FieldInfo &field, const QVariant &value);
