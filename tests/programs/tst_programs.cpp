// Training programs on a real base, driven through their widgets: how the list opens a
// program's question set, adding and removing questions by scope with the template clean-up,
// a refused add, the printout, and deleting a program with what names it.
#include "BtzFixture.h"
#include "ContentChoiceBuilder.h"
#include "ReadBack.h"

#include "content/Main.h"
#include "content/programs/ProgList.h"
#include "content/programs/ProgQuest.h"
#include "content/quest/QuestSearch.h"
#include "content/quest/ViewAllAns.h"
#include "report/Report.h"
#include "report/ReportPreview.h"
#include "report/ReportWriters.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace btztest;
using testsupport::DialogDriver;

namespace {

// Current level 2. Programs 1 and 2 at level 2, program 3 below it. Theme 1 links documents 1
// (questions 1, 2, 3), 2 (4, 5) and 3 (7); theme 2 links document 4 (6). Program 1 holds 1, 2, 3,
// 4 and 6, program 2 holds 1. Sections and chapters (razd.glava): 1: 1.1, 2: 1.2, 3: 2.1, 4 and
// 5: 1.1, 6 and 7: 1.1. Template 1 of program 1 draws from every pair, template 2 of program 2
// from (1, 1) and (1, 3).
const char *const Seed = R"(
alter sequence GN_PROGCODE restart with 10;
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (1, 2, 1, 'Программа 1');
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (2, 2, 2, 'Программа 2');
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (3, 1, 3, 'Старая');
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 2, 'Тема 1');
insert into Tema (TemaCode, TemaLevel, TemaName) values (2, 2, 'Тема 2');
insert into Doc (DocCode, DocLevel, DocName) values (1, 2, 'Документ 1');
insert into Doc (DocCode, DocLevel, DocName) values (2, 2, 'Документ 2');
insert into Doc (DocCode, DocLevel, DocName) values (3, 2, 'Документ 3');
insert into Doc (DocCode, DocLevel, DocName) values (4, 2, 'Документ 4');
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 1, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 2, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 3, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (2, 2, 4, 2);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (1, 2, 1, 2, 1, 2, 1, 1, 1, 1, 1, 'Вопрос 1');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (2, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 'Вопрос 2');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (3, 2, 1, 2, 1, 2, 2, 1, 1, 3, 1, 'Вопрос 3');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (4, 2, 1, 2, 2, 2, 1, 1, 1, 1, 1, 'Вопрос 4');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (5, 2, 1, 2, 2, 2, 1, 1, 1, 2, 1, 'Вопрос 5');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (6, 2, 2, 2, 4, 2, 1, 1, 1, 1, 1, 'Вопрос 6');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (7, 2, 1, 2, 3, 2, 1, 1, 1, 1, 1, 'Вопрос 7');
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 1, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 2, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 3, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 4, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 6, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (2, 2, 1, 2);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel) values (1, 'Шаблон 1', 1, 2);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel) values (2, 'Шаблон 2', 2, 2);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 1, 2, 1, 2, 1, 0);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 1, 2, 2, 2, 1, 0);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 1, 2, 3, 2, 1, 0);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 2, 2, 4, 2, 1, 0);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (2, 1, 2, 1, 2, 1, 0);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (2, 1, 2, 3, 2, 1, 0);
insert into QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) values (1, 'Билеты 1', 1, 2);
insert into QCard (QCardSetCode, QCardCode, QCardName) values (1, 1, 'Билет 1');
insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (1, 1, 1, 2);
insert into QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) values (2, 'Билеты 2', 2, 2);
commit;
)";

// Rows come back sorted by question code, so a result compares directly with an expected list. For
// the seed that is 1, 2, 3, 4, 6. Program 2's membership of question 1 stays out of it.
const QString ProgRows = QStringLiteral("select SysQuestCode from QuestProg where ProgCode = 1 order by SysQuestCode");
// Covers the templates of both programs, so a removal in program 1 that touched template 2 would
// show up. A row reads template|theme|document: "1|2|4" is template 1 drawing from theme 2,
// document 4.
const QString TaskRows = QStringLiteral("select TaskCode, TemaCode, DocCode from TaskList order by 1, 2, 3");

// Lines of the form's lists as "code:count" for themes and documents, codes for questions.
QString listsOf(TfmProgQuest *f)
{
    // The columns of a row are joined by "|", rows by commas, the three lists by " / ". "1|3,2|1 /
    // 1|3 / 1,2,3" reads: theme 1 with 3 questions and theme 2 with 1, then document 1 with 3,
    // then questions 1, 2 and 3. An empty list leaves its place blank, so a theme without
    // documents ends in " /  / ".
    return QStringLiteral("%1 / %2 / %3")
        .arg(rowsOf(f->dstTema, {QStringLiteral("TEMACODE"), QStringLiteral("QCNT")}).join(QLatin1Char(',')),
             rowsOf(f->dstTemaDoc, {QStringLiteral("DOCCODE"), QStringLiteral("QCNT")}).join(QLatin1Char(',')),
             rowsOf(f->dstProgQuest, {QStringLiteral("SYSQUESTCODE")}).join(QLatin1Char(',')));
}

} // namespace

// Each test calls start() for a seeded base, opens a form on it, sets the current rows, then
// clicks and compares three things: the prompts the driver recorded, the rows in the base and the
// lists on the form. A change that reaches the base but not the lists, or the other way round,
// therefore fails.
class TestPrograms : public QObject {
    Q_OBJECT

    BtzFixture m_fx;
    // Holds the exported PDF of the printout test. QTemporaryDir removes the directory with its
    // contents when the test object is destroyed.
    QTemporaryDir m_dir;
    // The forms write to this object as well as read it: listOpensSet() reads the chosen program
    // and the mode back from it.
    ContentChoice m_choice; // the list's and its set's

    // Has to run before a form is created, since the forms read their lists over the connection
    // made here.
    void start()
    {
        // The object outlives a single test, so the program and mode left by the one before are
        // dropped first.
        m_choice = ContentChoice();
        // Level 2 is what makes programs 1 and 2 changeable and leaves program 3, stored at level
        // 1, view-only.
        m_fx.start(2, QString::fromUtf8(Seed));
        QVERIFY(m_fx.connect());
    }

    // The question set of program 1 as the list's ellipsis opens it, shown without the modal loop.
    TfmProgQuest *openSet(int progCode, int progLevel, bool add)
    {
        // The choice is filled before the form is constructed from it. Edit mode 1 is what the
        // list sets for a changeable program; removeByScope() confirms with isEditable() that the
        // set accepts it.
        m_choice = testsupport::ContentChoiceBuilder().program(progCode, progLevel).editMode(1);
        // The form goes into the global pointer the program itself uses, with the main window as
        // parent, so the tests can also check through that pointer whether a set is open.
        fmProgQuest = new TfmProgQuest(*dm, m_choice, fmMain);
        fmProgQuest->show();
        // A window that never appears gives null, which the callers check before they touch the
        // form.
        if (!QTest::qWaitForWindowExposed(fmProgQuest))
            return nullptr;
        // The form starts in remove mode, so add mode is reached as a user would reach it, by
        // clicking its button. That click also reloads the lists with the questions outside the
        // program.
        if (add)
            fmProgQuest->rbAdd->click();
        return fmProgQuest;
    }

    // Makes the given theme, document and question current, which is what the scopes act on. Zero
    // for the document or question leaves that list where it stands. The order matters: documents
    // follow the current theme and questions the current document, so a lower row can be found
    // only after the upper one is current. A missing row ends the chain and gives false.
    static bool stand(TfmProgQuest *f, int tema, int doc, int quest)
    {
        return f->dstTema->locate(QStringLiteral("TEMACODE"), tema)
               && (doc == 0 || f->dstTemaDoc->locate(QStringLiteral("DOCCODE"), doc))
               && (quest == 0 || f->dstProgQuest->locate(QStringLiteral("SYSQUESTCODE"), quest));
    }

private slots:
    // Qt Test runs this once before the first test, and a failure here keeps the tests from
    // running at all.
    void initTestCase()
    {
        QVERIFY(m_fx.setUp());
        QVERIFY(m_dir.isValid());
    }
    // Qt Test calls this after each data row, also after a failed one, so the next start() does
    // not meet a base still in use.
    void cleanup() { m_fx.stop(); }

    void listOpensSet_data();
    void listOpensSet();
    void removeByScope_data();
    void removeByScope();
    void addByScope_data();
    void addByScope();
    void refusedAdd();
    void modeSwitchAndSearch();
    void printout();
    void deleteProgram();
};

// progCode is the seeded program to stand on; 0 stands for a row that has no code yet because the
// test inserts it. editable is the outcome expected of the set, not something passed to the form.
void TestPrograms::listOpensSet_data()
{
    QTest::addColumn<int>("progCode");
    QTest::addColumn<QString>("how"); // browse, edit, insert
    QTest::addColumn<bool>("editable");
    QTest::newRow("browsed") << 1 << "browse" << false;
    QTest::newRow("put into Edit") << 1 << "edit" << true;
    QTest::newRow("new after Insert") << 0 << "insert" << true;
    // Pressing Edit is not enough here: program 3 has level 1 while the current level is 2, so its
    // set must still open view-only.
    QTest::newRow("below the level, in Edit") << 3 << "edit" << false;
    QTest::newRow("new, refused by the base") << 0 << "refused" << false;
}

// The ellipsis decides the set's mode from the list row's state; a view-only set offers no change.
void TestPrograms::listOpensSet()
{
    QFETCH(int, progCode);
    QFETCH(QString, how);
    QFETCH(bool, editable);
    start();
    {
        // The menu opens the list modally with no program chosen and EditMode 1.
        DialogDriver menu;
        QString listCaption;
        menu.handleNext([&](QWidget *w) {
            listCaption = w->windowTitle();
            w->close();
        });
        // Program 5 and mode 0 are deliberately not what the command should leave behind. The
        // checks below for 0 and 1 can pass only if the command overwrites both.
        dm->choice = testsupport::ContentChoiceBuilder().program(5, 0).editMode(0);
        // Returns only after the handler has closed the modal list, so the caption is filled in by
        // the next line.
        fmMain->nTrainingProgClick();
        QCOMPARE(listCaption, QStringLiteral("Справочник программ обучения"));
        QCOMPARE(dm->choice.CurProgCode, 0);
        QCOMPARE(dm->choice.EditMode, quint8(1));
        // Lets the closed list be destroyed now, before the test puts its own list into
        // fmProgList.
        flushDeletes();
    }
    // Again starting values that differ from the result: the base has no program 7, so a code or
    // mode read later must have come from the ellipsis.
    m_choice = testsupport::ContentChoiceBuilder().program(7, 0).editMode(0);
    fmProgList = new TfmProgList(*dm, m_choice, fmMain);
    fmProgList->show();
    QVERIFY(QTest::qWaitForWindowExposed(fmProgList));
    // The list shows the data module's own dataset, so its state and current row are what the
    // ellipsis looks at.
    Dataset *ds = dm->dstProg;
    // The sequence is set back below the seeded codes, so the new program's code meets one already
    // in use and the base refuses the row as a duplicate. It has to happen before Insert, ahead of
    // any code being drawn.
    if (how == QLatin1String("refused"))
        m_fx.run(QStringLiteral("alter sequence GN_PROGCODE restart with 0;\ncommit;\n"));
    // Only the name is typed in. The code and the level are left to the program, which the stored
    // "Новая|2" confirms further down.
    if (how == QLatin1String("insert") || how == QLatin1String("refused")) {
        QTest::mouseClick(nav(fmProgList->ehProgList, "navInsert"), Qt::LeftButton);
        QCOMPARE(ds->state(), Dataset::State::Insert);
        ds->setValue(QStringLiteral("PROGNAME"), QStringLiteral("Новая"));
    } else {
        // For "browse" nothing more is pressed: the row stays in browse state, and that alone must
        // make the set view-only.
        QVERIFY(ds->locate(QStringLiteral("PROGCODE"), progCode));
        if (how == QLatin1String("edit"))
            QTest::mouseClick(nav(fmProgList->ehProgList, "navEdit"), Qt::LeftButton);
    }
    DialogDriver driver;
    QString caption;
    // The starting values matter when the handler does not meet a question set. A mode still at -1
    // means no set was opened, and search starts false because each opened set is expected to have
    // it enabled.
    bool rbAdd = true, rbDel = true, bAdd = true, bDel = true, type = true, search = false;
    int mode = -1;
    QStringList titles;
    // Runs inside the modal loop while the window is open. What the checks need is copied out
    // here, because the form is closed before bEditClick() returns.
    driver.handleNext([&](QWidget *w) {
        auto *f = qobject_cast<TfmProgQuest *>(w);
        if (f) {
            caption = f->windowTitle();
            rbAdd = f->rbAdd->isEnabled();
            rbDel = f->rbDel->isEnabled();
            // isVisibleTo() asks whether the button would show within its form, so the answer does
            // not depend on whether the form itself is on screen at that moment.
            bAdd = f->bAdd->isVisibleTo(f);
            bDel = f->bDel->isVisibleTo(f);
            type = f->lbTypeDoc->isVisibleTo(f);
            search = f->pnlFind->bFind->isEnabled();
            mode = m_choice.EditMode;
            // The program grid has its caption and count one column further right, at 3 and 4
            // instead of 2 and 3. The titles are gathered as three pairs: program, theme,
            // document.
            for (DataGrid *g : {f->ehProgList, f->ehTemaList, f->ehDocList})
                titles << g->column(g == f->ehProgList ? 3 : 2).title()
                       << g->column(g == f->ehProgList ? 4 : 3).title();
        }
        // Closes whatever window came up, the refusal's message box included; otherwise the modal
        // loop would not end and the test would hang.
        w->close();
    });
    // Blocks until the handler has closed the set or the message.
    fmProgList->bEditClick();
    QCOMPARE(driver.count(), 1);
    if (how == QLatin1String("refused")) {
        // The base's refusal in the program's words, the row still being inserted, the set not opened.
        QCOMPARE(driver.last().text,
                 QStringLiteral("Такая запись уже есть в таблице «Программы обучения»: запись не сохранена."));
        // Still the starting value, so the one window the driver met was the message and not a
        // set.
        QCOMPARE(mode, -1);
        QCOMPARE(ds->state(), Dataset::State::Insert);
        QVERIFY(fmProgQuest.isNull());
        return;
    }
    // The first value was taken while the set was open, the second is read after it closed:
    // closing the set must not change the mode.
    QCOMPARE(mode, editable ? 1 : 0);
    QCOMPARE(m_choice.EditMode, quint8(editable ? 1 : 0));
    QVERIFY(search);
    if (editable) {
        QCOMPARE(caption, QStringLiteral("Добавление/исключение заданий из программы"));
        QCOMPARE(titles, (QStringList{"Исключение заданий из программы:", "Включено заданий", "Из темы",
                                      "Включено заданий", "Из документа", "Включено заданий"}));
        // An editable set opens in remove mode. The button of the current mode is the disabled
        // one, so "add" can be clicked and "remove" cannot, and only the removing action is shown.
        QVERIFY(rbAdd && !rbDel && !bAdd && bDel && type);
    } else {
        QCOMPARE(caption, QStringLiteral("Просмотр содержимого программы"));
        QCOMPARE(titles, (QStringList{"Программа", "Заданий", "Тема", "Заданий", "Документ", "Заданий"}));
        QVERIFY(!rbAdd && !rbDel && !bAdd && !bDel && !type);
    }
    if (how == QLatin1String("insert")) {
        // The new row was stored before its set opened.
        QCOMPARE(m_fx.rows(QStringLiteral("select ProgName, ProgLevel from Programm where ProgCode = :c"),
                           {{QStringLiteral("c"), m_choice.CurProgCode}}),
                 QStringList{"Новая|2"});
    }
    // For an inserted row the code is not known beforehand, so it is compared with the one the
    // dataset received; otherwise it must be the program the test stood on.
    QCOMPARE(m_choice.CurProgCode,
             how == QLatin1String("insert") ? ds->value(QStringLiteral("PROGCODE")).toInt() : progCode);
}

// scope runs 1 question, 2 document, 3 theme, 4 section, 5 chapter. quest 0 keeps the question
// list's own position. An empty answer means that no prompt may appear. lists is in the form of
// listsOf(), and docRec is the record number expected in the document list, 0 when it is empty.
void TestPrograms::removeByScope_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("tema");
    QTest::addColumn<int>("doc");
    QTest::addColumn<int>("quest");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("templates");
    QTest::addColumn<QString>("lists");
    QTest::addColumn<int>("docRec");

    // The state before any removal. A row that expects these two lists back unchanged says that
    // the removal touched nothing of that kind.
    const QStringList all{"1", "2", "3", "4", "6"};
    const QStringList allTasks{"1|1|1", "1|1|2", "1|1|3", "1|2|4", "2|1|1", "2|1|3"};
    // Question 4 is the program's only one from document 2, as question 5 is not a member.
    // Removing it empties the pair, so template row 1|1|2 goes as well. Theme 1 drops from 4 to 3,
    // document 2 leaves the list and document 1 becomes current.
    QTest::newRow("last question of a pair")
        << 1 << 1 << 2 << 4 << QString() << QString() << QStringList{"1", "2", "3", "6"}
        << QStringList{"1|1|1", "1|1|3", "1|2|4", "2|1|1", "2|1|3"} << "1|3,2|1 / 1|3 / 1,2,3" << 1;
    // Document 1 still has questions 2 and 3 in the program, so the pair is not empty and the
    // template rows stay.
    QTest::newRow("one of three, the first")
        << 1 << 1 << 1 << 1 << QString() << QString() << QStringList{"2", "3", "4", "6"} << allTasks
        << "1|3,2|1 / 1|2,2|1 / 2,3" << 1;
    // Removes the last row of the question list, where no following row can become current; the
    // position check at the end of the test treats this case separately.
    QTest::newRow("one of three, the last")
        << 1 << 1 << 1 << 3 << QString() << QString() << QStringList{"1", "2", "4", "6"} << allTasks
        << "1|3,2|1 / 1|2,2|1 / 1,2" << 1;
    // Questions 1, 2 and 3 go, and with them template row 1|1|1. Row 1|1|3 stays although the
    // program holds no question of document 3, because a document removal cleans up its own pair
    // only. Row 2|1|1 names the same pair but belongs to program 2.
    QTest::newRow("document") << 2 << 1 << 1 << 0 << "Удалить все вопросы по документу: \nДокумент 1?"
                              << "Yes" << QStringList{"4", "6"}
                              << QStringList{"1|1|2", "1|1|3", "1|2|4", "2|1|1", "2|1|3"} << "1|1,2|1 / 2|1 / 4" << 1;
    QTest::newRow("document, the last row")
        << 2 << 1 << 2 << 0 << "Удалить все вопросы по документу: \nДокумент 2?"
        << "Yes" << QStringList{"1", "2", "3", "6"} << QStringList{"1|1|1", "1|1|3", "1|2|4", "2|1|1", "2|1|3"}
        << "1|3,2|1 / 1|3 / 1,2,3" << 1;
    QTest::newRow("document, No") << 2 << 1 << 1 << 0 << "Удалить все вопросы по документу: \nДокумент 1?"
                                  << "No" << all << allTasks << "1|4,2|1 / 1|3,2|1 / 1,2,3" << 1;
    // Unlike the document scope, this also deletes template row 1|1|3, whose document had no
    // question in the program to begin with. Theme 1 stays current with 0 questions, so the two
    // lower lists are empty and the document position is 0.
    QTest::newRow("theme, also documents without questions")
        << 3 << 1 << 1 << 0 << "Удалить все вопросы по теме: \nТема 1?"
        << "Yes" << QStringList{"6"} << QStringList{"1|2|4", "2|1|1", "2|1|3"} << "1|0,2|1 /  / " << 0;
    // Section 1 of document 1 holds questions 1 (1.1) and 2 (1.2). Question 3 lies in section 2
    // and keeps the pair filled, so template row 1|1|1 survives.
    QTest::newRow("section, another stays")
        << 4 << 1 << 1 << 2 << "Удалить все вопросы раздела: 1\nв документе: Документ 1?"
        << "Yes" << QStringList{"3", "4", "6"} << allTasks << "1|2,2|1 / 1|1,2|1 / 3" << 1;
    QTest::newRow("section, none stays") << 4 << 1 << 2 << 4
                                         << "Удалить все вопросы раздела: 1\nв документе: Документ 2?"
                                         << "Yes" << QStringList{"1", "2", "3", "6"}
                                         << QStringList{"1|1|1", "1|1|3", "1|2|4", "2|1|1", "2|1|3"}
                                         << "1|3,2|1 / 1|3 / 1,2,3" << 1;
    // The chapter is taken from question 2, which is alone in 1.2, so the other two questions of
    // the document remain.
    QTest::newRow("chapter, others stay")
        << 5 << 1 << 1 << 2 << "Удалить все вопросы главы: 2\nв документе: Документ 1?"
        << "Yes" << QStringList{"1", "3", "4", "6"} << allTasks << "1|3,2|1 / 1|2,2|1 / 1,3" << 1;
    // Question 6 is the only one of theme 2, so that theme ends with 0 and stays current: the
    // lists below it are empty while theme 1 keeps its 4.
    QTest::newRow("chapter, none stays") << 5 << 2 << 4 << 6 << "Удалить все вопросы главы: 1\nв документе: Документ 4?"
                                         << "Yes" << QStringList{"1", "2", "3", "4"}
                                         << QStringList{"1|1|1", "1|1|2", "1|1|3", "2|1|1", "2|1|3"} << "1|4,2|0 /  / "
                                         << 0;
}

// Removing by each scope: what the program and the templates hold afterwards, the question asked,
// and where the lists stand (a theme left empty stays listed with 0 until the next mode switch).
void TestPrograms::removeByScope()
{
    QFETCH(int, scope);
    QFETCH(int, tema);
    QFETCH(int, doc);
    QFETCH(int, quest);
    QFETCH(QString, confirmation);
    QFETCH(QString, answer);
    QFETCH(QStringList, members);
    QFETCH(QStringList, templates);
    QFETCH(QString, lists);
    QFETCH(int, docRec);
    start();
    TfmProgQuest *f = openSet(1, 2, false);
    QVERIFY(f);
    QVERIFY(f->isEditable());
    // The rows are set before the click because the scope takes its theme, document, section or
    // chapter from them.
    QVERIFY(stand(f, tema, doc, quest));
    f->setScope(scope);
    DialogDriver driver;
    // An answer is queued only where a prompt is expected; a single question is removed without
    // asking.
    if (!answer.isEmpty())
        driver.pressNext(answer == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No);
    f->bDel->click();
    // shown() gives each dialog as caption|icon|text, so an unexpected prompt fails here just as a
    // missing one does.
    QCOMPARE(shown(driver), confirmation.isEmpty() ? QStringList() : QStringList{"Внимание|NoIcon|" + confirmation});
    // Read from the base itself and not from the form's datasets, so the removal must have been
    // stored there.
    QCOMPARE(m_fx.rows(ProgRows), members);
    QCOMPARE(m_fx.rows(TaskRows), templates);
    QCOMPARE(listsOf(f), lists);
    // The program's own count follows, program 2's member not counted.
    QCOMPARE(f->dstProg->value(QStringLiteral("QCNT")).toInt(), int(members.size()));
    QCOMPARE(f->dstTemaDoc->recNo(), docRec);
    // Printing needs a question in the list, so the button must go off once the removal leaves the
    // list empty.
    QCOMPARE(f->bPrint->isEnabled(), !f->dstProgQuest->isEmpty());
    // Question 3 was third of 1, 2, 3, and the list now ends at record 2. In the other cases the
    // first record is current, as after removing question 1, when question 2 moves up to record 1.
    if (scope == 1 && quest == 3)
        QCOMPARE(f->dstProgQuest->recNo(), 2); // the row before the removed one
    else if (f->dstProgQuest->recordCount() > 0)
        QCOMPARE(f->dstProgQuest->recNo(), 1);
}

// The seed leaves questions 5 and 7 outside program 1, both of theme 1, so add mode starts from
// "1|2 / 2|1,3|1 / 5". Theme 2 is not listed because its single question is already a member.
void TestPrograms::addByScope_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("tema");
    QTest::addColumn<int>("doc");
    QTest::addColumn<int>("quest");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QString>("lists");

    // With 5 added, document 2 has nothing left to offer and drops out. Document 3 becomes current
    // with question 7.
    QTest::newRow("question") << 1 << 1 << 2 << 5 << QString() << QStringList{"1", "2", "3", "4", "5", "6"}
                              << "1|1 / 3|1 / 7";
    QTest::newRow("document") << 2 << 1 << 3 << 0 << "Добавить все вопросы по документу: \nДокумент 3?"
                              << QStringList{"1", "2", "3", "4", "6", "7"} << "1|1 / 2|1 / 5";
    QTest::newRow("theme") << 3 << 1 << 2 << 0 << "Добавить все вопросы по теме: \nТема 1?"
                           << QStringList{"1", "2", "3", "4", "5", "6", "7"} << "1|0 /  / ";
    // Section 1 of document 2 holds questions 4 and 5, and 4 is already a member. The expected
    // members name it once, so the bulk add has to pass over what the program holds.
    QTest::newRow("section") << 4 << 1 << 2 << 5 << "Добавить все вопросы раздела: 1\nв документе: Документ 2?"
                             << QStringList{"1", "2", "3", "4", "5", "6"} << "1|1 / 3|1 / 7";
    QTest::newRow("chapter") << 5 << 1 << 3 << 7 << "Добавить все вопросы главы: 1\nв документе: Документ 3?"
                             << QStringList{"1", "2", "3", "4", "6", "7"} << "1|1 / 2|1 / 5";
}

// Adding by each scope in add mode, where the lists show what the program does not hold yet.
void TestPrograms::addByScope()
{
    QFETCH(int, scope);
    QFETCH(int, tema);
    QFETCH(int, doc);
    QFETCH(int, quest);
    QFETCH(QString, confirmation);
    QFETCH(QStringList, members);
    QFETCH(QString, lists);
    start();
    TfmProgQuest *f = openSet(1, 2, true);
    QVERIFY(f);
    QVERIFY(f->isAddMode());
    // Done after the switch to add mode, as that loads other lists: question 5 can be found only
    // there.
    QVERIFY(stand(f, tema, doc, quest));
    f->setScope(scope);
    DialogDriver driver;
    if (!confirmation.isEmpty())
        driver.pressNext(QMessageBox::Yes);
    f->bAdd->click();
    QCOMPARE(shown(driver), confirmation.isEmpty() ? QStringList() : QStringList{"Внимание|NoIcon|" + confirmation});
    QCOMPARE(m_fx.rows(ProgRows), members);
    QCOMPARE(listsOf(f), lists);
    // Of the base's 7 questions, those the program does not hold yet.
    QCOMPARE(f->dstProg->value(QStringLiteral("QCNT")).toInt(), 7 - int(members.size()));
    // Adding questions leaves the templates alone; the six rows are those of the seed.
    QCOMPARE(m_fx.rows(TaskRows).size(), 6);

    if (scope == 3) {
        // The theme stays listed with 0: adding it again asks and inserts nothing.
        driver.clear();
        // The driver was cleared first, so the count below is of this second prompt alone.
        driver.pressNext(QMessageBox::Yes);
        f->bAdd->click();
        QCOMPARE(driver.count(), 1);
        QCOMPARE(m_fx.rows(ProgRows), members);
        // With no question listed, a section asks with an empty number and adds nothing.
        f->setScope(4);
        // Theme 1 is now without documents and questions, so there is no current row to take a
        // section number or document name from.
        driver.clear();
        driver.pressNext(QMessageBox::Yes);
        f->bAdd->click();
        QCOMPARE(shown(driver), QStringList{"Внимание|NoIcon|Добавить все вопросы раздела: \nв документе: ?"});
        QCOMPARE(m_fx.rows(ProgRows), members);
    }
}

// A bulk add the base refuses part of: the engine's message, nothing added, the lists as the base.
void TestPrograms::refusedAdd()
{
    start();
    // The trigger refuses question 7 alone. Adding theme 1 covers 5 and 7, so one acceptable row
    // and one refused row meet in the same operation. "set term" changes the statement end,
    // because the trigger's body contains semicolons of its own.
    m_fx.run(QStringLiteral("create exception E_REFUSED 'Задание не принято';\nset term ^;\n"
                            "create trigger QuestProg_Refuse for QuestProg before insert as\n"
                            "begin\n  if (new.SysQuestCode = 7) then exception E_REFUSED;\nend^\n"
                            "set term ;^\ncommit;\n"));
    TfmProgQuest *f = openSet(1, 2, true);
    QVERIFY(f);
    QVERIFY(stand(f, 1, 2, 0));
    f->setScope(3);
    DialogDriver driver;
    // Two dialogs in a row: the scope's question, then the error message, each needing its own
    // queued answer.
    driver.pressNext(QMessageBox::Yes);
    driver.pressNext(QMessageBox::Ok);
    f->bAdd->click();
    QCOMPARE(driver.count(), 2);
    // Only the exception's text is looked for, since the engine may surround it with other text.
    QVERIFY2(driver.last().text.contains(QStringLiteral("Задание не принято")), qPrintable(driver.last().text));
    QCOMPARE(driver.last().caption, QStringLiteral("Ошибка"));
    // Question 5 would have been accepted by itself, so its absence shows that the add is undone
    // as a whole.
    QCOMPARE(m_fx.rows(ProgRows), (QStringList{"1", "2", "3", "4", "6"}));
    QCOMPARE(listsOf(f), QStringLiteral("1|2 / 2|1,3|1 / 5"));
    // Either the transaction has ended or the dataset holds no cached changes: one of the two is
    // enough to keep a remainder from being written later.
    QVERIFY(!dm->IBTransaction2->isActive() || !dm->dstPQ->updatesPending());
    // Nothing half-done waits for a later commit.
    f->rbDel->click();
    f->setScope(1);
    // An unrelated removal follows, which stores its own change. Had the insert of question 5 been
    // left waiting, it would go in along with it and appear among the members below.
    QVERIFY(stand(f, 2, 4, 6));
    f->bDel->click();
    QCOMPARE(m_fx.rows(ProgRows), (QStringList{"1", "2", "3", "4"}));
}

// A switch keeps theme and document where still listed and clears the search; the search of add
// mode finds only questions outside the program.
void TestPrograms::modeSwitchAndSearch()
{
    start();
    TfmProgQuest *f = openSet(1, 2, false);
    QVERIFY(f);
    // Document 2 is listed in both modes, with question 4 inside the program and question 5
    // outside it, so the position can survive the switch.
    QVERIFY(stand(f, 1, 2, 0));
    f->pnlFind->search(QStringLiteral("Вопрос"));
    // Five hits are the program's five members: the search covers the whole set, although the
    // current document lists just question 4.
    QCOMPARE(f->pnlFind->lbFoundCnt->text(), QStringLiteral("1 из 5"));
    f->rbAdd->click();
    QVERIFY(!f->rbAdd->isEnabled());
    QVERIFY(f->rbDel->isEnabled());
    QVERIFY(f->bAdd->isVisible());
    QVERIFY(!f->bDel->isVisible());
    QCOMPARE(f->pnlFind->lbFoundCnt->text(), QString());
    QCOMPARE(f->dstTema->value(QStringLiteral("TEMACODE")).toInt(), 1);
    QCOMPARE(f->dstTemaDoc->value(QStringLiteral("DOCCODE")).toInt(), 2);
    QCOMPARE(f->ehProgList->column(3).title(), QStringLiteral("Добавление заданий в программу:"));
    QCOMPARE(f->ehDocList->column(3).title(), QStringLiteral("Не включено заданий"));
    f->pnlFind->search(QStringLiteral("Вопрос"));
    // The same word now finds questions 5 and 7, the two outside the program.
    QCOMPARE(f->pnlFind->lbFoundCnt->text(), QStringLiteral("1 из 2"));
    QCOMPARE(f->pnlFind->dstFind->value(QStringLiteral("SYSQUESTCODE")).toInt(), 5);
    // The hit also becomes current in the form's own question list, not just in the search
    // results.
    QCOMPARE(f->dstProgQuest->value(QStringLiteral("SYSQUESTCODE")).toInt(), 5);
}

// The printout of the question list in each mode.
void TestPrograms::printout()
{
    start();
    TfmProgQuest *f = openSet(1, 2, false);
    QVERIFY(f);
    QVERIFY(stand(f, 1, 1, 0));
    QVERIFY(f->bPrint->isEnabled());
    // Remove mode comes first because the form opens in it. For add mode the position moves to
    // document 2, since document 1 has no question outside the program and would not be listed.
    for (bool add : {false, true}) {
        if (add) {
            f->rbAdd->click();
            QVERIFY(stand(f, 1, 2, 0));
        }
        // The report is built directly, without the preview, so its text can be checked from an
        // exported file. Both passes write to the same file name.
        auto r = f->Rep1();
        QVERIFY(r);
        const QString file = m_dir.filePath(QStringLiteral("rep1.pdf"));
        QVERIFY(report::exportTo(*r, report::Format::Pdf, file));
        // The lines are joined and passed through words(), and so is the expected text, so where
        // the page wraps a line does not affect the comparison.
        const QString text = readback::words(readback::lines(readback::pdfText(file, true)).join(QLatin1Char(' ')));
        const QString expected =
            add ? QStringLiteral("Список тестовых заданий, не входящих в программу: Программа 1 по теме: Тема 1 "
                                 "по документу: Документ 2 Разд: 1 Глава: 1 Пар.: 1 Вопр.: 2 Ур: 2 Код: 5 Вопрос 5")
                : QStringLiteral("Список тестовых заданий, входящих в программу: Программа 1 по теме: Тема 1 "
                                 "по документу: Документ 1 Разд: 1 Глава: 1 Пар.: 1 Вопр.: 1 Ур: 2 Код: 1 Вопрос 1 "
                                 "Разд: 1 Глава: 2 Пар.: 1 Вопр.: 2 Ур: 2 Код: 2 Вопрос 2 "
                                 "Разд: 2 Глава: 1 Пар.: 1 Вопр.: 3 Ур: 2 Код: 3 Вопрос 3");
        QCOMPARE(text, readback::words(expected));
    }

    // "Все ответы" is unticked for the printout, and its viewer closes with it.
    f->cbAllAnsQuest->click();
    QVERIFY(!fmViewAllAns.isNull());
    DialogDriver driver;
    bool preview = false;
    // The preview has its own modal loop, so the handler notes its type and closes it; only then
    // does the click on the print button return.
    driver.handleNext([&](QWidget *w) {
        preview = qobject_cast<report::ReportPreview *>(w) != nullptr;
        w->close();
    });
    f->bPrint->click();
    QVERIFY(preview);
    QVERIFY(!f->cbAllAnsQuest->isChecked());
    QVERIFY(fmViewAllAns.isNull());
}

// Deleting a program takes its memberships, templates and ticket sets; other programs keep theirs.
void TestPrograms::deleteProgram()
{
    start();
    fmProgList = new TfmProgList(*dm, m_choice, fmMain);
    fmProgList->show();
    QVERIFY(QTest::qWaitForWindowExposed(fmProgList));
    QVERIFY(dm->dstProg->locate(QStringLiteral("PROGCODE"), 1));
    {
        // The counts stay as read while the list is open.
        TfmProgQuest *f = openSet(1, 2, false);
        // Question 6 is removed so that the base and the open list disagree: four members stored,
        // five still shown.
        QVERIFY(f && stand(f, 2, 4, 6));
        f->setScope(1);
        f->bDel->click();
        f->close();
        flushDeletes();
        QCOMPARE(m_fx.rows(ProgRows).size(), 4);
        QCOMPARE(dm->dstProg->value(QStringLiteral("QCNT")).toInt(), 5);
    }
    DialogDriver driver;
    // A single confirmation covers the program and everything that goes with it; the count below
    // would show a second one.
    driver.pressNext(QMessageBox::Yes);
    QTest::mouseClick(nav(fmProgList->ehProgList, "navDelete"), Qt::LeftButton);
    QCOMPARE(driver.count(), 1);
    QCOMPARE(m_fx.rows(QStringLiteral("select ProgCode from Programm order by 1")), (QStringList{"2", "3"}));
    // Program 2 also holds question 1, so this row shows that the deletion goes by program and not
    // by question.
    QCOMPARE(m_fx.rows(QStringLiteral("select ProgCode, SysQuestCode from QuestProg")), QStringList{"2|1"});
    QCOMPARE(m_fx.rows(QStringLiteral("select TaskCode from Task")), QStringList{"2"});
    QCOMPARE(m_fx.rows(TaskRows), (QStringList{"2|1|1", "2|1|3"}));
    QCOMPARE(m_fx.rows(QStringLiteral("select QCardSetCode from QCardSet")), QStringList{"2"});
    // Set 1 had the seed's only ticket and the only question on a ticket. Set 2 remains but is
    // empty, so both tables must end up empty.
    QCOMPARE(m_fx.rows(QStringLiteral("select count(*) from QCard")), QStringList{"0"});
    QCOMPARE(m_fx.rows(QStringLiteral("select count(*) from QCardList")), QStringList{"0"});
    // A lower-level program is locked in the list.
    const int old = dm->dstProg->findRow(QStringLiteral("PROGCODE"), {3});
    // The row is looked up by code, since its place in the list depends on what was deleted and
    // how the list is sorted.
    QVERIFY(fmProgList->ehProgList->isRowLocked(old));
}

// QTEST_MAIN supplies main() and the application object the widgets need. The moc include after it
// is required because a Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestPrograms)
#include "tst_programs.moc"
