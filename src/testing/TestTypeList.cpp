#include "testing/TestTypeList.h"

#include "data/Dataset.h"
#include "testing/dmMain.h"
#include "widgets/DataGrid.h"

QPointer<TfmTestTypeList> fmTestTypeList;

TfmTestTypeList::TfmTestTypeList(QWidget *owner) : RegulationList(owner)
{
    if (!PersEditAllowed)
        ehTestType->setReadOnly(true);
    open();
    ehTestType->setFocus();
}

void TfmTestTypeList::bSelectClick()
{
    Dataset *ds = dstTestType;
    if (!ds->isActive() || ds->recordCount() <= 0) {
        CurTestCode = -1;
        close();
        return;
    }
    auto integer = [ds](const char *field) { return ds->value(QString::fromLatin1(field)).toInt(); };
    auto real = [ds](const char *field) { return ds->value(QString::fromLatin1(field)).toDouble(); };
    CurTestCode = integer("TESTCODE");
    CurTestType = integer("TESTTYPE");
    CurTestName = ds->value(QStringLiteral("TESTNAME")).toString();
    CurExaminer = ds->value(QStringLiteral("EXAMINER")).toString();
    CurCorrect = real("CORRECT");
    CurWrong = real("WRONG");
    CurMissed = real("MISSED");
    CurMissed2 = real("MISSED");
    CurEx = real("EX");
    CurGood = real("GOOD");
    CurSatisf = real("SATISF");
    CurTestTime = integer("TESTTIME");
    CurNextDateYears = real("NEXTDATE");
    CurKeepQuest = integer("KEEPQUEST") == 1;
    CurShowAnsCnt = integer("SHOWANSCNT") == 1;
    CurShowNextDate = integer("SHOWNEXTDATE") == 1;
    close();
}
