/*
 * Runs a test from a ticket set: the user picks a program, one of its sets, a person and a
 * regulation, and one ticket of the set is drawn at random. The programs are the master of the
 * sets, so the current program decides which sets are listed, and opening or scrolling the sets
 * refreshes the start button. bTestClick drives the rest in a fixed order: checks, confirmation,
 * connections, draw, runner. Everything chosen is collected in the shared choice, which has to be
 * complete before the runner is shown.
 */
#include "testing/tickets/QCardSet.h"

#include "app/Application.h"
#include "app/MessageBox.h"
#include "common/frame/FormKit.h"
#include "common/frame/SharedState.h"
#include "data/Dataset.h"
#include "testing/Testing.h"
#include "testing/dmMain.h"
#include "testing/tickets/ProgSets.h"
#include "testing/tickets/TestHeader.h"
#include "widgets/DataGrid.h"

#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TfmQCardSet> fmQCardSet;

namespace {

// The parameters carry the names of the program query's key columns, as the program list is the
// master. qCnt is counted when the list is read and can be out of date by the time of the draw, so
// drawTicket counts again.
const QString SqlQCardSet =
    QStringLiteral("Select qcs.QCardSetCode, qcs.QCardSetName,  qcs.progcode, qcs.proglevel, \n"
                   "(Select Count(*) from QCard qc where qc.QCardSetCode= qcs.QCardSetCode) as qCnt\n"
                   "from QCARDSET qcs\n"
                   "where qcs.ProgCode= :ProgCode AND qcs.ProgLevel= :ProgLevel\n"
                   "ORDER BY qcs.QCardSetCode");

// In code order, so that a scripted draw names a ticket whatever order the base returns.
const QString SqlQCard = QStringLiteral(
    "Select QCardCode,  QCardName\nfrom QCard \nwhere \n  QCardSetCode= :QCardSetCode\nORDER BY QCardCode");

} // namespace

TfmQCardSet::TfmQCardSet(Tdm &dataModule, TestChoice &choice, QWidget *owner)
    : TBaseForm(owner), m_choice(choice), m_dm(dataModule)
{
    setObjectName(QStringLiteral("fmQCardSet"));
    setWindowTitle(QStringLiteral("Формирование теста на основе комплекта билетов"));
    setMinimumSize(800, 600);
    resize(900, 700);
    // startAllowed refuses codes of 0 or less, so a regulation and a person have to be chosen anew
    // for each form created.
    m_choice.CurTestCode = 0;
    m_choice.CurPersCode = 0;

    auto *pnTop = new QWidget(this);
    pnTop->setObjectName(QStringLiteral("pnTop"));
    auto label = [pnTop](const char *name, const QString &text) {
        auto *l = new QLabel(text, pnTop);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto button = [pnTop](const char *name, const QString &hint) {
        auto *b = new QToolButton(pnTop);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QStringLiteral("..."));
        b->setToolTip(hint);
        return b;
    };
    lbFIO = label("lbFIO", QString());
    bPers = button("bPers", QStringLiteral("Выбрать обучаемого"));
    lbFirm = label("lbFirm", QString());
    lbPost = label("lbPost", QString());
    lbTitle = label("lbTitle", QString());
    lbTitle->setAlignment(Qt::AlignCenter);
    bTestType = button("bTestType", QStringLiteral("Выбрать регламент тестирования"));
    stDate = label("stDate", QStringLiteral("Дата тестирования:"));
    dtDate = makeDateField(QStringLiteral("dtDate"), pnTop);
    stNextDate = label("stNextDate", QStringLiteral("Следующее тестирование:"));
    dtNextDate = makeDateField(QStringLiteral("dtNextDate"), pnTop);

    auto *heading = new QGridLayout(pnTop);
    heading->setContentsMargins(0, 0, 0, 0);
    heading->addWidget(label("stFIO", QStringLiteral("ФИО:")), 0, 0);
    heading->addWidget(lbFIO, 0, 1);
    heading->addWidget(bPers, 0, 2);
    heading->addWidget(label("stFirm", QStringLiteral("Место работы:")), 1, 0);
    heading->addWidget(lbFirm, 1, 1, 1, 2);
    heading->addWidget(label("stPost", QStringLiteral("Должность:")), 2, 0);
    heading->addWidget(lbPost, 2, 1, 1, 2);
    heading->addWidget(label("stTitle", QStringLiteral("Регламент тестирования:")), 3, 0);
    heading->addWidget(lbTitle, 3, 1);
    heading->addWidget(bTestType, 3, 2);
    auto *dates = new QHBoxLayout;
    dates->addWidget(stDate);
    dates->addWidget(dtDate);
    dates->addSpacing(20);
    dates->addWidget(stNextDate);
    dates->addWidget(dtNextDate);
    dates->addStretch(1);
    heading->addLayout(dates, 4, 0, 1, 3);
    heading->setColumnStretch(1, 1);

    const ProgramsAbove programs = makeProgramsAbove(
        this, m_dm.IBTransaction1,
        QStringLiteral(
            "(Select count(*) from QCARDSET qcs where qcs.ProgCode= p.ProgCode AND qcs.ProgLevel= p.ProgLevel)"),
        QStringLiteral("Комплектов"));
    dstProg = programs.dstProg;
    ehProgList = programs.ehProgList;
    Splitter1 = programs.Splitter1;

    dstQCardSet = new Dataset(this);
    dstQCardSet->setObjectName(QStringLiteral("dstQCardSet"));
    dstQCardSet->setTransaction(m_dm.IBTransaction1);
    dstQCardSet->setSelectSql(SqlQCardSet);
    dstQCardSet->setKeyFields({QStringLiteral("QCARDSETCODE")});
    dstQCardSet->setReadOnly(true);
    dstQCardSet->setMaster(dstProg);
    // Both hooks use bTest, which is created further down, so the datasets may be opened only
    // after it exists; the constructor opens them at its end.
    dstQCardSet->setHook(Dataset::AfterOpen, [this](Dataset &) { updateButtons(); });
    dstQCardSet->setHook(Dataset::AfterScroll, [this](Dataset &) { updateButtons(); });

    // Has no master and no grid: drawTicket sets its parameter, opens it for one draw and closes
    // it again.
    dstQCard = new Dataset(this);
    dstQCard->setObjectName(QStringLiteral("dstQCard"));
    dstQCard->setTransaction(m_dm.IBTransaction1);
    dstQCard->setSelectSql(SqlQCard);
    dstQCard->setReadOnly(true);

    // Read-only: the grid never edits, which is what switching its editing off keeps it at.
    ehQCardSet = makeGrid(QStringLiteral("ehQCardSet"), Splitter1);
    ehQCardSet->addColumn(QStringLiteral("QCARDSETCODE"), QStringLiteral("Код"), 60)
        .setReadOnly()
        .setFooter(GridColumn::Footer::Count);
    ehQCardSet->addColumn(QStringLiteral("QCARDSETNAME"), QStringLiteral("Комплект"), 500);
    ehQCardSet->addColumn(QStringLiteral("QCNT"), QStringLiteral("Билетов"), 90)
        .setReadOnly()
        .setFooter(GridColumn::Footer::Sum);
    ehQCardSet->setDataset(dstQCardSet);
    Splitter1->addWidget(ehQCardSet);
    // Sizes go by pane order, 300 for the programs and 250 for the sets, so both grids must
    // already be in the splitter.
    Splitter1->setSizes({300, 250});

    BottomBar bar(this);
    bTest = bar.button("bTest", QStringLiteral("Тестирование"), QStringLiteral("Начать тестирование"));
    bExit = bar.end({bTest});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnTop);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(bar.panel);

    connect(bPers, &QToolButton::clicked, this, &TfmQCardSet::bPersClick);
    connect(bTestType, &QToolButton::clicked, this, &TfmQCardSet::bTestTypeClick);
    connect(bTest, &QPushButton::clicked, this, &TfmQCardSet::bTestClick);

    keepLayouts({ehProgList, ehQCardSet}, {Splitter1});
    keepDatasets({dstQCard, dstQCardSet, dstProg});

    // The next-date pair is shown while the regulation records a next date, as in the composer.
    m_header = new TestHeader(m_dm, m_choice, this, {lbFIO, lbFirm, lbPost, lbTitle, dtDate, stNextDate, dtNextDate});
    // Master before detail: the sets are selected by the program's current row.
    dstProg->open();
    dstQCardSet->open();
    updateButtons();
}

TfmQCardSet::~TfmQCardSet() = default;

// Tests only that a set is current. Person, regulation and ticket count are left to startAllowed,
// which can tell the user what is missing.
void TfmQCardSet::updateButtons()
{
    bTest->setEnabled(dstQCardSet->hasCurrentRow());
}

void TfmQCardSet::bPersClick()
{
    m_header->choosePerson();
}

void TfmQCardSet::bTestTypeClick()
{
    m_header->chooseRegulation();
}

// Stops at the first thing missing, in the order regulation, person, tickets, so the user gets one
// message at a time.
bool TfmQCardSet::startAllowed()
{
    if (m_choice.CurTestCode <= 0) {
        inform(QStringLiteral("Выберите РЕГЛАМЕНТ ТЕСТИРОВАНИЯ"), AttentionCaption, this);
        return false;
    }
    if (m_choice.CurPersCode <= 0) {
        inform(QStringLiteral("Выберите ТЕСТИРУЕМОГО"), AttentionCaption, this);
        return false;
    }
    // Without a current row the test ends at !hasSet and QCNT is not read.
    const bool hasSet = dstQCardSet->hasCurrentRow();
    if (!hasSet || dstQCardSet->value(QStringLiteral("QCNT")).toInt() == 0) {
        noTickets();
        return false;
    }
    return true;
}

// Also serves when no set is current; the message then shows an empty name between the quotes.
void TfmQCardSet::noTickets()
{
    const bool hasSet = dstQCardSet->hasCurrentRow();
    const QString name = hasSet ? dstQCardSet->value(QStringLiteral("QCARDSETNAME")).toString() : QString();
    inform(QStringLiteral("В комплекте \"") + name + QStringLiteral("\" нет ни одного билета"), AttentionCaption, this);
}

// Fills the set code, ticket code and ticket name of the choice and returns true, or tells the
// user and returns false when the set has no tickets. Needs a current set row; database errors are
// left to the caller to catch.
bool TfmQCardSet::drawTicket()
{
    // Seeded anew for each draw, so the ticket depends on the clock's seed and the list, not on
    // earlier draws.
    m_random->seed(m_clock->seed());
    m_choice.CurQCardSetCode = dstQCardSet->value(QStringLiteral("QCARDSETCODE")).toInt();
    dstQCard->close();
    dstQCard->setParam(QStringLiteral("QCardSetCode"), m_choice.CurQCardSetCode);
    dstQCard->open();
    // The row count is the range of the draw, so all rows have to be fetched first; tickets not
    // yet counted could not be drawn.
    dstQCard->fetchAll();
    const int tickets = dstQCard->rowCount();
    // The set lost its tickets since the list was read: refused as an empty set is.
    if (tickets == 0) {
        dstQCard->close();
        noTickets();
        return false;
    }
    // The move is relative, so it has to start from the first row: with 5 tickets, a move of 0
    // stays on the first and a move of 4 reaches the last.
    dstQCard->first();
    dstQCard->moveBy(m_random->below(tickets));
    m_choice.CurQCardCode = dstQCard->value(QStringLiteral("QCARDCODE")).toInt();
    // The number shown is the ticket's code, not its place in the set or its QCARDNAME: code 17 of
    // a set named A gives "A. Билет № 17".
    m_choice.CurQCardName = dstQCardSet->value(QStringLiteral("QCARDSETNAME")).toString() + QStringLiteral(". Билет № ")
                            + QString::number(m_choice.CurQCardCode);
    dstQCard->close();
    return true;
}

void TfmQCardSet::bTestClick()
{
    // Checked before the question, so nobody is asked to confirm a test that cannot start.
    if (!startAllowed())
        return;
    if (!ask(QStringLiteral("Вы готовы начать тестирование?"), QMessageBox::Question, this))
        return;
    // As the composer's start: the bases the draw and the protocol need answer first.
    if (!(connectionHost && connectionHost->needBase(DbKind::BTZ) && connectionHost->needBase(DbKind::Prot)))
        return;
    m_choice.CurProgName = dstProg->value(QStringLiteral("PROGNAME")).toString();
    // The QPointer turns null when the runner is destroyed, so an existing runner is reused and a
    // new one is made only when there is none.
    if (!fmTesting)
        fmTesting = new TfmTesting(m_dm, m_choice, this);
    m_choice.ByTicketSet = 1;
    // Qt does not support exceptions leaving a slot, so a failed draw is shown here. This form
    // then stays open and the runner is not shown, just as when the set turns out empty.
    try {
        if (!drawTicket())
            return;
    } catch (...) {
        app::showCurrentException();
        return;
    }
    // The runner reads this form while it runs; the form closes when the runner returns.
    m_choice.testDate = dtDate->date();
    m_choice.nextDate = dtNextDate->date();
    fmTesting->showModal();
    close();
}
