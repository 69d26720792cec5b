#include "content/setup/PersList.h"

#include "content/setup/FirmList.h"
#include "content/setup/PostList.h"

#include <QPushButton>

QPointer<TfmPersList> fmPersList;

TfmPersList::TfmPersList(QWidget *owner) : StaffList(owner, StaffTable::Person)
{
    ehPerson = grid();
    dstPers = dataset();
}

void TfmPersList::chooseIn(StaffTable chooser)
{
    StaffList *list = nullptr;
    if (chooser == StaffTable::Firm) {
        if (!fmFirmList)
            fmFirmList = new TfmFirmList(this);
        list = fmFirmList;
    } else {
        if (!fmPostList)
            fmPostList = new TfmPostList(this);
        list = fmPostList;
    }
    list->bSelect->show();
    list->showModal();
}
