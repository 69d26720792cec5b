/*
 * Shows a modal message box and turns the button that ended it into a ModalResult. The shorter
 * overload forwards with NoButton, so the longer one does the work: it picks a parent, runs the
 * box, reads the clicked button and hands it to toModalResult.
 */
#include "app/MessageBox.h"

#include <QApplication>
#include <QPointer>

namespace app {

int toModalResult(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Cancel: return mrCancel;
    // Close shares Cancel's result, so a caller cannot tell the two apart.
    case QMessageBox::Close: return mrCancel;
    case QMessageBox::Abort: return mrAbort;
    case QMessageBox::Retry: return mrRetry;
    case QMessageBox::Ignore: return mrIgnore;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    default: return mrNone;
    }
}

int messageBox(const QString &text, const QString &caption, QMessageBox::Icon icon,
               QMessageBox::StandardButtons buttons, QWidget *parent)
{
    return messageBox(text, caption, icon, buttons, QMessageBox::NoButton, parent);
}

int messageBox(const QString &text, const QString &caption, QMessageBox::Icon icon,
               QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton, QWidget *parent)
{
    if (!parent)
        parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    // On the heap: the parent may go away while the box is open, and takes the box with it.
    QPointer<QMessageBox> box = new QMessageBox(icon, caption, QString(), buttons, parent);
    // The format is set before the text, which is why the constructor got an empty string.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    if (defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(defaultButton);
    box->exec();
    // QPointer turns null if the box was destroyed during exec; reading the button then would
    // touch freed memory.
    if (!box)
        return mrNone;
    QAbstractButton *clicked = box->clickedButton();
    const QMessageBox::StandardButton pressed = clicked ? box->standardButton(clicked) : QMessageBox::NoButton;
    delete box;
    // Ended without a standard button: mrCancel if Cancel was offered, else mrNone.
    if (pressed == QMessageBox::NoButton)
        return buttons.testFlag(QMessageBox::Cancel) ? mrCancel : mrNone;
    return toModalResult(pressed);
}

} // namespace app
