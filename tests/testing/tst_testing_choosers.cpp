// The staff and regulation choosers of the testing program on real bases: what "Выбрать" hands
// back, where the lists open, the PersEdit rule, firm and post picks and the regulation card.
#include "TestChoiceBuilder.h"
#include "TestSupport.h"
#include "TestingFixture.h"

#include "common/lists/TestType.h"
#include "testing/FirmList.h"
#include "testing/PersList.h"
#include "testing/TestTypeList.h"
#include "widgets/NumberEdit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace testingtest;
using testsupport::DialogDriver;
using testsupport::TestChoiceBuilder;

namespace {

// Empties the three staff tables. start() runs it before the optional rows, so no person or firm
// of an earlier test is left. Person goes first because its rows carry the codes of the other two
// tables.
const QString ClearStaff = QStringLiteral("delete from Person; delete from Firm; delete from Post;\ncommit;\n");
// Three people cover the joins: two firms sharing one post, and a third person whose firm and post
// are null. The firms have explicit codes 1 and 2, so GN_FIRMCODE is moved to 10 and a code drawn
// from it cannot collide with them.
const QString Staff = QStringLiteral(R"(
insert into Firm (FirmCode, FirmName) values (1, 'Цех №1');
insert into Firm (FirmCode, FirmName) values (2, 'Цех №2');
insert into Post (PostCode, PostName) values (1, 'Мастер');
insert into Person (PersCode, FIO, FirmCode, PostCode) values (1, 'Алексеев А.А.', 1, 1);
insert into Person (PersCode, FIO, FirmCode, PostCode) values (2, 'Борисов Б.Б.', 2, 1);
insert into Person (PersCode, FIO, FirmCode, PostCode) values (3, 'Васильев В.В.', null, null);
alter sequence GN_FIRMCODE restart with 10;
commit;
)");
// Task is emptied along with TestOpt, so each test sees just the regulations it inserts itself.
const QString ClearRegulations = QStringLiteral("delete from Task; delete from TestOpt;\ncommit;\n");
// Regulation 2 holds the flag value 2 in all three flags.
const QString Regulations = QStringLiteral(R"(
insert into TestOpt (TestCode, TestName, TestType, Correct, Wrong, Missed, Ex, Good, Satisf, TestTime, Examiner,
  KeepQuest, ShowAnsCnt, NextDate, ShowNextDate)
values (1, 'Первый', 3, 1.5, -0.5, 0.25, 90, 75, 60, 45, 'Комиссия', 1, 1, 1.5, 1);
insert into TestOpt (TestCode, TestName, TestType, Correct, Wrong, Missed, Ex, Good, Satisf, TestTime, Examiner,
  KeepQuest, ShowAnsCnt, NextDate, ShowNextDate)
values (2, 'Второй', 2, 1, 0, 0.5, 80, 70, 50, 30, 'Другая', 2, 2, 3, 2);
commit;
)");

// Every regulation value of a choice, "code|type|name|...|flags".
QString regulationState(const TestChoice &c)
{
    // The order of these sixteen parts is a contract with regulationChoice(), which reads them
    // back by position, and with the expected strings of the data rows. QString::number() drops
    // trailing zeros, so 90.0 is written as "90" and 1.50 as "1.5".
    return QStringList{QString::number(c.CurTestCode),
                       QString::number(c.CurTestType),
                       c.CurTestName,
                       c.CurExaminer,
                       QString::number(c.CurCorrect),
                       QString::number(c.CurWrong),
                       QString::number(c.CurMissed),
                       QString::number(c.CurMissed2),
                       QString::number(c.CurEx),
                       QString::number(c.CurGood),
                       QString::number(c.CurSatisf),
                       QString::number(c.CurTestTime),
                       QString::number(c.CurNextDateYears),
                       QString::number(c.CurKeepQuest),
                       QString::number(c.CurShowAnsCnt),
                       QString::number(c.CurShowNextDate)}
        .join(QLatin1Char('|'));
}

// The choice whose regulation values regulationState gives as `state`.
TestChoice regulationChoice(const QString &state)
{
    // Empty parts are kept by split(), so positions hold even for an empty name. The text must
    // have all sixteen parts, and no name may contain the separator, or every later index would
    // shift.
    const QStringList v = state.split(QLatin1Char('|'));
    TestChoice c;
    c.CurTestCode = v[0].toInt();
    c.CurTestType = v[1].toInt();
    c.CurTestName = v[2];
    c.CurExaminer = v[3];
    c.CurCorrect = v[4].toDouble();
    c.CurWrong = v[5].toDouble();
    c.CurMissed = v[6].toDouble();
    c.CurMissed2 = v[7].toDouble();
    c.CurEx = v[8].toDouble();
    c.CurGood = v[9].toDouble();
    c.CurSatisf = v[10].toDouble();
    c.CurTestTime = v[11].toInt();
    c.CurNextDateYears = v[12].toDouble();
    // A flag is true just for the text "1"; "0" and "2" both give false.
    c.CurKeepQuest = v[13] == QLatin1String("1");
    c.CurShowAnsCnt = v[14] == QLatin1String("1");
    c.CurShowNextDate = v[15] == QLatin1String("1");
    return c;
}

// A choice left from before. Its code, type, names and numbers differ from those of both inserted
// regulations, so a field the list fails to overwrite shows up in the comparison. Its flags are 1,
// which the expected 0 of regulation 2 puts to the test.
const QString Earlier = QStringLiteral("9|1|Прежний|Прежняя|2|-1|0.75|0.75|95|85|65|20|5|1|1|1");

} // namespace

// Each test fills the bases, starts the program through the fixture, opens a list and compares
// what the list left in the choice or in the base. Modal windows block the test function, so a
// DialogDriver handler is registered first and does the clicking while the window is open. The
// handler stores what it saw in local variables, and the comparisons follow once the window has
// closed. cleanup() stops the program after every data row, so each row starts from a fresh one.
class TestTestingChoosers : public QObject {
    Q_OBJECT

private:
    // Shared by all tests: setUp() runs once, while stop() follows every data row. The bases
    // therefore outlive a test, which is why each one clears the tables it uses.
    TestingFixture m_fx;
    // Lists write their result into this object. As a member it still exists when cleanup() stops
    // the program, which a local variable of the test would not.
    TestChoice m_choice; // the one the lists under test are given

    // Common opening of most tests: bring both bases to a known content, then start the program
    // with the given PersEdit line and connect it. A base without requested rows is still cleared,
    // so passing false means an empty list.
    void start(bool staff, bool regulations, const QString &persEdit = QStringLiteral("PersEdit=1"))
    {
        // The test object lives through all data rows, so the previous row's choice has to be
        // dropped here. Tests that need a prepared choice must therefore set it after calling
        // start().
        m_choice = TestChoice();
        m_fx.run(DbKind::Person, ClearStaff + (staff ? Staff : QString()));
        m_fx.run(DbKind::BTZ, ClearRegulations + (regulations ? Regulations : QString()));
        m_fx.start(persEdit);
        // The lists read through the program's own connections, so both bases are connected before
        // any list is created.
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        QVERIFY(fmMain->ConnectDB(DbKind::Person));
    }

private slots:
    void initTestCase() { QVERIFY(m_fx.setUp()); }
    void cleanup() { m_fx.stop(); }

    // The expected text is "code|FIO|firm|post". A zero in "before" or "moveTo" means none, which
    // works because the person codes begin at 1.
    void choosePerson_data()
    {
        QTest::addColumn<bool>("rows");
        QTest::addColumn<int>("before");  // CurPersCode when the list opens
        QTest::addColumn<int>("opensOn"); // PersCode of the row the list opens on
        QTest::addColumn<int>("moveTo");  // row chosen, 0: stay
        QTest::addColumn<QString>("chosen");
        // With nothing to choose from, the code becomes -1 and the three names become empty,
        // although the choice held person 2 with a name beforehand.
        QTest::newRow("empty list") << false << 2 << 0 << 0 << "-1|||";
        QTest::newRow("opens on the chosen person") << true << 2 << 2 << 0 << "2|Борисов Б.Б.|Цех №2|Мастер";
        // Code 77 matches no row, so the list stays on its first row and choosing hands back
        // person 1.
        QTest::newRow("a vanished person leaves the first row")
            << true << 77 << 1 << 0 << "1|Алексеев А.А.|Цех №1|Мастер";
        // The null firm and post must come back as empty strings, so the text ends in two bare
        // separators.
        QTest::newRow("a person without firm and post") << true << 0 << 1 << 3 << "3|Васильев В.В.||";
    }

    void choosePerson()
    {
        QFETCH(bool, rows);
        QFETCH(int, before);
        QFETCH(int, opensOn);
        QFETCH(int, moveTo);
        QFETCH(QString, chosen);
        start(rows, false);
        // Set after start(), which would otherwise wipe it. The old name matches nobody in the
        // table, so it cannot pass for a freshly chosen one.
        m_choice = TestChoiceBuilder().person(before, QStringLiteral("Прежний"));
        fmPersList = new TfmPersList(*dm, m_choice, fmMain, ListMode::Choose);
        DialogDriver driver;
        // Starts at -1 because 0 already stands for an empty list; if the handler does not run,
        // the comparison fails in every data row.
        int openedOn = -1;
        // Has to be registered before showModal(), which returns only after the handler's click
        // has closed the list.
        driver.handleNext([&](QWidget *) {
            Dataset *ds = fmPersList->dstPers;
            openedOn = ds->isEmpty() ? 0 : ds->value(QStringLiteral("PERSCODE")).toInt();
            if (moveTo)
                ds->locate(QStringLiteral("PERSCODE"), moveTo);
            fmPersList->bSelect->click();
        });
        fmPersList->showModal();
        QCOMPARE(openedOn, opensOn);
        QCOMPARE(QStringList({QString::number(m_choice.CurPersCode), m_choice.CurFio, m_choice.CurFirmName,
                              m_choice.CurPostName})
                     .join(QLatin1Char('|')),
                 chosen);
    }

    // Choosing tests the list for rows without reading it to its end.
    void choosePersonAmongMany()
    {
        // The block contains semicolons of its own, so the script's terminator is switched to ^
        // around it and back before the commit. The 500 people have neither firm nor post.
        m_fx.run(DbKind::Person, ClearStaff + QStringLiteral(R"(
set term ^;
execute block as
declare i integer = 1;
begin
  while (i <= 500) do begin
    insert into Person (PersCode, FIO) values (:i, 'Сотрудник ' || :i);
    i = i + 1;
  end
end^
set term ;^
commit;
)"));
        m_fx.run(DbKind::BTZ, ClearRegulations);
        m_fx.start(QStringLiteral("PersEdit=1"));
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        QVERIFY(fmMain->ConnectDB(DbKind::Person));
        m_choice = TestChoice();
        fmPersList = new TfmPersList(*dm, m_choice, fmMain, ListMode::Choose);
        DialogDriver driver;
        // Stays at -1 if the list closes without the hook running, which the final check rejects.
        int fetched = -1;
        driver.handleNext([&](QWidget *) {
            Dataset *ds = fmPersList->dstPers;
            // The list closes with the choice: what it had read is taken as it closes.
            ds->setHook(Dataset::BeforeClose, [&fetched](Dataset &d) { fetched = d.rowCount(); });
            fmPersList->bSelect->click();
        });
        fmPersList->showModal();
        // The handler makes no move, so the first row is taken: "Сотрудник 1", which comes first
        // by code as well as by name.
        QCOMPARE(m_choice.CurPersCode, 1);
        // A count of 500 would mean that choosing had read the whole table; any smaller count from
        // 0 up passes.
        QVERIFY2(fetched >= 0 && fetched < 500, qPrintable(QString::number(fetched)));
    }

    // The expected text is in the form of regulationState(), so each data row checks all sixteen
    // values at once.
    void chooseRegulation_data()
    {
        QTest::addColumn<bool>("rows");
        QTest::addColumn<int>("before"); // CurTestCode when the list opens
        QTest::addColumn<int>("opensOn");
        QTest::addColumn<int>("moveTo");
        QTest::addColumn<QString>("chosen");
        // Everything from the first separator of Earlier on is kept, giving "-1|1|Прежний|..." as
        // the expected text. Unlike the staff list, which clears the names, an empty regulation
        // list leaves the other fifteen values alone.
        QTest::newRow("empty list: only the code changes")
            << false << 9 << 0 << 0 << "-1" + Earlier.mid(Earlier.indexOf(QLatin1Char('|')));
        // The single column Missed, here 0.25, is expected twice, since it fills both CurMissed
        // and CurMissed2.
        QTest::newRow("every value from one row")
            << true << 0 << 1 << 0 << "1|3|Первый|Комиссия|1.5|-0.5|0.25|0.25|90|75|60|45|1.5|1|1|1";
        // The three flags are stored as 2 and must arrive as 0, so a conversion that takes any
        // nonzero number as true fails here.
        QTest::newRow("flags of 2 are false, opens on the chosen one")
            << true << 2 << 2 << 0 << "2|2|Второй|Другая|1|0|0.5|0.5|80|70|50|30|3|0|0|0";
        QTest::newRow("a vanished regulation leaves the first row")
            << true << 55 << 1 << 0 << "1|3|Первый|Комиссия|1.5|-0.5|0.25|0.25|90|75|60|45|1.5|1|1|1";
    }

    void chooseRegulation()
    {
        QFETCH(bool, rows);
        QFETCH(int, before);
        QFETCH(int, opensOn);
        QFETCH(int, moveTo);
        QFETCH(QString, chosen);
        start(false, rows);
        // Starts from the complete earlier choice with just the code replaced, so a value that the
        // list does not write stays recognisable as the old one.
        m_choice = TestChoiceBuilder(regulationChoice(Earlier)).regulation(before);
        fmTestTypeList = new TfmTestTypeList(*dm, m_choice, fmMain, ListMode::Choose);
        DialogDriver driver;
        int openedOn = -1;
        driver.handleNext([&](QWidget *) {
            Dataset *ds = fmTestTypeList->dstTestType;
            openedOn = ds->isEmpty() ? 0 : ds->value(QStringLiteral("TESTCODE")).toInt();
            if (moveTo)
                ds->locate(QStringLiteral("TESTCODE"), moveTo);
            fmTestTypeList->bSelect->click();
        });
        fmTestTypeList->showModal();
        QCOMPARE(openedOn, opensOn);
        QCOMPARE(regulationState(m_choice), chosen);
    }

    void persEditRule_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("editable");
        QTest::newRow("PersEdit 0") << "PersEdit=0" << false;
        QTest::newRow("PersEdit 1") << "PersEdit=1" << true;
    }

    // The three lists are created but not shown, so the rule has to be in force as soon as their
    // constructors have run. They are local objects and are gone before cleanup() stops the
    // program.
    void persEditRule()
    {
        QFETCH(QString, line);
        QFETCH(bool, editable);
        start(true, true, line);
        TfmPersList pers(*dm, m_choice, fmMain);
        TfmTestTypeList regulations(*dm, m_choice, fmMain);
        TfmFirmList firms(*dm, m_choice, fmMain);
        QCOMPARE(!pers.ehPerson->isReadOnly(), editable);
        QCOMPARE(!regulations.ehTestType->isReadOnly(), editable);
        QCOMPARE(!firms.ehFirm->isReadOnly(), editable);
        // The firm and post cells carry one button each when editing is allowed, the one
        // pickFirm() clicks for the firm, and none otherwise.
        for (const char *key : {"FIRMNAME", "POSTNAME"})
            QCOMPARE(pers.ehPerson->columnByKey(QString::fromLatin1(key))->buttons().size(), editable ? 1 : 0);
    }

    // With the staff list open, every save ends its transaction: the staff base's oldest active
    // transaction follows the saves, and the list keeps its rows and current row. The test-task
    // base the program read meanwhile is not held either.
    void savesLetTheBaseCollect()
    {
        start(true, true);
        fmPersList = new TfmPersList(*dm, m_choice, fmMain);
        fmPersList->show();
        QVERIFY(QTest::qWaitForWindowExposed(fmPersList));
        Dataset *ds = fmPersList->dstPers;
        // Moves to person 2, whose row and the total row count are then remembered as what every
        // save has to preserve.
        QVERIFY(ds->locate(QStringLiteral("PERSCODE"), 2));
        const int row = ds->currentRow();
        const int rows = ds->rowCount();
        // Separate connections of the test's own, so the transaction marks are read without using
        // the program's connections.
        auto staff = m_fx.base(DbKind::Person).connect();
        auto btz = m_fx.base(DbKind::BTZ).connect();
        const testsupport::TransactionMarks before = testsupport::transactionMarks(staff->db);
        // After each of the eight saves the list must be browsing again on the same row with the
        // same row count. A reload that jumped to the first row or lost rows would stop the loop
        // at once.
        for (int i = 1; i <= 8; ++i) {
            ds->edit();
            ds->setValue(QStringLiteral("FIO"), QStringLiteral("Борисов %1").arg(i));
            ds->post();
            QCOMPARE(ds->state(), Dataset::State::Browse);
            QCOMPARE(ds->currentRow(), row);
            QCOMPARE(ds->rowCount(), rows);
            // Another user's work on the test-task base moves its next transaction on.
            m_fx.run(DbKind::BTZ, QStringLiteral("update TestOpt set TestName = TestName;\ncommit;\n"));
        }
        const testsupport::TransactionMarks after = testsupport::transactionMarks(staff->db);
        // One step per save is the least that is accepted: from 100 before the loop, the mark has
        // to reach 108. A transaction kept open from before the saves would hold the mark where it
        // was.
        QVERIFY2(after.oldestActive >= before.oldestActive + 8,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before.oldestActive).arg(after.oldestActive)));
        // A gap of up to 3 leaves room for the few transactions that may be open at the moment of
        // reading. With the next one at 112, an oldest active of 109 passes and 108 fails.
        QVERIFY2(after.next - after.oldestActive <= 3,
                 qPrintable(QStringLiteral("%1 of %2").arg(after.oldestActive).arg(after.next)));
        // The eight updates inside the loop have pushed this base's counter on, so a transaction
        // that the program had left open here since before the loop would lag by more than 3.
        const testsupport::TransactionMarks read = testsupport::transactionMarks(btz->db);
        QVERIFY2(read.next - read.oldestActive <= 3,
                 qPrintable(QStringLiteral("%1 of %2").arg(read.oldestActive).arg(read.next)));
        QCOMPARE(m_fx.rows(DbKind::Person, QStringLiteral("select FIO from Person where PersCode = 2")),
                 QStringList{QStringLiteral("Борисов 8")});
    }

    // Person 1 already belongs to firm 1. Picking that firm again must not mark the row as
    // modified, and leaving by "Выход" must leave both code and name alone.
    void pickFirm_data()
    {
        QTest::addColumn<int>("pick"); // firm chosen, 0: "Выход"
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("modified");
        QTest::newRow("a new firm") << 2 << "2|Цех №2" << true;
        QTest::newRow("the same firm") << 1 << "1|Цех №1" << false;
        QTest::newRow("exit") << 0 << "1|Цех №1" << false;
    }

    void pickFirm()
    {
        QFETCH(int, pick);
        QFETCH(QString, row);
        QFETCH(bool, modified);
        start(true, false);
        fmPersList = new TfmPersList(*dm, m_choice, fmMain);
        fmPersList->show();
        QVERIFY(QTest::qWaitForWindowExposed(fmPersList));
        Dataset *ds = fmPersList->dstPers;
        QVERIFY(ds->locate(QStringLiteral("PERSCODE"), 1));
        // The row is put into editing through the grid's own button, as a user would do it, before
        // the firm cell's button is clicked.
        QTest::mouseClick(nav(fmPersList->ehPerson, "navEdit"), Qt::LeftButton);
        QCOMPARE(ds->state(), Dataset::State::Edit);
        DialogDriver driver;
        driver.handleNext([&](QWidget *w) {
            auto *firms = qobject_cast<TfmFirmList *>(w);
            // Any other window is closed, so that clickCellButton() can return instead of waiting
            // behind it.
            if (!firms) {
                w->close();
                return;
            }
            if (pick == 0) {
                firms->bExit->click();
                return;
            }
            firms->dstFirm->locate(QStringLiteral("FIRMCODE"), pick);
            firms->bSelect->click();
        });
        clickCellButton(fmPersList->ehPerson, ds->currentRow(), QStringLiteral("FIRMNAME"));
        QCOMPARE(driver.count(), 1);
        // Picking changes the row being edited but does not store it: the person stays in editing
        // until the user saves.
        QCOMPARE(ds->state(), Dataset::State::Edit);
        QCOMPARE(ds->value(QStringLiteral("FIRMCODE")).toString() + QLatin1Char('|')
                     + ds->value(QStringLiteral("FIRMNAME")).toString(),
                 row);
        QCOMPARE(ds->isModified(), modified);
    }

    // "Выбрать" while the firm list edits a row stores that row first: the person gets a code
    // the base holds.
    void pickFirmBeingInserted()
    {
        start(true, false);
        fmPersList = new TfmPersList(*dm, m_choice, fmMain);
        fmPersList->show();
        QVERIFY(QTest::qWaitForWindowExposed(fmPersList));
        Dataset *ds = fmPersList->dstPers;
        // Person 3 has no firm, so a firm found in the row afterwards can come only from the pick.
        QVERIFY(ds->locate(QStringLiteral("PERSCODE"), 3));
        QTest::mouseClick(nav(fmPersList->ehPerson, "navEdit"), Qt::LeftButton);
        DialogDriver driver;
        driver.handleNext([&](QWidget *w) {
            auto *firms = qobject_cast<TfmFirmList *>(w);
            if (!firms) {
                w->close();
                return;
            }
            QTest::mouseClick(nav(firms->ehFirm, "navInsert"), Qt::LeftButton);
            // Just the name is filled in and the row is not posted; storing it is left to the
            // click on "Выбрать".
            firms->dstFirm->setValue(QStringLiteral("FIRMNAME"), QStringLiteral("Новый цех"));
            QVERIFY(firms->bSelect->isEnabled());
            firms->bSelect->click();
        });
        clickCellButton(fmPersList->ehPerson, ds->currentRow(), QStringLiteral("FIRMNAME"));
        QCOMPARE(ds->value(QStringLiteral("FIRMNAME")).toString(), QStringLiteral("Новый цех"));
        // The code in the person's row is compared with the one the base holds for the new firm,
        // so a provisional code from an unsaved row would not match.
        QCOMPARE(m_fx.rows(DbKind::Person, QStringLiteral("select FirmCode from Firm where FirmName = 'Новый цех'")),
                 QStringList{ds->value(QStringLiteral("FIRMCODE")).toString()});
    }

    void card_data()
    {
        QTest::addColumn<bool>("editing"); // the list edits its row when the card opens
        QTest::newRow("browsing") << false;
        QTest::newRow("editing") << true;
    }

    // The card opens on the list's row; viewing it, or leaving by "Выход", keeps the chosen
    // regulation. Opened while the row is edited, the row is stored first and the card edits.
    void card()
    {
        QFETCH(bool, editing);
        start(false, true);
        // The choice names regulation 1 while the list is moved to 2. The card must show 2, the
        // choice must stay 1, and the differing codes tell the two apart.
        m_choice = TestChoiceBuilder().regulation(1);
        fmTestTypeList = new TfmTestTypeList(*dm, m_choice, fmMain);
        fmTestTypeList->show();
        QVERIFY(QTest::qWaitForWindowExposed(fmTestTypeList));
        Dataset *ds = fmTestTypeList->dstTestType;
        QVERIFY(ds->locate(QStringLiteral("TESTCODE"), 2));
        if (editing) {
            QTest::mouseClick(nav(fmTestTypeList->ehTestType, "navEdit"), Qt::LeftButton);
            ds->setValue(QStringLiteral("TESTNAME"), QStringLiteral("Второй изменённый"));
        }
        DialogDriver driver;
        // When browsing, both flags are expected to be false, so starting them at true makes the
        // test fail if the card was not reached.
        int cardRow = 0;
        bool saveShown = true, inputsOn = true;
        driver.handleNext([&](QWidget *w) {
            auto *c = qobject_cast<TfmTestType *>(w);
            if (!c) {
                w->close();
                return;
            }
            // Read while the card is still open, because isVisible() would report false for the
            // button once its window had closed.
            cardRow = c->edTestCode->text().toInt();
            saveShown = c->bSave->isVisible();
            inputsOn = c->edTestTime->isEnabled();
            c->bExit->click();
        });
        clickCellButton(fmTestTypeList->ehTestType, ds->currentRow(), QStringLiteral("TESTNAME"));
        QCOMPARE(driver.count(), 1);
        QCOMPARE(cardRow, 2);
        QCOMPARE(saveShown, editing);
        QCOMPARE(inputsOn, editing);
        QCOMPARE(m_choice.CurTestCode, 1);
        // Holds in both cases: a row under edit was posted before the card opened, and leaving the
        // card does not put the list back into editing.
        QCOMPARE(ds->state(), Dataset::State::Browse);
        // The new name is in the base although the card was left by "Выход", since the row was
        // stored before the card appeared.
        if (editing)
            QCOMPARE(m_fx.rows(DbKind::BTZ, QStringLiteral("select TestName from TestOpt where TestCode = 2")),
                     QStringList{"Второй изменённый"});
    }
};

// Supplies the main() with the QApplication that the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file rather than in a header.
QTEST_MAIN(TestTestingChoosers)
#include "tst_testing_choosers.moc"
