#pragma once

#include <QTableView>

class DataGrid;

// The grid's table: its cursor follows the dataset's, cell buttons and check boxes take the
// clicks, the grid lines and the empty text are painted, and a hidden view defers its layout.
class GridView : public QTableView {
public:
    explicit GridView(DataGrid *grid);

    void commitOpenEditor();
    void closeOpenEditor();
    void refreshGeometry();
    void headerGeometriesChanged();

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
    DataGrid *m_grid;
    bool m_everShown = false;
    bool m_inSight = false;
    bool m_geometriesPending = false;
};
