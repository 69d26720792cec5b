#pragma once

#include "common/EditList.h"

#include <QPointer>

class DataGrid;
class Dataset;

// The list of testing regulations: codes and names edited in the grid, the rest of a regulation
// in its card. Opened from the menu to edit (EditMode 1) or by a composer to choose one
// (EditMode 0, bSelect shown): the choice is CurTestCode and CurTestName.
class TfmTestTypeList : public EditList {
    Q_OBJECT
public:
    explicit TfmTestTypeList(QWidget *owner = nullptr);

    DataGrid *ehTestType = nullptr;
    Dataset *dstTestType = nullptr;

    void bSelectClick() override;
    // The ellipsis of the name: the card of the current regulation, for editing when the row was
    // being edited (it is stored first), else only to view. Off while a new row is inserted.
    void ehTestTypeColumns1CellButtons0MouseClick();

protected:
    QString deleteName() const override;
    void firstShow() override;
};

extern QPointer<TfmTestTypeList> fmTestTypeList;
