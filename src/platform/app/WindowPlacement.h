#pragma once

class QWidget;

namespace app {

// Places a window before its first show. Unless keepPosition (a position of its own, such as a
// saved one), it is centred over its opener (the window of its parent), or over the screen when
// the opener is not in sight. Then its size and position are brought inside the available area
// of that screen, frame included, so that no part of it, its buttons least of all, lies beyond.
void placeWindow(QWidget *window, bool keepPosition);

} // namespace app
