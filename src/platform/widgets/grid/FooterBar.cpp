/*
 * Computes and paints the texts below the grid's columns. A change goes through schedule() to a
 * zero timer and timeout(); when the dataset has its totals at hand updateTexts() follows at once,
 * otherwise the old totals are blanked and the query waits for the rows to be painted and then for
 * m_totalsTimer. updateTexts() fills m_texts, one entry for each column, and paintEvent() draws
 * from it without computing totals. The state and the view are held by reference, so both must
 * stay alive as long as this widget works.
 */
#include "widgets/grid/FooterBar.h"

#include "widgets/grid/GridState.h"

#include "data/NumberText.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>
#include <QTimer>

#include <cmath>
#include <optional>

namespace {

// How long a dataset stays open before its footers query the rows not fetched yet: a detail is
// reopened for every master row the user passes on the way (a held arrow key repeats every 30 to
// 40 ms), and only the one stopped at is counted.
constexpr int kTotalsQueryDelay = 100;

} // namespace

FooterBar::FooterBar(const GridState &state, const QTableView &view, QWidget *grid)
    : QWidget(grid), m_state(state), m_view(view)
{
    setObjectName(QStringLiteral("footer"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // Zero means as soon as the event loop is free again: several schedule() calls in a row
    // restart the timer and end in one computation.
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &FooterBar::timeout);
    m_totalsTimer = new QTimer(this);
    m_totalsTimer->setSingleShot(true);
    m_totalsTimer->setInterval(kTotalsQueryDelay);
    connect(m_totalsTimer, &QTimer::timeout, this, &FooterBar::updateTexts);
}

QSize FooterBar::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 5);
}

void FooterBar::columnsChanged()
{
    bool footers = false;
    for (const auto &c : m_state.columns)
        footers = footers || c->footer() != GridColumn::Footer::None;
    // Has to come before schedule(), which does nothing for a hidden footer.
    setVisible(footers);
    m_texts = QVector<QString>(m_state.columnCount());
    schedule();
}

void FooterBar::schedule()
{
    // isHidden() is false for a shown footer whose window is not on screen yet, so its texts are
    // computed too.
    if (!isHidden())
        m_timer->start();
}

// Gathers the field indexes of the Sum columns. fieldOfColumn gets, for each column, its place in
// the returned list or -1: with footers Count, Sum, Sum and both fields found it is -1, 0, 1.
// Without an active dataset the list is empty and counted is false, so a caller that finds either
// one filled may use m_state.ds without a null check.
QVector<int> FooterBar::sumFields(QVector<int> *fieldOfColumn, bool *counted) const
{
    QVector<int> fields;
    if (fieldOfColumn)
        *fieldOfColumn = QVector<int>(m_state.columnCount(), -1);
    if (counted)
        *counted = false;
    const Dataset *ds = m_state.ds;
    if (!ds || !ds->isActive())
        return fields;
    for (int i = 0; i < m_state.columnCount(); ++i) {
        const GridColumn &c = *m_state.columns.at(i);
        if (c.footer() == GridColumn::Footer::Count && counted) {
            *counted = true;
        } else if (c.footer() == GridColumn::Footer::Sum) {
            const int f = ds->fieldIndex(c.field());
            if (f >= 0) {
                if (fieldOfColumn)
                    (*fieldOfColumn)[i] = static_cast<int>(fields.size());
                fields << f;
            }
        }
    }
    return fields;
}

void FooterBar::datasetReset()
{
    clearUncounted();
}

bool FooterBar::clearUncounted()
{
    bool counted = false;
    const QVector<int> fields = sumFields(nullptr, &counted);
    if (!(counted || !fields.isEmpty()) || m_state.ds->totalsAtHand(fields))
        return false;
    // Totals left from other rows (another master row, before a refresh) are not shown.
    for (int i = 0; i < m_state.columnCount() && i < m_texts.size(); ++i) {
        const GridColumn::Footer kind = m_state.columns.at(i)->footer();
        if (kind == GridColumn::Footer::Count || kind == GridColumn::Footer::Sum)
            m_texts[i].clear();
    }
    update();
    return true;
}

void FooterBar::timeout()
{
    if (!clearUncounted()) {
        updateTexts();
        return;
    }
    // Rows not fetched yet cost a query over the whole select: the screen of rows comes first.
    if (!m_rowsPainted && m_view.isVisible())
        m_afterPaint = true;
    else
        m_totalsTimer->start();
}

void FooterBar::rowsPainted()
{
    m_rowsPainted = true;
    if (m_afterPaint) {
        m_afterPaint = false;
        m_totalsTimer->start();
    }
}

void FooterBar::updateTexts()
{
    m_timer->stop();
    m_totalsTimer->stop();
    m_afterPaint = false;
    const int columns = m_state.columnCount();
    m_texts = QVector<QString>(columns);
    Dataset *ds = m_state.ds;
    const bool active = ds && ds->isActive();
    // Every count and sum from one pass over the rows.
    QVector<int> sumOf;
    bool counted = false;
    const QVector<int> fields = sumFields(&sumOf, &counted);
    std::optional<Dataset::Totals> totals;
    if (counted || !fields.isEmpty()) {
        try {
            totals = ds->totals(fields);
        } catch (const std::exception &e) {
            // The totals stay unset then, and counts and sums are shown blank.
            ds->reportError(e);
        }
    }
    for (int i = 0; i < columns; ++i) {
        const GridColumn &c = *m_state.columns.at(i);
        QString text;
        switch (c.footer()) {
        case GridColumn::Footer::Count:
            // A closed dataset counts as 0 rows, while its sums stay blank.
            if (!active)
                text = QStringLiteral("0");
            else if (totals)
                text = QString::number(totals->rows);
            break;
        case GridColumn::Footer::Sum:
            if (totals && sumOf.at(i) >= 0) {
                const double sum = totals->sums.at(sumOf.at(i));
                // A sum marked whole is rounded and printed as an integer, so 12.0 shows as 12.
                text = totals->whole.at(sumOf.at(i)) ? QString::number(static_cast<qlonglong>(std::llround(sum)))
                                                     : numberText(sum);
            }
            break;
        case GridColumn::Footer::Custom:
            // Custom texts need no dataset; one that throws leaves its own column blank and the
            // others go on.
            try {
                if (c.footerText())
                    text = c.footerText()();
            } catch (const std::exception &e) {
                if (ds)
                    ds->reportError(e);
            }
            break;
        default: break;
        }
        m_texts[i] = text;
    }
    // Fetching for the totals signals new rows; those are counted already.
    m_timer->stop();
    m_totalsTimer->stop();
    m_afterPaint = false;
    update();
}

QString FooterBar::text(int column) const
{
    return column >= 0 && column < m_texts.size() ? m_texts.at(column) : QString();
}

void FooterBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QHeaderView *h = m_view.horizontalHeader();
    const QWidget *grid = parentWidget();
    // The viewport's left edge in this widget's coordinates, past whatever the view has to the
    // left of it: with the viewport at 20 and this bar at 0 in the grid, x0 is 20.
    const int x0 = m_view.viewport()->mapTo(grid, QPoint(0, 0)).x() - mapTo(grid, QPoint(0, 0)).x();
    p.fillRect(rect(), palette().button());
    for (int logical = 0; logical < h->count(); ++logical) {
        if (h->isSectionHidden(logical))
            continue;
        const int x = x0 + h->sectionViewportPosition(logical);
        const QRect cell(x, 0, h->sectionSize(logical), height());
        // Scrolled out on the left: with x0 20, a section at -50 that is 50 wide ends at pixel 19.
        if (cell.right() < x0)
            continue;
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        const GridColumn *c = m_state.columnAt(logical);
        if (!c || c->footer() == GridColumn::Footer::None)
            continue;
        p.setPen(palette().color(QPalette::ButtonText));
        // Keeps the text inside its cell and, for a cell partly scrolled out, right of x0.
        p.setClipRect(cell.adjusted(0, 0, -1, 0).intersected(QRect(x0, 0, width() - x0, height())));
        p.drawText(cell.adjusted(3, 0, -4, 0), static_cast<int>(c->footerAlignment()), text(logical));
        p.setClipping(false);
    }
}
