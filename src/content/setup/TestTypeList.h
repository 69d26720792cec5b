#pragma once

#include "common/lists/RegulationList.h"

#include <QPointer>

struct ContentChoice;

// The list of testing regulations, opened from the menu to edit (EditMode 1) or by a composer to
// choose one (EditMode 0, bSelect shown): the choice it is given gets CurTestCode and CurTestName.
class TfmTestTypeList : public RegulationList {
    Q_OBJECT
public:
    TfmTestTypeList(const DataModuleHost &dataModule, ContentChoice &choice, QWidget *owner = nullptr,
                    ListMode mode = ListMode::Edit);

    void bSelectClick() override;

private:
    ContentChoice &m_choice;
};

extern QPointer<TfmTestTypeList> fmTestTypeList;
