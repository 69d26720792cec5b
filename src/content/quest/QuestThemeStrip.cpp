/*
 * Puts two grids side by side in a splitter, the themes of dstTema on the left and the documents
 * of dstTemaDoc on the right. Their footers count the rows and add up QCNT. Nothing here ties the
 * documents to the current theme; this code just shows what dstTemaDoc holds.
 */
#include "content/quest/Quest.h"

#include "common/frame/FormKit.h"
#include "widgets/DataGrid.h"

#include <QSplitter>

// Every theme beside the documents of the current theme, each with its question count.
void TfmQuest::buildThemeStrip(QWidget *parent)
{
    Splitter1 = new QSplitter(Qt::Horizontal, parent);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    ehTemaList = makeGrid(QStringLiteral("ehTemaList"), Splitter1);
    ehTemaList->addColumn(QStringLiteral("TEMACODE"), QStringLiteral("Код"), 50).setFooter(GridColumn::Footer::Count);
    ehTemaList->addColumn(QStringLiteral("TEMALEVEL"), QStringLiteral("Ур."), 35);
    ehTemaList->addColumn(QStringLiteral("TEMANAME"), QStringLiteral("Тема"), 250);
    ehTemaList->addColumn(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 60).setFooter(GridColumn::Footer::Sum);
    ehTemaList->setDataset(dstTema);
    ehDocList = makeGrid(QStringLiteral("ehDocList"), Splitter1);
    ehDocList->addColumn(QStringLiteral("DOCCODE"), QStringLiteral("Код"), 50).setFooter(GridColumn::Footer::Count);
    ehDocList->addColumn(QStringLiteral("DOCLEVEL"), QStringLiteral("Ур."), 35);
    ehDocList->addColumn(QStringLiteral("DOCNAME"), QStringLiteral("Документ"), 250);
    ehDocList->addColumn(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 60).setFooter(GridColumn::Footer::Sum);
    ehDocList->setDataset(dstTemaDoc);
    // The order of these two calls sets which grid is on the left.
    Splitter1->addWidget(ehTemaList);
    Splitter1->addWidget(ehDocList);
    // QSplitter shares out its real width in proportion to these numbers, about 48 to 52 percent.
    Splitter1->setSizes({480, 520});
}
