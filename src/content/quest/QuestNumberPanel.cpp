/*
 * Ties two number edits to the current answer row by hand: the answer dataset's signals refill
 * them through showNumberFields(), and typed values go back through numberEdited(). One flag opens
 * the edits after the navigator's Edit and falls when the dataset stops editing; another keeps a
 * refill from running inside a refill or a write. No signal of the question dataset is connected
 * here, so after its state or lock changes the panel has to be refreshed from outside, as
 * updateAccess() does.
 */
#include "content/quest/QuestNumberPanel.h"

#include "data/Dataset.h"
#include "widgets/DataNavigator.h"
#include "widgets/NumberEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

QuestNumberPanel::QuestNumberPanel(Dataset *dstAnswer, Dataset *dstQuest, std::function<bool()> questLocked,
                                   QWidget *parent)
    : QWidget(parent), m_answer(dstAnswer), m_quest(dstQuest), m_questLocked(std::move(questLocked))
{
    setObjectName(QStringLiteral("pnlNumber"));
    auto *lbNumber = new QLabel(QStringLiteral("Эталон:"), this);
    lbNumber->setObjectName(QStringLiteral("lbAnsNumber"));
    edAnsNumber = new NumberEdit(NumberEdit::Kind::Fractional, this);
    edAnsNumber->setObjectName(QStringLiteral("edAnsNumber"));
    edAnsNumber->setCaption(QStringLiteral("Эталон"));
    auto *lbPrec = new QLabel(QStringLiteral("Допустимое отклонение:"), this);
    lbPrec->setObjectName(QStringLiteral("lbPrec"));
    edPrec = new NumberEdit(NumberEdit::Kind::Fractional, this);
    edPrec->setObjectName(QStringLiteral("edPrec"));
    edPrec->setCaption(QStringLiteral("Допустимое отклонение"));
    edAnsNumber->setReadOnly(true);
    edPrec->setReadOnly(true);
    connect(edAnsNumber, &NumberEdit::typed, this, [this](const QVariant &v) { numberEdited(v, "ANSNUMBER"); });
    connect(edPrec, &NumberEdit::typed, this, [this](const QVariant &v) { numberEdited(v, "PREC"); });
    navNumber = new DataNavigator(this);
    navNumber->setObjectName(QStringLiteral("navNumber"));
    // Insert and delete are left out, so this navigator only changes an answer row that exists.
    navNumber->setVisibleButtons(
        {DataNavigator::Edit, DataNavigator::Post, DataNavigator::Cancel, DataNavigator::Refresh});
    navNumber->setDataset(dstAnswer);
    // While the question is being edited each button is refused, Post and Cancel included. A
    // locked question refuses only Edit, so Refresh stays available.
    navNumber->setPermission([this](DataNavigator::Button b) {
        if (m_quest->isEditing())
            return false;
        if (b == DataNavigator::Edit)
            return !m_questLocked();
        return true;
    });
    // The click alone does not prove that an edit began, so the dataset's state is tested before
    // the edits are opened.
    connect(navNumber, &DataNavigator::clicked, this, [this](DataNavigator::Button b) {
        if (b == DataNavigator::Edit && m_answer->isEditing()) {
            m_numberEditing = true;
            showNumberFields();
            edAnsNumber->setFocus();
        }
    });
    auto *number = new QGridLayout(this);
    number->addWidget(lbNumber, 0, 0);
    number->addWidget(edAnsNumber, 0, 1);
    number->addWidget(lbPrec, 1, 0);
    number->addWidget(edPrec, 1, 1);
    number->addWidget(navNumber, 2, 1, Qt::AlignLeft);
    number->setRowStretch(3, 1);
    number->setColumnStretch(2, 1);

    connect(dstAnswer, &Dataset::dataChange, this, [this] { showNumberFields(); });
    connect(dstAnswer, &Dataset::reset, this, [this] { showNumberFields(); });
    // The flag falls before the refill, so the same pass makes the edits read-only again after a
    // post or cancel.
    connect(dstAnswer, &Dataset::stateChanged, this, [this] {
        if (!m_answer->isEditing())
            m_numberEditing = false;
        showNumberFields();
    });
}

void QuestNumberPanel::showNumberFields()
{
    if (m_showingNumbers)
        return;
    m_showingNumbers = true;
    // Without a current row both edits receive a null value and no field is read.
    const bool has = m_answer->hasCurrentRow();
    const QVariant number = has ? m_answer->value(QStringLiteral("ANSNUMBER")) : QVariant();
    const QVariant prec = has ? m_answer->value(QStringLiteral("PREC")) : QVariant();
    // Both conditions are needed: an edit of this dataset begun elsewhere leaves the two edits
    // read-only.
    const bool editable = m_numberEditing && m_answer->isEditing();
    for (auto [edit, value] : {std::pair{edAnsNumber, number}, std::pair{edPrec, prec}}) {
        edit->showValue(value, editable);
        edit->setReadOnly(!editable);
        // Enabling is separate from read-only: an unlocked question shows its numbers enabled but
        // not typable until Edit is pressed.
        edit->setEnabled(!m_quest->isEditing() && !m_questLocked());
    }
    m_showingNumbers = false;
}

void QuestNumberPanel::updateAccess(bool questBelowLevel)
{
    // Below the level the button is hidden as well as refused by the permission callback.
    navNumber->button(DataNavigator::Edit)->setVisible(!questBelowLevel);
    navNumber->updateButtons();
    showNumberFields();
}

void QuestNumberPanel::checkTyped()
{
    // When the edits were not opened here they hold nothing typed, so an answer edited elsewhere
    // is not held up by them.
    if (!m_numberEditing)
        return;
    edAnsNumber->check();
    edPrec->check();
}

void QuestNumberPanel::numberEdited(const QVariant &value, const char *field)
{
    // A typed value arriving when no edit is open is dropped, not written to the row.
    if (!m_answer->isEditing())
        return;
    // Raised around the write so that a dataset signal coming from setValue() does not refill the
    // edit under the user's cursor, where a half-typed "1," could turn into "1".
    m_showingNumbers = true;
    m_answer->setValue(QString::fromLatin1(field), value);
    m_showingNumbers = false;
}
