#pragma once

#include <QHeaderView>

struct GridState;

// The row indicator: the current row's state mark and, with row marks on, a check box a click
// sets or clears.
class RowHeader : public QHeaderView {
public:
    explicit RowHeader(const GridState &state);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override;

private:
    // Where the mark's check box is drawn in a row's section.
    static QRect markRect(const QRect &section);

    const GridState &m_state;
};
