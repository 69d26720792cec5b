#pragma once

#include "common/lists/StaffList.h"

#include <QPointer>

// The post list of the staff base; opened from the menu to edit, and from the staff list
// to choose a person's post.
class TfmPostList : public StaffList {
    Q_OBJECT
public:
    TfmPostList(const DataModuleHost &dataModule, SharedChoice &choice, QWidget *owner = nullptr,
                ListMode mode = ListMode::Edit);

    DataGrid *ehPost = nullptr;
    Dataset *dstPost = nullptr;
};

extern QPointer<TfmPostList> fmPostList;
