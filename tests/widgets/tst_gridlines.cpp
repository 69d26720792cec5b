// The grid fills its solid grid lines itself: they must fall on the pixels, and in the colour,
// the table view's own pen gives them, however the rows and columns stand.
#include "data/Dataset.h"
#include "widgets/DataGrid.h"

#include <QHeaderView>
#include <QProxyStyle>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

// Two grids with the same data stand side by side in one window, one filling its grid lines and
// the other made to draw them through the view, and their viewports are compared pixel for pixel.
// Each data row gives a set-up name and a layout direction. The direction goes in when the grids
// are built, the set-up is applied to both once the window is exposed, and pending events are run
// before rendering. The set-ups must stay the same for both grids, or the images would differ for
// reasons other than the lines.
class TestGridLines : public QObject {
    Q_OBJECT
private slots:
    void linesAsTheView_data();
    void linesAsTheView();
};

namespace {

// A style that draws the top and left grid lines of a table whose headers are hidden.
class EdgeLinesStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        // Answers one hint and leaves the others to the proxied style, so the edge lines are the
        // only change this style makes to the view.
        if (hint == SH_Table_AlwaysDrawLeftTopGridLines)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

struct Grid {
    // Declared before the grid that shows it, so the dataset is destroyed after the grid.
    Dataset ds;
    DataGrid grid;
    Grid(QWidget *window, Qt::LayoutDirection direction) : grid(window)
    {
        ds.setFields({{QStringLiteral("CODE"), QMetaType::Int},
                      {QStringLiteral("NAME"), QMetaType::QString},
                      {QStringLiteral("NOTE"), QMetaType::QString}});
        ds.open();
        QList<QVector<QVariant>> data;
        for (int r = 0; r < 40; ++r)
            data << QVector<QVariant>{r + 1, QStringLiteral("Строка %1").arg(r + 1), QStringLiteral("примечание")};
        ds.setRows(data);
        grid.setLayoutDirection(direction);
        grid.setNavigatorVisible(false);
        grid.setSearchPanelVisible(false);
        grid.addColumn(QStringLiteral("CODE"), QStringLiteral("Код"), 60);
        grid.addColumn(QStringLiteral("NAME"), QStringLiteral("Название"), 200);
        grid.addColumn(QStringLiteral("NOTE"), QStringLiteral("Примечание"), 150);
        grid.setDataset(&ds);
        // The grid is already a child of the window here. The first one built therefore counts 1
        // child and goes to x = 0, while the second counts 2 and goes to x = 400, which keeps the
        // two 380-wide grids apart.
        grid.setGeometry(window->children().size() > 1 ? 400 : 0, 0, 380, 260);
        // Selection and focus drawn alike in both grids.
        grid.view()->setFocusPolicy(Qt::NoFocus);
    }
};

} // namespace

void TestGridLines::linesAsTheView_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<bool>("rightToLeft");
    // An empty set-up matches no branch in the test, so the grids stay as they were built.
    QTest::newRow("rows and columns") << QString() << false;
    QTest::newRow("a row hidden") << QStringLiteral("hideRow") << false;
    QTest::newRow("a column hidden") << QStringLiteral("hideColumn") << false;
    QTest::newRow("scrolled down and right") << QStringLiteral("scroll") << false;
    QTest::newRow("a taller row") << QStringLiteral("tallRow") << false;
    QTest::newRow("headers hidden") << QStringLiteral("noHeaders") << false;
    // Two rows replace the forty, so the comparison also covers viewport space below the last row.
    QTest::newRow("fewer rows than the view") << QStringLiteral("fewRows") << false;
    QTest::newRow("right to left") << QString() << true;
    QTest::newRow("right to left, scrolled") << QStringLiteral("scroll") << true;
    QTest::newRow("right to left, headers hidden") << QStringLiteral("noHeaders") << true;
    QTest::newRow("headers hidden, edge lines") << QStringLiteral("edgeLines") << false;
    QTest::newRow("right to left, headers hidden, edge lines") << QStringLiteral("edgeLines") << true;
}

void TestGridLines::linesAsTheView()
{
    QFETCH(QString, setUp);
    QFETCH(bool, rightToLeft);
    const Qt::LayoutDirection direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    QWidget window;
    window.resize(800, 260);
    // Both grids are members of stack objects yet children of the window. Declared after it, they
    // are destroyed first and leave its child list, so the window does not delete them itself.
    Grid filled(&window, direction), stroked(&window, direction);
    stroked.grid.view()->setGridStyle(Qt::SolidLine); // the view draws its own lines
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    EdgeLinesStyle edgeLines;
    for (Grid *g : {&filled, &stroked}) {
        QTableView *v = g->grid.view();
        // Stands apart from the chain below because this set-up needs two steps: the style is set
        // here, and the headers are hidden in the branch it shares with "noHeaders".
        if (setUp == QLatin1String("edgeLines"))
            v->setStyle(&edgeLines);
        if (setUp == QLatin1String("hideRow"))
            v->setRowHidden(2, true);
        else if (setUp == QLatin1String("hideColumn"))
            v->setColumnHidden(1, true);
        else if (setUp == QLatin1String("scroll")) {
            v->verticalScrollBar()->setValue(7);
            v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->maximum() / 2);
        } else if (setUp == QLatin1String("tallRow"))
            v->setRowHeight(1, 57);
        else if (setUp == QLatin1String("noHeaders") || setUp == QLatin1String("edgeLines")) {
            v->horizontalHeader()->hide();
            v->verticalHeader()->hide();
        } else if (setUp == QLatin1String("fewRows"))
            g->ds.setRows({{1, QStringLiteral("одна"), QString()}, {2, QStringLiteral("две"), QString()}});
    }
    // Lets layout and scrolling left pending by the set-up finish before the sizes are read and
    // the viewports rendered.
    QCoreApplication::processEvents();
    // With the grid switched off there would be no lines to compare.
    QCOMPARE(filled.grid.view()->showGrid(), true);
    QWidget *a = filled.grid.view()->viewport();
    QWidget *b = stroked.grid.view()->viewport();
    // The region is worked out from the first viewport and used for both, so the two must be
    // equally large.
    QCOMPARE(a->size(), b->size());
    // The whole viewport, and a region of several pieces, as a partial repaint paints it.
    const QRegion parts =
        QRegion(3, 5, 90, 40) + QRegion(120, 60, 150, 100) + QRegion(0, a->height() - 30, a->width(), 30);
    for (const QRegion &region : {QRegion(a->rect()), parts}) {
        QImage ia(a->size(), QImage::Format_ARGB32_Premultiplied), ib(b->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory. One known colour in both makes the pixels that
        // rendering leaves alone compare equal.
        ia.fill(Qt::magenta);
        ib.fill(Qt::magenta);
        // Rendering puts the top left of the region's bounding rectangle at the given offset. The
        // pieces start at (0, 5), so their picture sits 5 pixels higher in the image, alike for
        // both grids.
        a->render(&ia, QPoint(), region);
        b->render(&ib, QPoint(), region);
        QCOMPARE(ia, ib);
    }
}

QTEST_MAIN(TestGridLines)
#include "tst_gridlines.moc"
