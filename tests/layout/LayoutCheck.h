#pragma once

// What a person sees of a shown window, checked from its widgets' geometry: every text a label,
// button, check box, radio button, group title, tab, grid title or search box shows fits the room
// it has (inside its widget and inside every widget around it), no text is elided, and every grid
// with rows shows at least three of them (all, when it has fewer). The window is also written as a
// PNG into the build folder for a person to look at.

#include <QString>
#include <QStringList>

class QWidget;

namespace layoutcheck {

// One text or grid meant to be short of room, with the reason.
struct Elision {
    const char *form;   // the window's objectName
    const char *widget; // the widget's objectName, or the grid's and column title as "grid/title"
    const char *reason;
};

// Problems found in the shown window, each as "path: what"; the elisions listed are left out.
QStringList problems(QWidget *window);
// Writes the window as <build>/layout/<name>.png and returns the file name.
QString savePng(QWidget *window, const QString &name);
// Shows the window at its own size, waits for it, and lets queued work and paints finish.
bool showAndSettle(QWidget *window);

} // namespace layoutcheck
