#include "widgets/grid/FooterBar.h"

#include "widgets/DataGrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

FooterBar::FooterBar(DataGrid *grid)
    : QWidget(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("footer"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize FooterBar::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 5);
}

void FooterBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QTableView *view = m_grid->view();
    QHeaderView *h = view->horizontalHeader();
    const int x0 = view->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - mapTo(m_grid, QPoint(0, 0)).x();
    p.fillRect(rect(), palette().button());
    for (int logical = 0; logical < h->count(); ++logical) {
        if (h->isSectionHidden(logical))
            continue;
        const int x = x0 + h->sectionViewportPosition(logical);
        const QRect cell(x, 0, h->sectionSize(logical), height());
        if (cell.right() < x0)
            continue;
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        const GridColumn *c = m_grid->columnAt(logical);
        if (!c || c->footer() == GridColumn::Footer::None)
            continue;
        p.setPen(palette().color(QPalette::ButtonText));
        p.setClipRect(cell.adjusted(0, 0, -1, 0).intersected(QRect(x0, 0, width() - x0, height())));
        p.drawText(cell.adjusted(3, 0, -4, 0), static_cast<int>(c->m_footerAlignment), m_grid->footerText(logical));
        p.setClipping(false);
    }
}
