#include "testing/PersList.h"

#include "data/Dataset.h"
#include "testing/FirmList.h"
#include "testing/PostList.h"
#include "testing/dmMain.h"
#include "widgets/DataGrid.h"

#include <QPushButton>

QPointer<TfmPersList> fmPersList;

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
