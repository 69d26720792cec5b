#pragma once

#include "data/DatasetModel.h"

class QWidget;
struct GridState;

// The dataset's item model as the grid shows it: cell texts, pick texts, check states, colours
// and alignment after its columns; typing only while the grid edits in place. Locked rows take
// the disabled text colour of `colours` (the grid).
class GridModel : public DatasetModel {
public:
    GridModel(const GridState &state, QWidget *colours);

    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool isCellEditable(int row, int column) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    using DatasetModel::notifyRow;

private:
    const GridState &m_state;
    const QWidget *m_colours;
};
