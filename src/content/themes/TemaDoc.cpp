/*
 * Builds a window with two document lists for the current row of m_dm.dstTema, the linked
 * documents above and the rest below, and lets the user link or unlink one document at a time.
 * Both lists hang on dstTema as their master, so everything here follows its current row. Both
 * commands ask first and then run inside the base class's runLinked, which rolls back and reopens
 * the lists when a step throws. Adding writes through the data module's own dstTemaDoc, a
 * different dataset from the form's member of that name, while removing uses the base class's
 * direct delete. Both end by reopening the two lists on the document concerned.
 */
#include "content/themes/TemaDoc.h"

#include "app/Application.h"
#include "app/MessageBox.h"
#include "common/frame/FormKit.h"
#include "common/library/LibraryLinks.h"
#include "content/dmMain.h"
#include "data/Dataset.h"
#include "fb/Transaction.h"
#include "widgets/DataGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TfmTemaDoc> fmTemaDoc;

namespace {

// The qCnt subquery counts the questions of each theme and document pair. The base class reads it
// in confirmReduce to decide on the extra warning, and the grid sums it in the footer, so the
// column must stay. The two parameters carry the names of the key fields of dstTema, the master.
const QString LinkedDocSql =
    QStringLiteral("select td.TemaCode, td.TemaLevel, d.DocCode, d.DocName, d.DocLevel, d.DocFile,"
                   " (select count(*) from Quest q where q.TemaCode = td.TemaCode and q.TemaLevel = td.TemaLevel"
                   "   and q.DocCode = d.DocCode and q.DocLevel = d.DocLevel) as qCnt"
                   " from Doc d join TemaDoc td on td.DocCode = d.DocCode and td.DocLevel = d.DocLevel"
                   " where td.TemaCode = :TemaCode and td.TemaLevel = :TemaLevel"
                   " order by td.TemaCode, td.TemaLevel, d.DocCode, d.DocLevel");

// The complement of the linked list: for one theme a document passes either the join there or the
// "not exists" here, so it cannot appear in both.
const QString SqlChangeDoc = QStringLiteral(
    "select d.DocCode, d.DocLevel, d.DocName, d.DocFile from Doc d"
    " where not exists (select 1 from TemaDoc td where td.TemaCode = :TemaCode and td.TemaLevel = :TemaLevel"
    "   and td.DocCode = d.DocCode and td.DocLevel = d.DocLevel)"
    " order by d.DocCode, d.DocLevel");

// The order matters: linkOf and the base class's bQuestClick take the code from position 0 and the
// level from position 1.
const QStringList DocFields = {QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")};
const QString LinkedGridKey = QStringLiteral("ehDocList");
const QString AllGridKey = QStringLiteral("ehAllDoc");

} // namespace

TfmTemaDoc::TfmTemaDoc(Tdm &dataModule, ContentChoice &choice, QWidget *owner)
    : TwoListLinker(dataModule, choice, owner)
{
    setObjectName(QStringLiteral("fmTemaDoc"));
    setWindowTitle(QStringLiteral("Документы, входящие в тему"));
    setMinimumSize(800, 600);
    resize(800, 600);

    Dataset *tema = m_dm.dstTema;

    dstTemaDoc = new Dataset(this);
    dstTemaDoc->setObjectName(QStringLiteral("dstTemaDoc"));
    // The same transaction as the commands write in, so this list closes when runLinked rolls back
    // and has to be reopened afterwards.
    dstTemaDoc->setTransaction(m_dm.IBTransaction2);
    dstTemaDoc->setSelectSql(LinkedDocSql);
    dstTemaDoc->setKeyFields({QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")});
    dstTemaDoc->setReadOnly(true);
    dstTemaDoc->setMaster(tema);

    dstChangeDoc = new Dataset(this);
    dstChangeDoc->setObjectName(QStringLiteral("dstChangeDoc"));
    // Kept out of IBTransaction2, so the rollback of a failed command does not close this list.
    dstChangeDoc->setTransaction(m_dm.IBTransaction1);
    dstChangeDoc->setSelectSql(SqlChangeDoc);
    dstChangeDoc->setKeyFields({QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")});
    dstChangeDoc->setReadOnly(true);
    dstChangeDoc->setMaster(tema);

    lbTema = new QLabel(QStringLiteral("Тема:"), this);
    lbTema->setObjectName(QStringLiteral("lbTema"));
    edTema = new QLineEdit(this);
    edTema->setObjectName(QStringLiteral("edTema"));
    edTema->setReadOnly(true);
    edTema->setEnabled(false);
    // With no current theme the field simply stays blank.
    if (tema->hasCurrentRow())
        edTema->setText(tema->value(QStringLiteral("TEMANAME")).toString());
    auto *top = new QHBoxLayout;
    top->addWidget(lbTema);
    top->addWidget(edTema, 1);

    const QIcon viewIcon = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    // One factory serves both grids; the dataset pointer is captured by value, so each button
    // keeps to its own list.
    auto viewButton = [this, viewIcon](Dataset *ds) {
        GridColumn::Button b;
        b.name = QStringLiteral("bViewLib");
        b.hint = QStringLiteral("Просмотр документа из библиотеки");
        b.style = GridColumn::ButtonStyle::Glyph;
        b.icon = viewIcon;
        // The value is read by field name from the current row, so for another row the test would
        // look at the wrong document. A document with no file gets no active button.
        b.enabled = [ds](int row) {
            return row == ds->currentRow() && !ds->value(QStringLiteral("DOCFILE")).toString().isEmpty();
        };
        b.clicked = [this, ds](int) { bViewLibClick(ds); };
        return b;
    };

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);

    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ehDocList = makeGrid(LinkedGridKey, Panel1);
    ehDocList->addColumn(QStringLiteral("DOCCODE"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
    ehDocList->addColumn(QStringLiteral("DOCLEVEL"), QStringLiteral("Ур."), 40);
    ehDocList->addColumn(QStringLiteral("DOCNAME"), QStringLiteral("Документы, входящие в тему"), 450)
        .addButton(viewButton(dstTemaDoc));
    GridColumn::Button quest;
    quest.name = QStringLiteral("bQuest");
    quest.hint = QStringLiteral("Задания, входящие в документ");
    quest.style = GridColumn::ButtonStyle::Ellipsis;
    // The row argument can be dropped because bQuestClick works from the current row of the linked
    // list.
    quest.clicked = [this](int) { bQuestClick(); };
    ehDocList->addColumn(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 90)
        .setFooter(GridColumn::Footer::Sum)
        .setButtonsOnLeft()
        .addButton(quest);
    ehDocList->setEmptyText(QStringLiteral("Нет данных"));
    ehDocList->setRowLockRule([this](int row) { return linkLocked(dstTemaDoc, row); });
    ehDocList->setDataset(dstTemaDoc);

    pnButtons = new QWidget(Panel1);
    pnButtons->setObjectName(QStringLiteral("pnButtons"));
    bAdd =
        namedButton("bAdd", QStringLiteral("Добавить документ"), QStringLiteral("Добавить документ к теме"), pnButtons);
    bReduce =
        namedButton("bReduce", QStringLiteral("Убрать документ"), QStringLiteral("Убрать документ из темы"), pnButtons);
    auto *buttons = new QHBoxLayout(pnButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(bAdd);
    buttons->addWidget(bReduce);
    buttons->addStretch(1);
    auto *panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(ehDocList, 1);
    panel->addWidget(pnButtons);

    ehAllDoc = makeGrid(AllGridKey, Splitter1);
    ehAllDoc->addColumn(QStringLiteral("DOCCODE"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
    ehAllDoc->addColumn(QStringLiteral("DOCLEVEL"), QStringLiteral("Ур."), 40);
    ehAllDoc->addColumn(QStringLiteral("DOCNAME"), QStringLiteral("Документы, не входящие в тему"), 540)
        .addButton(viewButton(dstChangeDoc));
    ehAllDoc->setRowLockRule([this](int row) { return linkLocked(dstChangeDoc, row); });
    ehAllDoc->setDataset(dstChangeDoc);

    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(ehAllDoc);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({300, 250});

    BottomBar bar(this);
    pnBottom = bar.panel;
    bViewLib = new QToolButton(pnBottom);
    bViewLib->setObjectName(QStringLiteral("bViewLib"));
    bViewLib->setIcon(viewIcon);
    bViewLib->setToolTip(QStringLiteral("Просмотр документа из библиотеки"));
    bViewLib->hide();
    bar.row->addWidget(bViewLib);
    bExit = bar.end();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(pnBottom);

    connect(bAdd, &QPushButton::clicked, this, &TfmTemaDoc::bAddClick);
    connect(bReduce, &QPushButton::clicked, this, &TfmTemaDoc::bReduceClick);
    connect(dstTemaDoc, &Dataset::dataChange, this, [this] { updateButtons(); });
    connect(dstChangeDoc, &Dataset::dataChange, this, [this] { updateButtons(); });

    keepLayouts({ehDocList, ehAllDoc}, {Splitter1});
    // The base class works only through these: the prompts use the name field and the noun,
    // reopenLists the keys, and bQuestClick the grid. They have to be set before a command can
    // run.
    setLists({dstTemaDoc, dstChangeDoc, ehDocList, DocFields, QStringLiteral("DOCNAME"), QStringLiteral("документ")});

    // Opened last, since a data change calls updateButtons, which touches both datasets and both
    // buttons. While the first list opens the second is still closed, which is why updateButtons
    // tests isActive.
    dstTemaDoc->open();
    dstChangeDoc->open();
    updateButtons();
}

TfmTemaDoc::~TfmTemaDoc() = default;

// Gives 0 when dstTema is closed or has no current row, so callers get a number in either case.
int TfmTemaDoc::temaValue(const char *field) const
{
    const Dataset *tema = m_dm.dstTema;
    if (!tema->isActive() || tema->currentRow() < 0)
        return 0;
    return tema->value(QString::fromLatin1(field)).toInt();
}

bool TfmTemaDoc::temaBelowLevel() const
{
    return temaValue("TEMALEVEL") < moduleState.CurLevel;
}

// With CurLevel 2, a theme of level 1 and a document of level 1 are locked, but the same theme
// with a document of level 2 is not, nor is a theme of level 2 with a document of level 1.
bool TfmTemaDoc::linkLocked(const Dataset *ds, int row) const
{
    return temaBelowLevel() && intAt(ds, row, QStringLiteral("DOCLEVEL")) < moduleState.CurLevel;
}

void TfmTemaDoc::updateButtons()
{
    // A link may be made or removed unless both its theme and its document are below the level.
    const int chosen = dstChangeDoc->isActive() ? dstChangeDoc->currentRow() : -1;
    // The row is tested first, so linkLocked is not asked about row -1, which stands here for a
    // closed list or no current row.
    bAdd->setEnabled(chosen >= 0 && !linkLocked(dstChangeDoc, chosen));
    const int linked = dstTemaDoc->isActive() ? dstTemaDoc->currentRow() : -1;
    bReduce->setEnabled(linked >= 0 && !linkLocked(dstTemaDoc, linked));
}

// Expects the key in DocFields order. Missing elements become 0, because QVariantList::value
// returns an invalid QVariant past the end and toInt turns that into 0.
TwoListLinker::Link TfmTemaDoc::linkOf(const QVariantList &docKey) const
{
    return {temaValue("TEMACODE"), temaValue("TEMALEVEL"), docKey.value(0).toInt(), docKey.value(1).toInt()};
}

// Called by runLinked before the rollback, while the data module's dataset may still hold a row
// that was appended but not applied.
void TfmTemaDoc::cancelCommand()
{
    // Not the cached link either.
    Dataset *links = m_dm.dstTemaDoc;
    try {
        if (links->isActive())
            links->cancelUpdates();
    } catch (const std::exception &) {
        // The rollback drops it with the transaction.
    }
}

// Called by runLinked after the rollback. A command that succeeds closes the dataset itself in its
// last steps.
void TfmTemaDoc::releaseCommand()
{
    m_dm.dstTemaDoc->close();
}

void TfmTemaDoc::bAddClick()
{
    if (!confirmAdd())
        return;
    runLinked([this] {
        // The key is taken before anything changes, because the lists are closed and reopened at
        // the end.
        const QVariantList doc = keyOf(dstChangeDoc, DocFields);
        const Link link = linkOf(doc);
        fb::Transaction *tr = m_dm.IBTransaction2;
        tr->ensureStarted();

        Dataset *links = m_dm.dstTemaDoc;
        // If the pair is already in the table, for instance linked since the list was read, the
        // insert is skipped and reopening brings the lists up to date.
        if (!linkExists(link)) {
            links->open();
            links->append();
            links->setValue(QStringLiteral("TEMACODE"), link.temaCode);
            links->setValue(QStringLiteral("TEMALEVEL"), link.temaLevel);
            links->setValue(QStringLiteral("DOCCODE"), link.docCode);
            links->setValue(QStringLiteral("DOCLEVEL"), link.docLevel);
            links->post();
            // post only completes the row in the dataset; applyUpdates sends it to the base, and
            // the commit must follow that or it would have nothing to keep.
            links->applyUpdates();
            tr->commit();
        }
        links->close();
        // The document has changed lists, so the same key is given for both and the linked list
        // can land on the new row.
        reopenLists(doc, doc);
    });
}

void TfmTemaDoc::bReduceClick()
{
    if (!confirmReduce())
        return;
    runLinked([this] {
        const QVariantList doc = keyOf(dstTemaDoc, DocFields);
        fb::Transaction *tr = m_dm.IBTransaction2;
        tr->ensureStarted();
        Dataset *links = m_dm.dstTemaDoc;
        links->open();
        deleteLink(linkOf(doc));
        // runLinked does not commit when the steps succeed, so each command must do it itself, and
        // before the lists are read again.
        tr->commit();
        links->close();
        reopenLists(doc, doc);
    });
}

// Serves the buttons of both grids; the argument says which list's current row is meant. Without a
// row or a file link nothing opens.
void TfmTemaDoc::bViewLibClick(Dataset *from)
{
    if (!from->isActive() || from->currentRow() < 0)
        return;
    m_viewLink = from->value(QStringLiteral("DOCFILE")).toString();
    if (m_viewLink.isEmpty())
        return;
    OpenLibraryLink(m_viewLink, this, false);
}

// The keys of these lists are documents, so only the document half of the pair is set. The theme
// half is already in the choice, put there by TfmTemaList::dataChange.
void TfmTemaDoc::chooseQuestPair(int code, int level)
{
    choice().CurDocCode = code;
    choice().CurDocLevel = level;
}
