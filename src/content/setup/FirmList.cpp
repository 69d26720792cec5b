#include "content/setup/FirmList.h"

QPointer<TfmFirmList> fmFirmList;

TfmFirmList::TfmFirmList(QWidget *owner) : StaffList(owner, StaffTable::Firm)
{
    ehFirm = grid();
    dstFirm = dataset();
}
