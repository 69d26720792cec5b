#include "widgets/grid/GridView.h"

#include "widgets/GridLines.h"
#include "widgets/grid/GridCells.h"
#include "widgets/grid/GridState.h"

#include "data/DatasetModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

GridView::GridView(GridState &state, QWidget *parent) : QTableView(parent), m_state(state)
{
    // The solid grid lines are filled by paintEvent: the view's own pen strokes them pixel
    // by pixel. A line style set on the view later is drawn by the view again.
    setGridStyle(Qt::NoPen);
}

void GridView::commitOpenEditor()
{
    if (QWidget *e = m_state.editor) {
        m_state.editor = nullptr;
        commitData(e);
        closeEditor(e, QAbstractItemDelegate::NoHint);
    }
}

void GridView::closeOpenEditor()
{
    if (QWidget *e = m_state.editor) {
        m_state.editor = nullptr;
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
    if (m_state.editor == editor)
        m_state.editor = nullptr;
    QTableView::closeEditor(editor, hint);
}

void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    emit currentMoved(current);
}

bool GridView::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        const QString hint = hintAt(he->pos());
        if (!hint.isEmpty()) {
            QToolTip::showText(he->globalPos(), hint, viewport());
            return true;
        }
    }
    return QTableView::viewportEvent(e);
}

void GridView::mouseMoveEvent(QMouseEvent *e)
{
    updateCursorAt(e->position().toPoint());
    QTableView::mouseMoveEvent(e);
}

void GridView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        const QPoint pos = e->position().toPoint();
        int row, col, b;
        if (cellButtonAt(pos, &row, &col, &b)) {
            e->accept();
            emit cellButtonPressed(row, col, b);
            return;
        }
        const QModelIndex idx = indexAt(pos);
        const GridColumn *c = m_state.columnAt(idx.column());
        if (idx.isValid() && c && c->isCheckBox()) {
            QTableView::mousePressEvent(e);
            emit checkPressed(idx.row(), idx.column());
            return;
        }
    }
    QTableView::mousePressEvent(e);
}

void GridView::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier) {
        emit navigatorKey(DataNavigator::Insert);
        return;
    }
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::ControlModifier) {
        emit navigatorKey(DataNavigator::Delete);
        return;
    }
    if (e->key() == Qt::Key_Escape && m_state.ds && m_state.ds->isEditing() && !m_state.editor) {
        emit navigatorKey(DataNavigator::Cancel);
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
    if (model() && model()->rowCount() == 0 && !m_state.emptyText.isEmpty()) {
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        p.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, m_state.emptyText);
    }
    emit painted();
}

void GridView::resizeEvent(QResizeEvent *e)
{
    // The rows in sight, the last one cut, and one row more: with the last row read in sight
    // the view asks for more at once, and paints the screen again when they come.
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    if (auto *m = qobject_cast<DatasetModel *>(model()))
        m->setScreenRows(viewport()->height() / rowHeight + 2);
    QTableView::resizeEvent(e);
    emit resized();
}

QStyleOptionViewItem GridView::cellOption() const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return option;
}

bool GridView::isColumnReadOnly(int column) const
{
    const GridColumn *c = m_state.columnAt(column);
    const auto *m = qobject_cast<const DatasetModel *>(model());
    return (c && c->isReadOnly()) || !m || m->fieldOfColumn(column) < 0;
}

void GridView::updateCursorAt(const QPoint &pos)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (m_state.ds && m_state.ds->isEditing()) {
        const QModelIndex idx = indexAt(pos);
        if (idx.isValid() && idx.row() == m_state.ds->currentRow() && isColumnReadOnly(idx.column()))
            shape = Qt::ForbiddenCursor;
    }
    QWidget *vp = viewport();
    if (vp->cursor().shape() != shape)
        vp->setCursor(shape);
}

void GridView::updateCursor()
{
    updateCursorAt(viewport()->mapFromGlobal(QCursor::pos()));
}

bool GridView::cellButtonAt(const QPoint &pos, int *row, int *column, int *button) const
{
    const QModelIndex idx = indexAt(pos);
    const GridColumn *c = m_state.columnAt(idx.column());
    if (!idx.isValid() || !c || c->buttons().isEmpty())
        return false;
    const QRect cell = visualRect(idx);
    for (int i = 0; i < c->buttons().size(); ++i) {
        if (grid::buttonRectIn(cell, *c, i).contains(pos)) {
            *row = idx.row();
            *column = idx.column();
            *button = i;
            return true;
        }
    }
    return false;
}

QString GridView::hintAt(const QPoint &pos) const
{
    int row, col, b;
    if (!cellButtonAt(pos, &row, &col, &b))
        return QString();
    return m_state.columnAt(col)->buttons().at(b).hint;
}
