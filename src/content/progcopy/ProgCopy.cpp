/*
 * Adds the questions of one program to another through a window with source lists on the left and
 * target lists on the right. On each side a program list drives a theme list, which drives a
 * document list; the target programs also depend on the source program, since it is left out of
 * them. The three copy buttons meet in copy(), which runs one insert statement in IBTransaction2,
 * commits it and then has reread() bring the lists, read in IBTransaction1, up to date.
 * enableButtons() follows the lists, and copy() relies on the button states as its precondition.
 */
#include "content/progcopy/ProgCopy.h"

#include "app/Application.h"
#include "app/WaitCursor.h"
#include "common/frame/FormKit.h"
#include "content/dmMain.h"
#include "content/programs/ProgForms.h"
#include "data/Dataset.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "widgets/DataGrid.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is deleted, so it can be tested to see whether the
// form exists.
QPointer<TfmProgCopy> fmProgCopy;

namespace {

// No level filter: a program of any level can be a source, while the target list below is held to
// CurLevel.
const char *const kProgFrom = "select " PROG_LIST_COLUMNS " from Programm p ORDER BY p.ProgNum";
// The source (:ProgCode, :ProgLevel) is never its own target.
const char *const kProgTo = "select " PROG_LIST_COLUMNS " from Programm p where p.ProgLevel = :CurLevel"
                            " AND (p.ProgCode <> :ProgCode OR p.ProgLevel <> :ProgLevel) ORDER BY p.ProgNum";

// Counted per theme before the names are joined: the sort then goes over small keys, not over
// every membership with its theme's name.
const char *const kTema = "select t.TemaCode, t.TemaLevel, t.TemaName, c.ProgCode, c.ProgLevel, c.qCnt"
                          " from (select qp.ProgCode, qp.ProgLevel, q.TemaCode, q.TemaLevel, count(*) as qCnt"
                          "   from QuestProg qp join Quest q on q.SysQuestCode = qp.SysQuestCode"
                          "     AND q.SysQuestLevel = qp.SysQuestLevel"
                          "   where qp.ProgCode = :ProgCode AND qp.ProgLevel = :ProgLevel"
                          "   group by qp.ProgCode, qp.ProgLevel, q.TemaCode, q.TemaLevel) c"
                          " join Tema t on t.TemaCode = c.TemaCode AND t.TemaLevel = c.TemaLevel"
                          " order by t.TemaCode, t.TemaLevel";
// From Doc itself, not through TemaDoc. Driven by the theme's questions: a theme holds few of
// the program's questions.
const char *const kDoc = "select d.DocCode, d.DocLevel, d.DocName, count(*) as qCnt"
                         " from Quest q join Doc d on d.DocCode = q.DocCode AND d.DocLevel = q.DocLevel"
                         " where q.TemaCode = :TemaCode AND q.TemaLevel = :TemaLevel"
                         " AND EXISTS (select * from QuestProg qp where qp.ProgCode = :ProgCode"
                         "   AND qp.ProgLevel = :ProgLevel AND qp.SysQuestCode = q.SysQuestCode"
                         "   AND qp.SysQuestLevel = q.SysQuestLevel)"
                         " group by d.DocCode, d.DocLevel, d.DocName order by d.DocCode, d.DocLevel";

// The questions in the source and not yet in the target, inserted into the target on the server:
// the rows never travel to the client and back. By scope: one pair, one theme, every theme (each
// QuestProg row has its question, and each question its theme and document).
const char *const kQuestFromTo =
    "insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel)"
    " select :ProgCodeTo, :ProgLevelTo, q.SysQuestCode, q.SysQuestLevel from Quest q"
    " where q.TemaCode = :TemaCode AND q.TemaLevel = :TemaLevel AND q.DocCode = :DocCode AND q.DocLevel = :DocLevel"
    " AND EXISTS (select * from QuestProg a where a.ProgCode = :ProgCodeFrom AND a.ProgLevel = :ProgLevelFrom"
    "   AND a.SysQuestCode = q.SysQuestCode AND a.SysQuestLevel = q.SysQuestLevel)"
    " AND NOT EXISTS (select * from QuestProg b where b.ProgCode = :ProgCodeTo AND b.ProgLevel = :ProgLevelTo"
    "   AND b.SysQuestCode = q.SysQuestCode AND b.SysQuestLevel = q.SysQuestLevel)"
    " ORDER BY q.SysQuestCode";
// Has no DocCode parameter, which is how copyRows() knows not to ask for a document.
const char *const kThemeFromTo =
    "insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel)"
    " select :ProgCodeTo, :ProgLevelTo, q.SysQuestCode, q.SysQuestLevel from Quest q"
    " where q.TemaCode = :TemaCode AND q.TemaLevel = :TemaLevel"
    " AND EXISTS (select * from QuestProg a where a.ProgCode = :ProgCodeFrom AND a.ProgLevel = :ProgLevelFrom"
    "   AND a.SysQuestCode = q.SysQuestCode AND a.SysQuestLevel = q.SysQuestLevel)"
    " AND NOT EXISTS (select * from QuestProg b where b.ProgCode = :ProgCodeTo AND b.ProgLevel = :ProgLevelTo"
    "   AND b.SysQuestCode = q.SysQuestCode AND b.SysQuestLevel = q.SysQuestLevel)";
// Starts from the source's QuestProg rows and needs neither theme nor document. With questions 1,
// 2 and 3 in the source and 2 in the target, it inserts 1 and 3; run again, it inserts nothing,
// because NOT EXISTS now rejects all three.
const char *const kAllFromTo =
    "insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel)"
    " select :ProgCodeTo, :ProgLevelTo, a.SysQuestCode, a.SysQuestLevel from QuestProg a"
    " where a.ProgCode = :ProgCodeFrom AND a.ProgLevel = :ProgLevelFrom"
    " AND NOT EXISTS (select * from QuestProg b where b.ProgCode = :ProgCodeTo AND b.ProgLevel = :ProgLevelTo"
    "   AND b.SysQuestCode = a.SysQuestCode AND b.SysQuestLevel = a.SysQuestLevel)";
// One program's row again, for the target's count after a copy.
const char *const kProgRefresh =
    "select " PROG_LIST_COLUMNS " from Programm p where p.ProgCode = :PROGCODE AND p.ProgLevel = :PROGLEVEL";

// A band: the source panel (its grid and, at its right edge, the buttons) and the target grid.
QWidget *band(const char *name, QWidget **source, DataGrid *&from, DataGrid *&to, const char *fromName,
              const char *toName, QList<QPushButton *> buttons, QWidget *parent)
{
    auto *w = new QWidget(parent);
    // The source panel is named after its grid, with the first two characters replaced: ehTemaFrom
    // gives pnTemaFrom.
    w->setObjectName(QLatin1String(name));
    *source = new QWidget(w);
    (*source)->setObjectName(QStringLiteral("pn") + QLatin1String(fromName).mid(2));
    from = makeGrid(QLatin1String(fromName), *source);
    to = makeGrid(QLatin1String(toName), w);
    auto *left = new QHBoxLayout(*source);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(from, 1);
    // The program band passes no buttons, so its grid fills the whole source panel.
    if (!buttons.isEmpty()) {
        auto *column = new QVBoxLayout;
        // Equal stretches above and below keep the buttons at mid-height of the grid.
        column->addStretch(1);
        for (QPushButton *b : buttons) {
            // The buttons were created for the form; they move under the panel whose layout places
            // them.
            b->setParent(*source);
            column->addWidget(b);
        }
        column->addStretch(1);
        left->addLayout(column);
    }
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    // No stretch for the source panel: resizeEvent() fixes its width and the target grid takes
    // what is left.
    row->addWidget(*source);
    row->addWidget(to, 1);
    return w;
}

// Code and level together identify a row, as the same code may occur at several levels. The names
// are also joined with semicolons for the searches in reread().
const QStringList kProgKey{QStringLiteral("PROGCODE"), QStringLiteral("PROGLEVEL")};
const QStringList kTemaKey{QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL")};
const QStringList kDocKey{QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")};

} // namespace

// The order of the steps matters: buttons exist before the bands that take them, grids have their
// datasets before these open, and the signals are connected last, because enableButtons() uses
// both the buttons and the lists and may run as soon as a list opens.
TfmProgCopy::TfmProgCopy(Tdm &dataModule, QWidget *owner) : TBaseForm(owner), m_dm(dataModule)
{
    setObjectName(QStringLiteral("fmProgCopy"));
    setWindowTitle(QStringLiteral("Копирование наборов заданий между программами"));
    setMinimumSize(800, 600);
    // Qt holds back the resize event of a hidden widget until it is shown, so resizeEvent() does
    // not run here, while the source panels are still null.
    resize(1024, 768);

    const QString tema = QString::fromUtf8(kTema), doc = QString::fromUtf8(kDoc);
    dstProgFrom = readOnlyList("dstProgFrom", QString::fromUtf8(kProgFrom), m_dm.IBTransaction1, nullptr, this);
    // Linked to the source program, whose code and level fill :ProgCode and :ProgLevel and so
    // exclude it from the targets.
    dstProgTo = readOnlyList("dstProgTo", QString::fromUtf8(kProgTo), m_dm.IBTransaction1, dstProgFrom, this);
    // CurLevel comes from no list. It is set whenever this list opens, so a level changed in
    // between counts from the next opening.
    dstProgTo->setHook(Dataset::BeforeOpen,
                       [](Dataset &ds) { ds.setParam(QStringLiteral("CurLevel"), moduleState.CurLevel); });
    dstTemaFrom = readOnlyList("dstTemaFrom", tema, m_dm.IBTransaction1, dstProgFrom, this);
    dstTemaTo = readOnlyList("dstTemaTo", tema, m_dm.IBTransaction1, dstProgTo, this);
    // The document lists are linked to a theme list alone, yet kDoc also needs the program. That
    // is why kTema selects ProgCode and ProgLevel in each row; without these columns the documents
    // could not be restricted to the program.
    dstDocFrom = readOnlyList("dstDocFrom", doc, m_dm.IBTransaction1, dstTemaFrom, this);
    dstDocTo = readOnlyList("dstDocTo", doc, m_dm.IBTransaction1, dstTemaTo, this);
    for (Dataset *ds : {dstProgFrom, dstProgTo})
        ds->setKeyFields(kProgKey);
    for (Dataset *ds : {dstTemaFrom, dstTemaTo})
        ds->setKeyFields(kTemaKey);
    for (Dataset *ds : {dstDocFrom, dstDocTo})
        ds->setKeyFields(kDocKey);
    // The copies run in a transaction of their own, so that committing or rolling one back does
    // not end the one the lists are read in.
    dstQuestFromTo = std::make_unique<fb::Query>(m_dm.IBTransaction2, QString::fromUtf8(kQuestFromTo));
    themeFromTo = std::make_unique<fb::Query>(m_dm.IBTransaction2, QString::fromUtf8(kThemeFromTo));
    allFromTo = std::make_unique<fb::Query>(m_dm.IBTransaction2, QString::fromUtf8(kAllFromTo));
    // Both program lists refresh with the same statement and the same columns as their own
    // queries, which lets reread() hand a row from one to the other.
    for (Dataset *ds : {dstProgFrom, dstProgTo})
        ds->setRefreshSql(QString::fromUtf8(kProgRefresh));

    bCopyAllTem = moveButton("bCopyAllTem", QStringLiteral(">>"), QStringLiteral("Копировать все темы"), this);
    bCopyTem = moveButton("bCopyTem", QStringLiteral(">"), QStringLiteral("Копировать выбранную тему"), this);
    bCopyDoc = moveButton("bCopyDoc", QStringLiteral(">"), QStringLiteral("Копировать выбранный документ"), this);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    // band() also fills in the panel and grid members passed to it; resizeEvent() and the column
    // setup below depend on them.
    QWidget *pnProg = band("pnProg", &pnProgFrom, ehProgFrom, ehProgTo, "ehProgFrom", "ehProgTo", {}, Splitter1);
    // Nested in Splitter1: programs on top, and below them the themes and documents with a divider
    // of their own.
    Splitter2 = new QSplitter(Qt::Vertical, Splitter1);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);
    QWidget *pnTema =
        band("pnTema", &pnTemaFrom, ehTemaFrom, ehTemaTo, "ehTemaFrom", "ehTemaTo", {bCopyAllTem, bCopyTem}, Splitter2);
    QWidget *pnDoc = band("pnDoc", &pnDocFrom, ehDocFrom, ehDocTo, "ehDocFrom", "ehDocTo", {bCopyDoc}, Splitter2);
    Splitter1->addWidget(pnProg);
    Splitter1->addWidget(Splitter2);
    Splitter2->addWidget(pnTema);
    Splitter2->addWidget(pnDoc);
    Splitter1->setSizes({220, 500});
    Splitter2->setSizes({250, 250});

    setProgListColumns(ehProgFrom, QStringLiteral("Из программы"));
    setProgListColumns(ehProgTo, QStringLiteral("В программу"));
    setCodeListColumns(ehTemaFrom, "TEMA", QStringLiteral("Тема"));
    setCodeListColumns(ehTemaTo, "TEMA", QStringLiteral("Тема"));
    setCodeListColumns(ehDocFrom, "DOC", QStringLiteral("Документ"));
    setCodeListColumns(ehDocTo, "DOC", QStringLiteral("Документ"));
    ehProgFrom->setDataset(dstProgFrom);
    ehProgTo->setDataset(dstProgTo);
    ehTemaFrom->setDataset(dstTemaFrom);
    ehTemaTo->setDataset(dstTemaTo);
    ehDocFrom->setDataset(dstDocFrom);
    ehDocTo->setDataset(dstDocTo);

    BottomBar bar = BottomBar::inLayout(this);
    // This form's "Выход" has no hint.
    bar.exitHint.clear();
    bExit = bar.end();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Splitter1, 1);
    layout->addLayout(bar.row);

    connect(bCopyAllTem, &QPushButton::clicked, this, &TfmProgCopy::bCopyAllTemClick);
    connect(bCopyTem, &QPushButton::clicked, this, &TfmProgCopy::bCopyTemClick);
    connect(bCopyDoc, &QPushButton::clicked, this, &TfmProgCopy::bCopyDocClick);
    // These are the three lists that enableButtons() looks at. The source program needs no
    // connection, since a change of it reaches the buttons through its themes.
    for (Dataset *ds : {dstProgTo, dstTemaFrom, dstDocFrom}) {
        connect(ds, &Dataset::reset, this, &TfmProgCopy::enableButtons);
        connect(ds, &Dataset::stateChanged, this, &TfmProgCopy::enableButtons);
    }

    keepLayouts({ehProgFrom, ehProgTo, ehTemaFrom, ehTemaTo, ehDocFrom, ehDocTo}, {Splitter1, Splitter2});
    keepDatasets({dstDocTo, dstDocFrom, dstTemaTo, dstTemaFrom, dstProgTo, dstProgFrom});

    // Each list opens after the one it is linked to, so that a current row is there to supply its
    // parameters.
    dstProgFrom->open();
    dstProgTo->open();
    dstTemaFrom->open();
    dstTemaTo->open();
    dstDocFrom->open();
    dstDocTo->open();
    enableButtons();
}

TfmProgCopy::~TfmProgCopy() = default;

void TfmProgCopy::enableButtons()
{
    // A closed list counts as empty, and isActive() is asked first.
    auto has = [](Dataset *ds) { return ds->isActive() && !ds->isEmpty(); };
    const bool target = has(dstProgTo);
    // Themes in the source are enough for both theme commands; the document command also needs a
    // document. If CurLevel holds no program other than the source, the target list is empty and
    // all three buttons are off.
    bCopyAllTem->setEnabled(target && has(dstTemaFrom));
    bCopyTem->setEnabled(target && has(dstTemaFrom));
    bCopyDoc->setEnabled(target && has(dstTemaFrom) && has(dstDocFrom));
}

void TfmProgCopy::resizeEvent(QResizeEvent *e)
{
    TBaseForm::resizeEvent(e);
    // One width for the three panels keeps the boundary between source and target in line across
    // the bands. A form 1024 wide gives 512 + 30 = 542; the extra 30 goes to the source side,
    // which also holds the buttons.
    const int w = width() / 2 + 30;
    for (QWidget *p : {pnProgFrom, pnTemaFrom, pnDocFrom})
        p->setFixedWidth(w);
}

void TfmProgCopy::bCopyAllTemClick()
{
    copy(Scope::AllThemes);
}

void TfmProgCopy::bCopyTemClick()
{
    copy(Scope::Theme);
}

void TfmProgCopy::bCopyDocClick()
{
    copy(Scope::Document);
}

QList<QVariantList> TfmProgCopy::currentKeys() const
{
    // reread() picks keys by position, so the order is fixed: counted from 0, the target's theme
    // is 3 and its document 5.
    return {keyOf(dstProgFrom, kProgKey), keyOf(dstProgTo, kProgKey), keyOf(dstTemaFrom, kTemaKey),
            keyOf(dstTemaTo, kTemaKey),   keyOf(dstDocFrom, kDocKey), keyOf(dstDocTo, kDocKey)};
}

void TfmProgCopy::reread(const QList<QVariantList> &keys, const QVariantList &target)
{
    // A copy writes only the target's rows: the source's themes and documents stay as read. The
    // target's row is re-read once, in the source list, and the target list takes it; there it is
    // the current row, so its themes and documents follow it.
    const QString progKey = kProgKey.join(QLatin1Char(';'));
    // The source list holds programs of every level, so the target is normally found in it; a
    // negative row means it is not there.
    int fromRow = dstProgFrom->findRow(progKey, target);
    if (fromRow >= 0) {
        dstProgFrom->refreshRecordAt(fromRow);
        // Searched again, because after the refresh the old row number need not point to the
        // target any more.
        fromRow = dstProgFrom->findRow(progKey, target);
    }
    // Taking over the row just read saves a second query. Without a row to take, or without a
    // current row to replace, the target list refreshes its own record instead.
    if (fromRow >= 0 && dstProgTo->currentRow() >= 0)
        dstProgTo->takeRowFrom(dstProgTo->currentRow(), *dstProgFrom, fromRow);
    else
        dstProgTo->refreshRecord();
    // Back to the target's theme and document (places 3 and 5 of currentKeys()).
    const QVariantList tema = keys.value(3);
    const QVariantList doc = keys.value(5);
    // The theme must come first: moving to it re-reads the documents, and a document located
    // earlier would be lost. An empty key means that the target had no such row before the copy,
    // so the list stays where the re-read left it.
    if (!tema.isEmpty())
        dstTemaTo->locate(kTemaKey.join(QLatin1Char(';')), tema);
    if (!doc.isEmpty())
        dstDocTo->locate(kDocKey.join(QLatin1Char(';')), doc);
    enableButtons();
}

qint64 TfmProgCopy::copyRows(fb::Query &q, const QVariant &targetCode, const QVariant &targetLevel)
{
    // The statement's own parameters decide what is filled in: allFromTo has neither theme nor
    // document, themeFromTo only the theme, dstQuestFromTo both. A parameter added to one of them
    // must be set here too.
    if (q.hasParam(QStringLiteral("TemaCode"))) {
        q.setParam(QStringLiteral("TemaCode"), dstTemaFrom->value(QStringLiteral("TEMACODE")));
        q.setParam(QStringLiteral("TemaLevel"), dstTemaFrom->value(QStringLiteral("TEMALEVEL")));
    }
    if (q.hasParam(QStringLiteral("DocCode"))) {
        q.setParam(QStringLiteral("DocCode"), dstDocFrom->value(QStringLiteral("DOCCODE")));
        q.setParam(QStringLiteral("DocLevel"), dstDocFrom->value(QStringLiteral("DOCLEVEL")));
    }
    q.setParam(QStringLiteral("ProgCodeFrom"), dstProgFrom->value(QStringLiteral("PROGCODE")));
    q.setParam(QStringLiteral("ProgLevelFrom"), dstProgFrom->value(QStringLiteral("PROGLEVEL")));
    q.setParam(QStringLiteral("ProgCodeTo"), targetCode);
    q.setParam(QStringLiteral("ProgLevelTo"), targetLevel);
    // Executes without committing; the transaction is left to copy(). Zero rows is a normal
    // result, when the target already holds every question of the scope.
    q.execute();
    return q.rowsAffected();
}

// Works in three stages: insert and commit, re-read the lists, report. Each of the first two
// catches its own errors, so the last is reached even when the copy fails. The theme scope is
// checked through bCopyAllTem, as both theme buttons are enabled under the same condition.
void TfmProgCopy::copy(Scope scope)
{
    // No row without an existing target, source theme (and document).
    if (!bCopyAllTem->isEnabled() || (scope == Scope::Document && !bCopyDoc->isEnabled()))
        return;
    // Keys and target are noted before anything changes, because the re-read can move the current
    // rows.
    const QList<QVariantList> keys = currentKeys();
    const QVariant targetCode = dstProgTo->value(QStringLiteral("PROGCODE"));
    const QVariant targetLevel = dstProgTo->value(QStringLiteral("PROGLEVEL"));
    QList<DataGrid *> grids{ehProgFrom, ehProgTo, ehTemaFrom, ehTemaTo, ehDocFrom, ehDocTo};
    // Painting stops so that the lists do not flicker through the intermediate states of the
    // re-read. Each path that gets past this point must reach the loop that turns it on again.
    for (DataGrid *g : grids)
        g->setUpdatesEnabled(false);
    QString message;
    QString caption;
    fb::Transaction *tr = m_dm.IBTransaction2;
    try {
        // Lives as long as the try block, so it is gone before a message is shown.
        app::WaitCursor wait;
        tr->ensureStarted();
        // One statement per command: the themes of the source and their documents are the pairs
        // its questions belong to, so no walk through the lists is needed to reach them.
        fb::Query &q = scope == Scope::AllThemes ? *allFromTo : scope == Scope::Theme ? *themeFromTo : *dstQuestFromTo;
        copyRows(q, targetCode, targetLevel);
        // Must come before reread(): Firebird shows other transactions only committed rows, and
        // the lists are read in a different one.
        tr->commit();
    } catch (const std::exception &e) {
        // Taken before the rollback, which may itself throw; that second error is dropped and this
        // one is kept.
        message = Dataset::errorMessage(e);
        caption = fb::userCaption(e);
        try {
            // Nothing is active if the start itself failed. Otherwise the rollback leaves the
            // target without a partial copy and frees the transaction for the next one.
            if (tr->isActive())
                tr->rollback();
        } catch (const std::exception &) {
            // The connection is gone; the message says why.
        }
    }
    try {
        // Runs after a failed copy as well, so that the lists are brought back to what the
        // database holds.
        reread(keys, {targetCode, targetLevel});
    } catch (const std::exception &e) {
        // The first error wins: a failed re-read is often just a consequence of the failed copy
        // and must not hide its message.
        if (message.isEmpty()) {
            message = Dataset::errorMessage(e);
            caption = fb::userCaption(e);
        }
    }
    for (DataGrid *g : grids)
        g->setUpdatesEnabled(true);
    // Shown last, once the grids can paint again behind the message.
    if (!message.isEmpty())
        app::showError(message, caption);
}
