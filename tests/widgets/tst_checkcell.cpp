// Check-box cells drawn from a kept picture: each must be what the view and the style draw for
// that cell (row panel, box, mark), wherever the cell stands, and a picture must never be reused
// for a cell that looks different.
#include "ItemViewAccess.h"
#include "data/Dataset.h"
#include "widgets/CheckCell.h"
#include "widgets/DataGrid.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

namespace {

struct Cell {
    View view;
    QStandardItemModel model{1, 1};
    Delegate delegate;
    Cell() { view.setModel(&model); }
    QStyleOptionViewItem option(Qt::CheckState check, const QString &text = QString())
    {
        auto *item = new QStandardItem(text);
        item->setCheckable(true);
        item->setCheckState(check);
        model.setItem(0, 0, item);
        QStyleOptionViewItem o;
        view.initViewItemOption(&o);
        o.rect = QRect(QPoint(7, 5), QSize(70, 24));
        delegate.initStyleOption(&o, model.index(0, 0));
        return o;
    }
};

const QColor ground(Qt::white);

QImage blank()
{
    QImage image(QSize(90, 36), QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    return image;
}

// What the view paints for the cell: its row panel, then the delegate's cell through the style.
QImage viewDrawn(const QStyleOptionViewItem &o)
{
    QImage image = blank();
    QPainter p(&image);
    o.widget->style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &o, &p, o.widget);
    o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, &p, o.widget);
    return image;
}

// The cache's drawing over the same ground, or a null image when it leaves the cell to the style.
QImage cacheDrawn(CheckCellCache &cache, const QStyleOptionViewItem &o)
{
    QImage image = blank();
    QPainter p(&image);
    return cache.paint(&p, o, ground) ? image : QImage();
}

} // namespace

class TestCheckCell : public QObject {
    Q_OBJECT
private slots:
    void drawsAsTheView_data();
    void drawsAsTheView();
    void leavesOtherCells();
    void gridDrawsAsStyle();
};

void TestCheckCell::drawsAsTheView_data()
{
    QTest::addColumn<int>("state");    // added to the view's own state
    QTest::addColumn<int>("features"); // added to the item's
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<bool>("otherPalette");
    QTest::newRow("plain") << 0 << 0 << false << false;
    QTest::newRow("selected") << int(QStyle::State_Selected) << 0 << false << false;
    QTest::newRow("selected, window inactive") << int(QStyle::State_Selected) << 0 << false << false;
    QTest::newRow("alternate row") << 0 << int(QStyleOptionViewItem::Alternate) << false << false;
    QTest::newRow("selected alternate row")
        << int(QStyle::State_Selected) << int(QStyleOptionViewItem::Alternate) << false << false;
    QTest::newRow("right to left") << 0 << 0 << true << false;
    QTest::newRow("another palette") << 0 << 0 << false << true;
    QTest::newRow("another palette, selected") << int(QStyle::State_Selected) << 0 << false << true;
}

void TestCheckCell::drawsAsTheView()
{
    QFETCH(int, state);
    QFETCH(int, features);
    QFETCH(bool, rightToLeft);
    QFETCH(bool, otherPalette);
    Cell cell;
    CheckCellCache cache;
    // One cache through all check states, and the row's look changed after them: each picture
    // stands for its own look only.
    for (bool changed : {false, true}) {
        for (Qt::CheckState check : {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked}) {
            QStyleOptionViewItem o = cell.option(check);
            if (changed) {
                o.state |= QStyle::State(state);
                o.features |= QStyleOptionViewItem::ViewItemFeatures(features);
                if (rightToLeft)
                    o.direction = Qt::RightToLeft;
                if (otherPalette) {
                    o.palette.setColor(QPalette::Base, QColor(250, 240, 200));
                    o.palette.setColor(QPalette::Highlight, QColor(200, 30, 30));
                }
                if (QTest::currentDataTag() == QByteArray("selected, window inactive"))
                    o.state &= ~QStyle::State_Active;
            }
            const QImage drawn = cacheDrawn(cache, o);
            QVERIFY(!drawn.isNull());
            QCOMPARE(drawn, viewDrawn(o));
            QCOMPARE(cacheDrawn(cache, o), drawn); // from the kept picture
            o.rect.translate(13, 3);
            QCOMPARE(cacheDrawn(cache, o), viewDrawn(o)); // another cell of the same look
        }
    }
}

void TestCheckCell::leavesOtherCells()
{
    // A text beside the box, or the focus on it, is the style's to draw.
    Cell cell;
    CheckCellCache cache;
    QVERIFY(cacheDrawn(cache, cell.option(Qt::Checked, QStringLiteral("да"))).isNull());
    QStyleOptionViewItem focused = cell.option(Qt::Checked);
    focused.state |= QStyle::State_HasFocus;
    QVERIFY(cacheDrawn(cache, focused).isNull());
    QStyleOptionViewItem plain = cell.option(Qt::Checked);
    QImage image = blank();
    QPainter p(&image);
    QVERIFY(!cache.paint(&p, plain, QColor(255, 255, 255, 128))); // a see-through ground
}

void TestCheckCell::gridDrawsAsStyle()
{
    // A grid's check column, ticked and not, the current row among them, against the same view
    // drawn by a plain delegate.
    Dataset ds;
    ds.setFields({{QStringLiteral("CODE"), QMetaType::Int}, {QStringLiteral("CHK"), QMetaType::Bool}});
    ds.open();
    ds.setRows({{1, true}, {2, false}, {3, true}, {4, false}});
    DataGrid grid;
    grid.addColumn(QStringLiteral("CODE"), QStringLiteral("Код"), 60);
    grid.addColumn(QStringLiteral("CHK"), QStringLiteral("Выбран?"), 70).setCheckBox(true, false, true);
    grid.setDataset(&ds);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTableView *view = grid.view();
    view->setAlternatingRowColors(true);
    ds.setCurrentRow(2);
    QCoreApplication::processEvents();
    const QImage ours = view->viewport()->grab().toImage();
    QCOMPARE(view->viewport()->grab().toImage(), ours); // drawn again from the kept pictures

    QStyledItemDelegate plain;
    QAbstractItemDelegate *own = view->itemDelegate();
    view->setItemDelegate(&plain);
    QCOMPARE(ours, view->viewport()->grab().toImage());
    view->setItemDelegate(own);
}

QTEST_MAIN(TestCheckCell)
#include "tst_checkcell.moc"
