/*
 * Builds a read-only list form over the PROGRAMM table, with the number of QuestProg rows for each
 * program. The constructor sets up the dataset, grid and buttons and opens the dataset at once in
 * the transaction it is given; the first show then seeks the row named by openOn(). What the
 * choose button does is left to the derived class.
 */
#include "common/lists/ProgramList.h"

#include "common/frame/FormKit.h"
#include "data/Dataset.h"
#include "widgets/DataGrid.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The subquery matches both code and level, so one code at two levels gets two separate counts,
// and a program without QuestProg rows shows 0.
const QString SqlProg = QStringLiteral(
    "select p.ProgCode, p.ProgNum, p.ProgName, p.ProgLevel,\n"
    "  (Select COUNT(*) from QuestProg where QuestProg.ProgCode= p.ProgCode AND QuestProg.ProgLevel=p.ProgLevel ) as qCnt\n"
    "from PROGRAMM p\n"
    "GROUP BY p.ProgCode, p.ProgNum, p.ProgName, p.ProgLevel\n"
    "ORDER BY p.ProgNum");

} // namespace

ProgramList::ProgramList(QWidget *owner, fb::Transaction *tr) : TBaseForm(owner)
{
    setObjectName(QStringLiteral("fmProgList"));
    setWindowTitle(QStringLiteral("Справочник программ обучения"));
    setMinimumSize(800, 600);

    dstProg = new Dataset(this);
    dstProg->setObjectName(QStringLiteral("dstProg"));
    dstProg->setTransaction(tr);
    dstProg->setSelectSql(SqlProg);
    dstProg->setKeyFields({QStringLiteral("PROGCODE"), QStringLiteral("PROGLEVEL")});
    dstProg->setReadOnly(true);

    ehProgList = makeGrid(QStringLiteral("ehProgList"), this);
    ehProgList->setReadOnly(true);
    ehProgList->addColumn(QStringLiteral("PROGCODE"), QStringLiteral("Код"), 60)
        .setReadOnly()
        .setFooter(GridColumn::Footer::Count);
    ehProgList->addColumn(QStringLiteral("PROGLEVEL"), QStringLiteral("Ур."), 40);
    ehProgList->addColumn(QStringLiteral("PROGNUM"), QStringLiteral("Номер"), 70);
    ehProgList->addColumn(QStringLiteral("PROGNAME"), QStringLiteral("Программа"), 450);
    ehProgList->addColumn(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 70);
    ehProgList->setDataset(dstProg);

    BottomBar bar(this);
    bSelect = bar.button("bSelect", QStringLiteral("Выбрать"), QStringLiteral("Выбрать текущую тему"));
    bExit = bar.end({bSelect});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ehProgList, 1);
    layout->addWidget(bar.panel);

    connect(bSelect, &QPushButton::clicked, this, [this] { bSelectClick(); });

    keepLayouts({ehProgList});
    keepDatasets({dstProg});
    dstProg->open();
}

ProgramList::~ProgramList() = default;

// openOn() is pure virtual, so it can be asked only once the derived object is complete, not in
// the constructor. For {12, 2} the row with code 12 and level 2 is sought.
void ProgramList::firstShow()
{
    const QPair<int, int> program = openOn();
    if (program.first > 0)
        dstProg->locate(QStringLiteral("PROGCODE;PROGLEVEL"), {program.first, program.second});
}
