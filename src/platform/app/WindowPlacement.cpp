#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

namespace app {

namespace {

// The frame a window manager puts around a window; before its first show a window has none yet,
// so its opener's, which the same manager framed, stands for it.
QMargins frameOf(const QWidget *w)
{
    const QRect outer = w->frameGeometry();
    const QRect inner = w->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

int within(int start, int length, int areaStart, int areaLength)
{
    // A window longer than the area starts at its start: its title and first controls stay reachable.
    return qMax(areaStart, qMin(start, areaStart + areaLength - length));
}

} // namespace

QRect placeWindow(QWidget *window, bool keepPosition)
{
    QWidget *opener = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (opener && (!opener->isVisible() || opener->isMinimized()))
        opener = nullptr;
    QScreen *screen = nullptr;
    if (keepPosition)
        screen = QGuiApplication::screenAt(window->geometry().center());
    else if (opener)
        screen = opener->screen();
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(window->pos(), window->size());
    const QRect area = screen->availableGeometry();
    const QMargins frame = window->isVisible() ? frameOf(window) : opener ? frameOf(opener) : QMargins();

    const QSize own = window->size();
    QRect outer(window->pos(), own.grownBy(frame));
    if (!keepPosition)
        outer.moveCenter(opener ? opener->frameGeometry().center() : area.center());
    const QRect wanted(outer.topLeft(), own);

    const QSize room = area.size().shrunkBy(frame);
    const QSize fitting = own.boundedTo(room);
    if (fitting != own)
        window->resize(fitting);
    outer = QRect(outer.topLeft(), window->size().grownBy(frame));
    if (!keepPosition)
        outer.moveCenter(opener ? opener->frameGeometry().center() : area.center());
    outer.moveTo(within(outer.left(), outer.width(), area.left(), area.width()),
                 within(outer.top(), outer.height(), area.top(), area.height()));
    window->move(outer.topLeft());
    return wanted;
}

} // namespace app
