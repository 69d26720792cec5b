// How a grid follows a dataset whose rows are replaced: the views are told of changed, removed
// and inserted rows while the shown fields stay, and reset only when they change.
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "widgets/DataGrid.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

namespace {

QList<QVector<QVariant>> rowsOf(const QStringList &names)
{
    QList<QVector<QVariant>> rows;
    int code = 1;
    for (const QString &n : names)
        rows << QVector<QVariant>{code++, n};
    return rows;
}

QStringList shownNames(const QAbstractItemModel *m, int column)
{
    QStringList names;
    for (int r = 0; r < m->rowCount(); ++r)
        names << m->index(r, column).data().toString();
    return names;
}

const QList<FieldInfo> codeAndName{{QStringLiteral("CODE"), QMetaType::Int}, {QStringLiteral("NAME"), QMetaType::QString}};

} // namespace

class TestGridRows : public QObject {
    Q_OBJECT
private slots:
    void replacedRows_data();
    void replacedRows();
    void fittedRowsMeasureNewText();
};

void TestGridRows::replacedRows_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("reorderFields"); // the fields are made anew in another order
    QTest::addColumn<bool>("reset");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("inserted");

    const QStringList three{QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три")};
    const QStringList other{QStringLiteral("четыре"), QStringLiteral("пять"), QStringLiteral("шесть")};
    QTest::newRow("same count") << three << other << false << false << 0 << 0;
    QTest::newRow("fewer") << three << QStringList{QStringLiteral("семь")} << false << false << 2 << 0;
    QTest::newRow("more") << QStringList{QStringLiteral("семь")} << three << false << false << 0 << 2;
    QTest::newRow("to empty") << three << QStringList() << false << false << 3 << 0;
    QTest::newRow("from empty") << QStringList() << three << false << false << 0 << 3;
    // A column looks its field up by name again when the fields change under it.
    QTest::newRow("fields reordered") << three << other << true << true << 0 << 0;
}

void TestGridRows::replacedRows()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(bool, reorderFields);
    QFETCH(bool, reset);
    QFETCH(int, removed);
    QFETCH(int, inserted);

    Dataset ds;
    ds.setFields(codeAndName);
    ds.open();
    ds.setRows(rowsOf(before));
    DataGrid grid;
    grid.addColumn(QStringLiteral("CODE"), QStringLiteral("Код"), 60);
    grid.addColumn(QStringLiteral("NAME"), QStringLiteral("Название"), 200);
    grid.setDataset(&ds);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QAbstractItemModel *m = grid.view()->model();
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(shownNames(m, 1), before);

    QSignalSpy resets(m, &QAbstractItemModel::modelReset);
    QSignalSpy removes(m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserts(m, &QAbstractItemModel::rowsInserted);
    QSignalSpy replaced(m, SIGNAL(rowsReplaced()));
    if (reorderFields) {
        ds.close();
        ds.setFields({codeAndName.at(1), codeAndName.at(0)});
        ds.open();
        QList<QVector<QVariant>> rows;
        for (const QVector<QVariant> &r : rowsOf(after))
            rows << QVector<QVariant>{r.at(1), r.at(0)};
        ds.setRows(rows);
    } else {
        ds.setRows(rowsOf(after));
    }

    QCOMPARE(!resets.isEmpty(), reset);
    if (!reset) {
        QCOMPARE(replaced.size(), 1);
        QCOMPARE(removes.isEmpty() ? 0 : removes.first().at(2).toInt() - removes.first().at(1).toInt() + 1, removed);
        QCOMPARE(inserts.isEmpty() ? 0 : inserts.first().at(2).toInt() - inserts.first().at(1).toInt() + 1, inserted);
    }
    QCOMPARE(m->rowCount(), after.size());
    QCOMPARE(shownNames(m, 1), after);
    QCOMPARE(m->index(0, 0).data().toInt(), after.isEmpty() ? 0 : 1);
    // The grid's cursor is the dataset's, as after a reset.
    QCOMPARE(grid.view()->currentIndex().row(), ds.currentRow());
    QCOMPARE(grid.view()->selectionModel()->selectedRows().size(), after.isEmpty() ? 0 : 1);
}

// Rows that fit their text are measured again when new rows take their places.
void TestGridRows::fittedRowsMeasureNewText()
{
    Dataset ds;
    ds.setFields(codeAndName);
    ds.open();
    ds.setRows(rowsOf({QStringLiteral("одна строка"), QStringLiteral("одна строка")}));
    DataGrid grid;
    grid.addColumn(QStringLiteral("CODE"), QStringLiteral("Код"), 60);
    grid.addColumn(QStringLiteral("NAME"), QStringLiteral("Название"), 200);
    grid.setRowAutoHeight(true);
    grid.setDataset(&ds);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const int oneLine = grid.view()->rowHeight(1);

    ds.setRows(rowsOf({QStringLiteral("одна строка"), QStringLiteral("первая\nвторая\nтретья")}));
    QTRY_VERIFY(grid.view()->rowHeight(1) > oneLine + grid.view()->fontMetrics().lineSpacing());
    QCOMPARE(grid.view()->rowHeight(0), oneLine);
}

QTEST_MAIN(TestGridRows)
#include "tst_gridrows.moc"
