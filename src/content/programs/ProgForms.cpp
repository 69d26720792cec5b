/*
 * Builds and drives the parts that several program forms have in common: list datasets, grid
 * columns, the opening of a question's link or picture, and the handling of failed changes and
 * search hits. The functions keep no state and work on the datasets passed to them. The buttons
 * made by setQuestColumns call viewQuestLink and viewQuestPicture on the same dataset, so they act
 * on its current row. locateQuestion relies on the lists being chained as readOnlyList chains
 * them.
 */
#include "content/programs/ProgForms.h"

#include "common/frame/FormKit.h"
#include "common/library/LibraryLinks.h"
#include "data/Dataset.h"
#include "fb/Transaction.h"
#include "widgets/DataGrid.h"
#include "widgets/StyleIcons.h"

#include <QPushButton>

// The dataset is returned closed, which lets the caller add keys, parameters or a later master
// before opening it. It is a child of owner and is deleted with it.
Dataset *readOnlyList(const char *name, const QString &select, fb::Transaction *tr, Dataset *master, QObject *owner)
{
    auto *ds = new Dataset(owner);
    ds->setObjectName(QLatin1String(name));
    ds->setTransaction(tr);
    ds->setReadOnly(true);
    ds->setSelectSql(select);
    if (master)
        ds->setMaster(master);
    return ds;
}

QPushButton *moveButton(const char *name, const QString &text, const QString &hint, QWidget *parent)
{
    QPushButton *b = namedButton(name, text, hint, parent);
    b->setFixedWidth(40);
    return b;
}

// The prefix forms the field names: "TEMA" gives TEMACODE, TEMALEVEL and TEMANAME, and the select
// must return columns of those names. The count is QCNT for both kinds of list; the base folds the
// unquoted alias qCnt to upper case.
void setCodeListColumns(DataGrid *grid, const char *prefix, const QString &nameTitle, const QString &countTitle)
{
    const QString p = QLatin1String(prefix);
    grid->addColumn(p + QStringLiteral("CODE"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
    grid->addColumn(p + QStringLiteral("LEVEL"), QStringLiteral("Ур."), 40);
    grid->addColumn(p + QStringLiteral("NAME"), nameTitle, 600);
    grid->addColumn(QStringLiteral("QCNT"), countTitle, 130).setFooter(GridColumn::Footer::Sum);
}

// The count has no sum in its footer: one question may belong to several programs, and a total
// would count it once for each.
void setProgListColumns(DataGrid *grid, const QString &nameTitle, const QString &countTitle)
{
    grid->addColumn(QStringLiteral("PROGCODE"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
    grid->addColumn(QStringLiteral("PROGLEVEL"), QStringLiteral("Ур."), 40);
    grid->addColumn(QStringLiteral("PROGNUM"), QStringLiteral("Номер"), 60).setVisible(false);
    grid->addColumn(QStringLiteral("PROGNAME"), nameTitle, 600);
    grid->addColumn(QStringLiteral("QCNT"), countTitle, 130);
}

// The grid is bound to quests here, so callers need no setDataset of their own. The button
// callbacks keep the pointers quests and opener, and both must live as long as the grid can call
// them.
void setQuestColumns(DataGrid *grid, Dataset *quests, QWidget *opener, const QString &textTitle)
{
    grid->addColumn(QStringLiteral("SYSQUESTCODE"), QStringLiteral("Код"), 60).setFooter(GridColumn::Footer::Count);
    grid->addColumn(QStringLiteral("SYSQUESTLEVEL"), QStringLiteral("Ур."), 40);
    grid->addColumn(QStringLiteral("RAZDCODE"), QStringLiteral("Раздел"), 60);
    grid->addColumn(QStringLiteral("GLAVACODE"), QStringLiteral("Глава"), 60);
    grid->addColumn(QStringLiteral("PARACODE"), QStringLiteral("Параграф"), 70);
    grid->addColumn(QStringLiteral("QUESTCODE"), QStringLiteral("№ п/п"), 50);
    grid->addColumn(QStringLiteral("QUESTTYPE"), QStringLiteral("Тип ТЗ"), 70)
        .setPickList({{1, QStringLiteral("Выбор")},
                      {2, QStringLiteral("Послед.")},
                      {3, QStringLiteral("Соотв.")},
                      {4, QStringLiteral("Число")}});
    // value() reads the current row, whichever row the grid asks about. Without the row
    // comparison, every row's button would follow the link or picture of the current question.
    auto onCurrent = [quests](int row, const char *field) {
        return quests->isActive() && row == quests->currentRow()
               && !quests->value(QLatin1String(field)).toString().isEmpty();
    };
    GridColumn::Button lib;
    lib.name = QStringLiteral("bbLib");
    lib.hint = QStringLiteral("Посмотреть документ");
    lib.style = GridColumn::ButtonStyle::Glyph;
    lib.icon = documentIcon(grid->style());
    lib.enabled = [onCurrent](int row) { return onCurrent(row, "HELPFILE"); };
    // The row number is ignored because the button is enabled on the current row alone, the one
    // viewQuestLink reads.
    lib.clicked = [quests, opener](int) { viewQuestLink(quests, opener); };
    GridColumn::Button pict;
    pict.name = QStringLiteral("bPicture");
    pict.hint = QStringLiteral("Посмотреть рисунок");
    pict.style = GridColumn::ButtonStyle::Glyph;
    pict.icon = pictureIcon();
    pict.enabled = [onCurrent](int row) { return onCurrent(row, "PICTFILE"); };
    pict.clicked = [quests, opener](int) { viewQuestPicture(quests, opener); };
    grid->addColumn(QStringLiteral("QUESTTEXT"), textTitle, 500).addButton(lib).addButton(pict);
    grid->setRowLines(3);
    grid->setDataset(quests);
}

void viewQuestLink(Dataset *quests, QWidget *opener)
{
    if (quests->hasCurrentRow())
        OpenLibraryLink(quests->value(QStringLiteral("HELPFILE")).toString(), opener, true);
}

void viewQuestPicture(Dataset *quests, QWidget *opener)
{
    if (!quests->isActive() || quests->currentRow() < 0)
        return;
    ShowQuestPicture(quests->value(QStringLiteral("SYSQUESTCODE")).toInt(),
                     quests->value(QStringLiteral("PICTFILE")).toString(),
                     quests->value(QStringLiteral("PICTBODY")).toByteArray(), opener);
}

// A row still being edited is cancelled first, then the cached changes are dropped, and then the
// transaction is rolled back. An error in the rollback is caught so that ds is closed in any case.
// A closed dataset skips the first part, an inactive transaction the second.
void dropQuestProgChanges(Dataset *ds, fb::Transaction *tr)
{
    if (ds->isActive()) {
        if (ds->isEditing())
            ds->cancel();
        ds->cancelUpdates();
    }
    try {
        if (tr->isActive())
            tr->rollback();
    } catch (const std::exception &) {
        // The connection is gone; the caller's message says why.
    }
    ds->close();
}

// The order is required: the document list holds only the documents of the current theme, so the
// theme must be found first, and likewise the document before the question. For theme 3/1,
// document 7/1 and question 120/1, three searches run in that order. When a later one fails, the
// lists above it have already moved.
bool locateQuestion(Dataset &found, Dataset *tema, Dataset *doc, Dataset *quests)
{
    auto key = [&found](const char *code, const char *level) {
        return QVariantList{found.value(QLatin1String(code)), found.value(QLatin1String(level))};
    };
    if (!tema->locate(QStringLiteral("TEMACODE;TEMALEVEL"), key("TEMACODE", "TEMALEVEL")))
        return false;
    if (!doc->locate(QStringLiteral("DOCCODE;DOCLEVEL"), key("DOCCODE", "DOCLEVEL")))
        return false;
    return quests->isActive()
           && quests->locate(QStringLiteral("SYSQUESTCODE;SYSQUESTLEVEL"), key("SYSQUESTCODE", "SYSQUESTLEVEL"));
}
