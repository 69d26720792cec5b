/*
 * Takes a search string from the user and leaves it in the global FindStr, which each new dialog
 * empties first. The buttons and the keys caught by the event filter end in the same two slots, so
 * both ways behave alike.
 */
#include "content/Find.h"

#include "common/frame/FormKit.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

QPointer<TfmFind> fmFind;
QString FindStr;

TfmFind::TfmFind(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmFind"));
    setWindowTitle(QStringLiteral("Поиск"));
    setFixedSize(230, 150);

    stCode = new QLabel(QStringLiteral("Введите строку поиска:"), this);
    stCode->setObjectName(QStringLiteral("stCode"));
    stCode->setGeometry(12, 14, 206, 20);
    edCode = new QLineEdit(this);
    edCode->setObjectName(QStringLiteral("edCode"));
    edCode->setGeometry(12, 40, 206, 28);
    bFind = namedButton("bFind", QStringLiteral("Найти"), QStringLiteral("Выполнить поиск"), this);
    bFind->setGeometry(12, 100, 98, 32);
    bCancel = namedButton("bCancel", QStringLiteral("Отмена"), QStringLiteral("Отменить поиск"), this);
    bCancel->setGeometry(120, 100, 98, 32);
    // Enter and Escape belong to the edit (below), not to the dialog's default buttons.
    bFind->setAutoDefault(false);
    bCancel->setAutoDefault(false);

    connect(bFind, &QPushButton::clicked, this, &TfmFind::bFindClick);
    connect(bCancel, &QPushButton::clicked, this, &TfmFind::bCancelClick);
    edCode->installEventFilter(this);

    // Centres the dialog in the free area of the primary screen: an area of 1920 x 1040 at 0,0 has
    // its centre at 959,519, the dialog's own centre is 114,74, so it moves to 845,445.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FindStr.clear();
}

void TfmFind::bFindClick()
{
    FindStr = edCode->text();
    // Empty text keeps the dialog open. Spaces count as text, since nothing trims them.
    if (!FindStr.isEmpty())
        accept();
}

void TfmFind::bCancelClick()
{
    reject();
}

bool TfmFind::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edCode && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true stops the key here, so one press runs the slot once.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            bFindClick();
            return true;
        }
        if (key == Qt::Key_Escape) {
            bCancelClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
