// Themes of a document on a real base: moving a document with its questions (renumbering under a
// target that holds the document already, failures that roll the whole move back), linking and
// unlinking, the level rule, the question editor's entry, the library button and the layout.
#include "BtzFixture.h"
#include "ContentChoiceBuilder.h"

#include "app/Application.h"
#include "app/UserSettings.h"
#include "common/library/LibraryView.h"
#include "common/library/ViewLib.h"
#include "content/themes/DocMove.h"
#include "content/themes/TemaDoc.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

using namespace btztest;
using testsupport::DialogDriver;

namespace {

// Level 2 base. Themes 1/2 "Источник", 2/2 "Приёмник", 3/1 "Старая тема", 4/2 "Ещё тема",
// 5/1 "Старая вторая". Documents 1/2 "Документ" (top.htm): under theme 1/2 questions 10..12
// numbered 1..3 in paragraph 1/1/1 and question 13 numbered 1 in paragraph 1/1/2 (answers,
// a program and a ticket hang on question 10); 2/1 "Старый документ" under themes 3/1 and 1/2;
// 3/2 "Без вопросов" under 1/2; 4/2 "Одинокий" under no theme; 5/2 "Везде" under every theme.
const QString Seed = QStringLiteral(R"(
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 2, 'Источник');
insert into Tema (TemaCode, TemaLevel, TemaName) values (2, 2, 'Приёмник');
insert into Tema (TemaCode, TemaLevel, TemaName) values (3, 1, 'Старая тема');
insert into Tema (TemaCode, TemaLevel, TemaName) values (4, 2, 'Ещё тема');
insert into Tema (TemaCode, TemaLevel, TemaName) values (5, 1, 'Старая вторая');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (1, 2, 'Документ', 'top.htm');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (2, 1, 'Старый документ', '');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (3, 2, 'Без вопросов', '');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (4, 2, 'Одинокий', '');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (5, 2, 'Везде', '');
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 1, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (3, 1, 2, 1);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 2, 1);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 3, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 5, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (2, 2, 5, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (3, 1, 5, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (4, 2, 5, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (5, 1, 5, 2);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,
                   ParaCode, QuestCode, QuestType, QuestText)
  values (10, 2, 1, 2, 1, 2, 1, 1, 1, 1, 1, 'Первый');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,
                   ParaCode, QuestCode, QuestType, QuestText)
  values (11, 2, 1, 2, 1, 2, 1, 1, 1, 2, 1, 'Второй');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,
                   ParaCode, QuestCode, QuestType, QuestText)
  values (12, 2, 1, 2, 1, 2, 1, 1, 1, 3, 1, 'Третий');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,
                   ParaCode, QuestCode, QuestType, QuestText)
  values (13, 2, 1, 2, 1, 2, 1, 1, 2, 1, 1, 'В другом параграфе');
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (10, 2, 1, 'Да', 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (10, 2, 2, 'Нет', 0);
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (1, 2, 1, 'Программа');
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 10, 2);
insert into QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) values (1, 'Билеты', 1, 2);
insert into QCard (QCardSetCode, QCardCode, QCardName) values (1, 1, 'Билет 1');
insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (1, 1, 10, 2);
commit;
)");

// Questions of document 1/2: "SysQuestCode|TemaCode|ParaCode|QuestCode".
const QString DocQuestions = QStringLiteral(
    "select SysQuestCode, TemaCode, ParaCode, QuestCode from Quest where DocCode = 1 and DocLevel = 2 order by 1");
// Takes its key from docKey() and returns a "TemaCode|TemaLevel" row per link, sorted by theme
// code, so the expected lists below must be in that order.
const QString DocLinks = QStringLiteral(
    "select TemaCode, TemaLevel from TemaDoc where DocCode = :DocCode and DocLevel = :DocLevel order by 1");
// The seed's answer to DocQuestions. It is expected wherever a move is rolled back, or where the
// moved document is not 1/2.
const QStringList Unmoved{"10|1|1|1", "11|1|1|2", "12|1|1|3", "13|1|2|1"};

// Bound values for DocLinks; the map keys have to match the placeholder names in that query.
QVariantMap docKey(int code, int level)
{
    return {{QStringLiteral("DocCode"), code}, {QStringLiteral("DocLevel"), level}};
}

// Caption, icon and the separator before the text, in the form in which the tests below flatten a
// message box into one string.
const QString Question = QStringLiteral("Внимание!|Question|");

// The target theme 2/2 gets the document from another connection, with questions of its own in
// paragraph 1/1/1, after the form has read its lists.
QString targetHolds(const QList<QPair<int, int>> &sysAndNumber)
{
    // The link comes with the questions, so the move meets a target pair that already exists and
    // cannot simply insert it.
    QString script =
        QStringLiteral("insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (2, 2, 1, 2);\n");
    // Each pair is a SysQuestCode and the number the question holds in paragraph 1/1/1. {20, 1}
    // puts question 20 at number 1, which question 10 holds under the source theme.
    for (const auto &q : sysAndNumber)
        script +=
            QStringLiteral(
                "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
                "RazdCode, GlavaCode, ParaCode, QuestCode, QuestType) values (%1, 2, 2, 2, 1, 2, 1, 1, 1, %2, 1);\n")
                .arg(q.first)
                .arg(q.second);
    // Without the commit the rows would stay invisible to the form's own connection.
    return script + QStringLiteral("commit;\n");
}

// A refusal of the base at one step of the move: a trigger that fires while its switch row exists.
QString failing(const QString &event, const QString &condition)
{
    // The event gives the table and the moment, as in "Quest before update"; the condition is a
    // trigger expression that may use old. The table is committed before a row goes into it, and
    // the terminator becomes ^ while the trigger is created so that the semicolon in its body does
    // not end the statement early.
    return QStringLiteral(
               "create table MoveClosed (Flag integer);\ncreate exception E_MOVE 'Перенос запрещён';\ncommit;\n"
               "insert into MoveClosed values (1);\nset term ^;\ncreate trigger Move_Closed for ")
           + event + QStringLiteral(" as begin if (") + condition
           + QStringLiteral(
               " and exists(select * from MoveClosed)) then exception E_MOVE; end^\nset term ;^\ncommit;\n");
}

} // namespace

// Each test function starts a fresh base through m_fx, connects, gets the form from open() and
// drives it with real clicks. Results are then checked twice, by queries through m_fx and in the
// form's two datasets: dstTemaFrom holds the themes linked to the document, dstTemaTo the
// remaining ones.
class TestDocMove : public QObject {
    Q_OBJECT

private:
    BtzFixture m_fx;
    // A member and not a local of open(), so that it outlives that call while the form is in use.
    ContentChoice m_choice; // the form's, as its opener hands it

    // The form as the document list's button opens it for document (code, level).
    TfmDocMove *open(int code, int level)
    {
        // The document list has to stand on the document before the form is built, as it would
        // when its button is pressed. A key that is not in the base ends in nullptr, which the
        // callers turn into a failed check.
        dm->dstDoc->open();
        if (!dm->dstDoc->locate(QStringLiteral("DOCCODE;DOCLEVEL"), QVariantList{code, level}))
            return nullptr;
        m_choice = testsupport::ContentChoiceBuilder().doc(code, level);
        fmDocMove = new TfmDocMove(*dm, m_choice, fmMain);
        fmDocMove->show();
        // Clicks and size checks need a window that is really on screen, so a form that is not
        // exposed in time also counts as a failure to open.
        if (!QTest::qWaitForWindowExposed(fmDocMove))
            return nullptr;
        return fmDocMove;
    }
    // Codes in the dataset's present order, unsorted, so comparing them checks the order of the
    // list as well as its content.
    static QStringList themes(Dataset *ds) { return rowsOf(ds, {QStringLiteral("TEMACODE")}); }
    static int current(Dataset *ds) { return ds->value(QStringLiteral("TEMACODE")).toInt(); }
    // Moves the dataset's current row, which is what the buttons act on. False means the theme is
    // not in that list, so wrapping the call in QVERIFY also proves membership.
    static bool choose(Dataset *ds, int code, int level)
    {
        return ds->locate(QStringLiteral("TEMACODE;TEMALEVEL"), QVariantList{code, level});
    }

private slots:
    void initTestCase() { QVERIFY(m_fx.setUp()); }
    // Qt Test calls this after every test function and every data row, also when a failed check
    // has left the function early, so the next start() does not meet a running base.
    void cleanup() { m_fx.stop(); }

    void layout();
    void move_data();
    void move();
    void addAndRemove_data();
    void addAndRemove();
    void enablingByLevel_data();
    void enablingByLevel();
    void questEditor();
    void viewLibButton_data();
    void viewLibButton();
    void settingsSurviveReopen();
};

void TestDocMove::layout()
{
    m_fx.start(2, Seed);
    QVERIFY(m_fx.connect());
    TfmDocMove *form = open(1, 2);
    QVERIFY(form);
    QCOMPARE(form->objectName(), QStringLiteral("fmDocMove"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Темы, содержащие документ"));
    QCOMPARE(form->minimumSize(), QSize(800, 600));
    QCOMPARE(form->edDoc->toPlainText(), QStringLiteral("Документ"));
    QVERIFY(form->edDoc->isReadOnly() && !form->edDoc->isEnabled());
    QCOMPARE(form->edDoc->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QStringList buttons;
    // The entry for bViewLib begins with the separator because that button has a hint but no text.
    for (QAbstractButton *b :
         std::initializer_list<QAbstractButton *>{form->bViewLib, form->bAdd, form->bReduce, form->bMove, form->bExit})
        buttons << b->text() + QLatin1Char('|') + b->toolTip();
    QCOMPARE(buttons, (QStringList{"|Просмотр документа из библиотеки", "Добавить тему|Добавить тему к документу",
                                   "Убрать тему|Убрать тему для документа", "Поменять темы|Поменять темы для документа",
                                   "Выход|Закрыть окно"}));
    QStringList titles;
    // Both grids have the same four columns; the count column of the second is expected to be
    // hidden, since an unlinked theme has no questions of the document to count.
    for (DataGrid *grid : {form->ehTemaList, form->ehToTema})
        for (int i = 0; i < grid->columnCount(); ++i)
            titles << grid->column(i).title() + (grid->column(i).isVisible() ? QString() : QStringLiteral(" (скрыт)"));
    QCOMPARE(titles, (QStringList{"Код", "Ур.", "Темы, содержащие документ", "Заданий", "Код", "Ур.",
                                  "Темы, не содержащие документ", "Заданий (скрыт)"}));
    // Row 0, column 3 is the question count of the first linked theme; the hint is asked for at
    // the centre of its cell button.
    QCOMPARE(form->ehTemaList->hintAt(form->ehTemaList->cellButtonRect(0, 3, 0).center()),
             QStringLiteral("Задания, входящие в тему"));
    QCOMPARE(themes(form->dstTemaFrom), QStringList{"1"});
    // Document 1/2 is linked to theme 1 only, so the other four of the five themes are offered.
    QCOMPARE(themes(form->dstTemaTo), (QStringList{"2", "3", "4", "5"}));
    // The list has one row, so 4 here is the sum of the questions (10 to 13) and not a row count.
    // The check polls because the footer may be filled a little after the form is shown.
    QTRY_COMPARE(form->ehTemaList->footerText(3), QStringLiteral("4"));
    QCOMPARE(form->ehToTema->footerText(0), QStringLiteral("4"));
}

// Every row moves a level 2 document from theme 1/2 to theme 2/2. The two "At" columns pin down
// which theme each list stands on once it has been read again.
void TestDocMove::move_data()
{
    QTest::addColumn<int>("doc");
    QTest::addColumn<QString>("meanwhile"); // run after the lists were read
    QTest::addColumn<QString>("failure");   // the base's refusal, set up before
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("source"); // the lists afterwards
    QTest::addColumn<QStringList>("target");
    QTest::addColumn<int>("sourceAt"); // current themes afterwards
    QTest::addColumn<int>("targetAt");

    // Nothing in the target can clash, so the numbers stay 1, 2, 3 and, in the other paragraph, 1.
    // The two themes trade places between the lists, and each list ends up on the one it gained.
    QTest::newRow("target without the link keeps every number")
        << 1 << QString() << QString() << QStringList{"10|2|1|1", "11|2|1|2", "12|2|1|3", "13|2|2|1"}
        << QStringList{"2|2"} << QStringList{"2"} << QStringList{"1", "3", "4", "5"} << 2 << 1;
    // The target holds 1 and 4 in paragraph 1/1/1. Question 10 clashes at 1 and gets 5, one past
    // the highest number there; 11 and 12 keep the free 2 and 3. Question 13 also has number 1 but
    // keeps it, as its paragraph 1/1/2 has no questions in the target.
    QTest::newRow("target holding number 1 renumbers that mover")
        << 1 << targetHolds({{20, 1}, {21, 4}}) << QString()
        << QStringList{"10|2|1|5", "11|2|1|2", "12|2|1|3", "13|2|2|1", "20|2|1|1", "21|2|1|4"} << QStringList{"2|2"}
        << QStringList{"2"} << QStringList{"1", "3", "4", "5"} << 2 << 1;
    // The target holds 1 and 2. Question 10 clashes at 1 and becomes 3; 11 clashes at 2 and
    // becomes 4, because 3 is now taken; 12 finds its own 3 taken by question 10 and becomes 5.
    // Working out the highest number once for all movers would give duplicates.
    QTest::newRow("movers renumbered in turn never share a number")
        << 1 << targetHolds({{20, 1}, {21, 2}}) << QString()
        << QStringList{"10|2|1|3", "11|2|1|4", "12|2|1|5", "13|2|2|1", "20|2|1|1", "21|2|1|2"} << QStringList{"2|2"}
        << QStringList{"2"} << QStringList{"1", "3", "4", "5"} << 2 << 1;
    // DocQuestions looks at document 1/2, so Unmoved here shows that moving document 3/2 leaves
    // another document's questions in the same theme alone.
    QTest::newRow("document without questions only relinks")
        << 3 << QString() << QString() << Unmoved << QStringList{"2|2"} << QStringList{"2"}
        << QStringList{"1", "3", "4", "5"} << 2 << 1;
    // Removing the old link is the final step, so by then the new link and the moved questions are
    // already written, and both have to disappear again.
    QTest::newRow("failure at the last step rolls everything back")
        << 1 << QString() << failing(QStringLiteral("TemaDoc before delete"), QStringLiteral("1 = 1")) << Unmoved
        << QStringList{"1|2"} << QStringList{"1"} << QStringList{"2", "3", "4", "5"} << 1 << 2;
    // Only the update of question 12 is refused. The link 2|2 and question 20 survive the rollback
    // because the other connection committed them. Reading the lists again brings that link into
    // view: theme 2 joins the source list, and the target list, having lost the chosen theme,
    // stands on 3.
    QTest::newRow("failure after some questions moved rolls everything back")
        << 1 << targetHolds({{20, 1}})
        << failing(QStringLiteral("Quest before update"), QStringLiteral("old.SysQuestCode = 12"))
        << (Unmoved + QStringList{"20|2|1|1"}) << QStringList{"1|2", "2|2"} << QStringList{"1", "2"}
        << QStringList{"3", "4", "5"} << 1 << 3;
}

// Moving from theme 1/2 to theme 2/2, as a table: the new link, the questions and the removed
// old link are committed together, or nothing is when the base refuses a step.
void TestDocMove::move()
{
    QFETCH(int, doc);
    QFETCH(QString, meanwhile);
    QFETCH(QString, failure);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, links);
    QFETCH(QStringList, source);
    QFETCH(QStringList, target);
    QFETCH(int, sourceAt);
    QFETCH(int, targetAt);
    // The refusing trigger is part of the script that builds the base, so it is in place before
    // the form opens.
    m_fx.start(2, Seed + failure);
    QVERIFY(m_fx.connect());
    TfmDocMove *form = open(doc, 2);
    QVERIFY(form);
    // Run after open() so that the form's lists are out of date: theme 2 is already linked in the
    // base, yet can still be chosen as the target below.
    if (!meanwhile.isEmpty())
        m_fx.run(meanwhile);
    QVERIFY(choose(form->dstTemaFrom, 1, 2));
    QVERIFY(choose(form->dstTemaTo, 2, 2));
    QVERIFY(form->bMove->isEnabled());

    DialogDriver driver;
    // The answer is queued before the click because a modal box would keep mouseClick() from
    // returning.
    driver.pressNext(QMessageBox::Yes);
    QTest::mouseClick(form->bMove, Qt::LeftButton);
    // value(0) yields an empty entry when no box was shown, so a missing question fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(driver.seen().value(0).caption + QLatin1Char('|') + iconName(driver.seen().value(0).icon)
                 + QLatin1Char('|') + driver.seen().value(0).text,
             Question + QStringLiteral("Поменять темы местами вместе с тестовыми заданиями?"));
    if (failure.isEmpty()) {
        QCOMPARE(driver.count(), 1);
    } else {
        // The count is checked first because at(1) below needs a second entry to exist.
        QCOMPARE(driver.count(), 2);
        QCOMPARE(driver.seen().at(1).caption, QStringLiteral("Ошибка"));
        QCOMPARE(driver.seen().at(1).icon, QMessageBox::Critical);
        QVERIFY2(driver.seen().at(1).text.contains(QStringLiteral("Перенос запрещён")),
                 qPrintable(driver.seen().at(1).text));
    }
    QCOMPARE(m_fx.rows(DocQuestions), questions);
    QCOMPARE(m_fx.rows(DocLinks, docKey(doc, 2)), links);
    // What hangs on a question follows it.
    QCOMPARE(m_fx.rows(QStringLiteral("select AnsCode from Answer where SysQuestCode = 10 order by 1")),
             (QStringList{"1", "2"}));
    // The program and the ticket refer to question 10 by its SysQuestCode, so they stay attached
    // only if the move updates the question in place and does not copy it under a new code.
    QCOMPARE(m_fx.rows(QStringLiteral("select SysQuestCode from QuestProg")), QStringList{"10"});
    QCOMPARE(m_fx.rows(QStringLiteral("select SysQuestCode from QCardList")), QStringList{"10"});
    QCOMPARE(themes(form->dstTemaFrom), source);
    QCOMPARE(themes(form->dstTemaTo), target);
    QCOMPARE(current(form->dstTemaFrom), sourceAt);
    QCOMPARE(current(form->dstTemaTo), targetAt);
    // Holds for both outcomes: a move must end its transaction whether it was committed or rolled
    // back.
    QVERIFY(!dm->IBTransaction2->isActive());
}

void TestDocMove::addAndRemove_data()
{
    QTest::addColumn<int>("doc");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("theme");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<int>("sourceAt"); // current source theme afterwards
    QTest::addColumn<int>("targetAt");
    QTest::addColumn<int>("questions"); // of document 1/2 afterwards

    // The warning carries the Critical icon, unlike the plain confirmation, and is expected only
    // when the pair has questions.
    const QString warn = QStringLiteral("Внимание!|Critical|Пара \"Тема-Документ\" содержит тестовые задания.\n"
                                        "Все тестовые задания будут удалены.\nВсе равно убрать тему?");
    // The source list moves to the added theme and the target list falls back to its first
    // remaining one, 2. Linking a theme touches no questions, so the count stays 4.
    QTest::newRow("add a theme") << 1 << "add" << 4 << QStringList{"Yes"}
                                 << QStringList{Question + QStringLiteral("Добавить тему \"Ещё тема\"?")}
                                 << QStringList{"1|2", "4|2"} << 4 << 2 << 4;
    // After a refusal both lists keep their rows: the source on 1, the target on the chosen 4.
    QTest::newRow("add declined") << 1 << "add" << 4 << QStringList{"No"}
                                  << QStringList{Question + QStringLiteral("Добавить тему \"Ещё тема\"?")}
                                  << QStringList{"1|2"} << 1 << 4 << 4;
    // A source position of 0 stands for an empty list. The 4 questions counted belong to document
    // 1/2, which shares theme 1/2 and must not be affected.
    QTest::newRow("remove a theme without questions")
        << 3 << "remove" << 1 << QStringList{"Yes"}
        << QStringList{Question + QStringLiteral("Убрать тему \"Источник\"?")} << QStringList{} << 0 << 1 << 4;
    // Two answers are needed, first to the warning and then to the usual confirmation; after both,
    // the questions are gone along with the link.
    QTest::newRow("remove a theme with questions")
        << 1 << "remove" << 1 << QStringList{"Yes", "Yes"}
        << QStringList{warn, Question + QStringLiteral("Убрать тему \"Источник\"?")} << QStringList{} << 0 << 1 << 0;
    // A single box is expected: No at the warning ends the command before the confirmation is
    // asked.
    QTest::newRow("remove declined at the warning")
        << 1 << "remove" << 1 << QStringList{"No"} << QStringList{warn} << QStringList{"1|2"} << 1 << 2 << 4;
}

void TestDocMove::addAndRemove()
{
    QFETCH(int, doc);
    QFETCH(QString, command);
    QFETCH(int, theme);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, links);
    QFETCH(int, sourceAt);
    QFETCH(int, targetAt);
    QFETCH(int, questions);
    m_fx.start(2, Seed);
    QVERIFY(m_fx.connect());
    TfmDocMove *form = open(doc, 2);
    QVERIFY(form);
    const bool adding = command == QLatin1String("add");
    // The level is fixed at 2, so the table can only use themes of that level.
    QVERIFY(choose(adding ? form->dstTemaTo : form->dstTemaFrom, theme, 2));

    DialogDriver driver;
    for (const QString &a : answers)
        driver.pressNext(a == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No);
    QTest::mouseClick(adding ? form->bAdd : form->bReduce, Qt::LeftButton);
    // The whole list is compared, so an extra, missing or reordered box fails too.
    QCOMPARE(shown(driver), boxes);
    QCOMPARE(m_fx.rows(DocLinks, docKey(doc, 2)), links);
    // An empty dataset has no current theme to read, hence the 0 the table uses for that case.
    QCOMPARE(form->dstTemaFrom->isEmpty() ? 0 : current(form->dstTemaFrom), sourceAt);
    QCOMPARE(current(form->dstTemaTo), targetAt);
    QCOMPARE(m_fx.rows(DocQuestions).size(), questions);
    // The seed's answers all belong to question 10, so once the questions are deleted the whole
    // Answer table must be empty.
    if (questions == 0)
        QCOMPARE(m_fx.rows(QStringLiteral("select AnsCode from Answer")), QStringList{});
}

void TestDocMove::enablingByLevel_data()
{
    QTest::addColumn<int>("doc");
    QTest::addColumn<int>("docLevel");
    QTest::addColumn<int>("source"); // 0: the list is empty
    QTest::addColumn<int>("sourceLevel");
    QTest::addColumn<int>("target"); // 0: the list is empty
    QTest::addColumn<int>("targetLevel");
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("reduce");
    QTest::addColumn<bool>("move");
    // A link is locked only when both the theme and the document are below the level.
    QTest::newRow("document at the level") << 1 << 2 << 1 << 2 << 3 << 1 << true << true << true;
    // Document 2/1 and theme 3/1 are both below level 2, so that link cannot be removed. Adding
    // theme 2/2 is still allowed, but moving is not, since a move also removes the source link.
    QTest::newRow("old document, old source") << 2 << 1 << 3 << 1 << 2 << 2 << true << false << false;
    QTest::newRow("old document, source and target at the level") << 2 << 1 << 1 << 2 << 2 << 2 << true << true << true;
    // The mirror case: the link to theme 1/2 may be removed, but a new one to theme 5/1 would be
    // locked, which rules out both adding and moving. In every row of this table, move is on
    // exactly when add and reduce both are.
    QTest::newRow("old document, old target") << 2 << 1 << 1 << 2 << 5 << 1 << false << true << false;
    QTest::newRow("old document, old source and target") << 2 << 1 << 3 << 1 << 5 << 1 << false << false << false;
    // Document 4/2 has no theme, so there is nothing to remove or to move from.
    QTest::newRow("empty source list") << 4 << 2 << 0 << 0 << 1 << 2 << true << false << false;
    // Document 5/2 is under every theme, so no target is left and only removing stays possible.
    QTest::newRow("empty target list") << 5 << 2 << 1 << 2 << 0 << 0 << false << true << false;
}

void TestDocMove::enablingByLevel()
{
    QFETCH(int, doc);
    QFETCH(int, docLevel);
    QFETCH(int, source);
    QFETCH(int, sourceLevel);
    QFETCH(int, target);
    QFETCH(int, targetLevel);
    QFETCH(bool, add);
    QFETCH(bool, reduce);
    QFETCH(bool, move);
    m_fx.start(2, Seed);
    QVERIFY(m_fx.connect());
    TfmDocMove *form = open(doc, docLevel);
    QVERIFY(form);
    if (source)
        QVERIFY(choose(form->dstTemaFrom, source, sourceLevel));
    else
        QVERIFY(form->dstTemaFrom->isEmpty());
    if (target)
        QVERIFY(choose(form->dstTemaTo, target, targetLevel));
    else
        QVERIFY(form->dstTemaTo->isEmpty());
    QCOMPARE(form->bAdd->isEnabled(), add);
    QCOMPARE(form->bReduce->isEnabled(), reduce);
    QCOMPARE(form->bMove->isEnabled(), move);
    // Locked links are grey in both lists.
    if (source)
        QCOMPARE(form->ehTemaList->isRowLocked(form->dstTemaFrom->currentRow()), docLevel < 2 && sourceLevel < 2);
    // 2 is the level passed to m_fx.start(). The seed has only levels 1 and 2, so a row is grey
    // exactly when document and theme are both of level 1.
    if (target)
        QCOMPARE(form->ehToTema->isRowLocked(form->dstTemaTo->currentRow()), docLevel < 2 && targetLevel < 2);
}

// The count's button opens the question editor on the chosen theme and the document; the source
// list is read again when it returns.
void TestDocMove::questEditor()
{
    m_fx.start(2, Seed);
    QVERIFY(m_fx.connect());
    TfmDocMove *form = open(2, 1);
    QVERIFY(form);
    QVERIFY(choose(form->dstTemaFrom, 3, 1));
    // The link starts with no questions, so the 1 read at the end can only come from the row
    // inserted by the replaced editor.
    QCOMPARE(form->dstTemaFrom->value(QStringLiteral("QCNT")).toInt(), 0);

    const auto saved = showQuestEditor;
    QString state;
    // Takes the place of the real editor: it records what the form hands over, then adds a
    // question as a user would.
    showQuestEditor = [&](Tdm &, ContentChoice &choice, QWidget *owner) {
        // Gives "1 1 3/1 2/1" when the owner is the form, both locate flags are set, and the codes
        // are those of the chosen theme and the document.
        state = QStringLiteral("%1 %2 %3/%4 %5/%6")
                    .arg(owner == form)
                    .arg(choice.LocateCurTema && choice.LocateCurDoc)
                    .arg(choice.CurTemaCode)
                    .arg(choice.CurTemaLevel)
                    .arg(choice.CurDocCode)
                    .arg(choice.CurDocLevel);
        m_fx.run(QStringLiteral(
            "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, "
            "GlavaCode, ParaCode, QuestCode, QuestType) values (30, 2, 3, 1, 2, 1, 1, 1, 1, 1, 1);\ncommit;"));
        return true;
    };
    // The button must work even though the count is 0 and both theme and document are below the
    // level; the lock covers the link, not the way into the editor.
    QVERIFY(cellButtonEnabled(form->ehTemaList, form->dstTemaFrom->currentRow(), QStringLiteral("QCNT")));
    clickCellButton(form->ehTemaList, form->dstTemaFrom->currentRow(), QStringLiteral("QCNT"));
    // Restored straight after the click, because the lambda refers to locals of this function and
    // must not outlive it.
    showQuestEditor = saved;
    QCOMPARE(state, QStringLiteral("1 1 3/1 2/1"));
    // Themes 1 and 3 both hold the document, so reading the list again has to return to the chosen
    // theme and not just land on another row.
    QCOMPARE(current(form->dstTemaFrom), 3);
    QCOMPARE(form->dstTemaFrom->value(QStringLiteral("QCNT")).toInt(), 1);
    QTRY_COMPARE(form->ehTemaList->footerText(3), QStringLiteral("1"));
}

void TestDocMove::viewLibButton_data()
{
    QTest::addColumn<int>("doc");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("viewed"); // empty: the button is off
    QTest::newRow("document with a file") << 1 << 2 << "top.htm";
    QTest::newRow("document without a file") << 3 << 2 << "";
}

void TestDocMove::viewLibButton()
{
    QFETCH(int, doc);
    QFETCH(int, level);
    QFETCH(QString, viewed);
    m_fx.start(2, Seed);
    QVERIFY(m_fx.connect());
    TfmDocMove *form = open(doc, level);
    QVERIFY(form);
    QCOMPARE(form->bViewLib->isEnabled(), !viewed.isEmpty());
    if (viewed.isEmpty())
        return;
    DialogDriver driver;
    QTest::mouseClick(form->bViewLib, Qt::LeftButton);
    // No box at all means the document was opened without an error message.
    QCOMPARE(driver.count(), 0);
    QVERIFY(!fmViewLib.isNull());
    QCOMPARE(fmViewLib->parentWidget(), form);
    // Both sides have to be in the same normalised form, hence cleanPath() on the expected path.
    QCOMPARE(fmViewLib->HtmlViewer->currentFile(), QDir::cleanPath(m_fx.libraryFile(viewed)));
}

// Both grids' layouts and the height of the upper part are kept per user, after the bounds.
void TestDocMove::settingsSurviveReopen()
{
    m_fx.start(2, Seed);
    QVERIFY(m_fx.connect());
    {
        TfmDocMove *form = open(1, 2);
        QVERIFY(form);
        // The upper height of 180 is what Panel1 is measured against after the form is opened
        // again.
        form->Splitter1->setSizes({180, 400});
        QHeaderView *h = form->ehToTema->view()->horizontalHeader();
        // A click a few pixels inside the header of column 2 sorts the target list by theme name.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(2) + 5, h->height() / 2));
        // By name the order is "Ещё тема", "Приёмник", "Старая вторая", "Старая тема", that is 4,
        // 2, 5, 3, which differs from the order by code and so shows that the sort took effect.
        QCOMPARE(themes(form->dstTemaTo), (QStringList{"4", "2", "5", "3"}));
        form->close();
        // Carries out pending deletions, so the first form is gone before its settings are read
        // and a second one is built.
        flushDeletes();
    }
    const app::SettingsNode entry = app::UserSettings::readFormEntry(m_fx.settingsFile(), QStringLiteral("TfmDocMove"));
    // The order of the keys matters as well: the bounds come first, then the two grids, then the
    // splitter.
    QCOMPARE(entry.keys(), (QStringList{"Bounds", "ehTemaList", "ehToTema", "SplitterPosition1"}));

    TfmDocMove *form = open(1, 2);
    QVERIFY(form);
    QCOMPARE(form->Panel1->height(), 180);
    // No header is clicked this time, so the order by name can only come from the saved grid
    // layout.
    QCOMPARE(themes(form->dstTemaTo), (QStringList{"4", "2", "5", "3"}));
}

QTEST_MAIN(TestDocMove)
#include "tst_docmove.moc"
