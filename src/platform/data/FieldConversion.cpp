/*
 * Turns a value given for a field into the C++ type that field holds, or throws a ClientError
 * naming both the value and the field. Nulls, unread blobs and blank text are settled first, so
 * the switch on the field's type sees only values that are present. Text is parsed by rules of its
 * own in the number, flag and date branches, while other values go through QVariant's conversions.
 */
#include "data/FieldConversion.h"

#include "data/DatasetTypes.h"
#include "data/TypedNumber.h"
#include "data/ValueKinds.h"
#include "fb/Errors.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <optional>

using valuekinds::isBlobId;

QVariant toFieldType(const FieldInfo &f, const QVariant &v)
{
    // An unread blob id passes through untouched, even for a field of another type; any other null
    // leaves as an invalid QVariant.
    if (!v.isValid() || v.isNull() || isBlobId(v))
        return v.isValid() && isBlobId(v) ? v : QVariant();
    const bool isText = v.typeId() == QMetaType::QString;
    // Trimming serves parsing only: a text field takes v.toString() further down, so its outer
    // spaces are kept.
    const QString text = isText ? v.toString().trimmed() : QString();
    if (isText && f.type != QMetaType::QString && text.isEmpty())
        return QVariant();
    auto bad = [&](const QString &what) {
        return fb::ClientError(QStringLiteral("«%1» не является %2 (поле «%3»)").arg(v.toString(), what, f.name));
    };
    switch (f.type) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
        bool ok = false;
        qlonglong x = 0;
        if (isText) {
            x = text.toLongLong(&ok);
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            const double d = v.toDouble();
            // A fraction is refused, not rounded: 2.0 is taken as 2, while 2.5 fails. The bound
            // lies just below 2^63 (about 9.22e18), so an accepted value fits a qlonglong.
            ok = std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.2e18;
            x = static_cast<qlonglong>(d);
        } else if (v.typeId() == QMetaType::Bool) {
            ok = true;
            x = v.toBool() ? 1 : 0;
        } else {
            x = v.toLongLong(&ok);
        }
        if (!ok)
            throw bad(QStringLiteral("целым числом"));
        if (f.type == QMetaType::Int) {
            // The range is tested while the number is still 64 bits wide, so 3000000000 is refused
            // for an Int field instead of wrapping.
            if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
                throw bad(QStringLiteral("допустимым целым числом"));
            return QVariant(static_cast<int>(x));
        }
        return QVariant(x);
    }
    case QMetaType::Double: {
        bool ok = false;
        double d = 0;
        if (isText) {
            // "," and "." alike, whatever the locale: a locale's group separator would drop them.
            const std::optional<double> typed = readTypedNumber(text);
            ok = typed.has_value();
            d = typed.value_or(0.0);
        } else {
            d = v.toDouble(&ok);
        }
        if (!ok || !std::isfinite(d))
            throw bad(QStringLiteral("числом"));
        return QVariant(d);
    }
    case QMetaType::Bool:
        if (isText)
            return QVariant(text == QLatin1String("1")
                            || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        return QVariant(v.toBool());
    case QMetaType::QDate: {
        QDate d = isText ? QDate::fromString(text, Qt::ISODate) : v.toDate();
        // ISO goes first, so "2024-05-01" reads the same under any locale; only text that fails it
        // is tried in the default locale's short format.
        if (isText && !d.isValid())
            d = QLocale().toDate(text, QLocale::ShortFormat);
        if (!d.isValid())
            throw bad(QStringLiteral("датой"));
        return QVariant(d);
    }
    case QMetaType::QTime: {
        const QTime t = isText ? QTime::fromString(text, Qt::ISODate) : v.toTime();
        if (!t.isValid())
            throw bad(QStringLiteral("временем"));
        return QVariant(t);
    }
    case QMetaType::QDateTime: {
        QDateTime t = isText ? QDateTime::fromString(text, Qt::ISODate) : v.toDateTime();
        if (isText && !t.isValid())
            t = QLocale().toDateTime(text, QLocale::ShortFormat);
        if (!t.isValid())
            throw bad(QStringLiteral("датой и временем"));
        return QVariant(t);
    }
    case QMetaType::QByteArray: return QVariant(v.toByteArray());
    default: return QVariant(v.toString());
    }
}
