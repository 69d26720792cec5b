/*
 * Waits for the first paint by pumping the event loop; the caller installs the filter and zeroes
 * the count beforehand.
 */
#include "PaintWait.h"

#include "fb/Errors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

namespace bench {

bool PaintCounter::eventFilter(QObject *, QEvent *e)
{
    if (e->type() == QEvent::Paint)
        ++paints;
    // Returning false passes the event on, so the widget still paints.
    return false;
}

void waitForPaint(PaintCounter &counter, const char *what)
{
    QElapsedTimer guard;
    guard.start();
    while (counter.paints == 0 && guard.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (counter.paints == 0)
        throw fb::ClientError(QStringLiteral("%1 was never painted").arg(QLatin1String(what)));
}

} // namespace bench
