/*
 * Runs the sides of a comparison in alternating order, prints each round and reduces the times to
 * medians and a ratio judged against the goal. The sides are opaque callbacks returning
 * nanoseconds; a negative value from one of them ends the comparison with ok still false.
 */
#include "Figures.h"

#include "Harness.h"

#include <algorithm>
#include <vector>

namespace benchframe {

using bench::print;

// Pads the number to 8 characters so the columns line up: 12.3 gives three spaces and "12.30 ms".
// Longer numbers are not cut.
QString ms(double millis)
{
    return QString::number(millis, 'f', 2).rightJustified(8) + QStringLiteral(" ms");
}

TimeResult compareTimes(const TimeComparison &c)
{
    TimeResult r;
    print(QStringLiteral("%1: %2").arg(c.name, c.unit));
    print(QStringLiteral("  %1 against %2").arg(c.ours, c.baseline));

    // An unset std::function converts to false, which is how the optional third side is left out.
    const bool withOther = bool(c.other);
    if (withOther)
        print(QStringLiteral("  and, for information, against %1").arg(c.otherLabel));

    // The warm-up brings the programs, libraries and files into the OS cache; not counted.
    if (c.measured() < 0 || c.bare() < 0 || (withOther && c.other() < 0))
        return r;

    std::vector<double> ours, bare, other, paired, pairedOther;
    for (int i = 0; i < c.runs; ++i) {
        qint64 a = 0, b = 0, o = 0;
        // Every other run in the reverse order, so no side always follows the same one.
        const TimedSide *order[] = {&c.measured, &c.bare, withOther ? &c.other : nullptr};
        // Parallel to order: the same index picks a side and the variable its time goes to.
        qint64 *out[] = {&a, &b, &o};
        for (int k = 0; k < 3; ++k) {
            // Even rounds visit slots 0, 1, 2 and odd ones 2, 1, 0. Without a third side slot 2 is
            // null and skipped, leaving ours, baseline and then baseline, ours.
            const int at = i % 2 == 0 ? k : 2 - k;
            if (!order[at])
                continue;
            *out[at] = (*order[at])();
            if (*out[at] < 0)
                return r;
        }
        // Stored only once the whole round has succeeded, so equal indexes in the vectors belong
        // to the same round.
        ours.push_back(a / 1e6);
        bare.push_back(b / 1e6);
        // A zero time gives ratio 0 instead of a division by zero.
        paired.push_back(b > 0 ? double(a) / double(b) : 0.0);
        QString line = QStringLiteral("  run %1 (%2 first)  ours %3  baseline %4  ratio %5")
                           .arg(i + 1, 2)
                           .arg(i % 2 == 0  ? QStringLiteral("ours    ")
                                : withOther ? QStringLiteral("other   ")
                                            : QStringLiteral("baseline"))
                           .arg(ms(ours.back()), ms(bare.back()))
                           .arg(paired.back(), 0, 'f', 3);
        if (withOther) {
            other.push_back(o / 1e6);
            pairedOther.push_back(o > 0 ? double(a) / double(o) : 0.0);
            line += QStringLiteral("  other %1  ratio %2").arg(ms(other.back())).arg(pairedOther.back(), 0, 'f', 3);
        }
        print(line);
    }

    r.ok = true;
    r.medianOurs = median(ours);
    r.medianBare = median(bare);
    // Both sides of one run ran back to back under the same load of the machine: the median
    // of those ratios is the steadiest figure on a shared machine.
    r.ratio = median(paired);
    // A ratio equal to the goal still meets it.
    r.goalMet = r.ratio <= c.goal;
    // Dereferencing the minimum needs at least one timed run.
    const double bestOurs = *std::min_element(ours.begin(), ours.end());
    const double bestBare = *std::min_element(bare.begin(), bare.end());
    print(QStringLiteral("  ours      best %1  median %2").arg(ms(bestOurs), ms(r.medianOurs)));
    print(QStringLiteral("  baseline  best %1  median %2").arg(ms(bestBare), ms(r.medianBare)));
    // Only the first ratio decides the goal. The figures can differ: ours 4, 6, 9 against baseline
    // 2, 6, 6 gives paired ratios 2, 1, 1.5 with median 1.5, while median/median is 6/6 = 1.
    print(QStringLiteral("  ratio ours/baseline  %1 (median of the runs' ratios)  best/best %2  median/median %3"
                         "  (goal <= %4)%5")
              .arg(r.ratio, 0, 'f', 3)
              .arg(bestBare > 0 ? bestOurs / bestBare : 0.0, 0, 'f', 3)
              .arg(r.medianBare > 0 ? r.medianOurs / r.medianBare : 0.0, 0, 'f', 3)
              .arg(c.goal, 0, 'f', 2)
              .arg(r.goalMet ? QStringLiteral("  goal met") : QStringLiteral("  ABOVE GOAL")));
    if (withOther)
        print(QStringLiteral(
                  "  ratio ours/%1  %2 (median of the runs' ratios)  other median %3  (informational, no goal)")
                  .arg(c.otherLabel)
                  .arg(median(pairedOther), 0, 'f', 3)
                  .arg(ms(median(other))));
    return r;
}

} // namespace benchframe
