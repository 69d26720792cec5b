#pragma once

#include "common/BaseFormUnit.h"

#include <QPointer>

class DataGrid;
class Dataset;
class QPushButton;
class QSplitter;
class QWidget;

// Test templates by training program: the programs above, their templates below. Templates are
// created, renamed and deleted in the lower grid; its ellipsis opens the composer of the current
// template, for changing while the row is being edited or inserted (the row is stored first),
// else for viewing.
class TfmTaskList : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmTaskList(QWidget *owner = nullptr);
    ~TfmTaskList() override;

    Dataset *dstProg = nullptr; // programs with their number of templates (IBTransaction1)
    Dataset *dstTask = nullptr; // templates of the current program (IBTransaction1, cached)
    QSplitter *Splitter1 = nullptr;
    DataGrid *ehProgList = nullptr;
    DataGrid *ehTaskList = nullptr;
    QWidget *pnBottom = nullptr;
    QPushButton *bExit = nullptr;

    // The ellipsis of "Шаблон теста": the composer of the current template.
    void bEditClick();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void dstTaskAfterInsert(Dataset &ds);
    void dstTaskBeforeDelete(Dataset &ds);
    bool m_postStored = false;
};

extern QPointer<TfmTaskList> fmTaskList;
