#pragma once

#include "report/Report.h"

// The two faces the program printouts set their text in.
inline report::Font timesFont(double pt, bool bold = false, bool italic = false)
{
    report::Font f;
    f.family = QStringLiteral("Times New Roman");
    f.pt = pt;
    f.bold = bold;
    f.italic = italic;
    return f;
}

inline report::Font arialFont(double pt = 10, bool bold = false, bool italic = false)
{
    report::Font f;
    f.pt = pt;
    f.bold = bold;
    f.italic = italic;
    return f;
}
