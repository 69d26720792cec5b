/*
 * Turns the current row of the program list into the shared study choice and opens a modal study
 * on it. The choice is held by reference, so what a click stores outlives this window, and openOn
 * hands it back as a code and level pair.
 */
#include "learning/ProgList.h"

#include "app/MessageBox.h"
#include "common/frame/FormKit.h"
#include "data/Dataset.h"
#include "learning/LearnProg.h"
#include "learning/StudyChoice.h"

#include <QPushButton>

QPointer<TfmProgList> fmProgList;

TfmProgList::TfmProgList(fb::Transaction *transaction, StudyChoice &choice, QWidget *owner)
    : ProgramList(owner, transaction), m_tr(transaction), m_choice(choice)
{
    setWindowTitle(QStringLiteral("Выбор программы обучения"));
    bSelect->setToolTip(QStringLiteral("Выбрать текущую программу"));
}

void TfmProgList::bSelectClick()
{
    // The first two tests make sure there is a row before QCNT is read; a null count converts to 0
    // and is refused as well.
    if (!dstProg->isActive() || dstProg->isEmpty() || dstProg->value(QStringLiteral("QCNT")).toInt() <= 0) {
        app::messageBox(QStringLiteral("По выбранной программе нет заданий"), AttentionCaption,
                        QMessageBox::Information, QMessageBox::Ok, this);
        return;
    }
    m_choice.CurProgCode = dstProg->value(QStringLiteral("PROGCODE")).toInt();
    m_choice.CurProgLevel = dstProg->value(QStringLiteral("PROGLEVEL")).toInt();
    m_choice.CurProgName = dstProg->value(QStringLiteral("PROGNAME")).toString();
    // A study still waiting to be freed names the program it was opened on: this one is made anew.
    delete fmLearnProg.data();
    fmLearnProg = new TfmLearnProg(m_tr, m_choice, this);
    fmLearnProg->showModal();
}

// Before a first selection this gives {0, 0}, the defaults of StudyChoice.
QPair<int, int> TfmProgList::openOn() const
{
    return {m_choice.CurProgCode, m_choice.CurProgLevel};
}
