/*
 * Sets two answer grids side by side and keeps the user to one edit at a time: a navigator click
 * or focus entering one grid cancels an edit open in the other. The split width goes from
 * setKeptSplit() through a pending member to the splitter's first resize in a visible window, and
 * splitToKeep() hands it back for saving. The width is applied once, so setKeptSplit() has to come
 * before that resize.
 */
#include "content/quest/QuestMatchPanel.h"

#include "content/quest/AnswerGrid.h"
#include "data/Dataset.h"
#include "widgets/DataNavigator.h"

#include <QEvent>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

QuestMatchPanel::QuestMatchPanel(Dataset *dstAnsStatement, Dataset *dstAnsAssociative, const ModuleState &state,
                                 QWidget *parent)
    : QWidget(parent), m_statements(dstAnsStatement), m_associations(dstAnsAssociative)
{
    setObjectName(QStringLiteral("pnlEquivalent"));
    Splitter5 = new QSplitter(Qt::Horizontal, this);
    Splitter5->setObjectName(QStringLiteral("Splitter5"));
    Splitter5->setChildrenCollapsible(false);
    ehAnsStatement = new AnswerGrid("ehAnsStatement", dstAnsStatement, state, Splitter5);
    ehAnsStatement->addColumn(QStringLiteral("ANSCODE"), QStringLiteral("№ п/п"), 50).setReadOnly();
    ehAnsStatement->addColumn(QStringLiteral("CORRECT"), QStringLiteral("Код соотв."), 70);
    ehAnsStatement->addColumn(QStringLiteral("ANSTEXT"), QStringLiteral("Утверждение"), 300);
    ehAnsStatement->setDataset(dstAnsStatement);
    ehAnsAssociative = new AnswerGrid("ehAnsAssociative", dstAnsAssociative, state, Splitter5);
    ehAnsAssociative->addColumn(QStringLiteral("ANSCODE"), QStringLiteral("№ п/п"), 50).setReadOnly();
    ehAnsAssociative->addColumn(QStringLiteral("CORRECT"), QStringLiteral("Код соотв."), 70);
    ehAnsAssociative->addColumn(QStringLiteral("ANSTEXT"), QStringLiteral("Ассоциация"), 300);
    ehAnsAssociative->setDataset(dstAnsAssociative);
    Splitter5->addWidget(ehAnsStatement);
    Splitter5->addWidget(ehAnsAssociative);
    Splitter5->installEventFilter(this);
    auto *equivalent = new QVBoxLayout(this);
    equivalent->setContentsMargins(0, 0, 0, 0);
    equivalent->addWidget(Splitter5);
    // Focus events go to the widget that takes the focus and not to its parents, so the inner
    // views are watched, not the grids.
    ehAnsStatement->view()->installEventFilter(this);
    ehAnsAssociative->view()->installEventFilter(this);
    // A navigator button can be pressed without the view taking the focus, so the FocusIn branch
    // of eventFilter() alone would not cover this path.
    ehAnsStatement->setNavigatorClickHandler([this](DataNavigator::Button) {
        if (m_associations->isEditing())
            m_associations->cancel();
        return false;
    });
    ehAnsAssociative->setNavigatorClickHandler([this](DataNavigator::Button) {
        if (m_statements->isEditing())
            m_statements->cancel();
        return false;
    });
}

void QuestMatchPanel::setKeptSplit(int associativeWidth)
{
    // Zero and negative widths become -1, the one value that stands for no kept width.
    m_pendingAssociative = associativeWidth > 0 ? associativeWidth : -1;
}

int QuestMatchPanel::splitToKeep() const
{
    // Until the split has been laid out the width read earlier is returned, so saving without
    // having shown a matching question does not lose it.
    if (m_associativeSized)
        return ehAnsAssociative->width();
    return m_pendingAssociative > 0 ? m_pendingAssociative : -1;
}

bool QuestMatchPanel::eventFilter(QObject *watched, QEvent *e)
{
    // The panel is laid out only when a matching question is first shown in the open editor.
    if (watched == Splitter5 && e->type() == QEvent::Resize && !m_associativeSized && window()->isVisible()) {
        // Set even when no width was kept, so later resizes leave the user's own split alone.
        m_associativeSized = true;
        if (m_pendingAssociative > 0) {
            // With a width of 805, a handle of 5 and 300 kept, the sizes are 500 and 300. With 900
            // kept the first would be -100, and qMax makes it 1.
            const int total = Splitter5->width() - Splitter5->handleWidth();
            Splitter5->setSizes({qMax(1, total - m_pendingAssociative), m_pendingAssociative});
        }
    }
    if (e->type() == QEvent::FocusIn) {
        if (watched == ehAnsAssociative->view() && m_statements->isEditing())
            m_statements->cancel();
        else if (watched == ehAnsStatement->view() && m_associations->isEditing())
            m_associations->cancel();
    }
    return QWidget::eventFilter(watched, e);
}
