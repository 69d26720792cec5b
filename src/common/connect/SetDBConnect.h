#pragma once

#include "common/account/DbKind.h"
#include "common/connect/PathDialog.h"

#include <QString>
#include <QStringList>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace fb {
class Database;
}

// The dialog in which the user sets where one of the three bases is: it tests a connection
// string with the program's ConnectDB and only when that succeeds stores it in the module INI
// file, with the four strings that were current before the last successful tests.
// TfmSetDB_BTZConnect, TfmSetDB_PersConnect and TfmSetDB_ProtConnect are this dialog for their base.
class DbConnectDialog : public PathDialog {
    Q_OBJECT
public:
    struct Kind {
        DbKind kind;     // the base the dialog sets
        QString section; // INI section
        QString label;   // text of Label2
        QString orLine;  // help line 5
        bool showLevel;  // the success message names CurLevel
    };

    DbConnectDialog(const Kind &kind, QWidget *parent);
    ~DbConnectDialog() override;

    QLabel *Label2 = nullptr;
    QPushButton *bBaseList = nullptr;
    QLineEdit *DBConnString = nullptr;
    QMenu *pmBaseList = nullptr;

    // Captions of the four recent-list items, most recent first.
    QStringList RecentList() const;

    // Tests the string of DBConnString and stores it when the base connects.
    void btnTestClick() override;
    void ItemClick(QAction *item);

    static QString iniWriteErrorText();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    fb::Database *Database() const;
    // Writes Name and Name1..Name4; on failure shows the message and returns false.
    bool writeIni();
    QString successText() const;
    const Kind &kind() const { return m_kind; }

private:
    void FormCreate();
    QAction *newItem(const QString &caption);
    void bBaseListMouseDown();

    Kind m_kind;
};
