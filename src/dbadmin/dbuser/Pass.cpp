/*
 * Modal prompt for the SYSDBA password. The buttons record the outcome and close the dialog, and
 * the caller then reads PassAccepted and password() while the form still exists. Nothing is
 * checked against a server here.
 */
#include "dbadmin/dbuser/Pass.h"

#include "common/account/DbAccount.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

QPointer<TfmPass> fmPass;

TfmPass::TfmPass(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmPass"));
    setWindowTitle(QStringLiteral("Ввод пароля"));
    setFixedSize(250, 200);

    auto *layout = new QVBoxLayout(this);
    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Keeps clicks and tabbing from taking the keyboard away from the password field.
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setAcceptRichText(false);
    // The factory default of the server, not the setting: a public value.
    Memo1->setPlainText(QStringLiteral("\nВведите пароль пользователя:\n      SYSDBA\n(по умолчанию: plumtrove)"));
    // setAlignment affects the paragraphs under the cursor or selection, so all four (the first
    // one blank) are selected first. Moving the cursor to the start afterwards drops the selection
    // highlight.
    Memo1->selectAll();
    Memo1->setAlignment(Qt::AlignCenter);
    Memo1->moveCursor(QTextCursor::Start);
    layout->addWidget(Memo1, 1);

    edPass = new QLineEdit(this);
    edPass->setObjectName(QStringLiteral("edPass"));
    edPass->setEchoMode(QLineEdit::Password);
    // Filled in from the account settings, so the user can confirm with Enter alone when that
    // password applies.
    edPass->setText(DbAccount::load().defaultSysdbaPassword());
    layout->addWidget(edPass);

    auto *buttons = new QHBoxLayout;
    bOk = new QPushButton(QStringLiteral("ОК"), this);
    bOk->setObjectName(QStringLiteral("bOk"));
    bOk->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Отмена"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    buttons->addWidget(bOk);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);

    setTabOrder(edPass, bOk);
    setTabOrder(bOk, bCancel);
    connect(bOk, &QPushButton::clicked, this, &TfmPass::bOkClick);
    connect(bCancel, &QPushButton::clicked, this, &TfmPass::bCancelClick);
    edPass->setFocus();

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The flag is set before accept() ends exec(), as the caller tests the flag and not the dialog's
// result.
void TfmPass::bOkClick()
{
    PassAccepted = true;
    accept();
}

// PassAccepted is left as it was, so the caller must set it to false before each exec().
void TfmPass::bCancelClick()
{
    reject();
}

// Returned exactly as typed, untrimmed and possibly empty.
QString TfmPass::password() const
{
    return edPass->text();
}
