#pragma once

#include <QRect>

class QWidget;

namespace app {

// Places a window before its first show. Unless keepPosition (a position of its own, such as a
// saved one), it is centred over its opener (the window of its parent), or over the screen when
// the opener is not in sight. Then its size and position are brought inside the available area
// of that screen, frame included, so that no part of it, its buttons least of all, lies beyond.
// Returns where the window would stand, and how large it would be, without that screen: what
// the screen forced is not the window's own.
QRect placeWindow(QWidget *window, bool keepPosition);

} // namespace app
