#pragma once

#include <QLocale>
#include <QString>

// The locale the programs write numbers and dates in, whatever the environment's: Russian
// (decimal comma), without group separators.
QLocale russianLocale();

// A number written for reading (windows, dialogs, printouts): v with `decimals` digits after the
// decimal comma ("0,50").
QString fixedNumberText(double v, int decimals);
// The same in its shortest form of at most `significant` significant digits, no trailing zeros
// ("0,5", "12").
QString numberText(double v, int significant = 15);
