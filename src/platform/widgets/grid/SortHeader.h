#pragma once

#include <QFont>
#include <QHeaderView>
#include <QStringList>

struct GridState;

// The grid's column titles: clicked to sort, moved by the user, each sorted column marked
// with its direction (and its place when several are).
class SortHeader : public QHeaderView {
public:
    explicit SortHeader(const GridState &state);

    QSize sizeHint() const override;

    Qt::KeyboardModifiers lastModifiers = Qt::NoModifier;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override;

private:
    const GridState &m_state;
    mutable QSize m_hint;
    mutable QStringList m_hintTitles;
    mutable QFont m_hintFont;
    mutable const QStyle *m_hintStyle = nullptr;
    mutable int m_hintSorted = -2;
    mutable Qt::SortOrder m_hintOrder = Qt::AscendingOrder;
};
