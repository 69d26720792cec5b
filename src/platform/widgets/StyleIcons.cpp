/*
 * Supplies icons for buttons and forms, each built once and then handed out again. standardIcon()
 * takes an icon from the style, passes it through fadedWhenDisabled() and caches it per style,
 * icon and layout direction; documentIcon() goes through the same cache. pictureIcon() paints its
 * own picture at first use, so the QGuiApplication must exist by then.
 */
#include "widgets/StyleIcons.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

namespace {

// The icon with its disabled forms a third as opaque as the style's greyed ones.
QIcon fadedWhenDisabled(const QIcon &icon)
{
    if (icon.isNull())
        return icon;
    QList<QSize> sizes = icon.availableSizes();
    // An icon that lists no sizes of its own is asked for three usual ones.
    if (sizes.isEmpty())
        sizes = {QSize(16, 16), QSize(24, 24), QSize(32, 32)};
    QIcon out;
    for (const QSize &size : std::as_const(sizes)) {
        const QPixmap normal = icon.pixmap(size, 1.0, QIcon::Normal);
        const QPixmap grey = icon.pixmap(size, 1.0, QIcon::Disabled);
        if (normal.isNull())
            continue;
        QPixmap faded(grey.size());
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        p.setOpacity(0.35);
        p.drawPixmap(0, 0, grey);
        p.end();
        out.addPixmap(normal, QIcon::Normal);
        out.addPixmap(faded, QIcon::Disabled);
    }
    // With no pixmap at any size the icon is returned unfaded rather than empty.
    return out.isNull() ? icon : out;
}

} // namespace

QIcon standardIcon(const QStyle *style, QStyle::StandardPixmap which, const QWidget *widget)
{
    // Keyed by the style's address: a style's entries go with it, before another can take its place.
    static QHash<const QStyle *, QHash<int, QIcon>> cache;
    const Qt::LayoutDirection direction = widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
    // The low bit holds the direction: a pixmap numbered 5 gives 10 left to right and 11 right to
    // left.
    const int key = int(which) * 2 + (direction == Qt::RightToLeft ? 1 : 0);
    auto styleIt = cache.find(style);
    if (styleIt == cache.end()) {
        // Connected only when the style gets its first entry, so once for each style.
        QObject::connect(style, &QObject::destroyed, [style] { cache.remove(style); });
        styleIt = cache.insert(style, {});
    }
    auto it = styleIt->find(key);
    if (it == styleIt->end())
        it = styleIt->insert(key, fadedWhenDisabled(style->standardIcon(which, nullptr, widget)));
    return *it;
}

QIcon documentIcon(const QStyle *style)
{
    return standardIcon(style, QStyle::SP_FileDialogContentsView);
}

QIcon pictureIcon()
{
    static const QIcon icon = [] {
        QIcon out;
        for (int size : {16, 32}) {
            QPixmap pm(size, size);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            // All shapes are given on a 16 by 16 grid; for the 32 pixel picture the scale is 2, so
            // the frame's left edge at 1.5 falls on 3.
            p.scale(size / 16.0, size / 16.0);
            const QRectF frame(1.5, 2.5, 13, 11);
            p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
            p.setBrush(QColor(0xcf, 0xe8, 0xff));
            p.drawRect(frame);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xf0, 0xb0, 0x20));
            p.drawEllipse(QPointF(11, 5.8), 1.7, 1.7);
            QPainterPath hill;
            hill.moveTo(2, 13);
            hill.lineTo(6, 7.5);
            hill.lineTo(9, 11);
            hill.lineTo(11, 9);
            hill.lineTo(14, 13);
            hill.closeSubpath();
            p.setBrush(QColor(0x3a, 0x8a, 0x3a));
            p.drawPath(hill);
            p.end();
            out.addPixmap(pm);
        }
        return out;
    }();
    return icon;
}
