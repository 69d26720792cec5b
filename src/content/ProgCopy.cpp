/*
 * Copies question sets from one training program to another, by whole program, by theme or by
 * document. Two chains of lists, program, theme and document, stand side by side for source and
 * target, and each detail list takes its parameters from the row above it. The copy walks the
 * source lists and runs one server-side insert for each pair of theme and document, all in the
 * second transaction, while the lists read in the first. Afterwards the lists are read again and
 * put back on the rows remembered before the walk.
 */
#include "content/ProgCopy.h"

#include "app/Application.h"
#include "app/WaitCursor.h"
#include "common/FormKit.h"
#include "content/ProgForms.h"
#include "content/dmMain.h"
#include "data/Dataset.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "widgets/DataGrid.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include <array>

QPointer<TfmProgCopy> fmProgCopy;

namespace {

const char *const kProgFrom = "select " PROG_LIST_COLUMNS " from Programm p ORDER BY p.ProgNum";
// The source (:ProgCode, :ProgLevel) is never its own target.
const char *const kProgTo = "select " PROG_LIST_COLUMNS
                            " from Programm p where p.ProgLevel = :CurLevel"
                            " AND (p.ProgCode <> :ProgCode OR p.ProgLevel <> :ProgLevel) ORDER BY p.ProgNum";

// One text serves both sides. The inner joins leave out themes without a question in the program,
// and qCnt counts the questions of each theme that are in it. ProgCode and ProgLevel are selected
// although no grid needs them: the document list under a theme row takes :ProgCode and :ProgLevel
// from there.
const char *const kTema = "select t.TemaCode, t.TemaLevel, t.TemaName, qp.ProgCode, qp.ProgLevel, count(*) as qCnt"
                          " from QuestProg qp join Quest q on q.SysQuestCode = qp.SysQuestCode"
                          "   AND q.SysQuestLevel = qp.SysQuestLevel"
                          " join Tema t on t.TemaCode = q.TemaCode AND t.TemaLevel = q.TemaLevel"
                          " where qp.ProgCode = :ProgCode AND qp.ProgLevel = :ProgLevel"
                          " group by t.TemaCode, t.TemaLevel, t.TemaName, qp.ProgCode, qp.ProgLevel"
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

// The questions of one pair in the source and not yet in the target, inserted into the target
// on the server: a pair's rows never travel to the client and back.
const char *const kQuestFromTo =
    "insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel)"
    " select :ProgCodeTo, :ProgLevelTo, q.SysQuestCode, q.SysQuestLevel from Quest q"
    " where q.TemaCode = :TemaCode AND q.TemaLevel = :TemaLevel AND q.DocCode = :DocCode AND q.DocLevel = :DocLevel"
    " AND EXISTS (select * from QuestProg a where a.ProgCode = :ProgCodeFrom AND a.ProgLevel = :ProgLevelFrom"
    "   AND a.SysQuestCode = q.SysQuestCode AND a.SysQuestLevel = q.SysQuestLevel)"
    " AND NOT EXISTS (select * from QuestProg b where b.ProgCode = :ProgCodeTo AND b.ProgLevel = :ProgLevelTo"
    "   AND b.SysQuestCode = q.SysQuestCode AND b.SysQuestLevel = q.SysQuestLevel)"
    " ORDER BY q.SysQuestCode";

// A band: the source panel (its grid and, at its right edge, the buttons) and the target grid.
QWidget *band(const char *name, QWidget **source, DataGrid *&from, DataGrid *&to, const char *fromName,
              const char *toName, QList<QPushButton *> buttons, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    *source = new QWidget(w);
    (*source)->setObjectName(QStringLiteral("pn") + QLatin1String(fromName).mid(2));
    from = makeGrid(QLatin1String(fromName), *source);
    to = makeGrid(QLatin1String(toName), w);
    auto *left = new QHBoxLayout(*source);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(from, 1);
    // The stretches above and below keep the buttons in the middle of the panel's height. With an
    // empty list the grid fills the whole panel.
    if (!buttons.isEmpty()) {
        auto *column = new QVBoxLayout;
        column->addStretch(1);
        for (QPushButton *b : buttons) {
            // The buttons were created with the form as parent; they have to move into the source
            // panel to be laid out there.
            b->setParent(*source);
            column->addWidget(b);
        }
        column->addStretch(1);
        left->addLayout(column);
    }
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    // The source panel gets no stretch because resizeEvent gives it a fixed width; the target grid
    // takes what is left.
    row->addWidget(*source);
    row->addWidget(to, 1);
    return w;
}

// These key names serve two purposes: they identify the rows of the lists, and joined with ";"
// they are the field list for locate.
const QStringList kProgKey{QStringLiteral("PROGCODE"), QStringLiteral("PROGLEVEL")};
const QStringList kTemaKey{QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL")};
const QStringList kDocKey{QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")};

} // namespace

TfmProgCopy::TfmProgCopy(QWidget *owner) : TBaseForm(owner)
{
    setObjectName(QStringLiteral("fmProgCopy"));
    setWindowTitle(QStringLiteral("Копирование наборов заданий между программами"));
    setMinimumSize(800, 600);
    resize(1024, 768);

    const QString tema = QString::fromUtf8(kTema), doc = QString::fromUtf8(kDoc);
    dstProgFrom = readOnlyList("dstProgFrom", QString::fromUtf8(kProgFrom), dm->IBTransaction1, nullptr, this);
    // The target list hangs on the source list as a detail, so :ProgCode and :ProgLevel are those
    // of the source row. Moving in the source list therefore reads the possible targets again,
    // without the program just selected.
    dstProgTo = readOnlyList("dstProgTo", QString::fromUtf8(kProgTo), dm->IBTransaction1, dstProgFrom, this);
    // CurLevel is not a column of the source row, so it is supplied separately at each opening.
    // The target list offers only programs of that level.
    dstProgTo->setHook(Dataset::BeforeOpen, [](Dataset &ds) { ds.setParam(QStringLiteral("CurLevel"), CurLevel); });
    dstTemaFrom = readOnlyList("dstTemaFrom", tema, dm->IBTransaction1, dstProgFrom, this);
    dstTemaTo = readOnlyList("dstTemaTo", tema, dm->IBTransaction1, dstProgTo, this);
    dstDocFrom = readOnlyList("dstDocFrom", doc, dm->IBTransaction1, dstTemaFrom, this);
    dstDocTo = readOnlyList("dstDocTo", doc, dm->IBTransaction1, dstTemaTo, this);
    for (Dataset *ds : {dstProgFrom, dstProgTo})
        ds->setKeyFields(kProgKey);
    for (Dataset *ds : {dstTemaFrom, dstTemaTo})
        ds->setKeyFields(kTemaKey);
    for (Dataset *ds : {dstDocFrom, dstDocTo})
        ds->setKeyFields(kDocKey);
    // The insert runs in the second transaction, so its commit or rollback does not end the one in
    // which the lists are open.
    dstQuestFromTo = std::make_unique<fb::Query>(dm->IBTransaction2, QString::fromUtf8(kQuestFromTo));

    bCopyAllTem = moveButton("bCopyAllTem", QStringLiteral(">>"), QStringLiteral("Копировать все темы"), this);
    bCopyTem = moveButton("bCopyTem", QStringLiteral(">"), QStringLiteral("Копировать выбранную тему"), this);
    bCopyDoc = moveButton("bCopyDoc", QStringLiteral(">"), QStringLiteral("Копировать выбранный документ"), this);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    QWidget *pnProg = band("pnProg", &pnProgFrom, ehProgFrom, ehProgTo, "ehProgFrom", "ehProgTo", {}, Splitter1);
    Splitter2 = new QSplitter(Qt::Vertical, Splitter1);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);
    QWidget *pnTema = band("pnTema", &pnTemaFrom, ehTemaFrom, ehTemaTo, "ehTemaFrom", "ehTemaTo",
                           {bCopyAllTem, bCopyTem}, Splitter2);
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

    bExit = new QPushButton(QStringLiteral("Выход"), this);
    bExit->setObjectName(QStringLiteral("bExit"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(bExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Splitter1, 1);
    layout->addLayout(bottom);

    connect(bCopyAllTem, &QPushButton::clicked, this, &TfmProgCopy::bCopyAllTemClick);
    connect(bCopyTem, &QPushButton::clicked, this, &TfmProgCopy::bCopyTemClick);
    connect(bCopyDoc, &QPushButton::clicked, this, &TfmProgCopy::bCopyDocClick);
    connect(bExit, &QPushButton::clicked, this, &QWidget::close);
    // The buttons depend on whether these three lists have rows, which can change with each
    // re-reading after a move in a master list.
    for (Dataset *ds : {dstProgTo, dstTemaFrom, dstDocFrom}) {
        connect(ds, &Dataset::reset, this, &TfmProgCopy::enableButtons);
        connect(ds, &Dataset::stateChanged, this, &TfmProgCopy::enableButtons);
    }

    keepLayouts({ehProgFrom, ehProgTo, ehTemaFrom, ehTemaTo, ehDocFrom, ehDocTo}, {Splitter1, Splitter2});

    // Masters are opened before their details, since a detail needs a master row for its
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

// Every copy needs a target program and a source theme; copying one document needs a source
// document too. copy() relies on these button states as its own precondition, so they must be
// current after each change of the lists.
void TfmProgCopy::enableButtons()
{
    auto has = [](Dataset *ds) { return ds->isActive() && !ds->isEmpty(); };
    const bool target = has(dstProgTo);
    bCopyAllTem->setEnabled(target && has(dstTemaFrom));
    bCopyTem->setEnabled(target && has(dstTemaFrom));
    bCopyDoc->setEnabled(target && has(dstTemaFrom) && has(dstDocFrom));
}

void TfmProgCopy::resizeEvent(QResizeEvent *e)
{
    TBaseForm::resizeEvent(e);
    // The source side gets half the window and 30 pixels more, which makes room for the button
    // column: a width of 1024 gives 542.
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

// The order of the six keys must match the arrays in reread, which pairs them by index.
QList<QVariantList> TfmProgCopy::currentKeys() const
{
    return {keyOf(dstProgFrom, kProgKey), keyOf(dstProgTo, kProgKey), keyOf(dstTemaFrom, kTemaKey),
            keyOf(dstTemaTo, kTemaKey),   keyOf(dstDocFrom, kDocKey), keyOf(dstDocTo, kDocKey)};
}

// Reads the lists again and returns to the remembered rows. The loop goes from masters to details,
// because locating a master row loads its details, and a detail located earlier would lose its
// place. An empty key is skipped, and value() also gives an empty one for a missing index, so such
// a list stays where the refresh put it.
void TfmProgCopy::reread(const QList<QVariantList> &keys)
{
    const std::array<Dataset *, 6> lists{dstProgFrom, dstProgTo, dstTemaFrom, dstTemaTo, dstDocFrom, dstDocTo};
    const std::array<const QStringList *, 6> fields{&kProgKey, &kProgKey, &kTemaKey, &kTemaKey, &kDocKey, &kDocKey};
    // The details follow their masters.
    dstProgFrom->refresh();
    for (size_t i = 0; i < lists.size(); ++i)
        if (!keys.value(int(i)).isEmpty())
            lists[i]->locate(fields[i]->join(QLatin1Char(';')), keys.value(int(i)));
    enableButtons();
}

// Copies the questions of the current source theme and document into the given target. The source
// comes from the current rows of the three source lists, so the caller must have positioned them.
// Questions already in the target are left out by the statement, so repeating a copy inserts
// nothing and returns 0.
qint64 TfmProgCopy::copyPair(const QVariant &targetCode, const QVariant &targetLevel)
{
    fb::Query &q = *dstQuestFromTo;
    q.setParam(QStringLiteral("TemaCode"), dstTemaFrom->value(QStringLiteral("TEMACODE")));
    q.setParam(QStringLiteral("TemaLevel"), dstTemaFrom->value(QStringLiteral("TEMALEVEL")));
    q.setParam(QStringLiteral("DocCode"), dstDocFrom->value(QStringLiteral("DOCCODE")));
    q.setParam(QStringLiteral("DocLevel"), dstDocFrom->value(QStringLiteral("DOCLEVEL")));
    q.setParam(QStringLiteral("ProgCodeFrom"), dstProgFrom->value(QStringLiteral("PROGCODE")));
    q.setParam(QStringLiteral("ProgLevelFrom"), dstProgFrom->value(QStringLiteral("PROGLEVEL")));
    q.setParam(QStringLiteral("ProgCodeTo"), targetCode);
    q.setParam(QStringLiteral("ProgLevelTo"), targetLevel);
    q.execute();
    return q.rowsAffected();
}

void TfmProgCopy::copy(Scope scope)
{
    // No row without an existing target, source theme (and document).
    if (!bCopyAllTem->isEnabled() || (scope == Scope::Document && !bCopyDoc->isEnabled()))
        return;
    // Taken before the walk, which moves the current rows of the source lists.
    const QList<QVariantList> keys = currentKeys();
    // The target is read once, so the whole copy goes to the same program.
    const QVariant targetCode = dstProgTo->value(QStringLiteral("PROGCODE"));
    const QVariant targetLevel = dstProgTo->value(QStringLiteral("PROGLEVEL"));
    QList<DataGrid *> grids{ehProgFrom, ehProgTo, ehTemaFrom, ehTemaTo, ehDocFrom, ehDocTo};
    // Stops the grids from repainting while the loops below step through the rows.
    for (DataGrid *g : grids)
        g->setUpdatesEnabled(false);
    QString message;
    fb::Transaction *tr = dm->IBTransaction2;
    try {
        app::WaitCursor wait;
        tr->ensureStarted();
        // Each theme in turn brings its own documents into dstDocFrom.
        auto copyTheme = [&] {
            // All rows must be loaded first, otherwise rowCount could stop the loop before the
            // last document.
            dstDocFrom->fetchAll();
            for (int d = 0; d < dstDocFrom->rowCount(); ++d) {
                dstDocFrom->setCurrentRow(d);
                copyPair(targetCode, targetLevel);
            }
        };
        if (scope == Scope::AllThemes) {
            dstTemaFrom->fetchAll();
            // With two themes of 3 and 2 documents this runs five inserts.
            for (int t = 0; t < dstTemaFrom->rowCount(); ++t) {
                dstTemaFrom->setCurrentRow(t);
                copyTheme();
            }
        } else if (scope == Scope::Theme) {
            copyTheme();
        } else {
            copyPair(targetCode, targetLevel);
        }
        // One commit ends the whole copy, so an error in a later pair also takes back the earlier
        // ones.
        tr->commit();
    } catch (const std::exception &e) {
        message = Dataset::errorMessage(e);
        try {
            if (tr->isActive())
                tr->rollback();
        } catch (const std::exception &) {
            // The connection is gone; the message says why.
        }
    }
    try {
        // Runs after success and after failure alike, since the walk has moved the lists in both
        // cases. Its errors are caught here so that the grids are switched on again below.
        reread(keys);
    } catch (const std::exception &e) {
        // An error of the copy itself goes before one of the re-reading.
        if (message.isEmpty())
            message = Dataset::errorMessage(e);
    }
    for (DataGrid *g : grids)
        g->setUpdatesEnabled(true);
    if (!message.isEmpty())
        app::showError(message);
}

void TfmProgCopy::closeEvent(QCloseEvent *e)
{
    TBaseForm::closeEvent(e);
    // Details are closed before their masters, so closing a master finds no open list depending on
    // it.
    for (Dataset *ds : {dstDocTo, dstDocFrom, dstTemaTo, dstTemaFrom, dstProgTo, dstProgFrom})
        ds->close();
}
