#pragma once

#include <QString>

// A column the grid's rows are ordered by, and its direction.
struct GridSortMarker {
    QString field;
    bool descending = false;
    bool operator==(const GridSortMarker &o) const { return field == o.field && descending == o.descending; }
};
