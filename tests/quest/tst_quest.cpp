// The question and answer editor on a real base through its grids and navigators: numbering of
// questions and answers, the refusals of a post, type changes and their answers, the choice
// warnings, the numeric answer, the level rule, deleting, pictures and library links, opening
// and what closing takes with it.
#include "BtzFixture.h"
#include "ContentChoiceBuilder.h"
#include "TypedNumbers.h"

#include "app/FileRead.h"
#include "app/UserSettings.h"
#include "common/library/LibraryPaths.h"
#include "common/library/LibraryView.h"
#include "common/library/ViewLib.h"
#include "common/library/ViewPict.h"
#include "content/library/SelectLibFile.h"
#include "content/quest/Quest.h"
#include "content/quest/QuestSearch.h"
#include "content/themes/DocList.h"
#include "widgets/NumberEdit.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTest>

#include <sys/stat.h>

using namespace btztest;
using testsupport::DialogDriver;

namespace {

// Level 2 base. Theme 1/2 with documents 1/2 (questions) and 2/2 (none). Questions of the pair,
// in list order (section, chapter, paragraph, number):
//   10 1.1.1 №1 choice   answers 1 (right), 2 (wrong)
//   11 1.1.1 №2 sequence answers 1, 2
//   12 1.1.1 №5 matching statements 1, 2, 3
//   13 1.2.1 №1 numeric  no answer
//   14 2.1.1 №1 choice, level 1, with a link and a picture; answer 1
//   15 3.1.1 №1 choice   answers 1, 3; a link docs/a.htm#p3 and a picture
//   16 3.1.1 №2 choice   answers 2, 3
//   17 4.1.1 №1 choice   one answer
//   18 4.1.1 №2 type 0   answers 1, 2, both wrong
const QString Seed = QStringLiteral(R"(
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 2, 'Тема');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (1, 2, 'Документ', 'top.htm');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (2, 2, 'Пустой', '');
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 1, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 2, 2);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText)
  values (10, 2, 1, 2, 1, 2, 1, 1, 1, 1, 1, 'Выбор');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText)
  values (11, 2, 1, 2, 1, 2, 1, 1, 1, 2, 2, 'Последовательность');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText)
  values (12, 2, 1, 2, 1, 2, 1, 1, 1, 5, 3, 'Соответствие');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText)
  values (13, 2, 1, 2, 1, 2, 1, 2, 1, 1, 4, 'Число');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText, HelpFile, PictFile, PictBody)
  values (14, 1, 1, 2, 1, 2, 2, 1, 1, 1, 1, 'Старый', 'top.htm', '.png', x'0102');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText, HelpFile, PictFile, PictComment, PictBody)
  values (15, 2, 1, 2, 1, 2, 3, 1, 1, 1, 1, 'С рисунком', 'docs/a.htm#p3', '.png', 'Подпись', x'0A0B0C');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText)
  values (16, 2, 1, 2, 1, 2, 3, 1, 1, 2, 1, 'Ответы 2 и 3');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText)
  values (17, 2, 1, 2, 1, 2, 4, 1, 1, 1, 1, 'Один ответ');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText)
  values (18, 2, 1, 2, 1, 2, 4, 1, 1, 2, 0, 'Без типа');
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (10, 2, 1, 'Да', 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (10, 2, 2, 'Нет', 0);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (11, 2, 1, 'Первое', 0);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (11, 2, 2, 'Второе', 0);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType) values (12, 2, 1, 'У1', 1, 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType) values (12, 2, 2, 'У2', 2, 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType) values (12, 2, 3, 'У3', 3, 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (14, 1, 1, 'Старый ответ', 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (15, 2, 1, 'А', 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (15, 2, 3, 'Б', 0);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (16, 2, 2, 'А', 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (16, 2, 3, 'Б', 0);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (17, 2, 1, 'Единственный', 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (18, 2, 1, 'А', 0);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (18, 2, 2, 'Б', 0);
alter sequence GN_SYSQUESTCODE restart with 100;
commit;
)");

// Prefix of a recorded message in the form "title|icon|text" that shown() returns. Info and Warn
// differ by the exclamation mark in the title alone; the icon is Information in both, so swapping
// them fails the comparison.
const QString Info = QStringLiteral("Внимание|Information|");
const QString Warn = QStringLiteral("Внимание!|Information|");
// The complete error text for an empty section, chapter, paragraph or number; refusedPost()
// matches it as the beginning of what was shown.
const QString EmptyFields =
    QStringLiteral("Ошибка|Critical|Поля \"Раздел\", \"Глава\", \"Параграф\" и \"№\" должны быть заполнены.");

// Builds the query that lists a question's answers in number order. Its rows read
// "AnsCode|Correct|AnsType" with a null as an empty part, so the seed's question 10 gives "1|1|"
// and "2|0|".
QString answersOf(int sys)
{
    return QStringLiteral("select AnsCode, Correct, AnsType from Answer where SysQuestCode = %1 order by AnsCode")
        .arg(sys);
}

// Types a value into a cell of the current row, as the cell editor hands it over.
bool typeInto(DataGrid *grid, const QString &column, const QVariant &value)
{
    // The value goes through the view's model under the edit role, so whatever the model does on
    // an edit (the type panel that follows the cell, for one) happens here too. The result is
    // false when the model refuses the value, which is why callers wrap the call in QVERIFY.
    QAbstractItemModel *m = grid->view()->model();
    return m->setData(m->index(grid->dataset()->currentRow(), columnOf(grid, column)), value, Qt::EditRole);
}

// Clicks a navigator button by its object name. A disabled Qt button ignores click() silently, so
// a test that presses one fails later, at the state or the rows it expected, and not here.
void press(DataGrid *grid, const char *button)
{
    nav(grid, button)->click();
}

bool enabled(DataGrid *grid, const char *button)
{
    return nav(grid, button)->isEnabled();
}

// Answers the next open dialog with file (empty: cancel), noting its title and folder.
void chooseFile(DialogDriver &driver, const QString &file, QString *title = nullptr, QString *dir = nullptr,
                QStringList *selected = nullptr)
{
    // The handler has to be registered before the click that opens the dialog, because that click
    // returns when the dialog is done. The captures are copies, yet title, dir and selected are
    // pointers: the caller's variables must outlive the dialog.
    driver.handleNext([=](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        // Something other than a file dialog is closed at once, so a surprise window cannot hold
        // up the test; title, dir and selected then stay as the caller left them and the caller's
        // comparison fails.
        if (!dialog) {
            w->close();
            return;
        }
        // Caption and filters are joined as "caption|filter;filter", so one comparison covers
        // both.
        if (title)
            *title = dialog->windowTitle() + QLatin1Char('|') + dialog->nameFilters().join(QLatin1Char(';'));
        if (dir)
            *dir = QDir::cleanPath(dialog->directory().absolutePath());
        // Taken before the selection is cleared and a name is typed: these are the files the
        // dialog itself offered.
        if (selected)
            *selected = dialog->selectedFiles();
        // "fileNameEdit" is the object name of the line edit in Qt's own dialog. Where it isn't
        // found the dialog is rejected like a cancel, so its loop still ends.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (file.isEmpty() || !name) {
            dialog->reject();
            return;
        }
        // What the user types replaces the file the dialog offered.
        for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>())
            if (view->selectionModel())
                view->clearSelection();
        name->setText(file);
        // QFileDialog::accept() is a protected slot, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

} // namespace

// Each data row gets a new base and a new editor: init() starts the base and writes the library
// files, open() creates the window, cleanup() closes it and stops the base. The editor is reached
// through the global fmQuest as well as through the pointer open() returns.
class TestQuest : public QObject {
    Q_OBJECT

private:
    BtzFixture m_fx;
    // Handed to the editor, which also changes it: the two locate flags are cleared once the
    // window is shown. A test that needs a particular picture folder sets it here before open().
    ContentChoice m_choice; // the editor's: the pair it opens on, the picture folder
    // Lives as long as the test object, not one data row, so files left by an earlier row are
    // still there; attachPicture() removes its own path first for that reason.
    QTemporaryDir m_files;  // picture files and the program's temporary folder

    // Opens the editor on theme 1/2 and document doc/2. The builder starts from the present
    // m_choice, so a LastPictDir set earlier survives. A null result means that the window was not
    // exposed in time; fmQuest is set even then, so cleanup() can still close it.
    TfmQuest *open(int doc = 1)
    {
        m_choice = testsupport::ContentChoiceBuilder(m_choice).tema(1, 2).doc(doc, 2).locatePair();
        fmQuest = new TfmQuest(*dm, m_choice, fmMain);
        fmQuest->show();
        // Tests that move the focus or ask for visibility need a window that is really on the
        // screen, not just one that show() was called for.
        if (!QTest::qWaitForWindowExposed(fmQuest))
            return nullptr;
        return fmQuest;
    }
    // Makes the question with this system code current, and with it the answers and the type panel
    // that belong to it. False means no such question in the list of the current pair.
    static bool toQuest(TfmQuest *f, int sys) { return f->dstQuest->locate(QStringLiteral("SYSQUESTCODE"), sys); }
    // Integer value of a field in the current row. A null reads as 0, which is not a code the seed
    // uses.
    static int current(Dataset *ds, const char *field = "SYSQUESTCODE")
    {
        return ds->value(QString::fromLatin1(field)).toInt();
    }

private slots:
    // Runs once. If the fixture cannot be set up or the temporary folder cannot be made, Qt Test
    // skips the test functions.
    void initTestCase()
    {
        QVERIFY(m_fx.setUp());
        QVERIFY(m_files.isValid());
    }
    void init()
    {
        // Without this reset the folder or the pair chosen by the previous test would leak into
        // the next one.
        m_choice = ContentChoice();
        // The base is started at level 2 with the seed, so codes, numbers and answers are the same
        // for each row whatever the row before it stored or deleted.
        m_fx.start(2, Seed);
        QVERIFY(m_fx.connect());
        // The path ends with a slash, so a file name can be appended to it directly; the folder is
        // created on the next line.
        moduleState.TempDir = m_files.path() + QStringLiteral("/tmp/");
        QDir().mkpath(moduleState.TempDir);
        // The folder must exist before the loop, since opening a QFile for writing does not create
        // missing folders.
        QDir().mkpath(m_fx.libraryFile(QStringLiteral("docs")));
        for (const char *name : {"docs/a.htm", "docs/b.htm"}) {
            QFile f(m_fx.libraryFile(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Both documents carry the anchors p1 and p3. attachLink() depends on that: p3 from
            // the old link must be found in b.htm too, and p1 is the first entry of the anchor
            // list.
            f.write("<html><body><a name=\"p1\">1</a><p>x</p><a name=\"p3\">3</a><p>y</p></body></html>");
        }
    }
    // Runs after a failed test as well, when the editor may still be open with unposted changes. A
    // test that closed the editor itself leaves fmQuest null.
    void cleanup()
    {
        if (fmQuest)
            fmQuest->close();
        // Closing merely schedules the deletion. The editor was built over the data module, so it
        // has to be gone before the base is stopped.
        flushDeletes();
        m_fx.stop();
    }

    // Qt Test runs these slots in the order of declaration and pairs a function with its rows by
    // the _data suffix; init() and cleanup() surround each row, not each function.
    void layoutAndOpening();
    void questNumber_data();
    void questNumber();
    void refusedPost_data();
    void refusedPost();
    void answerNumbers_data();
    void answerNumbers();
    void typeChange_data();
    void typeChange();
    void choiceWarnings_data();
    void choiceWarnings();
    void numericAnswer();
    void numberFields_data();
    void numberFields();
    void tabLeavesMultiLineCells_data();
    void tabLeavesMultiLineCells();
    void newQuestionType_data();
    void newQuestionType();
    void levelAndEditingLocks();
    void matchingGridsAbandonEachOther();
    void deleteQuestion_data();
    void deleteQuestion();
    void cellButtons_data();
    void cellButtons();
    void attachPicture_data();
    void attachPicture();
    void clearPicture();
    void attachWhileInsertingFirst();
    void attachLink();
    void closingTakesTheViewers();
    void settingsKeys();
};

void TestQuest::layoutAndOpening()
{
    // The menu opens the editor modally over the main window; it stands on the first pair.
    DialogDriver driver;
    // The checks are gathered into a string and compared after the menu call returns. A QCOMPARE
    // inside the handler would leave just the lambda, and the modal window would stay open.
    QString seen;
    driver.handleNext([&](QWidget *w) {
        auto *f = qobject_cast<TfmQuest *>(w);
        // The expected value reads: title, minimum size, actual size, 1 for "the parent is the
        // main window", and the code of the current question, 10 being the first of the pair in
        // list order.
        if (f)
            seen = QStringLiteral("%1|%2x%3|%4x%5|%6|%7")
                       .arg(f->windowTitle())
                       .arg(f->minimumWidth())
                       .arg(f->minimumHeight())
                       .arg(f->width())
                       .arg(f->height())
                       .arg(f->parentWidget() == fmMain)
                       .arg(current(f->dstQuest));
        w->close();
    });
    // Returns when the handler has closed the modal window, so seen is filled by the next line.
    fmMain->nBTZTestClick();
    QCOMPARE(seen, QStringLiteral("Редактирование тестовых заданий|800x600|1024x768|1|10"));
    flushDeletes();
    // The global pointer becomes null with the window; open() can then assign a new editor to it.
    QVERIFY(!fmQuest);

    // The flags are consumed by the first show: the editor stands on the empty document.
    TfmQuest *f = open(2);
    QVERIFY(f);
    // locatePair() had set both flags. They are read back from m_choice itself, which shows that
    // the editor works on this object and not on a copy.
    QVERIFY(!m_choice.LocateCurTema && !m_choice.LocateCurDoc);
    QCOMPARE(current(f->dstTemaDoc, "DOCCODE"), 2);
    QStringList titles;
    for (int i = 0; i < f->ehQuestList->columnCount(); ++i)
        titles << f->ehQuestList->column(i).title();
    // Order counts here as well as the words: a moved column fails the comparison too.
    QCOMPARE(titles, (QStringList{"Код", "Ур.", "Раздел", "Глава", "Параграф", "№ п/п", "Тип ТЗ", "Вопрос",
                                  "Адрес документа", "Рисунок"}));
    QVERIFY(!f->pnlText->isHidden() && !f->pnlFind->isHidden());
}

// The rule behind the rows: a free number is kept, a taken one becomes the highest of the group
// plus one with a message, and in an empty group the number becomes 1 silently. With 1, 2 and 5
// stored, 3 stays 3 although it is not the highest, while 2 becomes 6.
void TestQuest::questNumber_data()
{
    QTest::addColumn<int>("sys");             // 0: a new question
    QTest::addColumn<QVariantList>("number"); // section, chapter, paragraph, number typed; empty: none
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("messages");
    const QString taken2 = Info + TfmQuest::questNumberTakenText(2, false);
    QTest::newRow("group holds nothing, 7 typed") << 0 << QVariantList{7, 1, 1, 7} << 1 << QStringList();
    QTest::newRow("group holds 1, 2, 5; 2 typed") << 0 << QVariantList{1, 1, 1, 2} << 6 << QStringList{taken2};
    QTest::newRow("group holds 1, 2, 5; 3 typed") << 0 << QVariantList{1, 1, 1, 3} << 3 << QStringList();
    // Typing a number counts as renumbering even when the value is the same: question 11 holds 2,
    // the check finds 2 taken and gives 6. In the next row no number cell is touched, so the check
    // leaves 2 alone.
    QTest::newRow("own number retyped") << 11 << QVariantList{1, 1, 1, 2} << 6 << QStringList{taken2};
    QTest::newRow("only the text changed") << 11 << QVariantList() << 2 << QStringList();
}

void TestQuest::questNumber()
{
    QFETCH(int, sys);
    QFETCH(QVariantList, number);
    QFETCH(int, stored);
    QFETCH(QStringList, messages);
    TfmQuest *f = open();
    QVERIFY(f);
    DataGrid *g = f->ehQuestList;
    // sys 0 stands for a new question; otherwise the existing one is edited. Both ways end in
    // in-place editing, which the line after the branches requires.
    if (sys) {
        QVERIFY(toQuest(f, sys));
        press(g, "navEdit");
    } else {
        press(g, "navInsert");
    }
    QVERIFY(g->isInPlaceEditing());
    QVERIFY(typeInto(g, QStringLiteral("QUESTTEXT"), QStringLiteral("Новый текст")));
    // Same order as the values in the number column of the data. A shorter list fills the leading
    // fields, an empty one fills none.
    const QStringList fields{"RAZDCODE", "GLAVACODE", "PARACODE", "QUESTCODE"};
    for (int i = 0; i < number.size(); ++i)
        QVERIFY(typeInto(g, fields.at(i), number.at(i)));
    // Created after the typing, so what it has seen by the comparison comes from the post.
    DialogDriver driver;
    press(g, "navPost");
    QCOMPARE(shown(driver), messages);
    QCOMPARE(f->dstQuest->state(), Dataset::State::Browse);
    QVERIFY(!g->isInPlaceEditing());
    // The row is looked up by its text because a new question's system code is drawn from the
    // sequence. A single row in the result also shows that the question was stored once.
    QCOMPARE(m_fx.rows(QStringLiteral("select QuestCode from Quest where QuestText = 'Новый текст'")),
             QStringList{QString::number(stored)});
    // The list was read again and stands on it.
    QCOMPARE(f->dstQuest->value(QStringLiteral("QUESTTEXT")).toString(), QStringLiteral("Новый текст"));
}

// Four ways for a post to fail, at different stages: an empty field, a character the base's
// character set cannot hold, a key the base already has, and a parent row that has gone. The last
// column is the number left in the row, which the numbering check may have changed before the base
// refused.
void TestQuest::refusedPost_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("message"); // the start of what is shown
    QTest::addColumn<int>("number");      // the number the row keeps
    QTest::newRow("empty paragraph") << "paragraph" << EmptyFields << 3;
    QTest::newRow("character WIN1251 lacks")
        << "character" << QStringLiteral("Ошибка|Critical|Неизвестная ошибка.\n") << 3;
    // The number 3 is free in group 1.1.1, so the numbering check passes and it is the base that
    // refuses. The second argument true gives the text for that case; questNumber_data() uses
    // false.
    QTest::newRow("key taken in the base") << "key" << Info + TfmQuest::questNumberTakenText(3, true) << 3;
    // Its questions went with the link: the group is empty, so the check made it number 1.
    QTest::newRow("pair removed meanwhile") << "pair" << QString() << 1;
}

// A question that cannot be stored stays in editing with what the user typed, in-place editing on.
void TestQuest::refusedPost()
{
    QFETCH(QString, cause);
    QFETCH(QString, message);
    QFETCH(int, number);
    // The sequence is moved before the editor opens, so the system code drawn for the new question
    // is one the seed has used.
    if (cause == QLatin1String("key"))
        m_fx.run(QStringLiteral("alter sequence GN_SYSQUESTCODE restart with 9;\ncommit;")); // draws 10, taken
    TfmQuest *f = open();
    QVERIFY(f);
    DataGrid *g = f->ehQuestList;
    press(g, "navInsert");
    const QString text =
        cause == QLatin1String("character") ? QStringLiteral("Снеговик ☃") : QStringLiteral("Мой вопрос");
    QVERIFY(typeInto(g, QStringLiteral("QUESTTEXT"), text));
    QVERIFY(typeInto(g, QStringLiteral("RAZDCODE"), 1));
    QVERIFY(typeInto(g, QStringLiteral("GLAVACODE"), 1));
    // Leaving this cell untouched keeps the paragraph null, which is what the "paragraph" row is
    // about.
    if (cause != QLatin1String("paragraph"))
        QVERIFY(typeInto(g, QStringLiteral("PARACODE"), 1));
    QVERIFY(typeInto(g, QStringLiteral("QUESTCODE"), 3));
    // The link is deleted and committed while the new question is still being typed, so the editor
    // learns of it at the post.
    if (cause == QLatin1String("pair"))
        m_fx.run(QStringLiteral("delete from TemaDoc where DocCode = 1;\ncommit;"));
    DialogDriver driver;
    press(g, "navPost");
    QCOMPARE(driver.count(), 1);
    // An empty expected message stands for a text that comes from the database engine and isn't
    // spelled out here. It is only checked that the user is not told about a taken number.
    if (message.isEmpty()) // the engine's own message
        QVERIFY(!shown(driver).first().contains(QStringLiteral("№ п/п")));
    else
        QVERIFY2(shown(driver).first().startsWith(message), qPrintable(shown(driver).first()));
    // Still Insert, not Browse: after a refused post the user can correct the cell and post again.
    QCOMPARE(f->dstQuest->state(), Dataset::State::Insert);
    QVERIFY(g->isInPlaceEditing());
    QCOMPARE(f->dstQuest->value(QStringLiteral("QUESTTEXT")).toString(), text);
    QCOMPARE(f->dstQuest->value(QStringLiteral("QUESTCODE")).toInt(), number);
    QVERIFY(f->ehAnswerList->isReadOnly()); // the answers still wait for the question
    QCOMPARE(m_fx.rows(QStringLiteral("select count(*) from Quest where QuestText = 'Мой вопрос'")), QStringList{"0"});
}

// A new answer takes the highest number plus one and does not fill gaps: with 1 and 3 stored it
// gets 4, not 2. The stored column reads "AnsCode|Correct|AnsType".
void TestQuest::answerNumbers_data()
{
    QTest::addColumn<int>("sys");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("typed"); // 0: the number given is kept
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("stored 1, 2") << 10 << "ehAnswerList" << 0 << "3|0|" << QStringList();
    QTest::newRow("stored 1, 3") << 15 << "ehAnswerList" << 0 << "4|0|" << QStringList();
    QTest::newRow("stored 2, 3") << 16 << "ehAnswerList" << 0 << "4|0|" << QStringList();
    // Statements and associations share one numbering: three statements hold 1 to 3, so the first
    // association gets 4. The grid also marks it with AnsType 2.
    QTest::newRow("statements 1, 2, 3, a new association") << 12 << "ehAnsAssociative" << 0 << "4|0|2" << QStringList();
    // The new answer was given 3 and is changed to 1, which is taken. The post tells so and stores
    // the highest plus one, 3 again.
    QTest::newRow("sequence renumbered to a taken number")
        << 11 << "ehAnsSequence" << 1 << "3|0|" << QStringList{Info + TfmQuest::answerNumberTakenText(1)};
}

void TestQuest::answerNumbers()
{
    QFETCH(int, sys);
    QFETCH(QString, grid);
    QFETCH(int, typed);
    QFETCH(QString, stored);
    QFETCH(QStringList, messages);
    TfmQuest *f = open();
    QVERIFY(f);
    QVERIFY(toQuest(f, sys));
    // Found by object name, since the grid depends on the question's type. Its visibility is
    // checked because a grid of another type exists in the form as well.
    auto *g = f->findChild<DataGrid *>(grid);
    QVERIFY(g && g->isVisible());
    press(g, "navInsert");
    QVERIFY(g->isInPlaceEditing());
    QVERIFY(typeInto(g, QStringLiteral("ANSTEXT"), QStringLiteral("Новый")));
    if (typed)
        QVERIFY(typeInto(g, QStringLiteral("ANSCODE"), typed));
    DialogDriver driver;
    press(g, "navPost");
    QCOMPARE(shown(driver), messages);
    // Searched by the new text within the question, so the row shows what number, correctness and
    // kind the post really stored.
    QCOMPARE(m_fx.rows(QStringLiteral(
                           "select AnsCode, Correct, AnsType from Answer where SysQuestCode = %1 and AnsText = 'Новый'")
                           .arg(sys)),
             QStringList{stored});
}

// Answers are dropped when a changed type is posted, and not before. The other three rows make
// sure that a change taken back, by a cancel or by retyping the old type, costs no answers.
void TestQuest::typeChange_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("gone");
    QTest::newRow("changed and posted") << "post" << true;
    QTest::newRow("changed and cancelled") << "cancel" << false;
    QTest::newRow("changed back before posting") << "back" << false;
    QTest::newRow("cancelled, then another question's text posted") << "other" << false;
}

void TestQuest::typeChange()
{
    QFETCH(QString, step);
    QFETCH(bool, gone);
    TfmQuest *f = open();
    QVERIFY(f);
    DataGrid *g = f->ehQuestList;
    QVERIFY(toQuest(f, 10));
    press(g, "navEdit");
    QVERIFY(typeInto(g, QStringLiteral("QUESTTYPE"), 2));
    QVERIFY(f->ehAnsSequence->isVisible()); // the panel follows the cell at once
    QCOMPARE(f->lbTZ->text(), QStringLiteral("Восстановление последовательности"));
    DialogDriver driver;
    // The type returns to 1 within the same edit, so at the post it equals the stored one and the
    // answers of question 10 must survive.
    if (step == QLatin1String("back"))
        QVERIFY(typeInto(g, QStringLiteral("QUESTTYPE"), 1));
    press(g, step == QLatin1String("cancel") || step == QLatin1String("other") ? "navCancel" : "navPost");
    // A cancelled type change must not be remembered: posting just a new text for question 11
    // would otherwise delete its answers.
    if (step == QLatin1String("other")) {
        QVERIFY(toQuest(f, 11));
        press(g, "navEdit");
        QVERIFY(typeInto(g, QStringLiteral("QUESTTEXT"), QStringLiteral("Другой текст")));
        press(g, "navPost");
        QCOMPARE(m_fx.rows(answersOf(11)), (QStringList{"1|0|", "2|0|"}));
    }
    QCOMPARE(driver.count(), 0); // nothing is asked
    QCOMPARE(m_fx.rows(answersOf(10)), gone ? QStringList() : (QStringList{"1|1|", "2|0|"}));
    // The dataset has to agree with the base without reopening. In the "other" row the current
    // question is 11 by now, which has two answers just like 10.
    QCOMPARE(f->dstAnswer->recordCount(), gone ? 0 : 2);
}

// Each row sets Correct of one answer and posts. For question 10, stored as right and wrong,
// clearing answer 1 leaves none right, and setting answer 2 leaves none wrong. A lone answer and a
// question of type 0 bring no warning.
void TestQuest::choiceWarnings_data()
{
    QTest::addColumn<int>("sys");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("correct");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("two answers, both wrong")
        << 10 << 1 << 0 << QStringList{Warn + "Не указано ни одного верного ответа."};
    QTest::newRow("two answers, both right")
        << 10 << 2 << 1 << QStringList{Warn + "Не указано ни одного неверного ответа."};
    QTest::newRow("one answer") << 17 << 1 << 1 << QStringList();
    QTest::newRow("type 0, both wrong") << 18 << 1 << 0 << QStringList();
}

void TestQuest::choiceWarnings()
{
    QFETCH(int, sys);
    QFETCH(int, answer);
    QFETCH(int, correct);
    QFETCH(QStringList, messages);
    TfmQuest *f = open();
    QVERIFY(f);
    QVERIFY(toQuest(f, sys));
    DataGrid *g = f->ehAnswerList;
    // The edit goes to the current answer, so the row named by the data has to be made current
    // first.
    QVERIFY(f->dstAnswer->locate(QStringLiteral("ANSCODE"), answer));
    press(g, "navEdit");
    QVERIFY(typeInto(g, QStringLiteral("CORRECT"), correct));
    DialogDriver driver;
    press(g, "navPost");
    QCOMPARE(shown(driver), messages);
    // The answer is stored either way.
    QCOMPARE(
        m_fx.rows(
            QStringLiteral("select Correct from Answer where SysQuestCode = %1 and AnsCode = %2").arg(sys).arg(answer)),
        QStringList{QString::number(correct)});
}

void TestQuest::numericAnswer()
{
    TfmQuest *f = open();
    QVERIFY(f);
    QVERIFY(toQuest(f, 13));
    QVERIFY(f->pnlNumber->isVisible());
    QCOMPARE(f->lbTZ->text(), QStringLiteral("Ввод числового ответа"));
    QVERIFY(f->edAnsNumber->isReadOnly() && f->edPrec->isReadOnly());
    f->navNumber->click(DataNavigator::Edit);
    QVERIFY(!f->edAnsNumber->isReadOnly());
    // Focus arrives through the event loop, so it is waited for instead of checked at once.
    QTRY_VERIFY(f->edAnsNumber->hasFocus());
    // The two fields are typed with different separators, a comma here and a period below, and
    // both must be stored as numbers.
    QTest::keyClicks(f->edAnsNumber, QStringLiteral("2,5"));
    QTest::keyClicks(f->edPrec, QStringLiteral("0.1"));
    DialogDriver driver;
    f->navNumber->click(DataNavigator::Post);
    QCOMPARE(driver.count(), 0);
    QVERIFY(f->edAnsNumber->isReadOnly());
    // The question had no answer, so this edit created one: number 1, Correct 0, with the value
    // and the tolerance.
    QCOMPARE(m_fx.rows(QStringLiteral("select AnsCode, Correct, AnsNumber, Prec from Answer where SysQuestCode = 13")),
             QStringList{"1|0|2.5|0.1"});
}

// What is typed into the reference value and the tolerance: every character stays; a number
// with "," or "." in either locale is stored, anything else is refused by name with the text kept.
void TestQuest::numberFields_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("caption");
    // Qt Test fills a row in the order its columns were added. The three columns of this test come
    // first, so the lambda below has to write their three values before the shared ones are
    // appended.
    testsupport::addTypedNumberColumns();
    const QStringList fields[] = {{"edAnsNumber", "AnsNumber", "Эталон"}, {"edPrec", "Prec", "Допустимое отклонение"}};
    // The whole set of typed texts is run for both fields; the column name at the front keeps the
    // row names distinct.
    for (const QStringList &field : fields)
        testsupport::addTypedNumberRows(field.at(1) + QLatin1Char(' '),
                                        [&](QTestData &row) { row << field.at(0) << field.at(1) << field.at(2); });
}

void TestQuest::numberFields()
{
    QFETCH(QString, edit);
    QFETCH(QString, column);
    QFETCH(QString, caption);
    QFETCH(QString, localeName);
    QFETCH(QString, text);
    QFETCH(bool, reads);
    QFETCH(double, value);
    // Stays in force until the end of the function, so the editor, the typing and the QLocale()
    // used for the expected text all work in the same locale.
    const testsupport::LocaleScope locale(localeName);
    TfmQuest *f = open();
    QVERIFY(f);
    QVERIFY(toQuest(f, 13));
    f->navNumber->click(DataNavigator::Edit);
    auto *ed = f->findChild<QLineEdit *>(edit);
    QVERIFY(ed && !ed->isReadOnly());
    ed->setFocus();
    QTest::keyClicks(ed, text);
    // Nothing is filtered while typing; a text that is not a number gets judged at the post.
    QCOMPARE(ed->text(), text);

    DialogDriver driver;
    f->navNumber->click(DataNavigator::Post);
    // Question 13 has no answer in the seed, so a refused post must give an empty list, while a
    // stored one gives a single row.
    const QStringList stored = m_fx.rows(QStringLiteral("select %1 from Answer where SysQuestCode = 13").arg(column));
    if (reads) {
        QCOMPARE(shown(driver), QStringList());
        // The base's value is compared in the locale-free form with a period, whereas the field on
        // the screen must show it in the current locale, two lines below.
        QCOMPARE(stored, QStringList{QVariant(value).toString()});
        QVERIFY(!f->dstAnswer->isEditing());
        QCOMPARE(ed->text(), QLocale().toString(value));
    } else {
        // The refusal names the typed text and the field's caption, and leaves the answer in
        // editing so the text can be corrected.
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.seen().at(0).caption, QStringLiteral("Ошибка"));
        QCOMPARE(driver.seen().at(0).icon, QMessageBox::Critical);
        QCOMPARE(driver.seen().at(0).text,
                 QStringLiteral("«%1» не является числом (поле «%2»).\nВведите число, например 0,5 или 0.5.")
                     .arg(text, caption));
        QCOMPARE(stored, QStringList());
        QVERIFY(f->dstAnswer->isEditing());
        QCOMPARE(ed->text(), text);
        QVERIFY(!ed->isReadOnly());
    }
}

// Tab and Shift+Tab in a cell of several lines move to the next or the previous cell as in a
// one-line cell: the text is taken without a tab. A tab pasted in stays.
void TestQuest::tabLeavesMultiLineCells_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("sys");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("back");
    QTest::addColumn<QString>("next"); // the column the focus moves to
    QTest::addColumn<int>("rowStep");  // from the last column Tab goes on to the next row
    // before and after are the neighbouring columns for Shift+Tab and Tab. In the last three grids
    // the text is the last column, so Tab goes to ANSCODE one row down, hence afterStep 1.
    const struct {
        const char *grid;
        int sys;
        const char *column, *before, *after;
        int afterStep;
    } cells[] = {{"ehQuestList", 10, "QUESTTEXT", "QUESTTYPE", "HELPFILE", 0},
                 {"ehAnswerList", 10, "ANSTEXT", "ANSCODE", "CORRECT", 0},
                 {"ehAnsSequence", 11, "ANSTEXT", "ANSCODE", "ANSCODE", 1},
                 {"ehAnsStatement", 12, "ANSTEXT", "CORRECT", "ANSCODE", 1},
                 {"ehAnsAssociative", 12, "ANSTEXT", "CORRECT", "ANSCODE", 1}};
    for (const auto &c : cells) {
        // Going back stays on the same row in these cells, as each has a column to its left; the
        // row step is therefore 0 for Shift+Tab.
        for (bool back : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(c.grid), back ? "Shift+Tab" : "Tab")))
                << QString::fromLatin1(c.grid) << c.sys << QString::fromLatin1(c.column) << back
                << QString::fromLatin1(back ? c.before : c.after) << (back ? 0 : c.afterStep);
    }
}

void TestQuest::tabLeavesMultiLineCells()
{
    QFETCH(QString, grid);
    QFETCH(int, sys);
    QFETCH(QString, column);
    QFETCH(bool, back);
    QFETCH(QString, next);
    QFETCH(int, rowStep);
    TfmQuest *f = open();
    QVERIFY(f);
    QVERIFY(toQuest(f, sys));
    auto *g = f->findChild<DataGrid *>(grid);
    QVERIFY(g && g->isVisible());
    Dataset *ds = g->dataset();
    if (grid == QLatin1String("ehAnsAssociative")) {
        // The seed has statements only: an association to leave.
        press(g, "navInsert");
    } else {
        press(g, "navEdit");
    }
    QVERIFY(ds->isEditing());
    // Remembered before the key press, because Tab from the last column may move the current row
    // and the value is read from the row that was edited.
    const int row = ds->currentRow();
    const int rows = ds->rowCount();
    QTableView *view = g->view();
    view->setCurrentIndex(view->model()->index(ds->currentRow(), columnOf(g, column)));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F2);
    // A QPointer, since the view may delete the cell editor after the commit; the wait below then
    // sees null instead of a dangling pointer.
    QPointer<QPlainTextEdit> editor = view->findChild<QPlainTextEdit *>(QStringLiteral("cellEditor"));
    QVERIFY(editor);
    editor->selectAll();
    // Inserted as text and not as a key press, so the tab reaches the cell; the Tab key pressed
    // afterwards must move on without adding another.
    editor->insertPlainText(QStringLiteral("До 220\tВ")); // pasted
    QTest::keyClicks(editor, QStringLiteral(" x"));
    QTest::keyClick(editor, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);

    // The text is already in the dataset when the editor has been left, before any post.
    QCOMPARE(ds->value(row, ds->fieldIndex(column)).toString(), QStringLiteral("До 220\tВ x"));
    QTRY_VERIFY(!editor || !editor->isVisible());
    // Tab in the last row wraps to the first. Sequence: row 0 of 2 goes to (0 + 1) % 2 = 1. The
    // new association is the single row of its grid, so (0 + 1) % 1 = 0 and it stays where it is.
    QCOMPARE(view->currentIndex().row(), (row + rowStep) % rows);
    QCOMPARE(g->column(view->currentIndex().column()).key(), next);
    // The next cell may open its own editor, which then holds the focus inside the view; either
    // case means that the focus did not leave the grid.
    QVERIFY(view->hasFocus() || view->isAncestorOf(QApplication::focusWidget()));

    DialogDriver driver;
    press(g, "navPost");
    const QString table = grid == QLatin1String("ehQuestList") ? QStringLiteral("Quest") : QStringLiteral("Answer");
    const QString field =
        grid == QLatin1String("ehQuestList") ? QStringLiteral("QuestText") : QStringLiteral("AnsText");
    // contains() because a question can have several answers and the others keep their texts.
    QVERIFY(m_fx.rows(QStringLiteral("select %1 from %2 where SysQuestCode = %3").arg(field, table).arg(sys))
                .contains(QStringLiteral("До 220\tВ x")));
}

// A new question inherits the type of the one that was current, and the matching panel is shown
// with it. In an empty pair there is nothing to inherit: the type is 0 and the choice panel stands
// in.
void TestQuest::newQuestionType_data()
{
    QTest::addColumn<int>("doc");
    QTest::addColumn<int>("from"); // the current question when Insert is pressed
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("panel");
    QTest::newRow("first question of an empty pair") << 2 << 0 << 0 << "ehAnswerList";
    QTest::newRow("after a sequence question") << 1 << 11 << 2 << "ehAnsSequence";
    QTest::newRow("after a numeric question") << 1 << 13 << 4 << "pnlNumber";
}

void TestQuest::newQuestionType()
{
    QFETCH(int, doc);
    QFETCH(int, from);
    QFETCH(int, type);
    QFETCH(QString, panel);
    TfmQuest *f = open(doc);
    QVERIFY(f);
    if (from)
        QVERIFY(toQuest(f, from));
    press(f->ehQuestList, "navInsert");
    QCOMPARE(f->dstQuest->value(QStringLiteral("QUESTTYPE")).toInt(), type);
    // The level comes from the base and the document from the current pair; neither is typed by
    // the user.
    QCOMPARE(f->dstQuest->value(QStringLiteral("SYSQUESTLEVEL")).toInt(), 2);
    QCOMPARE(f->dstQuest->value(QStringLiteral("DOCCODE")).toInt(), doc);
    QCOMPARE(f->dstQuest->currentRow(), f->dstQuest->rowCount() - 1); // at the end
    QVERIFY(f->findChild<QWidget *>(panel)->isVisible());
    // Type 0 shows the caption and the panel of a multiple choice, while the cell in the list
    // stays empty, so the user can tell that no type was chosen yet.
    if (type == 0) {
        QCOMPARE(f->lbTZ->text(), QStringLiteral("Множественный выбор"));
        const QModelIndex cell =
            f->ehQuestList->view()->model()->index(f->dstQuest->currentRow(), columnOf(f->ehQuestList, "QUESTTYPE"));
        QCOMPARE(cell.data().toString(), QString());
    }
}

void TestQuest::levelAndEditingLocks()
{
    TfmQuest *f = open();
    QVERIFY(f);
    DataGrid *g = f->ehQuestList;
    // A question below the level: a new one can be added, this one not changed; its answers are locked.
    QVERIFY(toQuest(f, 14));
    // Adding does not depend on the current question's level, while changing and deleting do.
    // Question 14 is level 1 in a base of level 2.
    QVERIFY(enabled(g, "navInsert"));
    QVERIFY(!enabled(g, "navEdit") && !enabled(g, "navDelete"));
    for (const char *op : {"navInsert", "navEdit", "navDelete"})
        QVERIFY2(!enabled(f->ehAnswerList, op), op);
    // Below the level the number's Edit button is hidden; during an edit of a question at the
    // level it is visible but disabled, as checked further down.
    QVERIFY(f->navNumber->button(DataNavigator::Edit)->isHidden());
    QVERIFY(!f->edAnsNumber->isEnabled());
    QVERIFY(g->isRowLocked(f->dstQuest->currentRow()));

    // A question at the level: everything is offered; while it is edited its answers wait, grey.
    QVERIFY(toQuest(f, 10));
    QVERIFY(enabled(g, "navEdit") && enabled(g, "navDelete"));
    QVERIFY(enabled(f->ehAnswerList, "navInsert") && enabled(f->ehAnswerList, "navEdit"));
    QVERIFY(!f->navNumber->button(DataNavigator::Edit)->isHidden());
    // Kept from before the edit, so that the end of the test can show that the usual colour came
    // back after the cancel.
    const QColor normal = f->ehAnswerList->view()->palette().color(QPalette::Active, QPalette::Text);
    press(g, "navEdit");
    QVERIFY(f->ehAnswerList->isReadOnly());
    QVERIFY(!enabled(f->ehAnswerList, "navInsert") && !enabled(f->ehAnswerList, "navEdit"));
    // The grid stays active and is only painted with the form's disabled text colour, which is why
    // the Active group is compared with the Disabled one.
    QCOMPARE(f->ehAnswerList->view()->palette().color(QPalette::Active, QPalette::Text),
             f->palette().color(QPalette::Disabled, QPalette::Text));
    QVERIFY(!f->navNumber->button(DataNavigator::Edit)->isEnabled());
    press(g, "navCancel");
    QVERIFY(!f->ehAnswerList->isReadOnly());
    QCOMPARE(f->ehAnswerList->view()->palette().color(QPalette::Active, QPalette::Text), normal);
}

// Statements and associations are two grids over the same question's answers. Moving the focus to
// the other grid drops an unposted row in this one: no message, no stored row.
void TestQuest::matchingGridsAbandonEachOther()
{
    TfmQuest *f = open();
    QVERIFY(f);
    QVERIFY(toQuest(f, 12));
    QVERIFY(f->pnlEquivalent->isVisible());
    press(f->ehAnsStatement, "navInsert");
    QVERIFY(typeInto(f->ehAnsStatement, QStringLiteral("ANSTEXT"), QStringLiteral("Черновик")));
    QCOMPARE(f->dstAnsStatement->value(QStringLiteral("ANSTYPE")).toInt(), 1);
    f->ehAnsAssociative->view()->setFocus();
    // The draft is abandoned in response to the focus change, which needs the event loop. The
    // count of three afterwards tells a cancel from a post, which would have made four.
    QTRY_VERIFY(!f->dstAnsStatement->isEditing());
    QCOMPARE(f->dstAnsStatement->recordCount(), 3);
    QCOMPARE(m_fx.rows(QStringLiteral("select count(*) from Answer where SysQuestCode = 12")), QStringList{"3"});
}

// Question 18 is the last in the list, so after its removal the list stands on the one before it,
// 17. With "no" both the list and the position stay.
void TestQuest::deleteQuestion_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("left");
    QTest::newRow("yes, the last one") << QMessageBox::Yes << 17 << "10 11 12 13 14 15 16 17";
    QTest::newRow("no") << QMessageBox::No << 18 << "10 11 12 13 14 15 16 17 18";
}

void TestQuest::deleteQuestion()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(int, after);
    QFETCH(QString, left);
    TfmQuest *f = open();
    QVERIFY(f);
    QVERIFY(toQuest(f, 18));
    DialogDriver driver;
    // The reply is prepared before the click, since the question is asked inside it.
    driver.pressNext(answer);
    press(f->ehQuestList, "navDelete");
    QCOMPARE(shown(driver), QStringList{QStringLiteral("Внимание!|Question|Удалить вопрос\n\"Без типа\"?")});
    // Firebird's list() joins the codes into one string, and the inner query puts them in order,
    // so one value shows exactly which questions remain.
    QCOMPARE(
        m_fx.rows(QStringLiteral("select list(SysQuestCode, ' ') from (select SysQuestCode from Quest order by 1)")),
        QStringList{left});
    QCOMPARE(current(f->dstQuest), after);
    // The pair's question counter must follow the deletion: 8 codes remain after "yes", 9 after
    // "no".
    QCOMPARE(f->dstTemaDoc->value(QStringLiteral("QCNT")).toInt(), left.split(QLatin1Char(' ')).size());
}

// Viewing needs content and works without editing; attaching needs an edit; clearing needs both.
// So "100100" is view alone for the link and the picture, "010010" attach alone.
void TestQuest::cellButtons_data()
{
    QTest::addColumn<int>("sys");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("states"); // view, attach, clear of the link, then of the picture
    QTest::newRow("level, browsing, both present") << 15 << false << "100100";
    QTest::newRow("level, editing, both present") << 15 << true << "111111";
    QTest::newRow("level, editing, none present") << 10 << true << "010010";
    QTest::newRow("level, browsing, none present") << 10 << false << "000000";
    QTest::newRow("below the level, both present") << 14 << false << "100100";
}

void TestQuest::cellButtons()
{
    QFETCH(int, sys);
    QFETCH(bool, edit);
    QFETCH(QString, states);
    TfmQuest *f = open();
    QVERIFY(f);
    QVERIFY(toQuest(f, sys));
    if (edit)
        press(f->ehQuestList, "navEdit");
    const int row = f->dstQuest->currentRow();
    QString got;
    // The loops run link first, then picture, with view, attach, clear inside, which is the order
    // of the characters in states.
    for (const char *column : {"HELPFILE", "PICTBODY"})
        for (int b = 0; b < 3; ++b)
            got += cellButtonEnabled(f->ehQuestList, row, QString::fromLatin1(column), b) ? QLatin1Char('1')
                                                                                          : QLatin1Char('0');
    QCOMPARE(got, states);
    // Only on the current row.
    QVERIFY(!cellButtonEnabled(f->ehQuestList, row == 0 ? 1 : 0, QStringLiteral("HELPFILE"), 0));
}

// pictFile is the extension stored with the picture, in the case the file name had. An empty one
// means that nothing was attached, and the base must then hold no picture bytes either.
void TestQuest::attachPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pictFile");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("content"); // "picture", "noise", "fifo", "zero" (a link to /dev/zero), "large"
    QTest::newRow("scheme.PNG") << "scheme.PNG"
                                << ".PNG" << QStringList() << "picture";
    // A real picture is still turned down when the name has no extension. Its content is
    // "picture", so the check goes through the second branch of the test, where the message
    // carries no path.
    QTest::newRow("no extension") << "scheme"
                                  << ""
                                  << QStringList{Info + "Рисунок не подключен: у файла нет допустимого расширения."}
                                  << "picture";
    QTest::newRow("random bytes named .png") << "noise.png"
                                             << "" << QStringList{QStringLiteral("Ошибка|Critical|")} << "noise";
    // Refused before a byte is read: nothing hangs on the pipe or reads the device without end.
    const QString refused = QStringLiteral("Ошибка|Critical|Файл %1 не прочитан: ");
    QTest::newRow("a FIFO") << "pipe.png"
                            << "" << QStringList{refused + "это канал (FIFO), а не обычный файл. Рисунок не подключен."}
                            << "fifo";
    QTest::newRow("a link to /dev/zero") << "zero.png"
                                         << ""
                                         << QStringList{refused
                                                        + "это устройство, а не обычный файл. Рисунок не подключен."}
                                         << "zero";
    QTest::newRow("over the bound") << "huge.png"
                                    << ""
                                    << QStringList{refused + "он слишком велик (больше 32 МБ). Рисунок не подключен."}
                                    << "large";
}

void TestQuest::attachPicture()
{
    QFETCH(QString, name);
    QFETCH(QString, pictFile);
    QFETCH(QStringList, messages);
    QFETCH(QString, content);
    const QString dir = m_files.path() + QStringLiteral("/pictures");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name;
    // The folder outlives the data row, and mkfifo or link would fail on an existing name. For a
    // link it is the link that is removed, not what it points to.
    QFile::remove(path);
    QByteArray bytes;
    if (content == QLatin1String("picture")) {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    } else if (content == QLatin1String("noise")) {
        // The fixed seed gives the same 5000 bytes in each run, so the outcome does not depend on
        // chance.
        QRandomGenerator random(49);
        for (int i = 0; i < 5000; ++i)
            bytes.append(char(random.bounded(256)));
    }
    // The pipe has no writer, so an ordinary open for reading would block; a hang of this row
    // means that the kind of file was not checked first.
    if (content == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (content == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        // The rest are regular files. For "large" bytes is empty, the write of 0 bytes counts as
        // success, and resize() then makes the file one byte longer than the bound.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        // A sparse file: its size is over the bound without the disk holding it.
        if (content == QLatin1String("large"))
            QVERIFY(file.resize(app::PictureFileBound + 1));
    }
    // Set before open(), which carries it on into the editor; the dialog must start in this
    // folder.
    m_choice.LastPictDir = dir;

    TfmQuest *f = open();
    QVERIFY(f);
    QVERIFY(toQuest(f, 10));
    press(f->ehQuestList, "navEdit");
    DialogDriver driver;
    QString title, start;
    chooseFile(driver, path, &title, &start);
    clickCellButton(f->ehQuestList, f->dstQuest->currentRow(), QStringLiteral("PICTBODY"), 1);
    QCOMPARE(title, QStringLiteral("Выбор рисунка|Графические файлы (*.jpg *.bmp *.gif *.png);Все файлы (*)"));
    QCOMPARE(start, dir);
    // Two windows are expected: the file dialog itself and the message that follows it.
    if (content != QLatin1String("picture")) {
        // Said at once, naming the file; nothing is taken into the row.
        QCOMPARE(driver.count(), 2);
        // Fills the path into messages that have a place for it. For random bytes just the start
        // is compared, and the path is checked separately below.
        const QString expected = messages.first().arg(QDir::toNativeSeparators(path));
        if (content == QLatin1String("noise"))
            QVERIFY(shown(driver).at(1).startsWith(expected));
        else
            QCOMPARE(shown(driver).at(1), expected);
        QVERIFY(driver.last().text.contains(QDir::toNativeSeparators(path)));
        QVERIFY(f->dstQuest->value(QStringLiteral("PICTBODY")).isNull());
    } else {
        // mid(1) leaves out the file dialog, which the driver has recorded too.
        QCOMPARE(shown(driver).mid(1), messages);
    }
    // A failed attachment must not block the post: the question is stored without a picture.
    press(f->ehQuestList, "navPost");
    // Read over a connection of its own, so the check sees what was committed, and as raw bytes
    // instead of the text that rows() gives.
    auto c = m_fx.base().connect();
    fb::Query q(&c->tr, QStringLiteral("select PictFile, PictBody from Quest where SysQuestCode = 10"));
    q.execute();
    QVERIFY(q.next());
    QCOMPARE(q.value(QStringLiteral("PictFile")).toString(), pictFile);
    QCOMPARE(q.value(QStringLiteral("PictBody")).toByteArray(), pictFile.isEmpty() ? QByteArray() : bytes);
}

// Clearing empties the extension, the caption and the body together, but just in the edited row.
// The first pass cancels and must find the base untouched, the second one posts.
void TestQuest::clearPicture()
{
    TfmQuest *f = open();
    QVERIFY(f);
    QVERIFY(toQuest(f, 15));
    press(f->ehQuestList, "navEdit");
    DialogDriver driver;
    driver.pressNext(QMessageBox::Yes);
    clickCellButton(f->ehQuestList, f->dstQuest->currentRow(), QStringLiteral("PICTBODY"), 2);
    QCOMPARE(shown(driver), QStringList{QStringLiteral("Внимание!|Question|Рисунок будет удален из БД.\n"
                                                       "Восстановить его будет невозможно.\nВсе равно удалить?")});
    QVERIFY(f->dstQuest->value(QStringLiteral("PICTFILE")).isNull());
    QVERIFY(f->dstQuest->value(QStringLiteral("PICTCOMMENT")).isNull());
    QVERIFY(f->dstQuest->value(QStringLiteral("PICTBODY")).isNull());
    press(f->ehQuestList, "navCancel");
    const QString stored =
        QStringLiteral("select PictFile, PictComment, octet_length(PictBody) from Quest where SysQuestCode = 15");
    // The seed's body is three bytes, 0A0B0C, hence the length 3 next to the extension and the
    // caption.
    QCOMPARE(m_fx.rows(stored), QStringList{".png|Подпись|3"});

    // Asked again and stored this time.
    press(f->ehQuestList, "navEdit");
    driver.pressNext(QMessageBox::Yes);
    clickCellButton(f->ehQuestList, f->dstQuest->currentRow(), QStringLiteral("PICTBODY"), 2);
    press(f->ehQuestList, "navPost");
    // Three nulls, shown as empty parts between the separators.
    QCOMPARE(m_fx.rows(stored), QStringList{"||"});
}

// While the first question of an empty pair is being inserted there is no stored question yet, so
// both attach buttons answer with a message and no file dialog opens.
void TestQuest::attachWhileInsertingFirst()
{
    TfmQuest *f = open(2);
    QVERIFY(f);
    press(f->ehQuestList, "navInsert");
    DialogDriver driver;
    clickCellButton(f->ehQuestList, 0, QStringLiteral("HELPFILE"), 1);
    clickCellButton(f->ehQuestList, 0, QStringLiteral("PICTBODY"), 1);
    QCOMPARE(shown(driver), (QStringList{Info + "Выберите тестовое задание", Info + "Выберите тестовое задание"}));
}

void TestQuest::attachLink()
{
    TfmQuest *f = open();
    QVERIFY(f);
    QVERIFY(toQuest(f, 15)); // docs/a.htm#p3
    press(f->ehQuestList, "navEdit");
    DialogDriver driver;
    QString title, start;
    QStringList offered;
    // The dialog is expected to open in the folder of the present link with a.htm selected; b.htm
    // is typed in its place.
    chooseFile(driver, m_fx.libraryFile(QStringLiteral("docs/b.htm")), &title, &start, &offered);
    clickCellButton(f->ehQuestList, f->dstQuest->currentRow(), QStringLiteral("HELPFILE"), 1);
    QCOMPARE(title, QStringLiteral("Выбор документа|Файлы HTML (*.htm *.html);Все файлы (*)"));
    QCOMPARE(start, QDir::cleanPath(m_fx.libraryFile(QStringLiteral("docs"))));
    QCOMPARE(QFileInfo(offered.value(0)).fileName(), QStringLiteral("a.htm"));
    // The picker does not block: the click has returned and the window is open, so the test can
    // work with its controls directly.
    QVERIFY(fmSelectLibFile);
    QCOMPARE(fmSelectLibFile->parentWidget(), f);
    // The anchor of the old link is carried over to the new document: a.htm#p3 becomes b.htm#p3.
    QVERIFY2(fmSelectLibFile->HtmlViewer->currentLink().endsWith(QStringLiteral("docs/b.htm#p3")),
             qPrintable(fmSelectLibFile->HtmlViewer->currentLink()));

    // The picker writes "path#anchor" into the edited question, which the post stores.
    fmSelectLibFile->lbTags->setCurrentRow(0);
    fmSelectLibFile->bSelect->click();
    // The link is kept relative to the library folder and is in the edited row before the post.
    QCOMPARE(f->dstQuest->value(QStringLiteral("HELPFILE")).toString(), QStringLiteral("docs/b.htm#p1"));
    press(f->ehQuestList, "navPost");
    QCOMPARE(m_fx.rows(QStringLiteral("select HelpFile from Quest where SysQuestCode = 15")),
             QStringList{"docs/b.htm#p1"});

    // A file outside the library is refused with the folder message.
    fmSelectLibFile->close();
    // Gets rid of the first picker, so the null check after the refusal proves that no second one
    // was created.
    flushDeletes();
    press(f->ehQuestList, "navEdit");
    driver.clear();
    chooseFile(driver, m_fx.outsideFile());
    clickCellButton(f->ehQuestList, f->dstQuest->currentRow(), QStringLiteral("HELPFILE"), 1);
    // The file dialog comes first in the record and is skipped; the refusal follows once a file
    // has been chosen.
    QCOMPARE(shown(driver).mid(1), QStringList{Info + outsideLibraryText()});
    QVERIFY(!fmSelectLibFile);

    // No library set: nothing opens.
    moduleState.LibraryDir.clear();
    // After clearing, the record holds a single message, which shows that the missing folder is
    // noticed before a file dialog opens.
    driver.clear();
    clickCellButton(f->ehQuestList, f->dstQuest->currentRow(), QStringLiteral("HELPFILE"), 1);
    QCOMPARE(shown(driver), QStringList{Info + "Не задан каталог библиотеки"});
}

// Viewers opened from a question belong to the editor: its Exit button must take both along, or
// they would outlive the data they show.
void TestQuest::closingTakesTheViewers()
{
    TfmQuest *f = open();
    QVERIFY(f);
    QVERIFY(toQuest(f, 15));
    // The seed's three bytes are not a picture that can be decoded, so the viewer needs a real
    // one, written to the base as a hex literal.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    m_fx.run(QStringLiteral("update Quest set PictBody = x'%1' where SysQuestCode = 15;\ncommit;")
                 .arg(QString::fromLatin1(bytes.toHex())));
    // The base was changed past the editor. The list is read again to get the new body, and the
    // question is located once more because the buttons act on the current row.
    f->dstQuest->refresh();
    QVERIFY(toQuest(f, 15));
    DialogDriver driver;
    clickCellButton(f->ehQuestList, f->dstQuest->currentRow(), QStringLiteral("PICTBODY"), 0);
    clickCellButton(f->ehQuestList, f->dstQuest->currentRow(), QStringLiteral("HELPFILE"), 0);
    // A message here would mean that a viewer refused the file or the picture.
    QCOMPARE(driver.count(), 0);
    QVERIFY(fmViewPict && fmViewLib);
    f->bExit->click();
    flushDeletes();
    QVERIFY(!fmQuest && !fmViewPict && !fmViewLib);
}

void TestQuest::settingsKeys()
{
    TfmQuest *f = open();
    QVERIFY(f);
    // The form's entry is read after the window is closed and destroyed, so whatever it saves on
    // the way out is in the file by then.
    f->close();
    flushDeletes();
    const app::SettingsNode entry = app::UserSettings::readFormEntry(m_fx.settingsFile(), QStringLiteral("TfmQuest"));
    // The matching panel was not shown: its split is not known, so none is kept for it.
    QCOMPARE(entry.keys(), (QStringList{"Bounds", "ehTemaList", "ehDocList", "ehQuestList", "ehAnswerList",
                                        "ehAnsSequence", "ehAnsStatement", "ehAnsAssociative", "SplitterPosition1",
                                        "SplitterPosition2", "SplitterPosition3", "SplitterPosition4"}));
}

// Supplies main() with a QApplication, which the widgets need, and runs the slots of the class.
QTEST_MAIN(TestQuest)
#include "tst_quest.moc"
