// The theme and document lists on a real base, driven through their widgets: opening from the
// menu, new rows, deletions, the level rule, the document's file and the saved layouts.
#include "BtzFixture.h"
#include "Minimise.h"
#include "TestSupport.h"

#include "app/UserSettings.h"
#include "common/account/DbAccount.h"
#include "common/library/LibraryPaths.h"
#include "common/library/LibraryView.h"
#include "common/library/ViewLib.h"
#include "content/Main.h"
#include "content/themes/DocList.h"
#include "content/themes/DocMove.h"
#include "content/themes/TemaDoc.h"
#include "content/themes/TemaList.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace btztest;
using testsupport::DialogDriver;

namespace {

// Level 2 base. Themes in list order: 1/1 (below the level, linked to document 1/1), 2/2 (one
// question, under document 2/2), 3/2, 4/2. Documents: 1/1 (below the level), 2/2 (the
// question), 3/2 (no file, no question). The generators stand at 10 and 20.
const QString Seed = QStringLiteral(R"(
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 1, 'Старая тема');
insert into Tema (TemaCode, TemaLevel, TemaName) values (2, 2, 'Тема с вопросом');
insert into Tema (TemaCode, TemaLevel, TemaName) values (3, 2, 'Вторая тема');
insert into Tema (TemaCode, TemaLevel, TemaName) values (4, 2, 'Третья тема');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (1, 1, 'Старый документ', 'top.htm');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (2, 2, 'Документ с вопросом', 'top.htm');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (3, 2, 'Документ без вопросов', '');
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 1, 1, 1);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (2, 2, 2, 2);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,
                   ParaCode, QuestCode, QuestType, QuestText)
  values (10, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 'Вопрос');
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (10, 2, 1, 'Да', 1);
alter sequence GN_TEMACODE restart with 10;
alter sequence GN_DOCCODE restart with 20;
commit;
)");

const QString AddOldThemeQuestion = QStringLiteral(R"(
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,
                   ParaCode, QuestCode, QuestType, QuestText)
  values (11, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 'Новый вопрос');
commit;
)");

// What differs between the two lists.
struct ListKind {
    bool themes;
    QString code, level, name, grid, linkColumn, linkedForm;
};

// One row per list, for the cases that take nothing else.
void addBothKinds()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("themes") << "themes";
    QTest::newRow("documents") << "documents";
}

ListKind kindOf(const QString &name)
{
    if (name == QLatin1String("themes"))
        return {true,
                QStringLiteral("TEMACODE"),
                QStringLiteral("TEMALEVEL"),
                QStringLiteral("TEMANAME"),
                QStringLiteral("ehTemaList"),
                QStringLiteral("Документы"),
                QStringLiteral("fmTemaDoc")};
    return {false,
            QStringLiteral("DOCCODE"),
            QStringLiteral("DOCLEVEL"),
            QStringLiteral("DOCNAME"),
            QStringLiteral("ehDocList"),
            QStringLiteral("Темы"),
            QStringLiteral("fmDocMove")};
}

Dataset *datasetOf(const ListKind &k)
{
    return k.themes ? dm->dstTema : dm->dstDoc;
}

// Opens a list on the choice as its menu command does, but without the modal loop, so the test
// can drive it.
TBaseForm *openList(const ListKind &k, ContentChoice &choice)
{
    TBaseForm *form = nullptr;
    if (k.themes)
        form = fmTemaList = new TfmTemaList(*dm, choice, fmMain);
    else
        form = fmDocList = new TfmDocList(*dm, choice, fmMain);
    datasetOf(k)->open();
    form->show();
    return form;
}

DataGrid *gridOf(TBaseForm *form, const ListKind &k)
{
    return form->findChild<DataGrid *>(k.grid);
}

bool locateRow(Dataset *ds, const ListKind &k, int code, int level)
{
    return ds->locate(k.code + QLatin1Char(';') + k.level, QVariantList{code, level});
}

} // namespace

class TestBtzLists : public QObject {
    Q_OBJECT

private:
    BtzFixture m_fx;
    ContentChoice m_choice; // the lists', which they hand to the forms they open

    // The list of kind k over the seeded base at level 2, shown: its form, grid and dataset.
    bool showSeeded(const ListKind &k, TBaseForm **form, DataGrid **grid, Dataset **ds)
    {
        m_choice = ContentChoice();
        m_fx.start(2, Seed);
        if (!m_fx.connect())
            return false;
        *form = openList(k, m_choice);
        if (!QTest::qWaitForWindowExposed(*form))
            return false;
        if (grid)
            *grid = gridOf(*form, k);
        *ds = datasetOf(k);
        return true;
    }

private slots:
    void initTestCase() { QVERIFY(m_fx.setUp()); }
    void cleanup() { m_fx.stop(); }

    void menuOpensListModally_data();
    void menuOpensListModally();
    void minimisedKeepsUnsavedRow_data();
    void minimisedKeepsUnsavedRow();
    void insertAppendsWithLevelAndCode_data();
    void insertAppendsWithLevelAndCode();
    void deleteCases_data();
    void deleteCases();
    void levelRule_data();
    void levelRule();
    void documentFileButton_data();
    void documentFileButton();
    void chooserStart_data();
    void chooserStart();
    void viewButton_data();
    void viewButton();
    void layoutAndSortSurviveReopen_data();
    void layoutAndSortSurviveReopen();
    void savesLetTheBaseCollect_data();
    void savesLetTheBaseCollect();
    void formOfItsOwnDataModule_data();
    void formOfItsOwnDataModule();
};

void TestBtzLists::menuOpensListModally_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("caption");
    QTest::newRow("themes") << "themes"
                            << "nBTZTema"
                            << "fmTemaList"
                            << "Справочник тем";
    QTest::newRow("documents") << "documents"
                               << "nBTZDocument"
                               << "fmDocList"
                               << "Справочник документов";
}

// The menu connects the base, creates the list over the main window, opens its dataset and shows
// it modally; closing it closes the dataset and frees the form.
void TestBtzLists::menuOpensListModally()
{
    QFETCH(QString, kind);
    QFETCH(QString, action);
    QFETCH(QString, form);
    QFETCH(QString, caption);
    const ListKind k = kindOf(kind);
    m_fx.start(2, Seed);

    DialogDriver driver;
    QString seenName, seenTitle, exitText;
    bool modal = false, deleteOnClose = false, ownedByMain = false, datasetOpen = false;
    QSize minimum;
    int rows = 0;
    driver.handleNext([&](QWidget *w) {
        seenName = w->objectName();
        seenTitle = w->windowTitle();
        modal = w->isModal();
        deleteOnClose = w->testAttribute(Qt::WA_DeleteOnClose);
        ownedByMain = w->parentWidget() == fmMain;
        minimum = w->minimumSize();
        datasetOpen = datasetOf(k)->isActive();
        rows = datasetOf(k)->recordCount();
        QPushButton *exit = w->findChild<QPushButton *>(QStringLiteral("bExit"));
        if (exit) {
            exitText = exit->text() + QLatin1Char('|') + exit->toolTip();
            exit->click();
        } else {
            w->close();
        }
    });
    QAction *item = fmMain->findChild<QAction *>(action);
    QVERIFY(item);
    item->trigger();

    QCOMPARE(driver.count(), 1);
    QCOMPARE(seenName, form);
    QCOMPARE(seenTitle, caption);
    QCOMPARE(exitText, QStringLiteral("Выход|Закрыть окно"));
    QVERIFY(modal);
    QVERIFY(deleteOnClose);
    QVERIFY(ownedByMain);
    QCOMPARE(minimum, QSize(800, 600));
    QVERIFY(datasetOpen);
    QCOMPARE(rows, k.themes ? 4 : 3);
    QVERIFY(dm->DB_BTZ->isConnected());
    QCOMPARE(moduleState.CurLevel, 2);
    flushDeletes();
    QVERIFY(k.themes ? fmTemaList.isNull() : fmDocList.isNull());
    QVERIFY(!datasetOf(k)->isActive());
}

void TestBtzLists::minimisedKeepsUnsavedRow_data()
{
    QTest::addColumn<testsupport::Minimising>("how");
    QTest::newRow("window state") << testsupport::Minimising::WindowState;
    QTest::newRow("spontaneous hide") << testsupport::Minimising::SpontaneousHide;
}

// The list opened by the menu, minimised with a new row typed and not saved: restored, the row is
// still being edited with what was typed, and its post stores it.
void TestBtzLists::minimisedKeepsUnsavedRow()
{
    QFETCH(testsupport::Minimising, how);
    const ListKind k = kindOf(QStringLiteral("themes"));
    m_fx.start(2, Seed);
    const QString typed = QStringLiteral("Тема, набранная до сворачивания");
    QStringList steps;
    DialogDriver driver;
    driver.handleNext([&, how](QWidget *w) {
        DataGrid *grid = gridOf(static_cast<TBaseForm *>(w), k);
        QTest::mouseClick(nav(grid, "navInsert"), Qt::LeftButton);
        dm->dstTema->setValue(k.name, typed);
        testsupport::minimise(w, how);
        testsupport::runSteps(w, {[&, w, how] {
                                      steps << QStringLiteral("minimised");
                                      QVERIFY(w->isVisible());
                                      testsupport::restore(w, how);
                                  },
                                  [&, w, grid] {
                                      steps << QStringLiteral("restored");
                                      QCOMPARE(dm->dstTema->state(), Dataset::State::Insert);
                                      QCOMPARE(dm->dstTema->value(k.name).toString(), typed);
                                      QTest::mouseClick(nav(grid, "navPost"), Qt::LeftButton);
                                      w->close();
                                  }});
    });
    fmMain->findChild<QAction *>(QStringLiteral("nBTZTema"))->trigger();
    QCOMPARE(steps, (QStringList{"minimised", "restored"}));
    QCOMPARE(driver.count(), 1);
    QCOMPARE(m_fx.rows("select TemaName from Tema where TemaCode = 11"), QStringList{typed});
}

void TestBtzLists::insertAppendsWithLevelAndCode_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("nextCode");
    QTest::addColumn<QString>("stored");
    QTest::newRow("themes") << "themes" << 11 << "select TemaCode, TemaLevel, TemaName from Tema where TemaCode = 11";
    QTest::newRow("documents") << "documents" << 21 << "select DocCode, DocLevel, DocName from Doc where DocCode = 21";
}

// Insert appends a row at the end, with the base's level and the generator's next code, and only
// then the grid takes typing; post stores it.
void TestBtzLists::insertAppendsWithLevelAndCode()
{
    QFETCH(QString, kind);
    QFETCH(int, nextCode);
    QFETCH(QString, stored);
    const ListKind k = kindOf(kind);
    TBaseForm *form = nullptr;
    DataGrid *grid = nullptr;
    Dataset *ds = nullptr;
    QVERIFY(showSeeded(k, &form, &grid, &ds));
    const int before = ds->recordCount();
    QVERIFY(!grid->isInPlaceEditing());

    QTest::mouseClick(nav(grid, "navInsert"), Qt::LeftButton);
    QCOMPARE(ds->state(), Dataset::State::Insert);
    QCOMPARE(ds->currentRow(), before);
    QCOMPARE(grid->view()->currentIndex().row(), before);
    QVERIFY(grid->isInPlaceEditing());
    QCOMPARE(ds->value(k.level).toInt(), 2);
    QCOMPARE(ds->value(k.code).toInt(), nextCode);
    ds->setValue(k.name, QStringLiteral("Новая запись"));
    QTest::mouseClick(nav(grid, "navPost"), Qt::LeftButton);

    QCOMPARE(ds->state(), Dataset::State::Browse);
    QVERIFY(!grid->isInPlaceEditing());
    QCOMPARE(m_fx.rows(stored), QStringList{QStringLiteral("%1|2|Новая запись").arg(nextCode)});
    // The new row is the current one, and the shared selection says so.
    QCOMPARE(k.themes ? m_choice.CurTemaCode : m_choice.CurDocCode, nextCode);
    QCOMPARE(k.themes ? m_choice.CurTemaLevel : m_choice.CurDocLevel, 2);
}

void TestBtzLists::deleteCases_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<int>("currentAfter");

    const QString refusal =
        QStringLiteral("Внимание!|Information|Нельзя удалить тему, так как она содержит несколько вопросов");
    const QString askTheme = QStringLiteral("Внимание!|Question|Удалить \"Вторая тема\"?");
    const QString warnDoc = QStringLiteral("Внимание!|Critical|Документ содержит тестовые задания.\n"
                                           "Все тестовые задания будут удалены.\nВсе равно удалить?");
    const QString askDoc = QStringLiteral("Внимание!|Question|Удалить\n\"Документ с вопросом\"?");
    const QString askEmptyDoc = QStringLiteral("Внимание!|Question|Удалить\n\"Документ без вопросов\"?");

    QTest::newRow("theme with questions") << "themes" << 2 << QStringList{"Ok"} << QStringList{refusal} << false << 3;
    QTest::newRow("theme, no") << "themes" << 3 << QStringList{"No"} << QStringList{askTheme} << false << 4;
    QTest::newRow("theme, yes") << "themes" << 3 << QStringList{"Yes"} << QStringList{askTheme} << true << 4;
    QTest::newRow("document with questions, no")
        << "documents" << 2 << QStringList{"No"} << QStringList{warnDoc} << false << 3;
    QTest::newRow("document with questions, yes then no")
        << "documents" << 2 << QStringList{"Yes", "No"} << QStringList{warnDoc, askDoc} << false << 3;
    QTest::newRow("document with questions, yes twice")
        << "documents" << 2 << QStringList{"Yes", "Yes"} << QStringList{warnDoc, askDoc} << true << 3;
    QTest::newRow("document without questions")
        << "documents" << 3 << QStringList{"Yes"} << QStringList{askEmptyDoc} << true << 2;
}

// The navigator's delete in the lists runs the data module's confirmations; what is refused or
// declined comes back, what is confirmed is gone from the base (a document with its questions).
void TestBtzLists::deleteCases()
{
    QFETCH(QString, kind);
    QFETCH(int, code);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, boxes);
    QFETCH(bool, deleted);
    QFETCH(int, currentAfter);
    const ListKind k = kindOf(kind);
    TBaseForm *form = nullptr;
    DataGrid *grid = nullptr;
    Dataset *ds = nullptr;
    QVERIFY(showSeeded(k, &form, &grid, &ds));
    QVERIFY(locateRow(ds, k, code, 2));
    const int rowsBefore = ds->recordCount();

    DialogDriver driver;
    for (const QString &a : answers)
        driver.pressNext(a == QLatin1String("Yes")  ? QMessageBox::Yes
                         : a == QLatin1String("No") ? QMessageBox::No
                                                    : QMessageBox::Ok);
    QVERIFY(nav(grid, "navDelete")->isEnabled());
    QTest::mouseClick(nav(grid, "navDelete"), Qt::LeftButton);

    QCOMPARE(shown(driver), boxes);
    QCOMPARE(ds->recordCount(), deleted ? rowsBefore - 1 : rowsBefore);
    QCOMPARE(ds->value(k.code).toInt(), currentAfter);
    const QString table = k.themes ? QStringLiteral("select TemaName from Tema where TemaCode = 2 or TemaCode = 3")
                                   : QStringLiteral("select DocName from Doc where DocCode = 2 or DocCode = 3");
    QCOMPARE(m_fx.rows(table).size(), deleted ? 1 : 2);
    // The question of document 2 goes only with its document.
    const bool questionGone = deleted && !k.themes && code == 2;
    QCOMPARE(m_fx.rows(QStringLiteral("select SysQuestCode from Quest")).size(), questionGone ? 0 : 1);
    QCOMPARE(m_fx.rows(QStringLiteral("select AnsCode from Answer")).size(), questionGone ? 0 : 1);
}

void TestBtzLists::levelRule_data()
{
    addBothKinds();
}

// A row below the base's level is grey (unless current), cannot be edited or deleted, and its
// cell button still opens the linked form; a row at the level can be changed.
void TestBtzLists::levelRule()
{
    QFETCH(QString, kind);
    const ListKind k = kindOf(kind);
    TBaseForm *form = nullptr;
    DataGrid *grid = nullptr;
    Dataset *ds = nullptr;
    QVERIFY(showSeeded(k, &form, &grid, &ds));
    const int nameColumn = columnOf(grid, k.name);
    auto colour = [&](int row) { return grid->view()->model()->index(row, nameColumn).data(Qt::ForegroundRole); };
    const QColor grey = grid->palette().color(QPalette::Disabled, QPalette::Text);

    QVERIFY(locateRow(ds, k, 2, 2));
    QCOMPARE(colour(0).value<QBrush>().color(), grey);
    QVERIFY(!colour(2).isValid());
    QVERIFY(nav(grid, "navEdit")->isEnabled());
    QVERIFY(nav(grid, "navDelete")->isEnabled());

    QVERIFY(locateRow(ds, k, 1, 1));
    QVERIFY(!colour(0).isValid()); // the current row keeps the default colour
    QVERIFY(!nav(grid, "navEdit")->isEnabled());
    QVERIFY(!nav(grid, "navDelete")->isEnabled());
    QVERIFY(nav(grid, "navInsert")->isEnabled());
    QCOMPARE(k.themes ? m_choice.CurTemaCode : m_choice.CurDocCode, 1);
    QCOMPARE(k.themes ? m_choice.CurTemaLevel : m_choice.CurDocLevel, 1);
    // An edit started from code still gives no typing in a locked row.
    ds->edit();
    QVERIFY(!grid->isInPlaceEditing());
    ds->cancel();

    // The cell button opens the linked form for the locked row; the link rule applies there.
    DialogDriver driver;
    QString opened, shownName;
    bool ownedByList = false;
    driver.handleNext([&](QWidget *w) {
        opened = w->objectName();
        if (auto *tema = w->findChild<QLineEdit *>(QStringLiteral("edTema")))
            shownName = tema->text();
        if (auto *doc = w->findChild<QPlainTextEdit *>(QStringLiteral("edDoc")))
            shownName = doc->toPlainText();
        ownedByList = w->parentWidget() == form;
        // Meanwhile the theme gets a question: its count is read again when the form returns.
        m_fx.run(AddOldThemeQuestion);
        w->close();
    });
    QVERIFY(cellButtonEnabled(grid, 0, k.linkColumn));
    clickCellButton(grid, 0, k.linkColumn);
    QCOMPARE(driver.count(), 1);
    QCOMPARE(opened, k.linkedForm);
    QVERIFY(ownedByList);
    QCOMPARE(shownName, k.themes ? QStringLiteral("Старая тема") : QStringLiteral("Старый документ"));
    if (k.themes) {
        QCOMPARE(ds->value(QStringLiteral("QCNT")).toInt(), 1);
        QCOMPARE(grid->footerText(columnOf(grid, QStringLiteral("QCNT"))), QStringLiteral("2"));
    } else {
        QVERIFY(m_choice.LocateCurTema);
        QVERIFY(m_choice.LocateCurDoc);
    }

    // While the row is edited the button is off.
    QVERIFY(locateRow(ds, k, 3, 2));
    QTest::mouseClick(nav(grid, "navEdit"), Qt::LeftButton);
    QCOMPARE(ds->state(), Dataset::State::Edit);
    QVERIFY(!cellButtonEnabled(grid, ds->currentRow(), k.linkColumn));
    QTest::mouseClick(nav(grid, "navCancel"), Qt::LeftButton);
    QVERIFY(cellButtonEnabled(grid, ds->currentRow(), k.linkColumn));
}

void TestBtzLists::documentFileButton_data()
{
    QTest::addColumn<QString>("libraryDir"); // as LibraryDir spells the folder
    QTest::addColumn<QString>("chosen");     // relative to the folder around the library
    QTest::addColumn<QString>("stored");     // DocFile afterwards
    QTest::addColumn<bool>("refused");
    QTest::newRow("file in a subfolder") << "Библиотека/"
                                         << "Библиотека/Раздел/Документ.htm"
                                         << "Раздел/Документ.htm" << false;
    QTest::newRow("file at the top") << "Библиотека/"
                                     << "Библиотека/katalog.htm"
                                     << "katalog.htm" << false;
    QTest::newRow("folder spelled in other letters") << "БИБЛИОТЕКА/"
                                                     << "Библиотека/Раздел/Документ.htm"
                                                     << "Раздел/Документ.htm" << false;
    QTest::newRow("file outside the library") << "Библиотека/"
                                              << "outside.htm"
                                              << "top.htm" << true;
}

// The file button works only on the edited row; a chosen file is stored relative to the library
// folder (its letter case may differ), a file outside it is refused with the message.
void TestBtzLists::documentFileButton()
{
    QFETCH(QString, libraryDir);
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    QFETCH(bool, refused);
    const ListKind k = kindOf(QStringLiteral("documents"));
    TBaseForm *form = nullptr;
    DataGrid *grid = nullptr;
    Dataset *ds = nullptr;
    QVERIFY(showSeeded(k, &form, &grid, &ds));
    moduleState.LibraryDir = m_fx.root() + QLatin1Char('/') + libraryDir;
    QVERIFY(locateRow(ds, k, 2, 2));
    const int row = ds->currentRow();

    QVERIFY(!cellButtonEnabled(grid, row, QStringLiteral("DOCFILE"), 1)); // only browsing
    QTest::mouseClick(nav(grid, "navEdit"), Qt::LeftButton);
    QVERIFY(cellButtonEnabled(grid, row, QStringLiteral("DOCFILE"), 1));
    QVERIFY(!cellButtonEnabled(grid, row + 1, QStringLiteral("DOCFILE"), 1)); // only the current row
    QCOMPARE(grid->hintAt(grid->cellButtonRect(row, columnOf(grid, QStringLiteral("DOCFILE")), 1).center()),
             QStringLiteral("Выбор файла документа в библиотеке"));

    DialogDriver driver;
    QString title, startDir;
    bool typedWithFocus = false;
    driver.handleNext([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog) {
            w->close();
            return;
        }
        title = dialog->windowTitle();
        startDir = QDir::cleanPath(dialog->directory().absolutePath());
        // As the user types it: the full name into the file name box, then Open.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name) {
            dialog->reject();
            return;
        }
        typedWithFocus = name->hasFocus();
        name->setText(m_fx.root() + QLatin1Char('/') + chosen);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    clickCellButton(grid, row, QStringLiteral("DOCFILE"), 1);
    // Typed into a box without focus, the name only joins the preselected file.
    QVERIFY(typedWithFocus);
    QCOMPARE(title, QStringLiteral("Выбор файла"));
    if (libraryDir == QLatin1String("Библиотека/"))
        QCOMPARE(startDir, QDir::cleanPath(m_fx.libraryDir())); // the folder of the current file
    QCOMPARE(ds->value(QStringLiteral("DOCFILE")).toString(), stored);
    if (refused) {
        QCOMPARE(driver.count(), 2);
        QCOMPARE(shown(driver).at(1), QStringLiteral("Внимание|Information|") + outsideLibraryText());
        QVERIFY(outsideLibraryText().startsWith(QStringLiteral("Файл библиотеки должен находиться в каталоге\n")
                                                + moduleState.LibraryDir
                                                + QStringLiteral("\nили его подкаталогах.\n")));
    } else {
        QCOMPARE(driver.count(), 1);
    }
    // The row is saved by its own post.
    QTest::mouseClick(nav(grid, "navPost"), Qt::LeftButton);
    QCOMPARE(m_fx.rows(QStringLiteral("select DocFile from Doc where DocCode = 2")), QStringList{stored});
}

void TestBtzLists::chooserStart_data()
{
    QTest::addColumn<QString>("before");  // DocFile of an earlier use of the chooser; empty: none
    QTest::addColumn<QString>("docFile"); // DocFile when the chooser opens
    QTest::addColumn<QString>("folder");  // relative to the library
    QTest::addColumn<QString>("name");    // in the file name box
    QTest::newRow("file in a subfolder") << ""
                                         << "Раздел/Документ.htm"
                                         << "Раздел"
                                         << "Документ.htm";
    QTest::newRow("link with an anchor") << ""
                                         << "Раздел/Документ.htm#part2"
                                         << "Раздел"
                                         << "Документ.htm";
    QTest::newRow("no file after a named one") << "top.htm"
                                               << ""
                                               << ""
                                               << "";
    QTest::newRow("only an anchor") << "top.htm"
                                    << "#part2"
                                    << ""
                                    << "";
}

// Where the chooser opens and what it names: the row's file without its anchor, or nothing for a
// row without a file, whatever was chosen before.
void TestBtzLists::chooserStart()
{
    QFETCH(QString, before);
    QFETCH(QString, docFile);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    const ListKind k = kindOf(QStringLiteral("documents"));
    TBaseForm *form = nullptr;
    DataGrid *grid = nullptr;
    Dataset *ds = nullptr;
    QVERIFY(showSeeded(k, &form, &grid, &ds));
    QVERIFY(locateRow(ds, k, 2, 2));
    const int row = ds->currentRow();
    QTest::mouseClick(nav(grid, "navEdit"), Qt::LeftButton);

    DialogDriver driver;
    QString startDir, shownName;
    bool openEnabled = false;
    auto look = [&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog) {
            w->close();
            return;
        }
        startDir = QDir::cleanPath(dialog->directory().absolutePath());
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        shownName = edit ? edit->text() : QStringLiteral("(no name box)");
        auto *box = dialog->findChild<QDialogButtonBox *>();
        QPushButton *open = box ? box->button(QDialogButtonBox::Open) : nullptr;
        openEnabled = open && open->isEnabled();
        dialog->reject();
    };
    if (!before.isEmpty()) {
        ds->setValue(QStringLiteral("DOCFILE"), before);
        driver.handleNext(look);
        clickCellButton(grid, row, QStringLiteral("DOCFILE"), 1);
        QCOMPARE(shownName, before);
    }
    ds->setValue(QStringLiteral("DOCFILE"), docFile);
    driver.handleNext(look);
    clickCellButton(grid, row, QStringLiteral("DOCFILE"), 1);

    QCOMPARE(driver.count(), before.isEmpty() ? 1 : 2);
    QCOMPARE(startDir, QDir::cleanPath(m_fx.libraryDir() + folder));
    QCOMPARE(shownName, name);
    // Open takes a named file that exists; with no name there is nothing to open yet.
    QCOMPARE(openEnabled, !name.isEmpty());
    QCOMPARE(ds->value(QStringLiteral("DOCFILE")).toString(), docFile); // cancelled: unchanged
}

void TestBtzLists::viewButton_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("docFile");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("viewed");
    QTest::newRow("no file") << 3 << "" << false << ""
                             << "";
    QTest::newRow("missing file") << 2 << "Раздел/нет.htm" << true << "Ошибка|Critical|Файл библиотеки не найден"
                                  << "";
    QTest::newRow("file in a subfolder") << 2 << "Раздел/Документ.htm" << true << ""
                                         << "Раздел/Документ.htm";
}

// The view button of the current document: off without a file, the message for a missing file,
// otherwise the library viewer over the list with that file.
void TestBtzLists::viewButton()
{
    QFETCH(int, code);
    QFETCH(QString, docFile);
    QFETCH(bool, enabled);
    QFETCH(QString, box);
    QFETCH(QString, viewed);
    const ListKind k = kindOf(QStringLiteral("documents"));
    TBaseForm *form = nullptr;
    DataGrid *grid = nullptr;
    Dataset *ds = nullptr;
    QVERIFY(showSeeded(k, &form, &grid, &ds));
    QVERIFY(locateRow(ds, k, code, 2));
    if (!docFile.isEmpty()) {
        ds->edit();
        ds->setValue(QStringLiteral("DOCFILE"), docFile);
        ds->post();
    }
    QCOMPARE(cellButtonEnabled(grid, ds->currentRow(), QStringLiteral("DOCFILE"), 0), enabled);
    QVERIFY(!form->findChild<QToolButton *>(QStringLiteral("bViewLib"))->isVisible());

    DialogDriver driver;
    clickCellButton(grid, ds->currentRow(), QStringLiteral("DOCFILE"), 0);
    QCOMPARE(shown(driver), box.isEmpty() ? QStringList() : QStringList{box});
    if (viewed.isEmpty()) {
        QVERIFY(fmViewLib.isNull());
        return;
    }
    QVERIFY(!fmViewLib.isNull());
    QCOMPARE(fmViewLib->parentWidget(), form);
    QCOMPARE(fmViewLib->HtmlViewer->currentFile(), QDir::cleanPath(m_fx.libraryFile(viewed)));
    form->close();
    flushDeletes();
    QVERIFY(fmViewLib.isNull()); // it goes with the list
}

void TestBtzLists::layoutAndSortSurviveReopen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("dragged");
    QTest::newRow("themes, a width dragged") << "themes" << true;
    QTest::newRow("documents, a width dragged") << "documents" << true;
    QTest::newRow("themes, nothing dragged") << "themes" << false;
}

// The grid's layout is kept per user under the grid's name. A width the user dragged stays as
// dragged, the other columns as they stood, through "⟳", a close and a restart of the program;
// the rows come in the order last chosen by the titles. Widths nobody dragged are the grid's
// own: the next session fits them again to its rows.
void TestBtzLists::layoutAndSortSurviveReopen()
{
    QFETCH(QString, kind);
    QFETCH(bool, dragged);
    const ListKind k = kindOf(kind);
    m_fx.start(2, Seed);
    QVERIFY(m_fx.connect());
    auto widths = [](DataGrid *grid) {
        QHeaderView *h = grid->view()->horizontalHeader();
        QList<int> out;
        for (int i = 0; i < h->count(); ++i)
            out << (h->isSectionHidden(i) ? -1 : h->sectionSize(i));
        return out;
    };
    auto shownWidth = [](DataGrid *grid) {
        QHeaderView *h = grid->view()->horizontalHeader();
        int total = 0;
        for (int i = 0; i < h->count(); ++i)
            if (!h->isSectionHidden(i))
                total += h->sectionSize(i);
        return total;
    };
    const QStringList byCode = k.themes ? QStringList{"1", "2", "3", "4"} : QStringList{"1", "2", "3"};
    const QStringList byName = k.themes ? QStringList{"3", "1", "2", "4"} : QStringList{"3", "2", "1"};
    QList<int> closedWidths;
    int code = -1, fitted = 0;
    {
        TBaseForm *form = openList(k, m_choice);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        DataGrid *grid = gridOf(form, k);
        QHeaderView *h = grid->view()->horizontalHeader();
        code = columnOf(grid, k.code);
        const int name = columnOf(grid, k.name);
        // Nothing set yet: the columns fill the grid.
        QCOMPARE(shownWidth(grid), grid->view()->viewport()->width());
        fitted = h->sectionSize(code);
        QCOMPARE(rowsOf(datasetOf(k), {k.code}), byCode);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(name) + 5, h->height() / 2));
        QCOMPARE(rowsOf(datasetOf(k), {k.code}), byName);
        if (dragged) {
            // The code column's right edge, dragged 60 px to the right.
            const int edge = h->sectionViewportPosition(code) + h->sectionSize(code) - 1;
            const int y = h->height() / 2;
            QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
            for (int dx = 10; dx <= 60; dx += 10)
                QTest::mouseMove(h->viewport(), QPoint(edge + dx, y));
            QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, QPoint(edge + 60, y));
            QCOMPARE(h->sectionSize(code), fitted + 60);
        }
        const QList<int> before = widths(grid);
        grid->navigator()->click(DataNavigator::Refresh);
        QCOMPARE(rowsOf(datasetOf(k), {k.code}), byName);
        QCOMPARE(widths(grid), before);
        closedWidths = before;
        form->close();
        flushDeletes();
    }
    const QString entry = app::UserSettings::readFormEntry(m_fx.settingsFile(), k.themes ? QStringLiteral("TfmTemaList")
                                                                                         : QStringLiteral("TfmDocList"))
                              .toJson();
    QVERIFY2(entry.startsWith(QStringLiteral("{\"Bounds\":{")), qPrintable(entry));
    QVERIFY2(entry.contains(QLatin1Char('"') + k.grid + QStringLiteral("\":{")), qPrintable(entry));
    QCOMPARE(entry.contains(QStringLiteral("\"Fitted\":true")), !dragged);

    QVERIFY(m_fx.restart());
    TBaseForm *form = openList(k, m_choice);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    DataGrid *grid = gridOf(form, k);
    QCOMPARE(grid->sortMarkers(), (QList<DataGrid::SortMarker>{{k.name, false}}));
    QCOMPARE(rowsOf(datasetOf(k), {k.code}), byName);
    if (dragged) {
        QCOMPARE(widths(grid), closedWidths);
    } else {
        QCOMPARE(shownWidth(grid), grid->view()->viewport()->width());
    }
}

void TestBtzLists::savesLetTheBaseCollect_data()
{
    addBothKinds();
}

// With the list open, every save ends its transaction: the base's oldest active transaction
// follows the saves, within a few of the next one, and the list keeps its rows and current row.
void TestBtzLists::savesLetTheBaseCollect()
{
    QFETCH(QString, kind);
    const ListKind k = kindOf(kind);
    TBaseForm *form = nullptr;
    Dataset *ds = nullptr;
    QVERIFY(showSeeded(k, &form, nullptr, &ds));
    QVERIFY(locateRow(ds, k, 3, 2));
    const int row = ds->currentRow();
    const int rows = ds->rowCount();
    auto monitor = m_fx.base().connect();
    const testsupport::TransactionMarks before = testsupport::transactionMarks(monitor->db);
    for (int i = 1; i <= 8; ++i) {
        ds->edit();
        ds->setValue(k.name, QStringLiteral("Имя %1").arg(i));
        ds->post();
        QCOMPARE(ds->state(), Dataset::State::Browse);
        QCOMPARE(ds->currentRow(), row);
        QCOMPARE(ds->rowCount(), rows);
    }
    const testsupport::TransactionMarks after = testsupport::transactionMarks(monitor->db);
    QVERIFY2(after.oldestActive >= before.oldestActive + 8,
             qPrintable(QStringLiteral("%1 -> %2").arg(before.oldestActive).arg(after.oldestActive)));
    QVERIFY2(after.next - after.oldestActive <= 3,
             qPrintable(QStringLiteral("%1 of %2").arg(after.oldestActive).arg(after.next)));
    QCOMPARE(m_fx.rows(k.themes ? QStringLiteral("select TemaName from Tema where TemaCode = 3")
                                : QStringLiteral("select DocName from Doc where DocCode = 3")),
             QStringList{QStringLiteral("Имя 8")});
    monitor.reset();
}

QTEST_MAIN(TestBtzLists)
void TestBtzLists::formOfItsOwnDataModule_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("themes") << "themes";
    QTest::newRow("documents") << "documents";
}

// A list handed a data module of its own, with the program's global set to none, shows that
// module's rows: it reads nothing through the global.
void TestBtzLists::formOfItsOwnDataModule()
{
    QFETCH(QString, kind);
    const ListKind k = kindOf(kind);
    m_fx.start(2, Seed);
    const QPointer<Tdm> global = dm;
    const auto restore = qScopeGuard([&] { dm = global; });
    {
        Tdm own;
        const DbAccount account = DbAccount::load();
        own.DB_BTZ->setConnectionString(m_fx.base().path());
        own.DB_BTZ->setUser(account.userName());
        own.DB_BTZ->setPassword(account.password());
        own.DB_BTZ->connect();
        dm = nullptr;
        ContentChoice choice;
        TBaseForm *form = nullptr;
        if (k.themes)
            form = new TfmTemaList(own, choice, fmMain);
        else
            form = new TfmDocList(own, choice, fmMain);
        Dataset *ds = k.themes ? own.dstTema : own.dstDoc;
        ds->open();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(gridOf(form, k)->view()->model()->rowCount(), k.themes ? 4 : 3);
        form->close();
        flushDeletes();
        QVERIFY(!ds->isActive());
    }
}

#include "tst_btzlists.moc"
