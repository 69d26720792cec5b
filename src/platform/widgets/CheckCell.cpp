#include "widgets/CheckCell.h"

#include <QApplication>
#include <QDataStream>
#include <QIODevice>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace {

// Looks kept before the cache starts over: states times check states times a few sizes.
constexpr int kMaxPictures = 64;

QStyle *styleOf(const QStyleOptionViewItem &o)
{
    return o.widget ? o.widget->style() : QApplication::style();
}

bool isBareCheck(const QStyleOptionViewItem &o)
{
    using F = QStyleOptionViewItem;
    const Qt::BrushStyle brush = o.backgroundBrush.style();
    return (o.features & F::HasCheckIndicator) && !(o.features & F::HasDecoration) && o.text.isEmpty()
        && !(o.state & (QStyle::State_HasFocus | QStyle::State_Editing))
        && (brush == Qt::NoBrush || brush == Qt::SolidPattern) && !o.rect.isEmpty()
        && !styleOf(o)->inherits("QStyleSheetStyle");
}

// Everything the drawing of the cell reads from its option, its ground and the device.
QByteArray lookOf(const QStyleOptionViewItem &o, const QColor &ground, qreal ratio)
{
    QByteArray key;
    QDataStream s(&key, QIODevice::WriteOnly);
    s << quintptr(styleOf(o)) << o.rect.size() << int(o.state) << int(o.checkState) << int(o.features)
      << int(o.direction) << o.palette.cacheKey() << quint64(o.backgroundBrush.color().rgba64())
      << int(o.backgroundBrush.style()) << quint64(ground.rgba64()) << int(o.displayAlignment)
      << int(o.decorationAlignment) << o.font.key() << int(o.viewItemPosition) << o.showDecorationSelected << ratio;
    return key;
}

} // namespace

bool CheckCellCache::paint(QPainter *painter, const QStyleOptionViewItem &option, const QColor &ground)
{
    if (!isBareCheck(option) || !ground.isValid() || ground.alpha() != 255 || !painter->transform().isIdentity())
        return false;
    const qreal ratio = painter->device()->devicePixelRatio();
    const QByteArray key = lookOf(option, ground, ratio);
    auto it = m_pictures.constFind(key);
    if (it == m_pictures.cend()) {
        if (m_pictures.size() >= kMaxPictures)
            m_pictures.clear();
        QPixmap picture(option.rect.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(ground);
        QStyleOptionViewItem o = option;
        o.rect = QRect(QPoint(0, 0), option.rect.size());
        QPainter p(&picture);
        // The view's row panel under the cell, then the cell as the style draws it.
        QStyle *style = styleOf(option);
        style->drawPrimitive(QStyle::PE_PanelItemViewRow, &o, &p, option.widget);
        style->drawControl(QStyle::CE_ItemViewItem, &o, &p, option.widget);
        p.end();
        it = m_pictures.insert(key, picture);
    }
    painter->drawPixmap(option.rect.topLeft(), *it);
    return true;
}
