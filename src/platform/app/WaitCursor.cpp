/*
 * Qt stacks override cursors, so nested objects each undo just their own hourglass.
 */
#include "app/WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace app {

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace app
