/*
 * Builds the fixed-size progress dialog of long jobs and updates it. The constructor creates the
 * labels and bar once, and showStep then replaces just the step text and bar position. Repainting
 * is left to Qt's event handling, since showStep runs no event loop.
 */
#include "dbadmin/ViewMessage.h"

#include "common/frame/FormKit.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

QPointer<TfmViewMessage> fmViewMessage;

TfmViewMessage::TfmViewMessage(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("fmViewMessage"));
    setWindowTitle(AttentionCaption);
    setFixedSize(362, 106);

    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Пожалуйста, подождите"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label1);

    lbMess = new QLabel(this);
    lbMess->setObjectName(QStringLiteral("lbMess"));
    lbMess->setTextFormat(Qt::PlainText);
    lbMess->setAlignment(Qt::AlignCenter);
    lbMess->setWordWrap(true);
    layout->addWidget(lbMess, 1);

    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setRange(0, 100);
    pb->setValue(0);
    pb->setTextVisible(false);
    layout->addWidget(pb);

    // Centring relies on the fixed size set above: rect().center() of 362 by 106 is (180, 52), so
    // a screen centre of (959, 519) puts the corner at (779, 467). With no primary screen the
    // default placement stays.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfmViewMessage::showStep(const QString &text, int position)
{
    lbMess->setText(text);
    pb->setValue(position);
}
