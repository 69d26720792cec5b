#pragma once

#include "common/lists/StaffList.h"

#include <QPointer>

class Tdm;
struct TestChoice;

// The staff list of the testing program: maintained where PersEdit allows it, and the chooser of
// the person to be tested (opened to choose), into the choice it is given. Its department and post
// choosers are made over the same data module.
class TfmPersList : public StaffList {
    Q_OBJECT
public:
    TfmPersList(const Tdm &dataModule, TestChoice &choice, QWidget *owner = nullptr, ListMode mode = ListMode::Edit);

    DataGrid *ehPerson = nullptr;
    Dataset *dstPers = nullptr;

    // CurPersCode and the person's names from the current row; -1 and empty names on an empty list.
    void bSelectClick() override;

protected:
    StaffList *chooserOf(StaffTable chooser) override;
    void firstShow() override;

private:
    TestChoice &m_choice;
    const Tdm &m_dm;
};

extern QPointer<TfmPersList> fmPersList;
