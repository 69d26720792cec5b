#pragma once

#include "common/lists/ProgramList.h"

#include <QPointer>

struct StudyChoice;

namespace fb {
class Transaction;
}

// The learning program's list of training programs: "Выбрать" makes the current program the
// one in the choice it is given and opens its study on that choice.
class TfmProgList : public ProgramList {
    Q_OBJECT
public:
    // The programs are read in transaction, on the test-task base.
    TfmProgList(fb::Transaction *transaction, StudyChoice &choice, QWidget *owner = nullptr);

    // Refuses a program without questions; otherwise makes it the chosen one and studies it.
    void bSelectClick() override;

protected:
    QPair<int, int> openOn() const override;

private:
    fb::Transaction *m_tr;
    StudyChoice &m_choice;
};

extern QPointer<TfmProgList> fmProgList;
