/*
 * Offers the choice's current program, by code and level, as the place to open on, and writes the
 * row picked back to it.
 */
#include "testing/composer/ProgList.h"

#include "data/Dataset.h"

#include <QPushButton>

QPointer<TfmProgList> fmProgList;

TfmProgList::TfmProgList(fb::Transaction *transaction, TestChoice &choice, QWidget *owner)
    : ProgramList(owner, transaction), m_choice(choice)
{
    // Only ever opened to choose.
    bSelect->show();
}

void TfmProgList::bSelectClick()
{
    // On a closed or empty list only the code changes, to -1; level and name keep their earlier
    // values.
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
