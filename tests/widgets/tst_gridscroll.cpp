// A shown grid brings the dataset's current row into view: moves made between two paints scroll
// the view once, to the last row moved to, before it is painted. A grid shown again after being
// hidden is placed (headers, margins, scroll bars) as one that was never hidden.
#include "data/Dataset.h"
#include "widgets/DataGrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

class TestGridScroll : public QObject {
    Q_OBJECT
private slots:
    void followsDatasetMoves_data();
    void followsDatasetMoves();
    void buttonRectOfMovedRow();
    void placedAgainWhenShown_data();
    void placedAgainWhenShown();
};

namespace {

QList<QVector<QVariant>> rowsOf(int rows)
{
    QList<QVector<QVariant>> data;
    for (int r = 0; r < rows; ++r)
        data << QVector<QVariant>{r + 1, QStringLiteral("Строка %1").arg(r + 1)};
    return data;
}

struct Grid {
    explicit Grid(int rows, bool show = true)
    {
        ds.setFields({{QStringLiteral("CODE"), QMetaType::Int}, {QStringLiteral("NAME"), QMetaType::QString}});
        ds.open();
        ds.setRows(rowsOf(rows));
        grid.addColumn(QStringLiteral("CODE"), QStringLiteral("Код"), 60);
        GridColumn::Button b;
        b.name = QStringLiteral("b");
        b.text = QStringLiteral("…");
        grid.addColumn(QStringLiteral("NAME"), QStringLiteral("Название"), 200).addButton(b);
        grid.setDataset(&ds);
        grid.resize(400, 200);
        if (show)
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

void TestGridScroll::placedAgainWhenShown_data()
{
    QTest::addColumn<QString>("change"); // made while the grid is hidden
    QTest::newRow("nothing") << QString();
    QTest::newRow("two-line title") << QStringLiteral("title");
    QTest::newRow("larger title font") << QStringLiteral("font");
    QTest::newRow("many more rows") << QStringLiteral("rows");
}

void TestGridScroll::placedAgainWhenShown()
{
    QFETCH(QString, change);
    auto apply = [&change](Grid &g) {
        QHeaderView *h = g.grid.view()->horizontalHeader();
        if (change == QLatin1String("title")) {
            g.grid.column(1).setTitle(QStringLiteral("Название\nстроки"));
        } else if (change == QLatin1String("font")) {
            QFont f = h->font();
            f.setPixelSize(40);
            h->setFont(f);
        } else if (change == QLatin1String("rows")) {
            g.ds.setRows(rowsOf(1000));
        }
    };
    auto placement = [](Grid &g) {
        const QTableView *v = g.grid.view();
        return QList<QVariant>{v->horizontalHeader()->geometry(), v->verticalHeader()->geometry(),
                               v->viewport()->geometry(), v->verticalScrollBar()->maximum()};
    };
    Grid hidden(100);
    QVERIFY(QTest::qWaitForWindowExposed(&hidden.grid));
    hidden.grid.hide();
    apply(hidden);
    hidden.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&hidden.grid));

    Grid fresh(100, false); // changed before it is first shown
    apply(fresh);
    fresh.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh.grid));
    QCOMPARE(placement(hidden), placement(fresh));
}

QTEST_MAIN(TestGridScroll)
#include "tst_gridscroll.moc"
