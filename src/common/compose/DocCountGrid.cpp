/*
 * Shows the documents of a TemaDocModel in a grid where the number of questions to take from each
 * can be typed. showDocRows copies the model's rows into the MTDoc dataset; a posted row goes back
 * through MTDocAfterPost, which then tells the owner through countsChanged. Row marks go to the
 * model as they change and decide which group buttons are enabled. An event filter on the grid's
 * view starts and posts edits from the keyboard and mouse, so the navigator needs no Edit button.
 */
#include "common/compose/DocCountGrid.h"

#include "app/MessageBox.h"
#include "common/compose/TemaDocModel.h"
#include "data/Abort.h"
#include "data/Dataset.h"
#include "widgets/DataGrid.h"
#include "widgets/StyleIcons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString SelQuestField = QStringLiteral("SELQUEST");
// Counted from 0 in the order of the addColumn calls: CODE, LEVEL, NAME, QUESTCNT, then this one.
// Adding or moving a column before it means changing this number, or typing will no longer start
// an edit there.
constexpr int SelQuestColumn = 4; // "Выбрано" of ehDoc

} // namespace

DocCountGrid::DocCountGrid(QWidget *form, QSplitter *splitter, TemaDocModel &model, bool rowMarks)
    : QObject(form), m_form(form), m_model(model)
{
    MTDoc = new Dataset(form);
    MTDoc->setObjectName(QStringLiteral("MTDoc"));
    // showDocRows appends its values by position, so this order and the order there must change
    // together.
    MTDoc->setFields(
        {FieldInfo(QStringLiteral("CHK"), QMetaType::Bool), FieldInfo(QStringLiteral("NUM"), QMetaType::Int),
         FieldInfo(QStringLiteral("NAME"), QMetaType::QString), FieldInfo(QStringLiteral("GROUP"), QMetaType::Int),
         FieldInfo(SelQuestField, QMetaType::Int), FieldInfo(QStringLiteral("QUESTCNT"), QMetaType::Int),
         FieldInfo(QStringLiteral("LEVEL"), QMetaType::Int), FieldInfo(QStringLiteral("CODE"), QMetaType::Int)});
    MTDoc->setHook(Dataset::AfterPost, [this](Dataset &) { MTDocAfterPost(); });

    p2 = new QWidget(splitter);
    p2->setObjectName(QStringLiteral("p2"));
    ehDoc = new DataGrid(p2);
    ehDoc->setObjectName(QStringLiteral("ehDoc"));
    ehDoc->setColumnsFitWidth(true);
    ehDoc->setRowAutoHeight(true);
    // Rows can only be changed, not added or deleted, since the set of documents comes from the
    // model.
    ehDoc->setAllowedOperations(DataGrid::UpdateOp);
    ehDoc->navigator()->setVisibleButtons({DataNavigator::First, DataNavigator::Prior, DataNavigator::Next,
                                           DataNavigator::Last, DataNavigator::Post, DataNavigator::Cancel});
    ehDoc->addColumn(QStringLiteral("CODE"), QStringLiteral("Код"), 60)
        .setReadOnly()
        .setFooter(GridColumn::Footer::Count);
    ehDoc->addColumn(QStringLiteral("LEVEL"), QStringLiteral("Ур."), 40).setReadOnly();
    ehDoc->addColumn(QStringLiteral("NAME"), QStringLiteral("Документ"), 450).setReadOnly();
    ehDoc->addColumn(QStringLiteral("QUESTCNT"), QStringLiteral("Всего"), 70)
        .setReadOnly()
        .setFooter(GridColumn::Footer::Sum);
    ehDoc->addColumn(SelQuestField, QStringLiteral("Выбрано"), 70)
        .setFooter(GridColumn::Footer::Sum)
        .setUpdateData([this](QVariant &value) { ehDocColumns4UpdateData(value); });
    ehDoc->addColumn(QStringLiteral("GROUP"), QStringLiteral("Group")).setReadOnly().setVisible(false);
    ehDoc->addColumn(QStringLiteral("NUM"), QStringLiteral("Num")).setReadOnly().setVisible(false);
    ehDoc->addColumn(QStringLiteral("CHK"), QStringLiteral("chk")).setReadOnly().setVisible(false);
    ehDoc->setDataset(MTDoc);
    if (rowMarks)
        ehDoc->setRowMarksEnabled(true);
    // Key presses arrive at the view and mouse events at its viewport, so the filter has to sit on
    // both.
    ehDoc->view()->installEventFilter(this);
    ehDoc->view()->viewport()->installEventFilter(this);
    // A row's mark is its chk in the model; the group buttons follow the marks.
    connect(ehDoc, &DataGrid::rowMarkChanged, this, [this](int row, bool marked) {
        // The model knows a row by its NUM, not by its position in the grid.
        m_model.setChk(MTDoc->value(row, MTDoc->fieldIndex(QStringLiteral("NUM"))).toInt(), marked);
    });
    connect(ehDoc, &DataGrid::rowMarksChanged, this, [this] { updateGroupButtons(); });

    bGruop = new QToolButton(p2);
    bGruop->setObjectName(QStringLiteral("bGruop"));
    bGruop->setIcon(form->style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    bGruop->setToolTip(QStringLiteral("Группировать выбранные документы"));
    bGruop->setEnabled(false);
    bUnGroup = new QToolButton(p2);
    bUnGroup->setObjectName(QStringLiteral("bUnGroup"));
    bUnGroup->setIcon(standardIcon(form->style(), QStyle::SP_DialogDiscardButton));
    bUnGroup->setToolTip(QStringLiteral("Разгруппировать выбранные документыы"));
    bUnGroup->setEnabled(false);
    auto *side = new QVBoxLayout;
    side->addWidget(bGruop);
    side->addWidget(bUnGroup);
    side->addStretch(1);
    auto *lower = new QHBoxLayout(p2);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->addWidget(ehDoc, 1);
    lower->addLayout(side);
}

// Replaces the grid's contents with the model's rows. An edit not yet posted is cancelled, so a
// caller that wants to keep it calls postDocRow first.
void DocCountGrid::showDocRows()
{
    // While this is set MTDocAfterPost returns at once, so filling the dataset cannot write back
    // to the model or call countsChanged.
    m_filling = true;
    ehDoc->clearRowMarks();
    if (MTDoc->isEditing())
        MTDoc->cancel();
    if (!MTDoc->isActive())
        MTDoc->open();
    // All rows at once: the grid resets once instead of following every value of every row.
    QList<QVector<QVariant>> rows;
    rows.reserve(m_model.MTDoc().size());
    // A row without a level or code gets an empty value there, not 0.
    for (const MTDocRow &r : m_model.MTDoc())
        rows.append({r.chk, r.Num, r.Name, r.Group, r.SelQuest, r.QuestCnt, r.Level ? QVariant(*r.Level) : QVariant(),
                     r.Code ? QVariant(*r.Code) : QVariant()});
    MTDoc->setRows(rows);
    m_filling = false;
    updateGroupButtons();
    ehDoc->updateFooters();
}

// Returns true when no edit is left open, which includes a closed dataset, and false when the post
// was aborted or the row is still being edited. Exceptions other than Abort pass on to the caller.
bool DocCountGrid::postDocRow()
{
    if (!MTDoc->isActive())
        return true;
    try {
        MTDoc->checkBrowseMode();
    } catch (const Abort &) {
        return false;
    }
    return !MTDoc->isEditing();
}

void DocCountGrid::updateGroupButtons()
{
    // When editing is off the model is not asked, and a default GroupButtons decides the state.
    const GroupButtons b = editable() ? m_model.groupButtons(true) : GroupButtons();
    bGruop->setEnabled(b.bGruop);
    bUnGroup->setEnabled(b.bUnGroup);
}

void DocCountGrid::ehDocColumns4UpdateData(QVariant &value)
{
    // The typed text is judged against the current row's QUESTCNT, the document's question total.
    const CountEntry entry =
        TemaDocModel::countEntry(value.toString().trimmed(), MTDoc->value(QStringLiteral("QUESTCNT")).toInt());
    // The checked value replaces the typed one before it reaches the dataset, whether or not a
    // message is due.
    value = entry.value;
    // Shown once the cell's editor is gone: a message box taking the focus from an editor that is
    // handing over its value closes that editor under the view.
    if (entry.messageDue)
        QTimer::singleShot(0, m_form, [form = m_form] {
            app::messageBox(TemaDocModel::countEntryMessage(), QStringLiteral("Ошибка"), QMessageBox::Critical,
                            QMessageBox::Ok, form);
        });
}

// Passes the posted count to the model under the row's NUM, then calls countsChanged if the owner
// has set it. The model is updated first, so the callback already sees the new count.
void DocCountGrid::MTDocAfterPost()
{
    if (m_filling)
        return;
    m_model.setSelQuest(MTDoc->value(QStringLiteral("NUM")).toInt(), MTDoc->value(SelQuestField).toInt());
    if (countsChanged)
        countsChanged();
}

void DocCountGrid::startCountEntry()
{
    // Counts are typed without the navigator's Edit: typing into "Выбрано" starts editing the row.
    if (editable() && MTDoc->isActive() && !MTDoc->isEditing() && MTDoc->currentRow() >= 0
        && ehDoc->view()->currentIndex().column() == SelQuestColumn)
        MTDoc->edit();
}

// Only prepares or finishes the edit: each event still goes on to the view. Because the row is
// already in edit state by then, the same key press or double click can open the cell's editor.
bool DocCountGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ehDoc->view() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The cell's editor hands its value over first (queued by the view); the row is
            // posted after it.
            if (MTDoc->isEditing())
                QTimer::singleShot(0, this, [this] {
                    // Checked again because the row may have been posted or cancelled before this
                    // queued call runs.
                    if (MTDoc->isEditing())
                        postDocRow();
                });
        } else if (key->key() == Qt::Key_F2 || (!key->text().isEmpty() && key->text().at(0).isPrint())) {
            // F2 is tested by its key code because it carries no text. Typing 7 gives the text "7"
            // and starts an entry; an arrow key gives none and just moves.
            startCountEntry();
        }
    } else if (watched == ehDoc->view()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // Both the event position and indexAt use viewport coordinates, so no conversion is
        // needed. A double click on empty space gives an invalid index and is passed over, as is
        // one on a row that is not the dataset's current one.
        const QModelIndex idx = ehDoc->view()->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (idx.isValid() && idx.row() == MTDoc->currentRow())
            startCountEntry();
    }
    return QObject::eventFilter(watched, event);
}
