#include "testing/TestTypeList.h"

#include "data/Dataset.h"
#include "testing/dmMain.h"
#include "widgets/DataGrid.h"

QPointer<TfmTestTypeList> fmTestTypeList;

TfmTestTypeList::TfmTestTypeList(QWidget *owner) : RegulationList(owner)
{
    if (!dm->PersEditAllowed)
        ehTestType->setReadOnly(true);
    open();
    ehTestType->setFocus();
}

void TfmTestTypeList::bSelectClick()
{
    Dataset *ds = dstTestType;
    if (!ds->isActive() || ds->recordCount() <= 0) {
        dm->choice.CurTestCode = -1;
        close();
        return;
    }
    takeRegulation([ds](const QString &field) { return ds->value(field); }, false);
    close();
}

void takeRegulation(const std::function<QVariant(const QString &)> &field, bool anyNonZero)
{
    auto integer = [&field](const char *name) { return field(QString::fromLatin1(name)).toInt(); };
    auto real = [&field](const char *name) { return field(QString::fromLatin1(name)).toDouble(); };
    auto flag = [&integer, anyNonZero](const char *name) {
        const int v = integer(name);
        return anyNonZero ? v != 0 : v == 1;
    };
    dm->choice.CurTestCode = integer("TESTCODE");
    dm->choice.CurTestType = integer("TESTTYPE");
    dm->choice.CurTestName = field(QStringLiteral("TESTNAME")).toString();
    dm->choice.CurExaminer = field(QStringLiteral("EXAMINER")).toString();
    dm->choice.CurCorrect = real("CORRECT");
    dm->choice.CurWrong = real("WRONG");
    dm->choice.CurMissed = real("MISSED");
    dm->choice.CurMissed2 = real("MISSED");
    dm->choice.CurEx = real("EX");
    dm->choice.CurGood = real("GOOD");
    dm->choice.CurSatisf = real("SATISF");
    dm->choice.CurTestTime = integer("TESTTIME");
    dm->choice.CurNextDateYears = real("NEXTDATE");
    dm->choice.CurKeepQuest = flag("KEEPQUEST");
    dm->choice.CurShowAnsCnt = flag("SHOWANSCNT");
    dm->choice.CurShowNextDate = flag("SHOWNEXTDATE");
}

void clearRegulation()
{
    takeRegulation([](const QString &) { return QVariant(); }, false);
}
