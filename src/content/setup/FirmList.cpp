#include "content/setup/FirmList.h"

QPointer<TfmFirmList> fmFirmList;

TfmFirmList::TfmFirmList(SharedChoice &choice, QWidget *owner, ListMode mode)
    : StaffList(choice, owner, StaffTable::Firm, mode)
{
    ehFirm = grid();
    dstFirm = dataset();
}
