#pragma once

#include "data/Dataset.h"
#include "widgets/GridColumn.h"
#include "widgets/GridSortMarker.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>

// What the grid's parts read of the grid: its dataset, its columns and its settings. The grid
// owns and changes it; each part is handed it when it is built and reads it when it paints or
// answers, so nothing is copied into the parts when a setting changes.
struct GridState {
    QPointer<Dataset> ds;
    std::deque<std::unique_ptr<GridColumn>> columns;
    std::function<bool(int row)> lockRule;
    QSet<quint64> marks; // row ids of the marked rows
    QList<GridSortMarker> markers;
    QString emptyText;
    QPointer<QWidget> editor; // the cell editor open, set by the delegate
    int rowLines = 1;
    bool autoHeight = false;
    bool inPlace = false; // cells of the edited row can be typed into
    bool marksEnabled = false;

    int columnCount() const { return static_cast<int>(columns.size()); }
    GridColumn *columnAt(int i) const { return i >= 0 && i < columnCount() ? columns[i].get() : nullptr; }
    // Cells show several lines of text, aligned to the top.
    bool wrapsText() const { return rowLines > 1 || autoHeight; }
    bool isRowLocked(int row) const { return lockRule && ds && row >= 0 && row < ds->rowCount() && lockRule(row); }
    bool isRowMarked(int row) const { return ds && !marks.isEmpty() && marks.contains(ds->rowId(row)); }
};
