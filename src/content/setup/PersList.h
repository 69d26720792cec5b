#pragma once

#include "common/lists/StaffList.h"

#include <QPointer>

// The staff list: the persons who are trained, each with a department and a post chosen in the
// department and post lists of this program.
class TfmPersList : public StaffList {
    Q_OBJECT
public:
    TfmPersList(const DataModuleHost &dataModule, SharedChoice &choice, QWidget *owner = nullptr,
                ListMode mode = ListMode::Edit);

    DataGrid *ehPerson = nullptr;
    Dataset *dstPers = nullptr;

protected:
    StaffList *chooserOf(StaffTable chooser) override;
};

extern QPointer<TfmPersList> fmPersList;
