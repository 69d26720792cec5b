#pragma once

#include "common/RegulationList.h"

#include <QPointer>

// The regulation list of the testing program: maintained from the menu where PersEdit allows it,
// and the chooser of the regulation a test runs under (bSelect shown, grid read-only).
class TfmTestTypeList : public RegulationList {
    Q_OBJECT
public:
    explicit TfmTestTypeList(QWidget *owner = nullptr);

    // Every regulation value from the current TestOpt row; on an empty list only CurTestCode
    // changes, to -1.
    void bSelectClick() override;
};

extern QPointer<TfmTestTypeList> fmTestTypeList;
