#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fb {
class Services;
}

// Changes the password of the server's administrator SYSDBA through the service manager of the
// server it is given (the one the module INI file names). The typed passwords live only as long
// as the form.
class TfmChangePass : public QDialog {
    Q_OBJECT
public:
    explicit TfmChangePass(const QString &serverName = QString(), QWidget *owner = nullptr);
    ~TfmChangePass() override;

    QLabel *Label1 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *edOldPw = nullptr;
    QLineEdit *edNewPw = nullptr;
    QLineEdit *edNewPw1 = nullptr;
    QPushButton *bChange = nullptr;
    QPushButton *bCancel = nullptr;
    // The service connection; its server is set by the command that opens the form.
    std::unique_ptr<fb::Services> ssChPw;

public slots:
    void bChangeClick();
    void bCancelClick();
};

extern QPointer<TfmChangePass> fmChangePass;
