#pragma once

// Exposes what the views and delegates keep to themselves, for tests that build a cell's
// style option exactly as a table view would.
#include <QStyledItemDelegate>
#include <QTableView>

class View : public QTableView {
public:
    using QTableView::initViewItemOption;
};
class Delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::initStyleOption;
};
