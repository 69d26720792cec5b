/*
 * Fills the choice a test runs under from a regulation row picked in a list. The row being chosen
 * and the absence of one go through the same assignments, which read columns by name through a
 * function handed in, so the source can be a dataset or a constant.
 */
#include "testing/TestTypeList.h"

#include "data/Dataset.h"
#include "testing/dmMain.h"
#include "widgets/DataGrid.h"

QPointer<TfmTestTypeList> fmTestTypeList;

TfmTestTypeList::TfmTestTypeList(const Tdm &dataModule, TestChoice &choice, QWidget *owner, ListMode mode)
    : RegulationList(dataModule, choice, owner, mode), m_choice(choice)
{
    // A chooser only chooses: regulations are maintained from the menu.
    if (!dataModule.PersEditAllowed || mode == ListMode::Choose)
        ehTestType->setReadOnly(true);
    open();
    ehTestType->setFocus();
}

void TfmTestTypeList::bSelectClick()
{
    Dataset *ds = dstTestType;
    if (!ds->isActive() || ds->recordCount() <= 0) {
        m_choice.CurTestCode = -1;
        close();
        return;
    }
    takeRegulation(
        m_choice, [ds](const QString &field) { return ds->value(field); }, false);
    close();
}

void takeRegulation(TestChoice &choice, const std::function<QVariant(const QString &)> &field, bool anyNonZero)
{
    auto integer = [&field](const char *name) { return field(QString::fromLatin1(name)).toInt(); };
    auto real = [&field](const char *name) { return field(QString::fromLatin1(name)).toDouble(); };
    // A stored 2 is false when only 1 counts and true with anyNonZero; a null column reads as 0
    // and is false either way.
    auto flag = [&integer, anyNonZero](const char *name) {
        const int v = integer(name);
        return anyNonZero ? v != 0 : v == 1;
    };
    choice.CurTestCode = integer("TESTCODE");
    choice.CurTestType = integer("TESTTYPE");
    choice.CurTestName = field(QStringLiteral("TESTNAME")).toString();
    choice.CurExaminer = field(QStringLiteral("EXAMINER")).toString();
    choice.CurCorrect = real("CORRECT");
    choice.CurWrong = real("WRONG");
    choice.CurMissed = real("MISSED");
    choice.CurMissed2 = real("MISSED");
    choice.CurEx = real("EX");
    choice.CurGood = real("GOOD");
    choice.CurSatisf = real("SATISF");
    choice.CurTestTime = integer("TESTTIME");
    choice.CurNextDateYears = real("NEXTDATE");
    choice.CurKeepQuest = flag("KEEPQUEST");
    choice.CurShowAnsCnt = flag("SHOWANSCNT");
    choice.CurShowNextDate = flag("SHOWNEXTDATE");
}

// An invalid QVariant converts to 0, 0.0 and an empty string, so answering every column with one
// resets the whole choice. CurTestCode becomes 0 here, unlike the -1 that bSelectClick sets on an
// empty list.
void clearRegulation(TestChoice &choice)
{
    takeRegulation(
        choice, [](const QString &) { return QVariant(); }, false);
}
