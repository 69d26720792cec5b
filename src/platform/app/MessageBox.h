#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace app {

// Results in the system's numbering: a question answered yes gives 6.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

// The one message box of the programs: a real QMessageBox, the text shown as plain text (markup
// in a name stays literal), the given caption, icon and buttons. Modal over parent, or over the
// active window when parent is null. Returns the pressed button as a ModalResult.
int messageBox(const QString &text, const QString &caption, QMessageBox::Icon icon,
               QMessageBox::StandardButtons buttons = QMessageBox::Ok, QWidget *parent = nullptr);
// The same with the button Enter presses given (a question whose yes does what cannot be taken
// back defaults to no).
int messageBox(const QString &text, const QString &caption, QMessageBox::Icon icon,
               QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
               QWidget *parent = nullptr);

int toModalResult(QMessageBox::StandardButton button);

} // namespace app
