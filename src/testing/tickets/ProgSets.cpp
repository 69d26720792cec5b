/*
 * Builds the program query and its grid and makes the grid the first pane of a vertical splitter.
 * The dataset is returned unopened, so the caller can attach its own detail dataset and add the
 * lower pane before opening it.
 */
#include "testing/tickets/ProgSets.h"

#include "common/frame/FormKit.h"
#include "data/Dataset.h"
#include "widgets/DataGrid.h"

#include <QSplitter>

ProgramsAbove makeProgramsAbove(QWidget *form, fb::Transaction *transaction, const QString &countSql,
                                const QString &countTitle)
{
    ProgramsAbove p;
    p.dstProg = new Dataset(form);
    p.dstProg->setObjectName(QStringLiteral("dstProg"));
    p.dstProg->setTransaction(transaction);
    // countSql is pasted in as a column expression, so it has to be a complete subquery in
    // parentheses and may use the alias p. Its result is named qCnt, which the QCNT column below
    // shows.
    p.dstProg->setSelectSql(QStringLiteral("Select p.ProgCode, p.ProgLevel, p.ProgNum, p.ProgName,\n  ") + countSql
                            + QStringLiteral(" as qCnt\nfrom Programm p"));
    p.dstProg->setKeyFields({QStringLiteral("PROGCODE"), QStringLiteral("PROGLEVEL")});
    p.dstProg->setReadOnly(true);

    p.Splitter1 = new QSplitter(Qt::Vertical, form);
    p.Splitter1->setObjectName(QStringLiteral("Splitter1"));
    p.Splitter1->setChildrenCollapsible(false);

    p.ehProgList = makeGrid(QStringLiteral("ehProgList"), p.Splitter1);
    p.ehProgList->addColumn(QStringLiteral("PROGCODE"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
    p.ehProgList->addColumn(QStringLiteral("PROGLEVEL"), QStringLiteral("Ур."), 40);
    p.ehProgList->addColumn(QStringLiteral("PROGNUM"), QStringLiteral("Номер"), 60).setVisible(false);
    p.ehProgList->addColumn(QStringLiteral("PROGNAME"), QStringLiteral("Программа"), 500);
    p.ehProgList->addColumn(QStringLiteral("QCNT"), countTitle, 90);
    p.ehProgList->setDataset(p.dstProg);
    p.Splitter1->addWidget(p.ehProgList);
    return p;
}
