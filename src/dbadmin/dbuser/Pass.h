#pragma once

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;
class QTextEdit;

// The administrator's password prompt of the database user command. Exists only while that
// command runs: the typed password goes with it.
class TfmPass : public QDialog {
    Q_OBJECT
public:
    explicit TfmPass(QWidget *owner = nullptr);

    QTextEdit *Memo1 = nullptr;
    QLineEdit *edPass = nullptr;
    QPushButton *bOk = nullptr;
    QPushButton *bCancel = nullptr;

    // The prompt was closed with "ОК".
    bool PassAccepted = false;
    // What was typed.
    QString password() const;

public slots:
    void bOkClick();
    void bCancelClick();
};

extern QPointer<TfmPass> fmPass;
