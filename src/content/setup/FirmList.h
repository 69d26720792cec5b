#pragma once

#include "common/lists/StaffList.h"

#include <QPointer>

// The department list of the staff base; opened from the menu to edit, and from the staff list
// to choose a person's department.
class TfmFirmList : public StaffList {
    Q_OBJECT
public:
    TfmFirmList(const DataModuleHost &dataModule, SharedChoice &choice, QWidget *owner = nullptr,
                ListMode mode = ListMode::Edit);

    DataGrid *ehFirm = nullptr;
    Dataset *dstFirm = nullptr;
};

extern QPointer<TfmFirmList> fmFirmList;
