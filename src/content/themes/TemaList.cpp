/*
 * Shows the themes in one grid over the data module's dstTema and copies the key of the current
 * row into the shared choice at each data change. The button in a row opens TfmTemaDoc modally on
 * that same dataset and choice, so both windows work on one current theme. When it closes, the
 * theme rows and the footer totals are read again.
 */
#include "content/themes/TemaList.h"

#include "common/frame/FormKit.h"
#include "content/dmMain.h"
#include "content/themes/TemaDoc.h"
#include "data/Dataset.h"
#include "widgets/DataGrid.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TfmTemaList> fmTemaList;

namespace {

const QString TemaGridKey = QStringLiteral("ehTemaList");

} // namespace

TfmTemaList::TfmTemaList(Tdm &dataModule, ContentChoice &choice, QWidget *owner)
    : TBaseForm(owner), m_dm(dataModule), m_choice(choice)
{
    setObjectName(QStringLiteral("fmTemaList"));
    setWindowTitle(QStringLiteral("Справочник тем"));
    setMinimumSize(800, 600);
    resize(800, 600);

    ehTemaList = new DataGrid(this);
    ehTemaList->setObjectName(TemaGridKey);
    ehTemaList->addColumn(QStringLiteral("TEMACODE"), QStringLiteral("Код"), 60)
        .setReadOnly()
        .setFooter(GridColumn::Footer::Count);
    ehTemaList->addColumn(QStringLiteral("TEMALEVEL"), QStringLiteral("Ур."), 40).setReadOnly();
    ehTemaList->addColumn(QStringLiteral("TEMANAME"), QStringLiteral("Тема"), 450);
    GridColumn::Button docs;
    docs.name = QStringLiteral("bTemaDoc");
    docs.hint = QStringLiteral("Документы, входящие в тему");
    docs.style = GridColumn::ButtonStyle::Ellipsis;
    // The grid may ask while the data module is going away.
    docs.enabled = [tema = QPointer<Dataset>(m_dm.dstTema)](int) {
        // A theme still being inserted or edited has no settled row to link documents to;
        // bTemaDocClick makes the same test for other callers.
        return tema && tema->state() == Dataset::State::Browse;
    };
    docs.clicked = [this](int) { bTemaDocClick(); };
    ehTemaList->addColumn(QString(), QStringLiteral("Документы"), 90).setReadOnly().addButton(docs);
    ehTemaList->addColumn(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 70)
        .setReadOnly()
        .setFooter(GridColumn::Footer::Sum);
    // A new theme goes to the end of the list; the grid takes typing only after Insert or Edit.
    ehTemaList->setInsertAppends(true);
    ehTemaList->setColumnsFitWidth(true);
    ehTemaList->setRowLockRule([this](int row) { return rowBelowLevel(row); });
    Dataset *ds = m_dm.dstTema;
    ehTemaList->setDataset(ds);
    connect(ds, &Dataset::dataChange, this, [this] { dataChange(); });

    BottomBar bar(this);
    pnBottom = bar.panel;
    bExit = bar.end();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ehTemaList, 1);
    layout->addWidget(pnBottom);

    keepLayouts({ehTemaList});
    keepDatasets({ds});
}

TfmTemaList::~TfmTemaList() = default;

// The grid's lock rule, asked for any row and not just the current one. With CurLevel 3 a theme of
// level 2 is locked and one of level 3 is not. A null level leaves the row open, so a new theme
// without a level can be typed in.
bool TfmTemaList::rowBelowLevel(int row) const
{
    const Dataset *ds = m_dm.dstTema;
    if (!ds || !ds->isActive())
        return false;
    const int f = ds->fieldIndex(QStringLiteral("TEMALEVEL"));
    const QVariant level = ds->value(row, f);
    return !level.isNull() && level.toInt() < moduleState.CurLevel;
}

// With no current row the choice keeps the last theme instead of being reset to 0.
void TfmTemaList::dataChange()
{
    Dataset *ds = m_dm.dstTema;
    if (!ds->isActive() || ds->currentRow() < 0)
        return;
    m_choice.CurTemaCode = ds->value(QStringLiteral("TEMACODE")).toInt();
    m_choice.CurTemaLevel = ds->value(QStringLiteral("TEMALEVEL")).toInt();
}

void TfmTemaList::bTemaDocClick()
{
    Dataset *ds = m_dm.dstTema;
    if (ds->state() != Dataset::State::Browse)
        return;
    // The QPointer turns null when the form is destroyed, so a living form is reused and a
    // destroyed one is built again.
    if (!fmTemaDoc)
        fmTemaDoc = new TfmTemaDoc(m_dm, m_choice, this);
    // Returns only once the window is closed, so the refresh below sees what was done in it.
    fmTemaDoc->showModal();
    // The theme's question count changes when links go with their questions.
    if (ds->isActive())
        ds->refresh();
    ehTemaList->updateFooters();
}
