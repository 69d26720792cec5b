#include "testing/FirmList.h"

#include "common/frame/FormKit.h"
#include "testing/dmMain.h"
#include "widgets/DataGrid.h"

QPointer<TfmFirmList> fmFirmList;

TfmFirmList::TfmFirmList(const Tdm &dataModule, SharedChoice &choice, QWidget *owner, ListMode mode)
    : StaffList(dataModule, choice, owner, StaffTable::Firm, mode)
{
    ehFirm = grid();
    dstFirm = dataset();
    setSelectOnlyWhileBrowsing(false);
    if (!dataModule.PersEditAllowed)
        ehFirm->setReadOnly(true);
}

void TfmFirmList::bSelectClick()
{
    // The person must never get the code of a row the base does not hold.
    if (postPending(dstFirm))
        StaffList::bSelectClick();
}
