#pragma once

#include "dbadmin/partialcopy/PartialCopy.h"
#include "widgets/DataGrid.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class ConnectionHost;
class Dataset;
class DatabaseJob;
class QPushButton;
class QWidget;

namespace fb {
class Transaction;
}

// What a member of the partial-copy family shows and chooses.
struct PartialCopyKind {
    struct ListColumn {
        QString field;
        QString title;
        int width;
        GridColumn::Footer footer;
    };
    partialcopy::Filter filter;
    QString formName; // objectName of the window
    QString gridName; // and of its grid and list dataset
    QString datasetName;
    QString listSql;
    QStringList keyFields; // code, level
    QList<ListColumn> columns;
    QString copyHint;
    QString emptyMessage;
    bool fetchAll = false; // the whole list at opening
};

// The window of a partial copy: the list of the test-task base's themes, documents or programs
// with row marks for the choice, and the copy of what the marked rows reach into a new file, by
// a job runner of its own. A plain form: it keeps no per-user layout.
class PartialCopyWindow : public QDialog {
    Q_OBJECT
public:
    // The list is read in transaction, on the test-task base.
    PartialCopyWindow(const PartialCopyKind &kind, ConnectionHost *host, fb::Transaction *transaction, QWidget *owner);
    ~PartialCopyWindow() override;

    DataGrid *grid() const { return m_grid; }
    Dataset *list() const { return m_list; }

    QWidget *pnlBottom = nullptr;
    QPushButton *bCopy = nullptr;
    QPushButton *bExit = nullptr;
    // dstOldDB, Exp_DB, trExp, qExp, qExp_, IBXScript1 and dlgSave of this window.
    DatabaseJob *job = nullptr;

public slots:
    void bCopyClick();
    void bExitClick();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void selectionChanged();

    PartialCopyKind m_kind;
    DataGrid *m_grid = nullptr;
    Dataset *m_list = nullptr;
};
