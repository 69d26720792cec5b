#include "widgets/grid/SortHeader.h"

#include "widgets/grid/GridState.h"

#include <QMouseEvent>
#include <QPainter>

SortHeader::SortHeader(const GridState &state) : QHeaderView(Qt::Horizontal), m_state(state)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
}

// A reset of the model (a detail grid reads its rows again for every master row) makes Qt
// measure every title again for the header's height, which is most of what a move costs.
// The hint depends only on what is measured: the titles (the grid's model gives no other
// header role), the font, the style and the sort indicator, so it is kept while those stay.
QSize SortHeader::sizeHint() const
{
    QStringList titles;
    if (QAbstractItemModel *m = model()) {
        titles.reserve(count());
        for (int i = 0, n = count(); i < n; ++i)
            titles << (isSectionHidden(i) ? QString() : m->headerData(i, orientation(), Qt::DisplayRole).toString());
    }
    const int sorted = isSortIndicatorShown() ? sortIndicatorSection() : -2;
    if (!m_hint.isValid() || titles != m_hintTitles || font() != m_hintFont || style() != m_hintStyle
        || sorted != m_hintSorted || sortIndicatorOrder() != m_hintOrder) {
        m_hint = QHeaderView::sizeHint();
        m_hintTitles = titles;
        m_hintFont = font();
        m_hintStyle = style();
        m_hintSorted = sorted;
        m_hintOrder = sortIndicatorOrder();
    }
    return m_hint;
}

void SortHeader::mousePressEvent(QMouseEvent *e)
{
    lastModifiers = e->modifiers();
    QHeaderView::mousePressEvent(e);
}

void SortHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    painter->save();
    QHeaderView::paintSection(painter, rect, logical);
    painter->restore();
    const GridColumn *c = m_state.columnAt(logical);
    if (!c || c->field().isEmpty())
        return;
    const auto &markers = m_state.markers;
    for (int i = 0; i < markers.size(); ++i) {
        if (markers.at(i).field.compare(c->field(), Qt::CaseInsensitive) != 0)
            continue;
        QString mark = markers.at(i).descending ? QStringLiteral("▼") : QStringLiteral("▲");
        if (markers.size() > 1)
            mark += QString::number(i + 1);
        painter->save();
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(rect.adjusted(2, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, mark);
        painter->restore();
    }
}
