#include "learning/ProgList.h"

#include "app/MessageBox.h"
#include "common/frame/FormKit.h"
#include "data/Dataset.h"
#include "learning/LearnProg.h"
#include "learning/dmMain.h"

#include <QLabel>
#include <QPushButton>

QPointer<TfmProgList> fmProgList;

TfmProgList::TfmProgList(QWidget *owner) : ProgramList(owner, dm->IBTransaction1)
{
    bSelect->setToolTip(QStringLiteral("Выбрать текущую программу"));
}

void TfmProgList::bSelectClick()
{
    if (!dstProg->isActive() || dstProg->isEmpty() || dstProg->value(QStringLiteral("QCNT")).toInt() <= 0) {
        app::messageBox(QStringLiteral("По выбранной программе нет заданий"), AttentionCaption,
                        QMessageBox::Information, QMessageBox::Ok, this);
        return;
    }
    dm->choice.CurProgCode = dstProg->value(QStringLiteral("PROGCODE")).toInt();
    dm->choice.CurProgLevel = dstProg->value(QStringLiteral("PROGLEVEL")).toInt();
    dm->choice.CurProgName = dstProg->value(QStringLiteral("PROGNAME")).toString();
    if (!fmLearnProg)
        fmLearnProg = new TfmLearnProg(this);
    fmLearnProg->lbProg->setText(dm->choice.CurProgName);
    fmLearnProg->showModal();
}

QPair<int, int> TfmProgList::openOn() const
{
    return {dm->choice.CurProgCode, dm->choice.CurProgLevel};
}
