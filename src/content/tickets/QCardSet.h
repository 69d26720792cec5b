#pragma once

#include "common/BaseFormUnit.h"

#include <QPointer>

class DataGrid;
class Dataset;
class QPushButton;
class QSplitter;
class QWidget;

// Ticket sets by training program: the programs above, their sets below. Sets are created,
// named and deleted in the lower grid; its ellipsis opens the ticket composer of the current
// set, for changing while the row is being edited or inserted (a new row is stored first), else
// for viewing.
class TfmQCardSet : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmQCardSet(QWidget *owner = nullptr);
    ~TfmQCardSet() override;

    Dataset *dstProg = nullptr;     // programs with their number of sets (IBTransaction1)
    Dataset *dstQCardSet = nullptr; // sets of the current program (IBTransaction1, cached)
    QSplitter *Splitter1 = nullptr;
    DataGrid *ehProgList = nullptr;
    DataGrid *ehQCardSet = nullptr;
    QWidget *pnBottom = nullptr;
    QPushButton *bExit = nullptr;

    // The ellipsis of "Комплект": the composer of the current set.
    void bEditClick();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void dstQCardSetAfterInsert(Dataset &ds);
    void dstQCardSetBeforeDelete(Dataset &ds);
    bool m_postStored = false;
};

extern QPointer<TfmQCardSet> fmQCardSet;
