#pragma once

#include "content/programs/ProgramChildList.h"

#include <QPointer>

// Ticket sets by training program: the programs above, their sets below. Sets are created,
// named and deleted in the lower grid; its ellipsis opens the ticket composer of the current
// set, for changing while the row is being edited or inserted (a new row is stored first), else
// for viewing.
class TfmQCardSet : public ProgramChildList {
    Q_OBJECT
public:
    explicit TfmQCardSet(QWidget *owner = nullptr);
    ~TfmQCardSet() override;

    Dataset *dstQCardSet = nullptr; // sets of the current program
    DataGrid *ehQCardSet = nullptr;

    // The ellipsis of "Комплект": the composer of the current set.
    void bEditClick() override;
};

extern QPointer<TfmQCardSet> fmQCardSet;
