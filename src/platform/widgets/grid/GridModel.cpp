#include "widgets/grid/GridModel.h"

#include "widgets/DataGrid.h"
#include "widgets/grid/GridCells.h"

#include "data/Abort.h"

#include <QBrush>

GridModel::GridModel(DataGrid *grid)
    : DatasetModel(grid), m_grid(grid)
{
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    const GridColumn *c = m_grid->columnAt(index.column());
    if (!c || !index.isValid() || !dataset())
        return DatasetModel::data(index, role);
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole: {
        if (c->m_cellText)
            return c->m_cellText(row);
        if (c->m_checkBox)
            return QVariant();
        const QVariant v = DatasetModel::data(index, Qt::DisplayRole);
        if (!c->m_pickList.isEmpty()) {
            for (const auto &p : c->m_pickList)
                if (grid::sameValue(p.first, v))
                    return p.second;
            return QString();
        }
        return v;
    }
    case Qt::CheckStateRole:
        if (!c->m_checkBox)
            return QVariant();
        return grid::sameValue(DatasetModel::data(index, ValueRole), c->m_checked) ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
        if (c->m_cellColor) {
            const QColor color = c->m_cellColor(row);
            if (color.isValid())
                return QBrush(color);
        }
        return DatasetModel::data(index, role);
    case Qt::ForegroundRole:
        if (row != dataset()->currentRow() && m_grid->isRowLocked(row))
            return m_grid->palette().brush(QPalette::Disabled, QPalette::Text);
        return QVariant();
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = c->m_alignment;
        if (!a)
            a = Qt::Alignment(DatasetModel::data(index, role).toInt());
        if (!a)
            a = Qt::AlignLeft | Qt::AlignVCenter;
        if (m_grid->m_rowLines > 1 || m_grid->m_autoHeight)
            a = (a & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        return QVariant(a);
    }
    default:
        return DatasetModel::data(index, role);
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return QVariant();
    const GridColumn *c = m_grid->columnAt(section);
    if (c && role == Qt::DisplayRole)
        return c->title();
    return DatasetModel::headerData(section, orientation, role);
}

bool GridModel::isCellEditable(int row, int column) const
{
    if (!DatasetModel::isCellEditable(row, column) || !m_grid->m_inPlace)
        return false;
    const GridColumn *c = m_grid->columnAt(column);
    return !c || !(c->isReadOnly() || c->m_noTyping || c->m_checkBox);
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const GridColumn *c = m_grid->columnAt(index.column());
    QVariant v = value;
    if (c && c->m_updateData && role == Qt::EditRole) {
        if (!isCellEditable(index.row(), index.column()))
            return false;
        try {
            c->m_updateData(v);
        } catch (const Abort &) {
            return false;
        } catch (const std::exception &e) {
            dataset()->reportError(e);
            return false;
        }
    }
    return DatasetModel::setData(index, v, role);
}
