/*
 * Builds the tickets of one set: tickets and their questions above, and below a browser that
 * descends from the program's themes to documents to questions. The cursor drives the data:
 * dstQCard is the master of dstQCardList, and dstTema leads to dstTemaDoc and on to dstQuest.
 * Ticket rows are written through the hooks of dstQCard, which apply and commit each post or
 * deletion. Questions enter and leave a ticket by single statements in IBTransaction2, after which
 * rereadTicket brings the ticket's count and list up to date. The printout reads the whole set
 * through a dataset of its own and leaves the grids' cursors alone.
 */
#include "content/tickets/QCard.h"

#include "app/Application.h"
#include "app/MessageBox.h"
#include "app/SettingsNode.h"
#include "common/frame/FormKit.h"
#include "content/dmMain.h"
#include "content/programs/ProgForms.h"
#include "content/programs/ProgQuest.h"
#include "content/quest/QuestSearch.h"
#include "content/quest/ViewAllAns.h"
#include "data/Abort.h"
#include "data/Dataset.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "report/Report.h"
#include "report/ReportPreview.h"
#include "widgets/DataGrid.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so a test for null tells whether the
// form still exists.
QPointer<TfmQCard> fmQCard;

namespace {

// The list and the one-row refresh must return the same columns, so both are built from this text.
// The count is a subquery rather than a join: a ticket without questions still gives a row, with
// qCnt 0.
#define CARD_COLUMNS                                                                                                   \
    "select c.QCardSetCode, c.QCardCode, c.QCardName,"                                                                 \
    " (select count(*) from QCardList l where l.QCardSetCode = c.QCardSetCode and l.QCardCode = c.QCardCode)"          \
    " as qCnt from QCard c"
const QString SqlCard =
    QStringLiteral(CARD_COLUMNS " where c.QCardSetCode = :QCardSetCode order by c.QCardSetCode, c.QCardCode");
const QString SqlCardRefresh =
    QStringLiteral(CARD_COLUMNS " where c.QCardSetCode = :QCARDSETCODE and c.QCardCode = :QCARDCODE");
#undef CARD_COLUMNS
// qCnt is computed by the select and is no column of QCard, so neither the insert nor the update
// names it.
const QString SqlCardInsert = QStringLiteral(
    "insert into QCard (QCARDCODE, QCARDNAME, QCARDSETCODE) values (:QCARDCODE, :QCARDNAME, :QCARDSETCODE)");
// Keyed by the old pair, so a ticket can be renumbered; its rows follow by the schema's cascade.
const QString SqlCardModify =
    QStringLiteral("update QCard set QCARDCODE = :QCARDCODE, QCARDNAME = :QCARDNAME, QCARDSETCODE = :QCARDSETCODE"
                   " where QCARDCODE = :OLD_QCARDCODE and QCARDSETCODE = :OLD_QCARDSETCODE");
// The old pair finds the stored row even when the number in the current row has been edited but
// not saved.
const QString SqlCardDelete =
    QStringLiteral("delete from QCard where QCARDCODE = :OLD_QCARDCODE and QCARDSETCODE = :OLD_QCARDSETCODE");

// No hook fills the two parameters: they bear the names of the key columns of dstQCard, the master
// of the dataset that uses this select. The code and level of the question come from QCardList,
// the rest of the question from Quest.
const QString SqlCardList = QStringLiteral(
    "select q.TemaCode, q.TemaLevel, q.DocCode, q.DocLevel, l.SysQuestCode, l.SysQuestLevel, q.RazdCode,"
    " q.GlavaCode, q.ParaCode, q.QuestCode, q.QuestText, l.QCardSetCode, l.QCardCode, q.QuestType, q.HelpFile,"
    " q.PictFile, q.PictBody from QCardList l"
    " join Quest q on q.SysQuestCode = l.SysQuestCode and q.SysQuestLevel = l.SysQuestLevel"
    " where l.QCardSetCode = :QCardSetCode and l.QCardCode = :QCardCode");

// Every question of every ticket of the set at once: the printout groups them by ticket itself,
// so printing moves no cursor and reads the set in one statement.
const QString SqlCardListFull = QStringLiteral(
    "select l.QCardCode, t.TemaName, d.DocName, q.TemaCode, q.TemaLevel, q.DocCode, q.DocLevel, q.SysQuestCode,"
    " q.SysQuestLevel, q.RazdCode, q.GlavaCode, q.ParaCode, q.QuestCode, q.QuestText from QCardList l"
    " join Quest q on q.SysQuestCode = l.SysQuestCode and q.SysQuestLevel = l.SysQuestLevel"
    " join Tema t on t.TemaCode = q.TemaCode and t.TemaLevel = q.TemaLevel"
    " join Doc d on d.DocCode = q.DocCode and d.DocLevel = q.DocLevel"
    " where l.QCardSetCode = :QCardSetCode"
    " order by l.QCardCode, q.TemaCode, q.TemaLevel, q.DocCode, q.DocLevel");

// An aggregate without grouping returns one row even for a set with no tickets, and its value is
// then null; maxCode() relies on that reading as 0.
const QString SqlMaxCode =
    QStringLiteral("select max(QCardCode) as maxCode from QCard where QCardSetCode = :QCardSetCode");
const QString SqlCheckQCardCode =
    QStringLiteral("select QCardCode from QCard where QCardSetCode = :QCardSetCode and QCardCode = :QCardCode");
// A question is identified by code and level together, so the same code at another level counts as
// a different question and may stand in the same ticket.
const QString SqlCheckQuest =
    QStringLiteral("select SysQuestCode from QCardList where QCardSetCode = :QCardSetCode and QCardCode = :QCardCode"
                   " and SysQuestCode = :SysQuestCode and SysQuestLevel = :SysQuestLevel");
const QString SqlAddQuest =
    QStringLiteral("insert into QCardList (QCARDCODE, QCARDSETCODE, SYSQUESTCODE, SYSQUESTLEVEL)"
                   " values (:QCARDCODE, :QCARDSETCODE, :SYSQUESTCODE, :SYSQUESTLEVEL)");
const QString SqlReduceQuest =
    QStringLiteral("delete from QCardList where QCardSetCode = :QCardSetCode and QCardCode = :QCardCode"
                   " and SysQuestCode = :SysQuestCode and SysQuestLevel = :SysQuestLevel");

// The dataset belongs to owner and is deleted with it. It comes back closed and without keys,
// master or hooks; the caller adds those it needs before opening it.
Dataset *listDataset(const char *name, fb::Transaction *tr, QObject *owner, const QString &select)
{
    auto *ds = new Dataset(owner);
    ds->setObjectName(QLatin1String(name));
    ds->setTransaction(tr);
    ds->setSelectSql(select);
    ds->setReadOnly(true);
    return ds;
}

// Read-only and disabled, the field shows the text it was given and takes no focus. rProt() later
// reads the set's name back from such a field.
QLineEdit *headerField(const char *name, const QString &text, QWidget *parent)
{
    auto *ed = new QLineEdit(text, parent);
    ed->setObjectName(QLatin1String(name));
    ed->setReadOnly(true);
    ed->setEnabled(false);
    return ed;
}

report::Font ticketFont(bool bold = false, bool italic = false)
{
    report::Font f;
    f.family = QStringLiteral("Times New Roman");
    f.px = 13;
    f.bold = bold;
    f.italic = italic;
    return f;
}

} // namespace

// The order of the steps matters: the grids are bound to datasets, the connections need the
// buttons and the check box, and opening the datasets comes after all hooks, masters and
// connections are in place.
TfmQCard::TfmQCard(Tdm &dataModule, ContentChoice &choice, const QString &progName, const QString &setName,
                   QWidget *owner)
    : TBaseForm(owner), m_dm(dataModule), m_choice(choice), m_progName(progName), m_setName(setName)
{
    setObjectName(QStringLiteral("fmQCard"));
    setWindowTitle(QStringLiteral("Формирование билетов"));
    setMinimumSize(800, 600);
    resize(1024, 768);
    // Set before the datasets and grids are made, because both take their read-only state from it.
    m_editable = m_choice.EditMode != 0;

    setUpDatasets();
    QWidget *pnTop = setUpHeader();
    setUpSplitters();
    setUpTicketGrids();
    setUpBrowser();
    setUpBottomBar();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnTop);
    layout->addWidget(Splitter2, 1);
    layout->addWidget(pnBottom);

    setUpConnections();

    keepLayouts({ehQCard, ehQCardList, ehTemaList, ehDocList, ehQuestList}, {Splitter1});
    keepDatasets({dstQCardList, dstQCard, dstQuest, dstTemaDoc, dstTema});

    // Each master is opened before its detail, so that a detail finds the row it depends on:
    // ticket before its questions, then theme, document, question.
    dstQCard->open();
    dstQCardList->open();
    dstTema->open();
    dstTemaDoc->open();
    dstQuest->open();
    if (!m_editable)
        setWindowTitle(QStringLiteral("Просмотр комплекта билетов"));
    updateButtons();
}

// Of the datasets made here dstQCard alone has writing statements, and it is read-only too unless
// the form is editable. The others come from listDataset and change nothing in the base.
void TfmQCard::setUpDatasets()
{
    dstQCard = new Dataset(this);
    dstQCard->setObjectName(QStringLiteral("dstQCard"));
    dstQCard->setTransaction(m_dm.IBTransaction1);
    dstQCard->setSelectSql(SqlCard);
    dstQCard->setInsertSql(SqlCardInsert);
    dstQCard->setModifySql(SqlCardModify);
    dstQCard->setDeleteSql(SqlCardDelete);
    dstQCard->setRefreshSql(SqlCardRefresh);
    dstQCard->setKeyFields({QStringLiteral("QCARDSETCODE"), QStringLiteral("QCARDCODE")});
    // A posted or deleted row stays a pending change until applyAndCommit() sends it; the
    // AfterPost and AfterDelete hooks do that at once, one ticket at a time.
    dstQCard->setCachedUpdates(true);
    dstQCard->setReadOnly(!m_editable);
    // The set is read from the choice at the moment of opening, so a reopened dataset follows a
    // changed choice.
    dstQCard->setHook(Dataset::BeforeOpen,
                      [this](Dataset &ds) { ds.setParam(QStringLiteral("QCardSetCode"), m_choice.CurQCardSetCode); });
    dstQCard->setHook(Dataset::BeforePost, [this](Dataset &ds) { checkTicketCode(ds); });
    // A refusal is rolled back, shown and left in editing by the dataset itself.
    dstQCard->setHook(Dataset::AfterPost, [](Dataset &ds) {
        // Refreshed only after a successful commit: the stored row then returns with its count,
        // which the insert and the update do not carry.
        if (ds.applyAndCommit())
            ds.refresh();
    });
    dstQCard->setHook(Dataset::AfterCancel, [](Dataset &ds) { ds.cancelAndRollback(); });
    dstQCard->setHook(Dataset::BeforeDelete, [this](Dataset &ds) { dstQCardBeforeDelete(ds); });
    dstQCard->setHook(Dataset::AfterDelete, [this](Dataset &ds) { dstQCardAfterDelete(ds); });

    dstQCardList = listDataset("dstQCardList", m_dm.IBTransaction1, this, SqlCardList);
    dstQCardList->setKeyFields({QStringLiteral("SYSQUESTCODE"), QStringLiteral("SYSQUESTLEVEL")});
    dstQCardList->setDeferBlobs(true);
    // Moving to another ticket changes the rows of this list, which is why rereading a ticket also
    // rereads its questions.
    dstQCardList->setMaster(dstQCard);

    dstTema = listDataset("dstTema", m_dm.IBTransaction1, this, progbrowse::temaSelect());
    dstTema->setKeyFields({QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL")});
    dstTema->setHook(Dataset::BeforeOpen, [this](Dataset &ds) {
        ds.setParam(QStringLiteral("ProgCode"), m_choice.CurProgCode);
        ds.setParam(QStringLiteral("ProgLevel"), m_choice.CurProgLevel);
    });
    dstTemaDoc = listDataset("dstTemaDoc", m_dm.IBTransaction1, this, progbrowse::docSelect());
    dstTemaDoc->setKeyFields({QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")});
    dstTemaDoc->setMaster(dstTema);
    dstQuest = listDataset("dstQuest", m_dm.IBTransaction1, this, progbrowse::questSelect());
    dstQuest->setKeyFields({QStringLiteral("SYSQUESTCODE"), QStringLiteral("SYSQUESTLEVEL")});
    dstQuest->setRefreshSql(progbrowse::questRefresh());
    dstQuest->setDeferBlobs(true);
    dstQuest->setMaster(dstTemaDoc);

    // It has no master and no opening hook, and the constructor does not open it: rProt() sets its
    // parameter, opens it and closes it again.
    dstQCardList_full = listDataset("dstQCardList_full", m_dm.IBTransaction1, this, SqlCardListFull);
}

// Header: the program and the set handed in.
QWidget *TfmQCard::setUpHeader()
{
    auto *pnTop = new QWidget(this);
    pnTop->setObjectName(QStringLiteral("pnTop"));
    edProg = headerField("edProg", m_progName, pnTop);
    edCardSet = headerField("edCardSet", m_setName, pnTop);
    auto *top = new QFormLayout(pnTop);
    top->setContentsMargins(4, 4, 4, 0);
    top->addRow(QStringLiteral("Программа:"), edProg);
    top->addRow(QStringLiteral("Комплект билетов:"), edCardSet);
    return pnTop;
}

// Splitter2 divides the form into an upper and a lower half. Splitter1 is the upper one, with the
// tickets beside their questions; Splitter3 is the lower one, with the three grids of the browser.
// No pane can be dragged shut.
void TfmQCard::setUpSplitters()
{
    Splitter2 = new QSplitter(Qt::Vertical, this);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter1 = new QSplitter(Qt::Horizontal, Splitter2);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter3 = new QSplitter(Qt::Vertical, Splitter2);
    Splitter3->setObjectName(QStringLiteral("Splitter3"));
    for (QSplitter *s : {Splitter1, Splitter2, Splitter3})
        s->setChildrenCollapsible(false);
}

void TfmQCard::setUpTicketGrids()
{
    ehQCard = new DataGrid(Splitter1);
    ehQCard->setObjectName(QStringLiteral("ehQCard"));
    ehQCard->setInsertAppends(true);
    ehQCard->setColumnsFitWidth(true);
    ehQCard->addColumn(QStringLiteral("QCARDCODE"), QStringLiteral("Номер билета"), 90)
        .setFooter(GridColumn::Footer::Count);
    ehQCard->addColumn(QStringLiteral("QCNT"), QStringLiteral("Заданий по билету"), 110)
        .setReadOnly()
        .setFooter(GridColumn::Footer::Sum);
    ehQCard->addColumn(QStringLiteral("QCARDNAME"), QStringLiteral("Билет"), 100).setVisible(false);
    ehQCard->setDataset(dstQCard);
    ehQCard->setReadOnly(!m_editable);
    // The navigator's buttons are offered to ticketNavigator first, which replaces the plain
    // insertion by newTicket().
    ehQCard->setNavigatorClickHandler([this](DataNavigator::Button b) { return ticketNavigator(b); });

    auto *pnQCardList = new QWidget(Splitter1);
    pnQCardList->setObjectName(QStringLiteral("pnQCardList"));
    bAdd = namedButton("bAdd", QStringLiteral("Добавить задание"), QStringLiteral("Добавить задание в билет"),
                       pnQCardList);
    bReduce = namedButton("bReduce", QStringLiteral("Убрать задание"), QStringLiteral("Убрать задание из билета"),
                          pnQCardList);
    ehQCardList = makeGrid(QStringLiteral("ehQCardList"), pnQCardList);
    setQuestColumns(ehQCardList, dstQCardList, this, QStringLiteral("Тестовое задание"));
    ehQCardList->addColumn(QStringLiteral("TEMACODE"), QStringLiteral("Тема"), 50).setVisible(false);
    ehQCardList->addColumn(QStringLiteral("TEMALEVEL"), QStringLiteral("Ур. темы"), 50).setVisible(false);
    ehQCardList->addColumn(QStringLiteral("DOCCODE"), QStringLiteral("Документ"), 50).setVisible(false);
    ehQCardList->addColumn(QStringLiteral("DOCLEVEL"), QStringLiteral("Ур. док."), 50).setVisible(false);
    ehQCardList->addColumn(QStringLiteral("HELPFILE"), QStringLiteral("Библиотека"), 100).setVisible(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bAdd);
    buttons->addWidget(bReduce);
    buttons->addStretch(1);
    auto *right = new QVBoxLayout(pnQCardList);
    right->setContentsMargins(0, 0, 0, 0);
    right->addLayout(buttons);
    right->addWidget(ehQCardList, 1);

    // Both widgets are already children of the splitter; adding them again moves each to the end,
    // so these two calls fix the order from left to right whatever was created first.
    Splitter1->addWidget(ehQCard);
    Splitter1->addWidget(pnQCardList);
    // The ticket grid as wide as its two titles.
    Splitter1->setSizes({245, 755});
}

void TfmQCard::setUpBrowser()
{
    ehTemaList = makeGrid(QStringLiteral("ehTemaList"), Splitter3);
    ehTemaList->addColumn(QStringLiteral("TEMACODE"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
    ehTemaList->addColumn(QStringLiteral("TEMALEVEL"), QStringLiteral("Ур."), 40);
    ehTemaList->addColumn(QStringLiteral("TEMANAME"), QStringLiteral("Тема"), 600);
    ehTemaList->addColumn(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 90).setFooter(GridColumn::Footer::Sum);
    ehTemaList->setDataset(dstTema);
    ehDocList = makeGrid(QStringLiteral("ehDocList"), Splitter3);
    ehDocList->addColumn(QStringLiteral("DOCCODE"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
    ehDocList->addColumn(QStringLiteral("DOCLEVEL"), QStringLiteral("Ур."), 40);
    ehDocList->addColumn(QStringLiteral("DOCNAME"), QStringLiteral("Документ"), 600);
    ehDocList->addColumn(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 90).setFooter(GridColumn::Footer::Sum);
    ehDocList->setDataset(dstTemaDoc);
    ehQuestList = makeGrid(QStringLiteral("ehQuestList"), Splitter3);
    setQuestColumns(ehQuestList, dstQuest, this);

    Splitter2->addWidget(Splitter1);
    Splitter2->addWidget(Splitter3);
    // Three rows in each of the five grids at the form's size.
    Splitter2->setSizes({220, 460});
    // QSplitter shares out the height it really has in proportion to these numbers. Their sum of
    // 440 is less than the browser's 460 because the two handles between the grids need room as
    // well.
    Splitter3->setSizes({124, 125, 191});
}

void TfmQCard::setUpBottomBar()
{
    BottomBar bar(this);
    pnBottom = bar.panel;
    pnlFind = new QuestSearch(m_dm.IBTransaction1, pnBottom);
    pnlFind->setScope(QuestSearch::Scope::Members);
    pnlFind->setProgram(m_choice.CurProgCode, m_choice.CurProgLevel);
    pnlFind->setCheck(QuestSearch::Check::FirstOnly);
    // A question found by the search is handed to locateFound, which leads the three browser grids
    // to it; its answer says whether the question could be reached there.
    pnlFind->setLocate([this](Dataset &found) { return locateFound(found); });
    cbAllAnsQuest = new QCheckBox(QStringLiteral("Все ответы"), pnBottom);
    cbAllAnsQuest->setObjectName(QStringLiteral("cbAllAnsQuest"));
    bPrint = bar.button("bPrint", QStringLiteral("Печать"), QStringLiteral("Печать комплекта билетов"));
    bar.row->addWidget(pnlFind);
    bExit = bar.end({cbAllAnsQuest, bPrint});
}

void TfmQCard::setUpConnections()
{
    connect(bAdd, &QPushButton::clicked, this, &TfmQCard::bAddClick);
    connect(bReduce, &QPushButton::clicked, this, &TfmQCard::bReduceClick);
    connect(bPrint, &QPushButton::clicked, this, &TfmQCard::bPrintClick);
    // The viewer follows the browser, never the ticket's list.
    followAllAnswers(m_dm.IBTransaction5, m_choice, cbAllAnsQuest, dstQuest, this);
    // These are the three datasets whose current row updateButtons() looks at. A row can vanish by
    // a move, a reset or a removal, and so each of these signals is listened to, besides the
    // change between browsing and editing.
    for (Dataset *ds : {dstQCard, dstQCardList, dstQuest}) {
        connect(ds, &Dataset::currentRowChanged, this, &TfmQCard::updateButtons);
        connect(ds, &Dataset::reset, this, &TfmQCard::updateButtons);
        connect(ds, &Dataset::rowsRemoved, this, &TfmQCard::updateButtons);
        connect(ds, &Dataset::stateChanged, this, &TfmQCard::updateButtons);
    }
}

TfmQCard::~TfmQCard() = default;

// Adding needs a ticket and a question in the browser; removing needs a ticket and a question in
// that ticket. bAddClick and bReduceClick test the same conditions again before they write.
void TfmQCard::updateButtons()
{
    bAdd->setEnabled(m_editable && dstQCard->hasCurrentRow() && dstQuest->hasCurrentRow());
    bReduce->setEnabled(m_editable && dstQCard->hasCurrentRow() && dstQCardList->hasCurrentRow());
}

// The browser's heights are kept as the heights of its three grids.
void TfmQCard::LoadSettings(const app::SettingsNode &keeper)
{
    // The present sizes are the starting point, so a key that is absent, zero or negative leaves
    // its grid as it is. With only SplitterPosition3 stored as 150, the result is the present
    // first height, 150, and the present third height.
    QList<int> sizes = Splitter3->sizes();
    int v = 0;
    bool any = false;
    const char *keys[] = {"SplitterPosition2", "SplitterPosition3", "SplitterPosition4"};
    for (int i = 0; i < 3 && i < sizes.size(); ++i)
        if (keeper.intValue(QLatin1String(keys[i]), &v) && v > 0) {
            sizes[i] = v;
            any = true;
        }
    // Applied at the first show: before it the splitters do not have the form's height yet.
    m_pendingBrowser = any ? sizes : QList<int>();
}

// Runs the stored heights once: the pending list is emptied before use, and it is empty from the
// start when LoadSettings found no usable value, in which case the default proportions stay.
void TfmQCard::firstShow()
{
    if (m_pendingBrowser.size() != 3)
        return;
    const QList<int> sizes = m_pendingBrowser;
    m_pendingBrowser.clear();
    // The browser needs its three grids and the two handles between them. Heights of 124, 125 and
    // 191 with handles of 5 make 450; in a Splitter2 600 high the tickets get 600 - 5 - 450 = 145.
    // At a height of 500 only 45 would be left, so 100 is asked for instead and QSplitter fits
    // both parts to the space.
    const int browser = sizes[0] + sizes[1] + sizes[2] + 2 * Splitter3->handleWidth();
    Splitter2->setSizes({qMax(100, Splitter2->height() - Splitter2->handleWidth() - browser), browser});
    Splitter3->setSizes(sizes);
}

// The keys must keep the order that LoadSettings reads them in: themes, documents, questions, from
// top to bottom of Splitter3. Swapping two here would exchange the heights of two grids at the
// next start.
void TfmQCard::SaveSettings(app::SettingsNode &keeper)
{
    keeper.setValue(QStringLiteral("SplitterPosition2"), ehTemaList->height());
    keeper.setValue(QStringLiteral("SplitterPosition3"), ehDocList->height());
    keeper.setValue(QStringLiteral("SplitterPosition4"), ehQuestList->height());
}

// Returns true for Insert in an editable form even when no ticket came of it, since the click has
// been dealt with either way. An Abort passes silently, because whoever threw it has already ended
// the matter; other errors are shown here and go no further.
bool TfmQCard::ticketNavigator(int button)
{
    if (button != DataNavigator::Insert || !m_editable)
        return false;
    try {
        newTicket();
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        app::showError(e);
    }
    return true;
}

// The number comes from the base, not from the rows in the grid. Gaps are not filled: with tickets
// 1, 2 and 5 it returns 5 and the next ticket is 6, but once 5 is deleted the next one is 3.
int TfmQCard::maxCode()
{
    fb::Query q(m_dm.IBTransaction1, SqlMaxCode);
    q.setParam(QStringLiteral("QCardSetCode"), m_choice.CurQCardSetCode);
    q.execute();
    // For a set without tickets the null maximum becomes 0, so the first ticket gets number 1.
    const int code = q.next() ? q.value(0).toInt() : 0;
    q.close();
    return code;
}

// A new ticket takes the next number and is stored at once, without a name.
void TfmQCard::newTicket()
{
    // An edit still open in another ticket has to be settled before a row is appended. If it
    // cannot be, Abort leaves this method and no ticket is added.
    dstQCard->checkBrowseMode();
    dstQCard->append();
    dstQCard->setValue(QStringLiteral("QCARDCODE"), maxCode() + 1);
    dstQCard->setValue(QStringLiteral("QCARDSETCODE"), m_choice.CurQCardSetCode);
    // Posting runs checkTicketCode first and then applies and commits, so a ticket that got
    // through is in the base before a question can be added to it.
    dstQCard->post();
}

// Called before each post of a ticket. A taken number does not stop the post: the user is told,
// the number is replaced by the highest plus one, and the post goes on with it. Changing ticket 3
// to 5 when 5 exists and 7 is the highest stores it as 8.
void TfmQCard::checkTicketCode(Dataset &ds)
{
    const QVariant code = ds.value(QStringLiteral("QCARDCODE"));
    // A ticket saved under its own number would be found by the query below and taken for a
    // duplicate of itself.
    if (ds.state() == Dataset::State::Edit && code == ds.oldValue(QStringLiteral("QCARDCODE")))
        return;
    fb::Query q(m_dm.IBTransaction1, SqlCheckQCardCode);
    q.setParam(QStringLiteral("QCardSetCode"), m_choice.CurQCardSetCode);
    q.setParam(QStringLiteral("QCardCode"), code);
    q.execute();
    const bool taken = q.next();
    q.close();
    if (!taken)
        return;
    app::messageBox(QStringLiteral("Билет с кодом ") + code.toString() + QStringLiteral(" уже существует")
                        + QStringLiteral("\n") + QStringLiteral("Автоматически устанавливается доступный код."),
                    AttentionCaption, QMessageBox::Information, QMessageBox::Ok);
    ds.setValue(QStringLiteral("QCARDCODE"), maxCode() + 1);
}

void TfmQCard::dstQCardBeforeDelete(Dataset &ds)
{
    // The position has to be noted now, as the row is gone by the time dstQCardAfterDelete chooses
    // the next one.
    m_deleteRec = ds.recNo();
    m_deleteConfirmed =
        ask(QStringLiteral("Удалить\n\"") + ds.value(QStringLiteral("QCARDNAME")).toString() + QStringLiteral("\"?"),
            QMessageBox::Question, this);
    // A refused deletion leaves the ticket where it is, the cursor on it.
    if (!m_deleteConfirmed)
        throw Abort();
}

void TfmQCard::dstQCardAfterDelete(Dataset &ds)
{
    // When the base refuses the deletion, the cursor is not moved: the noted position only makes
    // sense once the row is really gone.
    if (!ds.applyAndCommit())
        return;
    // The ticket before the deleted one; the first when the first went.
    const int n = ds.rowCount();
    // Row numbers start at 1. Deleting row 5 of 7 leads to row 4; deleting row 1 gives 0, which
    // the bound raises to 1; in an emptied set there is nothing to move to.
    if (n > 0)
        ds.setRecNo(qBound(1, m_deleteRec - 1, n));
}

// Called after both successful and failed changes to a ticket's questions, with the row wanted in
// its list. Errors are shown here and not passed on, so the callers can still give their own
// message, and the buttons are updated in either case.
void TfmQCard::rereadTicket(int rec)
{
    // Re-reading the ticket (its count) reads its questions again.
    try {
        if (dstQCard->hasCurrentRow())
            dstQCard->refreshRecord();
        if (!dstQCardList->isActive())
            dstQCardList->open();
        // The wanted row is held within the list as it now is: row 5 of a list that has shrunk to
        // 4 becomes 4, and row 0, from a list that was empty, becomes 1.
        const int n = dstQCardList->recordCount();
        if (n > 0)
            dstQCardList->setRecNo(qBound(1, rec, n));
    } catch (const std::exception &e) {
        app::showError(e);
    }
    updateButtons();
}

void TfmQCard::bAddClick()
{
    if (!m_editable || !dstQCard->hasCurrentRow() || !dstQuest->hasCurrentRow())
        return;
    try {
        // An unsaved ticket must be stored first, since the new QCardList row refers to it by its
        // key. A refusal ends the command with nothing written.
        dstQCard->checkBrowseMode();
    } catch (const Abort &) {
        return;
    }
    // Read only after the ticket has been settled: checkTicketCode may have given it another
    // number while it was being posted.
    const QVariant setCode = dstQCard->value(QStringLiteral("QCARDSETCODE"));
    const QVariant cardCode = dstQCard->value(QStringLiteral("QCARDCODE"));
    const QVariant quest = dstQuest->value(QStringLiteral("SYSQUESTCODE"));
    const QVariant level = dstQuest->value(QStringLiteral("SYSQUESTLEVEL"));
    // The base is asked, not the list on the screen, which may lack a question that has been added
    // elsewhere. This read uses IBTransaction1; the writing transaction starts only when there is
    // something to insert.
    fb::Query check(m_dm.IBTransaction1, SqlCheckQuest);
    check.setParam(QStringLiteral("QCardSetCode"), setCode);
    check.setParam(QStringLiteral("QCardCode"), cardCode);
    check.setParam(QStringLiteral("SysQuestCode"), quest);
    check.setParam(QStringLiteral("SysQuestLevel"), level);
    check.execute();
    const bool present = check.next();
    check.close();
    if (present) {
        app::messageBox(QStringLiteral("Тестовое задание с кодом ") + quest.toString()
                            + QStringLiteral(" и уровнем доступа ") + level.toString() + QStringLiteral("\n")
                            + QStringLiteral("уже внесено в билет"),
                        AttentionCaption, QMessageBox::Information, QMessageBox::Ok);
        return;
    }
    // Noted before the insert, because rereading the ticket loses the place in its list.
    const int rec = dstQCardList->recNo();
    fb::Transaction *tr = m_dm.IBTransaction2;
    try {
        // The transaction is opened for this one insert and ends with it, by the commit or by the
        // rollback below.
        tr->ensureStarted();
        fb::Query add(tr, SqlAddQuest);
        add.setParam(QStringLiteral("QCARDCODE"), cardCode);
        add.setParam(QStringLiteral("QCARDSETCODE"), setCode);
        add.setParam(QStringLiteral("SYSQUESTCODE"), quest);
        add.setParam(QStringLiteral("SYSQUESTLEVEL"), level);
        add.execute();
        tr->commit();
    } catch (const std::exception &e) {
        // A rollback that throws must not replace the first error, which is the one the user needs
        // to see; hence the inner try.
        try {
            if (tr->isActive())
                tr->rollback();
        } catch (const std::exception &) {
            // The connection is gone; the message below says why.
        }
        rereadTicket(rec);
        app::showError(e);
        return;
    }
    // One row further than before: from row 2 to row 3, from the last row to the new last one. An
    // empty list ends on row 1, the question just added.
    rereadTicket(rec + 1);
}

// Takes the current question out of the current ticket without asking. The row goes from
// QCardList; the question itself stays in Quest and in the browser.
void TfmQCard::bReduceClick()
{
    if (!m_editable || !dstQCard->hasCurrentRow() || !dstQCardList->hasCurrentRow())
        return;
    const int rec = dstQCardList->recNo();
    fb::Transaction *tr = m_dm.IBTransaction2;
    bool removed = false;
    try {
        tr->ensureStarted();
        fb::Query del(tr, SqlReduceQuest);
        del.setParam(QStringLiteral("QCardSetCode"), dstQCard->value(QStringLiteral("QCARDSETCODE")));
        del.setParam(QStringLiteral("QCardCode"), dstQCard->value(QStringLiteral("QCARDCODE")));
        del.setParam(QStringLiteral("SysQuestCode"), dstQCardList->value(QStringLiteral("SYSQUESTCODE")));
        del.setParam(QStringLiteral("SysQuestLevel"), dstQCardList->value(QStringLiteral("SYSQUESTLEVEL")));
        del.execute();
        // Exactly one row must have gone. Zero means the question was no longer in the ticket, and
        // that is treated as a failure like an error from the base: nothing is committed and the
        // rollback below follows.
        removed = del.rowsAffected() == 1;
        if (removed)
            tr->commit();
    } catch (const std::exception &) {
        // The commit itself can fail after the flag was set to true, so it is taken back here;
        // otherwise the rollback and the message would be skipped.
        removed = false;
    }
    if (!removed) {
        try {
            if (tr->isActive())
                tr->rollback();
        } catch (const std::exception &) {
        }
        rereadTicket(rec);
        app::messageBox(QStringLiteral("Ошибка удаления"), QStringLiteral("Ошибка"), QMessageBox::Critical,
                        QMessageBox::Ok);
        return;
    }
    // The row number stays the same, so the cursor lands on what now stands in that place; after
    // removing the last row the bound in rereadTicket moves it up by one.
    rereadTicket(rec);
}

// The grids are led from the top down because each move of a master rereads its detail: a document
// can be looked for only among those of its theme, a question only among those of its document.
// False means that one of the steps found nothing; masters already moved stay where they are.
bool TfmQCard::locateFound(Dataset &found)
{
    auto key = [&found](const char *code, const char *level) {
        return QVariantList{found.value(QLatin1String(code)), found.value(QLatin1String(level))};
    };
    if (!dstTema->locate(QStringLiteral("TEMACODE;TEMALEVEL"), key("TEMACODE", "TEMALEVEL")))
        return false;
    if (!dstTemaDoc->locate(QStringLiteral("DOCCODE;DOCLEVEL"), key("DOCCODE", "DOCLEVEL")))
        return false;
    // dstQuest is a detail and may be closed when there is no document to follow, so it is tested
    // before the search.
    return dstQuest->isActive()
           && dstQuest->locate(QStringLiteral("SYSQUESTCODE;SYSQUESTLEVEL"), key("SYSQUESTCODE", "SYSQUESTLEVEL"));
}

std::unique_ptr<report::Report> TfmQCard::rProt()
{
    report::PageSetup page;
    page.frame = true;
    auto r = std::make_unique<report::Report>(page);
    r->setDefaultFont(ticketFont());
    r->setTitle(QStringLiteral("Комплект билетов"));

    // Questions of every ticket, by ticket number, already in theme and document order.
    dstQCardList_full->close();
    // The dataset was closed first, so this opening reads the set anew and the printout shows
    // questions added since an earlier one.
    dstQCardList_full->setParam(QStringLiteral("QCardSetCode"), m_choice.CurQCardSetCode);
    dstQCardList_full->open();
    dstQCardList_full->fetchAll();
    Dataset *full = dstQCardList_full;
    // The select orders by ticket number, so a ticket's rows lie side by side and a first row with
    // a count describes them all. Rows for tickets 1, 1, 1, 3, 3 give 1 -> (0, 3) and 3 -> (3, 2).
    // Without that order the spans would take in rows of other tickets.
    QHash<int, QPair<int, int>> rowsOf; // ticket -> first row, row count
    const int fCard = full->fieldIndex(QStringLiteral("QCARDCODE"));
    for (int row = 0; row < full->rowCount(); ++row) {
        // A ticket met for the first time gets the pair (0, 0); the zero count is what marks its
        // current row as the first.
        auto &span = rowsOf[full->value(row, fCard).toInt()];
        if (span.second == 0)
            span.first = row;
        ++span.second;
    }

    report::Block centred;
    centred.align = Qt::AlignHCenter;
    r->paragraph(QStringLiteral("КОМПЛЕКТ БИЛЕТОВ"), ticketFont(true), centred);
    report::Block labelled; // a bold label at 0 cm, its value from 1.8 cm
    labelled.indentCm = 1.8;
    labelled.hangCm = 1.8;
    labelled.tabsCm = {1.8};
    report::Block title = labelled;
    title.spaceBeforeCm = 0.5;
    r->paragraph(report::Runs{{QStringLiteral("Название:\t"), true}, {edCardSet->text(), false, true}}, ticketFont(),
                 title);

    // A band's line across the full width: a paragraph of its own a pixel high, since a rule of
    // the band's first paragraph would start at its indent and touch its text.
    report::Font hairline = ticketFont();
    hairline.px = 1;
    auto line = [&r, &hairline](report::Rule kind) {
        report::Block b;
        b.below = kind;
        r->paragraph(QString(), hairline, b);
    };
    report::Block ticket;
    ticket.indentCm = 7.4;
    ticket.spaceBeforeCm = 0.1;
    report::Block counter;
    counter.indentCm = 1.8;
    const QString eight(8, QLatin1Char(' '));
    const QString sixteen(16, QLatin1Char(' '));
    // The line wraps where a reader's font is wider: never inside this label.
    const QString codeLabel = QStringLiteral("Код") + QChar(0xa0) + QStringLiteral("задания/ур:");
    // Reads a field by row number, so no cursor moves while the report is being built.
    auto v = [full](int row, const char *field) {
        return full->value(row, full->fieldIndex(QLatin1String(field))).toString();
    };

    // Tickets in the order the grid shows them.
    dstQCard->fetchAll();
    const int fCode = dstQCard->fieldIndex(QStringLiteral("QCARDCODE"));
    // The tickets too are read by row number. Moving the cursor of dstQCard instead would reread
    // dstQCardList for each ticket and lose the user's place.
    for (int t = 0; t < dstQCard->rowCount(); ++t) {
        const int code = dstQCard->value(t, fCode).toInt();
        line(report::Rule::Solid);
        r->paragraph(QStringLiteral("БИЛЕТ № ") + QString::number(code), ticketFont(true), ticket);
        // A ticket without questions is not in the hash and gets a count of 0: its heading is
        // printed with nothing beneath it.
        const QPair<int, int> span = rowsOf.value(code, {0, 0});
        for (int k = 0; k < span.second; ++k) {
            const int row = span.first + k;
            line(report::Rule::Dotted);
            r->paragraph(report::Runs{{QStringLiteral("Тема:\t"), true}, {v(row, "TEMANAME")}}, ticketFont(), labelled);
            r->paragraph(report::Runs{{QStringLiteral("Документ:\t"), true}, {v(row, "DOCNAME")}}, ticketFont(),
                         labelled);
            // Questions are numbered from 1 within each ticket; the codes that identify them in
            // the base follow in the next line of the printout.
            r->paragraph(QStringLiteral("ТЕСТОВОЕ  ЗАДАНИЕ № ") + QString::number(k + 1), ticketFont(true), counter);
            r->paragraph(QStringLiteral("Тема/ур: ") + v(row, "TEMACODE") + QLatin1Char('/') + v(row, "TEMALEVEL")
                             + eight + QStringLiteral("Документ/ур:") + v(row, "DOCCODE") + QLatin1Char('/')
                             + v(row, "DOCLEVEL") + eight + QStringLiteral("Раздел:") + v(row, "RAZDCODE") + eight
                             + QStringLiteral("Глава:") + v(row, "GLAVACODE") + eight + QStringLiteral("Параграф:")
                             + v(row, "PARACODE") + eight + QStringLiteral("№:") + v(row, "QUESTCODE") + sixteen
                             + codeLabel + v(row, "SYSQUESTCODE") + QLatin1Char('/') + v(row, "SYSQUESTLEVEL"),
                         ticketFont(false, true));
            r->paragraph(v(row, "QUESTTEXT"), ticketFont());
        }
    }
    dstQCardList_full->close();
    return r;
}

void TfmQCard::bPrintClick()
{
    // A row number of 0 or less means that no ticket is current, as in an empty set; the report
    // would then consist of its title alone.
    if (dstQCard->recNo() <= 0) {
        app::messageBox(QStringLiteral("В комплекте нет ни одного билета."), AttentionCaption, QMessageBox::Information,
                        QMessageBox::Ok);
        return;
    }
    cbAllAnsQuest->setChecked(false);
    if (auto r = rProt())
        report::ReportPreview::showReport(*r, this);
}

// The base class handles the closing first. The search and the all-answers box are then cleared,
// so neither carries over if the same form is shown again.
void TfmQCard::closeEvent(QCloseEvent *e)
{
    TBaseForm::closeEvent(e);
    pnlFind->bClearClick();
    cbAllAnsQuest->setChecked(false);
}
