#pragma once

#include "Harness.h"

#include <QString>

#include <functional>

namespace benchframe {

// One timed run of one side: nanoseconds per unit of work (one start, one connection), or
// a negative value when the side failed (it has said why).
using TimedSide = std::function<qint64()>;

struct TimeComparison {
    QString name;
    QString unit;     // what one figure is the time of
    QString ours;     // label of the measured side
    QString baseline; // label of the baseline
    TimedSide measured;
    TimedSide bare;
    int runs = 3;      // timed runs per side, after one warm-up run of each
    double goal = 1.5; // measured / baseline, at most
    // A second baseline run in the same rounds, whose ratio is only printed; unset: none.
    TimedSide other;
    QString otherLabel;
};

struct TimeResult {
    bool ok = false;       // every run of both sides succeeded
    double medianOurs = 0; // ms
    double medianBare = 0; // ms
    double ratio = 0;      // median of the runs' ratios
    bool goalMet = false;
};

// Warms up each side once, then runs them `runs` times, alternating which goes first (the
// order reversed every other run), and prints every run, the best and the median time of each
// side and the ratios.
TimeResult compareTimes(const TimeComparison &c);

using bench::median;
QString ms(double millis);

} // namespace benchframe
