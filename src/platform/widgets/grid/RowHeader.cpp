/*
 * Paints each row's section in layers: the style's blank header background, the state glyph on the
 * current row, then the check box when marks are enabled. Dataset, current row and marks are read
 * from the shared grid state at paint time, so a change there shows once the section is repainted.
 */
#include "widgets/grid/RowHeader.h"

#include "widgets/grid/GridState.h"

#include <QPainter>
#include <QStyleOptionButton>

RowHeader::RowHeader(const GridState &state) : QHeaderView(Qt::Vertical), m_state(state)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
}

QRect RowHeader::markRect(const QRect &section)
{
    // Centred in the top 22 pixels at most: sections 22 and 60 high both put the box 4 below the
    // top. Its x range, 15 to 27, clears the 14-pixel glyph and fits the 32-pixel hint.
    return QRect(section.left() + 15, section.top() + (qMin(section.height(), 22) - 13) / 2, 13, 13);
}

// The table takes only the width of a row header's hint; its height would measure up to 200
// rows again after every change of the current row.
QSize RowHeader::sizeHint() const
{
    return QSize(m_state.marksEnabled ? 32 : 16, defaultSectionSize());
}

void RowHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    painter->save();
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logical;
    // Drops the model's header text, which would lie under the glyph and box.
    opt.text.clear();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    const Dataset *ds = m_state.ds;
    if (ds && logical == ds->currentRow()) {
        QString mark = QStringLiteral("▶");
        if (ds->state() == Dataset::State::Edit)
            mark = QStringLiteral("✎");
        else if (ds->state() == Dataset::State::Insert)
            mark = QStringLiteral("✱");
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(QRect(rect.left(), rect.top(), 14, qMin(rect.height(), 22)), Qt::AlignCenter, mark);
    }
    if (m_state.marksEnabled) {
        QStyleOptionButton cb;
        cb.rect = markRect(rect);
        cb.state = QStyle::State_Enabled | (m_state.isRowMarked(logical) ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &cb, painter, this);
    }
    painter->restore();
}
