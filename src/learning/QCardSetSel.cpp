/*
 * Lets the user narrow down from program to ticket set to ticket, then opens a modal study of the
 * ticket picked. Three read-only datasets are chained as master and detail, each shown in its own
 * grid, and they share the transaction that is also handed to the study. The last dataset in the
 * chain decides whether the select button is enabled. A click gathers one value or more from the
 * current row of each level into a TicketChoice, so the three current rows have to belong
 * together.
 */
#include "learning/QCardSetSel.h"

#include "common/frame/FormKit.h"
#include "data/Dataset.h"
#include "learning/LearnQCard.h"
#include "learning/StudyChoice.h"
#include "learning/dmMain.h"
#include "widgets/DataGrid.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

// The QPointer turns null by itself when the form is destroyed.
QPointer<TfmQCardSetSel> fmQCardSetSel;

namespace {

// The count is a subquery rather than a join, so a program without sets is still listed, with 0.
// Firebird folds unquoted names to upper case, which is why qCnt is read as QCNT below.
const QString SqlProg = QStringLiteral(
    "select p.ProgCode, p.ProgLevel, p.ProgNum, p.ProgName,\n"
    "  (select count(*) from QCardSet s where s.ProgCode = p.ProgCode and s.ProgLevel = p.ProgLevel) as qCnt\n"
    "from Programm p");

// Both parameters are named after columns that SqlProg selects, the dataset set as master below;
// renaming either side alone breaks the match.
const QString SqlQCardSet =
    QStringLiteral("select s.QCardSetCode, s.QCardSetName, s.ProgCode, s.ProgLevel,\n"
                   "  (select count(*) from QCard c where c.QCardSetCode = s.QCardSetCode) as qCnt\n"
                   "from QCardSet s\n"
                   "where s.ProgCode = :ProgCode and s.ProgLevel = :ProgLevel\n"
                   "order by s.QCardSetCode");

// Here the link is the set code alone, again named as in the master's select list.
const QString SqlQCard =
    QStringLiteral("select c.QCardSetCode, c.QCardCode, c.QCardName,\n"
                   "  (select count(*) from QCardList l\n"
                   "   where l.QCardSetCode = c.QCardSetCode and l.QCardCode = c.QCardCode) as qCnt\n"
                   "from QCard c\n"
                   "where c.QCardSetCode = :QCardSetCode\n"
                   "order by c.QCardCode");

} // namespace

TfmQCardSetSel::TfmQCardSetSel(fb::Transaction *transaction, QWidget *owner) : TBaseForm(owner), m_tr(transaction)
{
    setObjectName(QStringLiteral("fmQCardSetSel"));
    setWindowTitle(QStringLiteral("Комплекты билетов"));
    setMinimumSize(800, 600);

    // Code and level together identify a program, so both are key fields; a ticket likewise needs
    // its set code besides its own number.
    dstProg = readOnlyDataset("dstProg", transaction, SqlProg,
                              {QStringLiteral("PROGCODE"), QStringLiteral("PROGLEVEL")}, this);
    dstQCardSet = readOnlyDataset("dstQCardSet", transaction, SqlQCardSet, {QStringLiteral("QCARDSETCODE")}, this);
    dstQCardSet->setMaster(dstProg);
    dstQCard = readOnlyDataset("dstQCard", transaction, SqlQCard,
                               {QStringLiteral("QCARDSETCODE"), QStringLiteral("QCARDCODE")}, this);
    dstQCard->setMaster(dstQCardSet);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    ehProgList = makeGrid(QStringLiteral("ehProgList"), Splitter1);
    ehProgList->addColumn(QStringLiteral("PROGCODE"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
    ehProgList->addColumn(QStringLiteral("PROGLEVEL"), QStringLiteral("Ур."), 40);
    ehProgList->addColumn(QStringLiteral("PROGNUM"), QStringLiteral("Номер"), 70).setVisible(false);
    ehProgList->addColumn(QStringLiteral("PROGNAME"), QStringLiteral("Программа"), 450);
    ehProgList->addColumn(QStringLiteral("QCNT"), QStringLiteral("Комплектов"), 80);

    Splitter2 = new QSplitter(Qt::Vertical, Splitter1);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    ehQCardSet = makeGrid(QStringLiteral("ehQCardSet"), Splitter2);
    ehQCardSet->addColumn(QStringLiteral("QCARDSETCODE"), QStringLiteral("Код"), 60)
        .setFooter(GridColumn::Footer::Count);
    ehQCardSet->addColumn(QStringLiteral("QCARDSETNAME"), QStringLiteral("Комплект"), 450);
    // The footer adds up the tickets of the listed sets: two sets with 20 and 25 tickets show 45.
    ehQCardSet->addColumn(QStringLiteral("QCNT"), QStringLiteral("Билетов"), 70).setFooter(GridColumn::Footer::Sum);

    ehQCard = makeGrid(QStringLiteral("ehQCard"), Splitter2);
    ehQCard->addColumn(QStringLiteral("QCARDCODE"), QStringLiteral("Номер билета"), 100)
        .setFooter(GridColumn::Footer::Count);
    ehQCard->addColumn(QStringLiteral("QCARDNAME"), QStringLiteral("Билет"), 300).setVisible(false);
    ehQCard->addColumn(QStringLiteral("QCNT"), QStringLiteral("Заданий по билету"), 130)
        .setFooter(GridColumn::Footer::Sum);

    for (DataGrid *grid : {ehProgList, ehQCardSet, ehQCard})
        grid->setSearchPanelVisible(true);
    ehProgList->setDataset(dstProg);
    ehQCardSet->setDataset(dstQCardSet);
    ehQCard->setDataset(dstQCard);

    // The widgets must be in their splitters, in top to bottom order, before the sizes are set,
    // because setSizes assigns heights by position.
    Splitter1->addWidget(ehProgList);
    Splitter1->addWidget(Splitter2);
    Splitter2->addWidget(ehQCardSet);
    Splitter2->addWidget(ehQCard);
    // The heights 180 and 420 make up the 600 of the minimum window height, and the inner 180 and
    // 240 make up the lower pane's 420. QSplitter scales them to the space it really gets.
    Splitter1->setSizes({180, 420});
    Splitter2->setSizes({180, 240});

    BottomBar bar(this);
    bSelect = bar.button("bSelect", QStringLiteral("Выбрать"), QStringLiteral("Выбрать текущий комплект билетов"));
    bExit = bar.end({bSelect});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(bar.panel);

    connect(bSelect, &QPushButton::clicked, this, &TfmQCardSetSel::bSelectClick);

    keepLayouts({ehProgList, ehQCardSet, ehQCard}, {Splitter1, Splitter2});
    keepDatasets({dstQCard, dstQCardSet, dstProg});

    // dstQCardAfterScroll: a set without tickets offers nothing to study.
    dstQCard->setHook(Dataset::AfterScroll,
                      [this](Dataset &ds) { bSelect->setEnabled(ds.isActive() && !ds.isEmpty()); });

    // Masters open before their details, so each detail finds a current master row to take its
    // parameters from. The hook is already set, so a scroll caused by opening updates bSelect too.
    for (Dataset *ds : {dstProg, dstQCardSet, dstQCard})
        ds->open();
}

TfmQCardSetSel::~TfmQCardSetSel() = default;

void TfmQCardSetSel::bSelectClick()
{
    // The method is public and can be called without the button, so it checks for a ticket itself.
    if (!dstQCard->isActive() || dstQCard->isEmpty())
        return;
    TicketChoice ticket;
    ticket.progName = dstProg->value(QStringLiteral("PROGNAME")).toString();
    // The set code comes from the ticket's own row, so it fits the card code read below; the names
    // are not in that row and come from the two master datasets.
    ticket.cardSetCode = dstQCard->value(QStringLiteral("QCARDSETCODE")).toInt();
    ticket.cardSetName = dstQCardSet->value(QStringLiteral("QCARDSETNAME")).toString();
    ticket.cardCode = dstQCard->value(QStringLiteral("QCARDCODE")).toInt();
    // A study still waiting to be freed shows the ticket it was opened on: this one is made anew.
    delete fmLearnQCard.data();
    fmLearnQCard = new TfmLearnQCard(m_tr, ticket, this);
    fmLearnQCard->showModal();
}
