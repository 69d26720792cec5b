#include "widgets/StyleIcons.h"

#include <QGuiApplication>
#include <QHash>
#include <QWidget>

QIcon standardIcon(const QStyle *style, QStyle::StandardPixmap which, const QWidget *widget)
{
    // Keyed by the style's address: a style's entries go with it, before another can take its place.
    static QHash<const QStyle *, QHash<int, QIcon>> cache;
    const Qt::LayoutDirection direction = widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
    const int key = int(which) * 2 + (direction == Qt::RightToLeft ? 1 : 0);
    auto styleIt = cache.find(style);
    if (styleIt == cache.end()) {
        QObject::connect(style, &QObject::destroyed, [style] { cache.remove(style); });
        styleIt = cache.insert(style, {});
    }
    auto it = styleIt->find(key);
    if (it == styleIt->end())
        it = styleIt->insert(key, style->standardIcon(which, nullptr, widget));
    return *it;
}
