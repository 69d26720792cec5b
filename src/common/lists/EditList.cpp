/*
 * Runs an editable list over one cached-update dataset and stores each change as soon as it is
 * made. The constructor hangs the row rules on dataset hooks: AfterPost applies and commits,
 * AfterCancel rolls back unless the list is set to cancel only, and a delete is split between
 * BeforeDelete, which asks the user, and AfterDelete, which commits or undoes. The two delete
 * hooks pass the key, row and answer through members. A descendant defines the dataset first and
 * then calls open().
 */
#include "common/lists/EditList.h"

#include "app/MessageBox.h"
#include "common/frame/FormKit.h"
#include "data/Dataset.h"
#include "fb/Errors.h"
#include "widgets/DataGrid.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

QString deleteFailureText(qint64 code, const QString &message)
{
    return QStringLiteral("Ошибка удаления №") + QString::number(code) + QLatin1Char('\n') + message;
}

namespace {

// What the user is told of a refused deletion: the schema's own refusal (an exception its trigger
// raised) in its words, without the engine's frame around them; any other failure as the engine
// says it.
QString refusalText(qint64 code, const QString &message)
{
    if (code != fb::codes::user_exception)
        return message;
    // "exception <number>", "-<name>", "-<text>", then where it was raised ("-At trigger ...").
    QStringList lines = message.split(QLatin1Char('\n'));
    // A text needs at least three lines. "exception 12", "-E_USED", "-Row is in use", "-At trigger
    // T" loses its first two lines, its last line and the leading dash, leaving "Row is in use".
    if (lines.size() < 3 || !lines.first().startsWith(QLatin1String("exception ")))
        return message;
    lines = lines.mid(2);
    while (!lines.isEmpty() && lines.last().startsWith(QLatin1String("-At ")))
        lines.removeLast();
    for (QString &line : lines)
        if (line.startsWith(QLatin1Char('-')))
            line.remove(0, 1);
    // If stripping leaves nothing, the whole message is shown rather than an empty one.
    return lines.isEmpty() ? message : lines.join(QLatin1Char('\n'));
}

} // namespace

EditList::EditList(QWidget *owner, const QString &formName, const QString &caption, const QString &gridName,
                   const QString &datasetName, fb::Transaction *tr, ListMode mode)
    : TBaseForm(owner), m_mode(mode)
{
    setObjectName(formName);
    setWindowTitle(caption);
    setMinimumSize(800, 600);
    resize(800, 600);

    m_ds = new Dataset(this);
    m_ds->setObjectName(datasetName);
    m_ds->setTransaction(tr);
    m_ds->setCachedUpdates(true);
    // Reset before each post, so one that fails before AfterPost does not leave an earlier success
    // standing in lastPostStored().
    m_ds->setHook(Dataset::BeforePost, [this](Dataset &) { m_postStored = false; });
    m_ds->setHook(Dataset::AfterPost, [this](Dataset &) { afterPost(); });
    m_ds->setHook(Dataset::AfterCancel, [this](Dataset &) { afterCancel(); });
    m_ds->setHook(Dataset::BeforeDelete, [this](Dataset &) { beforeDelete(); });
    m_ds->setHook(Dataset::AfterDelete, [this](Dataset &) { afterDelete(); });

    m_grid = new DataGrid(this);
    m_grid->setObjectName(gridName);
    m_grid->setInsertAppends(true);
    m_grid->setColumnsFitWidth(true);

    BottomBar bar(this);
    pnBottom = bar.panel;
    bSelect = new QPushButton(QStringLiteral("Выбрать"), pnBottom);
    bSelect->setObjectName(QStringLiteral("bSelect"));
    bSelect->setVisible(mode == ListMode::Choose);
    bExit = bar.end({bSelect});
    connect(bSelect, &QPushButton::clicked, this, [this] { bSelectClick(); });
    connect(m_ds, &Dataset::stateChanged, this, [this] { updateSelect(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(pnBottom);

    keepLayouts({m_grid});
    // A row still being edited when the form closes is discarded.
    keepDatasets({m_ds});
}

EditList::~EditList() = default;

void EditList::open()
{
    m_grid->setDataset(m_ds);
    m_ds->open();
    updateSelect();
}

void EditList::setSelectOnlyWhileBrowsing(bool on)
{
    m_selectOnlyWhileBrowsing = on;
    updateSelect();
}

void EditList::updateSelect()
{
    // A row being edited may not be stored yet, so it cannot be chosen until the edit ends, unless
    // the rule is switched off.
    bSelect->setEnabled(!m_selectOnlyWhileBrowsing || !m_ds->isEditing());
}

void EditList::afterPost()
{
    // A refusal is rolled back and shown by the dataset itself.
    m_postStored = m_ds->applyAndCommit();
}

void EditList::afterCancel()
{
    if (!m_cancelOnly)
        m_ds->cancelAndRollback();
}

bool EditList::confirmDelete()
{
    return ask(QStringLiteral("Удалить \"") + deleteName() + QStringLiteral("\"?"), QMessageBox::Question, this);
}

void EditList::beforeDelete()
{
    // The decision is only remembered: the row leaves the list either way and comes back when
    // the deletion does not go through.
    m_deletedKey = m_ds->value(m_keyField);
    m_deletedRow = m_ds->currentRow();
    m_deleteConfirmed = false;
    // The flag stays false while the question is open; only a yes turns it true.
    m_deleteConfirmed = confirmDelete();
}

void EditList::afterDelete()
{
    // Copied to locals and reset first, so that nothing of this deletion is left in the members
    // for the next one, whichever way the method returns.
    const QVariant key = m_deletedKey;
    const int row = m_deletedRow;
    const bool confirmed = m_deleteConfirmed;
    m_deletedKey = QVariant();
    m_deletedRow = -1;
    m_deleteConfirmed = false;

    bool gone = false;
    if (confirmed) {
        // Silent leaves the report to this method, which rewords the refusal and picks the box by
        // m_afterDelete.
        gone = m_ds->applyAndCommit(Dataset::Report::Silent);
        if (!gone) {
            const qint64 code = m_ds->lastErrorCode();
            const QString text = refusalText(code, m_ds->lastErrorMessage());
            if (m_afterDelete == AfterDelete::RowBefore)
                app::messageBox(deleteFailureText(code, text), QStringLiteral("Ошибка"), QMessageBox::Critical,
                                QMessageBox::Ok, this);
            else
                m_ds->reportError(text);
        }
    } else {
        m_ds->cancelAndRollback();
    }
    if (!m_ds->isActive())
        return;
    if (gone) {
        // Deleting row 4 of 10 leaves 9, and qBound(0, 3, 8) gives row 3; deleting row 0 gives -1,
        // raised to 0. Under RowAfter the cursor is not moved here.
        if (m_afterDelete == AfterDelete::RowBefore && m_ds->rowCount() > 0)
            m_ds->setCurrentRow(qBound(0, row - 1, m_ds->rowCount() - 1));
        return;
    }
    // Found by key rather than by its old number, so its place in the restored list does not
    // matter.
    if (!key.isNull())
        m_ds->locate(m_keyField, key);
}

bool EditList::locateCode(int code)
{
    return m_ds->isActive() && m_ds->locate(m_keyField, code);
}

void EditList::FormActivate() {}

void EditList::firstShow()
{
    FormActivate();
}

bool EditList::event(QEvent *e)
{
    // The base class handles the event first, so FormActivate() runs after its activation work,
    // and its result is returned unchanged.
    const bool handled = TBaseForm::event(e);
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return handled;
}
