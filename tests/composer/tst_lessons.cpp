// The test composer on real bases, driven through its widgets: the start's checks, the free
// mode's empty start, loading a program, typed counts, groups and their totals, the next testing
// date, the choosers it opens, a load the base refuses and the kept layout.
#include "Minimise.h"
#include "TestChoiceBuilder.h"
#include "TestingFixture.h"

#include "app/UserSettings.h"
#include "testing/PersList.h"
#include "testing/TestTypeList.h"
#include "testing/Testing.h"
#include "testing/composer/Lessons.h"
#include "testing/composer/ProgList.h"
#include "testing/tickets/TestHeader.h"

#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTest>

using namespace testingtest;
using testsupport::DialogDriver;
using testsupport::TempBase;
using testsupport::TestChoiceBuilder;

namespace {

// Program 1: theme 1 with documents 1 (12 questions), 2 (10) and 3 (15), theme 2 with document
// 4 (3); program 2 has no question. Regulation 1 records a next date after 3 years, 2 none, 3
// one after half a year. One person.
QString seed()
{
    // Rows that link or refer to others are deleted first, so QuestProg goes before Quest and
    // TemaDoc before Doc. The empty program has the lower ProgNum, so a list ordered by number
    // starts with program 2, not with program 1.
    QString s = QStringLiteral(R"(
delete from QuestProg; delete from Quest; delete from TemaDoc; delete from Doc; delete from Tema;
delete from Programm; delete from Task; delete from TestOpt;
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (1, 1, 2, 'Программа 1');
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (2, 1, 1, 'Пустая');
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 1, 'Тема 1');
insert into Tema (TemaCode, TemaLevel, TemaName) values (2, 1, 'Тема 2');
insert into TestOpt (TestCode, TestName, TestType, NextDate, ShowNextDate) values (1, 'С датой', 1, 3, 1);
insert into TestOpt (TestCode, TestName, TestType, NextDate, ShowNextDate) values (2, 'Без даты', 1, 3, 0);
insert into TestOpt (TestCode, TestName, TestType, NextDate, ShowNextDate) values (3, 'Полгода', 1, 0.5, 1);
)");
    // Each entry is theme, document, number of questions. Theme 1 gets 12 + 10 + 15 = 37, theme 2
    // gets 3, and the expected 40 in the tests is their sum; a change here moves those figures.
    const int pairs[][3] = {{1, 1, 12}, {1, 2, 10}, {1, 3, 15}, {2, 4, 3}};
    int code = 0;
    for (const auto &p : pairs) {
        s += QStringLiteral("insert into Doc (DocCode, DocLevel, DocName) values (%1, 1, 'Документ %1');\n").arg(p[1]);
        s += QStringLiteral("insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (%1, 1, %2, 1);\n")
                 .arg(p[0])
                 .arg(p[1]);
        for (int k = 0; k < p[2]; ++k) {
            // The code runs on across documents, so the questions are numbered 1 to 40 without a
            // repeat, and each is also linked to program 1.
            ++code;
            s +=
                QStringLiteral("insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel,"
                               " RazdCode, GlavaCode, ParaCode, QuestCode, QuestType) values (%1, 1, %2, 1, %3, 1,"
                               " 1, 1, 1, %1, 1);\n"
                               "insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel)"
                               " values (1, 1, %1, 1);\n")
                    .arg(code)
                    .arg(p[0])
                    .arg(p[1]);
        }
    }
    return s + QStringLiteral("commit;\n");
}

// The list holds a single person on purpose: choosePerson presses the select button without
// looking for a row first.
const QString Staff = QStringLiteral("delete from Person;\n"
                                     "insert into Person (PersCode, FIO) values (1, 'Алексеев А.А.');\ncommit;\n");

// "caption|text" of every window the driver answered.
QStringList shown(const DialogDriver &driver)
{
    QStringList out;
    for (const testsupport::SeenDialog &d : driver.seen())
        out << d.caption + QLatin1Char('|') + d.text;
    return out;
}

// The three totals: "Всего вопросов|Выбрано по теме|Выбрано всего".
QString totals(const TfmLessons *f)
{
    return QStringList{f->lbQuestCnt->text(), f->lbQuestTemSel->text(), f->lbQuestSel->text()}.join(QLatin1Char('|'));
}

// "Code|Name|Всего|Выбрано|Group" of every row of the document table.
QStringList docRows(const TfmLessons *f)
{
    // The row of a group has no code, so its text begins with the bar.
    return testsupport::datasetRows(*f->MTDoc,
                                    {QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("QUESTCNT"),
                                     QStringLiteral("SELQUEST"), QStringLiteral("GROUP")});
}

int rowOfNum(TfmLessons *f, int num)
{
    // Num stays with a row while its position in the table may change, so the tests name rows by
    // Num and look the position up at the moment of use.
    return f->MTDoc->findRow(QStringLiteral("NUM"), {num});
}

// Types a count into "Выбрано" of the row with that Num and presses Enter, as a user does; an
// empty text clears the cell.
void typeCount(TfmLessons *f, int num, const QString &text)
{
    QVERIFY(typeCell(f->ehDoc, rowOfNum(f, num), columnOf(f->ehDoc, QStringLiteral("SELQUEST")), text));
    // Waits until the table has left edit mode, so that a test reads the totals after the count
    // was committed and not while the cell is still open.
    QTRY_VERIFY(!f->MTDoc->isEditing());
}

void markRow(TfmLessons *f, int num)
{
    QHeaderView *h = f->ehDoc->view()->verticalHeader();
    const int row = rowOfNum(f, num);
    // The click goes to the header's viewport, and sectionViewportPosition answers in the same
    // coordinates, so the middle of the row is hit even when the table is scrolled.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->width() / 2, h->sectionViewportPosition(row) + h->sectionSize(row) / 2));
}

void moveTema(TfmLessons *f, bool forward)
{
    QTest::mouseClick(nav(f->ehTemaList, forward ? "navNext" : "navPrior"), Qt::LeftButton);
}

QString temaCell(TfmLessons *f, int row)
{
    // Reads the text through the view's model, that is, what the grid displays for the theme, not
    // the figure held in the composition.
    return f->ehTemaList->view()
        ->model()
        ->index(row, columnOf(f->ehTemaList, QStringLiteral("SCNT")))
        .data()
        .toString();
}

} // namespace

// Each database test calls start() first, which seeds the bases and resets the choice, then opens
// the composer and works it by clicks. The fixture is set up once and stopped after each test, so
// nothing may rely on an earlier test's data.
class TestLessons : public QObject {
    Q_OBJECT

private:
    TestingFixture m_fx;
    TestChoice m_choice; // the composer's, which it hands to its choosers and the runner

    void start()
    {
        // The choice is a member and outlives a single test, so what the last one chose has to be
        // wiped. A test that wants its own starting choice must therefore assign it after start().
        m_choice = TestChoice();
        m_fx.run(DbKind::BTZ, seed());
        m_fx.run(DbKind::Person, Staff);
        m_fx.start(QStringLiteral("PersEdit=1"));
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        QVERIFY(fmMain->ConnectDB(DbKind::Person));
    }

    // The composer as the free-mode command creates it, on the test's choice, shown without the
    // modal loop; handed a composition made elsewhere when one is given.
    TfmLessons *open(const TemaDocModel *composition = nullptr)
    {
        fmLessons = new TfmLessons(*dm, m_choice, fmMain);
        // The composition is handed over before the window is shown, so the first thing displayed
        // is already the given themes and groups.
        if (composition)
            fmLessons->setComposition(*composition);
        fmLessons->show();
        // A window that does not become active gives a null pointer, which the callers check
        // before they send it keys or clicks.
        if (!QTest::qWaitForWindowActive(fmLessons))
            return nullptr;
        return fmLessons;
    }

    // The program chooser opened by bProg, the program with that code chosen (-1: "Выбрать" on
    // whatever the list holds, 0: closed without choosing).
    static void chooseProgram(TfmLessons *f, int code)
    {
        flushDeletes(); // the last chooser has gone, as between a user's clicks
        DialogDriver driver;
        // The answer is queued before the click, because the click opens a modal window and does
        // not return until that window has closed.
        driver.handleNext([code](QWidget *) {
            if (code > 0)
                fmProgList->dstProg->locate(QStringLiteral("PROGCODE"), code);
            if (code != 0)
                fmProgList->bSelect->click();
            else
                fmProgList->bExit->click();
        });
        f->bProg->click();
        QCOMPARE(driver.count(), 1);
    }

    static void chooseRegulation(TfmLessons *f, int code, bool *readOnly = nullptr)
    {
        flushDeletes();
        DialogDriver driver;
        // The handler runs inside the click below, while the chooser is open, so the caller's
        // readOnly is still alive when it is written.
        driver.handleNext([code, readOnly](QWidget *) {
            if (readOnly)
                *readOnly = fmTestTypeList->ehTestType->isReadOnly();
            fmTestTypeList->dstTestType->locate(QStringLiteral("TESTCODE"), code);
            fmTestTypeList->bSelect->click();
        });
        f->bTestType->click();
        QCOMPARE(driver.count(), 1);
    }

    static void choosePerson(TfmLessons *f)
    {
        flushDeletes();
        DialogDriver driver;
        // No row is located here; the current one is taken. On an emptied staff list the same
        // press is the case of choosing nothing.
        driver.handleNext([](QWidget *) { fmPersList->bSelect->click(); });
        f->bPers->click();
        QCOMPARE(driver.count(), 1);
    }

private slots:
    void initTestCase() { QVERIFY(m_fx.setUp()); }
    void cleanup() { m_fx.stop(); }

    void CalcNextDateTime_data();
    void CalcNextDateTime();
    void startChecks_data();
    void startChecks();
    void minimisedRunner_data();
    void minimisedRunner();
    void freeModeAfterEarlierTest();
    void loadProgram();
    void countEntry_data();
    void countEntry();
    void groupButtons_data();
    void groupButtons();
    void groupCounts();
    void groupsRenumberedOnLeaving();
    void nextDate();
    void emptyChoosers();
    void programChooser_data();
    void programChooser();
    void loadRefused();
    void layoutKept();
};

void TestLessons::CalcNextDateTime_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<double>("years");
    QTest::addColumn<QDateTime>("next");
    const QTime noon(12, 30, 15);
    // Three years on and one day back gives 13 June, a Sunday, which moves to Friday the 11th. The
    // time of day is kept.
    QTest::newRow("whole years, a Sunday moves back two days")
        << QDateTime(QDate(2024, 6, 14), noon) << 3.0 << QDateTime(QDate(2027, 6, 11), noon);
    // The day before 1 March is 29 February in the leap year, a date that is missing three years
    // later. The result falls on the 28th, a Sunday, and so moves to Friday the 26th.
    QTest::newRow("29 February in a common year, then a Sunday")
        << QDateTime(QDate(2024, 3, 1), noon) << 3.0 << QDateTime(QDate(2027, 2, 26), noon);
    QTest::newRow("a Saturday moves back one day")
        << QDateTime(QDate(2024, 6, 13), noon) << 3.0 << QDateTime(QDate(2027, 6, 11), noon);
    // Half a year is counted in days, 0.5 * 365 = 182.5. A half goes to the even number, so this
    // becomes 182 and the 547.5 of the next row 548. One day is then taken off as for whole years:
    // 10 January plus 182 days is 10 July, the result 9 July.
    QTest::newRow("half a year: 182.5 days go to 182")
        << QDateTime(QDate(2024, 1, 10), noon) << 0.5 << QDateTime(QDate(2024, 7, 9), noon);
    QTest::newRow("a year and a half: 547.5 days go to 548")
        << QDateTime(QDate(2024, 1, 10), QTime(8, 0)) << 1.5 << QDateTime(QDate(2025, 7, 10), QTime(8, 0));
    QTest::newRow("no years: the day before")
        << QDateTime(QDate(2024, 6, 12), noon) << 0.0 << QDateTime(QDate(2024, 6, 11), noon);
}

void TestLessons::CalcNextDateTime()
{
    QFETCH(QDateTime, date);
    QFETCH(double, years);
    // The leading colons are needed: inside the class the plain name would find this test slot,
    // not the function under test.
    QTEST(::CalcNextDateTime(date, years), "next");
}

void TestLessons::startChecks_data()
{
    QTest::addColumn<int>("regulation");
    QTest::addColumn<bool>("person");
    QTest::addColumn<int>("program");   // chosen in the composer; -1: a template program without themes
    QTest::addColumn<QString>("count"); // typed for document 1, empty for none
    QTest::addColumn<QStringList>("messages");

    const QString attention = QStringLiteral("Внимание|");
    // The checks run in a fixed order, regulation, person, program, themes, counts, and stop at
    // the first that fails. With nothing chosen just the first message may appear.
    QTest::newRow("nothing chosen") << 0 << false << 0 << QString()
                                    << QStringList{attention + QStringLiteral("Выберите РЕГЛАМЕНТ ТЕСТИРОВАНИЯ")};
    QTest::newRow("no person") << 1 << false << 1 << QStringLiteral("3")
                               << QStringList{attention + QStringLiteral("Выберите ТЕСТИРУЕМОГО")};
    QTest::newRow("no program") << 1 << true << 0 << QString()
                                << QStringList{attention + QStringLiteral("Выберите ПРОГРАММУ")};
    // The choice names a program but no themes were loaded for it, which is told apart from a
    // loaded program that has no questions: that one gets as far as the message about counts.
    QTest::newRow("a template program without themes")
        << 1 << true << -1 << QString() << QStringList{attention + QStringLiteral("Выберите ТЕМЫ")};
    QTest::newRow("no count") << 1 << true << 1 << QString()
                              << QStringList{attention + QStringLiteral("Задайте количество вопросов по документам")};
    QTest::newRow("a negative count draws nothing")
        << 1 << true << 1 << QStringLiteral("-2")
        << QStringList{attention + QStringLiteral("Задайте количество вопросов по документам")};
    QTest::newRow("a program without questions")
        << 1 << true << 2 << QString()
        << QStringList{attention + QStringLiteral("Задайте количество вопросов по документам")};
    // The question's caption ends in an exclamation mark and those of the refusals do not. The
    // test uses this difference below to tell which cases go on to start the runner.
    QTest::newRow("ready") << 1 << true << 1 << QStringLiteral("3")
                           << QStringList{QStringLiteral("Внимание!|Вы готовы начать тестирование?")};
}

// Each check in its order, and "Нет" to the question leaves everything as it was.
void TestLessons::startChecks()
{
    QFETCH(int, regulation);
    QFETCH(bool, person);
    QFETCH(int, program);
    QFETCH(QString, count);
    QFETCH(QStringList, messages);
    start();
    // Set after start(), which resets the choice, and before the composer is created on it.
    if (program < 0)
        m_choice = TestChoiceBuilder().program(2, 1, QStringLiteral("Пустая"));
    TfmLessons *f = open();
    QVERIFY(f);
    if (regulation)
        chooseRegulation(f, regulation);
    if (person)
        choosePerson(f);
    if (program > 0)
        chooseProgram(f, program);
    if (!count.isEmpty())
        typeCount(f, 1, count);

    // Set to the opposite of what a start by composition needs, so it shows both that a refused or
    // declined start leaves it alone and that an accepted one clears it.
    m_choice.ByTicketSet = true;
    const QString before = totals(f);
    const QStringList rowsBefore = docRows(f);
    DialogDriver driver;
    driver.pressNext(QMessageBox::No);
    f->bTest->click();
    QCOMPARE(shown(driver), messages);
    QVERIFY(f->isVisible());
    QCOMPARE(totals(f), before);
    QCOMPARE(docRows(f), rowsBefore);
    QVERIFY(m_choice.ByTicketSet);
    // The start writes the typed counts back first: the composition is what the runner would read.
    if (program == 1)
        QCOMPARE(m_choice.CurThemes.at(1).Docs.at(1).SelQuest, count.toInt());

    // "Да" starts a test drawn by composition, whatever test came before.
    if (messages.first().startsWith(QLatin1String("Внимание!|"))) {
        // Three windows follow one another, and the answers are queued in that order: yes to the
        // start, the runner itself, yes to breaking the test off.
        driver.pressNext(QMessageBox::Yes);
        // The runner opens over the composer; aborted at once, and the composer closes after it.
        QString runner;
        driver.handleNext([&runner](QWidget *w) {
            runner = w->objectName();
            // The close is posted to the event loop so that this handler returns first. Closing
            // asks for confirmation, and the next queued answer takes that question.
            QTimer::singleShot(0, w, &QWidget::close);
        });
        driver.pressNext(QMessageBox::Yes);
        f->bTest->click();
        QVERIFY(!m_choice.ByTicketSet);
        QCOMPARE(runner, QStringLiteral("fmTesting"));
        QCOMPARE(shown(driver).last(), QStringLiteral("Внимание!|Вы уверены, что хотите прервать тестирование?"));
        // Both windows are deleted some time after they close, so their pointers are polled until
        // they turn null.
        QTRY_VERIFY(!fmTesting);
        QTRY_VERIFY(!fmLessons);
    }
}

void TestLessons::minimisedRunner_data()
{
    QTest::addColumn<testsupport::Minimising>("how");
    QTest::newRow("window state") << testsupport::Minimising::WindowState;
    QTest::newRow("spontaneous hide") << testsupport::Minimising::SpontaneousHide;
}

// The runner minimised over the composer: both stay as they were; the composer closes only after
// the runner did.
void TestLessons::minimisedRunner()
{
    QFETCH(testsupport::Minimising, how);
    start();
    TfmLessons *f = open();
    QVERIFY(f);
    chooseRegulation(f, 1);
    choosePerson(f);
    chooseProgram(f, 1);
    typeCount(f, 1, QStringLiteral("3"));
    const QStringList rows = docRows(f);
    QStringList steps;
    DialogDriver driver;
    driver.pressNext(QMessageBox::Yes);
    driver.handleNext([&steps, how, rows](QWidget *runner) {
        testsupport::minimise(runner, how);
        testsupport::runSteps(runner, {[&steps, runner, how, rows] {
                                           // Each step is noted before its checks, since a failed
                                           // check inside the lambda leaves just the lambda.
                                           // Comparing the list at the end shows that both steps
                                           // really ran.
                                           steps << QStringLiteral("minimised");
                                           QVERIFY(runner->isVisible());
                                           QVERIFY(fmLessons && fmLessons->isVisible());
                                           QCOMPARE(docRows(fmLessons), rows);
                                           testsupport::restore(runner, how);
                                       },
                                       [&steps, runner] {
                                           steps << QStringLiteral("restored");
                                           QVERIFY(fmLessons);
                                           runner->close();
                                       }});
    });
    // This answer to the runner's closing question has to be queued before the start is pressed,
    // because that click returns after the runner is gone.
    driver.pressNext(QMessageBox::Yes);
    f->bTest->click();
    QCOMPARE(steps, (QStringList{"minimised", "restored"}));
    QCOMPARE(shown(driver).last(), QStringLiteral("Внимание!|Вы уверены, что хотите прервать тестирование?"));
    QTRY_VERIFY(!fmTesting);
    QTRY_VERIFY(!fmLessons);
}

// The menu's command after a test: empty lists, totals "0", the next date hidden, CurThemes empty.
void TestLessons::freeModeAfterEarlierTest()
{
    start();
    // The menu command works on the program's own choice, not on the test's, so the leftovers of
    // an earlier test are planted there.
    dm->choice =
        TestChoiceBuilder().regulation(1).program(1, 1).person(1).themes({TTema(), TTema()}).showNextDate(true);
    DialogDriver driver;
    QString seen;
    // The composer is modal here, so its state is collected while it is open and compared after
    // the command has returned.
    driver.handleNext([&seen](QWidget *w) {
        seen = QStringList{w->windowTitle(),
                           QString::number(fmLessons->dstTema->rowCount()),
                           QString::number(fmLessons->MTDoc->rowCount()),
                           totals(fmLessons),
                           fmLessons->lbTitle->text(),
                           fmLessons->lbProg->text(),
                           QString::number(fmLessons->dtNextDate->isVisible())}
                   .join(QLatin1Char('/'));
        w->close();
    });
    fmMain->nDataTestingFreeClick();
    QCOMPARE(seen, QStringLiteral("Формирование теста/0/0/0|0|0///0"));
    QVERIFY(dm->choice.CurThemes.isEmpty());
    QVERIFY(!dm->choice.CurShowNextDate);
    flushDeletes();
    QVERIFY(fmLessons.isNull());
}

void TestLessons::loadProgram()
{
    start();
    TfmLessons *f = open();
    QVERIFY(f);
    chooseProgram(f, 1);
    QVERIFY(f->ThemesLoaded);
    // Loading switches the cursor and the grid's repainting; both have to be back to normal once
    // it is done.
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(f->ehTemaList->updatesEnabled());
    QCOMPARE(f->lbProg->text(), QStringLiteral("Программа 1"));
    QCOMPARE(testsupport::datasetRows(*f->dstTema,
                                      {QStringLiteral("TEMACODE"), QStringLiteral("TEMANAME"), QStringLiteral("QCNT")}),
             (QStringList{QStringLiteral("1|Тема 1|37"), QStringLiteral("2|Тема 2|3")}));
    QCOMPARE(docRows(f), (QStringList{QStringLiteral("1|Документ 1|12|0|0"), QStringLiteral("2|Документ 2|10|0|0"),
                                      QStringLiteral("3|Документ 3|15|0|0")}));
    QCOMPARE(totals(f), QStringLiteral("40|0|0"));
    // Themes and documents each have a placeholder at index 0, so two themes give a size of 3, and
    // the one document of theme 2 a size of 2.
    QCOMPARE(m_choice.CurThemes.size(), 3);
    QCOMPARE(m_choice.CurThemes.at(2).Docs.size(), 2);

    // Closing the chooser without choosing keeps the composition.
    chooseProgram(f, 0);
    QCOMPARE(docRows(f).size(), 3);

    // A program without questions: empty lists, only the placeholder.
    chooseProgram(f, 2);
    QCOMPARE(f->dstTema->rowCount(), 0);
    QCOMPARE(f->MTDoc->rowCount(), 0);
    QCOMPARE(totals(f), QStringLiteral("0|0|0"));
    // The placeholder alone means loaded without themes. After a refused load the list is empty
    // instead, and the start then asks for themes rather than for counts.
    QCOMPARE(m_choice.CurThemes.size(), 1);
}

void TestLessons::countEntry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kept");
    QTest::addColumn<bool>("message");
    QTest::addColumn<QString>("total"); // "Выбрано по теме" and "Выбрано всего"
    QTest::newRow("within") << QStringLiteral("5") << 5 << false << QStringLiteral("5");
    QTest::newRow("above the questions") << QStringLiteral("50") << 12 << false << QStringLiteral("12");
    QTest::newRow("letters") << QStringLiteral("abc") << 0 << true << QStringLiteral("0");
    QTest::newRow("an empty cell") << QString() << 0 << true << QStringLiteral("0");
    // The cell keeps -2 but it adds nothing, so with the 4 of document 2 the totals show 4 and not
    // 2.
    QTest::newRow("negative: kept, counts 0") << QStringLiteral("-2") << -2 << false << QStringLiteral("0");
}

// A count typed for document 1 (12 questions) after document 2 was given 4.
void TestLessons::countEntry()
{
    QFETCH(QString, text);
    QFETCH(int, kept);
    QFETCH(bool, message);
    QFETCH(QString, total);
    start();
    TfmLessons *f = open();
    QVERIFY(f);
    chooseProgram(f, 1);
    typeCount(f, 2, QStringLiteral("4"));
    // The driver is created after the first count was typed, so it sees just the windows that the
    // second one causes.
    DialogDriver driver;
    typeCount(f, 1, text);
    QVERIFY(driver.waitFor(message ? 1 : 0));
    QCOMPARE(shown(driver), message ? QStringList{QStringLiteral("Ошибка|Введите целое число")} : QStringList());
    QCOMPARE(f->MTDoc->value(0, f->MTDoc->fieldIndex(QStringLiteral("SELQUEST"))).toInt(), kept);
    const QString withSecond = QString::number(total.toInt() + 4);
    QCOMPARE(f->lbQuestTemSel->text(), withSecond);
    QCOMPARE(f->lbQuestSel->text(), withSecond);
    QCOMPARE(temaCell(f, 0), withSecond);
}

void TestLessons::groupButtons_data()
{
    QTest::addColumn<QList<int>>("marked"); // Num 1: document 1, Num 2: the group of documents 2 and 3
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("ungroup");
    QTest::newRow("none") << QList<int>{} << false << false;
    QTest::newRow("one document") << QList<int>{1} << false << false;
    QTest::newRow("a group row") << QList<int>{2} << false << true;
    QTest::newRow("a document and a group") << QList<int>{1, 2} << true << true;
}

void TestLessons::groupButtons()
{
    QFETCH(QList<int>, marked);
    start();
    TfmLessons *f = open();
    QVERIFY(f);
    chooseProgram(f, 1);
    // One marked document is not enough to group; the second enables the button. Once grouped,
    // documents 2 and 3 share the row with Num 2, because document 1 keeps Num 1.
    markRow(f, 2);
    QVERIFY(!f->bGruop->isEnabled());
    markRow(f, 3);
    QVERIFY(f->bGruop->isEnabled());
    QVERIFY(!f->bUnGroup->isEnabled());
    f->bGruop->click();
    for (int num : marked)
        markRow(f, num);
    QTEST(f->bGruop->isEnabled(), "group");
    QTEST(f->bUnGroup->isEnabled(), "ungroup");
}

// Documents of 10 and 15 questions grouped: one row of 25; its count 8 counts once everywhere.
void TestLessons::groupCounts()
{
    start();
    TfmLessons *f = open();
    QVERIFY(f);
    chooseProgram(f, 1);
    typeCount(f, 1, QStringLiteral("1"));
    markRow(f, 2);
    markRow(f, 3);
    f->bGruop->click();
    // The count typed before stays with document 1 through the grouping, while the new group
    // starts at 0.
    QCOMPARE(docRows(f), (QStringList{QStringLiteral("1|Документ 1|12|1|0"),
                                      QStringLiteral("|{2/1} Документ 2\n\n{3/1} Документ 3|25|0|1")}));
    // The group's row is as high as its two names and the empty line between them.
    const QTableView *docView = f->ehDoc->view();
    QVERIFY(docView->rowHeight(1) >= 3 * docView->fontMetrics().lineSpacing());
    // Num 2 is now the group. Its 8 is added to the 1 of document 1, giving 9; counting it for
    // both members would give 17.
    typeCount(f, 2, QStringLiteral("8"));
    QCOMPARE(totals(f), QStringLiteral("40|9|9"));
    QCOMPARE(temaCell(f, 0), QStringLiteral("9"));
    f->ehTemaList->updateFooters();
    // The footer adds the theme column, 9 for theme 1 and nothing for theme 2, and has to agree
    // with the overall total.
    QCOMPARE(f->ehTemaList->footerText(columnOf(f->ehTemaList, QStringLiteral("SCNT"))), QStringLiteral("9"));

    moveTema(f, true);
    QCOMPARE(totals(f), QStringLiteral("40|0|9"));
    // Num starts again in the new theme, so 1 is document 4 here. The theme shows 2 and the
    // overall total becomes 9 + 2 = 11.
    typeCount(f, 1, QStringLiteral("2"));
    QCOMPARE(totals(f), QStringLiteral("40|2|11"));
    moveTema(f, false);
    QCOMPARE(totals(f), QStringLiteral("40|9|11"));
    QCOMPARE(docRows(f).last(), QStringLiteral("|{2/1} Документ 2\n\n{3/1} Документ 3|25|8|1"));

    // What the runner reads: every member carries the group's count.
    const QList<TDoc> &docs = m_choice.CurThemes.at(1).Docs;
    QCOMPARE(QString::number(docs.at(2).SelQuest) + QLatin1Char('/') + QString::number(docs.at(3).SelQuest)
                 + QLatin1Char('/') + QString::number(docs.at(2).Grp),
             QStringLiteral("8/8/1"));

    // Ungrouping starts the documents again at 0.
    markRow(f, 2);
    // The group's 8 is dropped: theme 1 falls from 9 to 1 and the overall total from 11 to 3, the
    // 2 of theme 2 staying as it is.
    f->bUnGroup->click();
    QCOMPARE(docRows(f).size(), 3);
    QCOMPARE(totals(f), QStringLiteral("40|1|3"));
}

// A composition handed over with groups 3 and 7 (template mode): they are 1 and 2 once the theme
// is left.
void TestLessons::groupsRenumberedOnLeaving()
{
    start();
    TemaDocModel m;
    const int t1 = m.addTema(1, 1, QStringLiteral("Тема 1"));
    for (int d = 1; d <= 3; ++d)
        m.addDoc(t1, 1, d, QStringLiteral("Документ %1").arg(d), 5);
    // The numbers run against the document order on purpose. After arranging, the rows come as 0,
    // 3, 7, so document 3 leads and document 1 is last.
    m.Themes()[t1].Docs[1].Grp = 7;
    m.Themes()[t1].Docs[2].Grp = 3;
    m.Themes()[t1].Docs[3].SelQuest = 2;
    m.addDoc(m.addTema(1, 2, QStringLiteral("Тема 2")), 1, 4, QStringLiteral("Документ 4"), 3);
    m.arrangeThemes();
    m_choice = TestChoiceBuilder().themes(m.Themes()).program(1, 1, QStringLiteral("Программа 1"));
    TfmLessons *f = open(&m);
    QVERIFY(f);
    QVERIFY(f->ThemesLoaded);
    QCOMPARE(f->lbProg->text(), QStringLiteral("Программа 1"));
    QCOMPARE(testsupport::datasetRows(*f->MTDoc, {QStringLiteral("GROUP")}),
             (QStringList{QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("7")}));
    // Three documents of 5 questions and one of 3 make 18, and the 2 of document 3 is the single
    // count.
    QCOMPARE(totals(f), QStringLiteral("18|2|2"));
    // Leaving the theme writes it back and renumbers its groups in the composer's choice, where 3
    // becomes 1 and 7 becomes 2 while 0 stays.
    moveTema(f, true);
    QList<int> groups;
    for (int j = 1; j < m_choice.CurThemes.at(1).Docs.size(); ++j)
        groups << m_choice.CurThemes.at(1).Docs.at(j).Grp;
    QCOMPARE(groups, (QList<int>{0, 1, 2}));
}

// Hidden at creation; a regulation that records a next date shows and recomputes it; a date set
// by hand survives a change of the testing date until a regulation is chosen again.
void TestLessons::nextDate()
{
    start();
    TfmLessons *f = open();
    QVERIFY(f);
    QVERIFY(!f->dtNextDate->isVisible());
    QVERIFY(!f->stNextDate->isVisible());
    // The hidden field already holds a date three years on, before any regulation has been chosen.
    QCOMPARE(f->dtNextDate->dateTime(), ::CalcNextDateTime(f->dtDate->dateTime(), 3));

    const QDateTime june(QDate(2024, 6, 14), QTime(10, 0));
    // The testing date is fixed before the regulation is chosen, so the expected dates do not
    // depend on the day the test runs.
    f->dtDate->setDateTime(june);
    bool readOnly = false;
    chooseRegulation(f, 3, &readOnly);
    QVERIFY(readOnly);
    QCOMPARE(f->lbTitle->text(), QStringLiteral("Полгода"));
    QVERIFY(f->dtNextDate->isVisible());
    QVERIFY(f->stNextDate->isVisible());
    QCOMPARE(f->dtNextDate->date(), QDate(2024, 12, 12)); // 182 days on, the day before, a Thursday

    chooseRegulation(f, 1);
    QCOMPARE(f->dtNextDate->date(), QDate(2027, 6, 11));
    f->dtDate->setDateTime(QDateTime(QDate(2024, 1, 10), QTime(10, 0)));
    QCOMPARE(f->dtNextDate->date(), QDate(2027, 1, 8)); // 9 January 2027 is a Saturday

    // From here on the field counts as set by hand. The change of the testing date must not
    // overwrite it, and choosing the same regulation once more brings the computed date back.
    f->dtNextDate->setDate(QDate(2026, 5, 5));
    f->dtDate->setDateTime(june);
    QCOMPARE(f->dtNextDate->date(), QDate(2026, 5, 5));
    chooseRegulation(f, 1);
    QCOMPARE(f->dtNextDate->date(), QDate(2027, 6, 11));

    chooseRegulation(f, 2);
    QVERIFY(!f->dtNextDate->isVisible());
    QVERIFY(!f->stNextDate->isVisible());
}

// "Выбрать" on an empty staff list after another person, and on an empty program list after a
// load: the labels and the lists stay, the start names the person.
void TestLessons::emptyChoosers()
{
    start();
    m_choice =
        TestChoiceBuilder().person(7, QStringLiteral("Прежний П.П."), QStringLiteral("Цех"), QStringLiteral("Мастер"));
    TfmLessons *f = open();
    QVERIFY(f);
    QCOMPARE(f->lbFio->text(), m_choice.CurFio);
    chooseProgram(f, 1);
    chooseRegulation(f, 2);
    m_fx.run(DbKind::Person, QStringLiteral("delete from Person;\ncommit;\n"));
    m_fx.run(DbKind::BTZ, QStringLiteral("delete from Programm;\ncommit;\n"));

    // With no row to take, the code becomes -1 while the labels keep the former person, so the
    // code and not the text decides whether somebody is chosen.
    choosePerson(f);
    QCOMPARE(m_choice.CurPersCode, -1);
    QCOMPARE(QStringList({f->lbFio->text(), f->lbFirm->text(), f->lbPost->text()}),
             (QStringList{QStringLiteral("Прежний П.П."), QStringLiteral("Цех"), QStringLiteral("Мастер")}));

    // A chooser made anew reads the program list as it is now.
    delete fmProgList.data();
    chooseProgram(f, -1);
    QCOMPARE(m_choice.CurProgCode, -1);
    QCOMPARE(f->lbProg->text(), QStringLiteral("Программа 1"));
    QCOMPARE(docRows(f).size(), 3);
    QCOMPARE(f->dstTema->rowCount(), 2);

    // A count is given and a regulation chosen, so the person is the first thing missing. The
    // program's code is -1 as well, but its check comes later and does not speak.
    typeCount(f, 1, QStringLiteral("2"));
    DialogDriver driver;
    f->bTest->click();
    QCOMPARE(shown(driver), QStringList{QStringLiteral("Внимание|Выберите ТЕСТИРУЕМОГО")});
}

void TestLessons::programChooser_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("opensOn");
    QTest::newRow("the chosen program") << 1 << 1 << 1;
    // Program 2 has number 1 and program 1 number 2, so the list opens on program 2.
    QTest::newRow("none chosen: the first by number") << 0 << 0 << 2;
    // A program is found by code and level together. 1/2 does not exist, so the list stays on its
    // first row instead of taking 1/1.
    QTest::newRow("another level: the first row stays") << 1 << 2 << 2;
}

void TestLessons::programChooser()
{
    QFETCH(int, code);
    QFETCH(int, level);
    start();
    m_choice = TestChoiceBuilder().program(code, level);
    fmProgList = new TfmProgList(dm->IBTransaction1, m_choice, fmMain);
    fmProgList->bSelect->show();
    DialogDriver driver;
    int openedOn = -1;
    QString seen;
    driver.handleNext([&](QWidget *w) {
        openedOn = fmProgList->dstProg->value(QStringLiteral("PROGCODE")).toInt();
        QStringList columns;
        for (int i = 0; i < fmProgList->ehProgList->columnCount(); ++i)
            columns << fmProgList->ehProgList->column(i).key() + QLatin1Char('=')
                           + fmProgList->ehProgList->column(i).title();
        seen = w->windowTitle() + QLatin1Char('/') + columns.join(QLatin1Char(',')) + QLatin1Char('/')
               + fmProgList->bSelect->toolTip() + QLatin1Char('/')
               + testsupport::datasetRows(*fmProgList->dstProg, {QStringLiteral("QCNT")}).join(QLatin1Char(','));
        fmProgList->bExit->click();
    });
    fmProgList->showModal();
    QTEST(openedOn, "opensOn");
    // The question counts 0 and 40 also show the order of the list: the empty program first, then
    // the one with all questions.
    QCOMPARE(seen, QStringLiteral("Справочник программ обучения/PROGCODE=Код,PROGLEVEL=Ур.,PROGNUM=Номер,"
                                  "PROGNAME=Программа,QCNT=Заданий/Выбрать текущую тему/0,40"));
    QCOMPARE(m_choice.CurProgCode, code); // closed without choosing
}

// A load the base refuses (no SELECT on Doc for the account): the engine's message, nothing
// half-loaded, the start refused for want of themes.
void TestLessons::loadRefused()
{
    start();
    // The right is taken away in a base of this test's own, so the one shared by the other tests
    // keeps its permissions.
    TempBase own(DbKind::BTZ, 1, QStringLiteral("SYSDBA"));
    {
        auto c = own.connect(QStringLiteral("SYSDBA"));
        fb::ScriptRunner(&c->db, &c->tr).run(seed());
        // The script ends with its own commit, which may have closed the transaction, so it is
        // committed here just when still active. The revoke then gets a new one and takes effect
        // with its commit.
        if (c->tr.isActive())
            c->tr.commit();
        c->tr.start();
        fb::Query(&c->tr, QStringLiteral("revoke select on Doc from VELT")).execute();
        c->tr.commit();
    }
    dm->DB_BTZ->setConnectionString(own.path());
    QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
    TfmLessons *f = open();
    QVERIFY(f);
    chooseRegulation(f, 2);
    choosePerson(f);
    DialogDriver driver;
    // chooseProgram does not fit here, as it expects exactly one window; after the chooser a
    // second one follows with the message.
    driver.handleNext([](QWidget *) {
        fmProgList->dstProg->locate(QStringLiteral("PROGCODE"), 1);
        fmProgList->bSelect->click();
    });
    f->bProg->click();
    QVERIFY2(driver.waitFor(2), qPrintable(shown(driver).join(QLatin1Char(';'))));
    QCOMPARE(driver.seen().at(1).caption, QStringLiteral("Внимание!"));
    QCOMPARE(driver.seen().at(1).text,
             QStringLiteral("Нет прав доступа к таблице «Документы» (чтение).\nОбратитесь к Администратору БД."));
    QVERIFY(!f->ThemesLoaded);
    QVERIFY(m_choice.CurThemes.isEmpty());
    QCOMPARE(f->dstTema->rowCount(), 0);
    QCOMPARE(f->MTDoc->rowCount(), 0);
    QCOMPARE(totals(f), QStringLiteral("0|0|0"));
    QVERIFY(f->ehTemaList->updatesEnabled());
    QVERIFY(!QApplication::overrideCursor());
    // Forgets the chooser and the error, so that the next comparison holds just what the start
    // shows. Regulation and person were chosen, which lets it get as far as the themes.
    driver.clear();
    f->bTest->click();
    QCOMPARE(shown(driver), QStringList{QStringLiteral("Внимание|Выберите ТЕМЫ")});
    // The composer has to be gone before the connection is dropped, since its tables read through
    // it.
    f->close();
    flushDeletes();
    dm->DB_BTZ->disconnect(); // before the base goes
}

// The layouts of both grids and the splitter survive a reopen.
void TestLessons::layoutKept()
{
    start();
    TfmLessons *f = open();
    QVERIFY(f);
    f->Splitter1->setSizes({120, f->Splitter1->height() - 120});
    // The height is measured instead of assumed, because the splitter may adjust the sizes it is
    // given to the limits of its panels.
    const int panel = f->Panel1->height();
    f->close();
    // The layout is saved on closing, so the entry is read after the window has closed and its
    // deferred deletion has run.
    flushDeletes();
    const QString entry = app::UserSettings::readFormEntry(m_fx.settingsFile(), QStringLiteral("TfmLessons")).toJson();
    for (const char *key : {"\"ehTemaList\":{", "\"ehDoc\":{", "\"SplitterPosition1\":"})
        QVERIFY2(entry.contains(QLatin1String(key)), qPrintable(entry));
    // Opened without another start(), so the second window finds the settings the first one left.
    f = open();
    QVERIFY(f);
    QCOMPARE(f->Panel1->height(), panel);
}

// Creates the application object, which the widgets and their event loop need.
QTEST_MAIN(TestLessons)
#include "tst_lessons.moc"
