#include "content/setup/PostList.h"

QPointer<TfmPostList> fmPostList;

TfmPostList::TfmPostList(QWidget *owner) : StaffList(owner, StaffTable::Post)
{
    ehPost = grid();
    dstPost = dataset();
}
