#pragma once

#include "widgets/CellText.h"
#include "widgets/CheckCell.h"

#include <QStyledItemDelegate>

class DatasetModel;
class GridColumn;
class QAbstractItemView;
struct GridState;

// Paints a grid's cells with their buttons and edits them: a pick list, a text of several lines
// or a line, each taking no more than its field holds; numbers read in every locale. The editor
// it opens is kept in the grid's state.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridDelegate(GridState &state, const DatasetModel &model, const QAbstractItemView &view, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool eventFilter(QObject *object, QEvent *event) override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The width of the text the cell shows in `viewOption` (the view's item option, the cell's
    // own rect), laid out as its paint will take it; -1 when that text is not `value` or is not
    // measured so (see CellTextCache::lineWidth).
    int lineWidth(const QStyleOptionViewItem &viewOption, const QModelIndex &index, const QString &value) const;

signals:
    // A typed text its cell's field cannot take (a number that does not read).
    void refused(const QModelIndex &index, const QString &text) const;

private:
    bool multiLine(const GridColumn *c, const QModelIndex &index) const;
    bool fractional(const QModelIndex &index) const;
    int maxLengthOf(const QModelIndex &index) const;
    // The colour the view's viewport is filled with under its cells; invalid when not a plain one.
    QColor viewportGround() const;

    GridState &m_state;
    const DatasetModel &m_model;
    const QAbstractItemView &m_view;
    mutable CellTextCache m_text;
    mutable CheckCellCache m_checks;
};
