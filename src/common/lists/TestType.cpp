/*
 * Defines how regulations in TestOpt are read and written, and the dialog card that shows or edits
 * one of them. The list and the card share defineTestOpt(), but the card has a dataset of its own,
 * opened at the first show on the code in SharedChoice. User input goes through writeField() into
 * the row, and data changes come back through showFields(); m_showing keeps the second path from
 * triggering the first. Saving checks the number edits, posts the row, then applies and commits
 * it; closing the card closes its dataset.
 */
#include "common/lists/TestType.h"

#include "app/Application.h"
#include "app/MessageBox.h"
#include "common/frame/FormKit.h"
#include "common/frame/SharedState.h"
#include "data/Abort.h"
#include "data/Dataset.h"
#include "fb/Errors.h"
#include "widgets/NumberEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The card has WA_DeleteOnClose, so it is destroyed after closing and this pointer then reads null
// by itself. Test it before use.
QPointer<TfmTestType> fmTestType;

namespace {

// Used by both the select and the refresh, so a reread row has the same columns as the list. A new
// column must also be added to kInsert, in its column list and its values, and to kModify, or it
// would be read but not stored.
const char *const kColumns = "TestCode, TestName, TestType, Correct, Wrong, Missed, Ex, Good, Satisf, TestTime, "
                             "Examiner, KeepQuest, ShowAnsCnt, NextDate, ShowNextDate";

const QString kSelect = QStringLiteral("select %1 from TestOpt ORDER BY TestCode").arg(QLatin1String(kColumns));
const QString kRefresh =
    QStringLiteral("select %1 from TestOpt where TestCode = :TestCode").arg(QLatin1String(kColumns));
const QString kInsert = QStringLiteral(
    "insert into TestOpt (TestCode, TestName, TestType, Correct, Wrong, Missed, Ex, Good, Satisf, TestTime, Examiner,\n"
    "  KeepQuest, ShowAnsCnt, NextDate, ShowNextDate)\n"
    "values (:TestCode, :TestName, :TestType, :Correct, :Wrong, :Missed, :Ex, :Good, :Satisf, :TestTime, :Examiner,\n"
    "  :KeepQuest, :ShowAnsCnt, :NextDate, :ShowNextDate)");
// The row is sought by OLD_TestCode, apart from the TestCode being written. All fifteen columns
// are written each time, so a dataset holding outdated values would put them back over newer ones.
const QString kModify = QStringLiteral(
    "update TestOpt set TestCode = :TestCode, TestName = :TestName, TestType = :TestType, Correct = :Correct,\n"
    "  Wrong = :Wrong, Missed = :Missed, Ex = :Ex, Good = :Good, Satisf = :Satisf, TestTime = :TestTime,\n"
    "  Examiner = :Examiner, KeepQuest = :KeepQuest, ShowAnsCnt = :ShowAnsCnt, NextDate = :NextDate,\n"
    "  ShowNextDate = :ShowNextDate\n"
    "where TestCode = :OLD_TestCode");
const QString kDelete = QStringLiteral("delete from TestOpt where TestCode = :OLD_TestCode");

// The buddy ties the caption to its control, so that a mnemonic in the text would move the focus
// there. The label belongs to the given parent.
QLabel *label(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

// Called for the list's dataset and for the card's, so that both treat a regulation alike. It sets
// no transaction and opens nothing; the caller does both.
void defineTestOpt(Dataset *ds)
{
    ds->setCachedUpdates(true);
    ds->setSelectSql(kSelect);
    ds->setInsertSql(kInsert);
    ds->setModifySql(kModify);
    ds->setDeleteSql(kDelete);
    ds->setRefreshSql(kRefresh);
    ds->setKeyFields({QStringLiteral("TESTCODE")});
    ds->setGenerator(QStringLiteral("TESTCODE"), QStringLiteral("GN_TESTCODE"));
}

// Builds the controls and connections but reads no data: the dataset stays closed until the first
// show. viewOnly sets two members with opposite meaning, ViewOnly (1 or 0) and AutoEdit, and both
// are consulted in writeField().
TfmTestType::TfmTestType(const DataModuleHost &dataModule, const SharedChoice &choice, QWidget *owner, bool viewOnly)
    : QDialog(owner), ViewOnly(viewOnly ? 1 : 0), AutoEdit(!viewOnly), m_choice(choice)
{
    setObjectName(QStringLiteral("fmTestType"));
    setWindowTitle(QStringLiteral("Регламент тестирования"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(800, 600);

    dstTestType = new Dataset(this);
    dstTestType->setObjectName(QStringLiteral("dstTestType"));
    dstTestType->setTransaction(dataModule.testTypeTransaction());
    defineTestOpt(dstTestType);
    dstTestType->setHook(Dataset::AfterInsert, [this](Dataset &) { dstTestTypeAfterInsert(); });
    // showFields() uses controls that are created further down. This is sound only because the
    // dataset is not opened before FormCreate(), when all of them exist.
    connect(dstTestType, &Dataset::dataChange, this, [this](const QString &field) { showFields(field); });

    edTestCode = new QLineEdit(this);
    edTestCode->setObjectName(QStringLiteral("edTestCode"));
    edTestCode->setReadOnly(true);
    edTestCode->setEnabled(false);
    edTestName = new QLineEdit(this);
    edTestName->setObjectName(QStringLiteral("edTestName"));
    edTestName->setEnabled(false);
    auto *head = new QGridLayout;
    // Both edits carry the caption "Наименование:", as the system has it.
    head->addWidget(label(QStringLiteral("Наименование:"), edTestCode, this), 0, 0);
    head->addWidget(edTestCode, 0, 1);
    head->addWidget(label(QStringLiteral("Наименование:"), edTestName, this), 1, 0);
    head->addWidget(edTestName, 1, 1);
    head->setColumnStretch(1, 1);
    edTestCode->setMaximumWidth(120);

    rgTestType = new QGroupBox(QStringLiteral("Тип оценки"), this);
    rgTestType->setObjectName(QStringLiteral("rgTestType"));
    rgTestTypeItems = new QButtonGroup(rgTestType);
    auto *types = new QVBoxLayout(rgTestType);
    const QStringList items = {QStringLiteral("4-х балльная оценка"),
                               QStringLiteral("Сумма баллов за правильные ответы"),
                               QStringLiteral("Сумма баллов и штрафов")};
    for (int i = 0; i < items.size(); ++i) {
        auto *item = new QRadioButton(items.at(i), rgTestType);
        item->setObjectName(QStringLiteral("rgTestType%1").arg(i + 1));
        // The button id is the value stored in TESTTYPE, so the items run from 1 and not from 0:
        // the first item (i = 0) stores 1 and the third stores 3. Reordering the captions would
        // change the meaning of stored rows.
        rgTestTypeItems->addButton(item, i + 1);
        types->addWidget(item);
    }
    types->addStretch(1);
    // idClicked comes only from the user's clicks, not from setChecked(), so showing a row does
    // not write its type back. The boxes are switched after the write.
    connect(rgTestTypeItems, &QButtonGroup::idClicked, this, [this](int id) {
        writeField(QStringLiteral("TESTTYPE"), id);
        rgTestTypeChange();
    });

    // The three parameter boxes share one place; the marking type shows one of them.
    gbType1 = new QGroupBox(QStringLiteral("Шкала оценок (в относительных единицах)"), this);
    gbType1->setObjectName(QStringLiteral("gbType1"));
    edEx = numberEdit(QStringLiteral("edEx"), QStringLiteral("EX"), QStringLiteral("Отлично"), false);
    edGood = numberEdit(QStringLiteral("edGood"), QStringLiteral("GOOD"), QStringLiteral("Хорошо"), false);
    edSatisf =
        numberEdit(QStringLiteral("edSatisf"), QStringLiteral("SATISF"), QStringLiteral("Удовлетворительно"), false);
    auto *t1 = new QGridLayout(gbType1);
    t1->addWidget(label(QStringLiteral("Отлично"), edEx, gbType1), 0, 0);
    t1->addWidget(edEx, 0, 1);
    t1->addWidget(label(QStringLiteral("Хорошо"), edGood, gbType1), 1, 0);
    t1->addWidget(edGood, 1, 1);
    t1->addWidget(label(QStringLiteral("Удовлетворительно"), edSatisf, gbType1), 2, 0);
    t1->addWidget(edSatisf, 2, 1);
    t1->setRowStretch(3, 1);

    gbType2 = new QGroupBox(QStringLiteral("Начисляется баллов за:"), this);
    gbType2->setObjectName(QStringLiteral("gbType2"));
    edCorrect =
        numberEdit(QStringLiteral("edCorrect"), QStringLiteral("CORRECT"), QStringLiteral("Правильный ответ"), false);
    // Bound to MISSED, the same column as edMissed in the third box, just as edCorrect and
    // edCorrect1 share CORRECT. Switching between types 2 and 3 therefore keeps these two values.
    edInexact =
        numberEdit(QStringLiteral("edInexact"), QStringLiteral("MISSED"), QStringLiteral("Неточный ответ"), false);
    auto *t2 = new QGridLayout(gbType2);
    t2->addWidget(label(QStringLiteral("Правильный ответ"), edCorrect, gbType2), 0, 0);
    t2->addWidget(edCorrect, 0, 1);
    t2->addWidget(label(QStringLiteral("Неточный ответ"), edInexact, gbType2), 1, 0);
    t2->addWidget(edInexact, 1, 1);
    t2->setRowStretch(2, 1);

    gbType3 = new QGroupBox(QStringLiteral("Начисляется баллов за:"), this);
    gbType3->setObjectName(QStringLiteral("gbType3"));
    edCorrect1 =
        numberEdit(QStringLiteral("edCorrect1"), QStringLiteral("CORRECT"), QStringLiteral("Правильный ответ"), false);
    edWrong =
        numberEdit(QStringLiteral("edWrong"), QStringLiteral("WRONG"), QStringLiteral("Неправильный ответ"), false);
    edMissed = numberEdit(QStringLiteral("edMissed"), QStringLiteral("MISSED"),
                          QStringLiteral("Пропущенный (неточный) ответ"), false);
    auto *t3 = new QGridLayout(gbType3);
    t3->addWidget(label(QStringLiteral("Правильный ответ"), edCorrect1, gbType3), 0, 0);
    t3->addWidget(edCorrect1, 0, 1);
    t3->addWidget(label(QStringLiteral("Неправильный ответ"), edWrong, gbType3), 1, 0);
    t3->addWidget(edWrong, 1, 1);
    t3->addWidget(label(QStringLiteral("Пропущенный (неточный) ответ"), edMissed, gbType3), 2, 0);
    t3->addWidget(edMissed, 2, 1);
    t3->setRowStretch(3, 1);
    for (QGroupBox *box : {gbType1, gbType2, gbType3})
        box->hide();

    gbOther = new QGroupBox(QStringLiteral("Другие параметры"), this);
    gbOther->setObjectName(QStringLiteral("gbOther"));
    edTestTime = numberEdit(QStringLiteral("edTestTime"), QStringLiteral("TESTTIME"),
                            QStringLiteral("Время на тестирование (минут)"), true);
    cbKeepQuest = new QCheckBox(QStringLiteral("Запретить возврат к предыдущему вопросу"), gbOther);
    cbKeepQuest->setObjectName(QStringLiteral("cbKeepQuest"));
    cbShowAnsCnt = new QCheckBox(QStringLiteral("Показывать количество правильных ответов"), gbOther);
    cbShowAnsCnt->setObjectName(QStringLiteral("cbShowAnsCnt"));
    cbShowNextDate = new QCheckBox(QStringLiteral("Следующее тестирование"), gbOther);
    cbShowNextDate->setObjectName(QStringLiteral("cbShowNextDate"));
    edNextDate = numberEdit(QStringLiteral("edNextDate"), QStringLiteral("NEXTDATE"),
                            QStringLiteral("Следующее тестирование через"), false);
    auto *other = new QGridLayout(gbOther);
    other->addWidget(label(QStringLiteral("Время на тестирование (минут)"), edTestTime, gbOther), 0, 0);
    other->addWidget(edTestTime, 0, 1);
    other->addWidget(cbKeepQuest, 1, 0, 1, 4);
    other->addWidget(cbShowAnsCnt, 2, 0, 1, 4);
    auto *next = new QHBoxLayout;
    next->addWidget(cbShowNextDate);
    next->addWidget(new QLabel(QStringLiteral("через"), gbOther));
    next->addWidget(edNextDate);
    next->addWidget(new QLabel(QStringLiteral("года (лет)"), gbOther));
    next->addStretch(1);
    other->addLayout(next, 3, 0, 1, 4);
    other->setColumnStretch(3, 1);
    const QList<QPair<QCheckBox *, QString>> checks = {{cbKeepQuest, QStringLiteral("KEEPQUEST")},
                                                       {cbShowAnsCnt, QStringLiteral("SHOWANSCNT")},
                                                       {cbShowNextDate, QStringLiteral("SHOWNEXTDATE")}};
    for (const auto &c : checks) {
        const QString field = c.second;
        // showFields() reads this property to learn which column a check box shows, so it must
        // name the same column that the click handler writes.
        c.first->setProperty("field", field);
        connect(c.first, &QCheckBox::clicked, this, [this, field](bool on) { writeField(field, on ? 1 : 0); });
    }

    gbExaminer = new QGroupBox(QStringLiteral("Состав комиссии"), this);
    gbExaminer->setObjectName(QStringLiteral("gbExaminer"));
    mExaminer = new QPlainTextEdit(gbExaminer);
    mExaminer->setObjectName(QStringLiteral("mExaminer"));
    mExaminer->setFont(QFont(QStringLiteral("Courier New")));
    mExaminer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *examiner = new QVBoxLayout(gbExaminer);
    examiner->addWidget(mExaminer);
    // Unlike clicked, textChanged is also emitted when the program sets the text. Without the
    // m_showing test, each display of a row would count as typing.
    connect(mExaminer, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            writeField(QStringLiteral("EXAMINER"), mExaminer->toPlainText());
    });

    BottomBar buttons = BottomBar::inLayout(this);
    bSave = new QPushButton(QStringLiteral("Сохранить"), this);
    bSave->setObjectName(QStringLiteral("bSave"));
    bSave->setVisible(!viewOnly);
    bExit = buttons.end({bSave});
    // Enter belongs to the edits, never to a default button.
    for (QPushButton *b : {bSave, bExit}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(bSave, &QPushButton::clicked, this, &TfmTestType::bSaveClick);

    auto *params = new QHBoxLayout;
    params->addWidget(rgTestType, 1);
    auto *typeBoxes = new QVBoxLayout;
    typeBoxes->addWidget(gbType1);
    typeBoxes->addWidget(gbType2);
    typeBoxes->addWidget(gbType3);
    params->addLayout(typeBoxes, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(params);
    layout->addWidget(gbOther);
    layout->addWidget(gbExaminer, 1);
    layout->addLayout(buttons.row);

    // Tab order as the controls stand on the card: Enter in a numeric edit moves along it.
    QWidget *order[] = {rgTestTypeItems->button(1),
                        rgTestTypeItems->button(2),
                        rgTestTypeItems->button(3),
                        edEx,
                        edGood,
                        edSatisf,
                        edCorrect,
                        edInexact,
                        edCorrect1,
                        edWrong,
                        edMissed,
                        edTestTime,
                        cbKeepQuest,
                        cbShowAnsCnt,
                        cbShowNextDate,
                        edNextDate,
                        mExaminer,
                        bSave,
                        bExit};
    // Links neighbours pairwise from the front, 18 calls for the 19 controls. Edits of all three
    // type boxes are in the chain, as Qt passes over hidden ones: with type 2 shown, the focus
    // goes from edInexact straight to edTestTime.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

TfmTestType::~TfmTestType() = default;

// Makes an edit bound to one column and records the pair in m_numberFields, which showFields() and
// eventFilter() rely on. The edit starts as a child of the card and moves into its group box when
// that box's layout takes it, so it is hidden and shown with the box.
NumberEdit *TfmTestType::numberEdit(const QString &name, const QString &field, const QString &caption, bool integer)
{
    auto *edit = new NumberEdit(integer ? NumberEdit::Kind::Integer : NumberEdit::Kind::Fractional, this);
    edit->setObjectName(name);
    edit->setCaption(caption);
    m_numberFields.insert(edit, field);
    edit->installEventFilter(this);
    connect(edit, &NumberEdit::typed, this, [this, edit](const QVariant &v) {
        // The other edit of the same column follows; this one keeps what is being typed.
        m_typingIn = edit;
        writeField(m_numberFields.value(edit), v);
        m_typingIn = nullptr;
    });
    // An integer left half typed ("-") shows the stored value again; a fractional text stays
    // as typed until the row is stored.
    if (integer) {
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            // An empty text is left as it is; only a text that is neither empty nor acceptable is
            // replaced.
            if (!edit->hasAcceptableInput() && !edit->text().isEmpty()) {
                edit->setModified(false);
                showFields(m_numberFields.value(edit));
            }
        });
    }
    return edit;
}

// The controls that FormActivate() switches with the mode. The code and name edits are missing
// because the constructor disables them for good; the radio buttons are covered by rgTestType,
// since disabling a group box disables its children.
QList<QWidget *> TfmTestType::parameterControls() const
{
    return {rgTestType, edEx,       edGood,     edSatisf,  edCorrect,   edInexact,    edCorrect1,    edWrong,
            edMissed,   edNextDate, edTestTime, mExaminer, cbKeepQuest, cbShowAnsCnt, cbShowNextDate};
}

// FormCreate() runs once, FormActivate() at every show. m_opened is set before the call, so a
// failed opening is not tried again at the next show.
void TfmTestType::showEvent(QShowEvent *e)
{
    if (!m_opened) {
        m_opened = true;
        FormCreate();
    }
    FormActivate();
    QDialog::showEvent(e);
}

// Opens the dataset, finds the chosen regulation and, unless the card is for viewing, puts the row
// into editing. The order matters: edit() acts on the current row, so the search has to come
// first.
void TfmTestType::FormCreate()
{
    // Run at the first show, so the modes the opener has just set apply. The controls show the
    // row the card stands on once it is there, not the rows it passes on the way.
    m_showing = true;
    try {
        dstTestType->open();
        // A code of 0 means that nothing is chosen, and the card stays on the row where opening
        // left it.
        if (m_choice.CurTestCode != 0)
            dstTestType->locate(QStringLiteral("TESTCODE"), m_choice.CurTestCode);
        if (ViewOnly == 0)
            dstTestType->edit(); // on an empty table: a new row
    } catch (...) {
        // The flag is released on failure too; left set, it would make showFields() and
        // writeField() return at once from then on.
        m_showing = false;
        throw;
    }
    m_showing = false;
    showFields(QString());
}

void TfmTestType::FormActivate()
{
    const bool enabled = ViewOnly != 1;
    for (QWidget *w : parameterControls())
        w->setEnabled(enabled);
}

// Starting values of a new row. Type 1 makes the grading scale box appear, and without a type no
// parameter box would be selected. They go straight to the dataset, because writeField() does
// nothing while FormCreate() has m_showing set.
void TfmTestType::dstTestTypeAfterInsert()
{
    dstTestType->setValue(QStringLiteral("KEEPQUEST"), 1);
    dstTestType->setValue(QStringLiteral("SHOWANSCNT"), 1);
    dstTestType->setValue(QStringLiteral("TESTTYPE"), 1);
    dstTestType->setValue(QStringLiteral("SHOWNEXTDATE"), 0);
}

// Follows the checked button and not the dataset, so the button must be set before this is called.
// checkedId() gives -1 when nothing is checked, which the range test catches.
void TfmTestType::rgTestTypeChange()
{
    const int type = rgTestTypeItems->checkedId();
    if (type < 1 || type > 3)
        return; // no item: the boxes stay as they are
    gbType1->setVisible(type == 1);
    gbType2->setVisible(type == 2);
    gbType3->setVisible(type == 3);
}

// Copies the row into the controls: all of them for an empty field name, otherwise only those
// bound to that column, compared without regard to case. With no current row the controls get
// empty values. The flag stops a nested call and keeps changes made here from being written back.
void TfmTestType::showFields(const QString &field)
{
    if (m_showing)
        return;
    m_showing = true;
    const bool hasRow = dstTestType->hasCurrentRow();
    auto value = [&](const QString &name) { return hasRow ? dstTestType->value(name) : QVariant(); };
    auto wanted = [&](const QString &name) { return field.isEmpty() || field.compare(name, Qt::CaseInsensitive) == 0; };

    if (wanted(QStringLiteral("TESTCODE")))
        edTestCode->setText(value(QStringLiteral("TESTCODE")).toString());
    if (wanted(QStringLiteral("TESTNAME")))
        edTestName->setText(value(QStringLiteral("TESTNAME")).toString());
    const bool editing = hasRow && dstTestType->isEditing();
    // One column can have two edits, so the search goes on after a match. For CORRECT typed in
    // edCorrect, that edit is skipped through m_typingIn and edCorrect1 receives the new value.
    for (auto it = m_numberFields.constBegin(); it != m_numberFields.constEnd(); ++it)
        if (wanted(it.value()) && it.key() != m_typingIn)
            it.key()->showValue(value(it.value()), editing);
    for (QCheckBox *box : {cbKeepQuest, cbShowAnsCnt, cbShowNextDate}) {
        const QString name = box->property("field").toString();
        if (wanted(name)) {
            const QVariant v = value(name);
            // Only a stored 1 checks the box; null and any other number clear it.
            box->setChecked(!v.isNull() && v.toInt() == 1);
        }
    }
    if (wanted(QStringLiteral("EXAMINER"))) {
        const QString text = value(QStringLiteral("EXAMINER")).toString();
        // Setting the same text again would move the cursor to the start and clear the undo
        // history while the user is typing, so it is set only when it differs.
        if (mExaminer->toPlainText() != text)
            mExaminer->setPlainText(text);
    }
    if (wanted(QStringLiteral("TESTTYPE"))) {
        const QVariant v = value(QStringLiteral("TESTTYPE"));
        QAbstractButton *item = v.isNull() ? nullptr : rgTestTypeItems->button(v.toInt());
        if (item) {
            item->setChecked(true);
        } else {
            // An empty type, or one outside 1..3, selects no item.
            rgTestTypeItems->setExclusive(false);
            // An exclusive group does not let its checked button be unchecked, so exclusivity is
            // lifted just for this loop.
            for (QAbstractButton *b : rgTestTypeItems->buttons())
                b->setChecked(false);
            rgTestTypeItems->setExclusive(true);
        }
        rgTestTypeChange();
    }
    m_showing = false;
}

// The single way from the controls into the row. A row not yet in editing is put into it first, if
// the mode allows and there is a current row; otherwise the input is dropped and showFields() puts
// the stored value back into the control.
void TfmTestType::writeField(const QString &field, const QVariant &v)
{
    if (m_showing || !dstTestType->isActive())
        return;
    if (!dstTestType->isEditing()) {
        if (!AutoEdit || ViewOnly == 1 || dstTestType->currentRow() < 0) {
            showFields(field);
            return;
        }
        dstTestType->edit();
    }
    dstTestType->setValue(field, v);
}

// The card closes only after a successful commit. All number edits are checked before the post,
// including those in hidden boxes, so a refused text leaves the row in editing. An Abort ends the
// attempt without a message from here, while other exceptions are shown.
void TfmTestType::bSaveClick()
{
    try {
        // In tab order, so the first text refused is the one the user meets first.
        for (NumberEdit *edit :
             {edEx, edGood, edSatisf, edCorrect, edInexact, edCorrect1, edWrong, edMissed, edTestTime, edNextDate})
            edit->check();
        dstTestType->post();
    } catch (const Abort &) {
        return;
    } catch (const std::exception &e) {
        app::showError(e);
        return;
    }
    // The post above has already ended editing, which is why a refusal by the base needs a new
    // edit() below before the user can go on.
    if (dstTestType->applyAndCommit()) {
        close();
        return;
    }
    // Refused by the base: the message is shown and the card stays open with its row in editing.
    if (dstTestType->isActive() && !dstTestType->isEditing() && ViewOnly == 0)
        dstTestType->edit();
    showFields(QString());
}

// Enter in a registered number edit moves the focus on as Tab does. Returning true stops the key
// there, so neither the edit nor the dialog handles it; other keys and other controls take the
// normal path.
bool TfmTestType::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *edit = qobject_cast<NumberEdit *>(watched);
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (edit && m_numberFields.contains(edit) && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// close(), Escape and the window's close button all arrive here through QDialog::reject(), which
// makes this the one place to close the dataset. It is closed before the base call, while the card
// still exists in full.
void TfmTestType::done(int result)
{
    // However the card closes, an unsaved edit is discarded with the dataset.
    dstTestType->close();
    QDialog::done(result);
}
