#pragma once

#include "content/programs/ProgramChildList.h"

#include <QPointer>

class Tdm;
struct ContentChoice;

// Ticket sets by training program: the programs above, their sets below. Sets are created,
// named and deleted in the lower grid; its ellipsis opens the ticket composer of the current
// set, for changing while the row is being edited or inserted (a new row is stored first), else
// for viewing. The set, its program and the mode go into the choice it is given.
class TfmQCard;

class TfmQCardSet : public ProgramChildList {
    Q_OBJECT
public:
    TfmQCardSet(Tdm &dataModule, ContentChoice &choice, QWidget *owner = nullptr);
    ~TfmQCardSet() override;

    Dataset *dstQCardSet = nullptr; // sets of the current program
    DataGrid *ehQCardSet = nullptr;

    // The ellipsis of "Комплект": the composer of the current set.
    void bEditClick() override;
    // The composer of the current set on the choice, as the ellipsis makes it, headed by the
    // program's and the set's names.
    TfmQCard *makeCard();

private:
    ContentChoice &m_choice;
};

extern QPointer<TfmQCardSet> fmQCardSet;
