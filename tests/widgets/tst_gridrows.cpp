// How a grid follows a dataset whose rows are replaced: by as many rows in the same fields, the
// views are told the rows changed; otherwise they are reset.
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "widgets/DataGrid.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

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

const QList<FieldInfo> codeAndName{{QStringLiteral("CODE"), QMetaType::Int},
                                   {QStringLiteral("NAME"), QMetaType::QString}};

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

    const QStringList three{QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три")};
    const QStringList other{QStringLiteral("четыре"), QStringLiteral("пять"), QStringLiteral("шесть")};
    QTest::newRow("same count") << three << other << false << false;
    QTest::newRow("fewer") << three << QStringList{QStringLiteral("семь")} << false << true;
    QTest::newRow("more") << QStringList{QStringLiteral("семь")} << three << false << true;
    QTest::newRow("to empty") << three << QStringList() << false << true;
    // A column looks its field up by name again when the fields change under it.
    QTest::newRow("fields reordered") << three << other << true << true;
}

void TestGridRows::replacedRows()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(bool, reorderFields);
    QFETCH(bool, reset);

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
    QSignalSpy changes(m, &QAbstractItemModel::dataChanged);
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
    QCOMPARE(replaced.isEmpty(), reset);
    if (!reset) // every cell of the rows is told, not only the current row's
        QVERIFY(std::any_of(changes.cbegin(), changes.cend(), [&](const QList<QVariant> &c) {
            return c.at(0).toModelIndex() == m->index(0, 0) && c.at(1).toModelIndex() == m->index(after.size() - 1, 1);
        }));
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
