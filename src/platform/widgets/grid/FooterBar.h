#pragma once

#include <QWidget>

class DataGrid;

// The footers under the grid's columns, following their widths, order and scrolling.
class FooterBar : public QWidget {
public:
    explicit FooterBar(DataGrid *grid);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    DataGrid *m_grid;
};
