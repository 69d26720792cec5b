/*
 * Turns typed text into a finite double, and a double back into text for editing. Reading takes a
 * comma or a point whatever the locale, while writing follows the program's locale.
 */
#include "data/TypedNumber.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

bool isTrimmed(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control;
}

} // namespace

std::optional<double> readTypedNumber(const QString &text)
{
    int from = 0;
    int to = text.size();
    while (from < to && isTrimmed(text[from]))
        ++from;
    while (to > from && isTrimmed(text[to - 1]))
        --to;
    QString s = text.mid(from, to - from);
    const int comma = s.indexOf(QLatin1Char(','));
    // "1,5" becomes 1.5; in "1,234,5" the second comma stays and the pattern refuses the text.
    if (comma >= 0)
        s[comma] = QLatin1Char('.');
    // The mantissa needs at least one digit: "5." and ".5" pass, a lone point does not.
    static const QRegularExpression number(QStringLiteral("\\A[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?\\z"));
    if (!number.match(s).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    // 1e999 fits the pattern but overflows a double, so it is refused here.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString typedNumberText(double value)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // Plain digits unless they run long (1e-20, 6.02e23): then the exponent form.
    const QString plain = locale.toString(value, 'f', QLocale::FloatingPointShortest);
    return plain.size() <= 16 ? plain : locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

QString unreadableNumberText(const QString &text, const QString &field)
{
    // Both texts go in by one call, so a typed "%2" is not replaced by the caption.
    return QStringLiteral("«%1» не является числом (поле «%2»).\nВведите число, например 0,5 или 0.5.")
        .arg(text, field);
}
