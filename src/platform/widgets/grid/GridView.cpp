#include "widgets/grid/GridView.h"

#include "widgets/DataGrid.h"
#include "widgets/GridLines.h"
#include "widgets/grid/GridModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

GridView::GridView(DataGrid *grid)
    : QTableView(grid), m_grid(grid)
{
    // The solid grid lines are filled by paintEvent: the view's own pen strokes them pixel
    // by pixel. A line style set on the view later is drawn by the view again.
    setGridStyle(Qt::NoPen);
}

void GridView::commitOpenEditor()
{
    if (QWidget *e = m_grid->m_editor) {
        m_grid->m_editor = nullptr;
        commitData(e);
        closeEditor(e, QAbstractItemDelegate::NoHint);
    }
}

void GridView::closeOpenEditor()
{
    if (QWidget *e = m_grid->m_editor) {
        m_grid->m_editor = nullptr;
        closeEditor(e, QAbstractItemDelegate::RevertModelCache);
    }
}

void GridView::refreshGeometry()
{
    updateGeometries();
}

// A header shown or hidden with its view (a form switching panels) asks the view to place
// headers, margins and scroll bars again. Out of sight that is wasted, and while the view is
// being shown each header asks in turn: once a view has been on screen, its headers' requests
// wait until it is in sight and are answered once there.
void GridView::headerGeometriesChanged()
{
    if (m_everShown && !(m_inSight && isVisible()))
        m_geometriesPending = true;
    else
        updateGeometries();
}

void GridView::updateGeometries()
{
    m_geometriesPending = false;
    QTableView::updateGeometries();
}

void GridView::showEvent(QShowEvent *e)
{
    QTableView::showEvent(e);
    m_everShown = m_inSight = true;
    if (m_geometriesPending)
        updateGeometries();
}

void GridView::hideEvent(QHideEvent *e)
{
    m_inSight = false;
    QTableView::hideEvent(e);
}

void GridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (m_grid->m_editor == editor)
        m_grid->m_editor = nullptr;
    QTableView::closeEditor(editor, hint);
}

void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    m_grid->viewCurrentChanged(current);
}

bool GridView::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        const QString hint = m_grid->hintAt(he->pos());
        if (!hint.isEmpty()) {
            QToolTip::showText(he->globalPos(), hint, viewport());
            return true;
        }
    }
    return QTableView::viewportEvent(e);
}

void GridView::mouseMoveEvent(QMouseEvent *e)
{
    m_grid->updateCursorAt(e->position().toPoint());
    QTableView::mouseMoveEvent(e);
}

void GridView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        const QPoint pos = e->position().toPoint();
        int row, col, b;
        if (m_grid->cellButtonAt(pos, &row, &col, &b)) {
            e->accept();
            m_grid->cellButtonPressed(row, col, b);
            return;
        }
        const QModelIndex idx = indexAt(pos);
        const GridColumn *c = m_grid->columnAt(idx.column());
        if (idx.isValid() && c && c->m_checkBox) {
            QTableView::mousePressEvent(e);
            m_grid->toggleCheck(idx.row(), idx.column());
            return;
        }
    }
    QTableView::mousePressEvent(e);
}

void GridView::keyPressEvent(QKeyEvent *e)
{
    DataNavigator *nav = m_grid->m_nav;
    if (e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier) {
        nav->click(DataNavigator::Insert);
        return;
    }
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::ControlModifier) {
        nav->click(DataNavigator::Delete);
        return;
    }
    if (e->key() == Qt::Key_Escape && m_grid->m_ds && m_grid->m_ds->isEditing() && !m_grid->m_editor) {
        nav->click(DataNavigator::Cancel);
        return;
    }
    QTableView::keyPressEvent(e);
}

void GridView::paintEvent(QPaintEvent *e)
{
    QTableView::paintEvent(e);
    if (showGrid() && gridStyle() == Qt::NoPen) {
        QPainter p(viewport());
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        paintGridLines(this, &p, e->region(), style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this));
    }
    if (model() && model()->rowCount() == 0 && !m_grid->m_emptyText.isEmpty()) {
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        p.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, m_grid->m_emptyText);
    }
    m_grid->rowsPainted();
}

void GridView::resizeEvent(QResizeEvent *e)
{
    // The rows in sight, the last one cut, and one row more: with the last row read in sight
    // the view asks for more at once, and paints the screen again when they come.
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    m_grid->m_model->setScreenRows(viewport()->height() / rowHeight + 2);
    QTableView::resizeEvent(e);
    if (m_grid->m_fitWidth)
        m_grid->fitColumns();
}
