// Documents of a theme on a real base: linking and unlinking with their confirmations, the
// questions that go with a link, links made meanwhile by another connection, the level rule,
// failures of the base, the question editor's entry and the saved layout.
#include "BtzFixture.h"
#include "ContentChoiceBuilder.h"

#include "app/Application.h"
#include "app/UserSettings.h"
#include "common/library/LibraryView.h"
#include "common/library/ViewLib.h"
#include "content/themes/TemaDoc.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

using namespace btztest;
using testsupport::DialogDriver;

namespace {

// Level 2 base. Themes 1/2 "Тема" and 2/1 "Старая тема", 3/2 "Полная тема" (linked to every
// document). Documents 1/2 "Первый" (top.htm), 2/2 "Второй", 3/1 "Старый" (in a subfolder),
// 4/2 "Четвёртый", 5/1 "Старый второй". Theme 1/2 holds documents 1/2 (questions 10 and 11 with
// answers) and 3/1; theme 2/1 holds 1/2 (question 12) and 3/1.
const QString Seed = QStringLiteral(R"(
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 2, 'Тема');
insert into Tema (TemaCode, TemaLevel, TemaName) values (2, 1, 'Старая тема');
insert into Tema (TemaCode, TemaLevel, TemaName) values (3, 2, 'Полная тема');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (1, 2, 'Первый', 'top.htm');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (2, 2, 'Второй', '');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (3, 1, 'Старый', 'Раздел/Документ.htm');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (4, 2, 'Четвёртый', '');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (5, 1, 'Старый второй', '');
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 1, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 3, 1);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (2, 1, 1, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (2, 1, 3, 1);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (3, 2, 1, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (3, 2, 2, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (3, 2, 3, 1);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (3, 2, 4, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (3, 2, 5, 1);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,
                   ParaCode, QuestCode, QuestType, QuestText)
  values (10, 2, 1, 2, 1, 2, 1, 1, 1, 1, 1, 'Вопрос один');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,
                   ParaCode, QuestCode, QuestType, QuestText)
  values (11, 2, 1, 2, 1, 2, 1, 1, 1, 2, 1, 'Вопрос два');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,
                   ParaCode, QuestCode, QuestType, QuestText)
  values (12, 2, 2, 1, 1, 2, 1, 1, 1, 1, 1, 'Вопрос старой темы');
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (10, 2, 1, 'Да', 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (11, 2, 1, 'Да', 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (12, 2, 1, 'Да', 1);
commit;
)");

// Read from the base through the fixture, apart from the form's own lists. Rows compare as code
// and level joined by a bar, so the seed gives "1|2", "3|1"; the order by keeps the comparison
// independent of the order of inserts.
const QString LinksOfTheme1 =
    QStringLiteral("select DocCode, DocLevel from TemaDoc where TemaCode = 1 and TemaLevel = 2 order by DocCode");
// The seed holds 10, 11 and 12. Question 12 is on document 1/2 too, but under theme 2/1, so a
// delete that matched the document alone would lose it.
const QString Questions = QStringLiteral("select SysQuestCode from Quest order by SysQuestCode");
// One row per answer, and the seed has one answer per question, so this list equals the one of
// questions unless answers are orphaned or lost.
const QString Answers = QStringLiteral("select SysQuestCode from Answer order by SysQuestCode");

// Start of an expected entry of shown(): caption, icon and then the text, parted by bars. Tests
// append the question's text to it.
const QString Attention = QStringLiteral("Внимание!|Question|");

// Turns a name from the data rows into a button. Any word but "Yes" counts as No, so a misspelt
// answer declines instead of failing.
QMessageBox::StandardButton buttonOf(const QString &name)
{
    return name == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No;
}

} // namespace

// The tests share the fixture and the choice, but each data row runs on a newly seeded base, so
// rows may delete or add links freely. A typical test opens the form, stands a list on a document,
// queues the answers, clicks, and then compares the dialogs, the base and the lists.
class TestTemaDoc : public QObject {
    Q_OBJECT

private:
    // Set up once for the whole run; its base is started and stopped around each test.
    BtzFixture m_fx;
    // Refilled by each open(); as a member it outlives that call, just as the form does.
    ContentChoice m_choice; // the form's, as its opener hands it

    // The form as the theme list's button opens it for theme (code, level), without the modal loop.
    TfmTemaDoc *open(int code, int level)
    {
        // The theme dataset has to stand on the theme before the form is made, as it does when the
        // user comes from the theme list. A null result means that the theme was not found or the
        // window did not appear, and callers check it at once.
        dm->dstTema->open();
        // Code and level together name a theme, so both are searched for; the same holds for
        // documents in choose().
        if (!dm->dstTema->locate(QStringLiteral("TEMACODE;TEMALEVEL"), QVariantList{code, level}))
            return nullptr;
        m_choice = testsupport::ContentChoiceBuilder().tema(code, level);
        fmTemaDoc = new TfmTemaDoc(*dm, m_choice, fmMain);
        fmTemaDoc->show();
        // Clicks and cell rectangles need a window that is really on screen, so the tests get the
        // form only after it is exposed.
        if (!QTest::qWaitForWindowExposed(fmTemaDoc))
            return nullptr;
        return fmTemaDoc;
    }
    // Codes in the dataset's present order, so comparing them checks the sorting as well as the
    // contents.
    static QStringList docs(Dataset *ds) { return rowsOf(ds, {QStringLiteral("DOCCODE")}); }
    // Code of the current row. A null value would turn into 0, which no seeded document has.
    static int current(Dataset *ds) { return ds->value(QStringLiteral("DOCCODE")).toInt(); }
    // Makes the document the current row, which is the one that the buttons act on. Returns false
    // if the list does not hold it.
    static bool choose(Dataset *ds, int code, int level)
    {
        return ds->locate(QStringLiteral("DOCCODE;DOCLEVEL"), QVariantList{code, level});
    }

private slots:
    // Qt Test calls this once before all tests; if it fails, none of them is run.
    void initTestCase() { QVERIFY(m_fx.setUp()); }
    // Called before every test function and again before every data row, so the changes of one row
    // never reach the next.
    void init()
    {
        // The 2 is the level of the base, the one that the level rule compares themes and
        // documents with. The base must be started before it is connected to.
        m_fx.start(2, Seed);
        QVERIFY(m_fx.connect());
    }
    // Qt Test calls this after a failed test too, so the base is stopped either way.
    void cleanup() { m_fx.stop(); }

    void layout();
    void addAndRemove();
    void removeLinkWithQuestions_data();
    void removeLinkWithQuestions();
    void linkMadeMeanwhileIsNotDuplicated();
    void enablingByLevel_data();
    void enablingByLevel();
    void failureRollsBackAndShowsTheMessage_data();
    void failureRollsBackAndShowsTheMessage();
    void questEditor_data();
    void questEditor();
    void viewButtons_data();
    void viewButtons();
    void settingsSurviveReopen();
};

void TestTemaDoc::layout()
{
    TfmTemaDoc *form = open(1, 2);
    QVERIFY(form);
    QCOMPARE(form->objectName(), QStringLiteral("fmTemaDoc"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Документы, входящие в тему"));
    QCOMPARE(form->minimumSize(), QSize(800, 600));
    QCOMPARE(form->edTema->text(), QStringLiteral("Тема"));
    QVERIFY(form->edTema->isReadOnly() && !form->edTema->isEnabled());
    QCOMPARE(form->bAdd->text() + QLatin1Char('|') + form->bAdd->toolTip(),
             QStringLiteral("Добавить документ|Добавить документ к теме"));
    QCOMPARE(form->bReduce->text() + QLatin1Char('|') + form->bReduce->toolTip(),
             QStringLiteral("Убрать документ|Убрать документ из темы"));
    QCOMPARE(form->bExit->text() + QLatin1Char('|') + form->bExit->toolTip(), QStringLiteral("Выход|Закрыть окно"));
    // The form is already exposed here, so false means that the button itself is hidden, not that
    // its window is yet to be shown.
    QVERIFY(!form->bViewLib->isVisible());
    // Titles of both grids in one list: four columns of the linked documents, then three of the
    // others. This fixes the indexes used elsewhere, 2 for the name and 3 for the count of
    // questions.
    QStringList titles;
    for (DataGrid *grid : {form->ehDocList, form->ehAllDoc})
        for (int i = 0; i < grid->columnCount(); ++i)
            titles << grid->column(i).title();
    QCOMPARE(titles, (QStringList{"Код", "Ур.", "Документы, входящие в тему", "Заданий", "Код", "Ур.",
                                  "Документы, не входящие в тему"}));
    // The hint is asked for at the middle of the button, not of the cell, since the two buttons of
    // a row carry different hints.
    QCOMPARE(form->ehDocList->hintAt(form->ehDocList->cellButtonRect(0, 3, 0).center()),
             QStringLiteral("Задания, входящие в документ"));
    QCOMPARE(form->ehDocList->hintAt(form->ehDocList->cellButtonRect(0, 2, 0).center()),
             QStringLiteral("Просмотр документа из библиотеки"));
    // The button's left edge has to lie before the middle of its cell.
    QVERIFY(form->ehDocList->cellButtonRect(0, 3, 0).left()
            < form->ehDocList->view()
                  ->visualRect(form->ehDocList->view()->model()->index(0, 3))
                  .center()
                  .x()); // the count's button on its left
    // The linked list lies inside the panel whose height is saved as the splitter's position.
    QVERIFY(form->findChild<QWidget *>(QStringLiteral("Panel1"))->isAncestorOf(form->ehDocList));
}

// Adding stands the linked list on the new document and takes it from the other list; removing
// a link without questions asks once and puts the document back among the unlinked ones.
void TestTemaDoc::addAndRemove()
{
    TfmTemaDoc *form = open(1, 2);
    QVERIFY(form);
    QCOMPARE(docs(form->dstTemaDoc), (QStringList{"1", "3"}));
    QCOMPARE(docs(form->dstChangeDoc), (QStringList{"2", "4", "5"}));
    // The footers may lag behind the data, so the first one is waited for and the others are read
    // straight after it.
    QTRY_COMPARE(form->ehDocList->footerText(0), QStringLiteral("2"));
    // The footer of the count column sums questions, not rows: two for document 1/2 and none for
    // 3/1. Column 0 also shows 2 here, but as the number of documents.
    QCOMPARE(form->ehDocList->footerText(3), QStringLiteral("2"));
    QCOMPARE(form->ehAllDoc->footerText(0), QStringLiteral("3"));

    DialogDriver driver;
    QVERIFY(choose(form->dstChangeDoc, 4, 2));
    // Answers are queued before the click, because the click returns only after the command and
    // its modal questions are over.
    driver.pressNext(QMessageBox::Yes);
    QTest::mouseClick(form->bAdd, Qt::LeftButton);
    QCOMPARE(shown(driver), QStringList{Attention + QStringLiteral("Добавить документ \"Четвёртый\"?")});
    QCOMPARE(m_fx.rows(LinksOfTheme1), (QStringList{"1|2", "3|1", "4|2"}));
    QCOMPARE(docs(form->dstTemaDoc), (QStringList{"1", "3", "4"}));
    // The linked list stands on the new document, and the removal further down relies on it: it
    // clicks without choosing a row.
    QCOMPARE(current(form->dstTemaDoc), 4);
    QCOMPARE(docs(form->dstChangeDoc), (QStringList{"2", "5"}));
    // The document that was current has left this list, so it stands on its first row, document 2.
    QCOMPARE(form->dstChangeDoc->currentRow(), 0);
    QTRY_COMPARE(form->ehDocList->footerText(0), QStringLiteral("3"));
    QCOMPARE(form->ehAllDoc->footerText(0), QStringLiteral("2"));

    // Forgets the dialogs seen so far; otherwise the question of the adding would be compared
    // again.
    driver.clear();
    driver.pressNext(QMessageBox::Yes);
    QTest::mouseClick(form->bReduce, Qt::LeftButton); // the new link has no questions: one question
    QCOMPARE(shown(driver), QStringList{Attention + QStringLiteral("Убрать документ \"Четвёртый\"?")});
    QCOMPARE(m_fx.rows(LinksOfTheme1), (QStringList{"1|2", "3|1"}));
    QCOMPARE(docs(form->dstTemaDoc), (QStringList{"1", "3"}));
    QCOMPARE(form->dstTemaDoc->currentRow(), 0);
    QCOMPARE(docs(form->dstChangeDoc), (QStringList{"2", "4", "5"}));
    // The document put back is made current at its place in the order, between 2 and 5, not at the
    // end.
    QCOMPARE(current(form->dstChangeDoc), 4);
    QTRY_COMPARE(form->ehDocList->footerText(0), QStringLiteral("2"));
}

// The columns are the answers in the order of the boxes, the number of boxes expected and whether
// the link goes. A No ends the command, so "no to the warning" sees one box and needs one answer.
void TestTemaDoc::removeLinkWithQuestions_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<bool>("removed");
    QTest::newRow("yes to both") << QStringList{"Yes", "Yes"} << 2 << true;
    QTest::newRow("no to the warning") << QStringList{"No"} << 1 << false;
    QTest::newRow("yes, then no") << QStringList{"Yes", "No"} << 2 << false;
}

// A link with questions warns first; once confirmed, the pair's questions and their answers go
// with the link, and the same document's questions under another theme stay.
void TestTemaDoc::removeLinkWithQuestions()
{
    QFETCH(QStringList, answers);
    QFETCH(int, boxes);
    QFETCH(bool, removed);
    TfmTemaDoc *form = open(1, 2);
    QVERIFY(form);
    QVERIFY(choose(form->dstTemaDoc, 1, 2));
    // Only questions of this pair are counted: 10 and 11, but not 12, which is on the same
    // document under theme 2/1.
    QCOMPARE(form->dstTemaDoc->value(QStringLiteral("QCNT")).toInt(), 2);

    DialogDriver driver;
    for (const QString &a : answers)
        driver.pressNext(buttonOf(a));
    QTest::mouseClick(form->bReduce, Qt::LeftButton);
    // Both boxes in their order, the warning before the usual question. The comparison takes the
    // first ones from this list: with boxes = 1 only the warning is left.
    const QStringList expected{QStringLiteral("Внимание!|Critical|Пара \"Тема-Документ\" содержит тестовые задания.\n"
                                              "Все тестовые задания будут удалены.\nВсе равно убрать документ?"),
                               Attention + QStringLiteral("Убрать документ \"Первый\"?")};
    QCOMPARE(shown(driver), expected.mid(0, boxes));
    QCOMPARE(m_fx.rows(LinksOfTheme1), removed ? QStringList{"3|1"} : (QStringList{"1|2", "3|1"}));
    // After a removal only 12 stays, under the other theme; after a No at either box all three
    // stay, so nothing may be deleted between the two questions.
    QCOMPARE(m_fx.rows(Questions), removed ? QStringList{"12"} : (QStringList{"10", "11", "12"}));
    QCOMPARE(m_fx.rows(Answers), removed ? QStringList{"12"} : (QStringList{"10", "11", "12"}));
    QCOMPARE(docs(form->dstTemaDoc), removed ? QStringList{"3"} : (QStringList{"1", "3"}));
    // When the removal is declined, document 1/2 never enters the unlinked list, so there is no
    // row to check.
    if (removed)
        QCOMPARE(current(form->dstChangeDoc), 1);
}

// Another connection links the document after the lists were read: adding it writes nothing
// more and only reads the lists again.
void TestTemaDoc::linkMadeMeanwhileIsNotDuplicated()
{
    TfmTemaDoc *form = open(1, 2);
    QVERIFY(form);
    QVERIFY(choose(form->dstChangeDoc, 2, 2));
    // Must run after open() and choose(): the form's lists still show document 2/2 as unlinked
    // while the base already holds the link. The commit makes the row visible to the form's
    // connection.
    m_fx.run(
        QStringLiteral("insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 2, 2);\ncommit;"));

    DialogDriver driver;
    driver.pressNext(QMessageBox::Yes);
    QTest::mouseClick(form->bAdd, Qt::LeftButton);
    // The usual question and nothing else: finding the link already there is not reported as an
    // error.
    QCOMPARE(shown(driver), QStringList{Attention + QStringLiteral("Добавить документ \"Второй\"?")});
    // A second insert would show here as another "2|2", or above as an error box.
    QCOMPARE(m_fx.rows(LinksOfTheme1), (QStringList{"1|2", "2|2", "3|1"}));
    QCOMPARE(docs(form->dstTemaDoc), (QStringList{"1", "2", "3"}));
    // The list stands on the document just as after a real adding, so the user sees the same
    // result.
    QCOMPARE(current(form->dstTemaDoc), 2);
    QCOMPARE(docs(form->dstChangeDoc), (QStringList{"4", "5"}));
}

// The linked document decides about removing and the unlinked one about adding, each together with
// the theme, so every row names one of both.
void TestTemaDoc::enablingByLevel_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<int>("themeLevel");
    QTest::addColumn<int>("linked"); // 0: none chosen
    QTest::addColumn<int>("linkedLevel");
    QTest::addColumn<int>("unlinked"); // 0: the list is empty
    QTest::addColumn<int>("unlinkedLevel");
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("reduce");
    // A link is locked only when both its theme and its document are below the level.
    QTest::newRow("theme at the level, documents below") << 1 << 2 << 3 << 1 << 5 << 1 << true << true;
    // Theme 2/1 is below level 2, but documents 1/2 and 2/2 are at it, and one side at the level
    // is enough for both commands.
    QTest::newRow("theme below, documents at the level") << 2 << 1 << 1 << 2 << 2 << 2 << true << true;
    // Theme 2/1 with documents 3/1 and 5/1: level 1 on both sides of each pair, so neither command
    // is allowed.
    QTest::newRow("theme and documents below") << 2 << 1 << 3 << 1 << 5 << 1 << false << false;
    // Theme 3/2 has all five documents, so adding is off for want of a document, not because of
    // the level.
    QTest::newRow("no unlinked document") << 3 << 2 << 2 << 2 << 0 << 0 << false << true;
}

void TestTemaDoc::enablingByLevel()
{
    QFETCH(int, theme);
    QFETCH(int, themeLevel);
    QFETCH(int, linked);
    QFETCH(int, linkedLevel);
    QFETCH(int, unlinked);
    QFETCH(int, unlinkedLevel);
    QFETCH(bool, add);
    QFETCH(bool, reduce);
    TfmTemaDoc *form = open(theme, themeLevel);
    QVERIFY(form);
    QVERIFY(choose(form->dstTemaDoc, linked, linkedLevel));
    if (unlinked)
        QVERIFY(choose(form->dstChangeDoc, unlinked, unlinkedLevel));
    else
        QVERIFY(form->dstChangeDoc->isEmpty());
    // The buttons follow the current rows, so both lists must be placed before this is read.
    QCOMPARE(form->bAdd->isEnabled(), add);
    QCOMPARE(form->bReduce->isEnabled(), reduce);
    // Locked links are grey in both lists.
    QCOMPARE(form->ehDocList->isRowLocked(form->dstTemaDoc->currentRow()), !reduce);
    // An empty list has no row to ask about. Its adding is off without any lock, so the comparison
    // with add would not fit either.
    if (unlinked)
        QCOMPARE(form->ehAllDoc->isRowLocked(form->dstChangeDoc->currentRow()), !add);
    // The question editor's button is never locked.
    QVERIFY(cellButtonEnabled(form->ehDocList, form->dstTemaDoc->currentRow(), QStringLiteral("QCNT")));
}

void TestTemaDoc::failureRollsBackAndShowsTheMessage_data()
{
    // The trigger's event has to match what the command does to the link: adding inserts a row and
    // removing deletes one.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("trigger");
    QTest::newRow("adding") << "add"
                            << "before insert";
    QTest::newRow("removing") << "remove"
                              << "before delete";
}

// A step the base refuses: nothing of the command stays, the engine's message is shown, and the
// lists show what the base holds.
void TestTemaDoc::failureRollsBackAndShowsTheMessage()
{
    QFETCH(QString, command);
    // Goes into the script that makes the trigger. The script changes the terminator to ^ around
    // it, so that the semicolon in the trigger's body does not end the statement early.
    QFETCH(QString, trigger);
    // The trigger refuses while its switch row exists.
    m_fx.run(QStringLiteral("create table LinksClosed (Flag integer);\ncreate exception E_LINK 'Связи темы закрыты';\n"
                            "commit;\ninsert into LinksClosed values (1);\nset term ^;\n"
                            "create trigger TemaDoc_Closed for TemaDoc ")
             + trigger
             + QStringLiteral(" as begin if (exists(select * from LinksClosed)) then exception E_LINK; end^\n"
                              "set term ;^\ncommit;"));
    TfmTemaDoc *form = open(1, 2);
    QVERIFY(form);
    const bool adding = command == QLatin1String("add");
    // Document 3/1 has no questions, so removing it asks once, like adding, and both rows expect
    // the same number of boxes.
    QVERIFY(adding ? choose(form->dstChangeDoc, 2, 2) : choose(form->dstTemaDoc, 3, 1));

    DialogDriver driver;
    driver.pressNext(QMessageBox::Yes);
    QTest::mouseClick(adding ? form->bAdd : form->bReduce, Qt::LeftButton);
    // First the question, then the error.
    QCOMPARE(driver.count(), 2);
    const testsupport::SeenDialog error = driver.seen().at(1);
    QCOMPARE(error.caption, QStringLiteral("Ошибка"));
    QCOMPARE(error.icon, QMessageBox::Critical);
    // Only a part is looked for, since the engine may put its own words around the text of the
    // exception.
    QVERIFY2(error.text.contains(QStringLiteral("Связи темы закрыты")), qPrintable(error.text));

    QCOMPARE(m_fx.rows(LinksOfTheme1), (QStringList{"1|2", "3|1"}));
    // This is the data module's dataset, not the form's list of the same name; it must not be left
    // open after the failure.
    QVERIFY(!dm->dstTemaDoc->isActive());
    QCOMPARE(docs(form->dstTemaDoc), (QStringList{"1", "3"}));
    QCOMPARE(docs(form->dstChangeDoc), (QStringList{"2", "4", "5"}));
    // Both lists were read again, yet the document of the failed command is still current. The
    // second try below depends on this, as it clicks without choosing again.
    QCOMPARE(current(adding ? form->dstChangeDoc : form->dstTemaDoc), adding ? 2 : 3);

    // The next command works on a clean transaction.
    m_fx.run(QStringLiteral("delete from LinksClosed;\ncommit;"));
    // The switch row is gone now, so the trigger lets the same command through.
    driver.clear();
    driver.pressNext(QMessageBox::Yes);
    QTest::mouseClick(adding ? form->bAdd : form->bReduce, Qt::LeftButton);
    QCOMPARE(driver.count(), 1);
    // The second try does the whole work, which it could not if the failed step had left its
    // transaction open or half done.
    QCOMPARE(m_fx.rows(LinksOfTheme1), adding ? (QStringList{"1|2", "2|2", "3|1"}) : QStringList{"1|2"});
}

void TestTemaDoc::questEditor_data()
{
    QTest::addColumn<bool>("editor");
    QTest::newRow("no question editor yet") << false;
    QTest::newRow("question editor") << true;
}

// The count's button opens the question editor on the theme and the chosen document; the counts
// are read again when it returns. Without an editor the command stops quietly.
void TestTemaDoc::questEditor()
{
    QFETCH(bool, editor);
    TfmTemaDoc *form = open(1, 2);
    QVERIFY(form);
    QVERIFY(choose(form->dstTemaDoc, 1, 2));
    // Waiting for 2 first makes sure that the footer has settled, so a later 3 can only come from
    // the reread.
    QTRY_COMPARE(form->ehDocList->footerText(3), QStringLiteral("2"));

    // The hook is global and is put back right after the click, before any check. A failing check
    // returns from the test, which would leave the hook with references to local variables that no
    // longer exist.
    const auto saved = showQuestEditor;
    QString state;
    if (editor) {
        showQuestEditor = [&](Tdm &, ContentChoice &choice, QWidget *owner) {
            // What the editor was given, as one string: the owner is the form, both "locate" flags
            // are set, then theme and document as code/level. Expected is "1 1 1/2 1/2".
            state = QStringLiteral("%1 %2 %3/%4 %5/%6")
                        .arg(owner == form)
                        .arg(choice.LocateCurTema && choice.LocateCurDoc)
                        .arg(choice.CurTemaCode)
                        .arg(choice.CurTemaLevel)
                        .arg(choice.CurDocCode)
                        .arg(choice.CurDocLevel);
            // The user adds a question meanwhile.
            m_fx.run(QStringLiteral(
                "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, "
                "GlavaCode, ParaCode, QuestCode, QuestType) values (30, 2, 1, 2, 1, 2, 1, 1, 1, 3, 1);\ncommit;"));
            return true;
        };
    }
    DialogDriver driver;
    clickCellButton(form->ehDocList, form->dstTemaDoc->currentRow(), QStringLiteral("QCNT"));
    showQuestEditor = saved;
    QCOMPARE(driver.count(), 0);
    // Compared out here and not in the lambda, where a failing check would only leave the lambda.
    if (editor)
        QCOMPARE(state, QStringLiteral("1 1 1/2 1/2"));
    QCOMPARE(form->dstTemaDoc->value(QStringLiteral("QCNT")).toInt(), editor ? 3 : 2);
    // Reading the counts again must not move the list off the chosen document.
    QCOMPARE(current(form->dstTemaDoc), 1);
    QTRY_COMPARE(form->ehDocList->footerText(3), editor ? QStringLiteral("3") : QStringLiteral("2"));
}

void TestTemaDoc::viewButtons_data()
{
    // The grid is given by its object name, so the same test serves both lists.
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("viewed"); // empty: the button is off
    QTest::newRow("linked document") << "ehDocList" << 1 << 2 << "top.htm";
    QTest::newRow("linked document in a subfolder") << "ehDocList" << 3 << 1 << "Раздел/Документ.htm";
    QTest::newRow("unlinked document without a file") << "ehAllDoc" << 2 << 2 << "";
}

void TestTemaDoc::viewButtons()
{
    QFETCH(QString, grid);
    QFETCH(int, code);
    QFETCH(int, level);
    QFETCH(QString, viewed);
    TfmTemaDoc *form = open(1, 2);
    QVERIFY(form);
    DataGrid *g = form->findChild<DataGrid *>(grid);
    QVERIFY(choose(g->dataset(), code, level));
    const int row = g->dataset()->currentRow();
    // A document without a file has nothing to show, so its button is off even on the current row.
    QCOMPARE(cellButtonEnabled(g, row, QStringLiteral("DOCNAME")), !viewed.isEmpty());
    // The last row has no next one: 3/1 is last in its list and skips this. For 1/2 the next row
    // is 3/1, which has a file, so its button can only be off because the row is not current.
    if (row + 1 < g->dataset()->rowCount())
        QVERIFY(!cellButtonEnabled(g, row + 1, QStringLiteral("DOCNAME"))); // only the current row
    if (viewed.isEmpty())
        return;
    DialogDriver driver;
    clickCellButton(g, row, QStringLiteral("DOCNAME"));
    QCOMPARE(driver.count(), 0);
    QVERIFY(!fmViewLib.isNull());
    QCOMPARE(fmViewLib->parentWidget(), form);
    // The path is cleaned before comparing, so that a different spelling of the same file, such as
    // doubled separators, does not count as a difference.
    QCOMPARE(fmViewLib->HtmlViewer->currentFile(), QDir::cleanPath(m_fx.libraryFile(viewed)));
}

// Both grids' layouts and the height of the upper part are kept per user, after the bounds.
void TestTemaDoc::settingsSurviveReopen()
{
    {
        TfmTemaDoc *form = open(1, 2);
        QVERIFY(form);
        // A height of 150 for the upper part, looked for in the file and in the reopened form
        // below.
        form->Splitter1->setSizes({150, 400});
        QHeaderView *h = form->ehAllDoc->view()->horizontalHeader();
        // Clicks the header of the name column, 5 pixels inside its left edge. The position is in
        // the viewport's coordinates, so the click goes to the viewport and not to the header.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(2) + 5, h->height() / 2));
        // By name the order is "Второй", "Старый второй", "Четвёртый", that is 2, 5, 4. By code it
        // was 2, 4, 5, so the click shows in the list.
        QCOMPARE(docs(form->dstChangeDoc), (QStringList{"2", "5", "4"}));
        form->close();
        // The file is read only after the form has been closed and its pending deletion carried
        // out, and the second form opens with the first one gone.
        flushDeletes();
    }
    // Read straight from the file, so saving is checked apart from restoring.
    const app::SettingsNode entry = app::UserSettings::readFormEntry(m_fx.settingsFile(), QStringLiteral("TfmTemaDoc"));
    // The order of the keys is compared too, not only their presence.
    QCOMPARE(entry.keys(), (QStringList{"Bounds", "ehDocList", "ehAllDoc", "SplitterPosition1"}));
    int position = 0;
    QVERIFY(entry.intValue(QStringLiteral("SplitterPosition1"), &position));
    QCOMPARE(position, 150);

    TfmTemaDoc *form = open(1, 2);
    QVERIFY(form);
    QCOMPARE(form->Panel1->height(), 150);
    // One click leaves a single mark on the name column, and it comes back with the form.
    QCOMPARE(form->ehAllDoc->sortMarkers(), (QList<DataGrid::SortMarker>{{QStringLiteral("DOCNAME"), false}}));
    // The rows are really sorted again on opening, not just the mark drawn in the header.
    QCOMPARE(docs(form->dstChangeDoc), (QStringList{"2", "5", "4"}));
}

// Makes the main function with the application object. The include after it is needed because the
// class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestTemaDoc)
#include "tst_temadoc.moc"
