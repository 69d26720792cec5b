/*
 * Runs StaffList on the Person table and supplies the list forms it chooses from.
 */
#include "content/setup/PersList.h"

#include "content/setup/FirmList.h"
#include "content/setup/PostList.h"

QPointer<TfmPersList> fmPersList;

TfmPersList::TfmPersList(const DataModuleHost &dataModule, SharedChoice &choice, QWidget *owner, ListMode mode)
    : StaffList(dataModule, choice, owner, StaffTable::Person, mode)
{
    ehPerson = grid();
    dstPers = dataset();
}

// Whatever is not Firm gets the post list, so another table would need its own branch.
StaffList *TfmPersList::chooserOf(StaffTable chooser)
{
    return chooser == StaffTable::Firm ? chooserForm(fmFirmList) : chooserForm(fmPostList);
}
