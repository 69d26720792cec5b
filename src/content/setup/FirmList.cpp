#include "content/setup/FirmList.h"

QPointer<TfmFirmList> fmFirmList;

TfmFirmList::TfmFirmList(SharedChoice &choice, QWidget *owner) : StaffList(choice, owner, StaffTable::Firm)
{
    ehFirm = grid();
    dstFirm = dataset();
}
