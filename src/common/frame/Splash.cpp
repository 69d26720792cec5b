/*
 * Builds the whole splash form in its constructor: a frameless window of fixed size, a label
 * painted as the picture and the title label over it, placed in the middle of the primary screen's
 * free area.
 */
#include "common/frame/Splash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

TSplashForm::TSplashForm(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    setFixedSize(381, 300);
    setCursor(Qt::WaitCursor);

    // The picture: a plain gradient, filled at paint time over the whole form.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    {
        // In ObjectBoundingMode the points are fractions of the filled area, so (0,0) to (0,1)
        // runs from the top edge to the bottom at whatever size.
        QLinearGradient g(0, 0, 0, 1);
        g.setCoordinateMode(QGradient::ObjectBoundingMode);
        g.setColorAt(0, QColor(0x1f, 0x3a, 0x6e));
        g.setColorAt(1, QColor(0x0b, 0x16, 0x2c));
        QPalette imgPal = Image1->palette();
        imgPal.setBrush(QPalette::Window, QBrush(g));
        Image1->setPalette(imgPal);
        Image1->setAutoFillBackground(true);
    }
    Image1->setGeometry(rect());

    // Created after Image1, so it stacks above its sibling and the picture does not cover it.
    Label1 = new QLabel(QStringLiteral("ВЕЛТ - Ортива RZ"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(48);
    f.setBold(true);
    Label1->setFont(f);
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(pal);
    // 8 + 365 leaves 8 of the 381 pixels free on the right.
    Label1->setGeometry(8, 68, 365, height() - 68);

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
