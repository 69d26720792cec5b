/*
 * Shows the training programs in an editable grid, locks those below CurLevel and opens the
 * question set of the current one. The rows live in the data module's dstProg, which the form
 * binds and opens. bEditClick passes the program and the editing mode to TfmProgQuest through the
 * shared m_choice, which must therefore be filled before that form is shown.
 */
#include "content/programs/ProgList.h"

#include "app/Application.h"
#include "common/frame/FormKit.h"
#include "content/dmMain.h"
#include "content/programs/ProgQuest.h"
#include "data/Dataset.h"
#include "widgets/DataGrid.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TfmProgList> fmProgList;

TfmProgList::TfmProgList(Tdm &dataModule, ContentChoice &choice, QWidget *owner)
    : TBaseForm(owner), m_dm(dataModule), m_choice(choice)
{
    setObjectName(QStringLiteral("fmProgList"));
    setWindowTitle(QStringLiteral("Справочник программ обучения"));
    setMinimumSize(800, 600);
    resize(800, 600);

    ehProgList = new DataGrid(this);
    ehProgList->setObjectName(QStringLiteral("ehProgList"));
    // Code, level and count are read-only, which leaves the name as the one visible column that
    // takes typing.
    ehProgList->addColumn(QStringLiteral("PROGCODE"), QStringLiteral("Код"), 60)
        .setReadOnly()
        .setFooter(GridColumn::Footer::Count);
    ehProgList->addColumn(QStringLiteral("PROGLEVEL"), QStringLiteral("Ур."), 40).setReadOnly();
    ehProgList->addColumn(QStringLiteral("PROGNUM"), QStringLiteral("Номер"), 60).setVisible(false);
    GridColumn::Button content;
    content.name = QStringLiteral("bEdit");
    content.hint = QStringLiteral("Посмотреть/Изменить наполнение программы");
    content.style = GridColumn::ButtonStyle::Ellipsis;
    content.clicked = [this](int) { bEditClick(); };
    ehProgList->addColumn(QStringLiteral("PROGNAME"), QStringLiteral("Программа"), 500).addButton(content);
    ehProgList->addColumn(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 70).setReadOnly();
    // A new program goes to the end of the list; the grid takes typing only after Insert or Edit.
    ehProgList->setInsertAppends(true);
    ehProgList->setColumnsFitWidth(true);
    ehProgList->setRowLockRule([this](int row) { return rowBelowLevel(row); });
    ehProgList->setDataset(m_dm.dstProg);

    BottomBar bar(this);
    pnBottom = bar.panel;
    bExit = bar.end();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ehProgList, 1);
    layout->addWidget(pnBottom);

    keepLayouts({ehProgList});
    keepDatasets({m_dm.dstProg});

    m_dm.dstProg->open();
}

TfmProgList::~TfmProgList() = default;

// Tests the row it is asked about, not the current one. With CurLevel 2, a program of level 1 is
// locked, while levels 2 and 3 are open. A row without a level is not locked, so a new program can
// be typed in before it has one.
bool TfmProgList::rowBelowLevel(int row) const
{
    const Dataset *ds = m_dm.dstProg;
    if (!ds || !ds->isActive())
        return false;
    const QVariant level = ds->value(row, ds->fieldIndex(QStringLiteral("PROGLEVEL")));
    return !level.isNull() && level.toInt() < moduleState.CurLevel;
}

void TfmProgList::bEditClick()
{
    Dataset *ds = m_dm.dstProg;
    if (!ds->isActive() || ds->currentRow() < 0)
        return;
    // Taken before the post below, which ends the editing state: read afterwards, a newly inserted
    // program would get 0 and its set would open for viewing only.
    m_choice.EditMode = ds->isEditing() ? 1 : 0;
    if (ds->state() == Dataset::State::Insert) {
        // The set of a program the base does not hold would show nothing, and its rows would
        // outlive a cancelled insert: the new row is stored first.
        try {
            ds->post();
        } catch (const Abort &) {
        } catch (const std::exception &e) {
            app::showError(e);
        }
        // Still editing means that the row was not stored, whether the post was aborted quietly or
        // failed with a message, so the question set is not opened. A row in plain Edit state
        // never gets here and stays in editing.
        if (ds->isEditing())
            return;
    }
    // Read after the post, so that the key is that of the stored row.
    m_choice.CurProgCode = ds->value(QStringLiteral("PROGCODE")).toInt();
    m_choice.CurProgLevel = ds->value(QStringLiteral("PROGLEVEL")).toInt();
    // The form is created on the first call and used again later; the pointer is null once more if
    // the form has been deleted.
    if (!fmProgQuest)
        fmProgQuest = new TfmProgQuest(m_dm, m_choice, this);
    fmProgQuest->showModal();
}
