#include "testing/composer/ProgList.h"

#include "data/Dataset.h"
#include "testing/dmMain.h"

QPointer<TfmProgList> fmProgList;

TfmProgList::TfmProgList(TestChoice &choice, QWidget *owner)
    : ProgramList(owner, dm->IBTransaction1), m_choice(choice)
{
}

void TfmProgList::bSelectClick()
{
    if (!dstProg->isActive() || dstProg->isEmpty()) {
        m_choice.CurProgCode = -1;
    } else {
        m_choice.CurProgCode = dstProg->value(QStringLiteral("PROGCODE")).toInt();
        m_choice.CurProgLevel = dstProg->value(QStringLiteral("PROGLEVEL")).toInt();
        m_choice.CurProgName = dstProg->value(QStringLiteral("PROGNAME")).toString();
    }
    close();
}

QPair<int, int> TfmProgList::openOn() const
{
    return {m_choice.CurProgCode, m_choice.CurProgLevel};
}
