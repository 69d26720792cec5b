#include "widgets/CellText.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>

#include <cmath>

namespace {

// Cells kept before the cache starts over: a few screens of a wide grid. Entries are checked
// against what they were laid out for, so starting over costs a layout per cell, nothing more.
constexpr int kMaxCells = 4096;

// Text only, laid out from the left as the style does it for a table's cells.
bool isPlainText(const QStyleOptionViewItem &o)
{
    using F = QStyleOptionViewItem;
    return (o.features & F::HasDisplay) && !(o.features & (F::HasCheckIndicator | F::HasDecoration))
           && !o.text.isEmpty() && o.decorationPosition == F::Left && o.showDecorationSelected
           && !cellStyle(o)->inherits("QStyleSheetStyle");
}

bool fromLeft(Qt::Alignment visual)
{
    return (visual & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify)) == Qt::AlignLeft;
}

int textMargin(const QStyleOptionViewItem &o)
{
    return cellStyle(o)->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, o.widget) + 1;
}

} // namespace

QStyle *cellStyle(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

struct CellTextCache::Layout {
    QString text;
    QFont font;
    int width = -1;
    bool wrap = false;
    Qt::Alignment alignment;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    // A line that neither wraps nor moves with the width it is given draws the same at any.
    bool anyWidth = false;
    QTextLayout layout;
    QSizeF size; // widest line, height of all lines
};

CellTextCache::CellTextCache() = default;
CellTextCache::~CellTextCache() = default;

void CellTextCache::clear()
{
    m_layouts.clear();
    m_frame = Frame();
}

CellTextCache::Layout &CellTextCache::layoutFor(const QStyleOptionViewItem &o, int width, quint64 cell)
{
    const bool wrap = o.features & QStyleOptionViewItem::WrapText;
    const Qt::Alignment alignment = QStyle::visualAlignment(o.direction, o.displayAlignment) & Qt::AlignHorizontal_Mask;
    if (m_layouts.size() > kMaxCells && !m_layouts.contains(cell))
        m_layouts.clear();
    const bool anyWidth = !wrap && fromLeft(alignment) && o.direction == Qt::LeftToRight;
    std::shared_ptr<Layout> &slot = m_layouts[cell];
    if (slot && (slot->width == width || (anyWidth && slot->anyWidth)) && slot->wrap == wrap
        && slot->alignment == alignment && slot->direction == o.direction && slot->text == o.text
        && slot->font == o.font)
        return *slot;
    if (!slot)
        slot = std::make_shared<Layout>();
    Layout &l = *slot;
    l.text = o.text;
    l.font = o.font;
    l.width = width;
    l.wrap = wrap;
    l.alignment = alignment;
    l.direction = o.direction;
    l.anyWidth = anyWidth;
    // As the style lays an item's text out: lines one under the other from the top.
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    option.setTextDirection(o.direction);
    option.setAlignment(alignment);
    l.layout.setText(o.text);
    l.layout.setFont(o.font);
    l.layout.setTextOption(option);
    // Keeps the shaped glyphs past endLayout: else every paint shapes the lines again.
    l.layout.setCacheEnabled(true);
    l.layout.beginLayout();
    qreal height = 0, widest = 0;
    for (QTextLine line = l.layout.createLine(); line.isValid(); line = l.layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = qMax(widest, line.naturalTextWidth());
    }
    l.layout.endLayout();
    l.size = QSizeF(widest, height);
    return l;
}

QSize CellTextCache::textSize(const Layout &l, int margin) const
{
    return QSize(int(std::ceil(l.size.width())) + 2 * margin, int(std::ceil(l.size.height())));
}

bool CellTextCache::paint(QPainter *painter, const QStyleOptionViewItem &o, quint64 cell)
{
    if (!isPlainText(o) || (o.state & (QStyle::State_HasFocus | QStyle::State_Editing)))
        return false;
    const QWidget *widget = o.widget;
    QStyle *style = cellStyle(o);
    const int margin = textMargin(o);
    const QRect textRect = o.rect.adjusted(margin, 0, -margin, 0);
    const int width = textRect.width();
    const Layout &l = layoutFor(o, width, cell);

    // Where the style puts the text, and whether it would cut any of it: then the style draws
    // the cell, with its own elision.
    const QRect layoutRect = QStyle::alignedRect(Qt::LayoutDirectionAuto, o.displayAlignment,
                                                 l.layout.boundingRect().size().toSize(), textRect);
    if (layoutRect.top() < textRect.top())
        return false;
    const bool vCentre = o.displayAlignment.testFlag(Qt::AlignVCenter);
    const int lines = l.layout.lineCount();
    qreal height = 0;
    for (int i = 0; i < lines; ++i) {
        const QTextLine line = l.layout.lineAt(i);
        height += line.height();
        if (line.naturalTextWidth() > width)
            return false;
        if (i + 1 == lines)
            break;
        const int nextHalf = int(height + l.layout.lineAt(i + 1).height() / 2);
        if (nextHalf + layoutRect.top() > textRect.height() + textRect.top()
            || height + layoutRect.top() >= textRect.bottom()
            || (vCentre && height + line.height() > textRect.height()))
            return false;
    }

    painter->save();
    painter->setClipRect(o.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &o, painter, widget);
    QPalette::ColorGroup group = o.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(o.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->setPen(
        o.palette.color(group, o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    l.layout.draw(painter, QPointF(textRect.x(), layoutRect.top()));
    painter->restore();
    return true;
}

int CellTextCache::lineWidth(const QStyleOptionViewItem &o, quint64 cell)
{
    if (!isPlainText(o) || (o.features & QStyleOptionViewItem::WrapText) || o.direction != Qt::LeftToRight
        || !fromLeft(QStyle::visualAlignment(o.direction, o.displayAlignment)) || o.text.back().isSpace()
        || o.text.contains(QLatin1Char('\t')))
        return -1;
    const Layout &l = layoutFor(o, o.rect.width() - 2 * textMargin(o), cell);
    if (l.layout.lineCount() != 1)
        return -1;
    // The advances, without the overhang of the last glyph a line's natural width takes in,
    // rounded as the font metrics round them.
    return qRound(l.layout.lineAt(0).horizontalAdvance());
}

QSize CellTextCache::sizeHint(const QStyleOptionViewItem &o, quint64 cell, const std::function<QSize()> &measure)
{
    if (!isPlainText(o))
        return measure();
    const int margin = textMargin(o);
    const Layout &l = layoutFor(o, o.rect.width() - 2 * margin, cell);
    const QSize text = textSize(l, margin);
    Frame &f = m_frame;
    const QStyle *style = cellStyle(o);
    const int features = int(o.features);
    if (!f.valid || f.style != style || f.features != features || f.margin != margin || f.font != o.font) {
        f.style = style;
        f.features = features;
        f.margin = margin;
        f.font = o.font;
        f.extra = measure() - text;
        f.valid = true;
        return text + f.extra;
    }
    return text + f.extra;
}
