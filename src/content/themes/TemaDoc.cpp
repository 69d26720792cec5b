#include "content/themes/TemaDoc.h"

#include "app/Application.h"
#include "app/MessageBox.h"
#include "common/FormKit.h"
#include "common/LibraryLinks.h"
#include "content/dmMain.h"
#include "data/Abort.h"
#include "data/Dataset.h"
#include "fb/Transaction.h"
#include "widgets/DataGrid.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TfmTemaDoc> fmTemaDoc;

// The question editor joins the program here: create fmQuest with owner when it is not set,
// show it modally and return true.
std::function<bool(QWidget *owner)> showQuestEditor = [](QWidget *) { return false; };

namespace {

const QString SqlTemaDoc = QStringLiteral(
    "select td.TemaCode, td.TemaLevel, d.DocCode, d.DocName, d.DocLevel, d.DocFile,"
    " (select count(*) from Quest q where q.TemaCode = td.TemaCode and q.TemaLevel = td.TemaLevel"
    "   and q.DocCode = d.DocCode and q.DocLevel = d.DocLevel) as qCnt"
    " from Doc d join TemaDoc td on td.DocCode = d.DocCode and td.DocLevel = d.DocLevel"
    " where td.TemaCode = :TemaCode and td.TemaLevel = :TemaLevel"
    " order by td.TemaCode, td.TemaLevel, d.DocCode, d.DocLevel");

const QString SqlChangeDoc = QStringLiteral(
    "select d.DocCode, d.DocLevel, d.DocName, d.DocFile from Doc d"
    " where not exists (select 1 from TemaDoc td where td.TemaCode = :TemaCode and td.TemaLevel = :TemaLevel"
    "   and td.DocCode = d.DocCode and td.DocLevel = d.DocLevel)"
    " order by d.DocCode, d.DocLevel");

const QString SqlCheckLink = QStringLiteral(
    "Select * from TemaDoc where TemaCode = :TemaCode AND TemaLevel = :TemaLevel"
    " AND DocCode = :DocCode AND DocLevel = :DocLevel");

const QString SqlDeleteLink = QStringLiteral(
    "Delete from TemaDoc where TemaCode = :TemaCode AND TemaLevel = :TemaLevel"
    " AND DocCode = :DocCode AND DocLevel = :DocLevel");

const QString DocKey = QStringLiteral("DOCCODE;DOCLEVEL");
const QStringList DocFields = {QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")};
const QString LinkedGridKey = QStringLiteral("ehDocList");
const QString AllGridKey = QStringLiteral("ehAllDoc");

void bindLink(fb::Query &q, int temaCode, int temaLevel, int docCode, int docLevel)
{
    q.setParam(QStringLiteral("TemaCode"), temaCode);
    q.setParam(QStringLiteral("TemaLevel"), temaLevel);
    q.setParam(QStringLiteral("DocCode"), docCode);
    q.setParam(QStringLiteral("DocLevel"), docLevel);
}

} // namespace

TfmTemaDoc::TfmTemaDoc(QWidget *owner)
    : TBaseForm(owner), dstChek(dm->IBTransaction1), sqlUpdQuest(dm->IBTransaction2)
{
    setObjectName(QStringLiteral("fmTemaDoc"));
    setWindowTitle(QStringLiteral("Документы, входящие в тему"));
    setMinimumSize(800, 600);
    resize(800, 600);

    Dataset *tema = dm->dstTema;

    dstTemaDoc = new Dataset(this);
    dstTemaDoc->setObjectName(QStringLiteral("dstTemaDoc"));
    dstTemaDoc->setTransaction(dm->IBTransaction2);
    dstTemaDoc->setSelectSql(SqlTemaDoc);
    dstTemaDoc->setKeyFields({QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")});
    dstTemaDoc->setReadOnly(true);
    dstTemaDoc->setMaster(tema);

    dstChangeDoc = new Dataset(this);
    dstChangeDoc->setObjectName(QStringLiteral("dstChangeDoc"));
    dstChangeDoc->setTransaction(dm->IBTransaction1);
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
    if (tema->isActive() && tema->currentRow() >= 0)
        edTema->setText(tema->value(QStringLiteral("TEMANAME")).toString());
    auto *top = new QHBoxLayout;
    top->addWidget(lbTema);
    top->addWidget(edTema, 1);

    const QIcon viewIcon = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    auto viewButton = [this, viewIcon](Dataset *ds) {
        GridColumn::Button b;
        b.name = QStringLiteral("bViewLib");
        b.hint = QStringLiteral("Просмотр документа из библиотеки");
        b.style = GridColumn::ButtonStyle::Glyph;
        b.icon = viewIcon;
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
    bAdd = namedButton("bAdd", QStringLiteral("Добавить документ"),
            QStringLiteral("Добавить документ к теме"), pnButtons);
    bReduce = namedButton("bReduce", QStringLiteral("Убрать документ"),
            QStringLiteral("Убрать документ из темы"), pnButtons);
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

    dstTemaDoc->open();
    dstChangeDoc->open();
    updateButtons();
}

TfmTemaDoc::~TfmTemaDoc() = default;

int TfmTemaDoc::temaValue(const char *field) const
{
    const Dataset *tema = dm->dstTema;
    if (!tema->isActive() || tema->currentRow() < 0)
        return 0;
    return tema->value(QString::fromLatin1(field)).toInt();
}

bool TfmTemaDoc::temaBelowLevel() const
{
    return temaValue("TEMALEVEL") < moduleState.CurLevel;
}

bool TfmTemaDoc::linkLocked(const Dataset *ds, int row) const
{
    return temaBelowLevel() && intAt(ds, row, QStringLiteral("DOCLEVEL")) < moduleState.CurLevel;
}

void TfmTemaDoc::updateButtons()
{
    // A link may be made or removed unless both its theme and its document are below the level.
    const int chosen = dstChangeDoc->isActive() ? dstChangeDoc->currentRow() : -1;
    bAdd->setEnabled(chosen >= 0 && !linkLocked(dstChangeDoc, chosen));
    const int linked = dstTemaDoc->isActive() ? dstTemaDoc->currentRow() : -1;
    bReduce->setEnabled(linked >= 0 && !linkLocked(dstTemaDoc, linked));
}

void TfmTemaDoc::reopenLists(const QVariantList &docKey)
{
    dstTemaDoc->close();
    dstTemaDoc->open();
    if (!docKey.isEmpty())
        dstTemaDoc->locate(DocKey, docKey);
    dstChangeDoc->close();
    dstChangeDoc->open();
    if (!docKey.isEmpty())
        dstChangeDoc->locate(DocKey, docKey);
    updateButtons();
}

void TfmTemaDoc::runLinked(const std::function<void()> &steps)
{
    fb::Transaction *tr = dm->IBTransaction2;
    Dataset *links = dm->dstTemaDoc;
    QString failure;
    try {
        steps();
        return;
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        failure = Dataset::errorMessage(e);
    }
    // Nothing of the command stays: not the cached link, not a statement already run.
    const QVariantList linked = keyOf(dstTemaDoc, DocFields);
    const QVariantList unlinked = keyOf(dstChangeDoc, DocFields);
    try {
        if (links->isActive())
            links->cancelUpdates();
    } catch (const std::exception &) {
        // The rollback below drops it with the transaction.
    }
    try {
        if (tr->isActive())
            tr->rollback();
    } catch (const std::exception &) {
        // A connection that cannot roll back has lost the work anyway.
    }
    links->close();
    if (!failure.isEmpty())
        app::showError(failure);
    // What the lists show is what the base holds.
    try {
        dstTemaDoc->close();
        dstTemaDoc->open();
        if (!linked.isEmpty())
            dstTemaDoc->locate(DocKey, linked);
        dstChangeDoc->close();
        dstChangeDoc->open();
        if (!unlinked.isEmpty())
            dstChangeDoc->locate(DocKey, unlinked);
    } catch (const std::exception &e) {
        app::showError(e);
    }
    updateButtons();
}

void TfmTemaDoc::bAddClick()
{
    if (!dstChangeDoc->isActive() || dstChangeDoc->currentRow() < 0)
        return;
    if (!ask(QStringLiteral("Добавить документ \"") + dstChangeDoc->value(QStringLiteral("DOCNAME")).toString()
                 + QStringLiteral("\"?"),
             QMessageBox::Question, this))
        return;
    runLinked([this] {
        const int temaCode = temaValue("TEMACODE");
        const int temaLevel = temaValue("TEMALEVEL");
        const QVariantList doc = keyOf(dstChangeDoc, DocFields);
        const int docCode = doc.value(0).toInt();
        const int docLevel = doc.value(1).toInt();
        fb::Transaction *tr = dm->IBTransaction2;
        tr->ensureStarted();

        // Another user may have linked it since the lists were read.
        dstChek.setSql(SqlCheckLink);
        bindLink(dstChek, temaCode, temaLevel, docCode, docLevel);
        dstChek.execute();
        const bool exists = dstChek.next();
        dstChek.close();

        Dataset *links = dm->dstTemaDoc;
        if (!exists) {
            links->open();
            links->append();
            links->setValue(QStringLiteral("TEMACODE"), temaCode);
            links->setValue(QStringLiteral("TEMALEVEL"), temaLevel);
            links->setValue(QStringLiteral("DOCCODE"), docCode);
            links->setValue(QStringLiteral("DOCLEVEL"), docLevel);
            links->post();
            links->applyUpdates();
            tr->commit();
        }
        links->close();
        reopenLists(doc);
    });
}

void TfmTemaDoc::bReduceClick()
{
    if (!dstTemaDoc->isActive() || dstTemaDoc->currentRow() < 0)
        return;
    if (dstTemaDoc->value(QStringLiteral("QCNT")).toInt() >= 1
        && !ask(QStringLiteral("Пара \"Тема-Документ\" содержит тестовые задания.\nВсе тестовые задания будут удалены.\n"
                               "Все равно убрать документ?"),
                QMessageBox::Critical, this))
        return;
    if (!ask(QStringLiteral("Убрать документ \"") + dstTemaDoc->value(QStringLiteral("DOCNAME")).toString()
                 + QStringLiteral("\"?"),
             QMessageBox::Question, this))
        return;
    runLinked([this] {
        const int temaCode = temaValue("TEMACODE");
        const int temaLevel = temaValue("TEMALEVEL");
        const QVariantList doc = keyOf(dstTemaDoc, DocFields);
        fb::Transaction *tr = dm->IBTransaction2;
        tr->ensureStarted();
        Dataset *links = dm->dstTemaDoc;
        links->open();
        // Only the link is deleted here; its questions and their answers go with it in the base.
        sqlUpdQuest.setSql(SqlDeleteLink);
        bindLink(sqlUpdQuest, temaCode, temaLevel, doc.value(0).toInt(), doc.value(1).toInt());
        sqlUpdQuest.execute();
        tr->commit();
        links->close();
        reopenLists(doc);
    });
}

void TfmTemaDoc::bViewLibClick(Dataset *from)
{
    if (!from->isActive() || from->currentRow() < 0)
        return;
    m_viewLink = from->value(QStringLiteral("DOCFILE")).toString();
    if (m_viewLink.isEmpty())
        return;
    OpenLibraryLink(m_viewLink, this, false);
}

void TfmTemaDoc::bQuestClick()
{
    if (!dstTemaDoc->isActive() || dstTemaDoc->currentRow() < 0)
        return;
    dm->choice.LocateCurTema = true;
    dm->choice.LocateCurDoc = true;
    dm->choice.CurDocCode = dstTemaDoc->value(QStringLiteral("DOCCODE")).toInt();
    dm->choice.CurDocLevel = dstTemaDoc->value(QStringLiteral("DOCLEVEL")).toInt();
    if (!showQuestEditor || !showQuestEditor(this))
        return;
    // The editor may have added or removed questions of the pair.
    if (dstTemaDoc->isActive())
        dstTemaDoc->refresh();
    ehDocList->updateFooters();
}

void TfmTemaDoc::closeEvent(QCloseEvent *e)
{
    TBaseForm::closeEvent(e);
    dstTemaDoc->close();
    dstChangeDoc->close();
}
