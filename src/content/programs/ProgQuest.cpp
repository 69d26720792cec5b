/*
 * Moves questions into or out of one program through four stacked lists, where the current theme
 * selects the documents and the current document selects the questions. switchMode loads the
 * statements for add or remove mode and reopens the lists, while the focused grid and column set
 * CurScope, the reach of the next change. The Add and Remove buttons act on that scope: one
 * question goes through the data module's dstPQ, anything larger through a single statement in
 * runBulk. The lists read on IBTransaction1 and bulk changes are written on IBTransaction2, so a
 * change is committed before rereadLists shows its effect. On an error, failed drops the pending
 * work and reopens the lists.
 */
#include "content/programs/ProgQuest.h"

#include "app/Application.h"
#include "app/MessageBox.h"
#include "app/WaitCursor.h"
#include "common/frame/FormKit.h"
#include "content/ProgTasks.h"
#include "content/dmMain.h"
#include "content/print/ProgQuestPrint.h"
#include "content/programs/ProgForms.h"
#include "content/quest/QuestSearch.h"
#include "content/quest/ViewAllAns.h"
#include "data/Dataset.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "report/Report.h"
#include "report/ReportPreview.h"
#include "widgets/DataGrid.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

// QPointer turns null by itself when the form is destroyed, so the global does not dangle after
// the window is gone.
QPointer<TfmProgQuest> fmProgQuest;

namespace {

// Each mode has its own statements, [0] remove mode and [1] add mode: a question q is a member
// of program :ProgCode, :ProgLevel when its QuestProg row EXISTS; the add mode lists those for
// which it does NOT EXIST.
//
// Every QuestProg row has its question (a key with cascade), so the program's members are counted
// on QuestProg alone instead of one lookup for every question of the base.
constexpr const char *kProgRemove =
    "select p.ProgCode, p.ProgLevel, p.ProgNum, p.ProgName, (select count(*) from QuestProg qp"
    " where qp.ProgCode = p.ProgCode AND qp.ProgLevel = p.ProgLevel) as qCnt from Programm p"
    " where p.ProgCode = :ProgCode AND p.ProgLevel = :ProgLevel ORDER BY p.ProgNum";
// The questions still outside the program are the whole base less its members: with 500 questions
// and 120 members the count is 380. This needs no NOT EXISTS test per question, and it holds
// because a question has at most one row per program.
constexpr const char *kProgAdd =
    "select p.ProgCode, p.ProgLevel, p.ProgNum, p.ProgName, (select count(*) from Quest) - (select count(*)"
    " from QuestProg qp where qp.ProgCode = p.ProgCode AND qp.ProgLevel = p.ProgLevel) as qCnt from Programm p"
    " where p.ProgCode = :ProgCode AND p.ProgLevel = :ProgLevel ORDER BY p.ProgNum";

// The inner join to Quest drops a theme without a matching question, so every listed theme counts
// at least 1. ProgCode and ProgLevel are selected into the row because the document statement has
// parameters of the same names and takes them from its master, this list.
constexpr const char *kTemaRemove =
    "select t.TemaCode, t.TemaLevel, t.TemaName, p.ProgCode, p.ProgLevel, count(*) as qCnt from Tema t"
    " join Programm p on p.ProgCode = :ProgCode AND p.ProgLevel = :ProgLevel"
    " join Quest q on q.TemaCode = t.TemaCode AND q.TemaLevel = t.TemaLevel"
    " where EXISTS (select * from QuestProg qp"
    " where qp.ProgCode = p.ProgCode AND qp.ProgLevel = p.ProgLevel AND qp.SysQuestCode = q.SysQuestCode"
    " AND qp.SysQuestLevel = q.SysQuestLevel)"
    " group by t.TemaCode, t.TemaLevel, t.TemaName, p.ProgCode, p.ProgLevel order by t.TemaCode, t.TemaLevel";
// A theme whose questions are all in the program already gives no rows here, so it disappears from
// the list in add mode instead of showing 0.
constexpr const char *kTemaAdd =
    "select t.TemaCode, t.TemaLevel, t.TemaName, p.ProgCode, p.ProgLevel, count(*) as qCnt from Tema t"
    " join Programm p on p.ProgCode = :ProgCode AND p.ProgLevel = :ProgLevel"
    " join Quest q on q.TemaCode = t.TemaCode AND q.TemaLevel = t.TemaLevel"
    " where NOT EXISTS (select * from QuestProg qp"
    " where qp.ProgCode = p.ProgCode AND qp.ProgLevel = p.ProgLevel AND qp.SysQuestCode = q.SysQuestCode"
    " AND qp.SysQuestLevel = q.SysQuestLevel)"
    " group by t.TemaCode, t.TemaLevel, t.TemaName, p.ProgCode, p.ProgLevel order by t.TemaCode, t.TemaLevel";
// The current row again; its count is the sum of its documents' (each question hangs on a link of
// its theme), read with them, so the theme's questions are gone through once.
constexpr const char *kTemaRefresh = "select t.TemaCode, t.TemaLevel, t.TemaName, p.ProgCode, p.ProgLevel from Tema t"
                                     " join Programm p on p.ProgCode = :ProgCode AND p.ProgLevel = :ProgLevel"
                                     " where t.TemaCode = :TemaCode AND t.TemaLevel = :TemaLevel";

// Counted per document before the names are joined: the engine groups along the theme's index
// instead of sorting every question with its document's name.
constexpr const char *kDocRemove =
    "select d.DocCode, d.DocLevel, d.DocName, td.TemaCode, td.TemaLevel, p.ProgCode, p.ProgLevel, c.qCnt"
    " from (select q.DocCode, q.DocLevel, count(*) as qCnt from Quest q"
    "   where q.TemaCode = :TemaCode AND q.TemaLevel = :TemaLevel AND EXISTS (select * from QuestProg qp"
    " where qp.ProgCode = :ProgCode AND qp.ProgLevel = :ProgLevel AND qp.SysQuestCode = q.SysQuestCode"
    " AND qp.SysQuestLevel = q.SysQuestLevel)   group by q.DocCode, q.DocLevel) c"
    " join TemaDoc td on td.TemaCode = :TemaCode AND td.TemaLevel = :TemaLevel AND td.DocCode = c.DocCode"
    "   AND td.DocLevel = c.DocLevel join Doc d on d.DocCode = td.DocCode AND d.DocLevel = td.DocLevel"
    " join Programm p on p.ProgCode = :ProgCode AND p.ProgLevel = :ProgLevel order by d.DocCode, d.DocLevel";
// Takes the same parameters and returns the same columns as the remove statement, so the grid, the
// key fields and the link to the question list work unchanged when the mode is switched.
constexpr const char *kDocAdd =
    "select d.DocCode, d.DocLevel, d.DocName, td.TemaCode, td.TemaLevel, p.ProgCode, p.ProgLevel, c.qCnt"
    " from (select q.DocCode, q.DocLevel, count(*) as qCnt from Quest q"
    "   where q.TemaCode = :TemaCode AND q.TemaLevel = :TemaLevel AND NOT EXISTS (select * from QuestProg qp"
    " where qp.ProgCode = :ProgCode AND qp.ProgLevel = :ProgLevel AND qp.SysQuestCode = q.SysQuestCode"
    " AND qp.SysQuestLevel = q.SysQuestLevel)   group by q.DocCode, q.DocLevel) c"
    " join TemaDoc td on td.TemaCode = :TemaCode AND td.TemaLevel = :TemaLevel AND td.DocCode = c.DocCode"
    "   AND td.DocLevel = c.DocLevel join Doc d on d.DocCode = td.DocCode AND d.DocLevel = td.DocLevel"
    " join Programm p on p.ProgCode = :ProgCode AND p.ProgLevel = :ProgLevel order by d.DocCode, d.DocLevel";

// The parameters carry the names of columns in the current document row, which is why that row
// also holds the theme and program keys. The order of section, chapter, paragraph and question
// keeps a section's questions together on screen.
constexpr const char *kQuestRemove =
    "select q.SysQuestCode, q.SysQuestLevel, q.TemaCode, q.TemaLevel, q.DocCode, q.DocLevel, q.RazdCode,"
    " q.GlavaCode, q.ParaCode, q.QuestCode, q.QuestType, q.QuestText, q.HelpFile, q.PictFile, q.PictComment,"
    " q.PictBody from Quest q"
    " where q.TemaCode = :TemaCode AND q.TemaLevel = :TemaLevel AND q.DocCode = :DocCode"
    " AND q.DocLevel = :DocLevel AND EXISTS (select * from QuestProg qp"
    " where qp.ProgCode = :ProgCode AND qp.ProgLevel = :ProgLevel AND qp.SysQuestCode = q.SysQuestCode"
    " AND qp.SysQuestLevel = q.SysQuestLevel) ORDER BY q.RazdCode, q.GlavaCode, q.ParaCode, q.QuestCode";
// The column list has to stay equal to that of the remove statement and of kQuestRefresh: one set
// of grid columns shows the rows of all three.
constexpr const char *kQuestAdd =
    "select q.SysQuestCode, q.SysQuestLevel, q.TemaCode, q.TemaLevel, q.DocCode, q.DocLevel, q.RazdCode,"
    " q.GlavaCode, q.ParaCode, q.QuestCode, q.QuestType, q.QuestText, q.HelpFile, q.PictFile, q.PictComment,"
    " q.PictBody from Quest q"
    " where q.TemaCode = :TemaCode AND q.TemaLevel = :TemaLevel AND q.DocCode = :DocCode"
    " AND q.DocLevel = :DocLevel AND NOT EXISTS (select * from QuestProg qp"
    " where qp.ProgCode = :ProgCode AND qp.ProgLevel = :ProgLevel AND qp.SysQuestCode = q.SysQuestCode"
    " AND qp.SysQuestLevel = q.SysQuestLevel) ORDER BY q.RazdCode, q.GlavaCode, q.ParaCode, q.QuestCode";
// Reads the row by the question's own key with no membership test, so one text serves both modes
// and still finds the question after its membership has changed.
constexpr const char *kQuestRefresh =
    "select q.SysQuestCode, q.SysQuestLevel, q.TemaCode, q.TemaLevel, q.DocCode, q.DocLevel, q.RazdCode,"
    " q.GlavaCode, q.ParaCode, q.QuestCode, q.QuestType, q.QuestText, q.HelpFile, q.PictFile, q.PictComment,"
    " q.PictBody from Quest q where q.SysQuestCode = :SysQuestCode AND q.SysQuestLevel = :SysQuestLevel";

// A bulk change is one statement over the questions it reaches: the pair's, and of a section or a
// chapter of it, or the whole theme's (each question's pair is linked to the theme by key).
constexpr const char *kInsertPair =
    "insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel)"
    " select p.ProgCode, p.ProgLevel, q.SysQuestCode, q.SysQuestLevel from Quest q"
    " join Programm p on p.ProgCode = :ProgCode AND p.ProgLevel = :ProgLevel"
    " where q.TemaCode = :TemaCode AND q.TemaLevel = :TemaLevel AND q.DocCode = :DocCode"
    " AND q.DocLevel = :DocLevel AND NOT EXISTS (select * from QuestProg qp"
    " where qp.ProgCode = p.ProgCode AND qp.ProgLevel = p.ProgLevel AND qp.SysQuestCode = q.SysQuestCode"
    " AND qp.SysQuestLevel = q.SysQuestLevel)";
// Has no DocCode or DocLevel parameter, and runBulk asks hasParam before it sets them. NOT EXISTS
// leaves out questions that are members already, so a theme that is partly included is completed
// without duplicate keys.
constexpr const char *kInsertTema =
    "insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel)"
    " select p.ProgCode, p.ProgLevel, q.SysQuestCode, q.SysQuestLevel from Quest q"
    " join Programm p on p.ProgCode = :ProgCode AND p.ProgLevel = :ProgLevel"
    " where q.TemaCode = :TemaCode AND q.TemaLevel = :TemaLevel AND NOT EXISTS (select * from QuestProg qp"
    " where qp.ProgCode = p.ProgCode AND qp.ProgLevel = p.ProgLevel AND qp.SysQuestCode = q.SysQuestCode"
    " AND qp.SysQuestLevel = q.SysQuestLevel)";
// The section is that of the current question, which runBulk reads when the statement runs.
constexpr const char *kInsertRazd =
    "insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel)"
    " select p.ProgCode, p.ProgLevel, q.SysQuestCode, q.SysQuestLevel from Quest q"
    " join Programm p on p.ProgCode = :ProgCode AND p.ProgLevel = :ProgLevel"
    " where q.TemaCode = :TemaCode AND q.TemaLevel = :TemaLevel AND q.DocCode = :DocCode"
    " AND q.DocLevel = :DocLevel AND q.RazdCode = :RazdCode AND NOT EXISTS (select * from QuestProg qp"
    " where qp.ProgCode = p.ProgCode AND qp.ProgLevel = p.ProgLevel AND qp.SysQuestCode = q.SysQuestCode"
    " AND qp.SysQuestLevel = q.SysQuestLevel)";
// A chapter is matched together with its section: adding chapter 2 of section 1 leaves chapter 2
// of section 3 alone.
constexpr const char *kInsertGlava =
    "insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel)"
    " select p.ProgCode, p.ProgLevel, q.SysQuestCode, q.SysQuestLevel from Quest q"
    " join Programm p on p.ProgCode = :ProgCode AND p.ProgLevel = :ProgLevel"
    " where q.TemaCode = :TemaCode AND q.TemaLevel = :TemaLevel AND q.DocCode = :DocCode"
    " AND q.DocLevel = :DocLevel AND q.RazdCode = :RazdCode AND q.GlavaCode = :GlavaCode"
    " AND NOT EXISTS (select * from QuestProg qp"
    " where qp.ProgCode = p.ProgCode AND qp.ProgLevel = p.ProgLevel AND qp.SysQuestCode = q.SysQuestCode"
    " AND qp.SysQuestLevel = q.SysQuestLevel)";
// Only the membership rows in QuestProg are deleted. Quest is read just to test where a question
// belongs, and the questions themselves stay in the base.
constexpr const char *kDeletePair =
    "delete from QuestProg qp where qp.ProgCode = :ProgCode AND qp.ProgLevel = :ProgLevel AND EXISTS (select *"
    " from Quest q"
    " where q.SysQuestCode = qp.SysQuestCode AND q.SysQuestLevel = qp.SysQuestLevel"
    " AND q.TemaCode = :TemaCode AND q.TemaLevel = :TemaLevel AND q.DocCode = :DocCode"
    " AND q.DocLevel = :DocLevel)";
// Reaches every document of the theme, since no document is tested. It removes memberships of this
// one program only; the same questions stay in other programs.
constexpr const char *kDeleteTema =
    "delete from QuestProg qp where qp.ProgCode = :ProgCode AND qp.ProgLevel = :ProgLevel AND EXISTS (select *"
    " from Quest q"
    " where q.SysQuestCode = qp.SysQuestCode AND q.SysQuestLevel = qp.SysQuestLevel"
    " AND q.TemaCode = :TemaCode AND q.TemaLevel = :TemaLevel)";
// The document is tested along with the section, because the same section code can occur in other
// documents of the theme.
constexpr const char *kDeleteRazd =
    "delete from QuestProg qp where qp.ProgCode = :ProgCode AND qp.ProgLevel = :ProgLevel AND EXISTS (select *"
    " from Quest q"
    " where q.SysQuestCode = qp.SysQuestCode AND q.SysQuestLevel = qp.SysQuestLevel"
    " AND q.TemaCode = :TemaCode AND q.TemaLevel = :TemaLevel AND q.DocCode = :DocCode"
    " AND q.DocLevel = :DocLevel AND q.RazdCode = :RazdCode)";
// The narrowest of the four deletions: theme, document, section and chapter must all match.
constexpr const char *kDeleteGlava =
    "delete from QuestProg qp where qp.ProgCode = :ProgCode AND qp.ProgLevel = :ProgLevel AND EXISTS (select *"
    " from Quest q"
    " where q.SysQuestCode = qp.SysQuestCode AND q.SysQuestLevel = qp.SysQuestLevel"
    " AND q.TemaCode = :TemaCode AND q.TemaLevel = :TemaLevel AND q.DocCode = :DocCode"
    " AND q.DocLevel = :DocLevel AND q.RazdCode = :RazdCode AND q.GlavaCode = :GlavaCode)";

// This and the three arrays below are indexed by the mode, 0 for remove and 1 for add, as
// switchMode computes it. The order of the two entries must be the same in all four, or the lists
// would mix members with non-members.
constexpr const char *kProgSelect[] = {kProgRemove, kProgAdd};
constexpr const char *kTemaSelect[] = {kTemaRemove, kTemaAdd};
constexpr const char *kDocSelect[] = {kDocRemove, kDocAdd};
constexpr const char *kQuestSelect[] = {kQuestRemove, kQuestAdd};
// By scope: [0] document, [1] theme, [2] section, [3] chapter.
constexpr const char *kBulkInsert[] = {kInsertPair, kInsertTema, kInsertRazd, kInsertGlava};
// Must keep the order of kBulkInsert, since both are indexed by scope - 2: scope 4, a section,
// takes entry 2, the statement with RazdCode.
constexpr const char *kBulkDelete[] = {kDeletePair, kDeleteTema, kDeleteRazd, kDeleteGlava};
// Lists every document linked to a theme, whether or not the program has questions from it.
// removeBulk reads DocCode and DocLevel as columns 0 and 1, so these two must stay first in the
// select.
const char *const kTemaDocTmp =
    "select td.DocCode, td.DocLevel, d.DocName, td.TemaCode, td.TemaLevel from TemaDoc td"
    " join Doc d on d.DocCode = td.DocCode AND d.DocLevel = td.DocLevel"
    " where td.TemaCode = :TemaCode AND td.TemaLevel = :TemaLevel order by td.DocCode, td.DocLevel";

// Indexed by CurScope: 0 nothing, 1 one question, 2 document, 3 theme, 4 section, 5 chapter. The
// words stand in the genitive or plural because they continue the caption of the button before the
// label.
const QString kTypeCaptions[] = {QString(),
                                 QStringLiteral("задания"),
                                 QStringLiteral("документа"),
                                 QStringLiteral("темы"),
                                 QStringLiteral("раздела"),
                                 QStringLiteral("главы")};

// The literals are decoded as UTF-8, so a statement may hold non-ASCII text.
QString sql(const char *text)
{
    return QString::fromUtf8(text);
}

// Finds a column by its field name, ignoring case, and returns a pointer into the grid, or nullptr
// when there is none. setTitles uses the result directly, so the columns it names have to exist in
// the three upper grids.
GridColumn *columnOf(DataGrid *grid, const char *field)
{
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->column(i).key().compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            return &grid->column(i);
    return nullptr;
}

// Scope of a column of the question grid: section, chapter, else one question.
int questScope(DataGrid *grid, int column)
{
    // A column of -1, as when the grid has no current cell, leaves the name empty and so means one
    // question. The names are compared in upper case here, unlike in columnOf.
    const QString field = column >= 0 && column < grid->columnCount() ? grid->column(column).key() : QString();
    return field == QLatin1String("RAZDCODE") ? 4 : field == QLatin1String("GLAVACODE") ? 5 : 1;
}

// Brings a remembered record number back into a list that may have become shorter. With 10 rows,
// 12 becomes 10 and 0 becomes 1; for an empty or closed list the result is 0, as no row can be
// current.
int clampRec(Dataset *ds, int rec)
{
    const int n = ds->isActive() ? ds->recordCount() : 0;
    return qBound(n > 0 ? 1 : 0, rec, n);
}

} // namespace

// The order of the steps matters: the grids attach to the datasets, the layout needs the splitter
// and the bottom panel, and the connections need all the widgets. setUpEditMode comes last because
// it opens the lists and touches nearly everything made before.
TfmProgQuest::TfmProgQuest(Tdm &dataModule, ContentChoice &choice, QWidget *owner)
    : TBaseForm(owner), m_dm(dataModule), m_choice(choice)
{
    setObjectName(QStringLiteral("fmProgQuest"));
    setWindowTitle(QStringLiteral("Добавление/исключение заданий из программы"));
    setMinimumSize(1024, 768);
    resize(1024, 768);

    setUpDatasets();
    setUpGrids();
    setUpBottomBar();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(pnBottom);

    setUpConnections();

    keepLayouts({ehProgList, ehTemaList, ehDocList, ehQuestList}, {Splitter1, Splitter2, Splitter3});
    keepDatasets({dstProgQuest, dstTemaDoc, dstTema, dstProg});

    setUpEditMode();
}

void TfmProgQuest::setUpDatasets()
{
    // The four visible lists share IBTransaction1. The second transaction carries the bulk
    // changes, so committing or dropping them does not end the one the lists are read in.
    fb::Transaction *tr1 = m_dm.IBTransaction1;
    fb::Transaction *tr2 = m_dm.IBTransaction2;
    // The select texts stay empty here, since they depend on the mode; switchMode sets them before
    // the first open.
    dstProg = readOnlyList("dstProg", QString(), tr1, nullptr, this);
    dstProg->setKeyFields({QStringLiteral("PROGCODE"), QStringLiteral("PROGLEVEL")});
    dstProg->setHook(Dataset::BeforeOpen, [this](Dataset &ds) {
        ds.setParam(QStringLiteral("ProgCode"), m_choice.CurProgCode);
        ds.setParam(QStringLiteral("ProgLevel"), m_choice.CurProgLevel);
    });
    // The theme list takes the program from the choice, so re-reading the program's count leaves
    // it where it is.
    dstTema = readOnlyList("dstTema", QString(), tr1, nullptr, this);
    dstTema->setKeyFields({QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL")});
    dstTema->setRefreshSql(sql(kTemaRefresh));
    dstTema->setHook(Dataset::BeforeOpen, [this](Dataset &ds) {
        ds.setParam(QStringLiteral("ProgCode"), m_choice.CurProgCode);
        ds.setParam(QStringLiteral("ProgLevel"), m_choice.CurProgLevel);
    });
    dstTemaDoc = readOnlyList("dstTemaDoc", QString(), tr1, nullptr, this);
    dstTemaDoc->setKeyFields({QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")});
    // No hook fills the parameters of this list: the program and theme keys come from the current
    // theme row. The question list hangs on the document row in the same way, so a move in an
    // upper list reads the lower ones again.
    dstTemaDoc->setMaster(dstTema);
    dstProgQuest = readOnlyList("dstProgQuest", QString(), tr1, nullptr, this);
    dstProgQuest->setKeyFields({QStringLiteral("SYSQUESTCODE"), QStringLiteral("SYSQUESTLEVEL")});
    dstProgQuest->setRefreshSql(sql(kQuestRefresh));
    dstProgQuest->setDeferBlobs(true);
    dstProgQuest->setMaster(dstTemaDoc);

    // Reads in the transaction of the bulk removal, so the documents are listed in the same
    // transaction that then deletes their template entries.
    dstTemaDocTmp = readOnlyList("dstTemaDocTmp", QString(), tr2, nullptr, this);
    dstTemaDocTmp->setSelectSql(sql(kTemaDocTmp));
}

void TfmProgQuest::setUpGrids()
{
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter2 = new QSplitter(Qt::Vertical, Splitter1);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter3 = new QSplitter(Qt::Vertical, Splitter2);
    Splitter3->setObjectName(QStringLiteral("Splitter3"));
    for (QSplitter *s : {Splitter1, Splitter2, Splitter3})
        s->setChildrenCollapsible(false);

    ehProgList = makeGrid(QStringLiteral("ehProgList"), Splitter1);
    setProgListColumns(ehProgList, QString(), QString());
    ehProgList->setDataset(dstProg);
    // Tag is the scope a grid stands for when it gets the focus, read in eventFilter. The program
    // grid has 0, which disables both change buttons: a whole program cannot be added or removed
    // in one go.
    ehProgList->setProperty("Tag", 0);

    ehTemaList = makeGrid(QStringLiteral("ehTemaList"), Splitter2);
    setCodeListColumns(ehTemaList, "TEMA", QString(), QString());
    ehTemaList->setDataset(dstTema);
    ehTemaList->setProperty("Tag", 3);

    ehDocList = makeGrid(QStringLiteral("ehDocList"), Splitter3);
    setCodeListColumns(ehDocList, "DOC", QString(), QString());
    ehDocList->setDataset(dstTemaDoc);
    ehDocList->setProperty("Tag", 2);

    ehQuestList = makeGrid(QStringLiteral("ehQuestList"), Splitter3);
    setQuestColumns(ehQuestList, dstProgQuest, this);
    // The value 1 is only nominal for this grid, as eventFilter works its scope out from the
    // current column.
    ehQuestList->setProperty("Tag", 1);

    // The inner splitters were created as children of the outer ones before the grids existed.
    // Adding a widget that is already in a QSplitter moves it to the end, so these calls settle
    // the order from top to bottom: program, themes, documents, questions.
    Splitter1->addWidget(ehProgList);
    Splitter1->addWidget(Splitter2);
    Splitter2->addWidget(ehTemaList);
    Splitter2->addWidget(Splitter3);
    Splitter3->addWidget(ehDocList);
    Splitter3->addWidget(ehQuestList);
    Splitter1->setSizes({86, 600});
    Splitter2->setSizes({140, 458});
    Splitter3->setSizes({250, 197});
}

void TfmProgQuest::setUpBottomBar()
{
    BottomBar bar(this);
    pnBottom = bar.panel;
    pnBottom->setFixedHeight(58);
    // The search reads in the same transaction as the lists. It hands each found question to
    // locateFound, which moves the lists to it, so the lists must be open by the time a search
    // runs.
    pnlFind = new QuestSearch(m_dm.IBTransaction1, pnBottom);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    pnlFind->setProgram(m_choice.CurProgCode, m_choice.CurProgLevel);
    pnlFind->setCheck(QuestSearch::Check::EveryLocate);
    pnlFind->setLocate([this](Dataset &found) { return locateFound(found); });

    bAdd = bar.button("bAdd", QStringLiteral("Добавить"), QStringLiteral("Добавть задания в программу"));
    bDel = bar.button("bDel", QStringLiteral("Исключить"), QStringLiteral("Исключить задания из программы"));
    rbAdd =
        bar.button("rbAdd", QStringLiteral("Режим добавления"), QStringLiteral("Включить режим добавления заданий"));
    rbDel =
        bar.button("rbDel", QStringLiteral("Режим исключения"), QStringLiteral("Включить режим исключения заданий"));
    // The two mode buttons work as a switch: the one for the current mode is disabled by
    // switchMode, so only the other can be pressed.
    for (QPushButton *b : {rbAdd, rbDel})
        b->setFlat(true);
    lbTypeDoc = new QLabel(pnBottom);
    lbTypeDoc->setObjectName(QStringLiteral("lbTypeDoc"));
    bPrint = bar.button("bPrint", QStringLiteral("Печать"), QStringLiteral("Печать заданий по текущей теме"));
    cbAllAnsQuest = new QCheckBox(QStringLiteral("Все ответы"), pnBottom);
    cbAllAnsQuest->setObjectName(QStringLiteral("cbAllAnsQuest"));

    auto *modes = new QVBoxLayout;
    modes->setSpacing(0);
    modes->addWidget(rbAdd);
    modes->addWidget(rbDel);
    bar.row->addWidget(pnlFind);
    bar.row->addWidget(bAdd);
    bar.row->addWidget(bDel);
    bar.row->addLayout(modes);
    bar.row->addWidget(lbTypeDoc);
    bExit = bar.end({bPrint, cbAllAnsQuest});
}

void TfmProgQuest::setUpConnections()
{
    connect(rbAdd, &QPushButton::clicked, this, &TfmProgQuest::rbAddClick);
    connect(rbDel, &QPushButton::clicked, this, &TfmProgQuest::rbDelClick);
    connect(bAdd, &QPushButton::clicked, this, &TfmProgQuest::bAddClick);
    connect(bDel, &QPushButton::clicked, this, &TfmProgQuest::bDelClick);
    connect(bPrint, &QPushButton::clicked, this, &TfmProgQuest::bPrintClick);
    followAllAnswers(m_dm.IBTransaction5, m_choice, cbAllAnsQuest, dstProgQuest, this);
    // Printing depends on whether a question is listed, so all three ways in which the list can
    // change its content or its current row lead to updatePrint.
    connect(dstProgQuest, &Dataset::currentRowChanged, this, &TfmProgQuest::updatePrint);
    connect(dstProgQuest, &Dataset::reset, this, &TfmProgQuest::updatePrint);
    connect(dstProgQuest, &Dataset::rowsRemoved, this, &TfmProgQuest::updatePrint);
    // The filter sits on the inner table view because that is the widget eventFilter compares with
    // and whose focus decides the scope.
    for (DataGrid *g : {ehProgList, ehTemaList, ehDocList, ehQuestList})
        g->view()->installEventFilter(this);
    // Moving up or down within a column leaves the scope as it is. A column change skipped because
    // the focus was elsewhere is not lost: when the grid gets the focus, eventFilter computes the
    // scope from its current column.
    connect(ehQuestList->view()->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this](const QModelIndex &current) {
                // The scope follows the column only while the question grid is the one in use.
                if (!ehQuestList->view()->hasFocus())
                    return;
                setScope(questScope(ehQuestList, current.column()));
            });
}

// Opening: remove mode on the program's content, then the editability.
void TfmProgQuest::setUpEditMode()
{
    // Set before switchMode, whose setTitles reads it, and decided for good only below, once the
    // lists are open.
    m_editable = true;
    switchMode(false);
    // Editing needs both the request of the caller and a program level not below the current one:
    // with CurLevel 2, a program of level 2 or 3 can be edited and one of level 1 only viewed. The
    // result is written back to the choice.
    m_choice.EditMode = (m_choice.EditMode != 0 && m_choice.CurProgLevel >= moduleState.CurLevel) ? 1 : 0;
    m_editable = m_choice.EditMode != 0;
    // Has to follow switchMode, which shows bDel. Nothing shows it again later, because rbAddClick
    // and rbDelClick do not call switchMode for a form that is not editable. A viewed program thus
    // stays in remove mode, whose lists are its actual content.
    if (!m_editable) {
        setWindowTitle(QStringLiteral("Просмотр содержимого программы"));
        rbAdd->setEnabled(false);
        rbDel->setEnabled(false);
        bAdd->setVisible(false);
        bDel->setVisible(false);
        lbTypeDoc->setVisible(false);
        setTitles();
    }
}

TfmProgQuest::~TfmProgQuest() = default;

// The count heading must tell which questions are counted, since qCnt means members in remove mode
// and non-members in add mode. Runs at each switch of mode, and once more when the form turns out
// to be for viewing only.
void TfmProgQuest::setTitles()
{
    QString prog, count;
    QString tema = QStringLiteral("Из темы"), doc = QStringLiteral("Из документа");
    if (!m_editable) {
        prog = QStringLiteral("Программа");
        count = QStringLiteral("Заданий");
        tema = QStringLiteral("Тема");
        doc = QStringLiteral("Документ");
    } else if (m_add) {
        prog = QStringLiteral("Добавление заданий в программу:");
        count = QStringLiteral("Не включено заданий");
    } else {
        prog = QStringLiteral("Исключение заданий из программы:");
        count = QStringLiteral("Включено заданий");
    }
    columnOf(ehProgList, "PROGNAME")->setTitle(prog);
    columnOf(ehTemaList, "TEMANAME")->setTitle(tema);
    columnOf(ehDocList, "DOCNAME")->setTitle(doc);
    for (DataGrid *g : {ehProgList, ehTemaList, ehDocList})
        columnOf(g, "QCNT")->setTitle(count);
}

// Both buttons are set although only one is visible, so the state is already right after a switch
// of mode.
void TfmProgQuest::EnableScopeButtons()
{
    bAdd->setEnabled(CurScope != 0);
    bDel->setEnabled(CurScope != 0);
}

// The one place that changes CurScope, so the label and the buttons agree with it. qBound keeps
// the index inside the six captions.
void TfmProgQuest::setScope(int scope)
{
    CurScope = scope;
    lbTypeDoc->setText(kTypeCaptions[qBound(0, scope, 5)]);
    EnableScopeButtons();
}

bool TfmProgQuest::eventFilter(QObject *watched, QEvent *event)
{
    // Only the four grid views are compared, so the focus moving to a button keeps the last scope.
    // Otherwise pressing Add would lose the choice of what to add.
    if (event->type() == QEvent::FocusIn) {
        for (DataGrid *g : {ehProgList, ehTemaList, ehDocList, ehQuestList})
            if (watched == g->view()) {
                setScope(g == ehQuestList ? questScope(g, g->view()->currentIndex().column())
                                          : g->property("Tag").toInt());
            }
    }
    return TBaseForm::eventFilter(watched, event);
}

void TfmProgQuest::rbAddClick()
{
    if (m_editable)
        switchMode(true);
}

void TfmProgQuest::rbDelClick()
{
    if (m_editable)
        switchMode(false);
}

// Called once while the form is built and then by the two mode buttons. It keeps the user's theme
// and document across the switch where the new mode lists them too.
void TfmProgQuest::switchMode(bool add)
{
    app::WaitCursor wait;
    m_add = add;
    bAdd->setVisible(add);
    bDel->setVisible(!add);
    EnableScopeButtons();
    rbAdd->setEnabled(!add);
    rbDel->setEnabled(add);
    setTitles();

    // The keys are taken before the lists close. Record numbers would not do, as the two modes
    // list different themes and documents.
    const QVariantList tema = keyOf(dstTema, {QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL")});
    const QVariantList doc = keyOf(dstTemaDoc, {QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")});
    // Closed from the innermost list outwards, so no detail list is left open on a master that has
    // gone; opening below runs the other way.
    for (Dataset *ds : {dstProgQuest, dstTemaDoc, dstTema, dstProg})
        ds->close();
    const int m = add ? 1 : 0;
    dstProg->setSelectSql(sql(kProgSelect[m]));
    // The program statement selects one row by its key, so the same text reads the list and
    // refreshes its row, and the count follows the mode. kTemaRefresh and kQuestRefresh fit both
    // modes and are not set again.
    dstProg->setRefreshSql(sql(kProgSelect[m]));
    dstTema->setSelectSql(sql(kTemaSelect[m]));
    dstTemaDoc->setSelectSql(sql(kDocSelect[m]));
    dstProgQuest->setSelectSql(sql(kQuestSelect[m]));

    dstProg->open();
    dstTema->open();
    // The theme is found before the document list opens, so that list is read for the right theme
    // at once. The result of locate is not used: a theme fully included in the program, for
    // example, is absent in add mode.
    if (!tema.isEmpty())
        dstTema->locate(QStringLiteral("TEMACODE;TEMALEVEL"), tema);
    dstTemaDoc->open();
    if (!doc.isEmpty())
        dstTemaDoc->locate(QStringLiteral("DOCCODE;DOCLEVEL"), doc);
    dstProgQuest->open();
    // What was found among members is no use among non-members, so the search gets the new scope
    // and is then cleared.
    pnlFind->setScope(add ? QuestSearch::Scope::NonMembers : QuestSearch::Scope::Members);
    pnlFind->bClearClick();
    updatePrint();
}

void TfmProgQuest::reopenLists()
{
    // Back to what the base holds, on the same theme and document where they are still listed.
    const int tema = dstTema->recNo();
    const int doc = dstTemaDoc->recNo();
    for (Dataset *ds : {dstProgQuest, dstTemaDoc, dstTema, dstProg})
        ds->close();
    dstProg->open();
    dstTema->open();
    dstTema->setRecNo(clampRec(dstTema, tema));
    dstTemaDoc->open();
    dstTemaDoc->setRecNo(clampRec(dstTemaDoc, doc));
    dstProgQuest->open();
    updatePrint();
}

// Callback of the search panel; the result tells it whether the three lists could be moved to the
// found question.
bool TfmProgQuest::locateFound(Dataset &found)
{
    return locateQuestion(found, dstTema, dstTemaDoc, dstProgQuest);
}

bool TfmProgQuest::hasQuestion() const
{
    return dstProgQuest->hasCurrentRow();
}

void TfmProgQuest::updatePrint()
{
    bPrint->setEnabled(dstProgQuest->isActive() && !dstProgQuest->isEmpty());
}

// Asks before a bulk change and returns true only for Yes. The section and chapter shown are those
// of the current question, the same row runBulk reads, so the text names what will be changed. For
// section 3 of a document the first line ends in "раздела: 3". Scope 1 does not come here, and the
// default branch serves scope 5.
bool TfmProgQuest::confirm(const QString &verb, int scope)
{
    const QString docName =
        dstTemaDoc->isActive() ? dstTemaDoc->value(QStringLiteral("DOCNAME")).toString() : QString();
    const QString razd = hasQuestion() ? dstProgQuest->value(QStringLiteral("RAZDCODE")).toString() : QString();
    const QString glava = hasQuestion() ? dstProgQuest->value(QStringLiteral("GLAVACODE")).toString() : QString();
    QString text;
    switch (scope) {
    case 2: text = verb + QStringLiteral(" все вопросы по документу: \n") + docName + QLatin1Char('?'); break;
    case 3:
        text = verb + QStringLiteral(" все вопросы по теме: \n")
               + (dstTema->isActive() ? dstTema->value(QStringLiteral("TEMANAME")).toString() : QString())
               + QLatin1Char('?');
        break;
    case 4:
        text = verb + QStringLiteral(" все вопросы раздела: ") + razd + QStringLiteral("\nв документе: ") + docName
               + QLatin1Char('?');
        break;
    default:
        text = verb + QStringLiteral(" все вопросы главы: ") + glava + QStringLiteral("\nв документе: ") + docName
               + QLatin1Char('?');
        break;
    }
    return app::messageBox(text, AttentionCaption, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No)
           == app::mrYes;
}

void TfmProgQuest::failed(const QString &message, const QString &caption)
{
    // The pending changes go first, so the reopened lists are read after they were dropped and the
    // message appears over the restored state.
    dropQuestProgChanges(m_dm.dstPQ, m_dm.IBTransaction2);
    try {
        // A second error while reopening, likely when the connection is the cause, is swallowed so
        // that the first message still reaches the user.
        reopenLists();
    } catch (const std::exception &) {
    }
    app::showError(message, caption);
}

// Binds and runs one of the bulk statements without committing. The caller commits, which lets
// removeBulk put the template clean-up and the deletion of a whole theme into one transaction.
void TfmProgQuest::runBulk(const char *text, const QVariant &temaCode, const QVariant &temaLevel,
                           const QVariant &docCode, const QVariant &docLevel)
{
    fb::Transaction *tr = m_dm.IBTransaction2;
    tr->ensureStarted();
    fb::Query q(tr, sql(text));
    q.setParam(QStringLiteral("ProgCode"), m_choice.CurProgCode);
    q.setParam(QStringLiteral("ProgLevel"), m_choice.CurProgLevel);
    q.setParam(QStringLiteral("TemaCode"), temaCode);
    q.setParam(QStringLiteral("TemaLevel"), temaLevel);
    // DocCode and DocLevel appear together or not at all, so one test covers both. The theme
    // statements have neither.
    if (q.hasParam(QStringLiteral("DocCode"))) {
        q.setParam(QStringLiteral("DocCode"), docCode);
        q.setParam(QStringLiteral("DocLevel"), docLevel);
    }
    // With no question listed there is no section or chapter: NULL matches nothing.
    if (q.hasParam(QStringLiteral("RazdCode")))
        q.setParam(QStringLiteral("RazdCode"),
                   hasQuestion() ? dstProgQuest->value(QStringLiteral("RAZDCODE")) : QVariant());
    if (q.hasParam(QStringLiteral("GlavaCode")))
        q.setParam(QStringLiteral("GlavaCode"),
                   hasQuestion() ? dstProgQuest->value(QStringLiteral("GLAVACODE")) : QVariant());
    q.execute();
}

// Shows a committed change without reopening everything: only the program and theme rows are
// refreshed, and the lists below the theme follow. docRec and questRec are the wished positions,
// and may lie outside the new lists.
void TfmProgQuest::rereadLists(int docRec, int questRec)
{
    dstProg->refreshRecord();
    // Re-reading the theme row reads its documents and questions again; its count is theirs.
    if (dstTema->currentRow() >= 0) {
        // kTemaRefresh does not test membership, so a theme whose last question was just moved
        // stays in the list with a count of 0 until the lists are next reopened.
        dstTema->refreshRecord();
        qint64 count = 0;
        // All rows must be fetched before the sum, or documents not read yet would be missing from
        // it. Documents with 3, 5 and 2 questions give the theme 10; no documents give 0.
        dstTemaDoc->fetchAll();
        const int qCnt = dstTemaDoc->fieldIndex(QStringLiteral("QCNT"));
        for (int d = 0; d < dstTemaDoc->rowCount(); ++d)
            count += dstTemaDoc->value(d, qCnt).toLongLong();
        // Checked again because the refresh may have left the list without a current row.
        if (dstTema->currentRow() >= 0)
            dstTema->setReadValue(dstTema->currentRow(), QStringLiteral("QCNT"), count);
    }
    // The document comes first: moving to it reads its questions, which would undo a question
    // position set earlier.
    dstTemaDoc->setRecNo(clampRec(dstTemaDoc, docRec));
    dstProgQuest->setRecNo(clampRec(dstProgQuest, questRec));
    updatePrint();
}

namespace {

// Opens pq (the data module's dstPQ) on the program the choice names.
void openPQ(Dataset *pq, const ContentChoice &program)
{
    // dstPQ belongs to the data module and is used again for each change, so it is closed before
    // it gets the parameters of this program.
    pq->close();
    pq->setParam(QStringLiteral("ProgCode"), program.CurProgCode);
    pq->setParam(QStringLiteral("ProgLevel"), program.CurProgLevel);
    pq->open();
}

// Adds one membership row. post only puts it among the cached changes; nothing is in the base
// until commitPQ.
void appendPQ(Dataset *pq, const ContentChoice &program, const QVariant &code, const QVariant &level)
{
    pq->append();
    pq->setValue(QStringLiteral("ProgCode"), program.CurProgCode);
    pq->setValue(QStringLiteral("ProgLevel"), program.CurProgLevel);
    pq->setValue(QStringLiteral("SysQuestCode"), code);
    pq->setValue(QStringLiteral("SysQuestLevel"), level);
    pq->post();
}

// The cached changes of pq written and committed; the engine's message when refused.
bool commitPQ(Dataset *pq, QString *message)
{
    // Runs silently because the callers show the error themselves, through failed, after the lists
    // have been restored. message is written only on refusal.
    if (pq->applyAndCommit(Dataset::Report::Silent))
        return true;
    *message = pq->lastErrorMessage();
    return false;
}

} // namespace

void TfmProgQuest::bAddClick()
{
    // The mode is tested along with the scope, so a click has no effect unless the lists show the
    // questions the button is meant for.
    if (!m_editable || !m_add || CurScope == 0)
        return;
    if (CurScope == 1)
        addOne();
    else
        addBulk(CurScope);
}

void TfmProgQuest::bDelClick()
{
    if (!m_editable || m_add || CurScope == 0)
        return;
    if (CurScope == 1)
        removeOne();
    else
        removeBulk(CurScope);
}

void TfmProgQuest::addOne()
{
    if (!hasQuestion())
        return;
    // Taken before the change, since the question leaves the add list once it is a member.
    const int docRec = dstTemaDoc->recNo();
    const int questRec = dstProgQuest->recNo();
    QString message;
    try {
        Dataset *pq = m_dm.dstPQ;
        openPQ(pq, m_choice);
        appendPQ(pq, m_choice, dstProgQuest->value(QStringLiteral("SYSQUESTCODE")),
                 dstProgQuest->value(QStringLiteral("SYSQUESTLEVEL")));
        if (!commitPQ(pq, &message))
            return failed(message, m_dm.dstPQ->lastErrorCaption());
        pq->close();
        // The row before the added one becomes current: after adding question 7 of 12, row 6 of
        // 11. For the first question the value is 0, which clampRec raises to 1. If the document
        // had no other question it leaves the list, and the document that moved up to its number
        // is shown.
        rereadLists(docRec, questRec - 1);
    } catch (const std::exception &e) {
        failed(Dataset::errorMessage(e), fb::userCaption(e));
    }
}

void TfmProgQuest::addBulk(int scope)
{
    // In effect this stops only scope 2 without a current document; a theme is tested below. For a
    // section or chapter with no question listed, runBulk binds NULL and the statement adds
    // nothing.
    if (scope != 4 && scope != 5 && (!dstTemaDoc->isActive() || dstTemaDoc->currentRow() < 0) && scope != 3)
        return;
    if (scope == 3 && dstTema->currentRow() < 0)
        return;
    if (!confirm(QStringLiteral("Добавить"), scope))
        return;
    const int docRec = dstTemaDoc->recNo();
    // The keys are read before the statement runs. For the whole theme the document may be
    // missing; its empty values are harmless, as the theme statements do not take them.
    const QVariant temaCode = dstTema->value(QStringLiteral("TEMACODE"));
    const QVariant temaLevel = dstTema->value(QStringLiteral("TEMALEVEL"));
    const QVariant docCode = dstTemaDoc->currentRow() >= 0 ? dstTemaDoc->value(QStringLiteral("DOCCODE")) : QVariant();
    const QVariant docLevel =
        dstTemaDoc->currentRow() >= 0 ? dstTemaDoc->value(QStringLiteral("DOCLEVEL")) : QVariant();
    try {
        app::WaitCursor wait;
        // Scope 2 is the first bulk scope, hence the shift by two: 2, 3, 4 and 5 take entries 0 to
        // 3. Scope 1 would give -1, but bAddClick sends it to addOne.
        runBulk(kBulkInsert[scope - 2], temaCode, temaLevel, docCode, docLevel);
        m_dm.IBTransaction2->commit();
        // The document's question list has changed as a whole, so it starts again at row 1.
        rereadLists(docRec, 1);
    } catch (const std::exception &e) {
        failed(Dataset::errorMessage(e), fb::userCaption(e));
    }
}

void TfmProgQuest::removeOne()
{
    if (!hasQuestion())
        return;
    // Everything needed later is copied now: the keys also serve the template clean-up, which runs
    // after the removal has been committed.
    const QVariant code = dstProgQuest->value(QStringLiteral("SYSQUESTCODE"));
    const QVariant level = dstProgQuest->value(QStringLiteral("SYSQUESTLEVEL"));
    const int docRec = dstTemaDoc->recNo();
    const int questRec = dstProgQuest->recNo();
    const int temaCode = dstTema->value(QStringLiteral("TEMACODE")).toInt();
    const int temaLevel = dstTema->value(QStringLiteral("TEMALEVEL")).toInt();
    const int docCode = dstTemaDoc->value(QStringLiteral("DOCCODE")).toInt();
    const int docLevel = dstTemaDoc->value(QStringLiteral("DOCLEVEL")).toInt();
    QString message;
    try {
        Dataset *pq = m_dm.dstPQ;
        openPQ(pq, m_choice);
        // The membership may be gone already, for example removed from another workplace. Then
        // there is nothing to delete, and the lists stay as they are.
        if (!pq->locate(QStringLiteral("SysQuestCode;SysQuestLevel"), {code, level})) {
            pq->close();
            return;
        }
        pq->remove();
        if (!commitPQ(pq, &message))
            return failed(message, m_dm.dstPQ->lastErrorCaption());
        pq->close();
    } catch (const std::exception &e) {
        return failed(Dataset::errorMessage(e), fb::userCaption(e));
    }
    // The removal stays even when the clean-up after it fails.
    try {
        DelTemaDocFromTasks(m_dm, m_choice.CurProgCode, m_choice.CurProgLevel, temaCode, temaLevel, docCode, docLevel,
                            TaskCleanUp::AfterCommit);
    } catch (const std::exception &e) {
        app::showError(e);
    }
    // Kept apart from the clean-up so that the lists are read again even when that failed; the
    // question is out of the program either way.
    try {
        rereadLists(docRec, questRec - 1);
    } catch (const std::exception &e) {
        app::showError(e);
    }
}

void TfmProgQuest::removeBulk(int scope)
{
    // A section or chapter is known only from a current question. The next test asks for a current
    // theme when the whole theme goes and for a current document in the other cases.
    if ((scope == 4 || scope == 5) && !hasQuestion())
        return;
    if (scope == 3 ? dstTema->currentRow() < 0 : dstTemaDoc->currentRow() < 0)
        return;
    if (!confirm(QStringLiteral("Удалить"), scope))
        return;
    const int docRec = dstTemaDoc->recNo();
    const QVariant temaCode = dstTema->value(QStringLiteral("TEMACODE"));
    const QVariant temaLevel = dstTema->value(QStringLiteral("TEMALEVEL"));
    const QVariant docCode = dstTemaDoc->currentRow() >= 0 ? dstTemaDoc->value(QStringLiteral("DOCCODE")) : QVariant();
    const QVariant docLevel =
        dstTemaDoc->currentRow() >= 0 ? dstTemaDoc->value(QStringLiteral("DOCLEVEL")) : QVariant();
    try {
        // Set after the confirmation, so the question is asked with the normal cursor, and
        // restored at the end of the try block, before any error is shown.
        app::WaitCursor wait;
        if (scope == 3) {
            // Every linked document's pair leaves the templates, also one without questions in the
            // program; committed together with the removal.
            dstTemaDocTmp->close();
            dstTemaDocTmp->setParam(QStringLiteral("TemaCode"), temaCode);
            dstTemaDocTmp->setParam(QStringLiteral("TemaLevel"), temaLevel);
            dstTemaDocTmp->open();
            dstTemaDocTmp->fetchAll();
            // The changes made in this loop are not committed one by one. If a later document or
            // the deletion itself fails, failed drops them all and the templates keep their
            // entries.
            for (int d = 0; d < dstTemaDocTmp->rowCount(); ++d)
                deleteTemaDocTasks(m_dm, m_choice.CurProgCode, m_choice.CurProgLevel, temaCode.toInt(),
                                   temaLevel.toInt(), dstTemaDocTmp->value(d, 0).toInt(),
                                   dstTemaDocTmp->value(d, 1).toInt());
            dstTemaDocTmp->close();
        }
        runBulk(kBulkDelete[scope - 2], temaCode, temaLevel, docCode, docLevel);
        m_dm.IBTransaction2->commit();
    } catch (const std::exception &e) {
        // The error may have come from inside the loop, with this list still open.
        dstTemaDocTmp->close();
        return failed(Dataset::errorMessage(e), fb::userCaption(e));
    }
    // Clean-up in a transaction of its own; the removal stays when it fails.
    try {
        fb::Transaction *tr = m_dm.IBTransaction2;
        // With the whole document removed, its entries go from the templates directly, and this
        // branch commits them itself. A theme needs nothing here, as its documents were handled
        // before the commit above.
        if (scope == 2) {
            try {
                deleteTemaDocTasks(m_dm, m_choice.CurProgCode, m_choice.CurProgLevel, temaCode.toInt(),
                                   temaLevel.toInt(), docCode.toInt(), docLevel.toInt());
                tr->commit();
            } catch (...) {
                // Ends the transaction before the error goes on to the outer handler, so the next
                // change does not start inside a half-done clean-up.
                if (tr->isActive())
                    tr->rollback();
                throw;
            }
        } else if (scope == 4 || scope == 5) {
            // A section or chapter can leave other questions of the same document in the program,
            // so this takes the same route as the removal of a single question.
            DelTemaDocFromTasks(m_dm, m_choice.CurProgCode, m_choice.CurProgLevel, temaCode.toInt(), temaLevel.toInt(),
                                docCode.toInt(), docLevel.toInt(), TaskCleanUp::AfterCommit);
        }
    } catch (const std::exception &e) {
        app::showError(e);
    }
    try {
        rereadLists(docRec, 1);
    } catch (const std::exception &e) {
        app::showError(e);
    }
}

// The printout is built from the four lists as they stand, so it covers the current theme and
// document; m_add tells it whether they show members or non-members.
std::unique_ptr<report::Report> TfmProgQuest::Rep1()
{
    return questListPrintout(dstProg, dstTema, dstTemaDoc, dstProgQuest, m_add);
}

void TfmProgQuest::bPrintClick()
{
    // Repeats the condition of updatePrint, so the method also holds when it is not reached
    // through the button.
    if (!dstProgQuest->isActive() || dstProgQuest->isEmpty())
        return;
    cbAllAnsQuest->setChecked(false);
    // An empty result shows nothing. r owns the report to the end of the if statement, so the
    // report outlives the showReport call.
    if (auto r = Rep1())
        report::ReportPreview::showReport(*r, this);
}

void TfmProgQuest::bbLibClick()
{
    viewQuestLink(dstProgQuest, this);
}

void TfmProgQuest::bPictureClick()
{
    viewQuestPicture(dstProgQuest, this);
}

// Clears the search and the all-answers mark after the base class has handled the close, so
// neither is carried over if the form is shown again.
void TfmProgQuest::closeEvent(QCloseEvent *e)
{
    TBaseForm::closeEvent(e);
    pnlFind->bClearClick();
    cbAllAnsQuest->setChecked(false);
}

namespace progbrowse {

// This and the three functions below lend the member statements, entry 0 of each pair, to other
// code that browses a program's content. A change to the remove texts or their parameters
// therefore reaches those callers as well. Each string is built at the first call and kept until
// the program ends, so the returned reference stays valid.
const QString &temaSelect()
{
    static const QString s = sql(kTemaSelect[0]);
    return s;
}

const QString &docSelect()
{
    static const QString s = sql(kDocSelect[0]);
    return s;
}

// Needs the theme, document and program keys as parameters, which a document row from docSelect
// carries under the same names.
const QString &questSelect()
{
    static const QString s = sql(kQuestSelect[0]);
    return s;
}

// Goes with questSelect: the same columns, read for one question by its key.
const QString &questRefresh()
{
    static const QString s = sql(kQuestRefresh);
    return s;
}

} // namespace progbrowse
