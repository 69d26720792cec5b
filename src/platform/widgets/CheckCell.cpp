/*
 * Draws cells holding a bare check box by copying a pixmap the style rendered earlier for the same
 * look. Each paint first tests that the cell qualifies, then builds a key from the option, ground
 * and pixel ratio and looks it up. A miss renders row panel and item into a new picture and stores
 * it; hit or miss, the picture is then drawn at the cell's corner. A false return comes before any
 * drawing, so the caller can still draw the cell another way.
 */
#include "widgets/CheckCell.h"

#include "widgets/CellText.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace {

// Looks kept before the cache starts over: states times check states times a few sizes.
constexpr int kMaxPictures = 64;

bool isBareCheck(const QStyleOptionViewItem &o)
{
    using F = QStyleOptionViewItem;
    // The key holds just the brush's style and colour, which cannot tell two gradients or textures
    // apart, so those brushes are turned down.
    const Qt::BrushStyle brush = o.backgroundBrush.style();
    return (o.features & F::HasCheckIndicator) && !(o.features & F::HasDecoration) && o.text.isEmpty()
           && !(o.state & (QStyle::State_HasFocus | QStyle::State_Editing))
           && (brush == Qt::NoBrush || brush == Qt::SolidPattern) && !o.rect.isEmpty()
           && !cellStyle(o)->inherits("QStyleSheetStyle");
}

CheckCellCache::Look lookOf(const QStyleOptionViewItem &o, const QColor &ground, qreal ratio)
{
    CheckCellCache::Look l;
    l.style = cellStyle(o);
    l.size = o.rect.size();
    l.state = int(o.state);
    l.checkState = int(o.checkState);
    l.features = int(o.features);
    l.direction = int(o.direction);
    l.position = int(o.viewItemPosition);
    l.displayAlignment = int(o.displayAlignment);
    l.decorationAlignment = int(o.decorationAlignment);
    l.brushStyle = int(o.backgroundBrush.style());
    l.decorationSelected = o.showDecorationSelected;
    // Equal palettes built separately may have different keys; that costs an extra picture, not a
    // wrong one.
    l.palette = o.palette.cacheKey();
    l.brush = quint64(o.backgroundBrush.color().rgba64());
    l.ground = quint64(ground.rgba64());
    l.ratio = ratio;
    l.font = o.font;
    return l;
}

} // namespace

bool CheckCellCache::Look::operator==(const Look &o) const
{
    return style == o.style && size == o.size && state == o.state && checkState == o.checkState
           && features == o.features && direction == o.direction && position == o.position
           && displayAlignment == o.displayAlignment && decorationAlignment == o.decorationAlignment
           && brushStyle == o.brushStyle && decorationSelected == o.decorationSelected && palette == o.palette
           && brush == o.brush && ground == o.ground && ratio == o.ratio && font == o.font;
}

// Position, alignments, brush style, decoration flag and ratio are left out: looks differing just
// there share a hash and operator== separates them.
size_t qHash(const CheckCellCache::Look &l, size_t seed)
{
    return qHashMulti(seed, l.style, l.size.width(), l.size.height(), l.state, l.checkState, l.features, l.direction,
                      l.palette, l.brush, l.ground, l.font);
}

bool CheckCellCache::paint(QPainter *painter, const QStyleOptionViewItem &option, const QColor &ground)
{
    // The picture covers what lies beneath, so its ground must be opaque; it is rendered for an
    // unscaled, unmoved painter.
    if (!isBareCheck(option) || !ground.isValid() || ground.alpha() != 255 || !painter->transform().isIdentity())
        return false;
    const qreal ratio = painter->device()->devicePixelRatio();
    const Look key = lookOf(option, ground, ratio);
    auto it = m_pictures.constFind(key);
    if (it == m_pictures.cend()) {
        if (m_pictures.size() >= kMaxPictures)
            m_pictures.clear();
        // Device pixels: a 20 by 20 cell at ratio 1.5 gets a 30 by 30 pixmap.
        QPixmap picture(option.rect.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(ground);
        QStyleOptionViewItem o = option;
        // Drawn from the origin, so one picture serves equal cells anywhere in the view.
        o.rect = QRect(QPoint(0, 0), option.rect.size());
        QPainter p(&picture);
        // The view's row panel under the cell, then the cell as the style draws it.
        QStyle *style = cellStyle(option);
        style->drawPrimitive(QStyle::PE_PanelItemViewRow, &o, &p, option.widget);
        style->drawControl(QStyle::CE_ItemViewItem, &o, &p, option.widget);
        p.end();
        it = m_pictures.insert(key, picture);
    }
    painter->drawPixmap(option.rect.topLeft(), *it);
    return true;
}
