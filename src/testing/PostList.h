#pragma once

#include "common/lists/StaffList.h"

#include <QPointer>

class Tdm;

// The post list, reached only from the staff list's cell buttons. "Выбрать" stays enabled while a
// row is edited and posts that row first.
class TfmPostList : public StaffList {
    Q_OBJECT
public:
    // Maintained only where the data module allows editing the staff.
    TfmPostList(const Tdm &dataModule, SharedChoice &choice, QWidget *owner = nullptr, ListMode mode = ListMode::Edit);

    DataGrid *ehPost = nullptr;
    Dataset *dstPost = nullptr;

    void bSelectClick() override;
};

extern QPointer<TfmPostList> fmPostList;
