/*
 * Lists the test types for editing or, when EditMode of the shared choice is 0, for choosing;
 * bSelectClick then writes the code and name of the current row into that choice and closes the
 * form.
 */
#include "content/setup/TestTypeList.h"

#include "content/dmMain.h"
#include "data/Dataset.h"
#include "widgets/DataGrid.h"

#include <QPushButton>

QPointer<TfmTestTypeList> fmTestTypeList;

TfmTestTypeList::TfmTestTypeList(const DataModuleHost &dataModule, ContentChoice &choice, QWidget *owner, ListMode mode)
    : RegulationList(dataModule, choice, owner, mode), m_choice(choice)
{
    // Opened to choose: nothing is edited here and "Выбрать" hands the row back.
    if (m_choice.EditMode == 0) {
        ehTestType->setReadOnly(true);
        bSelect->show();
    }
    open();
}

void TfmTestTypeList::bSelectClick()
{
    // A closed or empty list yields code 0 and no name, which replaces an earlier choice.
    const bool empty = !dstTestType->isActive() || dstTestType->isEmpty();
    m_choice.CurTestCode = empty ? 0 : dstTestType->value(QStringLiteral("TESTCODE")).toInt();
    m_choice.CurTestName = empty ? QString() : dstTestType->value(QStringLiteral("TESTNAME")).toString();
    close();
}
