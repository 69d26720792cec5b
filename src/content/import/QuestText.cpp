/*
 * Turns semicolon-separated import text into question and answer records, stopping at the first
 * line it cannot accept. decodeFile leaves LF as the only line end, which is what splitLines cuts
 * at, and parse takes the resulting list. parse cuts a non-blank line with splitFields and reads
 * its numbers with readWhole and readFraction. The first field steers the line: a number opens a
 * question, an empty field adds an answer to the question opened last, and other text is skipped.
 * On failure the Result carries the kind, number and text of the line, which Error::message puts
 * into words.
 */
#include "content/import/QuestText.h"

#include <QStringDecoder>

#include <limits>

namespace questtext {

namespace {

QString quoted(const QString &title, const Error &e)
{
    return title + QStringLiteral(":\n\"") + e.lineText + QStringLiteral("\"\n Строка ") + QString::number(e.line);
}

// Control characters, space and DEL count as blank, so an empty line or one of tabs is skipped by
// parse. A no-break space (U+00A0) is above 0x20 and makes the line non-blank.
bool isBlank(const QString &line)
{
    for (QChar c : line)
        if (c.unicode() > 0x20 && c.unicode() != 0x7f)
            return false;
    return true;
}

// The part of a number between its spaces; empty when nothing is left.
QStringView core(const QString &field)
{
    // The result is a view into field, so field must outlive it. Only plain spaces are trimmed: a
    // tab stays and makes the number unreadable.
    QStringView v(field);
    qsizetype b = 0, e = v.size();
    while (b < e && v.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && v.at(e - 1) == QLatin1Char(' '))
        --e;
    return v.mid(b, e - b);
}

// ASCII digits only, unlike QChar::isDigit in looksWhole, because readWhole gets a digit's value
// by subtracting '0'.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A sign and digits of any script, spaces around: what a reader takes for a number even where
// readWhole cannot store it (beyond 32 bits, fullwidth digits).
bool looksWhole(const QString &field)
{
    const QStringView v = core(field);
    qsizetype i = 0;
    if (i < v.size() && (v.at(i) == QLatin1Char('+') || v.at(i) == QLatin1Char('-')))
        ++i;
    if (i >= v.size())
        return false;
    for (; i < v.size(); ++i)
        if (!v.at(i).isDigit())
            return false;
    return true;
}

} // namespace

QString Error::message() const
{
    // Type puts the allowed range above the quoted line. Unknown names no line, although parse
    // fills in line and lineText for it too.
    switch (kind) {
    case Type:
        return QStringLiteral("Тип ТЗ должен быть в диапазоне 1-4\n")
               + quoted(QStringLiteral("Ошибка в вопросе"), *this);
    case Question: return quoted(QStringLiteral("Ошибка в вопросе"), *this);
    case Answer: return quoted(QStringLiteral("Ошибка в ответе"), *this);
    case Unknown: return QStringLiteral("Неизвестная ошибка");
    case None: break;
    }
    return QString();
}

QStringList splitLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // Drops a single empty tail: "a\n\n" splits into "a", "", "" and keeps "a", "". The size test
    // lets a text of one LF still give one empty line.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

int lineStart(const QStringList &lines, int index)
{
    qsizetype pos = 0;
    // The 1 stands for the line feed that splitLines removed. For "ab", "cde", "f" and index 2 the
    // sum is 3 + 4 = 7, the position of "f". Error::line is 1-based, so it needs 1 subtracted
    // before it is used as index.
    for (int i = 0; i < index && i < lines.size(); ++i)
        pos += lines.at(i).size() + 1;
    return int(pos);
}

bool decodeFile(const QByteArray &bytes, QString *text)
{
    QByteArrayView v(bytes);
    if (v.startsWith("\xEF\xBB\xBF"))
        v = v.sliced(3);
    // Stateless makes a sequence cut off at the end of the bytes an error instead of holding it
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() does its work on conversion to QString, so the QString must be made before hasError
    // is asked. On an error *text is left untouched.
    QString s = decoder.decode(v);
    if (decoder.hasError())
        return false;
    // CR LF goes first; replacing single CRs first would turn each pair into two line feeds and
    // shift the line numbers.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    *text = s;
    return true;
}

// Gives at least one field even for an empty line, which lets parse take f.at(0) unchecked.
// Example: ;;;;"a;b ""c""";1 gives four empty fields, then a;b "c", then 1. A quote opens a quoted
// field only as its first character, and one that is never closed takes the rest of the line.
QStringList splitFields(const QString &line)
{
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    auto plain = [&] {
        const qsizetype from = i;
        while (i < n && line.at(i) != QLatin1Char(';'))
            ++i;
        fields << line.mid(from, i - from);
    };
    for (;;) {
        if (i < n && line.at(i) == QLatin1Char('"')) {
            QString field;
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = line.at(i);
                if (c == QLatin1Char('"')) {
                    if (i + 1 < n && line.at(i + 1) == QLatin1Char('"')) {
                        field += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field += c;
                ++i;
            }
            fields << field;
            // What follows the closing quote up to the next ";" is a field of its own.
            if (closed && i < n && line.at(i) != QLatin1Char(';'))
                plain();
        } else {
            plain();
        }
        if (i >= n)
            break;
        ++i; // the ";"
        // A closing ";" stands before one more, empty field: "a;" gives "a" and "".
        if (i == n) {
            fields << QString();
            break;
        }
    }
    return fields;
}

bool readWhole(const QString &field, int *value)
{
    const QStringView v = core(field);
    qsizetype i = 0;
    bool negative = false;
    if (i < v.size() && (v.at(i) == QLatin1Char('+') || v.at(i) == QLatin1Char('-')))
        negative = v.at(i++) == QLatin1Char('-');
    if (i >= v.size())
        return false;
    qint64 n = 0;
    for (; i < v.size(); ++i) {
        if (!isDigit(v.at(i)))
            return false;
        n = n * 10 + (v.at(i).unicode() - '0');
        // Stops before n can overflow 64 bits. One more than the maximum is let through here
        // because -2147483648 needs it.
        if (n > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        n = -n;
    // Rejects the unsigned 2147483648 that the loop let pass. *value is written only on success.
    if (n > std::numeric_limits<int>::max() || n < std::numeric_limits<int>::min())
        return false;
    *value = int(n);
    return true;
}

bool readFraction(const QString &field, double *value)
{
    const QStringView v = core(field);
    qsizetype i = 0;
    QString c; // the number in C notation
    if (i < v.size() && (v.at(i) == QLatin1Char('+') || v.at(i) == QLatin1Char('-')))
        c += v.at(i++);
    int digits = 0;
    bool comma = false;
    for (; i < v.size(); ++i) {
        const QChar ch = v.at(i);
        if (isDigit(ch)) {
            ++digits;
            c += ch;
        } else if (ch == QLatin1Char(',') && !comma) {
            comma = true;
            c += QLatin1Char('.');
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    bool ok = false;
    // Digits alone can still fail here, when the number is too large for a double.
    const double d = c.toDouble(&ok);
    if (!ok)
        return false;
    *value = d;
    return true;
}

Result parse(const QStringList &lines)
{
    Result r;
    // Returns a copy of r, so the questions read before the bad line are still in a failed Result.
    // Callers need ok() to tell it from a complete one.
    auto fail = [&r, &lines](Error::Kind kind, int index) {
        r.error.kind = kind;
        r.error.line = index + 1;
        r.error.lineText = lines.at(index);
        return r;
    };
    Question *current = nullptr;
    for (int li = 0; li < lines.size(); ++li) {
        const QString &line = lines.at(li);
        if (isBlank(line))
            continue;
        const QStringList f = splitFields(line);
        int razd = 0;
        const bool whole0 = readWhole(f.at(0), &razd);
        // Only a field 0 that is no number at all is a heading; a section number that cannot be
        // stored must not hand its answers to the question above.
        const bool question0 = whole0 || looksWhole(f.at(0));
        if (!f.at(0).isEmpty() && !question0)
            continue;
        if (question0) {
            if (f.size() < 4)
                return fail(Error::Question, li);
            int glava = 0, para = 0, type = 0;
            if (!readWhole(f.at(1), &glava) || !readWhole(f.at(2), &para) || !readWhole(f.at(3), &type)) {
                // A first line such as "1;a;b;c" starts with a number but has no readable codes,
                // so it passes for a heading. On a later line the same text is an error.
                if (li == 0) // a heading
                    continue;
                return fail(Error::Question, li);
            }
            if (!whole0)
                return fail(Error::Question, li);
            if (type < 1 || type > 4)
                return fail(Error::Type, li);
            if (f.size() < 8)
                return fail(Error::Unknown, li);
            Question q;
            q.line = li + 1;
            q.razdCode = razd;
            q.glavaCode = glava;
            q.paraCode = para;
            q.questType = type;
            q.questText = f.at(4);
            q.helpFile = f.at(7);
            // A type 4 question holds its first answer on its own line, in fields 5 and 6. For the
            // other types those two fields are not read.
            if (type == 4) {
                double number = 0, prec = 0;
                if (!readFraction(f.at(5), &number) || !readFraction(f.at(6), &prec))
                    return fail(Error::Answer, li);
                Answer a;
                a.line = li + 1;
                a.ansCode = 1;
                a.ansNumber = number;
                a.prec = prec;
                q.answers << a;
            }
            r.questions << q;
            // Appending may move the questions in memory, so the pointer is taken again after each
            // append. Adding answers does not move them.
            current = &r.questions.last();
            continue;
        }
        // Field 0 empty: an answer of the question above.
        if (!current)
            return fail(Error::Answer, li);
        if (f.size() < 5)
            return fail(Error::Unknown, li);
        Answer a;
        a.line = li + 1;
        // Counts the answers already there, so the first separate answer line of a type 4 question
        // gets code 2.
        a.ansCode = int(current->answers.size()) + 1;
        if (current->questType == 4) {
            double number = 0, prec = 0;
            // Fields are judged left to right: a missing one gives Unknown, an unreadable one
            // Answer. With field 5 unreadable and field 6 missing, the result is Answer.
            if (f.size() < 6)
                return fail(Error::Unknown, li);
            if (!readFraction(f.at(5), &number))
                return fail(Error::Answer, li);
            if (f.size() < 7)
                return fail(Error::Unknown, li);
            if (!readFraction(f.at(6), &prec))
                return fail(Error::Answer, li);
            a.ansNumber = number;
            a.prec = prec;
        } else {
            int correct = 0;
            if (f.size() < 6)
                return fail(Error::Unknown, li);
            if (!readWhole(f.at(5), &correct))
                return fail(Error::Answer, li);
            a.ansText = f.at(4);
            a.correct = correct;
            if (current->questType == 3) {
                int ansType = 0;
                if (f.size() < 7)
                    return fail(Error::Unknown, li);
                // Only statements and associations have a grid to show them.
                if (!readWhole(f.at(6), &ansType) || (ansType != 1 && ansType != 2))
                    return fail(Error::Answer, li);
                a.ansType = ansType;
            }
        }
        current->answers << a;
    }
    return r;
}

} // namespace questtext
