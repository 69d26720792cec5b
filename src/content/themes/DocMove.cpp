#include "content/themes/DocMove.h"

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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

QPointer<TfmDocMove> fmDocMove;

namespace {

const QString SqlTemaFrom = QStringLiteral(
    "select t.TemaCode, t.TemaLevel, t.TemaName,"
    " (select count(*) from Quest q where q.TemaCode = t.TemaCode and q.TemaLevel = t.TemaLevel"
    "   and q.DocCode = :DocCode and q.DocLevel = :DocLevel) as qCnt"
    " from Tema t"
    " where exists (select 1 from TemaDoc td where td.TemaCode = t.TemaCode and td.TemaLevel = t.TemaLevel"
    "   and td.DocCode = :DocCode and td.DocLevel = :DocLevel)"
    " order by t.TemaCode, t.TemaLevel");

const QString SqlTemaTo = QStringLiteral(
    "select t.TemaCode, t.TemaLevel, t.TemaName,"
    " (select count(*) from Quest q where q.TemaCode = t.TemaCode and q.TemaLevel = t.TemaLevel"
    "   and q.DocCode = :DocCode and q.DocLevel = :DocLevel) as qCnt"
    " from Tema t"
    " where not exists (select 1 from TemaDoc td where td.TemaCode = t.TemaCode and td.TemaLevel = t.TemaLevel"
    "   and td.DocCode = :DocCode and td.DocLevel = :DocLevel)"
    " order by t.TemaCode, t.TemaLevel");

// Moves every question of the pair at once: the target had no link, so none of its numbers is taken.
const QString SqlMoveAll = QStringLiteral(
    "Update QUEST set TemaCode = :ToCode, TemaLevel = :ToLevel"
    " where TemaCode = :FromCode AND TemaLevel = :FromLevel AND DocCode = :DocCode AND DocLevel = :DocLevel");

const QString SqlQuestFrom = QStringLiteral(
    "select SysQuestCode, SysQuestLevel, RazdCode, GlavaCode, ParaCode, QuestCode from Quest"
    " where TemaCode = :TemaCode AND TemaLevel = :TemaLevel AND DocCode = :DocCode AND DocLevel = :DocLevel"
    " order by RazdCode, GlavaCode, ParaCode, QuestCode");

const QString SqlQuestTo = QStringLiteral(
    "select SysQuestCode from Quest"
    " where TemaLevel = :TemaLevel AND TemaCode = :TemaCode AND DocLevel = :DocLevel AND DocCode = :DocCode"
    " AND RazdCode = :RazdCode AND GlavaCode = :GlavaCode AND ParaCode = :ParaCode AND QuestCode = :QuestCode");

const QString SqlNextQKey = QStringLiteral(
    "select Max(QuestCode) as maxCode from Quest"
    " where TemaCode = :TemaCode AND TemaLevel = :TemaLevel AND DocCode = :DocCode AND DocLevel = :DocLevel"
    " AND RazdCode = :RazdCode AND GlavaCode = :GlavaCode AND ParaCode = :ParaCode");

// One question by its key: its answers, picture, programs and tickets follow it unchanged.
const QString SqlMoveOne =
    QStringLiteral("Update QUEST set TemaCode = :TemaCode, TemaLevel = :TemaLevel, QuestCode = :QuestCode"
                   " where SysQuestCode = :SysQuestCode AND SysQuestLevel = :SysQuestLevel");

const QStringList TemaFields = {QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL")};
const QString FromGridKey = QStringLiteral("ehTemaList");
const QString ToGridKey = QStringLiteral("ehToTema");

Dataset *makeList(const QString &name, const QString &sql, fb::Transaction *tr, QObject *parent)
{
    auto *ds = new Dataset(parent);
    ds->setObjectName(name);
    ds->setTransaction(tr);
    ds->setSelectSql(sql);
    ds->setKeyFields({QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL")});
    ds->setReadOnly(true);
    return ds;
}

} // namespace

TfmDocMove::TfmDocMove(Tdm &dataModule, ContentChoice &choice, QWidget *owner)
    : TwoListLinker(dataModule, choice, owner), dstQuestFrom(dataModule.IBTransaction2, SqlQuestFrom),
      dstQuestTo(dataModule.IBTransaction2, SqlQuestTo), dstGetNextQKey(dataModule.IBTransaction2, SqlNextQKey)
{
    setObjectName(QStringLiteral("fmDocMove"));
    setWindowTitle(QStringLiteral("Темы, содержащие документ"));
    setMinimumSize(800, 600);
    resize(800, 600);

    // The document of the list that opened the form.
    m_docCode = choice.CurDocCode;
    m_docLevel = choice.CurDocLevel;
    QString docName;
    const Dataset *doc = m_dm.dstDoc;
    if (doc->hasCurrentRow()) {
        docName = doc->value(QStringLiteral("DOCNAME")).toString();
        m_docFile = doc->value(QStringLiteral("DOCFILE")).toString();
    }

    dstTemaFrom = makeList(QStringLiteral("dstTemaFrom"), SqlTemaFrom, m_dm.IBTransaction1, this);
    dstTemaTo = makeList(QStringLiteral("dstTemaTo"), SqlTemaTo, m_dm.IBTransaction1, this);

    lbDoc = new QLabel(QStringLiteral("Документ:"), this);
    lbDoc->setObjectName(QStringLiteral("lbDoc"));
    edDoc = new QPlainTextEdit(this);
    edDoc->setObjectName(QStringLiteral("edDoc"));
    edDoc->setReadOnly(true);
    edDoc->setEnabled(false);
    edDoc->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edDoc->setPlainText(docName);
    edDoc->setMaximumHeight(edDoc->fontMetrics().lineSpacing() * 3 + 12);
    bViewLib = new QToolButton(this);
    bViewLib->setObjectName(QStringLiteral("bViewLib"));
    bViewLib->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    bViewLib->setToolTip(QStringLiteral("Просмотр документа из библиотеки"));
    bViewLib->setEnabled(!m_docFile.isEmpty());
    auto *top = new QHBoxLayout;
    top->addWidget(lbDoc, 0, Qt::AlignTop);
    top->addWidget(edDoc, 1);
    top->addWidget(bViewLib, 0, Qt::AlignTop);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);

    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ehTemaList = makeGrid(FromGridKey, Panel1);
    ehTemaList->addColumn(QStringLiteral("TEMACODE"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
    ehTemaList->addColumn(QStringLiteral("TEMALEVEL"), QStringLiteral("Ур."), 40);
    ehTemaList->addColumn(QStringLiteral("TEMANAME"), QStringLiteral("Темы, содержащие документ"), 450);
    GridColumn::Button quest;
    quest.name = QStringLiteral("bQuest");
    quest.hint = QStringLiteral("Задания, входящие в тему");
    quest.style = GridColumn::ButtonStyle::Ellipsis;
    quest.clicked = [this](int) { bQuestClick(); };
    ehTemaList->addColumn(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 90)
        .setFooter(GridColumn::Footer::Sum)
        .setButtonsOnLeft()
        .addButton(quest);
    ehTemaList->setRowLockRule([this](int row) { return linkLocked(dstTemaFrom, row); });
    ehTemaList->setDataset(dstTemaFrom);

    pnButtons = new QWidget(Panel1);
    pnButtons->setObjectName(QStringLiteral("pnButtons"));
    bAdd = namedButton("bAdd", QStringLiteral("Добавить тему"), QStringLiteral("Добавить тему к документу"), pnButtons);
    bReduce =
        namedButton("bReduce", QStringLiteral("Убрать тему"), QStringLiteral("Убрать тему для документа"), pnButtons);
    bMove =
        namedButton("bMove", QStringLiteral("Поменять темы"), QStringLiteral("Поменять темы для документа"), pnButtons);
    auto *buttons = new QHBoxLayout(pnButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(bAdd);
    buttons->addWidget(bReduce);
    buttons->addWidget(bMove);
    buttons->addStretch(1);
    auto *panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(ehTemaList, 1);
    panel->addWidget(pnButtons);

    ehToTema = makeGrid(ToGridKey, Splitter1);
    ehToTema->addColumn(QStringLiteral("TEMACODE"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
    ehToTema->addColumn(QStringLiteral("TEMALEVEL"), QStringLiteral("Ур."), 40);
    ehToTema->addColumn(QStringLiteral("TEMANAME"), QStringLiteral("Темы, не содержащие документ"), 540);
    ehToTema->addColumn(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 90).setVisible(false);
    ehToTema->setRowLockRule([this](int row) { return linkLocked(dstTemaTo, row); });
    ehToTema->setDataset(dstTemaTo);

    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(ehToTema);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({300, 250});

    BottomBar bar(this);
    pnBottom = bar.panel;
    bExit = bar.end();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(pnBottom);

    connect(bAdd, &QPushButton::clicked, this, &TfmDocMove::bAddClick);
    connect(bReduce, &QPushButton::clicked, this, &TfmDocMove::bReduceClick);
    connect(bMove, &QPushButton::clicked, this, &TfmDocMove::bMoveClick);
    connect(bViewLib, &QToolButton::clicked, this, &TfmDocMove::bViewLibClick);
    connect(dstTemaFrom, &Dataset::dataChange, this, [this] { updateButtons(); });
    connect(dstTemaTo, &Dataset::dataChange, this, [this] { updateButtons(); });

    keepLayouts({ehTemaList, ehToTema}, {Splitter1});
    setLists({dstTemaFrom, dstTemaTo, ehTemaList, TemaFields, QStringLiteral("TEMANAME"), QStringLiteral("тему")});

    openList(dstTemaTo);
    openList(dstTemaFrom);
    updateButtons();
}

TfmDocMove::~TfmDocMove() = default;

void TfmDocMove::openList(Dataset *ds)
{
    ds->setParam(QStringLiteral("DocCode"), m_docCode);
    ds->setParam(QStringLiteral("DocLevel"), m_docLevel);
    ds->open();
}

bool TfmDocMove::linkLocked(const Dataset *ds, int row) const
{
    return m_docLevel < moduleState.CurLevel && intAt(ds, row, QStringLiteral("TEMALEVEL")) < moduleState.CurLevel;
}

void TfmDocMove::updateButtons()
{
    const int from = dstTemaFrom->isActive() ? dstTemaFrom->currentRow() : -1;
    const int to = dstTemaTo->isActive() ? dstTemaTo->currentRow() : -1;
    const bool docOpen = m_docLevel >= moduleState.CurLevel;
    bool reduce = true;
    bool move = true;
    if (!docOpen) {
        if (from >= 0 && intAt(dstTemaFrom, from, QStringLiteral("TEMALEVEL")) < moduleState.CurLevel) {
            reduce = false;
            move = false;
        } else {
            move = to >= 0 && intAt(dstTemaTo, to, QStringLiteral("TEMALEVEL")) >= moduleState.CurLevel;
        }
    }
    bReduce->setEnabled(reduce && from >= 0);
    bMove->setEnabled(move && from >= 0 && to >= 0);
    bAdd->setEnabled(to >= 0 && !linkLocked(dstTemaTo, to));
}

void TfmDocMove::cancelCommand()
{
    for (fb::Query *q : {&dstQuestFrom, &dstQuestTo, &dstGetNextQKey})
        q->close();
}

TwoListLinker::Link TfmDocMove::linkOf(const Theme &theme) const
{
    return {theme.code, theme.level, m_docCode, m_docLevel};
}

void TfmDocMove::bAddClick()
{
    if (!confirmAdd())
        return;
    runLinked([this] {
        const QVariantList key = keyOf(dstTemaTo, TemaFields);
        const Theme target{key.value(0).toInt(), key.value(1).toInt()};
        fb::Transaction *tr = m_dm.IBTransaction2;
        tr->ensureStarted();
        if (!linkExists(linkOf(target))) {
            insertLink(linkOf(target));
            tr->commit();
        }
        reopenLists(key, key);
    });
}

void TfmDocMove::bReduceClick()
{
    if (!confirmReduce())
        return;
    runLinked([this] {
        const QVariantList key = keyOf(dstTemaFrom, TemaFields);
        fb::Transaction *tr = m_dm.IBTransaction2;
        tr->ensureStarted();
        deleteLink(linkOf({key.value(0).toInt(), key.value(1).toInt()}));
        tr->commit();
        reopenLists(key, key);
    });
}

void TfmDocMove::moveQuestions(const Theme &from, const Theme &to, bool linkExisted)
{
    if (!linkExisted) {
        sqlUpdQuest.setSql(SqlMoveAll);
        sqlUpdQuest.setParam(QStringLiteral("ToCode"), to.code);
        sqlUpdQuest.setParam(QStringLiteral("ToLevel"), to.level);
        sqlUpdQuest.setParam(QStringLiteral("FromCode"), from.code);
        sqlUpdQuest.setParam(QStringLiteral("FromLevel"), from.level);
        sqlUpdQuest.setParam(QStringLiteral("DocCode"), m_docCode);
        sqlUpdQuest.setParam(QStringLiteral("DocLevel"), m_docLevel);
        sqlUpdQuest.execute();
        return;
    }

    // The target holds questions of the document already: each number must stay unique at its
    // place there. The movers are read first, so the updates never run under an open cursor.
    struct Mover {
        int sysCode, sysLevel, razd, glava, para, number;
    };
    std::vector<Mover> movers;
    dstQuestFrom.setParam(QStringLiteral("TemaCode"), from.code);
    dstQuestFrom.setParam(QStringLiteral("TemaLevel"), from.level);
    dstQuestFrom.setParam(QStringLiteral("DocCode"), m_docCode);
    dstQuestFrom.setParam(QStringLiteral("DocLevel"), m_docLevel);
    dstQuestFrom.execute();
    while (dstQuestFrom.next())
        movers.push_back(
            {dstQuestFrom.toInt(QStringLiteral("SysQuestCode")), dstQuestFrom.toInt(QStringLiteral("SysQuestLevel")),
             dstQuestFrom.toInt(QStringLiteral("RazdCode")), dstQuestFrom.toInt(QStringLiteral("GlavaCode")),
             dstQuestFrom.toInt(QStringLiteral("ParaCode")), dstQuestFrom.toInt(QStringLiteral("QuestCode"))});
    dstQuestFrom.close();

    sqlUpdQuest.setSql(SqlMoveOne);
    for (const Mover &q : movers) {
        auto place = [&](fb::Query &probe) {
            probe.setParam(QStringLiteral("TemaCode"), to.code);
            probe.setParam(QStringLiteral("TemaLevel"), to.level);
            probe.setParam(QStringLiteral("DocCode"), m_docCode);
            probe.setParam(QStringLiteral("DocLevel"), m_docLevel);
            probe.setParam(QStringLiteral("RazdCode"), q.razd);
            probe.setParam(QStringLiteral("GlavaCode"), q.glava);
            probe.setParam(QStringLiteral("ParaCode"), q.para);
        };
        // The probes run in this transaction: they see the questions moved so far.
        int number = q.number;
        place(dstQuestTo);
        dstQuestTo.setParam(QStringLiteral("QuestCode"), q.number);
        dstQuestTo.execute();
        const bool taken = dstQuestTo.next();
        dstQuestTo.close();
        if (taken) {
            place(dstGetNextQKey);
            dstGetNextQKey.execute();
            dstGetNextQKey.next();
            number = dstGetNextQKey.toInt(QStringLiteral("maxCode")) + 1;
            dstGetNextQKey.close();
        }
        sqlUpdQuest.setParam(QStringLiteral("TemaCode"), to.code);
        sqlUpdQuest.setParam(QStringLiteral("TemaLevel"), to.level);
        sqlUpdQuest.setParam(QStringLiteral("QuestCode"), number);
        sqlUpdQuest.setParam(QStringLiteral("SysQuestCode"), q.sysCode);
        sqlUpdQuest.setParam(QStringLiteral("SysQuestLevel"), q.sysLevel);
        sqlUpdQuest.execute();
    }
}

void TfmDocMove::bMoveClick()
{
    if (!dstTemaFrom->isActive() || dstTemaFrom->currentRow() < 0 || !dstTemaTo->isActive()
        || dstTemaTo->currentRow() < 0)
        return;
    if (!ask(QStringLiteral("Поменять темы местами вместе с тестовыми заданиями?"), QMessageBox::Question, this))
        return;
    runLinked([this] {
        const QVariantList fromKey = keyOf(dstTemaFrom, TemaFields);
        const QVariantList toKey = keyOf(dstTemaTo, TemaFields);
        const Theme from{fromKey.value(0).toInt(), fromKey.value(1).toInt()};
        const Theme to{toKey.value(0).toInt(), toKey.value(1).toInt()};
        fb::Transaction *tr = m_dm.IBTransaction2;
        tr->ensureStarted();

        const bool linkExisted = linkExists(linkOf(to));
        if (!linkExisted)
            insertLink(linkOf(to));
        moveQuestions(from, to, linkExisted);
        deleteLink(linkOf(from));

        // The new link, the moved questions and the removed old link become visible together.
        tr->commit();
        reopenLists(fromKey, toKey);
    });
}

void TfmDocMove::bViewLibClick()
{
    if (m_docFile.isEmpty())
        return;
    OpenLibraryLink(m_docFile, this, false);
}

void TfmDocMove::chooseQuestPair(int code, int level)
{
    choice().CurTemaCode = code;
    choice().CurTemaLevel = level;
}
