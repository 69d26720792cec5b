#include "testing/composer/ProgList.h"

#include "data/Dataset.h"
#include "testing/dmMain.h"

QPointer<TfmProgList> fmProgList;

TfmProgList::TfmProgList(QWidget *owner) : ProgramList(owner, dm->IBTransaction1) {}

void TfmProgList::bSelectClick()
{
    if (!dstProg->isActive() || dstProg->isEmpty()) {
        dm->choice.CurProgCode = -1;
    } else {
        dm->choice.CurProgCode = dstProg->value(QStringLiteral("PROGCODE")).toInt();
        dm->choice.CurProgLevel = dstProg->value(QStringLiteral("PROGLEVEL")).toInt();
        dm->choice.CurProgName = dstProg->value(QStringLiteral("PROGNAME")).toString();
    }
    close();
}

QPair<int, int> TfmProgList::openOn() const
{
    return {dm->choice.CurProgCode, dm->choice.CurProgLevel};
}
