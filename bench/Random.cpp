/*
 * Turns the seeded number stream into text and bytes. Each draw advances the one shared state, so
 * adding, dropping or reordering draws changes all that follows.
 */
#include "Random.h"

#include <cstring>

namespace bench {

namespace {

const char *const kWords[] = {
    "давление",    "котёл",      "задвижка",     "насос",      "персонал", "проверка",     "безопасность",
    "трубопровод", "инструкция", "работник",     "допуск",     "наряд",    "оборудование", "электроустановка",
    "напряжение",  "заземление", "огнетушитель", "эвакуация",  "пожар",    "смена",        "мастер",
    "журнал",      "осмотр",     "ремонт",       "испытание",  "клапан",   "манометр",     "температура",
    "резервуар",   "газ",        "утечка",       "вентиляция", "защита",   "каска",        "перчатки",
    "лестница",    "высота",     "пояс",         "знак",       "плакат",   "Ёмкость",      "ключ",
    "щит",         "кабель",     "прибор",       "срок",       "порядок",  "требование",   "норма",
    "режим",
};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

const char *const kPunct[] = {",", ",", " —", ";", ""};

} // namespace

QString Random::sentence(int words)
{
    QString s;
    s.reserve(words * 11);
    // Two words either way and at least one: 14 gives 12 to 16.
    const int n = qMax(1, words - 2 + below(5));
    for (int i = 0; i < n; ++i) {
        if (i) {
            if (below(8) == 0)
                s += QString::fromUtf8(kPunct[below(5)]);
            s += QLatin1Char(' ');
        }
        // Decoded before upper-casing, so w[0] is a whole Cyrillic letter and not one byte of it.
        QString w = QString::fromUtf8(kWords[below(kWordCount)]);
        if (i == 0)
            w[0] = w[0].toUpper();
        // The second draw happens only when the first misses; a number then replaces the word.
        if (below(40) == 0)
            w = QStringLiteral("«%1»").arg(w);
        else if (below(60) == 0)
            w = QStringLiteral("№ %1").arg(below(1000));
        s += w;
    }
    s += below(4) == 0 ? QLatin1Char('?') : QLatin1Char('.');
    return s;
}

QByteArray Random::picture(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    char *p = b.data();
    int i = 0;
    // One draw per eight bytes, then one per leftover byte: n = 20 takes 2 + 4 draws.
    for (; i + 8 <= n; i += 8) {
        const quint64 x = next();
        std::memcpy(p + i, &x, 8);
    }
    for (; i < n; ++i)
        p[i] = static_cast<char>(next());
    // Written over the noise; arrays shorter than four bytes stay noise.
    if (n >= 4) {
        p[0] = char(0xFF);
        p[1] = char(0xD8);
        p[2] = char(0xFF);
        p[3] = char(0xE0);
    }
    return b;
}

} // namespace bench
