/*
 * Lets the user replace the SYSDBA password through a service connection to one server. The
 * constructor builds the form and fixes the server and user name on ssChPw. Each press of the
 * change button then validates the fields, lends the old password to ssChPw, and attaches,
 * modifies and detaches. The form closes with accept after a success and stays open after a
 * failure, so the user can correct the input and try again.
 */
#include "dbadmin/dbuser/ChangePass.h"

#include "app/MessageBox.h"
#include "common/account/DbAccount.h"
#include "common/frame/FormKit.h"
#include "fb/Errors.h"
#include "fb/Services.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

QPointer<TfmChangePass> fmChangePass;

namespace {

QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLineEdit *passwordEdit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    return e;
}

void error(const QString &text, QWidget *parent)
{
    app::messageBox(text, QStringLiteral("Ошибка"), QMessageBox::Critical, QMessageBox::Ok, parent);
}

} // namespace

TfmChangePass::TfmChangePass(const QString &serverName, QWidget *owner)
    : QDialog(owner), ssChPw(std::make_unique<fb::Services>())
{
    setObjectName(QStringLiteral("fmChangePass"));
    setWindowTitle(QStringLiteral("Изменение пароля для SYSDBA"));
    setFixedSize(305, 244);

    auto *layout = new QVBoxLayout(this);
    Label1 = label("Label1", QStringLiteral("Введите старый пароль:"), this);
    // The factory default of the server, not the setting: a public value.
    Label4 = label("Label4", QStringLiteral("(по умолчанию = \"plumtrove\")"), this);
    edOldPw = passwordEdit("edOldPw", this);
    // The old password starts filled in from the account settings, so the user overtypes it just
    // where the server's password differs.
    edOldPw->setText(DbAccount::load().defaultSysdbaPassword());
    Label2 = label("Label2", QStringLiteral("Введите новый пароль:"), this);
    edNewPw = passwordEdit("edNewPw", this);
    Label3 = label("Label3", QStringLiteral("Подтвердите новый пароль:"), this);
    edNewPw1 = passwordEdit("edNewPw1", this);
    // The casts give the braced list one element type; labels and line edits together would not
    // deduce. The order here is the order on the form.
    for (QWidget *w : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(Label4), static_cast<QWidget *>(edOldPw),
                       static_cast<QWidget *>(Label2), static_cast<QWidget *>(edNewPw), static_cast<QWidget *>(Label3),
                       static_cast<QWidget *>(edNewPw1)})
        layout->addWidget(w);
    layout->addStretch(1);

    auto *buttons = new QHBoxLayout;
    bChange = new QPushButton(QStringLiteral("Изменить"), this);
    bChange->setObjectName(QStringLiteral("bChange"));
    bCancel = new QPushButton(QStringLiteral("Отмена"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    buttons->addWidget(bChange);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);

    setTabOrder(edOldPw, edNewPw);
    setTabOrder(edNewPw, edNewPw1);
    setTabOrder(edNewPw1, bChange);
    setTabOrder(bChange, bCancel);
    connect(bChange, &QPushButton::clicked, this, &TfmChangePass::bChangeClick);
    connect(bCancel, &QPushButton::clicked, this, &TfmChangePass::bCancelClick);
    edOldPw->setFocus();

    // Server and user stay the same for the life of the form; the password is set separately for
    // each attempt.
    ssChPw->setServerName(serverName);
    ssChPw->setUser(QStringLiteral("SYSDBA"));

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Defined here, where fb::Services is a complete type: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
TfmChangePass::~TfmChangePass() = default;

// The checks run in order and the first that fails ends the attempt before the server is
// contacted.
void TfmChangePass::bChangeClick()
{
    if (edOldPw->text().isEmpty()) {
        error(QStringLiteral("Введите старый пароль."), this);
        return;
    }
    if (edNewPw->text().isEmpty()) {
        error(QStringLiteral("Введите новый пароль."), this);
        return;
    }
    // The comparison is exact, including case and spaces: "Abc1" against "abc1" is refused.
    if (edNewPw->text() != edNewPw1->text()) {
        error(QStringLiteral("Ошибка при вводе нового пароля. Попробуйте ещё раз."), this);
        return;
    }

    // The connection holds the password for this attempt; both the failure and the success path
    // clear it again.
    ssChPw->setPassword(edOldPw->text());
    try {
        ssChPw->attach();
        ssChPw->modifyUserPassword(QStringLiteral("SYSDBA"), edNewPw->text());
        ssChPw->detach();
    } catch (const fb::Error &e) {
        // The error may have come before or after the attach. A second error from this detach is
        // swallowed so that the first one, still held in e, is what the user sees.
        try {
            ssChPw->detach();
        } catch (const fb::Error &) {
        }
        // Cleared before a message box opens, because the box blocks here until the user answers
        // it.
        ssChPw->setPassword(QString());
        // The cast gives null for an fb::Error that is not a ServerError; such errors carry no
        // code to test here and go to the general message.
        const auto *server = dynamic_cast<const fb::ServerError *>(&e);
        // A server stopping or starting refuses with login_error alone: that is said as a server
        // not answering, not as a wrong password.
        if (server && server->hasCode(fb::codes::login))
            app::messageBox(QStringLiteral("Неверно введен старый пароль пользователя SYSDBA."), AttentionCaption,
                            QMessageBox::Critical, QMessageBox::Ok, this);
        else
            error(fb::userMessage(e), this);
        return;
    }
    ssChPw->setPassword(QString());
    app::messageBox(QStringLiteral("Пароль пользователя SYSDBA успешно изменён."), AttentionCaption,
                    QMessageBox::Information, QMessageBox::Ok, this);
    accept();
}

void TfmChangePass::bCancelClick()
{
    reject();
}
