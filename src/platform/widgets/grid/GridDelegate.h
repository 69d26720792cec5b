#pragma once

#include "widgets/CellText.h"
#include "widgets/CheckCell.h"

#include <QStyledItemDelegate>

class DataGrid;
class GridColumn;

// Paints a grid's cells with their buttons and edits them: a pick list, a text of several lines
// or a line, each taking no more than its field holds; numbers read in every locale.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DataGrid *grid);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool eventFilter(QObject *object, QEvent *event) override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool multiLine(const GridColumn *c, const QModelIndex &index) const;
    bool fractional(const QModelIndex &index) const;
    int maxLengthOf(const QModelIndex &index) const;
    // The colour the view's viewport is filled with under its cells; invalid when not a plain one.
    QColor viewportGround() const;

    DataGrid *m_grid;
    mutable CellTextCache m_text;
    mutable CheckCellCache m_checks;
};
