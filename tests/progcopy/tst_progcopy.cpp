// The programs of one question and the copy of question sets between programs, on a real base
// through their widgets: which programs are listed and changed at, above and below the current
// level, the template clean-up, the copy by scope, and writes the base refuses.
#include "BtzFixture.h"

#include "content/Main.h"
#include "content/progcopy/ProgCopy.h"
#include "content/progcopy/QuestProg.h"
#include "content/quest/QuestSearch.h"

#include <QPushButton>
#include <QTest>

using namespace btztest;
using testsupport::DialogDriver;

namespace {

// Current level 2. Programs 1 and 2 at level 2, 3 above it, 4 below. Theme 1 links documents 1, 2,
// 3 and 4 (4 has no question), theme 2 links documents 3 and 5.
// Questions (theme.document): 1, 2: 1.1; 3 and 9 (level 1) and 4 (level 1): 1.2; 5, 7: 2.3;
// 6: 2.5; 8: 1.3. Templates 1 to 4, one per program, draw from (1, 1); template 1 also from (1, 2).
const char *const Seed = R"(
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (1, 2, 1, 'Программа 1');
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (2, 2, 2, 'Программа 2');
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (3, 3, 3, 'Новее');
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (4, 1, 4, 'Старая');
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 2, 'Тема 1');
insert into Tema (TemaCode, TemaLevel, TemaName) values (2, 2, 'Тема 2');
insert into Doc (DocCode, DocLevel, DocName) values (1, 2, 'Документ 1');
insert into Doc (DocCode, DocLevel, DocName) values (2, 2, 'Документ 2');
insert into Doc (DocCode, DocLevel, DocName) values (3, 2, 'Документ 3');
insert into Doc (DocCode, DocLevel, DocName) values (4, 2, 'Документ 4');
insert into Doc (DocCode, DocLevel, DocName) values (5, 2, 'Документ 5');
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 1, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 2, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 4, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 3, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (2, 2, 3, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (2, 2, 5, 2);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (1, 2, 1, 2, 1, 2, 1, 1, 1, 1, 1, 'Вопрос 1');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (2, 2, 1, 2, 1, 2, 1, 1, 1, 2, 1, 'Вопрос 2');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (3, 2, 1, 2, 2, 2, 1, 1, 1, 1, 1, 'Вопрос 3');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (4, 1, 1, 2, 2, 2, 1, 1, 1, 2, 1, 'Вопрос 4');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (5, 2, 2, 2, 3, 2, 1, 1, 1, 1, 1, 'Вопрос 5');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (6, 2, 2, 2, 5, 2, 1, 1, 1, 1, 1, 'Вопрос 6');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (7, 2, 2, 2, 3, 2, 1, 1, 1, 2, 1, 'Вопрос 7');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (8, 2, 1, 2, 3, 2, 1, 1, 1, 1, 1, 'Вопрос 8');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (9, 1, 1, 2, 2, 2, 1, 1, 1, 3, 1, 'Вопрос 9');
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 1, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 2, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 3, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 5, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 6, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 8, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 9, 1);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (2, 2, 1, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (3, 3, 1, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (3, 3, 7, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (4, 1, 1, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (4, 1, 3, 2);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel) values (1, 'Шаблон 1', 1, 2);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel) values (2, 'Шаблон 2', 2, 2);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel) values (3, 'Шаблон 3', 3, 3);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel) values (4, 'Шаблон 4', 4, 1);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 1, 2, 1, 2, 1, 0);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 1, 2, 2, 2, 1, 0);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (2, 1, 2, 1, 2, 1, 0);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (3, 1, 2, 1, 2, 1, 0);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (4, 1, 2, 1, 2, 1, 0);
commit;
)";

// Each entry is ProgCode|ProgLevel|SysQuestCode|SysQuestLevel, so "1|2|9|1" is program 1 of level
// 2 holding question 9 of level 1. The list repeats the QuestProg inserts of Seed and must change
// with them, because the tests compare whole tables and not single rows.
const QStringList BaseMembers{"1|2|1|2", "1|2|2|2", "1|2|3|2", "1|2|5|2", "1|2|6|2", "1|2|8|2",
                              "1|2|9|1", "2|2|1|2", "3|3|1|2", "3|3|7|2", "4|1|1|2", "4|1|3|2"};
// TaskCode|TemaCode|DocCode for the TaskList rows of Seed: template 1 draws from two documents,
// the other three from one each.
const QStringList BaseTasks{"1|1|1", "1|1|2", "2|1|1", "3|1|1", "4|1|1"};
// The order of the columns and of the sort has to match the strings in BaseMembers, since the
// comparison is made row by row.
const QString MemberRows =
    QStringLiteral("select ProgCode, ProgLevel, SysQuestCode, SysQuestLevel from QuestProg order by 1, 2, 3, 4");
// Levels and question counts are left out, so a test on this select notices rows that vanish or
// appear, not a changed QuestCnt.
const QString TaskRows = QStringLiteral("select TaskCode, TemaCode, DocCode from TaskList order by 1, 2, 3");

// The base's rows with some added and some taken away, in the order of the select.
QStringList changed(QStringList rows, const QStringList &added, const QStringList &removed)
{
    // A row that is not in the list is passed over silently. A mistyped expectation therefore
    // shows up only later, in the comparison with the base.
    for (const QString &r : removed)
        rows.removeAll(r);
    // Nothing filters out duplicates: a row that is both in the base list and in added would be
    // expected twice.
    rows += added;
    // This sorts text while the select sorts numbers. The two agree as long as the codes and
    // levels have one digit; with a code 10, "1|2|10|2" would come before "1|2|2|2" here but after
    // it in the base.
    rows.sort();
    return rows;
}

// One column of a list as text, in the order the dataset holds it, so the tests check the order as
// well as the content. An empty dataset gives "", which is why an empty side appears as nothing
// before or after the slash in " / 1,2,3".
QString codes(Dataset *ds, const char *field = "PROGCODE")
{
    return rowsOf(ds, {QLatin1String(field)}).join(QLatin1Char(','));
}

// "1" or "0" for each button, in the order given.
QString states(std::initializer_list<QPushButton *> buttons)
{
    QString out;
    // isEnabled() is also false when a parent widget is disabled, so a "0" does not tell which of
    // the two holds.
    for (QPushButton *b : buttons)
        out += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

// Refuses the third QuestProg row inserted.
const char *const RefuseThird = R"(
create sequence G_REFUSE;
create exception E_REFUSED 'Третья запись не принята';
set term ^;
create trigger QuestProg_Refuse for QuestProg before insert as
begin
  if (gen_id(G_REFUSE, 1) = 3) then exception E_REFUSED;
end^
set term ;^
commit;
)";

} // namespace

// A test puts a fresh base under the program with start(), opens a form, moves its lists with
// locate() and presses its buttons. It then compares both the tables and the lists on screen, so a
// form that writes correctly but shows stale rows fails too.
class TestProgCopy : public QObject {
    Q_OBJECT

    BtzFixture m_fx;
    // It belongs to the test object and so outlives any single form, which is why start() has to
    // empty it.
    ContentChoice m_choice; // the question-program form's

    // Has to come before either open function, which use dm and fmMain. It is called by the tests
    // themselves and not from an init() slot, so that refusedAttach and refusedCopy can add their
    // trigger, and copyTargets delete a program, before the form reads its lists.
    void start()
    {
        // Without the reset, a choice kept from an earlier data row could decide where the next
        // form starts.
        m_choice = ContentChoice();
        // The 2 is the current level Seed is built around: programs 1 and 2 are on it, 3 is above
        // and 4 below.
        m_fx.start(2, QString::fromUtf8(Seed));
        QVERIFY(m_fx.connect());
    }

    // Returns null if the window is not exposed in time, so callers check the result before
    // touching any list. The form is shown without a modal loop here, which lets the test go on
    // and drive it directly.
    TfmQuestProg *openQuestProg()
    {
        fmQuestProg = new TfmQuestProg(*dm, m_choice, fmMain);
        fmQuestProg->show();
        return QTest::qWaitForWindowExposed(fmQuestProg) ? fmQuestProg.data() : nullptr;
    }

    // The same contract as openQuestProg(): null when the window does not appear.
    TfmProgCopy *openProgCopy()
    {
        fmProgCopy = new TfmProgCopy(*dm, fmMain);
        fmProgCopy->show();
        return QTest::qWaitForWindowExposed(fmProgCopy) ? fmProgCopy.data() : nullptr;
    }

    // Moves the three lists from the outside in, and && stops at the first one that fails. The
    // theme has to come first because a document can hang under several: document 3 is linked to
    // themes 1 and 2, and question 7 is found only under 2.3. A quest of 0 stands for a document
    // without questions, where there is nothing to locate.
    static bool stand(TfmQuestProg *f, int tema, int doc, int quest)
    {
        return f->dstTema->locate(QStringLiteral("TEMACODE"), tema)
               && f->dstTemaDoc->locate(QStringLiteral("DOCCODE"), doc)
               && (quest == 0 || f->dstQuest->locate(QStringLiteral("SYSQUESTCODE"), quest));
    }

    // The order is <, <<, >, >>. So "1100" means the question can only be attached, "0011" only
    // detached, and "1111" that both lists have rows.
    static QString buttonsOf(TfmQuestProg *f) { return states({f->bAdd, f->bAddAll, f->bDel, f->bDelAll}); }

private slots:
    // Runs once for the whole class, while the base with its rows is made anew by start() in each
    // test.
    void initTestCase() { QVERIFY(m_fx.setUp()); }
    // Qt Test calls this after each data row, also after a failed one, so no row sees what another
    // has written.
    void cleanup() { m_fx.stop(); }

    // Qt Test calls a _data slot to fill the table and then the slot of the same name once for
    // each row of it. The names must match, apart from the suffix, for the two to be paired.
    void menuOpensForms_data();
    void menuOpensForms();
    void attachDetach_data();
    void attachDetach();
    void refusedAttach();
    void copyByScope_data();
    void copyByScope();
    void copyTargets_data();
    void copyTargets();
    void refusedCopy();
};

void TestProgCopy::menuOpensForms_data()
{
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("caption");
    QTest::newRow("programs of a question") << false << "Подключение/отключение программ для задания";
    QTest::newRow("copying question sets") << true << "Копирование наборов заданий между программами";
}

// The menu item opens its form modally at its size; the source panels keep half the width + 30.
void TestProgCopy::menuOpensForms()
{
    QFETCH(bool, copy);
    QFETCH(QString, caption);
    start();
    // The handler has to be in place before the menu slot is called: the form is modal, so that
    // call does not return until the form is closed.
    DialogDriver driver;
    QString title;
    QSize size, minimum;
    QList<int> widths;
    // The handler only collects values, and the comparisons come after the form is gone. A failed
    // QCOMPARE in here would leave the lambda early, skip close() and keep the modal loop running.
    driver.handleNext([&](QWidget *w) {
        title = w->windowTitle();
        // Read before the resize below, so this is the size the form opens with.
        size = w->size();
        minimum = w->minimumSize();
        w->resize(1000, 700);
        // Lets the pending resize and layout events take effect before the panels are measured. At
        // a width of 1000 half is 500, and 30 more makes the expected 530.
        QCoreApplication::processEvents();
        if (auto *f = qobject_cast<TfmProgCopy *>(w)) {
            widths = {f->pnProgFrom->width(), f->pnTemaFrom->width(), f->pnDocFrom->width()};
        } else if (auto *q = qobject_cast<TfmQuestProg *>(w)) {
            widths = {q->pnProgAdd->width()};
            // The search moves the unrestricted lists to any question.
            q->pnlFind->search(QStringLiteral("5"));
            // The question found is put into the same list as the panel width, which is why the
            // expected value for this form is {530, 5}.
            widths << q->dstQuest->value(QStringLiteral("SYSQUESTCODE")).toInt();
        }
        // Ends the modal loop, so that the menu slot called below returns.
        w->close();
    });
    copy ? fmMain->nTrainingProgCopyTaskSetClick() : fmMain->nTrainingProgEnableProgTaskClick();
    // Guards the comparisons that follow: if no form had opened, title and sizes would still be at
    // their defaults.
    QCOMPARE(driver.count(), 1);
    QCOMPARE(title, caption);
    QCOMPARE(size, QSize(1024, 768));
    QCOMPARE(minimum, QSize(800, 600));
    QCOMPARE(widths, copy ? (QList<int>{530, 530, 530}) : (QList<int>{530, 5}));
    // Runs deletions that are still waiting for the event loop. Only then can the guarded pointers
    // show that the closed form was destroyed and not merely hidden.
    flushDeletes();
    QVERIFY(copy ? fmProgCopy.isNull() : fmQuestProg.isNull());
}

// The lists are written "holding / lacking". Question 1 is also held by program 4, but that
// program is below the level and must not turn up on either side.
void TestProgCopy::attachDetach_data()
{
    QTest::addColumn<int>("tema");
    QTest::addColumn<int>("doc");
    QTest::addColumn<int>("quest");
    QTest::addColumn<QString>("listsBefore");   // holding / lacking, program codes
    QTest::addColumn<QString>("buttonsBefore"); // <, <<, >, >>
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("prog"); // the program selected for < and >
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("tasksRemoved");
    QTest::addColumn<QString>("listsAfter");
    QTest::addColumn<QString>("buttonsAfter");

    const QStringList none;
    QTest::newRow("in every listed program") << 1 << 1 << 1 << "1,2,3 / "
                                             << "0011"
                                             << "<<" << 0 << none << none << none << "1,2,3 / "
                                             << "0011";
    // Program 3 holds questions 1 and 7, and only 1 belongs to theme 1, document 1. Once it is
    // taken away, template 3 has nothing left to draw from that pair, so its row 3|1|1 goes as
    // well.
    QTest::newRow("> on a program above the level, its last of the pair")
        << 1 << 1 << 1 << "1,2,3 / "
        << "0011"
        << ">" << 3 << none << QStringList{"3|3|1|2"} << QStringList{"3|1|1"} << "1,2 / 3"
        << "1111";
    // Program 1 holds questions 1 and 2 of the pair 1.1. After 2 is detached, 1 is still there, so
    // template 1 keeps its row for the pair.
    QTest::newRow("> one of two of the pair keeps the templates")
        << 1 << 1 << 2 << "1 / 2,3"
        << "1111"
        << ">" << 1 << none << QStringList{"1|2|2|2"} << none << " / 1,2,3"
        << "1100";
    // Question 1 leaves programs 1 and 2 but not 3. Program 1 still has question 2 of the same
    // pair and keeps its template row, while program 2 has no other and loses 2|1|1. Checking one
    // program's remaining questions for both would give a wrong result here.
    QTest::newRow(">> acts on the current level only, each program cleaned")
        << 1 << 1 << 1 << "1,2,3 / "
        << "0011"
        << ">>" << 0 << none << QStringList{"1|2|1|2", "2|2|1|2"} << QStringList{"2|1|1"} << "3 / 1,2"
        << "1111";
    // The button is enabled because the holding list is not empty, yet the one program in it is
    // above the level. Pressing it is allowed and changes nothing.
    QTest::newRow(">> with only a program above the level") << 2 << 3 << 7 << "3 / 1,2"
                                                            << "1111"
                                                            << ">>" << 0 << none << none << none << "3 / 1,2"
                                                            << "1111";
    // The two levels in a row are independent: "1|2|4|1" has the program's level 2 and the
    // question's own level 1. Writing the current level into both would point at a question that
    // does not exist.
    QTest::newRow("<< a lower-level question into the current level")
        << 1 << 2 << 4 << " / 1,2,3"
        << "1100"
        << "<<" << 0 << QStringList{"1|2|4|1", "2|2|4|1"} << none << none << "1,2 / 3"
        << "1111";
    // The single command does reach a program above the level, and the row takes that program's
    // level 3, not the current 2.
    QTest::newRow("< on a program above the level") << 1 << 2 << 4 << " / 1,2,3"
                                                    << "1100"
                                                    << "<" << 3 << QStringList{"3|3|4|1"} << none << none << "3 / 1,2"
                                                    << "1111";
    // With no question there is nothing to attach, so both lists stay empty, even though programs
    // exist, and all four buttons are off.
    QTest::newRow("a document without questions") << 1 << 4 << 0 << " / "
                                                  << "0000"
                                                  << "<<" << 0 << none << none << none << " / "
                                                  << "0000";
}

// The program below the level holds questions 1 and 3 and is in neither list nor ever changed.
void TestProgCopy::attachDetach()
{
    QFETCH(int, tema);
    QFETCH(int, doc);
    QFETCH(int, quest);
    QFETCH(QString, listsBefore);
    QFETCH(QString, buttonsBefore);
    QFETCH(QString, command);
    QFETCH(int, prog);
    QFETCH(QStringList, added);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, tasksRemoved);
    QFETCH(QString, listsAfter);
    QFETCH(QString, buttonsAfter);
    start();
    TfmQuestProg *f = openQuestProg();
    QVERIFY(f);
    QVERIFY(stand(f, tema, doc, quest));
    // Reads the datasets anew at each call, so the same lambda serves before and after the click.
    auto lists = [f] { return codes(f->dstQuestProgAdd) + QStringLiteral(" / ") + codes(f->dstQuestProgDel); };
    QCOMPARE(lists(), listsBefore);
    QCOMPARE(buttonsOf(f), buttonsBefore);
    // Anything that is not one of the first three texts falls through to ">>", so a mistyped
    // command in the table would press bDelAll.
    QPushButton *button = command == QLatin1String("<")    ? f->bAdd
                          : command == QLatin1String("<<") ? f->bAddAll
                          : command == QLatin1String(">")  ? f->bDel
                                                           : f->bDelAll;
    // The program is selected in the list it will leave: the lacking one for "<", the holding one
    // for ">". The double commands take no selection and carry a 0.
    if (prog != 0)
        QVERIFY((command == QLatin1String("<") ? f->dstQuestProgDel : f->dstQuestProgAdd)
                    ->locate(QStringLiteral("PROGCODE"), prog));
    DialogDriver driver;
    // On a disabled button click() does nothing. The rows with "<<" on "0011" and on "0000" rely
    // on that and expect the base unchanged.
    button->click();
    // No answer was queued in the driver, and none should be needed: a successful change shows no
    // message.
    QCOMPARE(shown(driver), QStringList());
    // The whole table is compared, so a write to the wrong program, above all to program 4, is
    // caught as well as a missing one.
    QCOMPARE(m_fx.rows(MemberRows), changed(BaseMembers, added, removed));
    QCOMPARE(m_fx.rows(TaskRows), changed(BaseTasks, {}, tasksRemoved));
    QCOMPARE(lists(), listsAfter);
    QCOMPARE(buttonsOf(f), buttonsAfter);
    // After the change both lists stand on their first row, or on -1 when they have none.
    for (Dataset *ds : {f->dstQuestProgAdd, f->dstQuestProgDel})
        QCOMPARE(ds->currentRow(), ds->isEmpty() ? -1 : 0);
    // The browsing lists stay where they were, their counts those of questions.
    QCOMPARE(f->dstQuest->isEmpty() ? 0 : f->dstQuest->value(QStringLiteral("SYSQUESTCODE")).toInt(), quest);
    QCOMPARE(f->dstTema->value(QStringLiteral("TEMACODE")).toInt(), tema);
    // The working dataset has to be closed again once the command is done.
    QVERIFY(!dm->dstQP->isActive());
}

// An attach the base refuses in part: the message, nothing attached, the lists as the base holds them.
void TestProgCopy::refusedAttach()
{
    start();
    // The trigger counts inserts and refuses number 3. Question 4 is in no program and "<<" writes
    // to programs 1 and 2 only, which makes two inserts, so the counter must be moved on
    // beforehand for the refusal to fall within the command.
    m_fx.run(QString::fromUtf8(RefuseThird));
    // The second insert of "<<" is refused.
    m_fx.run(QStringLiteral("alter sequence G_REFUSE restart with 1;\ncommit;\n"));
    TfmQuestProg *f = openQuestProg();
    QVERIFY(f);
    QVERIFY(stand(f, 1, 2, 4));
    DialogDriver driver;
    // Queued before the click, because the message box blocks inside click() until it is answered.
    driver.pressNext(QMessageBox::Ok);
    f->bAddAll->click();
    QCOMPARE(driver.count(), 1);
    QVERIFY2(driver.last().text.contains(QStringLiteral("Третья запись не принята")), qPrintable(driver.last().text));
    // The first of the two inserts had been accepted, so an unchanged table proves that it was
    // rolled back along with the refused one.
    QCOMPARE(m_fx.rows(MemberRows), BaseMembers);
    QCOMPARE(codes(f->dstQuestProgAdd) + QStringLiteral(" / ") + codes(f->dstQuestProgDel), QStringLiteral(" / 1,2,3"));
    QCOMPARE(buttonsOf(f), QStringLiteral("1100"));
    // A transaction left open here would carry its leftovers into the next command's commit.
    QVERIFY(!dm->IBTransaction2->isActive());
    // Nothing half-done waits for a later commit.
    QVERIFY(f->dstQuestProgDel->locate(QStringLiteral("PROGCODE"), 3));
    // This insert passes: a sequence is not wound back by a rollback, so the counter is already
    // beyond 3. Program 3 was not among the two tried before, so a leftover row for program 1 or 2
    // would stand out in the comparison.
    f->bAdd->click();
    QCOMPARE(m_fx.rows(MemberRows), changed(BaseMembers, {"3|3|4|1"}, {}));
}

void TestProgCopy::copyByScope_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("scope"); // all, theme, document
    QTest::addColumn<int>("tema");
    QTest::addColumn<int>("doc");
    QTest::addColumn<QStringList>("added");

    // Program 1 holds 1, 2, 3, 5, 6, 8 and 9, program 2 only 1. Question 1 is skipped as already
    // present and the other six are added.
    QTest::newRow("all themes") << 1 << 2 << "all" << 1 << 1
                                << QStringList{"2|2|2|2", "2|2|3|2", "2|2|5|2", "2|2|6|2", "2|2|8|2", "2|2|9|1"};
    // Theme 1 covers 1, 2, 3, 8 and 9 of the source; without question 1 four rows are left.
    // Question 9 keeps its own level 1 in "2|2|9|1".
    QTest::newRow("one theme") << 1 << 2 << "theme" << 1 << 2
                               << QStringList{"2|2|2|2", "2|2|3|2", "2|2|8|2", "2|2|9|1"};
    // Document 3 is linked to both themes. Question 5 sits under 2.3 and is copied, question 8
    // under 1.3 is not, and 7 is not in the source program at all.
    QTest::newRow("a document, only under its theme") << 1 << 2 << "document" << 2 << 3 << QStringList{"2|2|5|2"};
    // Program 3 holds 1 and 7, and program 1 already has 1, so only 7 is added, under the target's
    // level 2 and not the source's 3.
    QTest::newRow("a source above the level") << 3 << 1 << "all" << 1 << 1 << QStringList{"1|2|7|2"};
}

// The rows carry the target's key and the questions' own levels; a second copy adds nothing.
void TestProgCopy::copyByScope()
{
    QFETCH(int, source);
    QFETCH(int, target);
    QFETCH(QString, scope);
    QFETCH(int, tema);
    QFETCH(int, doc);
    QFETCH(QStringList, added);
    start();
    TfmProgCopy *f = openProgCopy();
    QVERIFY(f);
    // The source is placed first because the target list depends on it: it leaves the source
    // program out. Theme and document follow, each within the choice before it.
    QVERIFY(f->dstProgFrom->locate(QStringLiteral("PROGCODE"), source));
    QVERIFY(f->dstProgTo->locate(QStringLiteral("PROGCODE"), target));
    QVERIFY(f->dstTemaFrom->locate(QStringLiteral("TEMACODE"), tema));
    QVERIFY(f->dstDocFrom->locate(QStringLiteral("DOCCODE"), doc));
    // The number of questions the target holds at the start, for instance 1 for program 2, which
    // the copy of all themes brings to 1 + 6 = 7.
    const int before = f->dstProgTo->value(QStringLiteral("QCNT")).toInt();
    // The target as the source list shows it: re-read there too, without moving that list.
    const int targetRow = f->dstProgFrom->findRow(QStringLiteral("PROGCODE"), {target});
    QVERIFY(targetRow >= 0);
    // The count is read by row and column, because moving the source list to the target would
    // change what is copied.
    const int qCnt = f->dstProgFrom->fieldIndex(QStringLiteral("QCNT"));
    QCOMPARE(f->dstProgFrom->value(targetRow, qCnt).toInt(), before);
    QPushButton *button = scope == QLatin1String("all")     ? f->bCopyAllTem
                          : scope == QLatin1String("theme") ? f->bCopyTem
                                                            : f->bCopyDoc;
    DialogDriver driver;
    // Both rounds are held to the same expectation, counted from the state before the first, so a
    // second copy that inserted duplicates or failed on them would show.
    for (int round = 0; round < 2; ++round) {
        // The target's lists on their last rows: a copy only adds, so they come back there.
        f->dstTemaTo->last();
        f->dstDocTo->last();
        // Taken anew in each round, since the lists may have grown. Program 2 starts with theme 1
        // alone and has theme 2 as well after a copy of all themes.
        const int temaTo = f->dstTemaTo->value(QStringLiteral("TEMACODE")).toInt();
        const int docTo = f->dstDocTo->value(QStringLiteral("DOCCODE")).toInt();
        button->click();
        QCOMPARE(shown(driver), QStringList());
        QCOMPARE(m_fx.rows(MemberRows), changed(BaseMembers, added, {}));
        QCOMPARE(f->dstProgTo->value(QStringLiteral("QCNT")).toInt(), before + added.size());
        QCOMPARE(f->dstProgFrom->value(targetRow, qCnt).toInt(), before + added.size());
        // Every list back on its row.
        QCOMPARE(f->dstProgFrom->value(QStringLiteral("PROGCODE")).toInt(), source);
        QCOMPARE(f->dstProgTo->value(QStringLiteral("PROGCODE")).toInt(), target);
        QCOMPARE(f->dstTemaFrom->value(QStringLiteral("TEMACODE")).toInt(), tema);
        QCOMPARE(f->dstDocFrom->value(QStringLiteral("DOCCODE")).toInt(), doc);
        QCOMPARE(f->dstTemaTo->value(QStringLiteral("TEMACODE")).toInt(), temaTo);
        QCOMPARE(f->dstDocTo->value(QStringLiteral("DOCCODE")).toInt(), docTo);
        QVERIFY(!dm->dstPQ->isActive());
    }
    // The target's lists show what it holds now.
    QVERIFY(f->dstTemaTo->locate(QStringLiteral("TEMACODE"), tema));
    // The document is looked for within the theme just found, so for 2.3 the target must show it
    // under theme 2 and not merely somewhere.
    QVERIFY(f->dstDocTo->locate(QStringLiteral("DOCCODE"), doc));
    QCOMPARE(f->dstTemaTo->value(QStringLiteral("TEMACODE")).toInt(), tema);
    QCOMPARE(f->dstDocTo->value(QStringLiteral("DOCCODE")).toInt(), doc);
    // Unlike a detach, a copy takes no questions away, so no template row may go.
    QCOMPARE(m_fx.rows(TaskRows), BaseTasks);
}

void TestProgCopy::copyTargets_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("dropSecond"); // program 2 deleted first
    QTest::addColumn<QString>("targets");
    QTest::addColumn<QString>("buttons"); // >>, > (theme), > (document)
    QTest::newRow("a program of the level") << 1 << false << "2"
                                            << "111";
    QTest::newRow("the other one") << 2 << false << "1"
                                   << "111";
    QTest::newRow("above the level") << 3 << false << "1,2"
                                     << "111";
    QTest::newRow("below the level") << 4 << false << "1,2"
                                     << "111";
    // Without program 2 only 3 and 4 are left beside the source, and neither is on the current
    // level, so the target list is empty and all three buttons are off.
    QTest::newRow("no program but the source") << 1 << true << ""
                                               << "000";
}

// Sources of any level, targets of exactly the level, never the source; no target, no copy.
void TestProgCopy::copyTargets()
{
    QFETCH(int, source);
    QFETCH(bool, dropSecond);
    QFETCH(QString, targets);
    QFETCH(QString, buttons);
    start();
    // Rows that refer to the program go first and the program itself last. This runs before the
    // form is opened, so the form never sees program 2.
    if (dropSecond)
        m_fx.run(QStringLiteral("delete from QuestProg where ProgCode = 2;\ndelete from TaskList where TaskCode = 2;\n"
                                "delete from Task where TaskCode = 2;\ndelete from Programm where ProgCode = 2;\n"
                                "commit;\n"));
    TfmProgCopy *f = openProgCopy();
    QVERIFY(f);
    QCOMPARE(codes(f->dstProgFrom), dropSecond ? QStringLiteral("1,3,4") : QStringLiteral("1,2,3,4"));
    QVERIFY(f->dstProgFrom->locate(QStringLiteral("PROGCODE"), source));
    QCOMPARE(codes(f->dstProgTo), targets);
    QCOMPARE(states({f->bCopyAllTem, f->bCopyTem, f->bCopyDoc}), buttons);
    // Read from the base instead of using BaseMembers, because with dropSecond the row 2|2|1|2 is
    // already gone.
    const QStringList before = m_fx.rows(MemberRows);
    // Calls the slot directly, since a click on a disabled button would never reach it. This way
    // the slot itself must cope with an empty target list.
    f->bCopyAllTemClick();
    if (targets.isEmpty())
        QCOMPARE(m_fx.rows(MemberRows), before);
}

// A copy the base refuses at its third row: the message, nothing copied, the lists as the base.
void TestProgCopy::refusedCopy()
{
    start();
    m_fx.run(QString::fromUtf8(RefuseThird));
    TfmProgCopy *f = openProgCopy();
    QVERIFY(f);
    QVERIFY(f->dstProgFrom->locate(QStringLiteral("PROGCODE"), 1));
    // Theme 2 is chosen so that the check at the end can tell a list that kept its place from one
    // that went back to theme 1.
    QVERIFY(f->dstTemaFrom->locate(QStringLiteral("TEMACODE"), 2));
    DialogDriver driver;
    driver.pressNext(QMessageBox::Ok);
    // Six questions would be copied from program 1 to program 2. The counter starts fresh here, so
    // two inserts are accepted and the third is refused, and those two must be undone too.
    f->bCopyAllTem->click();
    QCOMPARE(driver.count(), 1);
    QVERIFY2(driver.last().text.contains(QStringLiteral("Третья запись не принята")), qPrintable(driver.last().text));
    QCOMPARE(m_fx.rows(MemberRows), BaseMembers);
    QCOMPARE(f->dstProgTo->value(QStringLiteral("QCNT")).toInt(), 1);
    // Program 2 still shows only the theme of its single question. Theme 2 in this list would mean
    // that it displays rows the base did not keep.
    QCOMPARE(codes(f->dstTemaTo, "TEMACODE"), QStringLiteral("1"));
    QCOMPARE(f->dstTemaFrom->value(QStringLiteral("TEMACODE")).toInt(), 2);
    QVERIFY(!dm->IBTransaction2->isActive());
    QVERIFY(!dm->dstPQ->isActive());
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestProgCopy)
#include "tst_progcopy.moc"
