/*
 * Builds the question grid and bottom panel for a study form and shows the document or picture
 * attached to the current question. A derived form calls buildQuestions once with its dataset,
 * lays the widgets out, and then calls followQuestion whenever the current question changes. The
 * cell buttons, the hidden panel buttons and the automatic display all end in bbLibClick and
 * bbPictClick. All of them read the dataset's current row through m_questions, so buildQuestions
 * has to come first.
 */
#include "learning/StudyForm.h"

#include "common/frame/FormKit.h"
#include "common/library/LibraryLinks.h"
#include "data/Dataset.h"
#include "widgets/DataGrid.h"
#include "widgets/StyleIcons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

StudyForm::StudyForm(QWidget *owner) : TBaseForm(owner)
{
    setMinimumSize(800, 600);
}

StudyForm::~StudyForm() = default;

void StudyForm::buildQuestions(Dataset *questions)
{
    // Stored before anything else because the button callbacks and hasValue read this member; the
    // form keeps only the pointer.
    m_questions = questions;

    ehQuestList = makeGrid(QStringLiteral("ehQuestList"), this);
    ehQuestList->addColumn(QStringLiteral("SYSQUESTCODE"), QStringLiteral("Код"), 60)
        .setFooter(GridColumn::Footer::Count);
    ehQuestList->addColumn(QStringLiteral("SYSQUESTLEVEL"), QStringLiteral("Ур."), 40);
    ehQuestList->addColumn(QStringLiteral("RAZDCODE"), QStringLiteral("Раздел"), 60);
    ehQuestList->addColumn(QStringLiteral("GLAVACODE"), QStringLiteral("Глава"), 60);
    ehQuestList->addColumn(QStringLiteral("PARACODE"), QStringLiteral("Параграф"), 70);
    ehQuestList->addColumn(QStringLiteral("QUESTCODE"), QStringLiteral("№ п/п"), 50);
    // Only the current row's buttons work, and only where the row has something to show.
    auto onCurrent = [this](int row, const char *field) {
        // hasValue looks at the current row only, so without the row comparison each row's buttons
        // would reflect the current question instead of their own.
        return m_questions->isActive() && row == m_questions->currentRow() && hasValue(field);
    };
    GridColumn::Button lib;
    lib.name = QStringLiteral("bDoc");
    lib.hint = QStringLiteral("Посмотреть документ");
    lib.style = GridColumn::ButtonStyle::Glyph;
    lib.icon = documentIcon(style());
    lib.enabled = [onCurrent](int row) { return onCurrent(row, "HELPFILE"); };
    // The row number can be ignored: the button is enabled on the current row only, and that is
    // the row bbLibClick reads.
    lib.clicked = [this](int) { bbLibClick(); };
    GridColumn::Button pict;
    pict.name = QStringLiteral("bPict");
    pict.hint = QStringLiteral("Посмотреть рисунок");
    pict.style = GridColumn::ButtonStyle::Glyph;
    pict.icon = pictureIcon();
    pict.enabled = [onCurrent](int row) { return onCurrent(row, "PICTFILE"); };
    pict.clicked = [this](int) { bbPictClick(); };
    ehQuestList->addColumn(QStringLiteral("QUESTTEXT"), QStringLiteral("Задание"), 500).addButton(lib).addButton(pict);
    ehQuestList->setRowLines(3);
    ehQuestList->setSearchPanelVisible(true);
    ehQuestList->setDataset(questions);

    BottomBar bar(this);
    pnBottom = bar.panel;
    cbLib = new QCheckBox(QStringLiteral("Документ авто"), pnBottom);
    cbLib->setObjectName(QStringLiteral("cbLib"));
    cbLib->setToolTip(QStringLiteral("Автоматический показ документа, подключеннгого к заданию"));
    cbPict = new QCheckBox(QStringLiteral("Рисунок авто"), pnBottom);
    cbPict->setObjectName(QStringLiteral("cbPict"));
    cbPict->setToolTip(QStringLiteral("Автоматический показ рисунка, \nподключеннгого к заданию"));
    bbLib = bar.button("bbLib", QStringLiteral("Библиотека"), QStringLiteral("Показ документа из библиотеки"));
    bbPict = bar.button("bbPict", QStringLiteral("Рисунок"), QStringLiteral("Показ рисунка"));
    // The cell buttons do their work; these two only carry the row's state.
    for (QPushButton *b : {bbLib, bbPict}) {
        // Disabled until followQuestion has looked at a row.
        b->setEnabled(false);
        b->hide();
    }
    bar.row->addWidget(cbLib);
    bar.row->addWidget(cbPict);
    bExit = bar.end({bbLib, bbPict});

    connect(bbLib, &QPushButton::clicked, this, &StudyForm::bbLibClick);
    connect(bbPict, &QPushButton::clicked, this, &StudyForm::bbPictClick);
}

// A null field converts to an empty string, so null and empty both count as having nothing to
// show, as does a closed or empty dataset.
bool StudyForm::hasValue(const char *field) const
{
    return m_questions->isActive() && !m_questions->isEmpty()
           && !m_questions->value(QLatin1String(field)).toString().isEmpty();
}

void StudyForm::bbLibClick()
{
    if (hasValue("HELPFILE"))
        OpenLibraryLink(m_questions->value(QStringLiteral("HELPFILE")).toString(), this, false);
}

void StudyForm::bbPictClick()
{
    if (!hasValue("PICTFILE"))
        return;
    // Only PICTFILE has been tested; PICTBODY is passed on as it is and may be an empty array.
    ShowQuestPicture(m_questions->value(QStringLiteral("SYSQUESTCODE")).toInt(),
                     m_questions->value(QStringLiteral("PICTFILE")).toString(),
                     m_questions->value(QStringLiteral("PICTBODY")).toByteArray(), this);
}

void StudyForm::followDocument()
{
    const bool has = hasValue("HELPFILE");
    // The button follows the field whether or not the box is checked; the box only decides if the
    // document opens without a click.
    bbLib->setEnabled(has);
    if (has && cbLib->isChecked())
        bbLibClick();
}

void StudyForm::followPicture()
{
    const bool has = hasValue("PICTFILE");
    bbPict->setEnabled(has);
    if (has && cbPict->isChecked())
        bbPictClick();
}

void StudyForm::followQuestion(Order order)
{
    // With the dataset closed, the buttons keep their last state and nothing is shown.
    if (!m_questions->isActive())
        return;
    // The order shows only when both boxes are checked and the question has both attachments:
    // DocumentFirst then calls bbLibClick before bbPictClick, PictureFirst the reverse.
    if (order == Order::DocumentFirst) {
        followDocument();
        followPicture();
    } else {
        followPicture();
        followDocument();
    }
}
