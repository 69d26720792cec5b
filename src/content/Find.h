#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for a search string. The caller shows it modally, reads FindStr afterwards (empty:
// cancelled) and then frees it.
class TfmFind : public QDialog {
    Q_OBJECT
public:
    explicit TfmFind(QWidget *parent = nullptr);

    QLabel *stCode = nullptr;
    QLineEdit *edCode = nullptr;
    QPushButton *bFind = nullptr;
    QPushButton *bCancel = nullptr;

public slots:
    void bFindClick();
    void bCancelClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern QPointer<TfmFind> fmFind;
// The search string of the last search; cleared whenever the dialog is created.
extern QString FindStr;
