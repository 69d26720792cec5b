#pragma once

#include <QColor>

#include <initializer_list>

class QLabel;
class QMainWindow;

namespace fb {
class Database;
}

// What the programs' main windows have alike: the title over a gradient background, centred on
// the screen; and what their closing does to the temporary folder and the bases.
struct MainClient {
    QLabel *lbTitle = nullptr;
    QLabel *im = nullptr;
};

// Sets the window's central widget: lbTitle (Times New Roman, 24 px, bold, 105 px high) above im,
// a gradient from top to bottom drawn at its size.
MainClient buildMainClient(QMainWindow *window, const QColor &top, const QColor &bottom);

void centreOnScreen(QMainWindow *window);

// Removes TempDir's "Pict" folder, and TempDir itself when nothing else is left in it.
void removePictureFolder();

// Disconnects each base; a failure is shown and the next base is still closed.
void disconnectBases(std::initializer_list<fb::Database *> bases);
