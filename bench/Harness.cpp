#include "Harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

void print(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

qint64 timeNanos(const std::function<void()> &work)
{
    const auto t0 = std::chrono::steady_clock::now();
    work();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
}

namespace {

double rate(const RunResult &r)
{
    return r.nanos > 0 ? static_cast<double>(r.rows) * 1e9 / static_cast<double>(r.nanos) : 0.0;
}

QString fmtRate(double r)
{
    return QString::number(r, 'f', 0).rightJustified(10);
}

QString perRow(double rate)
{
    return rate > 0 ? QString::number(1e6 / rate, 'f', 3) : QStringLiteral("-");
}

} // namespace

bool compare(const Comparison &c, const Settings &s)
{
    print(QStringLiteral("%1: %2").arg(c.name, c.rowsText));

    // The warm-up brings code, the OS file cache and the engine's own structures in; its
    // figures are checked but not counted.
    const RunResult wl = c.layer();
    const RunResult wb = c.bare();
    bool same = wl.rows == wb.rows && wl.checksum == wb.checksum;

    std::vector<double> layer, bare, paired;
    const int runs = (s.runs * c.runsFactor + 1) / 2 * 2;
    for (int i = 0; i < runs; ++i) {
        RunResult l, b;
        if (i % 2 == 0) {
            l = c.layer();
            b = c.bare();
        } else {
            b = c.bare();
            l = c.layer();
        }
        same = same && l.rows == wl.rows && b.rows == wl.rows && l.checksum == wl.checksum && b.checksum == wl.checksum;
        layer.push_back(rate(l));
        bare.push_back(rate(b));
        paired.push_back(bare.back() > 0 ? layer.back() / bare.back() : 0.0);
        print(QStringLiteral("  run %1 (%2 first)  layer %3 rows/s  bare %4 rows/s  ratio %5  %6 rows")
                  .arg(i + 1)
                  .arg(i % 2 == 0 ? QStringLiteral("layer") : QStringLiteral("bare "))
                  .arg(fmtRate(layer.back()), fmtRate(bare.back()))
                  .arg(paired.back(), 0, 'f', 3)
                  .arg(l.rows));
    }

    const double lBest = *std::max_element(layer.begin(), layer.end());
    const double bBest = *std::max_element(bare.begin(), bare.end());
    const double lMed = median(layer);
    const double bMed = median(bare);
    const double rBest = bBest > 0 ? lBest / bBest : 0.0;
    const double rMed = bMed > 0 ? lMed / bMed : 0.0;
    // The two sides of one run ran back to back, under the same load of the machine: the
    // median of those ratios is the steadiest figure when the machine is shared.
    const double rPaired = median(paired);
    print(QStringLiteral("  layer  best %1 rows/s  median %2 rows/s").arg(fmtRate(lBest), fmtRate(lMed)));
    print(QStringLiteral("  bare   best %1 rows/s  median %2 rows/s").arg(fmtRate(bBest), fmtRate(bMed)));
    // What one row costs: the figure to hold against another size of the same benchmark.
    print(QStringLiteral("  cost per row  layer %1 us  bare %2 us (medians)").arg(perRow(lMed), perRow(bMed)));
    if (c.baseRows > 0 && lMed > 0 && bMed > 0) {
        // The same medians spread over the base's rows: flat across sizes when the screen's cost
        // follows what it shows.
        const double perShown = double(wl.rows) / double(c.baseRows);
        print(QStringLiteral("  cost per row of the base (%1 rows)  layer %2 us  bare %3 us")
                  .arg(c.baseRows)
                  .arg(perRow(lMed / perShown), perRow(bMed / perShown)));
    }
    const QString judged = c.informational ? QStringLiteral("  (informational, no goal)")
                                           : QStringLiteral("  (goal >= %1)%2")
                                                 .arg(s.goal, 0, 'f', 2)
                                                 .arg(rPaired >= s.goal ? QString() : QStringLiteral("  BELOW GOAL"));
    print(QStringLiteral("  ratio layer/bare  %1 (median of the runs' ratios)  best/best %2  median/median %3%4")
              .arg(rPaired, 0, 'f', 3)
              .arg(rBest, 0, 'f', 3)
              .arg(rMed, 0, 'f', 3)
              .arg(judged));
    if (same)
        print(QStringLiteral("  both sides: %1 rows, checksum %2")
                  .arg(wl.rows)
                  .arg(wl.checksum, 16, 16, QLatin1Char('0')));
    else
        print(QStringLiteral("  MISMATCH: the two sides did not handle the same rows and values"));
    return same;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

} // namespace bench
