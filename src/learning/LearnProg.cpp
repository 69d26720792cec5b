/*
 * Leads from a training program through its themes and their documents to single questions, using
 * four read-only datasets, each the master of the next. The program's code and level come from the
 * shared choice when the first dataset opens, and its current row writes them back. A move in an
 * upper list gives the list below new parameters, down to the question, which followQuestion then
 * takes up. The constructor wires hooks, masters and grids first and opens the datasets last.
 */
#include "learning/LearnProg.h"

#include "common/frame/FormKit.h"
#include "data/Dataset.h"
#include "learning/StudyChoice.h"
#include "learning/dmMain.h"
#include "widgets/DataGrid.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

// A QPointer turns null by itself once the form is destroyed, so a null test is enough before
// using it.
QPointer<TfmLearnProg> fmLearnProg;

namespace {

// Every level carries the program's code and level, so the next level takes them from its master.
const QString ProgListSql =
    QStringLiteral("select p.ProgCode, p.ProgNum, p.ProgName, p.ProgLevel,\n"
                   "  (select count(*) from QuestProg qp\n"
                   "   join Quest q on q.SysQuestCode = qp.SysQuestCode and q.SysQuestLevel = qp.SysQuestLevel\n"
                   "   where qp.ProgCode = p.ProgCode and qp.ProgLevel = p.ProgLevel) as qCnt\n"
                   "from Programm p\n"
                   "where p.ProgCode = :ProgCode and p.ProgLevel = :ProgLevel\n"
                   "order by p.ProgNum");

// A theme appears only through questions linked to the program, so no row has a zero count. With
// three linked questions in one theme and two in another, the result is two rows with qCnt 3 and
// 2.
const QString ProgTemaSql =
    QStringLiteral("select t.TemaCode, t.TemaLevel, t.TemaName, p.ProgCode, p.ProgLevel, count(*) as qCnt\n"
                   "from Programm p\n"
                   "join QuestProg qp on qp.ProgCode = p.ProgCode and qp.ProgLevel = p.ProgLevel\n"
                   "join Quest q on q.SysQuestCode = qp.SysQuestCode and q.SysQuestLevel = qp.SysQuestLevel\n"
                   "join Tema t on t.TemaCode = q.TemaCode and t.TemaLevel = q.TemaLevel\n"
                   "where p.ProgCode = :ProgCode and p.ProgLevel = :ProgLevel\n"
                   "group by t.TemaCode, t.TemaLevel, t.TemaName, p.ProgCode, p.ProgLevel");

// Only documents linked to the theme, and of those only the ones holding questions of the program.
const QString SqlTemaDoc =
    QStringLiteral("select d.DocCode, d.DocLevel, d.DocName, td.TemaCode, td.TemaLevel, p.ProgCode, p.ProgLevel,\n"
                   "  count(*) as qCnt\n"
                   "from Programm p\n"
                   "join TemaDoc td on td.TemaCode = :TemaCode and td.TemaLevel = :TemaLevel\n"
                   "join Doc d on d.DocCode = td.DocCode and d.DocLevel = td.DocLevel\n"
                   "join Quest q on q.TemaCode = td.TemaCode and q.TemaLevel = td.TemaLevel\n"
                   "  and q.DocCode = td.DocCode and q.DocLevel = td.DocLevel\n"
                   "join QuestProg qp on qp.ProgCode = p.ProgCode and qp.ProgLevel = p.ProgLevel\n"
                   "  and qp.SysQuestCode = q.SysQuestCode and qp.SysQuestLevel = q.SysQuestLevel\n"
                   "where p.ProgCode = :ProgCode and p.ProgLevel = :ProgLevel\n"
                   "group by d.DocCode, d.DocLevel, d.DocName, td.TemaCode, td.TemaLevel, p.ProgCode, p.ProgLevel\n"
                   "order by d.DocCode");

// The test through exists keeps the columns to those of Quest and gives a question once, however
// many link rows match. All six parameters are columns of SqlTemaDoc, the master's query, and must
// keep the same names there.
const QString SqlProgQuest =
    QStringLiteral("select * from Quest q\n"
                   "where q.TemaCode = :TemaCode and q.TemaLevel = :TemaLevel\n"
                   "  and q.DocCode = :DocCode and q.DocLevel = :DocLevel\n"
                   "  and exists (select 1 from QuestProg qp\n"
                   "    where qp.ProgCode = :ProgCode and qp.ProgLevel = :ProgLevel\n"
                   "      and qp.SysQuestCode = q.SysQuestCode and qp.SysQuestLevel = q.SysQuestLevel)\n"
                   "order by q.RazdCode, q.GlavaCode, q.ParaCode, q.QuestCode");

// Adds the question count column, headed by what, with its total in the footer. The row count
// beside it is set by the callers on their code column.
void countAndSum(DataGrid *grid, const QString &what)
{
    grid->addColumn(QStringLiteral("QCNT"), what, 70).setFooter(GridColumn::Footer::Sum);
}

} // namespace

// Keeps a reference to choice in two hooks, so choice must outlive the form's datasets.
TfmLearnProg::TfmLearnProg(fb::Transaction *transaction, StudyChoice &choice, QWidget *owner) : StudyForm(owner)
{
    setObjectName(QStringLiteral("fmLearnProg"));
    setWindowTitle(QStringLiteral("Обучение по программам"));
    resize(900, 700);

    dstProg = readOnlyDataset("dstProg", transaction, ProgListSql,
                              {QStringLiteral("PROGCODE"), QStringLiteral("PROGLEVEL")}, this);
    // The values are read from choice at opening, not when the hook is set, so a program chosen in
    // between is the one shown.
    dstProg->setHook(Dataset::BeforeOpen, [&choice](Dataset &ds) {
        ds.setParam(QStringLiteral("ProgCode"), choice.CurProgCode);
        ds.setParam(QStringLiteral("ProgLevel"), choice.CurProgLevel);
    });
    // An empty result leaves the choice as it was instead of overwriting it with zeros. Only code
    // and level are written back, not the name.
    dstProg->setHook(Dataset::AfterScroll, [&choice](Dataset &ds) {
        if (ds.isEmpty())
            return;
        choice.CurProgCode = ds.value(QStringLiteral("PROGCODE")).toInt();
        choice.CurProgLevel = ds.value(QStringLiteral("PROGLEVEL")).toInt();
    });
    dstTema = readOnlyDataset("dstTema", transaction, ProgTemaSql,
                              {QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL")}, this);
    // The master's current row supplies the parameters of the same name, here ProgCode and
    // ProgLevel.
    dstTema->setMaster(dstProg);
    dstTemaDoc = readOnlyDataset("dstTemaDoc", transaction, SqlTemaDoc,
                                 {QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")}, this);
    dstTemaDoc->setMaster(dstTema);
    dstProgQuest = readOnlyDataset("dstProgQuest", transaction, SqlProgQuest,
                                   {QStringLiteral("SYSQUESTCODE"), QStringLiteral("SYSQUESTLEVEL")}, this);
    dstProgQuest->setMaster(dstTemaDoc);
    // The pictures are read when one is shown, not with every row.
    dstProgQuest->setDeferBlobs(true);

    auto *pnProg = new QWidget(this);
    pnProg->setObjectName(QStringLiteral("pnProg"));
    auto *progRow = new QHBoxLayout(pnProg);
    progRow->addWidget(new QLabel(QStringLiteral("Программа:"), pnProg));
    lbProg = new QLabel(pnProg);
    lbProg->setObjectName(QStringLiteral("lbProg"));
    // Plain text shows a name containing < or & as it is written; QLabel could otherwise take it
    // for rich text.
    lbProg->setTextFormat(Qt::PlainText);
    lbProg->setText(choice.CurProgName);
    progRow->addWidget(lbProg, 1);

    // Two nested splitters give three panes: themes on top, and below them Splitter3 with
    // documents over questions.
    Splitter2 = new QSplitter(Qt::Vertical, this);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    ehTemaList = makeGrid(QStringLiteral("ehTemaList"), Splitter2);
    ehTemaList->addColumn(QStringLiteral("TEMACODE"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
    ehTemaList->addColumn(QStringLiteral("TEMALEVEL"), QStringLiteral("Ур."), 40);
    ehTemaList->addColumn(QStringLiteral("TEMANAME"), QStringLiteral("Тема"), 500);
    countAndSum(ehTemaList, QStringLiteral("Заданий"));
    ehTemaList->setSearchPanelVisible(true);
    ehTemaList->setDataset(dstTema);

    Splitter3 = new QSplitter(Qt::Vertical, Splitter2);
    Splitter3->setObjectName(QStringLiteral("Splitter3"));
    ehDocList = makeGrid(QStringLiteral("ehDocList"), Splitter3);
    ehDocList->addColumn(QStringLiteral("DOCCODE"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
    ehDocList->addColumn(QStringLiteral("DOCLEVEL"), QStringLiteral("Ур."), 40);
    ehDocList->addColumn(QStringLiteral("DOCNAME"), QStringLiteral("Документ"), 500);
    // This total can be lower than the theme's own count. A question whose document is not linked
    // to the theme in TemaDoc is counted there but not here: of 10 questions with 3 such, the
    // documents add up to 7.
    countAndSum(ehDocList, QStringLiteral("Заданий"));
    ehDocList->setSearchPanelVisible(true);
    ehDocList->setDataset(dstTemaDoc);

    // ehQuestList and pnBottom belong to StudyForm and are used here only after this call, so keep
    // it ahead of the layout code.
    buildQuestions(dstProgQuest);
    ehQuestList->setParent(Splitter3);

    // The children already have their splitters as parents; adding them in this order fixes which
    // pane is above which.
    Splitter2->addWidget(ehTemaList);
    Splitter2->addWidget(Splitter3);
    Splitter3->addWidget(ehDocList);
    Splitter3->addWidget(ehQuestList);
    // The sizes act as weights when they do not add up to the real height: themes get 150 parts of
    // 650, a little under a quarter.
    Splitter2->setSizes({150, 500});
    Splitter3->setSizes({250, 250});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnProg);
    layout->addWidget(Splitter2, 1);
    layout->addWidget(pnBottom);

    // The study keeps its splitters as the 2nd and 3rd positions: there is no first one.
    keepLayouts({ehTemaList, ehDocList, ehQuestList}, {nullptr, Splitter2, Splitter3});
    // Details stand before their masters, the reverse of the opening order below.
    keepDatasets({dstProgQuest, dstTemaDoc, dstTema, dstProg});

    // dsProgQuestDataChange: the opening and every move to another question.
    connect(dstProgQuest, &Dataset::dataChange, this, [this](const QString &field) {
        // A change that names a single field is not a move to another question and is passed over.
        if (field.isEmpty())
            followQuestion(Order::DocumentFirst);
    });

    // Masters open before details, because a detail needs its master's current row for its
    // parameters. The connection above is already in place, so the first question is followed as
    // well.
    for (Dataset *ds : {dstProg, dstTema, dstTemaDoc, dstProgQuest})
        ds->open();
}

TfmLearnProg::~TfmLearnProg() = default;
