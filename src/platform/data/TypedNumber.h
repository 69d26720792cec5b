#pragma once

#include <QString>

#include <optional>

// A fractional number as a user typed it, the same in every locale: blanks and control characters
// trimmed at both ends, the first comma read as the decimal point; a sign and an exponent may
// come, nothing else (no group separators, no "nan" or "inf"). Empty or unreadable: nothing.
std::optional<double> readTypedNumber(const QString &text);

// A number shown for typing over: the program's locale without group separators, the shortest
// text that reads back as the same value, in plain digits unless they run long.
QString typedNumberText(double value);

// Refuses a text that does not read as a number; `field` is the caption the user sees.
QString unreadableNumberText(const QString &text, const QString &field);
