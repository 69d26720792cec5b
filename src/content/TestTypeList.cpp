/*
 * Shows the testing regulations in a grid and opens the card of the current one from a button in
 * the name column. The base list supplies the grid and the dataset, and the constructor configures
 * both before opening the data. CurTestCode is shared state: it carries the opener's choice in and
 * out, and is borrowed for a while to tell the card which regulation to show.
 */
#include "content/TestTypeList.h"

#include "app/Application.h"
#include "common/TestType.h"
#include "content/dmMain.h"
#include "data/Abort.h"
#include "data/Dataset.h"
#include "widgets/DataGrid.h"

#include <QPushButton>

QPointer<TfmTestTypeList> fmTestTypeList;

// The data module must exist before this form is built, because its IBTransaction2 is handed to
// the base list.
TfmTestTypeList::TfmTestTypeList(QWidget *owner)
    : EditList(owner, QStringLiteral("fmTestTypeList"), QStringLiteral("Регламенты тестирования"),
               QStringLiteral("ehTestType"), QStringLiteral("dstTestType"), dm->IBTransaction2)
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
    // The row argument is ignored: the button depends on the dataset's state, and the click
    // handler checks the same state again.
    card.enabled = [this](int) { return dstTestType->state() != Dataset::State::Insert; };
    card.clicked = [this](int) { ehTestTypeColumns1CellButtons0MouseClick(); };
    ehTestType->addColumn(QStringLiteral("TESTNAME"), QStringLiteral("Наименование регламента тестирования"), 600)
        .addButton(card);
    if (EditMode == 0)
        ehTestType->setReadOnly(true);
    open();
}

QString TfmTestTypeList::deleteName() const
{
    return dstTestType->value(QStringLiteral("TESTNAME")).toString();
}

void TfmTestTypeList::firstShow()
{
    EditList::firstShow();
    // Zero or less means no earlier choice, so the list stays where it opened.
    if (CurTestCode > 0)
        locateCode(CurTestCode);
}

void TfmTestTypeList::bSelectClick()
{
    // With no row to choose, the result is code 0 and an empty name rather than values left from
    // an earlier choice.
    const bool empty = !dstTestType->isActive() || dstTestType->isEmpty();
    CurTestCode = empty ? 0 : dstTestType->value(QStringLiteral("TESTCODE")).toInt();
    CurTestName = empty ? QString() : dstTestType->value(QStringLiteral("TESTNAME")).toString();
    close();
}

void TfmTestTypeList::ehTestTypeColumns1CellButtons0MouseClick()
{
    Dataset *ds = dstTestType;
    if (!ds->isActive() || ds->currentRow() < 0 || ds->state() == Dataset::State::Insert)
        return;
    // Viewing a card chooses nothing: the opener's regulation is given back when it closes.
    const int chosen = CurTestCode;
    // The card finds its regulation through CurTestCode. If the opener had chosen 7 and the card
    // of 12 is viewed, the value goes 7, 12 and back to 7.
    CurTestCode = ds->value(QStringLiteral("TESTCODE")).toInt();
    bool stored = false;
    if (ds->state() == Dataset::State::Edit) {
        try {
            ds->post();
        } catch (const Abort &) {
        } catch (const std::exception &e) {
            app::showError(Dataset::errorMessage(e));
        }
        // An Abort from the post is swallowed without a message, so success is judged here by the
        // result: the row must be stored and editing must be over. Otherwise the choice is put
        // back and the card stays closed.
        stored = lastPostStored() && !ds->isEditing();
        if (!stored) {
            CurTestCode = chosen;
            return;
        }
    }
    if (!fmTestType)
        fmTestType = new TfmTestType(this);
    // A row that was being edited and has been stored opens an editable card; a row that was
    // merely browsed leaves stored false and opens it for viewing. The card is reused between
    // calls, so all three settings are assigned each time.
    fmTestType->ViewOnly = stored ? 0 : 1;
    fmTestType->bSave->setVisible(stored);
    fmTestType->AutoEdit = stored;
    fmTestType->exec();
    CurTestCode = chosen;
    // The list writes all fifteen columns when its row is posted: it must hold what the card stored.
    if (ds->isActive() && ds->currentRow() >= 0 && !ds->isEditing())
        ds->refreshRecord();
}
