#include "testing/PersList.h"

#include "app/Application.h"
#include "data/Abort.h"
#include "data/Dataset.h"
#include "testing/dmMain.h"
#include "widgets/DataGrid.h"

#include <QPushButton>

QPointer<TfmPersList> fmPersList;
QPointer<TfmFirmList> fmFirmList;
QPointer<TfmPostList> fmPostList;

namespace {

// Posts the row being edited; false (the message shown) when the post did not go through.
bool postPending(Dataset *ds)
{
    if (!ds->isEditing())
        return true;
    try {
        ds->post();
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        app::showError(e);
    }
    return !ds->isEditing();
}

} // namespace

TfmPersList::TfmPersList(QWidget *owner) : StaffList(owner, StaffTable::Person)
{
    ehPerson = grid();
    dstPers = dataset();
    bSelect->setToolTip(QStringLiteral("Выбрать обучаемого"));
    setPickOnlyChanged(true);
    if (!dm->PersEditAllowed) {
        ehPerson->setReadOnly(true);
        for (const char *field : {"FIRMNAME", "POSTNAME"})
            if (GridColumn *c = ehPerson->columnByKey(QString::fromLatin1(field)))
                c->clearButtons();
    }
}

void TfmPersList::firstShow()
{
    StaffList::firstShow();
    if (dm->choice.CurPersCode > 0)
        locateCode(dm->choice.CurPersCode);
}

void TfmPersList::bSelectClick()
{
    if (!dstPers->isActive() || dstPers->recordCount() <= 0) {
        dm->choice.CurPersCode = -1;
        dm->choice.CurFio.clear();
        dm->choice.CurFirmName.clear();
        dm->choice.CurPostName.clear();
    } else {
        dm->choice.CurPersCode = dstPers->value(QStringLiteral("PERSCODE")).toInt();
        dm->choice.CurFio = dstPers->value(QStringLiteral("FIO")).toString();
        dm->choice.CurFirmName = dstPers->value(QStringLiteral("FIRMNAME")).toString();
        dm->choice.CurPostName = dstPers->value(QStringLiteral("POSTNAME")).toString();
    }
    close();
}

StaffList *TfmPersList::chooserOf(StaffTable chooser)
{
    return chooser == StaffTable::Firm ? chooserForm(fmFirmList) : chooserForm(fmPostList);
}

TfmFirmList::TfmFirmList(QWidget *owner) : StaffList(owner, StaffTable::Firm)
{
    ehFirm = grid();
    dstFirm = dataset();
    setSelectOnlyWhileBrowsing(false);
    if (!dm->PersEditAllowed)
        ehFirm->setReadOnly(true);
}

void TfmFirmList::bSelectClick()
{
    // The person must never get the code of a row the base does not hold.
    if (postPending(dstFirm))
        StaffList::bSelectClick();
}

TfmPostList::TfmPostList(QWidget *owner) : StaffList(owner, StaffTable::Post)
{
    ehPost = grid();
    dstPost = dataset();
    setSelectOnlyWhileBrowsing(false);
    if (!dm->PersEditAllowed)
        ehPost->setReadOnly(true);
}

void TfmPostList::bSelectClick()
{
    if (postPending(dstPost))
        StaffList::bSelectClick();
}
