#pragma once

#include "common/lists/ProgramList.h"

#include <QPointer>

struct TestChoice;

namespace fb {
class Transaction;
}

// The testing program's chooser of the training program a free test is composed from, into the
// choice it is given; "Выбрать" is always shown.
class TfmProgList : public ProgramList {
    Q_OBJECT
public:
    // The programs are read in transaction, on the test-task base.
    TfmProgList(fb::Transaction *transaction, TestChoice &choice, QWidget *owner = nullptr);

    // CurProgCode, CurProgLevel and CurProgName from the current row; CurProgCode -1 on an empty list.
    void bSelectClick() override;

protected:
    QPair<int, int> openOn() const override;

private:
    TestChoice &m_choice;
};

extern QPointer<TfmProgList> fmProgList;
