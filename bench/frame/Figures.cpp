#include "Figures.h"

#include "Harness.h"

#include <algorithm>
#include <vector>

namespace benchframe {

using bench::print;

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

QString ms(double millis)
{
    return QString::number(millis, 'f', 2).rightJustified(8) + QStringLiteral(" ms");
}

TimeResult compareTimes(const TimeComparison &c)
{
    TimeResult r;
    print(QStringLiteral("%1: %2").arg(c.name, c.unit));
    print(QStringLiteral("  %1 against %2").arg(c.ours, c.baseline));

    // The warm-up brings the programs, libraries and files into the OS cache; not counted.
    if (c.measured() < 0 || c.bare() < 0)
        return r;

    std::vector<double> ours, bare, paired;
    for (int i = 0; i < c.runs; ++i) {
        qint64 a, b;
        if (i % 2 == 0) {
            a = c.measured();
            b = a < 0 ? -1 : c.bare();
        } else {
            b = c.bare();
            a = b < 0 ? -1 : c.measured();
        }
        if (a < 0 || b < 0)
            return r;
        ours.push_back(a / 1e6);
        bare.push_back(b / 1e6);
        paired.push_back(b > 0 ? double(a) / double(b) : 0.0);
        print(QStringLiteral("  run %1 (%2 first)  ours %3  baseline %4  ratio %5")
                  .arg(i + 1, 2)
                  .arg(i % 2 == 0 ? QStringLiteral("ours    ") : QStringLiteral("baseline"))
                  .arg(ms(ours.back()), ms(bare.back()))
                  .arg(paired.back(), 0, 'f', 3));
    }

    r.ok = true;
    r.medianOurs = median(ours);
    r.medianBare = median(bare);
    // Both sides of one run ran back to back under the same load of the machine: the median
    // of those ratios is the steadiest figure on a shared machine.
    r.ratio = median(paired);
    r.goalMet = r.ratio <= c.goal;
    const double bestOurs = *std::min_element(ours.begin(), ours.end());
    const double bestBare = *std::min_element(bare.begin(), bare.end());
    print(QStringLiteral("  ours      best %1  median %2").arg(ms(bestOurs), ms(r.medianOurs)));
    print(QStringLiteral("  baseline  best %1  median %2").arg(ms(bestBare), ms(r.medianBare)));
    print(QStringLiteral("  ratio ours/baseline  %1 (median of the runs' ratios)  best/best %2  median/median %3"
                         "  (goal <= %4)%5")
              .arg(r.ratio, 0, 'f', 3)
              .arg(bestBare > 0 ? bestOurs / bestBare : 0.0, 0, 'f', 3)
              .arg(r.medianBare > 0 ? r.medianOurs / r.medianBare : 0.0, 0, 'f', 3)
              .arg(c.goal, 0, 'f', 2)
              .arg(r.goalMet ? QStringLiteral("  goal met") : QStringLiteral("  ABOVE GOAL")));
    return r;
}

} // namespace benchframe
