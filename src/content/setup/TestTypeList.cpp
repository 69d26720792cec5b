#include "content/setup/TestTypeList.h"

#include "content/dmMain.h"
#include "data/Dataset.h"
#include "widgets/DataGrid.h"

QPointer<TfmTestTypeList> fmTestTypeList;

TfmTestTypeList::TfmTestTypeList(QWidget *owner) : RegulationList(owner)
{
    if (dm->choice.EditMode == 0)
        ehTestType->setReadOnly(true);
    open();
}

void TfmTestTypeList::bSelectClick()
{
    const bool empty = !dstTestType->isActive() || dstTestType->isEmpty();
    dm->choice.CurTestCode = empty ? 0 : dstTestType->value(QStringLiteral("TESTCODE")).toInt();
    dm->choice.CurTestName = empty ? QString() : dstTestType->value(QStringLiteral("TESTNAME")).toString();
    close();
}
