/*
 * Runs StaffList on the Firm table and exposes its grid and dataset as ehFirm and dstFirm.
 */
#include "content/setup/FirmList.h"

QPointer<TfmFirmList> fmFirmList;

TfmFirmList::TfmFirmList(const DataModuleHost &dataModule, SharedChoice &choice, QWidget *owner, ListMode mode)
    : StaffList(dataModule, choice, owner, StaffTable::Firm, mode)
{
    ehFirm = grid();
    dstFirm = dataset();
}
