/*
 * Finds where literals, quoted identifiers and comments end, so that a scanner can step over them
 * without taking their contents for SQL. The functions keep no state: each looks at one index, and
 * an end it returns lies beyond that index, so a scan that jumps there moves forward.
 */
#include "fb/SqlText.h"

#include <QString>

namespace fb::sqltext {

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

qsizetype literalEnd(QStringView text, qsizetype i)
{
    const qsizetype n = text.size();
    if (i >= n)
        return -1;
    // The q prefix must not be the tail of a longer identifier. With a space as delimiter the
    // result here is -1, and the plain quote after the q starts its own literal.
    const QChar c = text.at(i);
    // q'<d>...<d>' holds quotes freely; the closing delimiter of ( [ { < is its partner.
    if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 2 < n && text.at(i + 1) == QLatin1Char('\'')
        && (i == 0 || !isIdentChar(text.at(i - 1))) && !text.at(i + 2).isSpace()) {
        QChar close = text.at(i + 2);
        switch (close.unicode()) {
        case '(': close = QLatin1Char(')'); break;
        case '[': close = QLatin1Char(']'); break;
        case '{': close = QLatin1Char('}'); break;
        case '<': close = QLatin1Char('>'); break;
        default: break;
        }
        // In q'[a'b]' the inner quote is passed, since only ]' closes; the result is 8.
        for (qsizetype j = i + 3; j + 1 < n; ++j)
            if (text.at(j) == close && text.at(j + 1) == QLatin1Char('\''))
                return j + 2;
        return n;
    }
    if (c != QLatin1Char('\'') && c != QLatin1Char('"'))
        return -1;
    qsizetype j = i + 1;
    while (j < n) {
        if (text.at(j) == c) {
            if (j + 1 < n && text.at(j + 1) == c) { // doubled quote stands for itself
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return n;
}

qsizetype commentEnd(QStringView text, qsizetype i)
{
    const qsizetype n = text.size();
    if (i + 1 >= n)
        return -1;
    if (text.at(i) == QLatin1Char('-') && text.at(i + 1) == QLatin1Char('-')) {
        const qsizetype j = text.indexOf(QLatin1Char('\n'), i);
        return j < 0 ? n : j;
    }
    if (text.at(i) == QLatin1Char('/') && text.at(i + 1) == QLatin1Char('*')) {
        const qsizetype j = text.indexOf(QStringLiteral("*/"), i + 2);
        return j < 0 ? n : j + 2;
    }
    return -1;
}

qsizetype passedEnd(QStringView text, qsizetype i)
{
    const qsizetype j = literalEnd(text, i);
    return j >= 0 ? j : commentEnd(text, i);
}

} // namespace fb::sqltext
