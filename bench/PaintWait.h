#pragma once

#include <QObject>

class QEvent;

namespace bench {

// Counts the paint events of a widget, so a step is timed until its result is on the screen.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *watched, QEvent *e) override;
};

// Runs the event loop until counter has seen a paint; throws, naming what, after a minute without.
void waitForPaint(PaintCounter &counter, const char *what);

} // namespace bench
