/*
 * Ties moves in the theme list to the model and the document grid. A move runs leave before the
 * scroll, which stores the old theme, and arrive after it, which fills and shows the new one.
 * makeDataset has to come before makeGrid, which binds the grid to that dataset, and setDocs
 * before the loaded flag is set, because both hooks then use the document grid.
 */
#include "common/compose/TemaScroll.h"

#include "common/compose/CompositionLoader.h"
#include "common/compose/DocCountGrid.h"
#include "common/compose/TemaDocModel.h"
#include "common/frame/FormKit.h"
#include "data/Abort.h"
#include "data/Dataset.h"
#include "widgets/DataGrid.h"

// The flag is held by reference and read anew at each scroll, so the caller's variable must
// outlive this object.
TemaScroll::TemaScroll(TemaDocModel &model, const bool &loaded) : m_model(model), m_loaded(loaded) {}

Dataset *TemaScroll::makeDataset(QObject *owner)
{
    m_dstTema = new Dataset(owner);
    m_dstTema->setObjectName(QStringLiteral("dstTema"));
    m_dstTema->setFields(CompositionLoader::themeFields());
    m_dstTema->setKeyFields({QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL")});
    m_dstTema->setReadOnly(true);
    m_dstTema->setHook(Dataset::BeforeScroll, [this](Dataset &) { leave(); });
    m_dstTema->setHook(Dataset::AfterScroll, [this](Dataset &) { arrive(); });
    return m_dstTema;
}

DataGrid *TemaScroll::makeGrid(QWidget *parent, std::function<QString(int)> selected, std::function<QString()> footer)
{
    // The qualifier is needed because the member of the same name hides the global function.
    DataGrid *grid = ::makeGrid(QStringLiteral("ehTemaList"), parent);
    grid->navigator()->setVisibleButtons(
        {DataNavigator::First, DataNavigator::Prior, DataNavigator::Next, DataNavigator::Last});
    grid->addColumn(QStringLiteral("TEMACODE"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
    grid->addColumn(QStringLiteral("TEMALEVEL"), QStringLiteral("Ур."), 40);
    grid->addColumn(QStringLiteral("TEMANAME"), QStringLiteral("Тема"), 450);
    grid->addColumn(QStringLiteral("QCNT"), QStringLiteral("Всего"), 70).setFooter(GridColumn::Footer::Sum);
    grid->addColumn(QStringLiteral("SCNT"), QStringLiteral("Выбрано"), 70)
        .setAlignment(Qt::AlignRight | Qt::AlignVCenter)
        .setCellText([this, selected = std::move(selected)](int row) {
            const int tema = temaOfRow(row);
            return tema > 0 ? selected(tema) : QString();
        })
        .setFooter(GridColumn::Footer::Custom, std::move(footer));
    grid->setDataset(m_dstTema);
    return grid;
}

void TemaScroll::leave()
{
    if (!m_loaded)
        return;
    // A row still in editing may hold a count the model lacks, so it is posted before writeBack
    // reads the rows.
    if (!m_docs->postDocRow())
        throw Abort();
    const int total = m_model.writeBack();
    if (temaLeft)
        temaLeft(total);
}

void TemaScroll::arrive()
{
    if (!m_loaded)
        return;
    const int tema = temaOfCurrentRow();
    // Refilling the theme already shown would rebuild its rows and lose their marks. When the list
    // loses its current row, tema is 0 and the fill below empties the table.
    if (tema == m_model.currentTema())
        return;
    m_model.FillTemaDocMem(tema);
    m_docs->showDocRows();
    if (temaShown)
        temaShown();
}

int TemaScroll::temaOfRow(int row) const
{
    return m_model.temaOf(m_dstTema->value(row, m_dstTema->fieldIndex(QStringLiteral("TEMACODE"))).toInt(),
                          m_dstTema->value(row, m_dstTema->fieldIndex(QStringLiteral("TEMALEVEL"))).toInt());
}

int TemaScroll::temaOfCurrentRow() const
{
    if (!m_dstTema->isActive() || m_dstTema->currentRow() < 0)
        return 0;
    return m_model.temaOf(m_dstTema->value(QStringLiteral("TEMACODE")).toInt(),
                          m_dstTema->value(QStringLiteral("TEMALEVEL")).toInt());
}
