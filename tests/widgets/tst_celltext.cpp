// Cell text drawn and measured from a kept layout: what is drawn and measured must be what the
// style's own item drawing gives, cut text and all, and a changed font must not reuse a layout.
#include "ItemViewAccess.h"
#include "data/Dataset.h"
#include "widgets/CellText.h"
#include "widgets/DataGrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

namespace {

// One table view over a one-item model, enough to build real style options. The options point back
// to the view through their widget, so a Cell must outlive every option taken from it.
struct Cell {
    View view;
    QStandardItemModel model{1, 1};
    Delegate delegate;
    Cell()
    {
        view.setModel(&model);
        view.resize(400, 200);
    }
    // Overwrites the single item on each call and returns a filled option. The view's settings go
    // in first and the delegate then adds the item's text and alignment, so a font or word wrap
    // meant for the cell must be set on the view before this call.
    QStyleOptionViewItem option(const QString &text, const QSize &size, Qt::Alignment alignment, bool wrap)
    {
        model.setData(model.index(0, 0), text);
        model.setData(model.index(0, 0), int(alignment), Qt::TextAlignmentRole);
        QStyleOptionViewItem o;
        view.initViewItemOption(&o);
        // Only adds the flag: passing false leaves a wrap flag that came from the view's own
        // setting. Tests that need a single line also call setWordWrap(false) on the view.
        if (wrap)
            o.features |= QStyleOptionViewItem::WrapText;
        // The rectangle starts at (3, 2) rather than the origin, so a drawing that ignored the
        // cell's position would differ from the style's.
        o.rect = QRect(QPoint(3, 2), size);
        delegate.initStyleOption(&o, model.index(0, 0));
        return o;
    }
};

QImage blank(const QSize &size)
{
    // With the cell at (3, 2), the extra 6 by 4 pixels leave 3 on the left and right and 2 above
    // and below. A 300 by 24 cell gets a 306 by 28 image, and paint spilling over the cell's edge
    // shows up in the comparison.
    QImage image(size + QSize(6, 4), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The style's own drawing of the cell.
QImage styleDrawn(const QStyleOptionViewItem &o)
{
    QImage image = blank(o.rect.size());
    QPainter p(&image);
    o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, &p, o.widget);
    return image;
}

// The kept layout's drawing, or a null image when it leaves the cell to the style.
QImage cacheDrawn(CellTextCache &cache, const QStyleOptionViewItem &o, quint64 cell = 0)
{
    // Tests that leave the cell key at 0 share it with their sizeHint and lineWidth calls on the
    // same cache, so measuring and drawing concern one and the same cell.
    QImage image = blank(o.rect.size());
    QPainter p(&image);
    return cache.paint(&p, o, cell) ? image : QImage();
}

// Gives n distinct words numbered from 1, not lines: lines(3) is слово1, слово2, слово3. Callers
// join them with spaces, which gives the text its places to wrap.
QStringList lines(int n)
{
    QStringList words;
    for (int i = 1; i <= n; ++i)
        words << QStringLiteral("слово%1").arg(i);
    return words;
}

} // namespace

// Each test slot with a _data partner runs once per row of it. Every run makes its own cache, so
// no layout carries over from one row to the next.
class TestCellText : public QObject {
    Q_OBJECT
private slots:
    void drawsAsStyle_data();
    void drawsAsStyle();
    void measuresAsStyle_data();
    void measuresAsStyle();
    void changedFontLaysOutAgain();
    void measuresLineAsFontMetrics_data();
    void measuresLineAsFontMetrics();
    void measuredLineDrawsAtItsWidth_data();
    void measuredLineDrawsAtItsWidth();
    void gridDrawsAsStyle();
};

void TestCellText::drawsAsStyle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("state"); // added to the view's own state
    QTest::addColumn<bool>("kept"); // false: the text is cut and the style draws it
    // Alignments and states travel as int because a value streamed into a row must have exactly
    // its column's type; hence the int() around the flags below.
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int active = QStyle::State_Active;
    const QString long30 = lines(30).join(u' ');
    QTest::newRow("one line") << QStringLiteral("Ответ 1, одна строка") << QSize(300, 24) << left << false << 0 << true;
    QTest::newRow("right") << QStringLiteral("12345") << QSize(120, 24) << int(Qt::AlignRight | Qt::AlignVCenter)
                           << false << 0 << true;
    QTest::newRow("centre, top") << QStringLiteral("середина") << QSize(120, 40) << int(Qt::AlignHCenter | Qt::AlignTop)
                                 << false << 0 << true;
    QTest::newRow("selected") << QStringLiteral("выбранный ответ") << QSize(200, 24) << left << false
                              << int(QStyle::State_Selected | active) << true;
    // Differs from the row above only in the missing State_Active, as the style may colour a
    // selection differently in an inactive window.
    QTest::newRow("selected, window inactive")
        << QStringLiteral("выбранный ответ") << QSize(200, 24) << left << false << int(QStyle::State_Selected) << true;
    QTest::newRow("wrapped, fits") << lines(12).join(u' ') << QSize(160, 120) << int(Qt::AlignLeft | Qt::AlignTop)
                                   << true << 0 << true;
    QTest::newRow("line breaks") << QStringLiteral("первая\nвторая") << QSize(160, 60) << left << false << 0 << true;
    QTest::newRow("too wide: elided") << long30 << QSize(150, 24) << left << false << 0 << false;
    // Without a space there is nowhere to break between words, so the 60 letters overrun 150
    // pixels however high the cell is.
    QTest::newRow("one long word: elided")
        << QString(60, QChar(u'ж')) << QSize(150, 60) << int(Qt::AlignLeft | Qt::AlignTop) << false << 0 << false;
    QTest::newRow("wrapped, too high: elided")
        << long30 << QSize(150, 40) << int(Qt::AlignLeft | Qt::AlignTop) << true << 0 << false;
    // The same overflow as the row above, but centred vertically: the cache must leave a cut text
    // to the style for either alignment.
    QTest::newRow("wrapped, centred, too high") << long30 << QSize(150, 40) << left << true << 0 << false;
}

void TestCellText::drawsAsStyle()
{
    QFETCH(QString, text);
    QFETCH(QSize, size);
    QFETCH(int, alignment);
    QFETCH(bool, wrap);
    QFETCH(int, state);
    QFETCH(bool, kept);
    Cell cell;
    QStyleOptionViewItem o = cell.option(text, size, Qt::Alignment(alignment), wrap);
    // Active is cleared before the row's state is added, so the result does not depend on whether
    // the test's window happens to have the focus.
    o.state &= ~QStyle::State_Active;
    o.state |= QStyle::State(state);
    CellTextCache cache;
    const QImage drawn = cacheDrawn(cache, o);
    // The cache must accept or refuse as the row says. Without this check a refusal would pass
    // unnoticed, since the pictures are compared only for kept cells.
    QCOMPARE(!drawn.isNull(), kept);
    if (kept) {
        QCOMPARE(drawn, styleDrawn(o));
        QCOMPARE(cacheDrawn(cache, o), drawn); // drawn again from the kept layout
    }
}

void TestCellText::measuresAsStyle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<bool>("largeFont");
    QTest::addColumn<int>("minLines"); // lines the text takes at least
    QTest::addColumn<int>("maxLines");
    QTest::newRow("one line") << QStringLiteral("одна строка") << 300 << true << false << 1 << 1;
    QTest::newRow("wrapped") << lines(20).join(u' ') << 150 << true << false << 4 << 20;
    QTest::newRow("wrapped, narrower") << lines(20).join(u' ') << 90 << true << false << 6 << 20;
    QTest::newRow("line breaks") << QStringLiteral("а\nб\nв") << 300 << false << false << 3 << 3;
    // The line range is wide because wrap being false does not take away the view's own wrap
    // setting.
    QTest::newRow("not wrapped") << lines(20).join(u' ') << 150 << false << false << 1 << 20;
    QTest::newRow("large font, wrapped") << lines(20).join(u' ') << 150 << true << true << 4 << 20;
}

void TestCellText::measuresAsStyle()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, wrap);
    QFETCH(bool, largeFont);
    QFETCH(int, minLines);
    QFETCH(int, maxLines);
    Cell cell;
    // The font goes on the view before any option is built, since the options take their font from
    // it.
    if (largeFont) {
        QFont f = cell.view.font();
        f.setPointSize(f.pointSize() * 2);
        cell.view.setFont(f);
    }
    CellTextCache cache;
    // Asks the cache for a size, handing it the style's own measure as a callback. The key names
    // the cell.
    const auto measure = [&](const QStyleOptionViewItem &o, quint64 key) {
        return cache.sizeHint(o, key, [&] {
            return o.widget->style()->sizeFromContents(QStyle::CT_ItemViewItem, &o, QSize(), o.widget);
        });
    };
    // What the style adds around a text is learnt on a first, short cell.
    const QStyleOptionViewItem first = cell.option(QStringLiteral("x"), QSize(width, 20), Qt::AlignLeft, wrap);
    // Key 1 keeps this short cell apart from key 2, the cell under test.
    measure(first, 1);
    // The same cell measured at another width first: that measure must not be reused.
    measure(cell.option(text, QSize(width * 2, 20), Qt::AlignLeft, wrap), 2);
    const QStyleOptionViewItem o = cell.option(text, QSize(width, 20), Qt::AlignLeft, wrap);
    const QSize style = o.widget->style()->sizeFromContents(QStyle::CT_ItemViewItem, &o, QSize(), o.widget);
    // The first call follows a measure of key 2 at twice the width, the second repeats it with
    // nothing changed; both must give the style's size.
    QCOMPARE(measure(o, 2), style);
    QCOMPARE(measure(o, 2), style);
    const int lineSpacing = QFontMetrics(o.font).lineSpacing();
    // Guards the expected value itself, so that two equally wrong sizes cannot pass. With a line
    // spacing of 15, the 4 to 20 lines of "wrapped" allow heights from 59 to 308.
    QVERIFY2(style.height() >= minLines * lineSpacing - 1 && style.height() <= maxLines * lineSpacing + 8,
             qPrintable(QString::number(style.height())));
}

void TestCellText::changedFontLaysOutAgain()
{
    Cell cell;
    const QString text = lines(6).join(u' ');
    CellTextCache cache;
    // The cell must be roomy enough for the six words at twice the font size too, because the
    // second drawing is also expected to be kept.
    QStyleOptionViewItem o = cell.option(text, QSize(300, 60), Qt::AlignLeft | Qt::AlignTop, true);
    QVERIFY(!cacheDrawn(cache, o).isNull());
    const auto measure = [&](const QStyleOptionViewItem &opt) {
        return cache.sizeHint(opt, 0, [&] {
            return opt.widget->style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), opt.widget);
        });
    };
    // Taken before the font changes, so the cache holds both a layout and a size for cell 0 that
    // would be wrong afterwards.
    const QSize small = measure(o);

    QFont large = o.font;
    large.setPointSize(large.pointSize() * 2);
    cell.view.setFont(large);
    o = cell.option(text, QSize(300, 60), Qt::AlignLeft | Qt::AlignTop, true);
    // Makes sure the new font reached the option; otherwise the checks below would compare the old
    // look with itself.
    QCOMPARE(o.font, large);
    const QImage drawn = cacheDrawn(cache, o);
    QVERIFY(!drawn.isNull());
    QCOMPARE(drawn, styleDrawn(o));
    const QSize big = measure(o);
    // Text, width and key are unchanged, so only a fresh measure with the larger font can be
    // higher.
    QVERIFY(big.height() > small.height());
    QCOMPARE(big, o.widget->style()->sizeFromContents(QStyle::CT_ItemViewItem, &o, QSize(), o.widget));
}

// A line the grid's fit measures on the cell's layout has the width the font metrics give it;
// a text a line measures otherwise is left to the font metrics.
void TestCellText::measuresLineAsFontMetrics_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("wrap");
    // When false, lineWidth must return -1 instead of a width.
    QTest::addColumn<bool>("measured");
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    QTest::newRow("name") << QStringLiteral("Сотрудник 17 Иванович") << left << false << true;
    QTest::newRow("kerned pairs, last glyph overhanging")
        << QStringLiteral("AVAWAY Tour, «Ёлка» — ТАУ") << left << false << true;
    QTest::newRow("leading spaces") << QStringLiteral("   отступ") << left << false << true;
    QTest::newRow("digits and marks") << QStringLiteral("№ 12.500,75 (ф. 3/4)") << left << false << true;
    QTest::newRow("top left") << QStringLiteral("сверху") << int(Qt::AlignLeft | Qt::AlignTop) << false << true;
    // From here on the rows expect -1: white space at the end, tabs, line breaks, alignment other
    // than left, and wrapping.
    QTest::newRow("trailing space") << QStringLiteral("пробел ") << left << false << false;
    QTest::newRow("tab") << QStringLiteral("а\tб") << left << false << false;
    QTest::newRow("line breaks") << QStringLiteral("первая\nвторая") << left << false << false;
    QTest::newRow("right") << QStringLiteral("12345") << int(Qt::AlignRight | Qt::AlignVCenter) << false << false;
    QTest::newRow("centre") << QStringLiteral("середина") << int(Qt::AlignHCenter | Qt::AlignVCenter) << false << false;
    QTest::newRow("wrapped") << QStringLiteral("два слова") << left << true << false;
}

void TestCellText::measuresLineAsFontMetrics()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(bool, wrap);
    QFETCH(bool, measured);
    Cell cell;
    cell.view.setWordWrap(false); // as a grid of single lines has it
    const QStyleOptionViewItem o = cell.option(text, QSize(300, 24), Qt::Alignment(alignment), wrap);
    CellTextCache cache;
    // The expected width is taken from the option's text, which is the text the delegate prepared
    // for display, not from the raw string of the row.
    QCOMPARE(cache.lineWidth(o, 0), measured ? QFontMetrics(o.font).horizontalAdvance(o.text) : -1);
}

// A line measured at the width its column had before the fit is drawn at the width the fit gave
// as the style draws it there, cut or not.
void TestCellText::measuredLineDrawsAtItsWidth_data()
{
    QTest::addColumn<int>("measuredAt");
    QTest::addColumn<int>("drawnAt");
    QTest::addColumn<bool>("kept");
    // The measure comes first, at a width the whole name need not fit; the drawing at 300 must
    // still show it uncut.
    QTest::newRow("wider") << 60 << 300 << true;
    QTest::newRow("narrower, fits") << 300 << 200 << true;
    QTest::newRow("narrower, cut") << 300 << 60 << false;
}

void TestCellText::measuredLineDrawsAtItsWidth()
{
    QFETCH(int, measuredAt);
    QFETCH(int, drawnAt);
    QFETCH(bool, kept);
    Cell cell;
    cell.view.setWordWrap(false);
    const QString text = QStringLiteral("Сотрудник 17 Иванович");
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    CellTextCache cache;
    // A positive width proves that the line was measured by the cache and not refused with -1, so
    // the drawing below really follows a measure at another width.
    QVERIFY(cache.lineWidth(cell.option(text, QSize(measuredAt, 24), Qt::Alignment(left), false), 0) > 0);
    const QStyleOptionViewItem o = cell.option(text, QSize(drawnAt, 24), Qt::Alignment(left), false);
    const QImage drawn = cacheDrawn(cache, o);
    QCOMPARE(!drawn.isNull(), kept);
    if (kept)
        QCOMPARE(drawn, styleDrawn(o));
}

// A grid of fitted, wrapped rows with a selected row and a cut cell draws what the style draws.
void TestCellText::gridDrawsAsStyle()
{
    Dataset ds;
    ds.setFields({{QStringLiteral("CODE"), QMetaType::Int}, {QStringLiteral("NAME"), QMetaType::QString}});
    ds.open();
    // Row 0 is short, row 1 wraps over several lines in the 200 pixel column and row 2 is the one
    // cut below.
    ds.setRows({{1, QStringLiteral("короткий ответ")}, {2, lines(25).join(u' ')}, {3, QStringLiteral("третий")}});
    DataGrid grid;
    grid.addColumn(QStringLiteral("CODE"), QStringLiteral("Код"), 60);
    grid.addColumn(QStringLiteral("NAME"), QStringLiteral("Название"), 200);
    grid.view()->setWordWrap(true);
    grid.setDataset(&ds);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTableView *view = grid.view();
    view->resizeRowsToContents();
    // Must come after resizeRowsToContents, which would otherwise give the row its full height
    // again.
    view->setRowHeight(2, 4); // too low for its text: cut
    ds.setCurrentRow(1);
    // Grabbed while the grid's own delegate is still in place; the same view is drawn again below
    // with a plain one.
    const QImage ours = view->viewport()->grab().toImage();
    const int fitted = view->rowHeight(1);

    QStyledItemDelegate plain;
    QAbstractItemDelegate *own = view->itemDelegate();
    view->setItemDelegate(&plain);
    // Fits the rows anew through the plain delegate, then lowers row 2 again, so both pictures
    // have the same geometry if the two delegates measure alike.
    view->resizeRowsToContents();
    view->setRowHeight(2, 4);
    // Compared before the pictures, so a difference in measuring is reported as a row height
    // rather than as unequal images.
    QCOMPARE(view->rowHeight(1), fitted);
    QCOMPARE(ours, view->viewport()->grab().toImage());
    // The view does not own its delegates, and plain is destroyed before the grid, so the grid
    // gets its own delegate back first.
    view->setItemDelegate(own);
}

// Views, fonts and styles need a QApplication, which this main creates before the slots run.
QTEST_MAIN(TestCellText)
#include "tst_celltext.moc"
