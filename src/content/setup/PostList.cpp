#include "content/setup/PostList.h"

QPointer<TfmPostList> fmPostList;

TfmPostList::TfmPostList(SharedChoice &choice, QWidget *owner, ListMode mode)
    : StaffList(choice, owner, StaffTable::Post, mode)
{
    ehPost = grid();
    dstPost = dataset();
}
