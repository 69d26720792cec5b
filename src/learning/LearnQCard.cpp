/*
 * Shows the questions of one ticket, with the theme and document names of the current question
 * above the list. The question dataset is the master of two small lookups, so each move re-reads
 * both names, and follow copies them into the memos. The ticket is read only during construction;
 * its codes are copied into the opening hook, so the caller's object need not live on.
 */
#include "learning/LearnQCard.h"

#include "data/Dataset.h"
#include "learning/StudyChoice.h"
#include "learning/dmMain.h"
#include "widgets/DataGrid.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <functional>

QPointer<TfmLearnQCard> fmLearnQCard;

namespace {

// A ticket names each question once, so the join gives each question once.
const QString SqlQuest =
    QStringLiteral("select q.* from QCardList l\n"
                   "join Quest q on q.SysQuestCode = l.SysQuestCode and q.SysQuestLevel = l.SysQuestLevel\n"
                   "where l.QCardSetCode = :QCardSetCode and l.QCardCode = :QCardCode");
// The parameters are named after the columns of Quest, which lets the question's row fill them
// through setMaster; SqlDoc works the same way.
const QString SqlTema =
    QStringLiteral("select TemaName from Tema where TemaCode = :TemaCode and TemaLevel = :TemaLevel");
const QString SqlDoc = QStringLiteral("select DocName from Doc where DocCode = :DocCode and DocLevel = :DocLevel");

// The field of the dataset's current row, followed as the row moves; empty without a row.
void follow(QObject *owner, Dataset *ds, const QString &field, const std::function<void(const QString &)> &show)
{
    // The captures are copies because the lambda runs long after follow has returned. The checks
    // come before value, so a closed or empty dataset clears the text instead of being read.
    auto update = [ds, field, show] {
        show(ds->isActive() && !ds->isEmpty() ? ds->value(field).toString() : QString());
    };
    // With owner as the context, Qt drops the connection when the form is destroyed, and show is
    // not called on a dead form.
    QObject::connect(ds, &Dataset::dataChange, owner, update);
    // Fills the text for the row already current, since a dataset opened earlier has sent its
    // signal before this connection existed.
    update();
}

// Read-only rather than disabled, so the text can still be selected and copied.
QLineEdit *readOnlyEdit(const char *name, QWidget *parent)
{
    auto *ed = new QLineEdit(parent);
    ed->setObjectName(QLatin1String(name));
    ed->setReadOnly(true);
    return ed;
}

// The height limit keeps a long name from pushing the question list down; the rest is reached by
// scrolling.
QPlainTextEdit *readOnlyMemo(const char *name, QWidget *parent)
{
    auto *ed = new QPlainTextEdit(parent);
    ed->setObjectName(QLatin1String(name));
    ed->setReadOnly(true);
    ed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ed->setMaximumHeight(60);
    return ed;
}

} // namespace

TfmLearnQCard::TfmLearnQCard(fb::Transaction *transaction, const TicketChoice &ticket, QWidget *owner)
    : StudyForm(owner)
{
    setObjectName(QStringLiteral("fmLearnQCard"));
    setWindowTitle(QStringLiteral("Обучение по билетам"));
    resize(900, 700);

    dstQuest = readOnlyDataset("dstQuest", transaction, SqlQuest,
                               {QStringLiteral("SYSQUESTCODE"), QStringLiteral("SYSQUESTLEVEL")}, this);
    // Set and card are both needed, as the query picks a ticket by the pair.
    dstQuest->setHook(Dataset::BeforeOpen, [set = ticket.cardSetCode, card = ticket.cardCode](Dataset &ds) {
        ds.setParam(QStringLiteral("QCardSetCode"), set);
        ds.setParam(QStringLiteral("QCardCode"), card);
    });
    // The pictures are read when one is shown, not with every row.
    dstQuest->setDeferBlobs(true);
    dstTema = readOnlyDataset("dstTema", transaction, SqlTema, {}, this);
    dstTema->setMaster(dstQuest);
    dstDoc = readOnlyDataset("dstDoc", transaction, SqlDoc, {}, this);
    dstDoc->setMaster(dstQuest);

    auto *pnTop = new QWidget(this);
    pnTop->setObjectName(QStringLiteral("pnTop"));
    auto *top = new QGridLayout(pnTop);
    edProg = readOnlyEdit("edProg", pnTop);
    // Greyed: the program is only named here.
    edProg->setEnabled(false);
    edCardSet = readOnlyEdit("edCardSet", pnTop);
    edCard = readOnlyEdit("edCard", pnTop);
    edTema = readOnlyMemo("edTema", pnTop);
    edDoc = readOnlyMemo("edDoc", pnTop);
    top->addWidget(new QLabel(QStringLiteral("Программа:"), pnTop), 0, 0);
    // Spans columns 1 to 3, because the row below needs four columns for its two labelled fields.
    top->addWidget(edProg, 0, 1, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("Комплект билетов:"), pnTop), 1, 0);
    top->addWidget(edCardSet, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("Билет:"), pnTop), 1, 2);
    top->addWidget(edCard, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("Тема:"), pnTop), 2, 0);
    top->addWidget(edTema, 2, 1, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("Документ:"), pnTop), 3, 0);
    top->addWidget(edDoc, 3, 1, 1, 3);
    top->setColumnStretch(1, 1);

    buildQuestions(dstQuest);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnTop);
    layout->addWidget(ehQuestList, 1);
    layout->addWidget(pnBottom);

    keepLayouts({ehQuestList});
    keepDatasets({dstDoc, dstTema, dstQuest});

    // dstQuestAfterScroll: the opening, every move and every re-read.
    dstQuest->setHook(Dataset::AfterScroll, [this](Dataset &) { followQuestion(Order::PictureFirst); });

    // The master opens first, so both lookups find a current question to take their parameters
    // from.
    for (Dataset *ds : {dstQuest, dstTema, dstDoc})
        ds->open();

    edProg->setText(ticket.progName);
    edCardSet->setText(ticket.cardSetName);
    edCard->setText(QString::number(ticket.cardCode));
    // Called after the opening on purpose: follow shows the first question's theme at once, then
    // every later one as dstTema changes.
    follow(this, dstTema, QStringLiteral("TEMANAME"), [this](const QString &t) { edTema->setPlainText(t); });
    follow(this, dstDoc, QStringLiteral("DOCNAME"), [this](const QString &t) { edDoc->setPlainText(t); });
}

TfmLearnQCard::~TfmLearnQCard() = default;
