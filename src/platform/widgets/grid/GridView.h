#pragma once

#include "widgets/DataNavigator.h"

#include <QTableView>

struct GridState;

// The grid's table: its cursor follows the dataset's, cell buttons and check boxes take the
// clicks, the grid lines and the empty text are painted, and a hidden view defers its layout.
// What it cannot do alone it signals to the grid.
class GridView : public QTableView {
    Q_OBJECT
public:
    GridView(GridState &state, QWidget *parent);

    void commitOpenEditor();
    void closeOpenEditor();
    void refreshGeometry();
    void headerGeometriesChanged();
    // The mouse pointer forbids typing over a read-only cell of the edited row.
    void updateCursor();
    // The cell button at a point of the viewport.
    bool cellButtonAt(const QPoint &pos, int *row, int *column, int *button) const;
    QString hintAt(const QPoint &pos) const;
    // The option the view paints its cells with, before a cell's own data.
    QStyleOptionViewItem cellOption() const;

signals:
    void currentMoved(const QModelIndex &current);
    void cellButtonPressed(int row, int column, int button);
    void checkPressed(int row, int column);
    void navigatorKey(DataNavigator::Button button);
    void painted();
    void resized();

protected:
    void updateGeometries() override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool viewportEvent(QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void updateCursorAt(const QPoint &pos);
    bool isColumnReadOnly(int column) const;

    GridState &m_state;
    bool m_everShown = false;
    bool m_inSight = false;
    bool m_geometriesPending = false;
};
