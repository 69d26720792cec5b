// A grid column of a fractional number driven through its cell editor: "," and "." alike in
// every locale, every character typed kept, and a text that does not read refused by the
// column's title with the cell edited again with it.
#include "DataFixture.h"
#include "TypedNumbers.h"

#include "data/Dataset.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "widgets/DataGrid.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace datatest;

namespace {

// QTest::keyClicks types into the widget it is given; the editor then sees each character.
void typeText(QWidget *w, const QString &text)
{
    // Each character goes out as its own press and release. The line edit inserts the text the
    // event carries, so the unknown key code does not matter and any character can be typed.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// Runs each typed text through a real table: the cell is edited, left in one of three ways, and
// then the stored value, the dataset's state and the collected errors are checked. The database is
// made once and shared by the data rows, so each run first puts back the value it changes.
class TestGridNumbers : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestBase> m_base;
    // Filled in step with the captions by the error handler, and cleared by each run before it
    // starts editing.
    QStringList m_errors;
    QStringList m_captions;

private slots:
    void initTestCase()
    {
        m_base = std::make_unique<TestBase>();
        QVERIFY(m_base->isValid());
        // The table is committed before rows go into it. The second row is there to be clicked
        // when the cell is left for another row.
        fb::ScriptRunner(&m_base->db, &m_base->tr)
            .run(QStringLiteral("create table Measure (Id integer not null primary key, Val double precision);\n"
                                "commit;\ninsert into Measure values (1, 3);\ninsert into Measure values (2, 4);\n"
                                "commit;\n"));
        if (m_base->tr.isActive())
            m_base->tr.commit();
        // Collects the message and its caption so that the test can compare both.
        Dataset::setDefaultErrorHandler([this](const QString &m, const QString &caption) {
            m_errors << m;
            m_captions << caption;
        });
    }
    void cleanupTestCase() { m_base.reset(); }

    void typedNumber_data();
    void typedNumber();
};

void TestGridNumbers::typedNumber_data()
{
    // QTest takes a row's values in column order, so this column, added first, must also be the
    // first value streamed into each row.
    QTest::addColumn<QString>("leave"); // how the cell is left
    testsupport::addTypedNumberColumns();
    // Repeats the typed cases for each way of leaving the cell, with that way as a prefix to keep
    // the row names apart.
    for (const char *leave : {"navPost", "Return", "other row"})
        testsupport::addTypedNumberRows(QLatin1String(leave) + QLatin1Char(' '),
                                        [&](QTestData &row) { row << QString::fromLatin1(leave); });
}

void TestGridNumbers::typedNumber()
{
    QFETCH(QString, leave);
    QFETCH(QString, localeName);
    QFETCH(QString, text);
    QFETCH(bool, reads);
    QFETCH(double, value);
    // Created before the dataset and the grid, so it outlives both of them.
    const testsupport::LocaleScope locale(localeName);
    fb::Transaction &tr = m_base->tr;
    {
        // An earlier data row may have stored another number. The checks below count on 3 as the
        // starting value.
        fb::Query q(&tr, QStringLiteral("update Measure set Val = 3 where Id = 1"));
        q.execute();
        tr.commit();
    }
    Dataset ds;
    ds.setTransaction(&tr);
    ds.setSelectSql(QStringLiteral("select Id, Val from Measure order by Id"));
    ds.setModifySql(QStringLiteral("update Measure set Val = :Val where Id = :OLD_Id"));
    ds.setCachedUpdates(true);
    // Updates are cached, so a post alone would not reach the table. Applying and committing after
    // each post lets the query at the end see the new value.
    ds.setHook(Dataset::AfterPost, [](Dataset &d) { d.applyAndCommit(); });
    DataGrid grid;
    grid.addColumn(QStringLiteral("ID"), QStringLiteral("Код"), 60).setReadOnly();
    grid.addColumn(QStringLiteral("VAL"), QStringLiteral("Значение"), 120);
    grid.setDataset(&ds);
    grid.resize(400, 200);
    ds.open();
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    auto navButton = [&](const char *name) { return grid.findChild<QToolButton *>(QLatin1String(name)); };

    m_errors.clear();
    m_captions.clear();
    QTest::mouseClick(navButton("navEdit"), Qt::LeftButton);
    QTableView *view = grid.view();
    // A plain index, not a persistent one. Its later uses rely on the model not being reset
    // meanwhile.
    const QModelIndex cell = view->model()->index(0, 1);
    view->setCurrentIndex(cell);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F2);
    auto *editor = view->findChild<QLineEdit *>(QStringLiteral("cellEditor"));
    QVERIFY(editor);
    QCOMPARE(editor->text(), QLocale().toString(3.0)); // the stored value in the program's locale
    editor->selectAll();
    typeText(editor, text);
    // Holds for texts that are no number too: nothing is dropped while typing, and the refusal
    // comes only when the cell is left.
    QCOMPARE(editor->text(), text);
    if (leave == QLatin1String("Return")) {
        QTest::keyClick(editor, Qt::Key_Return);
        // Waits, as the editor may be removed only once events run. A text that reads is done when
        // the editor has gone, a refused one when an error has arrived.
        QTRY_VERIFY(reads ? !view->findChild<QLineEdit *>(QStringLiteral("cellEditor")) : !m_errors.isEmpty());
        // Return finishes the cell, and the row is then posted by the button. A refused text is
        // not posted here.
        if (reads)
            QTest::mouseClick(navButton("navPost"), Qt::LeftButton);
    } else if (leave == QLatin1String("other row")) {
        // A refused text keeps the row: the click on the next row does not post the old value.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 1)).center());
        QTRY_COMPARE(view->currentIndex().row(), reads ? 1 : 0);
        QCOMPARE(ds.currentRow(), reads ? 1 : 0);
    } else {
        // The editor is still open at this click, so the post has to take in the text typed there.
        QTest::mouseClick(navButton("navPost"), Qt::LeftButton);
    }

    // Asks the database rather than the dataset, which shows whether the change was really
    // written.
    const QStringList stored = baseRows(m_base->db, QStringLiteral("select Val from Measure where Id = 1"));
    if (reads) {
        QCOMPARE(m_errors, QStringList());
        QCOMPARE(stored, QStringList{QVariant(value).toString()});
        QCOMPARE(ds.state(), Dataset::State::Browse);
        QCOMPARE(cell.data().toDouble(), value);
    } else {
        // Comparing the whole list also demands that the refusal is reported exactly once.
        QCOMPARE(m_errors, QStringList{QStringLiteral("«%1» не является числом (поле «Значение»).\n"
                                                      "Введите число, например 0,5 или 0.5.")
                                           .arg(text)});
        QCOMPARE(m_captions, QStringList{QStringLiteral("Ошибка")});
        QCOMPARE(stored, QStringList{QStringLiteral("3")});
        QCOMPARE(ds.state(), Dataset::State::Edit);
        // The cell is edited again with what was typed.
        QTRY_VERIFY(view->findChild<QLineEdit *>(QStringLiteral("cellEditor")));
        // Looked up again because the editor found earlier may have been replaced by a new one.
        editor = view->findChild<QLineEdit *>(QStringLiteral("cellEditor"));
        QCOMPARE(editor->text(), text);
        QCOMPARE(view->currentIndex(), cell);
        // The refused text lives in the editor alone, and the field still holds the old number.
        QCOMPARE(ds.value(QStringLiteral("VAL")).toDouble(), 3.0);
        // The refused row is still in the Edit state, so the edit is dropped before the dataset is
        // closed.
        ds.cancel();
    }
    ds.close();
}

QTEST_MAIN(TestGridNumbers)
#include "tst_gridnumbers.moc"
