/*
 * Shows the person list and passes the picked person on through the shared choice, which is also
 * where the row to start on comes from. Selecting fills the choice and then closes the window, so
 * the opener reads the result there. Departments and posts are picked in two further lists that
 * share the same choice.
 */
#include "testing/PersList.h"

#include "data/Dataset.h"
#include "testing/FirmList.h"
#include "testing/PostList.h"
#include "testing/dmMain.h"
#include "widgets/DataGrid.h"

#include <QPushButton>

QPointer<TfmPersList> fmPersList;

TfmPersList::TfmPersList(const Tdm &dataModule, TestChoice &choice, QWidget *owner, ListMode mode)
    : StaffList(dataModule, choice, owner, StaffTable::Person, mode), m_choice(choice), m_dm(dataModule)
{
    ehPerson = grid();
    dstPers = dataset();
    bSelect->setToolTip(QStringLiteral("Выбрать обучаемого"));
    setPickOnlyChanged(true);
    if (!m_dm.PersEditAllowed) {
        ehPerson->setReadOnly(true);
        // Without edit permission these two columns lose their cell buttons too; a missing column
        // is skipped.
        for (const char *field : {"FIRMNAME", "POSTNAME"})
            if (GridColumn *c = ehPerson->columnByKey(QString::fromLatin1(field)))
                c->clearButtons();
    }
}

void TfmPersList::firstShow()
{
    StaffList::firstShow();
    // Needs the base class's first show done; 0 and -1 both mean no person to locate.
    if (m_choice.CurPersCode > 0)
        locateCode(m_choice.CurPersCode);
}

void TfmPersList::bSelectClick()
{
    // An open list with rows stands on one: "no rows" needs no count, which would read every person.
    if (!dstPers->hasCurrentRow()) {
        // With no current row the names are cleared too, so none remain from an earlier pick.
        m_choice.CurPersCode = -1;
        m_choice.CurFio.clear();
        m_choice.CurFirmName.clear();
        m_choice.CurPostName.clear();
    } else {
        m_choice.CurPersCode = dstPers->value(QStringLiteral("PERSCODE")).toInt();
        m_choice.CurFio = dstPers->value(QStringLiteral("FIO")).toString();
        m_choice.CurFirmName = dstPers->value(QStringLiteral("FIRMNAME")).toString();
        m_choice.CurPostName = dstPers->value(QStringLiteral("POSTNAME")).toString();
    }
    close();
}

StaffList *TfmPersList::chooserOf(StaffTable chooser)
{
    if (chooser == StaffTable::Firm)
        return listFor(fmFirmList, ListMode::Choose, m_dm, m_choice, this);
    // Any table other than Firm gets the post list.
    return listFor(fmPostList, ListMode::Choose, m_dm, m_choice, this);
}
