#pragma once

#include <QFont>
#include <QHash>
#include <QSize>
#include <QString>
#include <QTextOption>

#include <functional>
#include <memory>

class QPainter;
class QStyle;
class QStyleOptionViewItem;
class QTextLayout;
class QWidget;

// The style that draws a view's cell: its view's, else the application's.
QStyle *cellStyle(const QStyleOptionViewItem &option);

// Text of item view cells laid out once and drawn from that layout while the cell's text, font,
// width and options stay the same. The style's own item drawing lays a cell's text out several
// times for every paint, and measuring once more, which is most of what a grid costs to show.
// Only plain text cells are taken: a check box, a picture, focus, editing, a cut (elided) text or
// a style sheet is left to the style, so what is drawn stays what the style draws.
class CellTextCache {
public:
    CellTextCache();
    ~CellTextCache();
    CellTextCache(const CellTextCache &) = delete;
    CellTextCache &operator=(const CellTextCache &) = delete;

    // Draws the cell as the style's item drawing would (background, selection, text); false
    // when the cell is not a plain one or its text would be cut, with nothing drawn.
    bool paint(QPainter *painter, const QStyleOptionViewItem &option, quint64 cell);
    // The style's size hint of the cell (`measure` asks the style): a plain cell is measured on
    // the layout its paint draws, plus what the style adds around a text, asked once per style,
    // font and options.
    QSize sizeHint(const QStyleOptionViewItem &option, quint64 cell, const std::function<QSize()> &measure);
    // The width QFontMetrics::horizontalAdvance gives the cell's text, measured on the layout its
    // paint then draws: one shaping of the text for both. -1 when the cell is not a plain line
    // laid out from the left, or ends in a space or holds a tab (which a line measures otherwise).
    int lineWidth(const QStyleOptionViewItem &option, quint64 cell);
    void clear();

    static quint64 cellKey(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

private:
    struct Layout;
    // What the style adds around a text of a plain cell.
    struct Frame {
        const void *style = nullptr;
        QFont font;
        int features = 0;
        int margin = 0;
        QSize extra;
        bool valid = false;
    };
    Layout &layoutFor(const QStyleOptionViewItem &option, int width, quint64 cell);
    QSize textSize(const Layout &layout, int margin) const;

    QHash<quint64, std::shared_ptr<Layout>> m_layouts;
    Frame m_frame;
};
