/*
 * Builds a one-row panel and turns its input into three signals; it holds no search state beyond
 * the widgets themselves. Return and both arrow buttons end in the same request, differing only in
 * direction, and each sends the text as it stands at that moment. The filter button reports its
 * own changes, except when its state is set from code through the panel.
 */
#include "widgets/grid/SearchPanel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

SearchPanel::SearchPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("searchPanel"));
    auto *sl = new QHBoxLayout(this);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(1);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("searchEdit"));
    m_edit->setPlaceholderText(QStringLiteral("Поиск"));
    m_edit->setClearButtonEnabled(true);
    auto *prior = new QToolButton(this);
    prior->setObjectName(QStringLiteral("searchPrior"));
    prior->setText(QStringLiteral("▲"));
    prior->setToolTip(QStringLiteral("Найти предыдущее"));
    prior->setAutoRaise(true);
    auto *next = new QToolButton(this);
    next->setObjectName(QStringLiteral("searchNext"));
    next->setText(QStringLiteral("▼"));
    next->setToolTip(QStringLiteral("Найти следующее"));
    next->setAutoRaise(true);
    m_filter = new QToolButton(this);
    m_filter->setObjectName(QStringLiteral("searchFilter"));
    m_filter->setText(QStringLiteral("Фильтр"));
    m_filter->setToolTip(QStringLiteral("Показывать только строки с найденным текстом"));
    m_filter->setCheckable(true);
    m_filter->setAutoRaise(true);
    // The only stretch factor in the row, so spare width goes to the edit.
    sl->addWidget(m_edit, 1);
    sl->addWidget(prior);
    sl->addWidget(next);
    sl->addWidget(m_filter);
    // Room for the hint "Поиск" with the clear button beside it: a box squeezed below that shows
    // nothing a user can read.
    const int frame = m_edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_edit);
    // Measured from the placeholder in the current font; with a 1-pixel frame the minimum is the
    // text's width plus 2 + 8 + 32 = 42 pixels.
    m_edit->setMinimumWidth(m_edit->fontMetrics().horizontalAdvance(m_edit->placeholderText()) + 2 * frame + 8
                            + 2 * 16);
    for (QToolButton *b : {prior, next, m_filter})
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // Emitted for the user's edits but not for setText, so filling the box from code starts no
    // search.
    connect(m_edit, &QLineEdit::textEdited, this, &SearchPanel::textEdited);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { emit findRequested(m_edit->text(), true); });
    connect(next, &QToolButton::clicked, this, [this] { emit findRequested(m_edit->text(), true); });
    connect(prior, &QToolButton::clicked, this, [this] { emit findRequested(m_edit->text(), false); });
    // Fires on programmatic changes as well as clicks, which is why setFilterChecked has to block
    // it.
    connect(m_filter, &QToolButton::toggled, this, &SearchPanel::filterToggled);
}

QString SearchPanel::text() const
{
    return m_edit->text();
}

void SearchPanel::setFilterChecked(bool on)
{
    if (m_filter->isChecked() == on)
        return;
    // Blocks until the function returns, so filterToggled is not emitted back to whoever is
    // setting the state.
    const QSignalBlocker block(m_filter);
    m_filter->setChecked(on);
}
