#pragma once

#include "common/frame/BaseFormUnit.h"

#include <QPointer>

class DataGrid;
class Dataset;
class QPushButton;
class QSplitter;
namespace fb {
class Transaction;
}

// The chooser of the study by ticket: programs, their ticket sets and the tickets of the current
// set. "Выбрать" studies the current ticket; it is enabled only while the set has tickets.
class TfmQCardSetSel : public TBaseForm {
    Q_OBJECT
public:
    // Its rows, and its study's, are read in transaction, on the test-task base.
    explicit TfmQCardSetSel(fb::Transaction *transaction, QWidget *owner = nullptr);
    ~TfmQCardSetSel() override;

    DataGrid *ehProgList = nullptr;
    QSplitter *Splitter1 = nullptr;
    DataGrid *ehQCardSet = nullptr;
    QSplitter *Splitter2 = nullptr;
    DataGrid *ehQCard = nullptr;
    QPushButton *bSelect = nullptr;
    QPushButton *bExit = nullptr;

    Dataset *dstProg = nullptr;
    Dataset *dstQCardSet = nullptr;
    Dataset *dstQCard = nullptr;

    void bSelectClick();

private:
    fb::Transaction *m_tr;
};

extern QPointer<TfmQCardSetSel> fmQCardSetSel;
