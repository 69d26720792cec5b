#pragma once

#include "common/frame/BaseFormUnit.h"

class DataGrid;
class Dataset;
class QPushButton;

namespace fb {
class Transaction;
}

// The list of training programs a test or a study is chosen from, with each program's number of
// question links. Read-only; each program's TfmProgList says what "Выбрать" hands back. It opens
// on the program named by openOn() when that is above 0.
class ProgramList : public TBaseForm {
    Q_OBJECT
public:
    ~ProgramList() override;

    DataGrid *ehProgList = nullptr;
    Dataset *dstProg = nullptr;
    QPushButton *bSelect = nullptr;
    QPushButton *bExit = nullptr;

    // The choose button: what the list hands back, then the list closes.
    virtual void bSelectClick() = 0;

protected:
    explicit ProgramList(QWidget *owner, fb::Transaction *tr);

    // The program (code, level) to open on; code 0 or below: the first row.
    virtual QPair<int, int> openOn() const = 0;
    void firstShow() override;
};
