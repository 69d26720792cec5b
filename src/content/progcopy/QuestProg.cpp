/*
 * Attaches the question picked through a chain of theme, document and question lists to training
 * programs, and detaches it again. The lists for browsing read in IBTransaction1. Each command
 * opens dstQP for the current question, stages inserted or removed rows there and lets commitQP
 * write them; only after a successful commit does rereadProgs refresh the two visible program
 * lists. Bulk commands take their programs from separate lists in IBTransaction2, whose level test
 * is an equality. An exception or a refused commit ends in failed(), which drops the staged rows
 * before it shows the message.
 */
#include "content/progcopy/QuestProg.h"

#include "app/Application.h"
#include "common/frame/FormKit.h"
#include "content/ProgTasks.h"
#include "content/dmMain.h"
#include "content/programs/ProgForms.h"
#include "content/quest/QuestSearch.h"
#include "content/quest/ViewAllAns.h"
#include "data/Dataset.h"
#include "fb/Errors.h"
#include "widgets/DataGrid.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is deleted, so a test of it tells whether the form
// still exists.
QPointer<TfmQuestProg> fmQuestProg;

namespace {

// The left join keeps themes without questions. Counting q.SysQuestCode rather than rows gives
// them 0, because count skips the null of an unmatched join; count(*) would give 1.
const char *const kTemaSelect = "select t.TemaCode, t.TemaLevel, t.TemaName, count(q.SysQuestCode) as qCnt from Tema t"
                                " left join Quest q on q.TemaCode = t.TemaCode AND q.TemaLevel = t.TemaLevel"
                                " group by t.TemaCode, t.TemaLevel, t.TemaName order by t.TemaCode, t.TemaLevel";
// The theme key is selected along with the document key although the grid does not show it:
// dstQuest needs all four values as parameters, and the delete commands read them from dstTemaDoc
// for the template clean-up.
const char *const kTemaDocSelect =
    "select d.DocCode, d.DocLevel, d.DocName, td.TemaCode, td.TemaLevel, count(q.SysQuestCode) as qCnt"
    " from TemaDoc td join Doc d on d.DocCode = td.DocCode AND d.DocLevel = td.DocLevel"
    " left join Quest q on q.TemaCode = td.TemaCode AND q.TemaLevel = td.TemaLevel AND q.DocCode = td.DocCode"
    "   AND q.DocLevel = td.DocLevel"
    " where td.TemaCode = :TemaCode AND td.TemaLevel = :TemaLevel"
    " group by d.DocCode, d.DocLevel, d.DocName, td.TemaCode, td.TemaLevel order by d.DocCode, d.DocLevel";
// The four parameters carry the names of key columns in kTemaDocSelect, whose dataset is the
// master of this one.
const char *const kQuestSelect =
    "select q.* from Quest q where q.TemaCode = :TemaCode AND q.TemaLevel = :TemaLevel AND q.DocCode = :DocCode"
    " AND q.DocLevel = :DocLevel ORDER BY q.RazdCode, q.GlavaCode, q.ParaCode, q.QuestCode";

// The programs of the current question (:SysQuestCode, :SysQuestLevel) at or from :CurLevel,
// holding it (add) or lacking it (delete); a program lacks a question only while the question
// exists.
const char *const kProgAdd =
    "select " PROG_LIST_COLUMNS " from Programm p where p.ProgLevel >= :CurLevel"
    " AND EXISTS (select * from QuestProg qp"
    " where qp.ProgCode = p.ProgCode AND qp.ProgLevel = p.ProgLevel AND qp.SysQuestCode = :SysQuestCode"
    " AND qp.SysQuestLevel = :SysQuestLevel) ORDER BY p.ProgNum";
// The last EXISTS matters when the question key matches nothing: NOT EXISTS alone would then be
// true for every program, and the whole level range would be listed as lacking the question.
const char *const kProgDel =
    "select " PROG_LIST_COLUMNS " from Programm p where p.ProgLevel >= :CurLevel"
    " AND NOT EXISTS (select * from QuestProg qp"
    " where qp.ProgCode = p.ProgCode AND qp.ProgLevel = p.ProgLevel AND qp.SysQuestCode = :SysQuestCode"
    " AND qp.SysQuestLevel = :SysQuestLevel)"
    " AND EXISTS (select * from Quest q where q.SysQuestCode = :SysQuestCode AND q.SysQuestLevel = :SysQuestLevel)"
    " ORDER BY p.ProgNum";
// The equality is what separates this select from kProgAdd. With CurLevel 2, a program of level 3
// that holds the question is listed by kProgAdd but not here, so a bulk delete leaves it alone.
const char *const kProgAddTmp =
    "select " PROG_LIST_COLUMNS " from Programm p where p.ProgLevel = :CurLevel"
    " AND EXISTS (select * from QuestProg qp"
    " where qp.ProgCode = p.ProgCode AND qp.ProgLevel = p.ProgLevel AND qp.SysQuestCode = :SysQuestCode"
    " AND qp.SysQuestLevel = :SysQuestLevel) ORDER BY p.ProgNum";
const char *const kProgDelTmp =
    "select " PROG_LIST_COLUMNS " from Programm p where p.ProgLevel = :CurLevel"
    " AND NOT EXISTS (select * from QuestProg qp"
    " where qp.ProgCode = p.ProgCode AND qp.ProgLevel = p.ProgLevel AND qp.SysQuestCode = :SysQuestCode"
    " AND qp.SysQuestLevel = :SysQuestLevel)"
    " AND EXISTS (select * from Quest q where q.SysQuestCode = :SysQuestCode AND q.SysQuestLevel = :SysQuestLevel)"
    " ORDER BY p.ProgNum";

// Closing first makes the select run again with the parameters set since the last opening. The
// fetch to the end matters to callers that loop up to rowCount() or look for a program with
// locate().
void reopenAll(Dataset *ds)
{
    ds->close();
    ds->open();
    ds->fetchAll();
}

QVariant at(Dataset *ds, const char *field)
{
    return ds->value(QLatin1String(field));
}

} // namespace

// Nothing is opened until the end: the datasets are chained and given their parameters, the grids
// bound and the signals connected before the first select runs.
TfmQuestProg::TfmQuestProg(Tdm &dataModule, ContentChoice &choice, QWidget *owner)
    : TBaseForm(owner), m_dm(dataModule), m_choice(choice)
{
    setObjectName(QStringLiteral("fmQuestProg"));
    setWindowTitle(QStringLiteral("Подключение/отключение программ для задания"));
    setMinimumSize(800, 600);
    resize(1024, 768);

    fb::Transaction *tr1 = m_dm.IBTransaction1;
    fb::Transaction *tr2 = m_dm.IBTransaction2;
    dstTema = readOnlyList("dstTema", QString::fromUtf8(kTemaSelect), tr1, nullptr, this);
    dstTema->setKeyFields({QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL")});
    dstTemaDoc = readOnlyList("dstTemaDoc", QString::fromUtf8(kTemaDocSelect), tr1, dstTema, this);
    dstTemaDoc->setKeyFields({QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")});
    // Each list names the one above it as master, so a move in the themes changes the documents,
    // and a move in the documents changes the questions.
    dstQuest = readOnlyList("dstQuest", QString::fromUtf8(kQuestSelect), tr1, dstTemaDoc, this);
    dstQuest->setKeyFields({QStringLiteral("SYSQUESTCODE"), QStringLiteral("SYSQUESTLEVEL")});
    // The select takes q.*, and that includes the picture in PICTBODY, which the grid has no
    // column for.
    dstQuest->setDeferBlobs(true);
    // The level is the one of the form's creation, bound as a parameter.
    const int level = moduleState.CurLevel;
    dstQuestProgAdd = readOnlyList("dstQuestProgAdd", QString::fromUtf8(kProgAdd), tr1, nullptr, this);
    dstQuestProgDel = readOnlyList("dstQuestProgDel", QString::fromUtf8(kProgDel), tr1, nullptr, this);
    // The two bulk lists use the transaction that failed() rolls back, while the visible lists
    // stay in the one for browsing.
    dstQuestProgAddTmp = readOnlyList("dstQuestProgAddTmp", QString::fromUtf8(kProgAddTmp), tr2, nullptr, this);
    dstQuestProgDelTmp = readOnlyList("dstQuestProgDelTmp", QString::fromUtf8(kProgDelTmp), tr2, nullptr, this);
    // All four selects return programs and depend on the same question, so they share the key and
    // the master. The question's key comes from dstQuest; CurLevel is no column of it and has to
    // be set by hand.
    for (Dataset *ds : {dstQuestProgAdd, dstQuestProgDel, dstQuestProgAddTmp, dstQuestProgDelTmp}) {
        ds->setKeyFields({QStringLiteral("PROGCODE"), QStringLiteral("PROGLEVEL")});
        ds->setMaster(dstQuest);
        ds->setParam(QStringLiteral("CurLevel"), level);
    }

    // The splitters are nested: each holds one grid above the next splitter, and the innermost
    // holds the questions above the program panel. That gives four panes with three movable
    // borders.
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter2 = new QSplitter(Qt::Vertical, Splitter1);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter3 = new QSplitter(Qt::Vertical, Splitter2);
    Splitter3->setObjectName(QStringLiteral("Splitter3"));
    for (QSplitter *s : {Splitter1, Splitter2, Splitter3})
        s->setChildrenCollapsible(false);

    ehTemaList = makeGrid(QStringLiteral("ehTemaList"), Splitter1);
    setCodeListColumns(ehTemaList, "TEMA", QStringLiteral("Тема"));
    ehTemaList->setDataset(dstTema);
    ehDocList = makeGrid(QStringLiteral("ehDocList"), Splitter2);
    setCodeListColumns(ehDocList, "DOC", QStringLiteral("Документ"));
    ehDocList->setDataset(dstTemaDoc);
    ehQuestList = makeGrid(QStringLiteral("ehQuestList"), Splitter3);
    setQuestColumns(ehQuestList, dstQuest, this);

    pnProg = new QWidget(Splitter3);
    pnProg->setObjectName(QStringLiteral("pnProg"));
    pnProgAdd = new QWidget(pnProg);
    pnProgAdd->setObjectName(QStringLiteral("pnProgAdd"));
    ehProgAdd = makeGrid(QStringLiteral("ehProgAdd"), pnProgAdd);
    setProgListColumns(ehProgAdd, QStringLiteral("Программы, содержащие задание"));
    ehProgAdd->setDataset(dstQuestProgAdd);
    ehProgDel = makeGrid(QStringLiteral("ehProgDel"), pnProg);
    setProgListColumns(ehProgDel, QStringLiteral("Программы, не содержащие задание"));
    ehProgDel->setDataset(dstQuestProgDel);
    // The buttons belong to the left panel and are laid out after its grid, which puts them
    // between the two program lists.
    auto *buttons = new QWidget(pnProgAdd);
    bAdd = moveButton("bAdd", QStringLiteral("<"), QStringLiteral("Добавить задание в выбранную рограмму"), buttons);
    bAddAll = moveButton("bAddAll", QStringLiteral("<<"), QStringLiteral("Добавить задание во все программы"), buttons);
    bDel = moveButton("bDel", QStringLiteral(">"), QStringLiteral("Удалить задание из выбранной программы"), buttons);
    bDelAll = moveButton("bDelAll", QStringLiteral(">>"), QStringLiteral("Удалить задание из всех программ"), buttons);
    auto *column = new QVBoxLayout(buttons);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    for (QPushButton *b : {bAdd, bAddAll, bDel, bDelAll})
        column->addWidget(b);
    column->addStretch(1);
    auto *left = new QHBoxLayout(pnProgAdd);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(ehProgAdd, 1);
    left->addWidget(buttons);
    auto *progRow = new QHBoxLayout(pnProg);
    progRow->setContentsMargins(0, 0, 0, 0);
    progRow->addWidget(pnProgAdd);
    progRow->addWidget(ehProgDel, 1);

    Splitter1->addWidget(ehTemaList);
    Splitter1->addWidget(Splitter2);
    Splitter2->addWidget(ehDocList);
    Splitter2->addWidget(Splitter3);
    Splitter3->addWidget(ehQuestList);
    Splitter3->addWidget(pnProg);
    // The sizes nest as well: the 600 given to Splitter2 is divided into 150 and 450, and that 450
    // goes to Splitter3 as 215 and 235.
    Splitter1->setSizes({150, 600});
    Splitter2->setSizes({150, 450});
    Splitter3->setSizes({215, 235});

    BottomBar bar(this);
    pnlFind = new QuestSearch(m_dm.IBTransaction1, bar.panel);
    pnlFind->setScope(QuestSearch::Scope::All);
    // A search hit is shown by moving the three browsing lists to it; the program lists follow
    // because dstQuest is their master.
    pnlFind->setLocate([this](Dataset &found) { return locateQuestion(found, dstTema, dstTemaDoc, dstQuest); });
    cbAllAnsQuest = new QCheckBox(QStringLiteral("Все ответы"), bar.panel);
    cbAllAnsQuest->setObjectName(QStringLiteral("cbAllAnsQuest"));
    bar.row->addWidget(pnlFind);
    // This form's "Выход" has no hint.
    bar.exitHint.clear();
    bExit = bar.end({cbAllAnsQuest});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(bar.panel);

    connect(bAdd, &QPushButton::clicked, this, &TfmQuestProg::bAddClick);
    connect(bAddAll, &QPushButton::clicked, this, &TfmQuestProg::bAddAllClick);
    connect(bDel, &QPushButton::clicked, this, &TfmQuestProg::bDelClick);
    connect(bDelAll, &QPushButton::clicked, this, &TfmQuestProg::bDelAllClick);
    followAllAnswers(m_dm.IBTransaction5, m_choice, cbAllAnsQuest, dstQuest, this);
    // Each list's pair of buttons follows the list whenever it is read again.
    for (Dataset *ds : {dstQuestProgAdd, dstQuestProgDel}) {
        connect(ds, &Dataset::reset, this, &TfmQuestProg::enableButtons);
        connect(ds, &Dataset::stateChanged, this, &TfmQuestProg::enableButtons);
    }

    keepLayouts({ehTemaList, ehDocList, ehQuestList, ehProgAdd, ehProgDel}, {Splitter1, Splitter2, Splitter3});
    // The details come before their masters here, the reverse of the opening order. The two bulk
    // lists are left out because the commands that open them also close them, through failed()
    // when something goes wrong.
    keepDatasets({dstQuestProgAdd, dstQuestProgDel, dstQuest, dstTemaDoc, dstTema});

    // Masters open before their details, so that each detail finds a current master row to take
    // its parameters from.
    dstTema->open();
    dstTemaDoc->open();
    dstQuest->open();
    dstQuestProgAdd->open();
    dstQuestProgDel->open();
    enableButtons();
}

TfmQuestProg::~TfmQuestProg() = default;

bool TfmQuestProg::hasQuestion() const
{
    return dstQuest->hasCurrentRow();
}

// The pairs work crosswise: rows in the holding list allow removal, rows in the lacking list allow
// adding. A closed list counts as empty, so for a question that no listed program holds, bDel and
// bDelAll are off.
void TfmQuestProg::enableButtons()
{
    const bool holding = dstQuestProgAdd->isActive() && !dstQuestProgAdd->isEmpty();
    const bool lacking = dstQuestProgDel->isActive() && !dstQuestProgDel->isEmpty();
    bDel->setEnabled(holding);
    bDelAll->setEnabled(holding);
    bAdd->setEnabled(lacking);
    bAddAll->setEnabled(lacking);
}

void TfmQuestProg::resizeEvent(QResizeEvent *e)
{
    TBaseForm::resizeEvent(e);
    // The left panel also carries the 40-pixel buttons, hence the extra 30 over half the width. At
    // a form width of 1024 it gets 512 + 30 = 542, and ehProgDel stretches over the rest.
    pnProgAdd->setFixedWidth(width() / 2 + 30);
}

// The parameters must be set before the reopening, which also discards the rows of the question
// handled before. With dstQP limited to one question, a program's code and level are enough to
// find its row.
void TfmQuestProg::openQP()
{
    Dataset *qp = m_dm.dstQP;
    qp->setParam(QStringLiteral("SysQuestCode"), at(dstQuest, "SYSQUESTCODE"));
    qp->setParam(QStringLiteral("SysQuestLevel"), at(dstQuest, "SYSQUESTLEVEL"));
    reopenAll(qp);
}

// Callers just return on false: failed() has by then dropped the changes, re-read the lists and
// shown the message, so doing more would repeat it. The Silent mode leaves that message to
// failed().
bool TfmQuestProg::commitQP()
{
    Dataset *qp = m_dm.dstQP;
    if (!qp->applyAndCommit(Dataset::Report::Silent)) {
        failed(qp->lastErrorMessage(), qp->lastErrorCaption());
        return false;
    }
    qp->close();
    return true;
}

// The field indexes are looked up once, and values are read by row number, so the current row of
// progs does not matter. For rows {0, 1, 2}, three rows are posted with the same question key and
// three different program keys. They reach the base only through commitQP.
void TfmQuestProg::attach(Dataset *progs, const QList<int> &rows)
{
    Dataset *qp = m_dm.dstQP;
    const int fc = progs->fieldIndex(QStringLiteral("PROGCODE"));
    const int fl = progs->fieldIndex(QStringLiteral("PROGLEVEL"));
    for (int r : rows) {
        qp->append();
        qp->setValue(QStringLiteral("SysQuestCode"), at(dstQuest, "SYSQUESTCODE"));
        qp->setValue(QStringLiteral("SysQuestLevel"), at(dstQuest, "SYSQUESTLEVEL"));
        qp->setValue(QStringLiteral("ProgCode"), progs->value(r, fc));
        qp->setValue(QStringLiteral("ProgLevel"), progs->value(r, fl));
        qp->post();
    }
}

// Both lists are read even if one program moved, since it leaves one and enters the other. Its
// qCnt changes too: a program with 12 questions shows 13 after an attach.
void TfmQuestProg::rereadProgs()
{
    for (Dataset *ds : {dstQuestProgAdd, dstQuestProgDel}) {
        ds->close();
        ds->open();
        ds->first();
    }
    enableButtons();
}

// The order matters: the staged rows go and the transaction is rolled back before the lists are
// read again. A second error during that reading is swallowed, otherwise it would leave this
// method before the first message is shown.
void TfmQuestProg::failed(const QString &message, const QString &caption)
{
    dropQuestProgChanges(m_dm.dstQP, m_dm.IBTransaction2);
    for (Dataset *ds : {dstQuestProgAddTmp, dstQuestProgDelTmp})
        ds->close();
    try {
        rereadProgs();
    } catch (const std::exception &) {
        // The message below says why.
    }
    app::showError(message, caption);
}

void TfmQuestProg::bAddClick()
{
    // A current row below 0 means that no program is selected, and attach would be given a row
    // number that does not exist.
    if (!hasQuestion() || !dstQuestProgDel->isActive() || dstQuestProgDel->currentRow() < 0)
        return;
    try {
        openQP();
        attach(dstQuestProgDel, {dstQuestProgDel->currentRow()});
        if (!commitQP())
            return;
        rereadProgs();
    } catch (const std::exception &e) {
        failed(Dataset::errorMessage(e), fb::userCaption(e));
    }
}

// Works from dstQuestProgDelTmp, not from the list on screen. With CurLevel 1 and lacking programs
// of levels 1, 1 and 2, the screen shows three but two are attached. An empty list stages nothing.
void TfmQuestProg::bAddAllClick()
{
    if (!hasQuestion())
        return;
    try {
        openQP();
        Dataset *tmp = dstQuestProgDelTmp;
        // Reopened on every click, so that the rows reflect the memberships and the question of
        // this moment. The list stays open while attach reads the keys from it.
        reopenAll(tmp);
        QList<int> rows;
        for (int r = 0; r < tmp->rowCount(); ++r)
            rows << r;
        attach(tmp, rows);
        if (!commitQP())
            return;
        tmp->close();
        rereadProgs();
    } catch (const std::exception &e) {
        failed(Dataset::errorMessage(e), fb::userCaption(e));
    }
}

void TfmQuestProg::bDelClick()
{
    if (!hasQuestion() || !dstQuestProgAdd->isActive() || dstQuestProgAdd->currentRow() < 0)
        return;
    // The program's key is kept in variables because it is used twice: to find the row in dstQP,
    // and after the commit to name the program in the clean-up.
    const int progCode = at(dstQuestProgAdd, "PROGCODE").toInt();
    const int progLevel = at(dstQuestProgAdd, "PROGLEVEL").toInt();
    try {
        openQP();
        Dataset *qp = m_dm.dstQP;
        // Without a row for this program there is nothing to remove or clean up; dstQP is closed
        // so that it does not stay open after the command.
        if (!qp->locate(QStringLiteral("ProgCode;ProgLevel"), {progCode, progLevel})) {
            qp->close();
            return;
        }
        qp->remove();
        if (!commitQP())
            return;
        // Runs after commitQP has returned true, so the clean-up is told that the removal is
        // already in the base. bDelAllClick calls it while the removal is still pending and passes
        // the other mode.
        DelTemaDocFromTasks(m_dm, progCode, progLevel, at(dstTemaDoc, "TEMACODE").toInt(),
                            at(dstTemaDoc, "TEMALEVEL").toInt(), at(dstTemaDoc, "DOCCODE").toInt(),
                            at(dstTemaDoc, "DOCLEVEL").toInt(), TaskCleanUp::AfterCommit);
        rereadProgs();
    } catch (const std::exception &e) {
        failed(Dataset::errorMessage(e), fb::userCaption(e));
    }
}

void TfmQuestProg::bDelAllClick()
{
    if (!hasQuestion())
        return;
    // One question has one theme-document pair, so these four values serve every program in the
    // loop; only the program key changes from pass to pass.
    const int temaCode = at(dstTemaDoc, "TEMACODE").toInt();
    const int temaLevel = at(dstTemaDoc, "TEMALEVEL").toInt();
    const int docCode = at(dstTemaDoc, "DOCCODE").toInt();
    const int docLevel = at(dstTemaDoc, "DOCLEVEL").toInt();
    try {
        openQP();
        Dataset *qp = m_dm.dstQP;
        Dataset *tmp = dstQuestProgAddTmp;
        reopenAll(tmp);
        // Rows are removed from dstQP while the loop walks tmp, a different dataset, so the row
        // numbers stay valid. A program that dstQP does not hold is passed over without ending the
        // loop.
        for (int r = 0; r < tmp->rowCount(); ++r) {
            const int progCode = intAt(tmp, r, QStringLiteral("PROGCODE"));
            const int progLevel = intAt(tmp, r, QStringLiteral("PROGLEVEL"));
            if (!qp->locate(QStringLiteral("ProgCode;ProgLevel"), {progCode, progLevel}))
                continue;
            qp->remove();
            // Counted as committed, the pending removal still included; the delete joins it.
            DelTemaDocFromTasks(m_dm, progCode, progLevel, temaCode, temaLevel, docCode, docLevel,
                                TaskCleanUp::BeforeApply);
        }
        tmp->close();
        if (!commitQP())
            return;
        rereadProgs();
    } catch (const std::exception &e) {
        failed(Dataset::errorMessage(e), fb::userCaption(e));
    }
}

// The search and the check box are reset on closing, so the same form object shown again starts
// with neither a search text nor the answers switched on.
void TfmQuestProg::closeEvent(QCloseEvent *e)
{
    TBaseForm::closeEvent(e);
    pnlFind->bClearClick();
    cbAllAnsQuest->setChecked(false);
}
