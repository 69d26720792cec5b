#pragma once

#include <QHash>
#include <QPixmap>

class QColor;
class QPainter;
class QStyleOptionViewItem;

// Cells that show a check box and nothing else, drawn from a picture the style painted once per
// look: the style draws the box anew for every cell of every paint, gradient, frame and mark.
// A picture holds the row's ground as the view paints it under the cell, so it is put down as
// is, over what the view painted there.
class CheckCellCache {
public:
    // Draws the cell as the view and the style would over `ground`, the colour the view's
    // viewport is filled with; false, with nothing drawn, when the cell is not a bare check box.
    bool paint(QPainter *painter, const QStyleOptionViewItem &option, const QColor &ground);
    void clear() { m_pictures.clear(); }

private:
    QHash<QByteArray, QPixmap> m_pictures;
};
