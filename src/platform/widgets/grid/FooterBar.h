#pragma once

#include <QVector>
#include <QWidget>

class QTableView;
class QTimer;
struct GridState;

// The footers under the grid's columns: their counts, sums and texts, computed over all rows of
// the dataset after every change of the data, and painted following the columns' widths, order
// and scrolling. When the rows not read yet must be counted by a query, the footers stay empty
// until the view has painted its rows and the dataset has stayed open a moment.
class FooterBar : public QWidget {
    Q_OBJECT
public:
    FooterBar(const GridState &state, const QTableView &view, QWidget *grid);

    // The columns changed: shown when one has a footer, texts computed again.
    void columnsChanged();
    // The data changed: the texts are computed once the events of the change are handled.
    void schedule();
    // Computes every text at once.
    void updateTexts();
    QString text(int column) const;
    // The dataset was (re)opened: totals left from other rows are not shown.
    void datasetReset();
    // The view's rows were reset, or painted.
    void rowsReset() { m_rowsPainted = false; }
    void rowsPainted();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void timeout();
    bool clearUncounted(); // true when the totals wait for a query
    QVector<int> sumFields(QVector<int> *fieldOfColumn, bool *counted) const;

    const GridState &m_state;
    const QTableView &m_view;
    QTimer *m_timer;
    QTimer *m_totalsTimer;
    QVector<QString> m_texts;
    bool m_rowsPainted = false; // the view painted the rows since the dataset was last (re)opened
    bool m_afterPaint = false;  // the texts wait for that paint
};
