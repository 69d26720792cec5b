// The smallest Qt Widgets program that shows a window: the baseline of the content program's
// start-up. The window has the content program's main window size, so both paint as much.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setObjectName(QStringLiteral("window"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
