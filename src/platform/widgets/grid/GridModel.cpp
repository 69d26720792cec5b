/*
 * Lays the grid's column settings over the rows of a DatasetModel: text, check state, colours,
 * alignment and titles come from the GridColumn where it has them, with the base class behind it.
 * The same settings decide what may be typed, and setData() lets a column's updateData function
 * run before the base class gets the value.
 */
#include "widgets/grid/GridModel.h"

#include "widgets/grid/GridCells.h"
#include "widgets/grid/GridState.h"

#include "data/Abort.h"

#include <QBrush>

GridModel::GridModel(const GridState &state, QWidget *colours)
    : DatasetModel(colours), m_state(state), m_colours(colours)
{
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    const GridColumn *c = m_state.columnAt(index.column());
    if (!c || !index.isValid() || !dataset())
        return DatasetModel::data(index, role);
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole: {
        // A column's own text function goes before check box and pick list.
        if (c->cellText())
            return c->cellText()(row);
        if (c->isCheckBox())
            return QVariant();
        const QVariant v = DatasetModel::data(index, Qt::DisplayRole);
        if (!c->pickList().isEmpty()) {
            // sameValue compares as numbers when both sides read as such, so a stored 1 finds an
            // entry kept as "1"; a value in no entry shows as an empty text.
            for (const auto &p : c->pickList())
                if (grid::sameValue(p.first, v))
                    return p.second;
            return QString();
        }
        return v;
    }
    case Qt::CheckStateRole:
        if (!c->isCheckBox())
            return QVariant();
        return grid::sameValue(DatasetModel::data(index, ValueRole), c->checkedValue()) ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
        if (c->cellColor()) {
            const QColor color = c->cellColor()(row);
            if (color.isValid())
                return QBrush(color);
        }
        return DatasetModel::data(index, role);
    case Qt::ForegroundRole:
        // The current row keeps its normal text colour even when it is locked.
        if (row != dataset()->currentRow() && m_state.isRowLocked(row))
            return m_colours->palette().brush(QPalette::Disabled, QPalette::Text);
        return QVariant();
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = c->alignment();
        // Without an alignment on the column the base class's is taken, and failing that left and
        // centred vertically.
        if (!a)
            a = Qt::Alignment(DatasetModel::data(index, role).toInt());
        if (!a)
            a = Qt::AlignLeft | Qt::AlignVCenter;
        // Only the vertical part changes: right and centred becomes right and top.
        if (m_state.wrapsText())
            a = (a & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        return QVariant(a);
    }
    default: return DatasetModel::data(index, role);
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return QVariant();
    const GridColumn *c = m_state.columnAt(section);
    if (c && role == Qt::DisplayRole)
        return c->title();
    return DatasetModel::headerData(section, orientation, role);
}

bool GridModel::isCellEditable(int row, int column) const
{
    if (!DatasetModel::isCellEditable(row, column) || !m_state.inPlace)
        return false;
    const GridColumn *c = m_state.columnAt(column);
    return !c || !(c->isReadOnly() || c->isNoTyping() || c->isCheckBox());
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const GridColumn *c = m_state.columnAt(index.column());
    QVariant v = value;
    if (c && c->updateData() && role == Qt::EditRole) {
        // Asked first, so that updateData does not run for a cell that takes no typing.
        if (!isCellEditable(index.row(), index.column()))
            return false;
        try {
            c->updateData()(v);
        } catch (const Abort &) {
            // An Abort turns the value down quietly, while other standard exceptions are reported
            // first; in both cases the base class is not reached and nothing is stored.
            return false;
        } catch (const std::exception &e) {
            dataset()->reportError(e);
            return false;
        }
    }
    return DatasetModel::setData(index, v, role);
}
