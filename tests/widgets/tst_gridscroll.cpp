// A shown grid brings the dataset's current row into view: moves made between two paints scroll
// the view once, to the last row moved to, before it is painted.
#include "data/Dataset.h"
#include "widgets/DataGrid.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

class TestGridScroll : public QObject {
    Q_OBJECT
private slots:
    void followsDatasetMoves_data();
    void followsDatasetMoves();
    void buttonRectOfMovedRow();
};

namespace {

struct Grid {
    explicit Grid(int rows)
    {
        ds.setFields({{QStringLiteral("CODE"), QMetaType::Int}, {QStringLiteral("NAME"), QMetaType::QString}});
        ds.open();
        QList<QVector<QVariant>> data;
        for (int r = 0; r < rows; ++r)
            data << QVector<QVariant>{r + 1, QStringLiteral("Строка %1").arg(r + 1)};
        ds.setRows(data);
        grid.addColumn(QStringLiteral("CODE"), QStringLiteral("Код"), 60);
        GridColumn::Button b;
        b.name = QStringLiteral("b");
        b.text = QStringLiteral("…");
        grid.addColumn(QStringLiteral("NAME"), QStringLiteral("Название"), 200).addButton(b);
        grid.setDataset(&ds);
        grid.resize(400, 200);
        grid.show();
    }
    bool rowInView(int row) const
    {
        const QTableView *v = grid.view();
        return v->viewport()->rect().contains(v->visualRect(v->model()->index(row, 0)));
    }
    Dataset ds;
    DataGrid grid;
};

} // namespace

void TestGridScroll::followsDatasetMoves_data()
{
    QTest::addColumn<QList<int>>("moves"); // rows moved to, one after another, between two paints
    QTest::newRow("one row down") << QList<int>{12};
    QTest::newRow("many rows down") << QList<int>{10, 11, 12, 40, 41};
    QTest::newRow("to the last") << QList<int>{50, 99};
    QTest::newRow("down and back to the top") << QList<int>{60, 30, 0};
    QTest::newRow("stays in view") << QList<int>{1, 2};
}

void TestGridScroll::followsDatasetMoves()
{
    QFETCH(QList<int>, moves);
    Grid g(100);
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    QScrollBar *bar = g.grid.view()->verticalScrollBar();
    QSignalSpy scrolled(bar, &QScrollBar::valueChanged);
    for (int row : moves)
        g.ds.setCurrentRow(row);
    const int last = moves.last();
    QCOMPARE(g.grid.view()->currentIndex().row(), last); // the current index follows at once
    QCoreApplication::processEvents();
    QVERIFY2(g.rowInView(last), qPrintable(QString::number(bar->value())));
    QVERIFY(scrolled.size() <= 1);
    // Rows that were already in view do not scroll it.
    if (last < 3)
        QCOMPARE(bar->value(), 0);
}

void TestGridScroll::buttonRectOfMovedRow()
{
    // A cell button asked for right after a move is where it will be seen.
    Grid g(100);
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    g.ds.setCurrentRow(70);
    const QRect r = g.grid.cellButtonRect(70, 1, 0);
    QVERIFY(g.grid.view()->viewport()->rect().contains(r));
}

QTEST_MAIN(TestGridScroll)
#include "tst_gridscroll.moc"
