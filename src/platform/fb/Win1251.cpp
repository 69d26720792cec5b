/*
 * Converts text between Qt's UTF-16 and single-byte WIN1251, one unit to one byte in both
 * directions. ASCII passes unchanged, and the upper half goes through one table, read by index
 * when decoding and searched when encoding. Decoding has a character for each byte, while encoding
 * throws at the first character without one; fitsWin1251 makes the same test without throwing.
 */
#include "fb/Win1251.h"

#include "fb/Errors.h"

#include <array>

namespace fb {
namespace {

// Unicode code points of the bytes 0x80..0xFF; 0x98 has no character and maps to U+0098.
constexpr std::array<char16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425,
    0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441,
    0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Byte of a character above U+007F, 0 when the code page has none.
unsigned char encodeHigh(char16_t c)
{
    // The bytes from 0xC0 up follow Unicode order, so an offset is enough: U+044F gives 0xC0 +
    // 0x3F = 0xFF.
    if (c >= 0x0410 && c <= 0x044F)
        return static_cast<unsigned char>(0xC0 + (c - 0x0410));
    // Ё (U+0401) stands at index 40 and gives 0xA8. Bytes found here start at 0x80, which leaves 0
    // free to mean "none".
    for (int i = 0; i < 64; ++i) // the irregular rows 0x80..0xBF
        if (kHigh[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    return 0;
}

} // namespace

bool fitsWin1251(const QString &text, QChar *offending)
{
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80 || encodeHigh(c) != 0)
            continue;
        // Set only on failure, to the first UTF-16 unit that does not fit; for a surrogate pair
        // that is its first half alone.
        if (offending)
            *offending = ch;
        return false;
    }
    return true;
}

QByteArray toWin1251(const QString &text)
{
    QByteArray out;
    // Sized once, because a surrogate pair, the one case of two units for a character, is refused
    // below.
    out.resize(text.size());
    char *p = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80) {
            p[i] = static_cast<char>(c);
            continue;
        }
        const unsigned char b = encodeHigh(c);
        if (b == 0) {
            QString shown;
            // Both halves of a pair are taken, so the message shows the whole character and its
            // real code point, such as U+1F600 and not U+D83D.
            if (text.at(i).isHighSurrogate() && i + 1 < text.size())
                shown = text.mid(i, 2);
            else
                shown = QString(text.at(i));
            throw Refusal(
                QStringLiteral("Символ «%1» (U+%2) нельзя записать в базу данных: "
                               "его нет в кодировке WIN1251")
                    .arg(shown)
                    .arg(QString::number(shown.toUcs4().value(0), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
        }
        p[i] = static_cast<char>(b);
    }
    return out;
}

QString fromWin1251(const char *data, int size)
{
    QString out;
    out.resize(size);
    QChar *q = out.data();
    for (int i = 0; i < size; ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and index the table wrongly.
        const unsigned char b = static_cast<unsigned char>(data[i]);
        q[i] = b < 0x80 ? QChar(b) : QChar(kHigh[b - 0x80]);
    }
    return out;
}

QString fromWin1251(const QByteArray &bytes)
{
    return fromWin1251(bytes.constData(), static_cast<int>(bytes.size()));
}

} // namespace fb
