/*
 * Builds a two-level form from a description: programs above, and below them the rows of the
 * current program, linked by making the program dataset the master of the lower one. The
 * constructor does all the wiring, from statements and key generation to hooks, columns and
 * layout, and opens both datasets at its end. After that the form works through the lower
 * dataset's hooks: a new row takes the key of the current program, a deletion is confirmed first,
 * and commitEachChange() takes charge of storing changes.
 */
#include "content/programs/ProgramChildList.h"

#include "app/Application.h"
#include "common/frame/FormKit.h"
#include "content/dmMain.h"
#include "content/programs/ProgForms.h"
#include "data/Abort.h"
#include "data/Dataset.h"
#include "widgets/DataGrid.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

Dataset *programsAbove(const QString &select, fb::Transaction *tr, QObject *owner)
{
    Dataset *ds = readOnlyList("dstProg", select, tr, nullptr, owner);
    // Code and level together identify a program, so both make up the key.
    ds->setKeyFields({QStringLiteral("PROGCODE"), QStringLiteral("PROGLEVEL")});
    return ds;
}

DataGrid *programGridAbove(Dataset *programs, const QString &countTitle, QWidget *parent)
{
    DataGrid *grid = makeGrid(QStringLiteral("ehProgList"), parent);
    grid->addColumn(QStringLiteral("PROGCODE"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
    grid->addColumn(QStringLiteral("PROGLEVEL"), QStringLiteral("Ур."), 40);
    grid->addColumn(QStringLiteral("PROGNUM"), QStringLiteral("Номер"), 60).setVisible(false);
    grid->addColumn(QStringLiteral("PROGNAME"), QStringLiteral("Программа"), 500);
    grid->addColumn(QStringLiteral("QCNT"), countTitle, 90);
    grid->setDataset(programs);
    return grid;
}

// A new lower row belongs to the program current above.
void takeCurrentProgram(Dataset &row, const Dataset *programs)
{
    // With no program current, both fields are set to null rather than left alone; the card
    // button's test of PROGCODE relies on that null.
    const bool prog = programs->hasCurrentRow();
    row.setValue(QStringLiteral("PROGCODE"), prog ? programs->value(QStringLiteral("PROGCODE")) : QVariant());
    row.setValue(QStringLiteral("PROGLEVEL"), prog ? programs->value(QStringLiteral("PROGLEVEL")) : QVariant());
}

} // namespace

ProgramChildList::ProgramChildList(Tdm &dataModule, const Description &d, QWidget *owner)
    : TBaseForm(owner), m_dm(dataModule), m_nameField(d.nameField), m_deletePrompt(d.deletePrompt)
{
    setObjectName(QString::fromLatin1(d.formName));
    setWindowTitle(d.title);
    setMinimumSize(800, 600);
    resize(800, 600);

    dstProg = programsAbove(d.programSelect, m_dm.IBTransaction1, this);

    m_rows = new Dataset(this);
    m_rows->setObjectName(QString::fromLatin1(d.datasetName));
    m_rows->setTransaction(m_dm.IBTransaction1);
    m_rows->setSelectSql(d.select);
    m_rows->setInsertSql(d.insert);
    m_rows->setModifySql(d.modify);
    m_rows->setDeleteSql(d.remove);
    m_rows->setRefreshSql(d.refresh);
    m_rows->setKeyFields({d.keyField});
    // The key value comes from the generator, which is why the code column of the lower grid is
    // read only.
    m_rows->setGenerator(d.keyField, d.generator);
    m_rows->setCachedUpdates(true);
    m_rows->setMaster(dstProg);
    m_rows->setHook(Dataset::AfterInsert, [this](Dataset &ds) { takeCurrentProgram(ds, dstProg); });
    commitEachChange(m_rows, &m_postStored);
    m_rows->setHook(Dataset::BeforeDelete, [this](Dataset &ds) { rowBeforeDelete(ds); });
    keepDatasets({m_rows, dstProg});

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);

    ehProgList = programGridAbove(dstProg, d.programCount, Splitter1);

    m_rowGrid = new DataGrid(Splitter1);
    m_rowGrid->setObjectName(QString::fromLatin1(d.gridName));
    m_rowGrid->setInsertAppends(true);
    m_rowGrid->setColumnsFitWidth(true);
    m_rowGrid->addColumn(d.keyField, QStringLiteral("Код"), 60).setReadOnly().setFooter(GridColumn::Footer::Count);
    GridColumn::Button card;
    card.name = QStringLiteral("bEdit");
    card.hint = d.cardHint;
    card.style = GridColumn::ButtonStyle::Ellipsis;
    // bEditClick() gets no row number and so means the current row; the button is therefore off on
    // other rows. A row inserted while no program was current has a null PROGCODE and keeps it off
    // too.
    if (d.cardNeedsProgram)
        card.enabled = [this](int row) {
            return m_rows->isActive() && row == m_rows->currentRow()
                   && !m_rows->value(QStringLiteral("PROGCODE")).isNull();
        };
    card.clicked = [this](int) { bEditClick(); };
    m_rowGrid->addColumn(d.nameField, d.nameTitle, 600).addButton(card);
    if (!d.countField.isEmpty())
        m_rowGrid->addColumn(d.countField, d.countTitle, 90).setReadOnly().setFooter(GridColumn::Footer::Sum);
    m_rowGrid->setDataset(m_rows);

    // Both grids were created with the splitter as parent; adding them explicitly fixes their
    // order, programs on top.
    Splitter1->addWidget(ehProgList);
    Splitter1->addWidget(m_rowGrid);
    Splitter1->setSizes({300, 250});

    BottomBar bar(this);
    pnBottom = bar.panel;
    bExit = bar.end();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(pnBottom);

    // The master is opened first, so that the lower list has a current program to select by.
    dstProg->open();
    m_rows->open();
}

ProgramChildList::~ProgramChildList() = default;

void ProgramChildList::rowBeforeDelete(Dataset &ds)
{
    // The prompt has to end with the opening quote, since the closing quote and the question mark
    // are added here. Abort, thrown before the row is touched, stops the deletion.
    if (!ask(m_deletePrompt + ds.value(m_nameField).toString() + QStringLiteral("\"?"), QMessageBox::Question, this))
        throw Abort();
}
