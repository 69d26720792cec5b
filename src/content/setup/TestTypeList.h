#pragma once

#include "common/lists/RegulationList.h"

#include <QPointer>

// The list of testing regulations, opened from the menu to edit (EditMode 1) or by a composer to
// choose one (EditMode 0, bSelect shown): the choice is CurTestCode and CurTestName.
class TfmTestTypeList : public RegulationList {
    Q_OBJECT
public:
    explicit TfmTestTypeList(QWidget *owner = nullptr);

    void bSelectClick() override;
};

extern QPointer<TfmTestTypeList> fmTestTypeList;
