#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace bench {

// splitmix64: the same sequence on every platform and compiler, unlike the standard
// distributions, so a seed always gives the same base.
class Random {
public:
    explicit Random(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    int below(int n) { return static_cast<int>(next() % static_cast<quint64>(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }

    // A Russian sentence of about `words` words, every character in WIN1251.
    QString sentence(int words);
    // n bytes of noise behind a JPEG start marker.
    QByteArray picture(int n);

private:
    quint64 m_state;
};

} // namespace bench
