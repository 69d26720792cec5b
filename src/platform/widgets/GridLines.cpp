/*
 * Draws a table view's grid lines over the region just painted. Each dirty rectangle is cut to the
 * cells' extent and its edges are turned into ranges of visual indexes. Visible rows then get a
 * line along their bottom edge and visible columns one along their trailing edge. A leading line
 * at the top or side is added only when that header is hidden and the style asks for it.
 */
#include "widgets/GridLines.h"

#include <QHeaderView>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QTableView>

namespace {

// A line the view draws from (x1, y1) to (x2, y2), both ends included.
void line(QPainter *p, int x1, int y1, int x2, int y2, const QColor &c)
{
    // QRect built from two points includes both corners, so (5, 0) to (5, 9) fills 1 by 10 pixels.
    p->fillRect(QRect(QPoint(qMin(x1, x2), qMin(y1, y2)), QPoint(qMax(x1, x2), qMax(y1, y2))), c);
}

} // namespace

void paintGridLines(const QTableView *view, QPainter *painter, const QRegion &region, int gridColour)
{
    const QHeaderView *vh = view->verticalHeader();
    const QHeaderView *hh = view->horizontalHeader();
    if (hh->count() == 0 || vh->count() == 0 || !view->itemDelegate())
        return;
    const QColor colour = QColor::fromRgba(static_cast<QRgb>(gridColour));
    const bool rtl = view->isRightToLeft();
    const int gridSize = 1;
    // The same walk as the view's own: each dirty rectangle cut to the cells' extent, the lines
    // of its visible rows and columns across it.
    const int x = hh->length() - hh->offset() - (rtl ? 0 : 1);
    // Last pixel of the last row in viewport coordinates: 200 pixels of rows scrolled by 50 give
    // 200 - 50 - 1 = 149.
    const int y = vh->length() - vh->offset() - 1;
    const bool drawWhenHidden = view->style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, nullptr, view);
    for (QRect dirty : region) {
        dirty.setBottom(qMin(dirty.bottom(), y));
        if (rtl)
            dirty.setLeft(qMax(dirty.left(), view->viewport()->width() - x));
        else
            dirty.setRight(qMin(dirty.right(), x));
        // A rectangle wholly beyond the cells comes out inverted by the cut and has nothing to
        // draw.
        if (!dirty.isValid())
            continue;
        int left = hh->visualIndexAt(dirty.left());
        int right = hh->visualIndexAt(dirty.right());
        // Right to left, the left edge holds the higher visual index; the column loop needs left
        // <= right.
        if (rtl)
            qSwap(left, right);
        if (left == -1)
            left = 0;
        if (right == -1)
            right = hh->count() - 1;
        int bottom = vh->visualIndexAt(dirty.bottom());
        if (bottom == -1)
            bottom = vh->count() - 1;
        const int top = vh->visualIndexAt(dirty.top());
        if (top == -1 || top > bottom)
            continue;
        while (bottom > 0 && vh->isSectionHidden(vh->logicalIndex(bottom)))
            --bottom;
        for (int v = top; v <= bottom; ++v) {
            // The loop runs in screen order, while positions and sizes are asked by logical index;
            // the two differ once sections are moved.
            const int row = vh->logicalIndex(v);
            if (vh->isSectionHidden(row))
                continue;
            // A row at 40 with height 20 gets its line at 59, its own last pixel.
            const int lineY = view->rowViewportPosition(row) + view->rowHeight(row) - gridSize;
            line(painter, dirty.left(), lineY, dirty.right(), lineY, colour);
        }
        for (int h = left; h <= right; ++h) {
            const int col = hh->logicalIndex(h);
            if (hh->isSectionHidden(col))
                continue;
            int colX = view->columnViewportPosition(col);
            // Right to left, the trailing edge is the column's left pixel, so the position is used
            // as it is.
            if (!rtl)
                colX += view->columnWidth(col) - gridSize;
            line(painter, colX, dirty.top(), colX, dirty.bottom(), colour);
        }
        if (drawWhenHidden && hh->isHidden()) {
            const int row = vh->logicalIndex(top);
            if (!vh->isSectionHidden(row)) {
                const int rowY = view->rowViewportPosition(row);
                // Drawn only when the row starts exactly at the rectangle's top; a row cut by that
                // edge has its top outside the rectangle.
                if (rowY == dirty.top())
                    line(painter, dirty.left(), rowY, dirty.right(), rowY, colour);
            }
        }
        if (drawWhenHidden && vh->isHidden()) {
            const int col = hh->logicalIndex(left);
            if (!hh->isSectionHidden(col)) {
                int colX = view->columnViewportPosition(col);
                if (rtl)
                    colX += view->columnWidth(left) - 1;
                if ((!rtl && colX == dirty.left()) || (rtl && colX == dirty.right()))
                    line(painter, colX, dirty.top(), colX, dirty.bottom(), colour);
            }
        }
    }
}
