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
    CurTestCode = integer("TESTCODE");
    CurTestType = integer("TESTTYPE");
    CurTestName = field(QStringLiteral("TESTNAME")).toString();
    CurExaminer = field(QStringLiteral("EXAMINER")).toString();
    CurCorrect = real("CORRECT");
    CurWrong = real("WRONG");
    CurMissed = real("MISSED");
    CurMissed2 = real("MISSED");
    CurEx = real("EX");
    CurGood = real("GOOD");
    CurSatisf = real("SATISF");
    CurTestTime = integer("TESTTIME");
    CurNextDateYears = real("NEXTDATE");
    CurKeepQuest = flag("KEEPQUEST");
    CurShowAnsCnt = flag("SHOWANSCNT");
    CurShowNextDate = flag("SHOWNEXTDATE");
}

void clearRegulation()
{
    takeRegulation([](const QString &) { return QVariant(); }, false);
}
