#pragma once

// Private to the data grid: where a cell's buttons and text sit, and when a stored value is the
// one a pick list or a check box names. The grid, its delegate and its model measure alike.

#include "widgets/GridColumn.h"

#include <QRect>
#include <QVariant>

namespace grid {

constexpr int kButtonWidth = 18;

inline bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool ok1 = false, ok2 = false;
    const double x = a.toDouble(&ok1), y = b.toDouble(&ok2);
    if (ok1 && ok2 && a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString)
        return x == y;
    if (ok1 && ok2)
        return x == y;
    return a.toString() == b.toString();
}

inline QRect buttonRectIn(const QRect &cell, const GridColumn &c, int i)
{
    const int n = static_cast<int>(c.buttons().size());
    const int h = qMin(cell.height() - 2, 20);
    const int y = cell.top() + (cell.height() - h) / 2;
    const int left = c.buttonsOnLeft() ? cell.left() + 1 : cell.right() - n * kButtonWidth;
    return QRect(left + i * kButtonWidth, y, kButtonWidth, h);
}

inline QRect textRectIn(const QRect &cell, const GridColumn *c)
{
    if (!c || c->buttons().isEmpty())
        return cell;
    QRect r = cell;
    const int w = static_cast<int>(c->buttons().size()) * kButtonWidth + 1;
    if (c->buttonsOnLeft())
        r.setLeft(r.left() + w);
    else
        r.setRight(r.right() - w);
    return r;
}

} // namespace grid
