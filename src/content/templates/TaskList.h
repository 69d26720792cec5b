#pragma once

#include "content/programs/ProgramChildList.h"

#include <QPointer>

class Tdm;
struct ContentChoice;

// Test templates by training program: the programs above, their templates below. Templates are
// created, renamed and deleted in the lower grid (a new one's regulation comes with the
// composer's first save); its ellipsis opens the composer of the current template, for changing
// while the row is being edited or inserted (the row is stored first), else for viewing. The
// template's regulation and program and the mode go into the choice it is given.
class TfmTaskCard;

class TfmTaskList : public ProgramChildList {
    Q_OBJECT
public:
    TfmTaskList(Tdm &dataModule, ContentChoice &choice, QWidget *owner = nullptr);
    ~TfmTaskList() override;

    Dataset *dstTask = nullptr; // templates of the current program
    DataGrid *ehTaskList = nullptr;

    // The ellipsis of "Шаблон теста": the composer of the current template.
    void bEditClick() override;
    // The composer of the current template on the choice, as the ellipsis makes it: its row is
    // read again after the composer saves.
    TfmTaskCard *makeCard();

private:
    ContentChoice &m_choice;
};

extern QPointer<TfmTaskList> fmTaskList;
