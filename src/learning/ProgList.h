#pragma once

#include "common/lists/ProgramList.h"

#include <QPointer>

// The learning program's list of training programs: "Выбрать" opens the study of the current
// program.
class TfmProgList : public ProgramList {
    Q_OBJECT
public:
    explicit TfmProgList(QWidget *owner = nullptr);

    // Refuses a program without questions; otherwise makes it the chosen one and studies it.
    void bSelectClick() override;

protected:
    QPair<int, int> openOn() const override;
};

extern QPointer<TfmProgList> fmProgList;
