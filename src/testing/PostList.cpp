/*
 * Leaves the post list editable only where PersEditAllowed is set, and on selection posts a row
 * still being edited before the base class takes it, stopping if that fails.
 */
#include "testing/PostList.h"

#include "common/frame/FormKit.h"
#include "testing/dmMain.h"
#include "widgets/DataGrid.h"

QPointer<TfmPostList> fmPostList;

TfmPostList::TfmPostList(const Tdm &dataModule, SharedChoice &choice, QWidget *owner, ListMode mode)
    : StaffList(dataModule, choice, owner, StaffTable::Post, mode)
{
    ehPost = grid();
    dstPost = dataset();
    setSelectOnlyWhileBrowsing(false);
    if (!dataModule.PersEditAllowed)
        ehPost->setReadOnly(true);
}

void TfmPostList::bSelectClick()
{
    if (postPending(dstPost))
        StaffList::bSelectClick();
}
