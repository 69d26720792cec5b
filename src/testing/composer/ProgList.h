#pragma once

#include "common/lists/ProgramList.h"

#include <QPointer>

// The testing program's chooser of the training program a free test is composed from.
class TfmProgList : public ProgramList {
    Q_OBJECT
public:
    explicit TfmProgList(QWidget *owner = nullptr);

    // CurProgCode, CurProgLevel and CurProgName from the current row; CurProgCode -1 on an empty list.
    void bSelectClick() override;

protected:
    QPair<int, int> openOn() const override;
};

extern QPointer<TfmProgList> fmProgList;
