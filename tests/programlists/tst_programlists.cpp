// The two lists kept per training program, the test templates and the ticket sets, on one base
// and driven through their widgets: what the family does alike. The menu opens the list modally
// with each program's count and keeps its layout; a lower row is deleted after its prompt and
// takes its own rows along. What each form opens is tested in its own suite.
#include "BtzFixture.h"
#include "ProgramLists.h"

#include "app/UserSettings.h"
#include "content/templates/TaskList.h"
#include "content/tickets/QCardSet.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace btztest;
using testsupport::DialogDriver;

namespace {

// Program 1 has templates 1 "Шаблон 1" (two rows) and 2, and sets 1 "Комплект А" (tickets 1, 2
// and 5 with four questions) and 2; program 2 "Пустая" has template 3 and set 3.
const char *const Seed = R"(
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (1, 1, 1, 'Программа 1');
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (2, 1, 2, 'Пустая');
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel) values (1, 'Шаблон 1', 1, 1);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel) values (2, 'Шаблон 2', 1, 1);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel) values (3, 'Шаблон 3', 2, 1);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 1, 1, 1, 1, 4, 0);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 1, 1, 2, 1, 2, 0);
insert into QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) values (1, 'Комплект А', 1, 1);
insert into QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) values (2, 'Пустой', 1, 1);
insert into QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) values (3, 'Чужой', 2, 1);
insert into QCard (QCardSetCode, QCardCode) values (1, 1);
insert into QCard (QCardSetCode, QCardCode) values (1, 2);
insert into QCard (QCardSetCode, QCardCode) values (1, 5);
insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (1, 1, 4, 1);
insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (1, 1, 1, 1);
insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (1, 1, 3, 1);
insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (1, 5, 2, 1);
commit;
)";

// A form of the family as the tests reach it.
struct ListForm {
    const char *action; // its command in the main menu
    QString caption;
    QString entry;          // its entry in the per-user settings
    QStringList layoutKeys; // what that entry keeps
    std::function<ProgramChildList *(QWidget *)> cast;
    std::function<ProgramChildList *(ContentChoice &choice, int progCode, int code)> open;
    std::function<Dataset *(ProgramChildList *)> rows;
    std::function<DataGrid *(ProgramChildList *)> grid;
    QString keyField;
    QString deletePrompt;     // for the first row of program 1
    QString programRows;      // the keys of program 1's rows in the base
    QStringList ownRowCounts; // selects counting the rows a deleted row takes along
};

ListForm templates()
{
    return {"nDataTestingTempl",
            QStringLiteral("Шаблоны тестов"),
            QStringLiteral("TfmTaskList"),
            {QStringLiteral("\"ehTaskList\":{"), QStringLiteral("\"ehProgList\":{"),
             QStringLiteral("\"SplitterPosition1\":")},
            [](QWidget *w) -> ProgramChildList * { return qobject_cast<TfmTaskList *>(w); },
            [](ContentChoice &choice, int progCode, int code) -> ProgramChildList * {
                return openProgramList(fmTaskList, choice, &TfmTaskList::dstTask, QStringLiteral("TASKCODE"), progCode,
                                       code);
            },
            [](ProgramChildList *l) { return static_cast<TfmTaskList *>(l)->dstTask; },
            [](ProgramChildList *l) { return static_cast<TfmTaskList *>(l)->ehTaskList; },
            QStringLiteral("TASKCODE"),
            QStringLiteral("Удалить\n\"Шаблон 1\"?"),
            QStringLiteral("select TaskCode from Task where ProgCode = 1 order by TaskCode"),
            {QStringLiteral("select count(*) from TaskList")}};
}

ListForm tickets()
{
    return {"nDataTestingSetTicket",
            QStringLiteral("Комплекты билетов"),
            QStringLiteral("TfmQCardSet"),
            {QStringLiteral("\"ehQCardSet\":{"), QStringLiteral("\"ehProgList\":{"),
             QStringLiteral("\"SplitterPosition1\":")},
            [](QWidget *w) -> ProgramChildList * { return qobject_cast<TfmQCardSet *>(w); },
            [](ContentChoice &choice, int progCode, int code) -> ProgramChildList * {
                return openProgramList(fmQCardSet, choice, &TfmQCardSet::dstQCardSet, QStringLiteral("QCARDSETCODE"),
                                       progCode, code);
            },
            [](ProgramChildList *l) { return static_cast<TfmQCardSet *>(l)->dstQCardSet; },
            [](ProgramChildList *l) { return static_cast<TfmQCardSet *>(l)->ehQCardSet; },
            QStringLiteral("QCARDSETCODE"),
            QStringLiteral("Удалить комплект билетов\n\"Комплект А\"?"),
            QStringLiteral("select QCardSetCode from QCardSet where ProgCode = 1 order by 1"),
            {QStringLiteral("select count(*) from QCard"), QStringLiteral("select count(*) from QCardList")}};
}

ListForm formNamed(const QString &name)
{
    return name == QLatin1String("templates") ? templates() : tickets();
}

} // namespace

class TestProgramLists : public QObject {
    Q_OBJECT

    BtzFixture m_fx;
    ContentChoice m_choice; // the list's

private slots:
    void initTestCase() { QVERIFY(m_fx.setUp()); }
    void cleanup() { m_fx.stop(); }

    void menuOpensList_data();
    void menuOpensList();
    void deleteRow_data();
    void deleteRow();
};

void TestProgramLists::menuOpensList_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("connected"); // else the menu's command connects
    QTest::newRow("templates, the base not connected yet") << "templates" << false;
    QTest::newRow("ticket sets") << "tickets" << true;
}

// The menu opens the list modally over the main window with each program's number of rows; the
// grids and the splitter are kept per user under the form's entry.
void TestProgramLists::menuOpensList()
{
    QFETCH(QString, form);
    QFETCH(bool, connected);
    const ListForm f = formNamed(form);
    m_fx.start(1, QString::fromUtf8(Seed));
    if (connected)
        QVERIFY(m_fx.connect());
    DialogDriver driver;
    QString caption;
    bool modal = false, ownedByMain = false;
    QStringList programs;
    driver.handleNext([&](QWidget *w) {
        ProgramChildList *list = f.cast(w);
        if (!list) {
            w->close();
            return;
        }
        caption = w->windowTitle();
        modal = w->isModal();
        ownedByMain = w->parentWidget() == fmMain;
        programs = rowsOf(list->dstProg, {QStringLiteral("PROGNAME"), QStringLiteral("QCNT")});
        list->bExit->click();
    });
    fmMain->findChild<QAction *>(QLatin1String(f.action))->trigger();
    QCOMPARE(driver.count(), 1);
    QCOMPARE(caption, f.caption);
    QVERIFY(modal);
    QVERIFY(ownedByMain);
    programs.sort();
    QCOMPARE(programs, (QStringList{QStringLiteral("Программа 1|2"), QStringLiteral("Пустая|1")}));
    flushDeletes();
    QVERIFY(fmTaskList.isNull());
    QVERIFY(fmQCardSet.isNull());
    const QString entry = app::UserSettings::readFormEntry(m_fx.settingsFile(), f.entry).toJson();
    for (const QString &key : f.layoutKeys)
        QVERIFY2(entry.contains(key), qPrintable(entry));
}

void TestProgramLists::deleteRow_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("ownRows"); // the counts of ListForm::ownRowCounts after
    QTest::newRow("template: No keeps it") << "templates"
                                           << "No" << QStringList{"1", "2"} << QStringList{"2"};
    QTest::newRow("template: Yes deletes it") << "templates"
                                              << "Yes" << QStringList{"2"} << QStringList{"0"};
    QTest::newRow("set: No keeps the set and its tickets") << "tickets"
                                                           << "No" << QStringList{"1", "2"} << QStringList{"3", "4"};
    QTest::newRow("set: Yes takes its tickets too") << "tickets"
                                                    << "Yes" << QStringList{"2"} << QStringList{"0", "0"};
}

// Delete asks with the row's name; Yes deletes it in the base with its own rows, No keeps all.
void TestProgramLists::deleteRow()
{
    QFETCH(QString, form);
    QFETCH(QString, answer);
    QFETCH(QStringList, left);
    QFETCH(QStringList, ownRows);
    const ListForm f = formNamed(form);
    m_fx.start(1, QString::fromUtf8(Seed));
    QVERIFY(m_fx.connect());
    m_choice = ContentChoice();
    ProgramChildList *list = f.open(m_choice, 1, 1);
    QVERIFY(list);
    DialogDriver driver;
    driver.pressNext(answer == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No);
    QTest::mouseClick(nav(f.grid(list), "navDelete"), Qt::LeftButton);
    QCOMPARE(shown(driver), QStringList{QStringLiteral("Внимание!|Question|") + f.deletePrompt});
    QCOMPARE(rowsOf(f.rows(list), {f.keyField}), left);
    QCOMPARE(m_fx.rows(f.programRows), left);
    QStringList counts;
    for (const QString &sql : f.ownRowCounts)
        counts << m_fx.rows(sql);
    QCOMPARE(counts, ownRows);
}

QTEST_MAIN(TestProgramLists)
#include "tst_programlists.moc"
