// DataGrid and DataNavigator driven with QTest over real datasets.
#include "DataFixture.h"

#include "data/Dataset.h"
#include "data/NumberText.h"
#include "fb/Query.h"
#include "widgets/DataGrid.h"
#include "widgets/DataNavigator.h"
#include "widgets/StyleIcons.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace datatest;

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    // Runs from the moment the filter is installed and is not reset, so a test that expects 1 is
    // talking about the whole life of the shown widget.
    int count = 0;
    // Returning false lets the event go on to the widget, so counting changes nothing in how it
    // paints.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// A themes grid as the theme list lays it out.
struct ThemeList {
    // Columns and hooks are set before the dataset is attached and opened, and the grid is shown
    // last, with its rows already there. A test gets a list it can click on at once, standing on
    // the first row in Browse.
    explicit ThemeList(TestBase &base)
    {
        setUpThemes(ds, &base.tr);
        // A post is applied and committed at once and a cancel is rolled back, so after either one
        // a test can compare the dataset with what the base holds.
        ds.setHook(Dataset::AfterPost, [](Dataset &d) { d.applyAndCommit(); });
        ds.setHook(Dataset::AfterCancel, [](Dataset &d) { d.cancelAndRollback(); });
        grid.setObjectName(QStringLiteral("ehTemaList"));
        grid.addColumn(QStringLiteral("TEMACODE"), QStringLiteral("Код"), 60)
            .setReadOnly()
            .setFooter(GridColumn::Footer::Count);
        grid.addColumn(QStringLiteral("TEMALEVEL"), QStringLiteral("Ур."), 40).setReadOnly();
        grid.addColumn(QStringLiteral("TEMANAME"), QStringLiteral("Тема"), 250);
        // A column without a field, holding one button. The first function says when the button
        // can be pressed: on the current row, and there in Browse alone. The second records the
        // row of each accepted press in clickedRows, which is how a test tells a press that was
        // refused.
        grid.addColumn(QString(), QStringLiteral("Документы"), 80)
            .addButton({QStringLiteral("docs"), QStringLiteral("Документы, входящие в тему"),
                        GridColumn::ButtonStyle::Ellipsis, QIcon(), QString(),
                        [this](int row) { return row == ds.currentRow() && ds.state() == Dataset::State::Browse; },
                        [this](int row) { clickedRows << row; }});
        grid.addColumn(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 60)
            .setReadOnly()
            .setFooter(GridColumn::Footer::Sum);
        // Insert then puts the new row after the last one. With the three themes of the fixture it
        // becomes row 3, which the tests count on.
        grid.setInsertAppends(true);
        grid.setDataset(&ds);
        grid.resize(700, 300);
        ds.open();
        ds.fetchAll();
        grid.show();
    }
    // Finds a navigator button by its object name, at any depth below the grid. The result is null
    // if no button has that name, so a renamed button shows up here first.
    QToolButton *nav(const char *name) { return grid.findChild<QToolButton *>(QLatin1String(name)); }
    // Made afresh at each call: a plain QModelIndex must not be kept across inserts, deletes or a
    // reopening of the rows.
    QModelIndex cell(int row, int column) const { return grid.view()->model()->index(row, column); }
    // In the coordinates of the view's viewport, so mouse events built from it have to go to the
    // viewport and not to the view or the grid.
    QPoint centre(int row, int column) const { return grid.view()->visualRect(cell(row, column)).center(); }

    // Declared before the grid so that it is destroyed after it: the grid holds a pointer to this
    // dataset.
    Dataset ds;
    DataGrid grid;
    QList<int> clickedRows;
};

// Column numbers in the order the ThemeList constructor adds the columns; a column added or moved
// there must be moved here too. Count is the QCNT column, index 4, not the number of columns,
// which is 5.
enum { Code, Level, Name, Docs, Count };

// QTest::keyClicks takes ASCII only.
void typeText(QWidget *w, const QString &text)
{
    // Each QChar goes out as one key click that carries the character as its text, with no real
    // key code. A character outside the basic plane would be sent as two halves.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// Each private slot is a test, and initTestCase runs once before them. Where a slot has a partner
// ending in _data, QTest calls that first and then runs the test once for each row it added, with
// the row's values read by QFETCH. The tests share the error list and the big base, so each has to
// leave both as it found them.
class TestDataGrid : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void inPlaceEditingFollowsState_data();
    void inPlaceEditingFollowsState();
    void refusedPostKeepsEditing_data();
    void refusedPostKeepsEditing();
    void lockedRows();
    void footersFollowTheData();
    void footersOverRowsNotFetched_data();
    void footersOverRowsNotFetched();
    void footersFollowEditsOfAPartList_data();
    void footersFollowEditsOfAPartList();
    void detailFootersFollowTheMaster();
    void sortMarkersSurviveLayout();
    void fittedColumnsFillTheGrid_data();
    void fittedColumnsFillTheGrid();
    void headerHeightFollowsTitles_data();
    void headerHeightFollowsTitles();
    void cellButtonRule();
    void disabledGlyphsLookDisabled_data();
    void disabledGlyphsLookDisabled();
    void rowMarks();
    void noEntryCursor();
    void pickListAndCheckBox();
    void search();
    void onDemandFetch();
    void navigatorGlyphsShow_data();
    void navigatorGlyphsShow();

private:
    // Table Big with 3000 rows (Id 1..3000, their sum 4501500), shared by the footer tests; each
    // rolls back what it changed.
    TestBase &bigBase();

    // Filled by the default error handler and kept from one test to the next. Tests that expect no
    // message check that it is empty at their end, so a test that provokes one has to clear it
    // again.
    QStringList m_errors;
    std::unique_ptr<TestBase> m_big;
};

namespace {

// The expected counts and sums in the footer tests are written out as numbers that follow from
// this one, so changing it means changing them as well.
constexpr int kBigRows = 3000;
constexpr int kFewRows = 100; // a screen, or a fetch step, far from all of them

// A grid over a dataset of Big as a list lays it out: the row count under the code, a sum.
struct BigList {
    // Leaves the dataset closed and the grid hidden, so the test can still set parameters, a
    // master or the edit statements. It then calls ds.open() and show() itself. sumField may be
    // ID, in which case two columns show the same field, one counted and one summed.
    BigList(TestBase &base, const QString &select, const QString &sumField)
    {
        ds.setTransaction(&base.tr);
        ds.setSelectSql(select);
        grid.addColumn(QStringLiteral("ID"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
        grid.addColumn(QStringLiteral("NAME"), QStringLiteral("Название"), 200);
        grid.addColumn(sumField, QStringLiteral("Сумма"), 100).setFooter(GridColumn::Footer::Sum);
        grid.setDataset(&ds);
        grid.resize(500, 400);
    }
    // The filter goes on before the grid is shown; installed afterwards it could miss the first
    // paint, and the count of 1 expected by footersOverRowsNotFetched would mean nothing.
    void show()
    {
        grid.view()->viewport()->installEventFilter(&paints);
        grid.show();
    }
    Dataset ds;
    DataGrid grid;
    PaintCounter paints;
};

enum { BigCode, BigName, BigSum };

} // namespace

TestBase &TestDataGrid::bigBase()
{
    // Built by the first test that asks and then kept until the test object goes, so every later
    // caller gets the same base and the same transaction. A change committed here would alter the
    // numbers of all the footer tests after it.
    if (!m_big)
        m_big = std::make_unique<TestBase>(kBigRows);
    return *m_big;
}

void TestDataGrid::initTestCase()
{
    // The handler is set for the Dataset class as a whole, so one call covers the datasets the
    // tests create later. It keeps the first string, the message, and drops the second.
    Dataset::setDefaultErrorHandler([this](const QString &m, const QString &) { m_errors << m; });
}

void TestDataGrid::inPlaceEditingFollowsState_data()
{
    // "end" is the object name of the navigator button that ends the edit, and "stored" is the
    // name theme 1 must have afterwards, both in the dataset and in the base.
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("stored");
    QTest::newRow("post") << "navPost"
                          << "Первая правка";
    QTest::newRow("cancel") << "navCancel"
                            << "Первая";
    QTest::newRow("refresh") << "navRefresh"
                             << "Первая правка"; // a changed row is posted first
}

void TestDataGrid::inPlaceEditingFollowsState()
{
    QFETCH(QString, end);
    QFETCH(QString, stored);
    TestBase base;
    ThemeList list(base);
    // Checks the model's consistency whenever it signals a change and reports a breach as a test
    // failure. It lives to the end of the test, so the edit, the appended row and its removal are
    // all watched.
    QAbstractItemModelTester tester(list.grid.view()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTableView *view = list.grid.findChild<QTableView *>(QStringLiteral("view"));
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(&list.grid));

    // In Browse typing is barred twice: the view has no edit triggers and the cell itself is not
    // flagged editable. Both have to change when editing starts and come back when it ends.
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!(list.cell(0, Name).flags() & Qt::ItemIsEditable));
    QTest::mouseClick(list.nav("navEdit"), Qt::LeftButton);
    QCOMPARE(list.ds.state(), Dataset::State::Edit);
    QVERIFY(list.grid.isInPlaceEditing());
    QVERIFY(view->editTriggers() != QAbstractItemView::NoEditTriggers);
    // A cell can be edited when it is in the row being edited and its column is not read-only. The
    // three checks take one cell that meets both conditions, one in a read-only column and one in
    // another row.
    QVERIFY(list.cell(0, Name).flags() & Qt::ItemIsEditable);
    QVERIFY(!(list.cell(0, Code).flags() & Qt::ItemIsEditable));
    QVERIFY(!(list.cell(1, Name).flags() & Qt::ItemIsEditable));

    view->setCurrentIndex(list.cell(0, Name));
    view->setFocus();
    // The key opens the cell editor through the view's own edit triggers, which proves that they
    // work and are not merely set. The editor is then found by its object name.
    QTest::keyClick(view, Qt::Key_F2);
    auto *editor = view->findChild<QLineEdit *>(QStringLiteral("cellEditor"));
    QVERIFY(editor);
    QCOMPARE(editor->maxLength(), 100); // the column's length; more is never typed
    editor->selectAll();
    typeText(editor, QStringLiteral("Первая правка"));
    // The editor is still open with the new text when the button is clicked. Post and refresh must
    // first take that text into the dataset, and cancel must drop it; the values compared below
    // tell which happened.
    QTest::mouseClick(list.nav(end.toLatin1().constData()), Qt::LeftButton);

    QCOMPARE(list.ds.state(), Dataset::State::Browse);
    QVERIFY(!list.grid.isInPlaceEditing());
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(list.ds.value(QStringLiteral("TemaName")).toString(), stored);
    // The base is asked as well, because the dataset could show the new text without having stored
    // it.
    QCOMPARE(baseRows(base.db, QStringLiteral("select TemaName from Tema where TemaCode = 1")), QStringList{stored});

    // Insert appends a row and switches editing on; the new row is the one editable.
    QTest::mouseClick(list.nav("navInsert"), Qt::LeftButton);
    QCOMPARE(list.ds.state(), Dataset::State::Insert);
    // The three themes are rows 0 to 2, so the appended one is row 3.
    QCOMPARE(list.ds.currentRow(), 3);
    QVERIFY(list.grid.isInPlaceEditing());
    QCOMPARE(view->currentIndex().row(), 3);
    QTest::mouseClick(list.nav("navCancel"), Qt::LeftButton);
    QVERIFY(!list.grid.isInPlaceEditing());
    QCOMPARE(list.ds.rowCount(), 3);
    QVERIFY(m_errors.isEmpty());
}

// A new row whose text the base cannot hold: the navigator's post shows the message and the row
// stays in editing with the text, typed in a one-line or a multi-line cell editor, which both take
// no more than the column's 100 characters.
void TestDataGrid::refusedPostKeepsEditing_data()
{
    QTest::addColumn<int>("rowLines");
    // The number of lines per row decides which kind of cell editor the grid opens: a QLineEdit
    // for 1, a QPlainTextEdit for 2.
    QTest::newRow("one-line editor") << 1;
    QTest::newRow("multi-line editor") << 2;
}

void TestDataGrid::refusedPostKeepsEditing()
{
    QFETCH(int, rowLines);
    TestBase base;
    ThemeList list(base);
    // Fills the level of the new row as soon as it is created, so the test has nothing but the
    // name to type.
    list.ds.setHook(Dataset::NewRecord, [](Dataset &d) { d.setValue(QStringLiteral("TemaLevel"), 1); });
    list.grid.setRowLines(rowLines);
    QTableView *view = list.grid.view();
    QVERIFY(QTest::qWaitForWindowExposed(&list.grid));
    // What the base holds before anything is tried. It is compared after the refused post and
    // again after the cancel, to show that nothing was written in between.
    const QStringList before = baseRows(base.db, themeRowsSql());

    QTest::mouseClick(list.nav("navInsert"), Qt::LeftButton);
    view->setCurrentIndex(list.cell(3, Name));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F2);
    QWidget *editor = view->findChild<QWidget *>(QStringLiteral("cellEditor"));
    QVERIFY(editor);
    // 150 characters against a column of 100: either editor must keep the first 100 and drop the
    // other 50. QPlainTextEdit has no length limit of its own, so for two-line rows the limit has
    // to come from the grid's editor.
    const QString tooLong(150, QLatin1Char('x'));
    QCOMPARE(qobject_cast<QPlainTextEdit *>(editor) != nullptr, rowLines > 1);
    if (auto *pe = qobject_cast<QPlainTextEdit *>(editor)) {
        pe->setFocus();
        pe->insertPlainText(tooLong);
        QCOMPARE(pe->toPlainText(), QString(100, QLatin1Char('x')));
        // With everything selected, the typed text replaces the 100 characters instead of being
        // refused for want of room.
        pe->selectAll();
        typeText(pe, QStringLiteral("A ≤ 5"));
    } else {
        auto *le = qobject_cast<QLineEdit *>(editor);
        QVERIFY(le);
        le->insert(tooLong);
        QCOMPARE(le->text(), QString(100, QLatin1Char('x')));
        le->selectAll();
        typeText(le, QStringLiteral("A ≤ 5"));
    }
    // Emptied just before the click, so the single message counted below is the one the post gave.
    m_errors.clear();
    QTest::mouseClick(list.nav("navPost"), Qt::LeftButton);

    QCOMPARE(m_errors.size(), 1);
    // The message has to name the character the base could not take, so the user can find it in a
    // long text.
    QVERIFY2(m_errors.first().contains(QStringLiteral("«≤»")), qPrintable(m_errors.first()));
    QCOMPARE(list.ds.state(), Dataset::State::Insert);
    QVERIFY(list.grid.isInPlaceEditing());
    QCOMPARE(list.ds.currentRow(), 3);
    QCOMPARE(list.cell(3, Name).data().toString(), QStringLiteral("A ≤ 5"));
    QCOMPARE(baseRows(base.db, themeRowsSql()), before);

    // Cancel drops the new row; the list is the base's again.
    QTest::mouseClick(list.nav("navCancel"), Qt::LeftButton);
    QCOMPARE(list.ds.rowCount(), 3);
    QCOMPARE(
        datasetRows(list.ds, {QStringLiteral("TemaCode"), QStringLiteral("TemaLevel"), QStringLiteral("TemaName")}),
        before);
    m_errors.clear();
}

// Rows below the current level are grey (but for the current row) and refuse edit and delete.
void TestDataGrid::lockedRows()
{
    TestBase base;
    ThemeList list(base);
    const int curLevel = 2;
    // True means locked. With the level set to 2 the first two themes, both of level 1, are locked
    // and the third is free.
    list.grid.setRowLockRule([&](int row) {
        return list.ds.value(row, list.ds.fieldIndex(QStringLiteral("TemaLevel"))).toInt() < curLevel;
    });
    const QColor grey = list.grid.palette().color(QPalette::Disabled, QPalette::Text);
    // An invalid variant means that the model names no colour and the cell is drawn in the view's
    // default one; a locked row returns a brush instead.
    auto colour = [&](int row) { return list.cell(row, Name).data(Qt::ForegroundRole); };

    QCOMPARE(list.ds.currentRow(), 0);
    QVERIFY(!colour(0).isValid());                     // current: default colour
    QCOMPARE(colour(1).value<QBrush>().color(), grey); // level 1 below 2
    QVERIFY(!colour(2).isValid());                     // level 2
    QVERIFY(!list.nav("navEdit")->isEnabled());
    QVERIFY(!list.nav("navDelete")->isEnabled());
    QVERIFY(list.nav("navInsert")->isEnabled());
    // The current row is locked, so neither a click on the navigator nor the grid's own delete key
    // may do anything. Both ways are tried, since the key does not pass through the disabled
    // button.
    QTest::mouseClick(list.nav("navEdit"), Qt::LeftButton);
    QCOMPARE(list.ds.state(), Dataset::State::Browse);
    list.grid.view()->setFocus();
    QTest::keyClick(list.grid.view(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(list.ds.rowCount(), 3);
    // An edit started from code still gives no typing in a locked row.
    list.ds.edit();
    // The dataset is in editing here while the grid is not: the lock rule holds back typing even
    // when the state alone would allow it.
    QVERIFY(!list.grid.isInPlaceEditing());
    list.ds.cancel();

    // Row 2 becomes current and is not locked, so the buttons come back. Row 0 is no longer the
    // current row and so turns grey, as row 1 was before.
    list.ds.last();
    QCOMPARE(colour(0).value<QBrush>().color(), grey);
    QVERIFY(!colour(2).isValid());
    QVERIFY(list.nav("navEdit")->isEnabled());
    QVERIFY(list.nav("navDelete")->isEnabled());
    QCOMPARE(baseRows(base.db, themeRowsSql()).size(), 3);
}

void TestDataGrid::footersFollowTheData()
{
    TestBase base;
    ThemeList list(base);
    // Polled, because the footers are worked out after control has returned to the event loop.
    // Once the first one is there the others can be compared directly.
    QTRY_COMPARE(list.grid.footerText(Code), QStringLiteral("3"));
    QCOMPARE(list.grid.footerText(Count), QStringLiteral("3"));
    QCOMPARE(list.grid.footerText(Name), QString());
    QVERIFY(list.grid.footerBar()->isVisible());

    QTest::mouseClick(list.nav("navInsert"), Qt::LeftButton);
    list.ds.setValue(QStringLiteral("TemaLevel"), 1);
    list.ds.setValue(QStringLiteral("TemaName"), QStringLiteral("Четвёртая"));
    QTest::mouseClick(list.nav("navPost"), Qt::LeftButton);
    QTRY_COMPARE(list.grid.footerText(Code), QStringLiteral("4"));

    // A second connection adds a question to theme 3 and commits it, so the change reaches this
    // list through the refresh alone: the sum of QCNT goes from 3 to 4. The inner block ends the
    // query before its transaction is committed.
    auto other = base.connect();
    {
        fb::Query q(&other->tr,
                    QStringLiteral("insert into Quest (SysQuestCode, TemaCode, TemaLevel) values (30, 3, 2)"));
        q.execute();
    }
    other->tr.commit();
    QTest::mouseClick(list.nav("navRefresh"), Qt::LeftButton);
    QTRY_COMPARE(list.grid.footerText(Count), QStringLiteral("4"));
    QTest::mouseClick(list.nav("navFirst"), Qt::LeftButton);
    // Called on the dataset and not through the navigator, so the footer must follow the data
    // whatever started the change. Four rows become three.
    list.ds.remove();
    QTRY_COMPARE(list.grid.footerText(Code), QStringLiteral("3"));
}

void TestDataGrid::footersOverRowsNotFetched_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("sumField");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<bool>("fetchesAll");
    // Half of each Id from 1 to 3000 adds up to 4501500 / 2 = 2250750. Halves go in but the total
    // is whole, and its text is made with numberText instead of being written out here.
    const QString fractions = numberText(2250750.0);
    QTest::newRow("integers") << "select Id, Name from Big order by Id"
                              << "ID"
                              << "3000"
                              << "4501500" << false;
    // The total must take in the parameter's value: Ids 1 to 2000 give 2000 * 2001 / 2 = 2001000.
    QTest::newRow("bound parameter") << "select Id, Name from Big where Id <= :Upto order by Id"
                                     << "ID"
                                     << "2000"
                                     << "2001000" << false;
    QTest::newRow("whole doubles") << "select Id, Name, cast(Id as double precision) as Amount from Big order by Id"
                                   << "AMOUNT"
                                   << "3000"
                                   << "4501500" << false;
    QTest::newRow("fractions") << "select Id, Name, Id / 2e0 as Amount from Big order by Id"
                               << "AMOUNT"
                               << "3000" << fractions << false;
    // Where the select cannot be counted by the engine, the rows are fetched, as a count needs.
    QTest::newRow("no derived table") << "select Id, Name from Big order by Id for update"
                                      << "ID"
                                      << "3000"
                                      << "4501500" << true;
    QTest::newRow("text summed") << "select Id, Name, '1' as Amount from Big order by Id"
                                 << "AMOUNT"
                                 << "3000"
                                 << "3000" << true;
}

// A long list shows the count and sum of all its rows with only its first screen fetched; counting
// them does not paint that screen again.
void TestDataGrid::footersOverRowsNotFetched()
{
    QFETCH(QString, select);
    QFETCH(QString, sumField);
    QFETCH(QString, count);
    QFETCH(QString, sum);
    QFETCH(bool, fetchesAll);
    TestBase &base = bigBase();
    BigList list(base, select, sumField);
    // Set for every data row, although just the "bound parameter" one has :Upto in its select.
    // Changing it to 10 after the open shows which value the footers use: read afresh it would
    // give a count of 10 and a sum of 55.
    list.ds.setParam(QStringLiteral("Upto"), 2000);
    list.ds.open();
    list.ds.setParam(QStringLiteral("Upto"), 10); // the open cursor keeps what it was given
    list.show();
    QTRY_COMPARE(list.grid.footerText(BigCode), count);
    QCOMPARE(list.grid.footerText(BigSum), sum);
    // Where all the rows had to be fetched, the dataset holds as many as the footer says.
    // Otherwise it must still hold a small part of them, and the screen must have been painted
    // once, with no second paint when the footers arrived.
    if (fetchesAll) {
        QCOMPARE(list.ds.rowCount(), count.toInt());
    } else {
        QVERIFY2(list.ds.rowCount() < kFewRows, qPrintable(QString::number(list.ds.rowCount())));
        QCOMPARE(list.paints.count, 1);
    }
    QVERIFY(m_errors.isEmpty());
    base.tr.rollback();
}

void TestDataGrid::footersFollowEditsOfAPartList_data()
{
    QTest::addColumn<bool>("cached");
    QTest::newRow("statements at once") << false;
    QTest::newRow("cached updates") << true;
}

// Inserted, edited and deleted rows of a list fetched in part count as they stand, while they are
// edited too, also when changed before the first count; after a refresh and after every row is
// fetched the footers still agree.
void TestDataGrid::footersFollowEditsOfAPartList()
{
    QFETCH(bool, cached);
    TestBase &base = bigBase();
    // Declared before the list, so it runs after the list and its dataset are gone, and it runs
    // when a check fails and leaves the test early too. The base is shared, so nothing done here
    // may remain in it.
    const auto rollback = qScopeGuard([&] {
        if (base.tr.isActive())
            base.tr.rollback();
    });
    BigList list(base, QStringLiteral("select Id, Name from Big order by Id"), QStringLiteral("ID"));
    Dataset &ds = list.ds;
    ds.setCachedUpdates(cached);
    ds.setInsertSql(QStringLiteral("insert into Big (Id, Name) values (:Id, :Name)"));
    // The test changes the key itself, so the row has to be found by the value it had, :OLD_Id,
    // while :Id carries the new one.
    ds.setModifySql(QStringLiteral("update Big set Id = :Id, Name = :Name where Id = :OLD_Id"));
    ds.setDeleteSql(QStringLiteral("delete from Big where Id = :OLD_Id"));
    ds.setRefreshSql(QStringLiteral("select Id, Name from Big where Id = :Id"));
    ds.open();
    ds.remove(); // Id 1, before anything is counted
    list.show();
    auto footers = [&] { return list.grid.footerText(BigCode) + QLatin1Char('/') + list.grid.footerText(BigSum); };
    // One row fewer than 3000, and the sum lacks the 1 that was removed: 4501500 - 1 = 4501499.
    QTRY_COMPARE(footers(), QStringLiteral("2999/4501499"));
    // Taken after the first delete. One insert and one delete follow, so the same number at the
    // end shows that updating the footers fetched no further rows.
    const int fetched = ds.rowCount();
    QVERIFY(fetched < kFewRows);

    ds.insert(); // before Id 2
    // The new row counts as soon as it exists, though it has no Id yet and so adds nothing to the
    // sum. Setting Id to 5000 adds that much before any post: 4501499 + 5000 = 4506499.
    QTRY_COMPARE(footers(), QStringLiteral("3000/4501499"));
    ds.setValue(QStringLiteral("Id"), 5000);
    QTRY_COMPARE(footers(), QStringLiteral("3000/4506499"));
    ds.post();
    // The inserted row took position 0, which moved Id 2 to position 1.
    ds.setCurrentRow(1); // Id 2
    ds.edit();
    ds.setValue(QStringLiteral("Id"), 7002);
    // The old value has to leave the sum as the new one enters: 4506499 - 2 + 7002 = 4513499.
    QTRY_COMPARE(footers(), QStringLiteral("3000/4513499"));
    ds.post();
    ds.remove();
    // Deleting the edited row takes away its present value, not the 2 it was read with: 4513499 -
    // 7002 = 4506497.
    QTRY_COMPARE(footers(), QStringLiteral("2999/4506497"));
    QCOMPARE(ds.rowCount(), fetched);

    // With cached updates the changes wait in the dataset, so they are sent to the base before the
    // refresh reads the rows from it again. They stay uncommitted, which lets the guard undo them.
    if (cached)
        ds.applyUpdates();
    ds.refresh();
    QTRY_COMPARE(footers(), QStringLiteral("2999/4506497"));
    QVERIFY(ds.rowCount() < kFewRows);
    list.grid.navigator()->click(DataNavigator::Last);
    // Going to the last row fetches everything: 3000 rows, less Ids 1 and 2, plus the new 5000.
    QCOMPARE(ds.rowCount(), 2999);
    QTRY_COMPARE(footers(), QStringLiteral("2999/4506497"));
    QVERIFY(m_errors.isEmpty());
}

// A detail's footers count the rows of the master's current row, never those of the row before.
void TestDataGrid::detailFootersFollowTheMaster()
{
    TestBase &base = bigBase();
    const auto rollback = qScopeGuard([&] { base.tr.rollback(); });
    Dataset master;
    master.setTransaction(&base.tr);
    // Two master rows whose field Upto bears the name of the parameter in the detail's select, so
    // moving from one to the other moves the detail's limit from 1000 to 2000.
    master.setSelectSql(
        QStringLiteral("select 1000 as Upto from rdb$database union all select 2000 from rdb$database order by 1"));
    master.open();
    BigList list(base, QStringLiteral("select Id, Name from Big where Id <= :Upto order by Id"), QStringLiteral("ID"));
    list.ds.setMaster(&master);
    list.ds.open();
    list.show();
    QTRY_COMPARE(list.grid.footerText(BigCode), QStringLiteral("1000"));
    QCOMPARE(list.grid.footerText(BigSum), QStringLiteral("500500"));
    master.next();
    // Checked straight after the move, before the event loop runs. The old 1000 must already be
    // gone, or the user would see the previous master's figures against the new rows.
    QCOMPARE(list.grid.footerText(BigCode), QString()); // until counted
    QCOMPARE(list.grid.footerText(BigSum), QString());
    QTRY_COMPARE(list.grid.footerText(BigCode), QStringLiteral("2000"));
    QCOMPARE(list.grid.footerText(BigSum), QStringLiteral("2001000"));
    QVERIFY(list.ds.rowCount() < kFewRows);
}

// The title row keeps its measured height across rereads of the rows; whatever it measures
// (titles, font, hidden columns) must still change it, as a header measuring afresh gives.
void TestDataGrid::headerHeightFollowsTitles_data()
{
    QTest::addColumn<QString>("change");
    // Each value picks a branch of the test. "reopen" and "hide" must end at the original height,
    // "title" and "font" at a greater one.
    QTest::newRow("rows read again") << "reopen";
    QTest::newRow("two-line title") << "title";
    QTest::newRow("larger font") << "font";
    QTest::newRow("tall title hidden") << "hide";
}

void TestDataGrid::headerHeightFollowsTitles()
{
    QFETCH(QString, change);
    TestBase base;
    ThemeList list(base);
    QHeaderView *h = list.grid.view()->horizontalHeader();
    // Measures with a new header that shares the model, the font and the hidden columns but has no
    // remembered height. It must be given everything the height depends on, otherwise the
    // comparison with the grid's header would be unfair.
    auto fresh = [&] {
        QHeaderView measure(Qt::Horizontal);
        measure.setModel(list.grid.view()->model());
        measure.setFont(h->font());
        for (int i = 0; i < h->count(); ++i)
            measure.setSectionHidden(i, h->isSectionHidden(i));
        return measure.sizeHint();
    };
    const QSize before = h->sizeHint();
    QCOMPARE(before, fresh());
    if (change == QLatin1String("reopen")) {
        list.ds.close();
        list.ds.open();
    } else if (change == QLatin1String("title")) {
        list.grid.column(Name).setTitle(QStringLiteral("Тема\nи её название"));
    } else if (change == QLatin1String("font")) {
        QFont f = h->font();
        // pixelSize() is -1 for a font sized in points; a fixed 30 is used then, as doubling would
        // make no sense.
        f.setPixelSize(f.pixelSize() > 0 ? f.pixelSize() * 2 : 30);
        h->setFont(f);
    } else {
        list.grid.column(Name).setTitle(QStringLiteral("Тема\nи её название"));
        // Makes sure that the tall title did raise the height, so that its return to the old value
        // below is due to the hiding.
        QVERIFY(h->sizeHint().height() > before.height());
        list.grid.column(Name).setVisible(false);
    }
    QCOMPARE(h->sizeHint(), fresh());
    if (change == QLatin1String("reopen") || change == QLatin1String("hide"))
        QCOMPARE(h->sizeHint().height(), before.height());
    else
        QVERIFY(h->sizeHint().height() > before.height());
}

void TestDataGrid::sortMarkersSurviveLayout()
{
    TestBase base;
    // Kept outside the block, so the layout outlives the first grid and is restored into a new
    // one.
    QJsonObject layout;
    {
        ThemeList list(base);
        QHeaderView *h = list.grid.view()->horizontalHeader();
        // Clicks 5 pixels inside the left edge of the title, at half its height. The position
        // comes from the header by logical column, so it stays right when columns are moved.
        auto clickTitle = [&](int column, Qt::KeyboardModifiers mods) {
            QTest::mouseClick(h->viewport(), Qt::LeftButton, mods,
                              QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
        };
        // Puts the cursor on theme 1, which the sort moves from the first row to the second;
        // staying on the row and staying at the position can then be told apart.
        QVERIFY(list.ds.locate(QStringLiteral("TemaCode"), 1));
        clickTitle(Name, Qt::NoModifier);
        // The flag is true for a descending sort. A first plain click sorts ascending: Вторая,
        // Первая, Третья, which are the codes 2, 1, 3.
        QCOMPARE(list.grid.sortMarkers(), (QList<DataGrid::SortMarker>{{QStringLiteral("TEMANAME"), false}}));
        QCOMPARE(datasetRows(list.ds, {QStringLiteral("TemaCode")}), (QStringList{"2", "1", "3"}));
        QCOMPARE(list.ds.value(QStringLiteral("TemaCode")).toInt(), 1); // the cursor stays on its row
        // With Ctrl the column joins the existing sort as a further key, and a second such click
        // turns that key to descending without touching the name.
        clickTitle(Level, Qt::ControlModifier);
        clickTitle(Level, Qt::ControlModifier);
        QCOMPARE(list.grid.sortMarkers(), (QList<DataGrid::SortMarker>{{QStringLiteral("TEMANAME"), false},
                                                                       {QStringLiteral("TEMALEVEL"), true}}));
        // A plain click drops the other keys. As the name was already sorted ascending, it now
        // turns to descending.
        clickTitle(Name, Qt::NoModifier);
        QCOMPARE(list.grid.sortMarkers(), (QList<DataGrid::SortMarker>{{QStringLiteral("TEMANAME"), true}}));
        QCOMPARE(datasetRows(list.ds, {QStringLiteral("TemaCode")}), (QStringList{"3", "1", "2"}));
        clickTitle(Docs, Qt::NoModifier); // a column without a field does not sort
        QCOMPARE(list.grid.sortMarkers().size(), 1);

        // Order, width and visibility are each changed on a different column, so each can be
        // checked by itself after the restore.
        h->moveSection(h->visualIndex(Name), 0);
        h->resizeSection(Code, 77);
        list.grid.column(Level).setVisible(false);
        layout = list.grid.saveLayout();
    }
    ThemeList again(base);
    QCOMPARE(datasetRows(again.ds, {QStringLiteral("TemaCode")}), (QStringList{"1", "2", "3"}));
    again.grid.restoreLayout(layout);
    QHeaderView *h = again.grid.view()->horizontalHeader();
    QCOMPARE(again.grid.sortMarkers(), (QList<DataGrid::SortMarker>{{QStringLiteral("TEMANAME"), true}}));
    QCOMPARE(h->visualIndex(Name), 0);
    QCOMPARE(h->sectionSize(Code), 77);
    QVERIFY(h->isSectionHidden(Level));
    // Restoring only records the markers; the form applies them at its first activation.
    QCOMPARE(datasetRows(again.ds, {QStringLiteral("TemaCode")}), (QStringList{"1", "2", "3"}));
    again.grid.applySortMarkers();
    QCOMPARE(datasetRows(again.ds, {QStringLiteral("TemaCode")}), (QStringList{"3", "1", "2"}));
    // Saving straight after restoring gives the same JSON, so a layout does not drift as it is
    // loaded and saved again and again.
    QCOMPARE(again.grid.saveLayout(), layout);
}

void TestDataGrid::fittedColumnsFillTheGrid_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("marked");
    // The columns are laid out with 60 + 40 + 250 + 80 + 60 = 490 pixels, so at 700 the fit has to
    // widen them and at 330 to narrow them. The marked row adds a sort marker to the second
    // narrowest case, in a column just 40 wide.
    QTest::newRow("wide") << 700 << false;
    QTest::newRow("narrow") << 330 << false;
    QTest::newRow("narrow, the level marked") << 330 << true;
}

// A fitted grid's columns add up to its width, however short a title without a marker is: the
// header widens no column the fit made narrower than a section may be, which would leave the
// grid a scroll bar for a few pixels.
void TestDataGrid::fittedColumnsFillTheGrid()
{
    QFETCH(int, width);
    QFETCH(bool, marked);
    TestBase base;
    ThemeList list(base);
    list.grid.resize(width, 300);
    list.grid.setColumnsFitWidth(true);
    if (marked)
        list.grid.setSortMarkers({{QStringLiteral("TEMALEVEL"), false}});
    QVERIFY(QTest::qWaitForWindowExposed(&list.grid));
    // Lets pending layout work finish before the widths are read.
    QCoreApplication::processEvents();
    QHeaderView *h = list.grid.view()->horizontalHeader();
    int total = 0;
    for (int i = 0; i < h->count(); ++i)
        total += h->sectionSize(i);
    // Compared with the viewport and not with the grid, whose width also takes in frames and a
    // possible vertical scroll bar.
    QCOMPARE(total, list.grid.view()->viewport()->width());
    QCOMPARE(list.grid.view()->horizontalScrollBar()->maximum(), 0);
}

void TestDataGrid::disabledGlyphsLookDisabled_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("cell");
    // Each glyph is tried in a real button and in a painted cell. The enum travels through the
    // data table as an int and is cast back in the test.
    for (const auto &[name, icon] :
         {std::pair{"trash", QStyle::SP_DialogDiscardButton}, std::pair{"open", QStyle::SP_DirOpenIcon}}) {
        QTest::addRow("%s, button", name) << int(icon) << false;
        QTest::addRow("%s, cell button", name) << int(icon) << true;
    }
}

// A button with a standard glyph (the notepad's "clear", a cell's "Очистить поле") shows at a
// glance whether it can be pressed: disabled, its glyph is drawn much fainter.
void TestDataGrid::disabledGlyphsLookDisabled()
{
    QFETCH(int, icon);
    QFETCH(bool, cell);
    QWidget host;
    const QIcon glyph = standardIcon(host.style(), QStyle::StandardPixmap(icon));
    // How far the glyph stands out from the button's face.
    auto ink = [&](bool enabled) {
        QImage image;
        if (cell) {
            // As the grid's delegate draws a cell button.
            image = QImage(18, 20, QImage::Format_ARGB32);
            // A new QImage holds undefined pixels, and the style does not have to paint all of
            // them, so the background is filled first.
            image.fill(host.palette().color(QPalette::Base));
            QStyleOptionButton o;
            o.rect = image.rect();
            o.palette = host.palette();
            o.state = QStyle::State_Raised;
            if (enabled)
                o.state |= QStyle::State_Enabled;
            else
                o.palette.setCurrentColorGroup(QPalette::Disabled);
            o.icon = glyph;
            o.iconSize = QSize(14, 16);
            QPainter p(&image);
            host.style()->drawControl(QStyle::CE_PushButton, &o, &p, &host);
        } else {
            QPushButton b(glyph, QString());
            b.setEnabled(enabled);
            b.resize(32, 28);
            // grab() renders the button into a pixmap without its having been shown.
            image = b.grab().toImage();
        }
        // Inside the bevel, where the glyph is.
        const QColor face = image.pixelColor(3, image.height() / 2);
        // A square of 12 by 12 pixels round the middle. For the 18 by 20 cell image it covers x 3
        // to 14 and y 4 to 15, for the 32 by 28 button x 10 to 21 and y 8 to 19. QRect's bottom()
        // and right() belong to the square, hence the <= in the loops.
        const QRect glyphArea(image.width() / 2 - 6, image.height() / 2 - 6, 12, 12);
        qint64 sum = 0;
        for (int y = glyphArea.top(); y <= glyphArea.bottom(); ++y)
            for (int x = glyphArea.left(); x <= glyphArea.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                sum += qAbs(c.red() - face.red()) + qAbs(c.green() - face.green()) + qAbs(c.blue() - face.blue());
            }
        return sum;
    };
    const qint64 on = ink(true);
    const qint64 off = ink(false);
    // Less than half the difference from the face must be left. The two sums go into the message,
    // so a failure shows how close it was.
    QVERIFY2(off * 2 < on, qPrintable(QStringLiteral("enabled %1, disabled %2").arg(on).arg(off)));
}

void TestDataGrid::cellButtonRule()
{
    TestBase base;
    ThemeList list(base);
    QVERIFY(QTest::qWaitForWindowExposed(&list.grid));
    QWidget *vp = list.grid.view()->viewport();
    // Aims at the first button of the cell. The rectangle is in viewport coordinates, like the
    // hint position below, so the click goes to the viewport.
    auto press = [&](int row) {
        QTest::mouseClick(vp, Qt::LeftButton, {}, list.grid.cellButtonRect(row, Docs, 0).center());
    };
    QCOMPARE(list.grid.hintAt(list.grid.cellButtonRect(0, Docs, 0).center()),
             QStringLiteral("Документы, входящие в тему"));
    QCOMPARE(list.grid.hintAt(list.centre(0, Name)), QString());

    press(0);
    QCOMPARE(list.clickedRows, QList<int>{0});
    press(1); // not the current row: disabled, and the cursor does not move
    QCOMPARE(list.clickedRows, QList<int>{0});
    QCOMPARE(list.ds.currentRow(), 0);
    QTest::mouseClick(list.nav("navEdit"), Qt::LeftButton);
    press(0); // being edited
    QCOMPARE(list.clickedRows, QList<int>{0});
    // Back in Browse, the next row is made current and its button, dead a moment ago, must work.
    QTest::mouseClick(list.nav("navCancel"), Qt::LeftButton);
    list.ds.next();
    press(1);
    QCOMPARE(list.clickedRows, (QList<int>{0, 1}));
}

void TestDataGrid::rowMarks()
{
    TestBase base;
    ThemeList list(base);
    list.grid.setRowMarksEnabled(true);
    QVERIFY(QTest::qWaitForWindowExposed(&list.grid));
    QHeaderView *vh = list.grid.view()->verticalHeader();
    // One signal reports a single row with its new mark, the other any change to the marks. The
    // test tells a user's click from a change in bulk by which of them arrives.
    QSignalSpy perRow(&list.grid, &DataGrid::rowMarkChanged);
    QSignalSpy any(&list.grid, &DataGrid::rowMarksChanged);
    auto clickMark = [&](int row) {
        QTest::mouseClick(vh->viewport(), Qt::LeftButton, {},
                          QPoint(vh->width() / 2, vh->sectionViewportPosition(row) + 5));
    };
    clickMark(0);
    clickMark(2);
    QCOMPARE(list.grid.markedRows(), (QList<int>{0, 2}));
    QCOMPARE(perRow.size(), 2);
    clickMark(0);
    QCOMPARE(list.grid.markedRows(), QList<int>{2});
    // The second argument is the new state of the mark, here false because the second click on row
    // 0 took it away.
    QCOMPARE(perRow.last().at(1).toBool(), false);
    clickMark(1);
    QCOMPARE(list.grid.markedBookmarks().size(), 2);

    // Marks keep their rows through a re-read.
    list.ds.refresh();
    QCOMPARE(list.grid.markedRows(), (QList<int>{1, 2}));
    const int perRowBefore = perRow.size();
    list.grid.clearRowMarks();
    QVERIFY(list.grid.markedRows().isEmpty());
    QCOMPARE(perRow.size(), perRowBefore); // a change in bulk is not a user's mark
    // One for each of the four clicks and one for the clearing, 5 in all. The refresh sent none,
    // as the same rows were still marked after it.
    QCOMPARE(any.size(), perRowBefore + 1);
}

void TestDataGrid::noEntryCursor()
{
    TestBase base;
    ThemeList list(base);
    QVERIFY(QTest::qWaitForWindowExposed(&list.grid));
    QWidget *vp = list.grid.view()->viewport();
    // The event built by hand is delivered by sendEvent before it returns, so the cursor shape can
    // be read on the next line without waiting for the window system.
    auto shapeOver = [&](int row, int column) {
        QTest::mouseMove(vp, list.centre(row, column));
        QMouseEvent move(QEvent::MouseMove, list.centre(row, column), vp->mapToGlobal(list.centre(row, column)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        return vp->cursor().shape();
    };
    QCOMPARE(shapeOver(0, Code), Qt::ArrowCursor);
    QTest::mouseClick(list.nav("navEdit"), Qt::LeftButton);
    QCOMPARE(shapeOver(0, Code), Qt::ForbiddenCursor);
    QCOMPARE(shapeOver(0, Name), Qt::ArrowCursor);
    QCOMPARE(shapeOver(0, Docs), Qt::ForbiddenCursor); // a column without a field is read-only
    QCOMPARE(shapeOver(1, Code), Qt::ArrowCursor);     // not the edited row
    QCOMPARE(shapeOver(0, Level), Qt::ForbiddenCursor);
    QTest::mouseClick(list.nav("navPost"), Qt::LeftButton);
    // The mouse was last over the level cell, where the cursor was the forbidden one. Ending the
    // edit must reset it without another mouse move.
    QCOMPARE(vp->cursor().shape(), Qt::ArrowCursor);
}

// An in-memory table as the composers use one: pick list, check boxes, three-line rows.
void TestDataGrid::pickListAndCheckBox()
{
    Dataset mem;
    // The dataset has fields set by hand and no select or transaction, so its rows exist in memory
    // alone.
    mem.setFields({{QStringLiteral("QuestType"), QMetaType::Int},
                   {QStringLiteral("chk"), QMetaType::Bool},
                   {QStringLiteral("Name"), QMetaType::QString}});
    mem.open();
    // 1 and 4 are in the pick list below and 0 is not, which covers a code without a text.
    for (int type : {1, 4, 0}) {
        mem.append();
        mem.setValue(QStringLiteral("QuestType"), type);
        mem.setValue(QStringLiteral("chk"), false);
        mem.setValue(QStringLiteral("Name"), QStringLiteral("строка\nвторая\nтретья"));
        mem.post();
    }
    mem.first();
    DataGrid grid;
    grid.addColumn(QStringLiteral("QuestType"), QStringLiteral("Тип ТЗ"))
        .setPickList({{1, QStringLiteral("Выбор")},
                      {2, QStringLiteral("Послед.")},
                      {3, QStringLiteral("Соотв.")},
                      {4, QStringLiteral("Число")}});
    grid.addColumn(QStringLiteral("chk"), QStringLiteral("Выбран?")).setCheckBox(true, false, true);
    grid.addColumn(QStringLiteral("Name"), QStringLiteral("Документ"), 200);
    grid.setRowLines(3);
    grid.setDataset(&mem);
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QAbstractItemModel *m = grid.view()->model();
    QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("Выбор"));
    QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("Число"));
    QCOMPARE(m->index(2, 0).data().toString(), QString()); // a code without text shows nothing
    QVERIFY(grid.view()->rowHeight(0) >= 3 * grid.view()->fontMetrics().lineSpacing());
    QVERIFY(grid.view()->wordWrap());

    // The check box toggles and stores at once, in the clicked row.
    QWidget *vp = grid.view()->viewport();
    // Row 0 is current and nothing is being edited. One click has to move the cursor to row 1,
    // change the value and post it, which is why the state is Browse again right after.
    QTest::mouseClick(vp, Qt::LeftButton, {}, grid.view()->visualRect(m->index(1, 1)).center());
    QCOMPARE(mem.currentRow(), 1);
    QCOMPARE(mem.state(), Dataset::State::Browse);
    QCOMPARE(mem.value(QStringLiteral("chk")).toBool(), true);
    QCOMPARE(m->index(1, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // The pick list's editor offers the texts and stores the code.
    grid.navigator()->click(DataNavigator::Edit);
    grid.view()->setCurrentIndex(m->index(1, 0));
    grid.view()->edit(m->index(1, 0));
    auto *combo = grid.view()->findChild<QComboBox *>(QStringLiteral("cellEditor"));
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), QStringLiteral("Число"));
    // The text is chosen in the open editor and nothing else is done with it, so the post must
    // fetch the choice and turn «Соотв.» back into its code 3.
    combo->setCurrentIndex(combo->findText(QStringLiteral("Соотв.")));
    grid.navigator()->click(DataNavigator::Post);
    QCOMPARE(mem.value(QStringLiteral("QuestType")).toInt(), 3);
}

void TestDataGrid::search()
{
    TestBase base;
    ThemeList list(base);
    auto *edit = list.grid.findChild<QLineEdit *>(QStringLiteral("searchEdit"));
    QVERIFY(edit);
    // The search runs as the text is typed and ignores case: "втор" finds «Вторая», theme 2.
    typeText(edit, QStringLiteral("втор"));
    QCOMPARE(list.ds.value(QStringLiteral("TemaCode")).toInt(), 2);
    edit->clear();
    typeText(edit, QStringLiteral("я")); // every name ends in "я": from the current row on
    QCOMPARE(list.ds.value(QStringLiteral("TemaCode")).toInt(), 2);
    // Next looks beyond the current row, unlike typing, which may stay on it, so the two buttons
    // go to theme 3 and back to theme 2.
    QTest::mouseClick(list.grid.findChild<QToolButton *>(QStringLiteral("searchNext")), Qt::LeftButton);
    QCOMPARE(list.ds.value(QStringLiteral("TemaCode")).toInt(), 3);
    QTest::mouseClick(list.grid.findChild<QToolButton *>(QStringLiteral("searchPrior")), Qt::LeftButton);
    QCOMPARE(list.ds.value(QStringLiteral("TemaCode")).toInt(), 2);

    edit->clear();
    typeText(edit, QStringLiteral("ТРЕТ"));
    // The button filters by the text in the search box. Rows that do not match are hidden in the
    // view and keep their numbers, so «Третья» is still row 2; the second click shows them all
    // again.
    QTest::mouseClick(list.grid.findChild<QToolButton *>(QStringLiteral("searchFilter")), Qt::LeftButton);
    QTableView *view = list.grid.view();
    QVERIFY(view->isRowHidden(0));
    QVERIFY(view->isRowHidden(1));
    QVERIFY(!view->isRowHidden(2));
    QTest::mouseClick(list.grid.findChild<QToolButton *>(QStringLiteral("searchFilter")), Qt::LeftButton);
    QVERIFY(!view->isRowHidden(0));
}

// Showing a long list reads a screen of rows and one more, in one step and painted once;
// scrolling reads the rest.
void TestDataGrid::onDemandFetch()
{
    // A base of its own, with far more rows than a screen or one further fetch could bring.
    TestBase base(10000);
    Dataset big;
    big.setTransaction(&base.tr);
    big.setSelectSql(QStringLiteral("select Id, Name from Big order by Id"));
    DataGrid grid;
    grid.setDataset(&big);
    grid.resize(500, 400);
    big.open();
    QTableView *view = grid.view();
    PaintCounter paints;
    view->viewport()->installEventFilter(&paints);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Gives a late second fetch or repaint time to happen, so that it would show in the numbers
    // below.
    QTest::qWait(50);
    // The rows that fit, plus one for a row cut off at the bottom. A viewport of 360 pixels with
    // rows of 24 gives 16, and then 17 or 18 fetched rows pass.
    const int screen = view->viewport()->height() / view->verticalHeader()->defaultSectionSize() + 1;
    const int first = big.rowCount();
    QVERIFY2(first > screen && first <= screen + 2, qPrintable(QString::number(first)));
    QCOMPARE(paints.count, 1);
    view->scrollToBottom();
    QTRY_VERIFY(big.rowCount() > first);
    // Reaching the bottom of what is there brings a further portion, not the whole table; going to
    // the last row is what fetches everything.
    QVERIFY(big.rowCount() < 10000);
    grid.navigator()->click(DataNavigator::Last);
    QCOMPARE(big.rowCount(), 10000);
    QCOMPARE(view->currentIndex().row(), 9999);
    // Opened again under the shown grid: the screen's worth at once.
    big.close();
    big.open();
    // Read with no return to the event loop in between: the reopened dataset must hold the
    // screen's rows as soon as open() returns.
    QCOMPARE(big.rowCount(), first);
}

void TestDataGrid::navigatorGlyphsShow_data()
{
    QTest::addColumn<QString>("family"); // set after creation; empty: the default font
    QTest::newRow("default font") << QString();
    QTest::newRow("font without the check marks") << QStringLiteral("DejaVu Serif");
    QTest::newRow("monospace font") << QStringLiteral("DejaVu Sans Mono");
}

// Every button shows a glyph its font has (a missing one is drawn as an empty box) or an icon.
void TestDataGrid::navigatorGlyphsShow()
{
    QFETCH(QString, family);
    DataNavigator navigator;
    // Set on the finished navigator, so buttons that chose their glyphs for the first font have to
    // suit the new one as well.
    if (!family.isEmpty())
        navigator.setFont(QFont(family));
    for (int i = 0; i < DataNavigator::ButtonCount; ++i) {
        const QToolButton *b = navigator.button(DataNavigator::Button(i));
        const QString name = DataNavigator::buttonName(DataNavigator::Button(i));
        if (!b->icon().isNull())
            continue;
        QVERIFY2(!b->text().isEmpty(), qPrintable(name));
        const QFontMetrics metrics(b->font());
        // Goes by whole code points, so a glyph outside the basic plane is looked up once and not
        // as two halves. The message names the button and the code point that is lacking.
        for (const char32_t c : b->text().toUcs4())
            QVERIFY2(metrics.inFontUcs4(c), qPrintable(name + QStringLiteral(": U+") + QString::number(c, 16)));
    }
}

// Supplies main() with a QApplication and runs the slots. The class is declared in a .cpp, so its
// moc output has to be included below, or the code behind Q_OBJECT would be undefined.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
