/*
 * Builds the question grid and binds it to dstQuest. Plain field columns come first, then a
 * document column and a picture column whose cell buttons call the click methods of TfmQuest.
 * Whether a button is enabled is worked out on demand by small lambdas that read the current row
 * of dstQuest and its lock. Row locking and navigator clicks go back to the form through
 * callbacks, and the dataset is attached last, when the columns and rules are in place.
 */
#include "content/quest/Quest.h"

#include "widgets/DataGrid.h"
#include "widgets/DataNavigator.h"
#include "widgets/StyleIcons.h"

#include <QStyle>

// The questions of the pair, three lines a row; the cell buttons of the document link and the
// picture act on the current row, the changing ones only while it is edited and not locked.
void TfmQuest::buildQuestionPanel(QWidget *parent)
{
    ehQuestList = new DataGrid(parent);
    ehQuestList->setObjectName(QStringLiteral("ehQuestList"));
    ehQuestList->addColumn(QStringLiteral("SYSQUESTCODE"), QStringLiteral("Код"), 50)
        .setReadOnly()
        .setFooter(GridColumn::Footer::Count);
    ehQuestList->addColumn(QStringLiteral("SYSQUESTLEVEL"), QStringLiteral("Ур."), 35).setReadOnly();
    ehQuestList->addColumn(QStringLiteral("RAZDCODE"), QStringLiteral("Раздел"), 55);
    ehQuestList->addColumn(QStringLiteral("GLAVACODE"), QStringLiteral("Глава"), 50);
    ehQuestList->addColumn(QStringLiteral("PARACODE"), QStringLiteral("Параграф"), 65);
    ehQuestList->addColumn(QStringLiteral("QUESTCODE"), QStringLiteral("№ п/п"), 50);
    // The field holds a number and the list gives its caption, so 3 is shown as "Соотв.".
    // TfmViewAllAns picks its view by the same numbers, so a new type has to be added in both
    // places.
    ehQuestList->addColumn(QStringLiteral("QUESTTYPE"), QStringLiteral("Тип ТЗ"), 70)
        .setPickList({{1, QStringLiteral("Выбор")}, {2, QStringLiteral("Послед.")}, {3, QStringLiteral("Соотв.")},
                      {4, QStringLiteral("Число")}});
    ehQuestList->addColumn(QStringLiteral("QUESTTEXT"), QStringLiteral("Вопрос"), 380);

    // The enabled rules read the current row of dstQuest, not the row of the cell, so the row is
    // compared first: with row 5 current, the button in row 2 would otherwise be judged by the
    // data of row 5. The click handlers take no row for the same reason.
    auto button = [this](const char *name, const QString &hint, QStyle::StandardPixmap icon,
                         std::function<bool()> enabled, void (TfmQuest::*click)()) {
        GridColumn::Button b;
        b.name = QString::fromLatin1(name);
        b.hint = hint;
        b.style = GridColumn::ButtonStyle::Glyph;
        b.icon = standardIcon(style(), icon);
        b.enabled = [this, enabled](int row) { return row == dstQuest->currentRow() && enabled(); };
        b.clicked = [this, click](int) { (this->*click)(); };
        return b;
    };
    // Both lambdas capture just this and are copied into the button rules, which run after this
    // function has returned; capturing a local by reference here would leave it dangling.
    auto text = [this](const char *field) { return dstQuest->value(QString::fromLatin1(field)).toString(); };
    auto changing = [this] { return dstQuest->isEditing() && !questRowLocked(dstQuest->currentRow()); };
    ehQuestList->addColumn(QStringLiteral("HELPFILE"), QStringLiteral("Адрес документа"), 150)
        .setNoTyping()
        .addButton(button("bViewLink", QStringLiteral("Посмотреть документ"), QStyle::SP_FileDialogContentsView,
                          [text] { return !text("HELPFILE").isEmpty(); }, &TfmQuest::viewLinkClick))
        .addButton(button("bAttachLink", QStringLiteral("Подключить документ"), QStyle::SP_DirOpenIcon, changing,
                          &TfmQuest::attachLinkClick))
        .addButton(button("bClearLink", QStringLiteral("Очистить поле"), QStyle::SP_DialogDiscardButton,
                          [text, changing] { return changing() && !text("HELPFILE").isEmpty(); },
                          &TfmQuest::clearLinkClick));
    // The cell text is blanked, and the view and clear rules test PICTFILE rather than the
    // column's own PICTBODY.
    ehQuestList->addColumn(QStringLiteral("PICTBODY"), QStringLiteral("Рисунок"), 90)
        .setNoTyping()
        .setCellText([](int) { return QString(); })
        .addButton(button("bViewPict", QStringLiteral("Посмотреть рисунок"), QStyle::SP_FileDialogContentsView,
                          [text] { return !text("PICTFILE").isEmpty(); }, &TfmQuest::viewPictureClick))
        .addButton(button("bAttachPict", QStringLiteral("Подключить рисунок"), QStyle::SP_DirOpenIcon, changing,
                          &TfmQuest::attachPictureClick))
        .addButton(button("bClearPict", QStringLiteral("Очистить поле"), QStyle::SP_DialogDiscardButton,
                          [text, changing] { return changing() && !text("PICTFILE").isEmpty(); },
                          &TfmQuest::clearPictureClick));
    // All ten columns in sight at the editor's size, the question text the widest.
    ehQuestList->setColumnsFitWidth(true);
    ehQuestList->setRowLines(3);
    ehQuestList->setInsertAppends(true);
    // The same questRowLocked serves the changing buttons above, so the grid and its buttons agree
    // on which rows are locked.
    ehQuestList->setRowLockRule([this](int row) { return questRowLocked(row); });
    ehQuestList->setNavigatorClickHandler([this](DataNavigator::Button b) { return questNavigatorClick(b); });
    ehQuestList->setDataset(dstQuest);
}
