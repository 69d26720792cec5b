#include "content/quest/Quest.h"

#include "widgets/DataGrid.h"
#include "widgets/DataNavigator.h"

#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

// Matching: the statements beside the associations, paired by their codes.
void TfmQuest::buildMatchPanel(QWidget *parent)
{
    pnlEquivalent = new QWidget(parent);
    pnlEquivalent->setObjectName(QStringLiteral("pnlEquivalent"));
    Splitter5 = new QSplitter(Qt::Horizontal, pnlEquivalent);
    Splitter5->setObjectName(QStringLiteral("Splitter5"));
    Splitter5->setChildrenCollapsible(false);
    ehAnsStatement = makeAnswerGrid("ehAnsStatement", dstAnsStatement, Splitter5);
    ehAnsStatement->addColumn(QStringLiteral("ANSCODE"), QStringLiteral("№ п/п"), 50).setReadOnly();
    ehAnsStatement->addColumn(QStringLiteral("CORRECT"), QStringLiteral("Код соотв."), 70);
    ehAnsStatement->addColumn(QStringLiteral("ANSTEXT"), QStringLiteral("Утверждение"), 300);
    ehAnsStatement->setDataset(dstAnsStatement);
    ehAnsAssociative = makeAnswerGrid("ehAnsAssociative", dstAnsAssociative, Splitter5);
    ehAnsAssociative->addColumn(QStringLiteral("ANSCODE"), QStringLiteral("№ п/п"), 50).setReadOnly();
    ehAnsAssociative->addColumn(QStringLiteral("CORRECT"), QStringLiteral("Код соотв."), 70);
    ehAnsAssociative->addColumn(QStringLiteral("ANSTEXT"), QStringLiteral("Ассоциация"), 300);
    ehAnsAssociative->setDataset(dstAnsAssociative);
    Splitter5->addWidget(ehAnsStatement);
    Splitter5->addWidget(ehAnsAssociative);
    Splitter5->installEventFilter(this);
    auto *equivalent = new QVBoxLayout(pnlEquivalent);
    equivalent->setContentsMargins(0, 0, 0, 0);
    equivalent->addWidget(Splitter5);
    // Entering one matching grid abandons the unposted row of the other.
    ehAnsStatement->view()->installEventFilter(this);
    ehAnsAssociative->view()->installEventFilter(this);
    ehAnsStatement->setNavigatorClickHandler([this](DataNavigator::Button) {
        if (dstAnsAssociative->isEditing())
            dstAnsAssociative->cancel();
        return false;
    });
    ehAnsAssociative->setNavigatorClickHandler([this](DataNavigator::Button) {
        if (dstAnsStatement->isEditing())
            dstAnsStatement->cancel();
        return false;
    });
}
