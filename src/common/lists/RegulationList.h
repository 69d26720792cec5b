#pragma once

#include "common/lists/EditList.h"

class DataGrid;
class Dataset;
class DataModuleHost;
struct SharedChoice;

// The list of testing regulations both programs show: codes and names edited in the grid, the
// rest of a regulation in its card. Each program's TfmTestTypeList adds its read-only rule and
// what "Выбрать" hands back. It opens on the choice's CurTestCode, and its card reads that choice.
class RegulationList : public EditList {
    Q_OBJECT
public:
    DataGrid *ehTestType = nullptr;
    Dataset *dstTestType = nullptr;

    // The ellipsis of the name: the card of the current regulation, for editing when the row was
    // being edited (it is stored first), else only to view. Off while a new row is inserted.
    void ehTestTypeColumns1CellButtons0MouseClick();

protected:
    // Its rows, and its card's, live in the regulation transaction of the data module it is handed.
    RegulationList(const DataModuleHost &dataModule, SharedChoice &choice, QWidget *owner, ListMode mode);

    QString deleteName() const override;
    void firstShow() override;

private:
    const DataModuleHost &m_data;
    SharedChoice &m_choice;
};
