// The staff, department and post lists on a real staff base, driven through their widgets:
// opening from the menu, deletions and their refusals, and choosing a person's department and
// post in the other two lists.
#include "SetupFixture.h"

#include "app/UserSettings.h"
#include "content/Main.h"
#include "content/setup/FirmList.h"
#include "content/setup/PersList.h"
#include "content/setup/PostList.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

using namespace setuptest;
using testsupport::DialogDriver;

namespace {

// Departments 1 (three persons), 2 (one), 3 and 4 (none); posts 1 (one person), 2 (two), 3 (none).
// Person 5 is protected from deletion by the base; 6 has neither department nor post.
const QString Seed = QStringLiteral(R"(
insert into Firm (FirmCode, FirmName) values (1, 'Цех №1');
insert into Firm (FirmCode, FirmName) values (2, 'Цех №2');
insert into Firm (FirmCode, FirmName) values (3, 'Пустой цех');
insert into Firm (FirmCode, FirmName) values (4, 'Последний цех');
insert into Post (PostCode, PostName) values (1, 'Мастер');
insert into Post (PostCode, PostName) values (2, 'Слесарь');
insert into Post (PostCode, PostName) values (3, 'Лишняя должность');
insert into Person (PersCode, FIO, FirmCode, PostCode) values (1, 'Алексеев А.А.', 1, 1);
insert into Person (PersCode, FIO, FirmCode, PostCode) values (2, 'Борисов Б.Б.', 1, 2);
insert into Person (PersCode, FIO, FirmCode, PostCode) values (3, 'Васильев В.В.', 1, 2);
insert into Person (PersCode, FIO, FirmCode, PostCode) values (4, 'Григорьев Г.Г.', 2, null);
insert into Person (PersCode, FIO, FirmCode, PostCode) values (5, 'Защищённый Иван', null, null);
insert into Person (PersCode, FIO, FirmCode, PostCode) values (6, 'Без места', null, null);
alter sequence GN_PERSCODE restart with 10;
alter sequence GN_FIRMCODE restart with 10;
alter sequence GN_POSTCODE restart with 10;
commit;
)");

// Persons only: the department and post lists are empty.
const QString PersonsOnly = QStringLiteral(R"(
insert into Person (PersCode, FIO, FirmCode, PostCode) values (1, 'Алексеев А.А.', 1, 1);
commit;
)");

const QString PersonSql = QStringLiteral("select PersCode, FIO, FirmCode, PostCode from Person order by PersCode");

// The list of the table on the choice, shown as the menu would.
StaffList *openList(const QString &table, SharedChoice &choice)
{
    // The new form goes into its global pointer as well as to the caller, so code that looks at
    // fmPersList, fmFirmList or fmPostList sees the same list. A table name other than Person or
    // Firm gives the post list.
    StaffList *list = nullptr;
    if (table == QLatin1String("Person"))
        list = fmPersList = new TfmPersList(*dm, choice, fmMain);
    else if (table == QLatin1String("Firm"))
        list = fmFirmList = new TfmFirmList(*dm, choice, fmMain);
    else
        list = fmPostList = new TfmPostList(*dm, choice, fmMain);
    // show() rather than exec() returns at once, so the test drives the list itself and has to
    // wait for the window to be exposed before it clicks.
    list->show();
    return list;
}

// Key field of the table in upper case, as the dataset's fields are named here. It falls back to
// the post key just as openList falls back to the post list, so the two must change together.
QString keyOf(const QString &table)
{
    return table == QLatin1String("Person") ? QStringLiteral("PERSCODE")
           : table == QLatin1String("Firm") ? QStringLiteral("FIRMCODE")
                                            : QStringLiteral("POSTCODE");
}

// Reads through the view's model and not the dataset, so the check is on what the grid displays.
// The callers pass the dataset's currentRow() as the row.
QString cellText(DataGrid *grid, int row, const QString &key)
{
    return grid->view()->model()->index(row, columnOf(grid, key)).data().toString();
}

} // namespace

// Each test starts the base with its own seed and changes it freely, since cleanup() stops it
// again. The tests that open a list directly call m_fx.connect() first; menuOpensList leaves
// connecting to the menu action it checks.
class TestStaffLists : public QObject {
    Q_OBJECT

private:
    // Set up once for the whole run, but started and stopped around each data row.
    SetupFixture m_fx;
    ContentChoice m_choice; // the lists' picks

private slots:
    void initTestCase() { QVERIFY(m_fx.setUp()); }
    // Qt calls init() before each data row, so a code picked in one row cannot satisfy the
    // SelFirmCode or SelPostCode check of the next.
    void init() { m_choice = ContentChoice(); }
    // Runs even when a failed QCOMPARE leaves the test function early, so a started base is
    // stopped either way.
    void cleanup() { m_fx.stop(); }

    void menuOpensList_data();
    void menuOpensList();
    void deleteCases_data();
    void deleteCases();
    void lastPersonThenDepartment();
    void cellButtonsOnlyWhileEditing();
    void choosing_data();
    void choosing();
};

void TestStaffLists::menuOpensList_data()
{
    // The values streamed into a row must follow the order of these columns. "action" is the
    // object name of the menu's QAction, "key" the entry in the settings file, and "grid" serves
    // both as the grid's object name and as the key looked for inside that entry.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QStringList>("titles");
    // A chooser of the person list left unfreed, the menu's list made anew in its place.
    QTest::addColumn<bool>("chooserLeft");
    QTest::newRow("persons") << "nStudent"
                             << "fmPersList"
                             << "Справочник сотрудников"
                             << "TfmPersList"
                             << "ehPerson" << QStringList{"Код", "ФИО", "Предприятие", "Должность"} << false;
    QTest::newRow("departments") << "nStudentDepart"
                                 << "fmFirmList"
                                 << "Справочник предприятий (подразделений)"
                                 << "TfmFirmList"
                                 << "ehFirm" << QStringList{"Код", "Предприятие (Подразделение)"} << false;
    // The same expectations as the plain row: a chooser left behind must make no difference to
    // what the menu opens.
    QTest::newRow("departments after a chooser")
        << "nStudentDepart"
        << "fmFirmList"
        << "Справочник предприятий (подразделений)"
        << "TfmFirmList"
        << "ehFirm" << QStringList{"Код", "Предприятие (Подразделение)"} << true;
    QTest::newRow("posts") << "nStudentPost"
                           << "fmPostList"
                           << "Справочник должностей"
                           << "TfmPostList"
                           << "ehPost" << QStringList{"Код", "Должность"} << false;
    QTest::newRow("posts after a chooser") << "nStudentPost"
                                           << "fmPostList"
                                           << "Справочник должностей"
                                           << "TfmPostList"
                                           << "ehPost" << QStringList{"Код", "Должность"} << true;
}

// Each menu item connects the staff base and shows its list modally over the main window, at
// least 800 × 600, with bSelect hidden; the grid's layout is kept under the form's entry.
void TestStaffLists::menuOpensList()
{
    QFETCH(QString, action);
    QFETCH(QString, form);
    QFETCH(QString, caption);
    QFETCH(QString, key);
    QFETCH(QString, grid);
    QFETCH(QStringList, titles);
    QFETCH(bool, chooserLeft);
    // The staff script is the second argument; the first, for the regulations base, stays null.
    m_fx.start(QString(), Seed);
    if (chooserLeft) {
        // The leftover chooser is built on an open base, so the connection is made here, ahead of
        // the menu action. In the rows without a chooser the action has to connect by itself.
        QVERIFY(fmMain->ConnectDB(DbKind::Person));
        // Built in Choose mode and never shown. If the menu reused this form, bSelect would not be
        // hidden and the check below would fail.
        if (form == QLatin1String("fmFirmList"))
            fmFirmList = new TfmFirmList(*dm, m_choice, fmMain, ListMode::Choose);
        else
            fmPostList = new TfmPostList(*dm, m_choice, fmMain, ListMode::Choose);
    }
    DialogDriver driver;
    QString name, title, hint;
    QStringList columns;
    bool modal = false, ownedByMain = false, selectHidden = false;
    QSize minimum;
    // The handler has to be queued before trigger(), which does not return until the modal list is
    // closed. It copies what it sees into locals, because the list may be gone by the time they
    // are compared.
    driver.handleNext([&](QWidget *w) {
        auto *list = qobject_cast<StaffList *>(w);
        // An unexpected window is closed so that the modal loop ends; the test then fails on the
        // empty name instead of hanging.
        if (!list) {
            w->close();
            return;
        }
        name = w->objectName();
        title = w->windowTitle();
        modal = w->isModal();
        ownedByMain = w->parentWidget() == fmMain;
        minimum = w->minimumSize();
        // isHidden() tells whether the button itself was hidden, whatever the visibility of its
        // parents.
        selectHidden = list->bSelect->isHidden();
        hint = list->bSelect->toolTip();
        // With a grid of another name the titles stay empty, and the comparison with the expected
        // titles fails.
        if (list->grid()->objectName() == grid)
            for (int i = 0; i < list->grid()->columnCount(); ++i)
                columns << list->grid()->column(i).title();
        list->bExit->click();
    });
    fmMain->findChild<QAction *>(action)->trigger();

    QCOMPARE(driver.count(), 1);
    QCOMPARE(name, form);
    QCOMPARE(title, caption);
    QVERIFY(modal);
    QVERIFY(ownedByMain);
    QCOMPARE(minimum, QSize(800, 600));
    QVERIFY(selectHidden);
    QCOMPARE(hint, QStringLiteral("Выбрать текущую строку"));
    QCOMPARE(columns, titles);
    QVERIFY(dm->DB_Person->isConnected());
    // Lets the closed list be destroyed before the settings file is read, so a layout written as
    // late as its destruction is included.
    flushDeletes();
    const QString entry = app::UserSettings::readFormEntry(m_fx.settingsFile(), key).toJson();
    // Looks for the grid's name as a key that holds an object, for example "ehFirm":{ with no
    // spaces, so it relies on the compact form of the JSON.
    QVERIFY2(entry.contains(QLatin1Char('"') + grid + QStringLiteral("\":{")), qPrintable(entry));
}

void TestStaffLists::deleteCases_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("code");
    // Name of the button to press in the question; empty when no question is expected.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("boxes");
    // Codes expected both in the list and in the base, in code order.
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("current");

    // Boxes are compared as caption|icon|text, with the name of the row in place of %1.
    const QString askFirm = QStringLiteral("Внимание!|Question|Удалить \"%1\"?");
    const QStringList firms{"1", "2", "3", "4"};
    const QStringList posts{"1", "2", "3"};
    const QStringList persons{"1", "2", "3", "4", "5", "6"};
    // Three persons refer to department 1, so only the Information box appears, with no question
    // before it.
    QTest::newRow("department with three persons")
        << "Firm" << 1 << ""
        << QStringList{QStringLiteral(
               "Внимание!|Information|Нельзя удалить предприятие, пока в списке сотрудников есть его "
               "работники:\nАлексеев А.А.\nБорисов Б.Б.\nВасильев В.В.")}
        << firms << 1;
    QTest::newRow("post with two persons")
        << "Post" << 2 << ""
        << QStringList{QStringLiteral(
               "Внимание!|Information|Нельзя удалить должность, пока в списке сотрудников есть такие "
               "работники:\nБорисов Б.Б.\nВасильев В.В.")}
        << posts << 2;
    QTest::newRow("department, no") << "Firm" << 3 << "No" << QStringList{askFirm.arg("Пустой цех")} << firms << 3;
    // Deleting 3 out of 1, 2, 3, 4 puts the cursor on 4, the row that followed.
    QTest::newRow("department, yes") << "Firm" << 3 << "Yes" << QStringList{askFirm.arg("Пустой цех")}
                                     << QStringList{"1", "2", "4"} << 4;
    // No row follows the last one, so the cursor falls back to 3.
    QTest::newRow("last department, yes")
        << "Firm" << 4 << "Yes" << QStringList{askFirm.arg("Последний цех")} << QStringList{"1", "2", "3"} << 3;
    QTest::newRow("post, yes") << "Post" << 3 << "Yes" << QStringList{askFirm.arg("Лишняя должность")}
                               << QStringList{"1", "2"} << 2;
    // No row precedes the first person, so the cursor goes to 2, which is now the first.
    QTest::newRow("first person, yes") << "Person" << 1 << "Yes" << QStringList{askFirm.arg("Алексеев А.А.")}
                                       << QStringList{"2", "3", "4", "5", "6"} << 2;
    // Persons step back where departments step forward: after 3 is deleted the cursor is on 2, not
    // on 4.
    QTest::newRow("middle person, yes") << "Person" << 3 << "Yes" << QStringList{askFirm.arg("Васильев В.В.")}
                                        << QStringList{"1", "2", "4", "5", "6"} << 2;
    QTest::newRow("last person, yes") << "Person" << 6 << "Yes" << QStringList{askFirm.arg("Без места")}
                                      << QStringList{"1", "2", "3", "4", "5"} << 5;
    QTest::newRow("middle person, no") << "Person" << 3 << "No" << QStringList{askFirm.arg("Васильев В.В.")} << persons
                                       << 3;
    // The question is answered with Yes and the base then refuses, which gives a second box. Its
    // expected text stops after the number's line, and the rest is checked separately. The row and
    // the cursor stay.
    QTest::newRow("person refused by the base")
        << "Person" << 5 << "Yes"
        << QStringList{askFirm.arg("Защищённый Иван"), QStringLiteral("Ошибка|Critical|Ошибка удаления №335544517\n")}
        << persons << 5;
}

// A department or post that persons refer to is refused with their names, one per line, and the
// cursor stays on it; otherwise the question decides. A confirmed department or post leaves the
// cursor on the row that followed, a confirmed person on the row before.
void TestStaffLists::deleteCases()
{
    QFETCH(QString, table);
    QFETCH(int, code);
    QFETCH(QString, answer);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, left);
    QFETCH(int, current);
    m_fx.start(QString(), Seed);
    QVERIFY(m_fx.connect());
    StaffList *list = openList(table, m_choice);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    Dataset *ds = list->dataset();
    const QString key = keyOf(table);
    // The navigator deletes the current row, so the cursor has to be on the code first.
    QVERIFY(ds->locate(key, code));

    DialogDriver driver;
    // Only the question needs a chosen button. The Information box and the error after a refusal
    // are left to the driver.
    if (!answer.isEmpty())
        driver.pressNext(buttonNamed(answer));
    QTest::mouseClick(nav(list->grid(), "navDelete"), Qt::LeftButton);

    // If the number of boxes or the start of the second one differs, the list is left as it is, so
    // the comparison fails and prints the real text.
    QStringList seen = shown(driver);
    // The engine's text follows the number.
    if (boxes.size() == 2 && seen.size() == 2 && seen.at(1).startsWith(boxes.at(1))) {
        // The engine's own text has to be there, but only RefusalText is looked for in it. The box
        // is then cut to its expected beginning so that the whole list can be compared exactly.
        QVERIFY2(seen.at(1).contains(RefusalText), qPrintable(seen.at(1)));
        seen[1] = boxes.at(1);
    }
    QCOMPARE(seen, boxes);
    QCOMPARE(rowsOf(ds, {key}), left);
    QCOMPARE(ds->value(key).toInt(), current);
    // The base is asked as well, so a row removed from the list alone, or brought back in the list
    // alone, is noticed.
    QCOMPARE(m_fx.personRows(QStringLiteral("select %1 from %2 order by %1").arg(key, table)), left);
}

// Once the last person of a department is gone, the department can go too.
void TestStaffLists::lastPersonThenDepartment()
{
    m_fx.start(QString(), Seed);
    QVERIFY(m_fx.connect());
    StaffList *persons = openList(QStringLiteral("Person"), m_choice);
    QVERIFY(QTest::qWaitForWindowExposed(persons));
    // Person 4 is the only one in department 2, so this deletion removes the last reference to it.
    QVERIFY(persons->dataset()->locate(QStringLiteral("PERSCODE"), 4));
    DialogDriver driver;
    driver.pressNext(QMessageBox::Yes);
    QTest::mouseClick(nav(persons->grid(), "navDelete"), Qt::LeftButton);
    // The person list is closed and destroyed before the department list opens, so the second
    // deletion runs without it.
    persons->close();
    flushDeletes();

    StaffList *firms = openList(QStringLiteral("Firm"), m_choice);
    QVERIFY(QTest::qWaitForWindowExposed(firms));
    QVERIFY(firms->dataset()->locate(QStringLiteral("FIRMCODE"), 2));
    driver.pressNext(QMessageBox::Yes);
    QTest::mouseClick(nav(firms->grid(), "navDelete"), Qt::LeftButton);
    // One driver serves both deletions, so its record holds the two questions in order. An
    // Information box in place of the second question would mean the department still counted as
    // used.
    QCOMPARE(shown(driver), (QStringList{QStringLiteral("Внимание!|Question|Удалить \"Григорьев Г.Г.\"?"),
                                         QStringLiteral("Внимание!|Question|Удалить \"Цех №2\"?")}));
    QCOMPARE(m_fx.personRows(QStringLiteral("select FirmCode from Firm order by FirmCode")),
             (QStringList{"1", "3", "4"}));
}

// The department and post buttons act only on the person row being edited.
void TestStaffLists::cellButtonsOnlyWhileEditing()
{
    m_fx.start(QString(), Seed);
    QVERIFY(m_fx.connect());
    StaffList *list = openList(QStringLiteral("Person"), m_choice);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    DataGrid *grid = list->grid();
    Dataset *ds = list->dataset();
    // Person 2 is not in the last row, so row + 1 below is a real row to compare with.
    QVERIFY(ds->locate(QStringLiteral("PERSCODE"), 2));
    const int row = ds->currentRow();
    // The hint is read at the centre of the cell's first button, index 0, and is there before
    // editing starts.
    QCOMPARE(grid->hintAt(grid->cellButtonRect(row, columnOf(grid, QStringLiteral("FIRMNAME")), 0).center()),
             QStringLiteral("Выбрать предприятие (Подразделение)"));
    QCOMPARE(grid->hintAt(grid->cellButtonRect(row, columnOf(grid, QStringLiteral("POSTNAME")), 0).center()),
             QStringLiteral("Выбрать должность"));

    DialogDriver driver;
    for (const QString &column : {QStringLiteral("FIRMNAME"), QStringLiteral("POSTNAME")}) {
        QVERIFY(!cellButtonEnabled(grid, row, column));
        // The handlers are called directly, past the disabled buttons, so they too must do nothing
        // while the row is only browsed.
        list->bFirmClick();
        list->bPostClick();
    }
    QCOMPARE(driver.count(), 0);

    QTest::mouseClick(nav(grid, "navEdit"), Qt::LeftButton);
    for (const QString &column : {QStringLiteral("FIRMNAME"), QStringLiteral("POSTNAME")}) {
        QVERIFY(cellButtonEnabled(grid, row, column));
        // Editing enables the buttons of the edited row alone; the row below stays disabled.
        QVERIFY(!cellButtonEnabled(grid, row + 1, column));
    }
    clickCellButton(grid, row, QStringLiteral("POSTNAME"));
    // No handler was queued for this window; the driver still records it and lets the click
    // return.
    QCOMPARE(driver.count(), 1);
    QCOMPARE(driver.last().objectName, QStringLiteral("fmPostList"));
}

void TestStaffLists::choosing_data()
{
    QTest::addColumn<QString>("seed");
    QTest::addColumn<int>("person");
    QTest::addColumn<bool>("firm");   // the department button, else the post button
    QTest::addColumn<int>("opensOn"); // code of the chooser's row when it opens, -1: no row
    // A value of -1 presses "Выбрать" without moving to a row first, for the empty list.
    QTest::addColumn<int>("pick");    // the row "Выбрать" takes, 0: "Выход"
    QTest::addColumn<QString>("row"); // the person's code|name of the department or post afterwards
    QTest::addColumn<int>("chosen");  // SelFirmCode / SelPostCode afterwards

    // Person 1 is in department 1, so the chooser opens on 1; picking 2 changes the row to 2|Цех
    // №2 and SelFirmCode to 2.
    QTest::newRow("another department") << Seed << 1 << true << 1 << 2 << "2|Цех №2" << 2;
    QTest::newRow("another post") << Seed << 1 << false << 1 << 3 << "3|Лишняя должность" << 3;
    // Nothing is picked, yet SelFirmCode ends as 2: the code comes from the person's own
    // department when the chooser opens.
    QTest::newRow("department, exit") << Seed << 4 << true << 2 << 0 << "2|Цех №2" << 2;
    QTest::newRow("post, exit") << Seed << 2 << false << 2 << 0 << "2|Слесарь" << 2;
    // Person 6 has no department, so the chooser opens on its first row, code 1.
    QTest::newRow("no department yet: shown empty, then chosen")
        << Seed << 6 << true << 1 << 4 << "4|Последний цех" << 4;
    // The chooser stands on post 1, but leaving by "Выход" takes nothing from it: code and name
    // stay empty and SelPostCode is 0.
    QTest::newRow("no post yet, exit") << Seed << 6 << false << 1 << 0 << "|" << 0;
    // The person keeps code 1 although no such department exists, so the name is empty and the row
    // reads "1|". "Выбрать" on the empty list hands back -1, which must not reach the person row.
    QTest::newRow("empty department list") << PersonsOnly << 1 << true << -1 << -1 << "1|" << -1;
}

// The chooser opens with bSelect shown, on the row's department (post), and may edit its own
// list, during which bSelect is off; "Выбрать" writes its row's code and name into the person row,
// which stays in editing; "Выход" and an empty list (-1) change nothing.
void TestStaffLists::choosing()
{
    QFETCH(QString, seed);
    QFETCH(int, person);
    QFETCH(bool, firm);
    QFETCH(int, opensOn);
    QFETCH(int, pick);
    QFETCH(QString, row);
    QFETCH(int, chosen);
    m_fx.start(QString(), seed);
    QVERIFY(m_fx.connect());
    StaffList *list = openList(QStringLiteral("Person"), m_choice);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    DataGrid *grid = list->grid();
    Dataset *ds = list->dataset();
    QVERIFY(ds->locate(QStringLiteral("PERSCODE"), person));
    const QString codeField = firm ? QStringLiteral("FIRMCODE") : QStringLiteral("POSTCODE");
    const QString nameField = firm ? QStringLiteral("FIRMNAME") : QStringLiteral("POSTNAME");
    // A null department or post has to show as an empty cell.
    if (person == 6)
        QCOMPARE(cellText(grid, ds->currentRow(), nameField), QString());
    // The cell button works only in an edited row, so editing starts before the click.
    QTest::mouseClick(nav(grid, "navEdit"), Qt::LeftButton);

    DialogDriver driver;
    QString name;
    bool ownedByList = false, selectShown = false, selectOffWhileEditing = false;
    int openedOn = 0;
    driver.handleNext([&](QWidget *w) {
        auto *chooser = qobject_cast<StaffList *>(w);
        if (!chooser) {
            w->close();
            return;
        }
        name = chooser->objectName();
        // A chooser belongs to the person list that opened it, unlike the menu's lists, which
        // belong to fmMain.
        ownedByList = chooser->parentWidget() == list;
        selectShown = !chooser->bSelect->isHidden();
        Dataset *cds = chooser->dataset();
        openedOn = cds->isEmpty() ? -1 : cds->value(codeField).toInt();
        if (!cds->isEmpty()) {
            // Editing is started and cancelled inside the chooser only to see bSelect go off;
            // after the cancel it must be on again for the pick.
            QTest::mouseClick(nav(chooser->grid(), "navEdit"), Qt::LeftButton);
            selectOffWhileEditing = !chooser->bSelect->isEnabled();
            QTest::mouseClick(nav(chooser->grid(), "navCancel"), Qt::LeftButton);
        } else {
            // An empty list has no row to edit, so the flag is set to satisfy the common check
            // after the dialog.
            selectOffWhileEditing = true;
        }
        if (pick == 0) {
            chooser->bExit->click();
            return;
        }
        if (pick > 0)
            cds->locate(codeField, pick);
        QVERIFY(chooser->bSelect->isEnabled());
        chooser->bSelect->click();
    });
    // Returns only after the handler has closed the chooser, so the locals are filled from here
    // on.
    clickCellButton(grid, ds->currentRow(), nameField);

    QCOMPARE(driver.count(), 1);
    QCOMPARE(name, firm ? QStringLiteral("fmFirmList") : QStringLiteral("fmPostList"));
    QVERIFY(ownedByList);
    QVERIFY(selectShown);
    QVERIFY(selectOffWhileEditing);
    QCOMPARE(openedOn, opensOn);
    // Choosing fills in the fields but does not post the row.
    QCOMPARE(ds->state(), Dataset::State::Edit);
    // Null fields turn into empty strings, so a person without a post reads as "|".
    QCOMPARE(ds->value(codeField).toString() + QLatin1Char('|') + ds->value(nameField).toString(), row);
    QCOMPARE(firm ? m_choice.SelFirmCode : m_choice.SelPostCode, chosen);
    flushDeletes();
    // The global pointer clears itself once the closed chooser is destroyed.
    QVERIFY(firm ? fmFirmList.isNull() : fmPostList.isNull());

    QTest::mouseClick(nav(grid, "navPost"), Qt::LeftButton);
    // Person stores only the code, so the part before the bar is compared with the base, after
    // posting. For "2|Цех №2" that is 2.
    QCOMPARE(m_fx.personRows(QStringLiteral("select %1 from Person where PersCode = %2").arg(codeField).arg(person)),
             QStringList{row.section(QLatin1Char('|'), 0, 0)});
    // The name, the part after the bar, is checked in the grid, where it must still show once the
    // row is posted.
    QCOMPARE(cellText(grid, ds->currentRow(), nameField), row.section(QLatin1Char('|'), 1));
}

// The class is declared in this source file, so its moc output has to be included at the end for
// Q_OBJECT to link.
QTEST_MAIN(TestStaffLists)
#include "tst_stafflists.moc"
