/*
 * Copies the current program row into the Cur fields, from which openOn gives the code and level
 * back.
 */
#include "testing/ProgList.h"

#include "data/Dataset.h"
#include "testing/dmMain.h"

QPointer<TfmProgList> fmProgList;

TfmProgList::TfmProgList(QWidget *owner) : ProgramList(owner, dm->IBTransaction1) {}

void TfmProgList::bSelectClick()
{
    if (!dstProg->isActive() || dstProg->isEmpty()) {
        // Only the code changes here; level and name keep their former values.
        CurProgCode = -1;
    } else {
        CurProgCode = dstProg->value(QStringLiteral("PROGCODE")).toInt();
        CurProgLevel = dstProg->value(QStringLiteral("PROGLEVEL")).toInt();
        CurProgName = dstProg->value(QStringLiteral("PROGNAME")).toString();
    }
    close();
}

QPair<int, int> TfmProgList::openOn() const
{
    return {CurProgCode, CurProgLevel};
}
