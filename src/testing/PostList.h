#pragma once

#include "common/lists/StaffList.h"

#include <QPointer>

// The post list, reached only from the staff list's cell buttons. "Выбрать" stays enabled while a
// row is edited and posts that row first.
class TfmPostList : public StaffList {
    Q_OBJECT
public:
    explicit TfmPostList(SharedChoice &choice, QWidget *owner = nullptr, ListMode mode = ListMode::Edit);

    DataGrid *ehPost = nullptr;
    Dataset *dstPost = nullptr;

    void bSelectClick() override;
};

extern QPointer<TfmPostList> fmPostList;
