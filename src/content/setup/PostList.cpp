#include "content/setup/PostList.h"

QPointer<TfmPostList> fmPostList;

TfmPostList::TfmPostList(SharedChoice &choice, QWidget *owner) : StaffList(choice, owner, StaffTable::Post)
{
    ehPost = grid();
    dstPost = dataset();
}
