/*
 * Runs StaffList on the Post table and exposes its grid and dataset as ehPost and dstPost.
 */
#include "content/setup/PostList.h"

QPointer<TfmPostList> fmPostList;

TfmPostList::TfmPostList(const DataModuleHost &dataModule, SharedChoice &choice, QWidget *owner, ListMode mode)
    : StaffList(dataModule, choice, owner, StaffTable::Post, mode)
{
    ehPost = grid();
    dstPost = dataset();
}
