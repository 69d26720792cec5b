#pragma once

#include "common/lists/StaffList.h"

#include <QPointer>

class Tdm;

// The department list, reached only from the staff list's cell buttons. "Выбрать" stays enabled
// while a row is edited and posts that row first.
class TfmFirmList : public StaffList {
    Q_OBJECT
public:
    // Maintained only where the data module allows editing the staff.
    TfmFirmList(const Tdm &dataModule, SharedChoice &choice, QWidget *owner = nullptr, ListMode mode = ListMode::Edit);

    DataGrid *ehFirm = nullptr;
    Dataset *dstFirm = nullptr;

    void bSelectClick() override;
};

extern QPointer<TfmFirmList> fmFirmList;
