/*
 * Adds questions to a training program or removes them, and shows or prints the questions on
 * either side. Four lists, program, theme, document and question, are chained by their parameters,
 * and switchMode gives them statements for members or for non-members. The focused grid, and in
 * the question grid its column, sets CurScope, which decides whether a button handles one question
 * or a section, chapter, document or theme. Changes are collected in dm->dstPQ, committed as a
 * whole, and then the lists are read again near their old rows. Any refusal goes through failed(),
 * which discards the cached changes and reopens the lists.
 */
#include "content/ProgQuest.h"

#include "app/Application.h"
#include "app/MessageBox.h"
#include "app/WaitCursor.h"
#include "common/FormKit.h"
#include "common/LibraryLinks.h"
#include "content/ProgTasks.h"
#include "content/QuestSearch.h"
#include "content/ViewAllAns.h"
#include "content/dmMain.h"
#include "data/Dataset.h"
#include "fb/Errors.h"
#include "fb/Transaction.h"
#include "report/Report.h"
#include "report/ReportPreview.h"
#include "widgets/DataGrid.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

QPointer<TfmProgQuest> fmProgQuest;

namespace {

// Each mode has its own statements: IN_PROG(NOT) gives the membership test of a question q
// ("EXISTS" in remove mode, "NOT EXISTS" in add mode) for program :ProgCode, :ProgLevel.
#define IN_PROG(neg, prog)                                                                                          \
    " " neg "EXISTS (select * from QuestProg qp where qp.ProgCode = " prog "ProgCode AND qp.ProgLevel = " prog    \
    "ProgLevel AND qp.SysQuestCode = q.SysQuestCode AND qp.SysQuestLevel = q.SysQuestLevel)"

// qCnt is the number of questions inside the program with an empty neg and the number outside it
// with "NOT ". The prefix "p." ties the test to the selected row. The count is a subquery, so the
// program row is returned even when it is 0.
#define PROG_SELECT(neg)                                                                                            \
    "select p.ProgCode, p.ProgLevel, p.ProgNum, p.ProgName,"                                                         \
    " (select count(*) from Quest q where" IN_PROG(neg, "p.") ") as qCnt"                                            \
    " from Programm p where p.ProgCode = :ProgCode AND p.ProgLevel = :ProgLevel ORDER BY p.ProgNum"

// The inner join with Quest drops a theme without a matching question. A theme of 10 questions
// with 4 of them in the program shows 4 in remove mode and 6 in add mode; with all 10 in the
// program it is missing from add mode. The program's codes are selected because the document list
// takes its parameters from this row.
#define TEMA_SELECT(neg)                                                                                            \
    "select t.TemaCode, t.TemaLevel, t.TemaName, p.ProgCode, p.ProgLevel, count(*) as qCnt"                         \
    " from Tema t join Programm p on p.ProgCode = :ProgCode AND p.ProgLevel = :ProgLevel"                           \
    " join Quest q on q.TemaCode = t.TemaCode AND q.TemaLevel = t.TemaLevel"                                       \
    " where" IN_PROG(neg, "p.")                                                                                      \
    " group by t.TemaCode, t.TemaLevel, t.TemaName, p.ProgCode, p.ProgLevel"                                        \
    " order by t.TemaCode, t.TemaLevel"

// The current row again, count included, also when the count fell to 0.
#define TEMA_REFRESH(neg)                                                                                           \
    "select t.TemaCode, t.TemaLevel, t.TemaName, p.ProgCode, p.ProgLevel,"                                           \
    " (select count(*) from Quest q where q.TemaCode = t.TemaCode AND q.TemaLevel = t.TemaLevel AND"               \
    IN_PROG(neg, "p.") ") as qCnt"                                                                                   \
    " from Tema t join Programm p on p.ProgCode = :ProgCode AND p.ProgLevel = :ProgLevel"                           \
    " where t.TemaCode = :TemaCode AND t.TemaLevel = :TemaLevel"

// Documents are reached through TemaDoc, so one must be linked to the theme to be listed, and the
// join with Quest then drops pairs without a matching question. Theme and program codes are
// selected again for the question list below, which takes its parameters from this row.
#define DOC_SELECT(neg)                                                                                             \
    "select d.DocCode, d.DocLevel, d.DocName, td.TemaCode, td.TemaLevel, p.ProgCode, p.ProgLevel, count(*) as qCnt" \
    " from TemaDoc td join Doc d on d.DocCode = td.DocCode AND d.DocLevel = td.DocLevel"                           \
    " join Programm p on p.ProgCode = :ProgCode AND p.ProgLevel = :ProgLevel"                                       \
    " join Quest q on q.TemaCode = td.TemaCode AND q.TemaLevel = td.TemaLevel AND q.DocCode = td.DocCode"           \
    "   AND q.DocLevel = td.DocLevel"                                                                               \
    " where td.TemaCode = :TemaCode AND td.TemaLevel = :TemaLevel AND" IN_PROG(neg, "p.")                           \
    " group by d.DocCode, d.DocLevel, d.DocName, td.TemaCode, td.TemaLevel, p.ProgCode, p.ProgLevel"                \
    " order by d.DocCode, d.DocLevel"

#define QUEST_COLUMNS                                                                                               \
    "q.SysQuestCode, q.SysQuestLevel, q.TemaCode, q.TemaLevel, q.DocCode, q.DocLevel, q.RazdCode, q.GlavaCode,"    \
    " q.ParaCode, q.QuestCode, q.QuestType, q.QuestText, q.HelpFile, q.PictFile, q.PictComment, q.PictBody"

// No Programm row is joined here, so the prefix ":" makes the membership test compare with the
// parameters :ProgCode and :ProgLevel. The visible question list and the bulk statements share
// this condition, so a bulk operation picks from the same questions as the list of the pair.
#define PAIR_QUESTIONS(neg)                                                                                         \
    " from Quest q where q.TemaCode = :TemaCode AND q.TemaLevel = :TemaLevel AND q.DocCode = :DocCode"             \
    " AND q.DocLevel = :DocLevel AND" IN_PROG(neg, ":")

#define QUEST_SELECT(neg)                                                                                           \
    "select " QUEST_COLUMNS PAIR_QUESTIONS(neg) " ORDER BY q.RazdCode, q.GlavaCode, q.ParaCode, q.QuestCode"
// Reads one question by its own key without a membership test, so the same text serves both modes.
#define QUEST_REFRESH                                                                                               \
    "select " QUEST_COLUMNS " from Quest q where q.SysQuestCode = :SysQuestCode AND q.SysQuestLevel = :SysQuestLevel"

// extra is glued to the where clause and must be empty or start with " AND". Only the keys and the
// section and chapter codes are selected, which keeps texts and pictures out of bulk work.
#define BULK_SELECT(neg, extra)                                                                                     \
    "select q.SysQuestCode, q.SysQuestLevel, q.RazdCode, q.GlavaCode" PAIR_QUESTIONS(neg) extra                     \
    " ORDER BY q.SysQuestCode"

// [0] remove mode, [1] add mode.
const char *const kProgSelect[] = {PROG_SELECT(""), PROG_SELECT("NOT ")};
const char *const kTemaSelect[] = {TEMA_SELECT(""), TEMA_SELECT("NOT ")};
const char *const kTemaRefresh[] = {TEMA_REFRESH(""), TEMA_REFRESH("NOT ")};
const char *const kDocSelect[] = {DOC_SELECT(""), DOC_SELECT("NOT ")};
const char *const kQuestSelect[] = {QUEST_SELECT(""), QUEST_SELECT("NOT ")};
const char *const kQuestTmp[] = {BULK_SELECT("", ""), BULK_SELECT("NOT ", "")};
const char *const kQuestRazd[] = {BULK_SELECT("", " AND q.RazdCode = :RazdCode"),
                                  BULK_SELECT("NOT ", " AND q.RazdCode = :RazdCode")};
const char *const kQuestGlava[] = {BULK_SELECT("", " AND q.RazdCode = :RazdCode AND q.GlavaCode = :GlavaCode"),
                                   BULK_SELECT("NOT ", " AND q.RazdCode = :RazdCode AND q.GlavaCode = :GlavaCode")};
// DocCode and DocLevel must stay the first two columns, because the loops over a whole theme read
// them by position as 0 and 1. There is no membership test: every document linked to the theme is
// returned, also one with nothing to add or remove.
const char *const kTemaDocTmp =
    "select td.DocCode, td.DocLevel, d.DocName, td.TemaCode, td.TemaLevel from TemaDoc td"
    " join Doc d on d.DocCode = td.DocCode AND d.DocLevel = td.DocLevel"
    " where td.TemaCode = :TemaCode AND td.TemaLevel = :TemaLevel order by td.DocCode, td.DocLevel";

const QString kAttention = QStringLiteral("Внимание");
// Indexed by scope number: 0 nothing, 1 question, 2 document, 3 theme, 4 section, 5 chapter.
// confirm, addBulk and removeBulk use the same numbers, so the order cannot change alone.
const QString kTypeCaptions[] = {QString(), QStringLiteral("задания"), QStringLiteral("документа"),
                                 QStringLiteral("темы"), QStringLiteral("раздела"), QStringLiteral("главы")};

QString sql(const char *text)
{
    return QString::fromUtf8(text);
}

// The list has no statement yet; the constructor or switchMode sets one before it is opened. The
// owner frees it as its QObject parent.
Dataset *listDataset(const char *name, fb::Transaction *tr, QObject *owner)
{
    auto *ds = new Dataset(owner);
    ds->setObjectName(QLatin1String(name));
    ds->setTransaction(tr);
    ds->setReadOnly(true);
    return ds;
}

// Finds a column by field name, ignoring case, and gives null when there is none. setTitles uses
// the result without a test, so the fields it names must stay columns of their grids.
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
    // A column outside the grid, such as -1 when no cell is current, gives an empty name and with
    // it scope 1, the single question.
    const QString field = column >= 0 && column < grid->columnCount() ? grid->column(column).key() : QString();
    return field == QLatin1String("RAZDCODE") ? 4 : field == QLatin1String("GLAVACODE") ? 5 : 1;
}

// Brings a 1-based record number into the range of the list. With 3 rows, 5 becomes 3 and 0
// becomes 1; an empty or closed list gives 0.
int clampRec(Dataset *ds, int rec)
{
    const int n = ds->isActive() ? ds->recordCount() : 0;
    return qBound(n > 0 ? 1 : 0, rec, n);
}

report::Font times(double pt, bool bold = false, bool italic = false)
{
    report::Font f;
    f.family = QStringLiteral("Times New Roman");
    f.pt = pt;
    f.bold = bold;
    f.italic = italic;
    return f;
}

// Leaves the font family at the default of report::Font, whereas times() sets its own.
report::Font arial(double pt, bool bold = false, bool italic = false)
{
    report::Font f;
    f.pt = pt;
    f.bold = bold;
    f.italic = italic;
    return f;
}

} // namespace

// Creates the lists, grids and buttons, but opens nothing until switchMode near the end, because
// the statements of the four lists depend on the mode.
TfmProgQuest::TfmProgQuest(QWidget *owner) : TBaseForm(owner)
{
    setObjectName(QStringLiteral("fmProgQuest"));
    setWindowTitle(QStringLiteral("Добавление/исключение заданий из программы"));
    setMinimumSize(1024, 768);
    resize(1024, 768);

    fb::Transaction *tr1 = dm->IBTransaction1;
    fb::Transaction *tr2 = dm->IBTransaction2;
    dstProg = listDataset("dstProg", tr1, this);
    dstProg->setKeyFields({QStringLiteral("PROGCODE"), QStringLiteral("PROGLEVEL")});
    // The program is set at each opening, so a reopened list follows the current CurProgCode and
    // CurProgLevel.
    dstProg->setHook(Dataset::BeforeOpen, [](Dataset &ds) {
        ds.setParam(QStringLiteral("ProgCode"), CurProgCode);
        ds.setParam(QStringLiteral("ProgLevel"), CurProgLevel);
    });
    // The theme list takes the program from the shared state, so re-reading the program's count
    // leaves it where it is.
    dstTema = listDataset("dstTema", tr1, this);
    dstTema->setKeyFields({QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL")});
    dstTema->setHook(Dataset::BeforeOpen, [](Dataset &ds) {
        ds.setParam(QStringLiteral("ProgCode"), CurProgCode);
        ds.setParam(QStringLiteral("ProgLevel"), CurProgLevel);
    });
    dstTemaDoc = listDataset("dstTemaDoc", tr1, this);
    dstTemaDoc->setKeyFields({QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")});
    // The document statement needs theme and program codes, and a theme row carries both. The
    // question list below hangs on the document row in the same way.
    dstTemaDoc->setMaster(dstTema);
    dstProgQuest = listDataset("dstProgQuest", tr1, this);
    dstProgQuest->setKeyFields({QStringLiteral("SYSQUESTCODE"), QStringLiteral("SYSQUESTLEVEL")});
    dstProgQuest->setRefreshSql(sql(QUEST_REFRESH));
    // PICTBODY is part of each question row, but this form uses it only when bPictureClick shows
    // the picture.
    dstProgQuest->setDeferBlobs(true);
    dstProgQuest->setMaster(dstTemaDoc);

    // The bulk lists work in the second transaction, apart from the visible lists, and are open
    // only during a bulk operation.
    dstProgQuestTmp = listDataset("dstProgQuestTmp", tr2, this);
    dstQuestRazd = listDataset("dstQuestRazd", tr2, this);
    dstQuestGlava = listDataset("dstQuestGlava", tr2, this);
    dstTemaDocTmp = listDataset("dstTemaDocTmp", tr2, this);
    // This statement is the same in both modes, so it is set once; switchMode sets those of the
    // other three bulk lists.
    dstTemaDocTmp->setSelectSql(sql(kTemaDocTmp));

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter2 = new QSplitter(Qt::Vertical, Splitter1);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter3 = new QSplitter(Qt::Vertical, Splitter2);
    Splitter3->setObjectName(QStringLiteral("Splitter3"));
    for (QSplitter *s : {Splitter1, Splitter2, Splitter3})
        s->setChildrenCollapsible(false);

    ehProgList = makeGrid(QStringLiteral("ehProgList"), Splitter1);
    ehProgList->addColumn(QStringLiteral("PROGCODE"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
    ehProgList->addColumn(QStringLiteral("PROGLEVEL"), QStringLiteral("Ур."), 40);
    ehProgList->addColumn(QStringLiteral("PROGNUM"), QStringLiteral("Номер"), 60).setVisible(false);
    ehProgList->addColumn(QStringLiteral("PROGNAME"), QString(), 600);
    ehProgList->addColumn(QStringLiteral("QCNT"), QString(), 130);
    ehProgList->setDataset(dstProg);
    // Tag holds the scope number that eventFilter reads when the grid gets the focus. The program
    // grid has 0, which disables adding and removing.
    ehProgList->setProperty("Tag", 0);

    ehTemaList = makeGrid(QStringLiteral("ehTemaList"), Splitter2);
    ehTemaList->addColumn(QStringLiteral("TEMACODE"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
    ehTemaList->addColumn(QStringLiteral("TEMALEVEL"), QStringLiteral("Ур."), 40);
    ehTemaList->addColumn(QStringLiteral("TEMANAME"), QString(), 600);
    ehTemaList->addColumn(QStringLiteral("QCNT"), QString(), 130).setFooter(GridColumn::Footer::Sum);
    ehTemaList->setDataset(dstTema);
    ehTemaList->setProperty("Tag", 3);

    ehDocList = makeGrid(QStringLiteral("ehDocList"), Splitter3);
    ehDocList->addColumn(QStringLiteral("DOCCODE"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
    ehDocList->addColumn(QStringLiteral("DOCLEVEL"), QStringLiteral("Ур."), 40);
    ehDocList->addColumn(QStringLiteral("DOCNAME"), QString(), 600);
    ehDocList->addColumn(QStringLiteral("QCNT"), QString(), 130).setFooter(GridColumn::Footer::Sum);
    ehDocList->setDataset(dstTemaDoc);
    ehDocList->setProperty("Tag", 2);

    ehQuestList = makeGrid(QStringLiteral("ehQuestList"), Splitter3);
    ehQuestList->addColumn(QStringLiteral("SYSQUESTCODE"), QStringLiteral("Код"), 60)
        .setFooter(GridColumn::Footer::Count);
    ehQuestList->addColumn(QStringLiteral("SYSQUESTLEVEL"), QStringLiteral("Ур."), 40);
    ehQuestList->addColumn(QStringLiteral("RAZDCODE"), QStringLiteral("Раздел"), 60);
    ehQuestList->addColumn(QStringLiteral("GLAVACODE"), QStringLiteral("Глава"), 60);
    ehQuestList->addColumn(QStringLiteral("PARACODE"), QStringLiteral("Параграф"), 70);
    ehQuestList->addColumn(QStringLiteral("QUESTCODE"), QStringLiteral("№ п/п"), 50);
    ehQuestList->addColumn(QStringLiteral("QUESTTYPE"), QStringLiteral("Тип ТЗ"), 70)
        .setPickList({{1, QStringLiteral("Выбор")}, {2, QStringLiteral("Послед.")}, {3, QStringLiteral("Соотв.")},
                      {4, QStringLiteral("Число")}});
    // The buttons act on the current question, so they are enabled in its row alone, and only when
    // the field they open is filled.
    auto onCurrent = [this](int row, const char *field) {
        return dstProgQuest->isActive() && row == dstProgQuest->currentRow()
               && !dstProgQuest->value(QLatin1String(field)).toString().isEmpty();
    };
    GridColumn::Button lib;
    lib.name = QStringLiteral("bbLib");
    lib.hint = QStringLiteral("Посмотреть документ");
    lib.text = QStringLiteral("Д");
    lib.enabled = [onCurrent](int row) { return onCurrent(row, "HELPFILE"); };
    lib.clicked = [this](int) { bbLibClick(); };
    GridColumn::Button pict;
    pict.name = QStringLiteral("bPicture");
    pict.hint = QStringLiteral("Посмотреть рисунок");
    pict.text = QStringLiteral("Р");
    pict.enabled = [onCurrent](int row) { return onCurrent(row, "PICTFILE"); };
    pict.clicked = [this](int) { bPictureClick(); };
    ehQuestList->addColumn(QStringLiteral("QUESTTEXT"), QStringLiteral("Задание"), 500).addButton(lib).addButton(pict);
    ehQuestList->setRowLines(3);
    ehQuestList->setDataset(dstProgQuest);
    // For this grid eventFilter takes the scope from the column and not from Tag, since sections
    // and chapters are chosen here too.
    ehQuestList->setProperty("Tag", 1);

    Splitter1->addWidget(ehProgList);
    Splitter1->addWidget(Splitter2);
    Splitter2->addWidget(ehTemaList);
    Splitter2->addWidget(Splitter3);
    Splitter3->addWidget(ehDocList);
    Splitter3->addWidget(ehQuestList);
    Splitter1->setSizes({86, 600});
    Splitter2->setSizes({128, 470});
    Splitter3->setSizes({250, 197});

    pnBottom = new QWidget(this);
    pnBottom->setObjectName(QStringLiteral("pnBottom"));
    pnBottom->setFixedHeight(58);
    pnlFind = new QuestSearch(dm->IBTransaction1, pnBottom);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    pnlFind->setProgram(CurProgCode, CurProgLevel);
    pnlFind->setCheck(QuestSearch::Check::EveryLocate);
    // The search finds a question; putting the theme, document and question lists on it is the
    // work of locateFound.
    pnlFind->setLocate([this](Dataset &found) { return locateFound(found); });

    auto button = [this](const char *name, const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, pnBottom);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        return b;
    };
    bAdd = button("bAdd", QStringLiteral("Добавить"), QStringLiteral("Добавть задания в программу"));
    bDel = button("bDel", QStringLiteral("Исключить"), QStringLiteral("Исключить задания из программы"));
    rbAdd = button("rbAdd", QStringLiteral("Режим добавления"), QStringLiteral("Включить режим добавления заданий"));
    rbDel = button("rbDel", QStringLiteral("Режим исключения"), QStringLiteral("Включить режим исключения заданий"));
    for (QPushButton *b : {rbAdd, rbDel})
        b->setFlat(true);
    lbTypeDoc = new QLabel(pnBottom);
    lbTypeDoc->setObjectName(QStringLiteral("lbTypeDoc"));
    bPrint = button("bPrint", QStringLiteral("Печать"), QStringLiteral("Печать заданий по текущей теме"));
    cbAllAnsQuest = new QCheckBox(QStringLiteral("Все ответы"), pnBottom);
    cbAllAnsQuest->setObjectName(QStringLiteral("cbAllAnsQuest"));
    bExit = button("bExit", QStringLiteral("Выход"), QStringLiteral("Закрыть окно"));

    auto *modes = new QVBoxLayout;
    modes->setSpacing(0);
    modes->addWidget(rbAdd);
    modes->addWidget(rbDel);
    auto *bottom = new QHBoxLayout(pnBottom);
    bottom->addWidget(pnlFind);
    bottom->addWidget(bAdd);
    bottom->addWidget(bDel);
    bottom->addLayout(modes);
    bottom->addWidget(lbTypeDoc);
    bottom->addStretch(1);
    bottom->addWidget(bPrint);
    bottom->addWidget(cbAllAnsQuest);
    bottom->addWidget(bExit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(pnBottom);

    connect(rbAdd, &QPushButton::clicked, this, &TfmProgQuest::rbAddClick);
    connect(rbDel, &QPushButton::clicked, this, &TfmProgQuest::rbDelClick);
    connect(bAdd, &QPushButton::clicked, this, &TfmProgQuest::bAddClick);
    connect(bDel, &QPushButton::clicked, this, &TfmProgQuest::bDelClick);
    connect(bPrint, &QPushButton::clicked, this, &TfmProgQuest::bPrintClick);
    connect(bExit, &QPushButton::clicked, this, &QWidget::close);
    followAllAnswers(cbAllAnsQuest, dstProgQuest, this);
    connect(dstProgQuest, &Dataset::currentRowChanged, this, &TfmProgQuest::updatePrint);
    connect(dstProgQuest, &Dataset::reset, this, &TfmProgQuest::updatePrint);
    connect(dstProgQuest, &Dataset::rowsRemoved, this, &TfmProgQuest::updatePrint);
    // The focus events arrive at the inner view of a grid, so the filter is installed there and
    // eventFilter compares with view().
    for (DataGrid *g : {ehProgList, ehTemaList, ehDocList, ehQuestList})
        g->view()->installEventFilter(this);
    connect(ehQuestList->view()->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this](const QModelIndex &current) {
                // The scope follows the column only while the question grid is the one in use.
                if (!ehQuestList->view()->hasFocus())
                    return;
                setScope(questScope(ehQuestList, current.column()));
            });

    keepLayouts({ehProgList, ehTemaList, ehDocList, ehQuestList}, {Splitter1, Splitter2, Splitter3});

    // Opening: remove mode on the program's content, then the editability.
    m_editable = true;
    // Runs with m_editable set, so the lists and titles are prepared as for changing; the
    // view-only branch below then takes the editing parts away.
    switchMode(false);
    // Changing needs both a request for it and a program level not below CurLevel. With CurLevel 2
    // a program of level 1 opens for viewing, one of level 2 or 3 for changing. The outcome is
    // written back to EditMode.
    EditMode = (EditMode != 0 && CurProgLevel >= CurLevel) ? 1 : 0;
    m_editable = EditMode != 0;
    if (!m_editable) {
        setWindowTitle(QStringLiteral("Просмотр содержимого программы"));
        rbAdd->setEnabled(false);
        rbDel->setEnabled(false);
        // switchMode has just shown one of these buttons, so hiding them has to come after it.
        bAdd->setVisible(false);
        bDel->setVisible(false);
        lbTypeDoc->setVisible(false);
        // The titles depend on m_editable, which has changed since switchMode set them.
        setTitles();
    }
}

TfmProgQuest::~TfmProgQuest() = default;

// Viewing takes precedence over the mode: without editing, neutral titles are used whatever m_add
// says.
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

void TfmProgQuest::EnableScopeButtons()
{
    bAdd->setEnabled(CurScope != 0);
    bDel->setEnabled(CurScope != 0);
}

// The single way to change the scope, so that the number, its caption and the state of the buttons
// stay together. The bound protects the caption array and leaves CurScope as given.
void TfmProgQuest::setScope(int scope)
{
    CurScope = scope;
    lbTypeDoc->setText(kTypeCaptions[qBound(0, scope, 5)]);
    EnableScopeButtons();
}

bool TfmProgQuest::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        for (DataGrid *g : {ehProgList, ehTemaList, ehDocList, ehQuestList})
            if (watched == g->view()) {
                // The question grid needs its current column here, because the focus can return to
                // a column chosen earlier without a column change being signalled.
                setScope(g == ehQuestList ? questScope(g, g->view()->currentIndex().column())
                                          : g->property("Tag").toInt());
            }
    }
    // The event is only observed and goes on to the base class, so the focus moves as usual.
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

// Turns the whole form to members (false) or non-members (true). It remembers theme and document,
// closes the lists, exchanges the statements, and opens the lists again from master to detail. The
// search panel is switched along with them, so it looks on the same side as the lists.
void TfmProgQuest::switchMode(bool add)
{
    app::WaitCursor wait;
    m_add = add;
    bAdd->setVisible(add);
    bDel->setVisible(!add);
    EnableScopeButtons();
    // The button of the active mode is disabled, so a click always means a change of mode.
    rbAdd->setEnabled(!add);
    rbDel->setEnabled(add);
    setTitles();

    // Must be read before the lists are closed. On the first call, from the constructor, no list
    // has been opened yet; an empty key skips the locate below.
    const QVariantList tema = keyOf(dstTema, {QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL")});
    const QVariantList doc = keyOf(dstTemaDoc, {QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")});
    // Details are closed before their masters, and all of them before their statements change.
    for (Dataset *ds : {dstProgQuest, dstTemaDoc, dstTema, dstProg})
        ds->close();
    const int m = add ? 1 : 0;
    dstProg->setSelectSql(sql(kProgSelect[m]));
    // The program statement already selects a single row by key and counts anew, so it serves for
    // refreshing too. Themes need a statement of their own, as the list statement would return no
    // row once the count is 0.
    dstProg->setRefreshSql(sql(kProgSelect[m]));
    dstTema->setSelectSql(sql(kTemaSelect[m]));
    dstTema->setRefreshSql(sql(kTemaRefresh[m]));
    dstTemaDoc->setSelectSql(sql(kDocSelect[m]));
    dstProgQuest->setSelectSql(sql(kQuestSelect[m]));
    dstProgQuestTmp->setSelectSql(sql(kQuestTmp[m]));
    dstQuestRazd->setSelectSql(sql(kQuestRazd[m]));
    dstQuestGlava->setSelectSql(sql(kQuestGlava[m]));

    dstProg->open();
    dstTema->open();
    // The theme is located before the documents are opened, so these are read for the right theme
    // at once. When the theme is not listed in the new mode, the list stays on the row it opened
    // with.
    if (!tema.isEmpty())
        dstTema->locate(QStringLiteral("TEMACODE;TEMALEVEL"), tema);
    dstTemaDoc->open();
    if (!doc.isEmpty())
        dstTemaDoc->locate(QStringLiteral("DOCCODE;DOCLEVEL"), doc);
    dstProgQuest->open();
    // locateFound can only reach questions that are in the lists, so the search has to be limited
    // to the same side.
    pnlFind->setScope(add ? QuestSearch::Scope::NonMembers : QuestSearch::Scope::Members);
    pnlFind->bClearClick();
    updatePrint();
}

// Returns by record number and not by key as switchMode does. If fewer rows come back, clampRec
// picks the last one: record 7 of a list that now has 5 rows becomes 5.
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

// Moves the lists from theme to document to question, since each step loads the rows the next one
// searches. Returns false as soon as one level does not list the wanted row; the levels above it
// then stay where they were moved.
bool TfmProgQuest::locateFound(Dataset &found)
{
    auto key = [&found](const char *code, const char *level) {
        return QVariantList{found.value(QLatin1String(code)), found.value(QLatin1String(level))};
    };
    if (!dstTema->locate(QStringLiteral("TEMACODE;TEMALEVEL"), key("TEMACODE", "TEMALEVEL")))
        return false;
    if (!dstTemaDoc->locate(QStringLiteral("DOCCODE;DOCLEVEL"), key("DOCCODE", "DOCLEVEL")))
        return false;
    return dstProgQuest->isActive()
           && dstProgQuest->locate(QStringLiteral("SYSQUESTCODE;SYSQUESTLEVEL"), key("SYSQUESTCODE", "SYSQUESTLEVEL"));
}

bool TfmProgQuest::hasQuestion() const
{
    return dstProgQuest->isActive() && dstProgQuest->currentRow() >= 0;
}

void TfmProgQuest::updatePrint()
{
    bPrint->setEnabled(dstProgQuest->isActive() && !dstProgQuest->isEmpty());
}

// Asks before a bulk operation and names what it covers. The default branch is the chapter, scope
// 5; a single question never comes here, because addOne and removeOne do not ask. Section and
// chapter are taken from the current question, and the texts stay empty when there is none.
bool TfmProgQuest::confirm(const QString &verb, int scope)
{
    const QString docName = dstTemaDoc->isActive() ? dstTemaDoc->value(QStringLiteral("DOCNAME")).toString() : QString();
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
    // Any answer other than Yes, including closing the box, counts as a refusal.
    return app::messageBox(text, kAttention, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No) == app::mrYes;
}

// Common way out when a change was refused or threw. The order matters: an open edit is cancelled
// first, then the cached changes, then the transaction is rolled back, and only then are the lists
// read again, so they show what the base really holds. The message is shown last, when the form is
// usable again.
void TfmProgQuest::failed(const QString &message)
{
    Dataset *pq = dm->dstPQ;
    if (pq->isActive()) {
        if (pq->isEditing())
            pq->cancel();
        pq->cancelUpdates();
    }
    fb::Transaction *tr = dm->IBTransaction2;
    try {
        if (tr->isActive())
            tr->rollback();
    } catch (const std::exception &) {
        // The connection is gone; the message below says why.
    }
    pq->close();
    // An error while reopening is swallowed so that the original message still reaches the user.
    try {
        reopenLists();
    } catch (const std::exception &) {
    }
    app::showError(message);
}

// Opens a bulk list for one pair of theme and document of the current program and loads all its
// rows, so callers can loop up to rowCount. Section and chapter come from the current question, so
// the visible question list must not move before this call. For the list of a theme's documents
// the callers pass null document values, as its statement does not use them.
void TfmProgQuest::openBulk(Dataset *ds, const QVariant &temaCode, const QVariant &temaLevel, const QVariant &docCode,
                            const QVariant &docLevel)
{
    ds->close();
    ds->setParam(QStringLiteral("ProgCode"), CurProgCode);
    ds->setParam(QStringLiteral("ProgLevel"), CurProgLevel);
    ds->setParam(QStringLiteral("TemaCode"), temaCode);
    ds->setParam(QStringLiteral("TemaLevel"), temaLevel);
    ds->setParam(QStringLiteral("DocCode"), docCode);
    ds->setParam(QStringLiteral("DocLevel"), docLevel);
    if (ds != dstProgQuestTmp) {
        ds->setParam(QStringLiteral("RazdCode"),
                     hasQuestion() ? dstProgQuest->value(QStringLiteral("RAZDCODE")) : QVariant());
        ds->setParam(QStringLiteral("GlavaCode"),
                     hasQuestion() ? dstProgQuest->value(QStringLiteral("GLAVACODE")) : QVariant());
    }
    ds->open();
    ds->fetchAll();
}

// Refreshes counts and lists after a committed change and moves close to the old place. The record
// numbers are 1-based and may be out of range, since clampRec corrects them: after removing
// question 5 the caller passes 4, after removing question 1 it passes 0, which becomes 1 while
// rows remain.
void TfmProgQuest::rereadLists(int docRec, int questRec)
{
    dstProg->refreshRecord();
    // Re-reading the theme row reads its documents and questions again.
    if (dstTema->currentRow() >= 0)
        dstTema->refreshRecord();
    // The document must be set before the question, because moving to another document loads its
    // questions.
    dstTemaDoc->setRecNo(clampRec(dstTemaDoc, docRec));
    dstProgQuest->setRecNo(clampRec(dstProgQuest, questRec));
    updatePrint();
}

namespace {

// Closing first makes the new parameters take effect and drops the rows of an earlier program.
// Each change to a program starts here.
void openPQ()
{
    Dataset *pq = dm->dstPQ;
    pq->close();
    pq->setParam(QStringLiteral("ProgCode"), CurProgCode);
    pq->setParam(QStringLiteral("ProgLevel"), CurProgLevel);
    pq->open();
}

// Puts one question into the cached changes of dm->dstPQ, which must have been opened by openPQ.
// Nothing is final until commitPQ.
void appendPQ(const QVariant &code, const QVariant &level)
{
    Dataset *pq = dm->dstPQ;
    pq->append();
    pq->setValue(QStringLiteral("ProgCode"), CurProgCode);
    pq->setValue(QStringLiteral("ProgLevel"), CurProgLevel);
    pq->setValue(QStringLiteral("SysQuestCode"), code);
    pq->setValue(QStringLiteral("SysQuestLevel"), level);
    pq->post();
}

// The cached changes of dm->dstPQ written and committed; the engine's message when refused.
bool commitPQ(QString *message)
{
    Dataset *pq = dm->dstPQ;
    // Silent keeps the dataset from reporting the error itself; the caller passes the message to
    // failed(), which shows it after cleaning up.
    if (pq->applyAndCommit(Dataset::Report::Silent))
        return true;
    *message = pq->lastErrorMessage();
    return false;
}

// Row numbers of dm->dstPQ holding the questions of ds, last first, so deleting them in this order
// keeps the others where they are.
std::vector<int> pqRowsOf(Dataset *ds, const QHash<QPair<int, int>, int> &index)
{
    // The numbers come out in the order of ds; deletePQRows sorts them before anything is deleted.
    std::vector<int> rows;
    const int fc = ds->fieldIndex(QStringLiteral("SYSQUESTCODE"));
    const int fl = ds->fieldIndex(QStringLiteral("SYSQUESTLEVEL"));
    for (int r = 0; r < ds->rowCount(); ++r) {
        const auto it = index.constFind({ds->value(r, fc).toInt(), ds->value(r, fl).toInt()});
        // A question of ds that dm->dstPQ does not hold is passed over.
        if (it != index.constEnd())
            rows.push_back(it.value());
    }
    return rows;
}

// Maps code and level of each question in the program to its row number, so a bulk removal needs
// one pass and not a search for every question. All rows are loaded first. The numbers hold only
// until a row is added or deleted.
QHash<QPair<int, int>, int> pqIndex()
{
    Dataset *pq = dm->dstPQ;
    pq->fetchAll();
    QHash<QPair<int, int>, int> index;
    index.reserve(pq->rowCount());
    const int fc = pq->fieldIndex(QStringLiteral("SysQuestCode"));
    const int fl = pq->fieldIndex(QStringLiteral("SysQuestLevel"));
    for (int r = 0; r < pq->rowCount(); ++r)
        index.insert({pq->value(r, fc).toInt(), pq->value(r, fl).toInt()}, r);
    return index;
}

// Deletes from the highest row number down, each number once: {2, 5, 3, 5} becomes 5, 3, 2.
// Deleting 2 first would move the old rows 3 and 5 to 2 and 4, and the remaining numbers would hit
// other questions.
void deletePQRows(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    Dataset *pq = dm->dstPQ;
    for (int r : rows) {
        pq->setCurrentRow(r);
        pq->remove();
    }
}

} // namespace

void TfmProgQuest::bAddClick()
{
    // The mode is checked as well as the scope, so the slot does nothing outside add mode.
    if (!m_editable || !m_add || CurScope == 0)
        return;
    // A single question is added without asking; a larger scope is confirmed in addBulk.
    if (CurScope == 1)
        addOne();
    else
        addBulk(CurScope);
}

void TfmProgQuest::bDelClick()
{
    // Mirrors bAddClick: works only in remove mode and with a scope chosen.
    if (!m_editable || m_add || CurScope == 0)
        return;
    if (CurScope == 1)
        removeOne();
    else
        removeBulk(CurScope);
}

// Adds the current question to the program and commits at once. On success the question leaves the
// list of non-members, and the lists are read again around its old place.
void TfmProgQuest::addOne()
{
    if (!hasQuestion())
        return;
    // The positions are taken now because re-reading the lists moves them.
    const int docRec = dstTemaDoc->recNo();
    const int questRec = dstProgQuest->recNo();
    QString message;
    try {
        openPQ();
        appendPQ(dstProgQuest->value(QStringLiteral("SYSQUESTCODE")), dstProgQuest->value(QStringLiteral("SYSQUESTLEVEL")));
        if (!commitPQ(&message))
            return failed(message);
        dm->dstPQ->close();
        // The question before the added one becomes current; for the first one the result 0 is
        // raised to 1 if the list still has rows.
        rereadLists(docRec, questRec - 1);
    } catch (const std::exception &e) {
        failed(Dataset::errorMessage(e));
    }
}

// Adds all questions of a section, chapter, document or theme that the program does not have yet.
// The bulk lists deliver the keys, appendPQ collects them, and a single commit writes them, so
// either the whole scope is added or nothing.
void TfmProgQuest::addBulk(int scope)
{
    if (scope != 4 && scope != 5 && (!dstTemaDoc->isActive() || dstTemaDoc->currentRow() < 0) && scope != 3)
        return;
    if (scope == 3 && dstTema->currentRow() < 0)
        return;
    if (!confirm(QStringLiteral("Добавить"), scope))
        return;
    const int docRec = dstTemaDoc->recNo();
    // Theme and document are copied before the work starts, so all the openings below use the same
    // pair.
    const QVariant temaCode = dstTema->value(QStringLiteral("TEMACODE"));
    const QVariant temaLevel = dstTema->value(QStringLiteral("TEMALEVEL"));
    // A theme can be handled without a current document, so null stands in for the missing codes.
    const QVariant docCode = dstTemaDoc->currentRow() >= 0 ? dstTemaDoc->value(QStringLiteral("DOCCODE")) : QVariant();
    const QVariant docLevel = dstTemaDoc->currentRow() >= 0 ? dstTemaDoc->value(QStringLiteral("DOCLEVEL")) : QVariant();
    QString message;
    try {
        app::WaitCursor wait;
        openPQ();
        auto addAll = [](Dataset *ds) {
            const int fc = ds->fieldIndex(QStringLiteral("SYSQUESTCODE"));
            const int fl = ds->fieldIndex(QStringLiteral("SYSQUESTLEVEL"));
            for (int r = 0; r < ds->rowCount(); ++r)
                appendPQ(ds->value(r, fc), ds->value(r, fl));
        };
        if (scope == 3) {
            openBulk(dstTemaDocTmp, temaCode, temaLevel, QVariant(), QVariant());
            // The bulk statement covers one pair of theme and document, so a whole theme is done
            // document by document. A document without missing questions gives an empty list and
            // adds nothing.
            for (int d = 0; d < dstTemaDocTmp->rowCount(); ++d) {
                openBulk(dstProgQuestTmp, temaCode, temaLevel, dstTemaDocTmp->value(d, 0), dstTemaDocTmp->value(d, 1));
                addAll(dstProgQuestTmp);
            }
        } else {
            // Scope 2 takes the whole pair, 4 its section and 5 its chapter; the last two
            // statements narrow the pair by the codes of the current question.
            Dataset *bulk = scope == 2 ? dstProgQuestTmp : scope == 4 ? dstQuestRazd : dstQuestGlava;
            openBulk(bulk, temaCode, temaLevel, docCode, docLevel);
            addAll(bulk);
        }
        // The bulk lists have done their work once the keys are collected, so they are closed
        // before the commit.
        for (Dataset *ds : {dstProgQuestTmp, dstQuestRazd, dstQuestGlava, dstTemaDocTmp})
            ds->close();
        if (!commitPQ(&message))
            return failed(message);
        dm->dstPQ->close();
        // The list of the document has changed too much to keep a place in it, so it starts at its
        // first question.
        rereadLists(docRec, 1);
    } catch (const std::exception &e) {
        // Closed before failed() rolls back the second transaction, in which these lists were
        // opened.
        for (Dataset *ds : {dstProgQuestTmp, dstQuestRazd, dstQuestGlava, dstTemaDocTmp})
            ds->close();
        failed(Dataset::errorMessage(e));
    }
}

// Removes the current question from the program and commits, then cleans up the tasks, then reads
// the lists again. The three steps have their own error handling: a failure in the first ends the
// method, while failures in the later ones are only shown, because the removal is already final.
void TfmProgQuest::removeOne()
{
    if (!hasQuestion())
        return;
    // The keys are copied while the rows are still current; the clean-up after the commit uses
    // these copies.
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
        openPQ();
        Dataset *pq = dm->dstPQ;
        // The question is no longer in the program, so there is nothing to remove; the method ends
        // without a message, a clean-up or a re-reading.
        if (!pq->locate(QStringLiteral("SysQuestCode;SysQuestLevel"), {code, level})) {
            pq->close();
            return;
        }
        pq->remove();
        if (!commitPQ(&message))
            return failed(message);
        pq->close();
    } catch (const std::exception &e) {
        // Leaving here keeps the clean-up from running for a removal that did not take place.
        return failed(Dataset::errorMessage(e));
    }
    // The removal stays even when the clean-up after it fails.
    try {
        DelTemaDocFromTasks(CurProgCode, CurProgLevel, temaCode, temaLevel, docCode, docLevel, TaskCleanUp::AfterCommit);
    } catch (const std::exception &e) {
        app::showError(Dataset::errorMessage(e));
    }
    try {
        // Re-reading follows even when the clean-up failed, since the removal has changed the
        // counts.
        rereadLists(docRec, questRec - 1);
    } catch (const std::exception &e) {
        app::showError(Dataset::errorMessage(e));
    }
}

// Removes all questions of a section, chapter, document or theme in one commit. The bulk lists
// deliver the members to go, the index turns them into rows of dm->dstPQ, and deletePQRows removes
// those. The clean-up of the tasks differs by scope: for a theme it belongs to the same commit,
// for the others it follows.
void TfmProgQuest::removeBulk(int scope)
{
    // Section and chapter are known only from the current question.
    if ((scope == 4 || scope == 5) && !hasQuestion())
        return;
    // A theme needs a theme row, the other scopes a document row.
    if (scope == 3 ? dstTema->currentRow() < 0 : dstTemaDoc->currentRow() < 0)
        return;
    if (!confirm(QStringLiteral("Удалить"), scope))
        return;
    const int docRec = dstTemaDoc->recNo();
    const QVariant temaCode = dstTema->value(QStringLiteral("TEMACODE"));
    const QVariant temaLevel = dstTema->value(QStringLiteral("TEMALEVEL"));
    const QVariant docCode = dstTemaDoc->currentRow() >= 0 ? dstTemaDoc->value(QStringLiteral("DOCCODE")) : QVariant();
    const QVariant docLevel = dstTemaDoc->currentRow() >= 0 ? dstTemaDoc->value(QStringLiteral("DOCLEVEL")) : QVariant();
    QString message;
    try {
        app::WaitCursor wait;
        openPQ();
        // Built once, before anything is removed. No row may be deleted until all numbers are
        // collected, which is why the loops below only gather them.
        const QHash<QPair<int, int>, int> index = pqIndex();
        std::vector<int> rows;
        if (scope == 3) {
            openBulk(dstTemaDocTmp, temaCode, temaLevel, QVariant(), QVariant());
            for (int d = 0; d < dstTemaDocTmp->rowCount(); ++d) {
                const QVariant dc = dstTemaDocTmp->value(d, 0), dl = dstTemaDocTmp->value(d, 1);
                // This form is in remove mode here, so the bulk list holds only questions that are
                // in the program.
                openBulk(dstProgQuestTmp, temaCode, temaLevel, dc, dl);
                const std::vector<int> more = pqRowsOf(dstProgQuestTmp, index);
                rows.insert(rows.end(), more.begin(), more.end());
                // Committed together with the removals below.
                deleteTemaDocTasks(CurProgCode, CurProgLevel, temaCode.toInt(), temaLevel.toInt(), dc.toInt(), dl.toInt());
            }
        } else {
            Dataset *bulk = scope == 2 ? dstProgQuestTmp : scope == 4 ? dstQuestRazd : dstQuestGlava;
            openBulk(bulk, temaCode, temaLevel, docCode, docLevel);
            rows = pqRowsOf(bulk, index);
        }
        for (Dataset *ds : {dstProgQuestTmp, dstQuestRazd, dstQuestGlava, dstTemaDocTmp})
            ds->close();
        // The one place where rows are removed, after the last lookup in the index.
        deletePQRows(std::move(rows));
        if (!commitPQ(&message))
            return failed(message);
        dm->dstPQ->close();
    } catch (const std::exception &e) {
        for (Dataset *ds : {dstProgQuestTmp, dstQuestRazd, dstQuestGlava, dstTemaDocTmp})
            ds->close();
        // Returning here skips the clean-up, as nothing was removed.
        return failed(Dataset::errorMessage(e));
    }
    // Clean-up in a transaction of its own; the removal stays when it fails.
    try {
        fb::Transaction *tr = dm->IBTransaction2;
        // A theme has no branch here, because its tasks were handled together with the removal.
        if (scope == 2) {
            try {
                deleteTemaDocTasks(CurProgCode, CurProgLevel, temaCode.toInt(), temaLevel.toInt(), docCode.toInt(),
                                   docLevel.toInt());
                // deleteTemaDocTasks leaves the commit to its caller. After an error the
                // transaction is rolled back, and the exception goes on to the outer handler,
                // which shows it.
                tr->commit();
            } catch (...) {
                if (tr->isActive())
                    tr->rollback();
                throw;
            }
        } else if (scope == 4 || scope == 5) {
            // Only part of the document's questions went, so this goes through the same function
            // as the removal of a single question, again after the commit.
            DelTemaDocFromTasks(CurProgCode, CurProgLevel, temaCode.toInt(), temaLevel.toInt(), docCode.toInt(),
                                docLevel.toInt(), TaskCleanUp::AfterCommit);
        }
    } catch (const std::exception &e) {
        app::showError(Dataset::errorMessage(e));
    }
    try {
        rereadLists(docRec, 1);
    } catch (const std::exception &e) {
        app::showError(Dataset::errorMessage(e));
    }
}

// Builds the printed list from what the four lists show now; the caller owns the result. Without
// questions it returns null, so there is no report with headings alone.
std::unique_ptr<report::Report> TfmProgQuest::Rep1()
{
    if (!dstProgQuest->isActive() || dstProgQuest->isEmpty())
        return nullptr;
    auto r = std::make_unique<report::Report>();
    r->setDefaultFont(arial(10));
    r->setTitle(QStringLiteral("Список тестовых заданий"));
    report::Block centred;
    centred.align = Qt::AlignHCenter;
    // The heading follows the mode, because the same list holds members in one and non-members in
    // the other.
    r->paragraph(m_add ? QStringLiteral("Список тестовых заданий, не входящих в программу:")
                       : QStringLiteral("Список тестовых заданий, входящих в программу:"),
                 times(14, true), centred);
    r->paragraph(dstProg->value(QStringLiteral("PROGNAME")).toString(), times(14), centred);
    using report::Cell;
    using report::Row;
    r->table({3.0, 16.0},
             {Row{Cell(QStringLiteral("по теме:"), times(12, true, true)),
                  Cell(dstTema->value(QStringLiteral("TEMANAME")).toString(), times(12))},
              Row{Cell(QStringLiteral("по документу:"), times(12, true, true)),
                  Cell(dstTemaDoc->value(QStringLiteral("DOCNAME")).toString(), times(12, false, true))}});

    report::Block codes;
    // Five stops for the five tabs in a question's code line: each of its six parts except the
    // last ends with a tab.
    codes.tabsCm = {2.1, 4.2, 6.3, 14.4, 16.4};
    codes.spaceBeforeCm = 0.3;
    report::Block questText;
    // The rule under the text separates a question from the next one.
    questText.below = report::Rule::Solid;
    const QString tab = QStringLiteral("\t");
    Dataset *q = dstProgQuest;
    // Loads the rows not yet read, so the print is complete even if the user never scrolled to the
    // end.
    q->fetchAll();
    // Field positions are looked up once and not for each row.
    const int fRazd = q->fieldIndex(QStringLiteral("RAZDCODE"));
    const int fGlava = q->fieldIndex(QStringLiteral("GLAVACODE"));
    const int fPara = q->fieldIndex(QStringLiteral("PARACODE"));
    const int fQuest = q->fieldIndex(QStringLiteral("QUESTCODE"));
    const int fLevel = q->fieldIndex(QStringLiteral("SYSQUESTLEVEL"));
    const int fCode = q->fieldIndex(QStringLiteral("SYSQUESTCODE"));
    const int fText = q->fieldIndex(QStringLiteral("QUESTTEXT"));
    for (int row = 0; row < q->rowCount(); ++row) {
        // Reads by row number, so printing leaves the current question where it is.
        auto v = [&](int f) { return q->value(row, f).toString(); };
        r->paragraph(report::Runs{{QStringLiteral("Разд: ") + v(fRazd) + tab},
                                  {QStringLiteral("Глава: ") + v(fGlava) + tab},
                                  {QStringLiteral("Пар.: ") + v(fPara) + tab},
                                  {QStringLiteral("Вопр.: ") + v(fQuest) + tab},
                                  {QStringLiteral("Ур: ") + v(fLevel) + tab, true},
                                  {QStringLiteral("Код: ") + v(fCode), true}},
                     arial(10, false, true), codes);
        r->paragraph(v(fText), arial(10), questText);
    }
    return r;
}

void TfmProgQuest::bPrintClick()
{
    // Repeats the condition of the button, since the slot can be called when the list is empty.
    if (!dstProgQuest->isActive() || dstProgQuest->isEmpty())
        return;
    cbAllAnsQuest->setChecked(false);
    // The report lives until the end of this statement, so it stays alive throughout the
    // showReport call.
    if (auto r = Rep1())
        report::ReportPreview::showReport(*r, this);
}

void TfmProgQuest::bbLibClick()
{
    if (hasQuestion())
        OpenLibraryLink(dstProgQuest->value(QStringLiteral("HELPFILE")).toString(), this, true);
}

void TfmProgQuest::bPictureClick()
{
    // Without a current row there is no key, file name or picture body to read.
    if (!hasQuestion())
        return;
    ShowQuestPicture(dstProgQuest->value(QStringLiteral("SYSQUESTCODE")).toInt(),
                     dstProgQuest->value(QStringLiteral("PICTFILE")).toString(),
                     dstProgQuest->value(QStringLiteral("PICTBODY")).toByteArray(), this);
}

// Clears the search and the answers box while the lists are still open, then closes the lists,
// details before masters.
void TfmProgQuest::closeEvent(QCloseEvent *e)
{
    TBaseForm::closeEvent(e);
    pnlFind->bClearClick();
    cbAllAnsQuest->setChecked(false);
    for (Dataset *ds : {dstProgQuest, dstTemaDoc, dstTema, dstProg})
        ds->close();
}

namespace progbrowse {

// These functions give other code the member statements, index 0, so it can browse a program's
// content with the same SQL as this form. Each text is built at the first call and kept in a
// static, so the returned reference stays valid after the call. The parameters are left for the
// user of the statement to supply.
const QString &temaSelect()
{
    static const QString s = sql(kTemaSelect[0]);
    return s;
}

const QString &docSelect()
{
    // Needs the theme's codes as well as the program's, so it fits a list placed under the theme
    // list.
    static const QString s = sql(kDocSelect[0]);
    return s;
}

const QString &questSelect()
{
    // Needs program, theme and document codes, all of which a row of docSelect carries.
    static const QString s = sql(kQuestSelect[0]);
    return s;
}

const QString &questRefresh()
{
    // Has no variant by mode, so there is no index to choose here.
    static const QString s = sql(QUEST_REFRESH);
    return s;
}

} // namespace progbrowse
