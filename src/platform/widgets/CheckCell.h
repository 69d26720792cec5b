#pragma once

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QRgba64>
#include <QSize>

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

    // Everything the drawing of a cell reads from its option, its ground and the device.
    struct Look {
        const void *style = nullptr;
        QSize size;
        int state = 0, checkState = 0, features = 0, direction = 0, position = 0;
        int displayAlignment = 0, decorationAlignment = 0, brushStyle = 0;
        bool decorationSelected = false;
        qint64 palette = 0;
        quint64 brush = 0, ground = 0;
        qreal ratio = 1;
        QFont font;
        bool operator==(const Look &o) const;
    };

private:
    QHash<Look, QPixmap> m_pictures;
};

size_t qHash(const CheckCellCache::Look &look, size_t seed = 0);
