#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace bench {

// What one run of one side reports: the wall-clock time of the timed part only (setting up a
// fresh base, attaching and detaching stay outside), the rows it handled and a checksum of
// the values, so that both sides can be seen to have done the same work.
struct RunResult {
    qint64 nanos = 0;
    qint64 rows = 0;
    quint64 checksum = 0;
};

using Side = std::function<RunResult()>;

struct Comparison {
    QString name;
    QString rowsText; // what a row is, for the heading
    Side layer;
    Side bare;
    int runsFactor = 1;         // short runs are repeated more often, to steady their median
    bool informational = false; // a figure beside the goal, not judged against it
    qint64 baseRows = 0;        // rows of the base the screen reads from, for the cost per base row; 0: none
};

struct Settings {
    int runs = 3;      // timed runs per side, after one warm-up run of each
    double goal = 0.9; // layer / bare
};

// Warms up each side once, then runs both sides `runs` times (made even, so that each side goes
// first equally often: the first of a pair runs measurably slower), alternating which goes first,
// and prints the best and the median rows per second of each side and their ratios.
// Returns false when the two sides disagree on rows or checksum.
bool compare(const Comparison &c, const Settings &s);

// Wall clock of a single piece of work, for steps without a baseline (the generator).
qint64 timeNanos(const std::function<void()> &work);

void print(const QString &line);

// The middle value, or the mean of the two middle ones; 0 for none.
double median(std::vector<double> v);

} // namespace bench
