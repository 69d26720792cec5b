#include "common/lists/RegulationList.h"

#include "app/Application.h"
#include "common/frame/SharedState.h"
#include "common/lists/TestType.h"
#include "data/Abort.h"
#include "data/Dataset.h"
#include "widgets/DataGrid.h"

#include <QPushButton>

RegulationList::RegulationList(const DataModuleHost &dataModule, SharedChoice &choice, QWidget *owner, ListMode mode)
    : EditList(owner, QStringLiteral("fmTestTypeList"), QStringLiteral("Регламенты тестирования"),
               QStringLiteral("ehTestType"), QStringLiteral("dstTestType"), dataModule.testTypeTransaction(), mode),
      m_data(dataModule), m_choice(choice)
{
    ehTestType = grid();
    dstTestType = dataset();
    defineTestOpt(dstTestType);
    setKeyField(QStringLiteral("TESTCODE"));
    setAfterDelete(AfterDelete::RowBefore);
    // Every post is committed at once, so a cancel has nothing in the base to undo.
    setCancelOnly(true);
    bSelect->setToolTip(QStringLiteral("Выбрать текущий тип тестирования"));

    ehTestType->addColumn(QStringLiteral("TESTCODE"), QStringLiteral("Код"), 60)
        .setReadOnly()
        .setFooter(GridColumn::Footer::Count);
    GridColumn::Button card;
    card.name = QStringLiteral("bTestType");
    card.hint = QStringLiteral("Регламент тестирования");
    card.style = GridColumn::ButtonStyle::Ellipsis;
    card.enabled = [this](int) { return dstTestType->state() != Dataset::State::Insert; };
    card.clicked = [this](int) { ehTestTypeColumns1CellButtons0MouseClick(); };
    ehTestType->addColumn(QStringLiteral("TESTNAME"), QStringLiteral("Наименование регламента тестирования"), 600)
        .addButton(card);
}

QString RegulationList::deleteName() const
{
    return dstTestType->value(QStringLiteral("TESTNAME")).toString();
}

void RegulationList::firstShow()
{
    EditList::firstShow();
    if (m_choice.CurTestCode > 0)
        locateCode(m_choice.CurTestCode);
}

void RegulationList::ehTestTypeColumns1CellButtons0MouseClick()
{
    Dataset *ds = dstTestType;
    if (!ds->isActive() || ds->currentRow() < 0 || ds->state() == Dataset::State::Insert)
        return;
    // Viewing a card chooses nothing: the opener's regulation is given back when it closes.
    const int chosen = m_choice.CurTestCode;
    m_choice.CurTestCode = ds->value(QStringLiteral("TESTCODE")).toInt();
    bool stored = false;
    if (ds->state() == Dataset::State::Edit) {
        try {
            ds->post();
        } catch (const Abort &) {
        } catch (const std::exception &e) {
            app::showError(e);
        }
        stored = lastPostStored() && !ds->isEditing();
        if (!stored) {
            m_choice.CurTestCode = chosen;
            return;
        }
    }
    // A card still waiting to be freed was opened in its own mode: this one is made anew.
    delete fmTestType.data();
    fmTestType = new TfmTestType(m_data, m_choice, this, !stored);
    fmTestType->exec();
    m_choice.CurTestCode = chosen;
    // The list writes all fifteen columns when its row is posted: it must hold what the card stored.
    if (ds->hasCurrentRow() && !ds->isEditing())
        ds->refreshRecord();
}
