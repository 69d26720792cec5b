// Ticket sets on a real base, driven through their widgets: the set list and how it opens the
// composer, numbering, renumbering and deleting tickets, adding and removing questions, the
// browser and search limited to the set's program, view mode, the viewer, and the printout.
#include "BtzFixture.h"
#include "ContentChoiceBuilder.h"
#include "ProgramLists.h"
#include "ReadBack.h"

#include "app/UserSettings.h"
#include "content/Main.h"
#include "content/quest/QuestSearch.h"
#include "content/quest/ViewAllAns.h"
#include "content/tickets/QCard.h"
#include "content/tickets/QCardSet.h"
#include "report/Report.h"
#include "report/ReportPreview.h"
#include "report/ReportWriters.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace btztest;
using testsupport::ContentChoiceBuilder;
using testsupport::DialogDriver;

namespace {

// Current level 2. Program 1 holds questions 1 to 5 (5 is of level 1), program 2 none. Theme 1
// links documents 1 (questions 1, 2, 5) and 2 (3); theme 2 document 3 (4); theme 3 document 3
// (6, not in program 1). Set 1 of program 1 has tickets 1 (questions 4, 1, 3), 2 (none) and 5
// (2); set 2 of program 1 has none; set 3 belongs to program 2.
const char *const Seed = R"(
alter sequence GN_QCARDSET restart with 10;
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (1, 2, 1, 'Программа 1');
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (2, 2, 2, 'Пустая');
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 2, 'Тема 1');
insert into Tema (TemaCode, TemaLevel, TemaName) values (2, 2, 'Тема 2');
insert into Tema (TemaCode, TemaLevel, TemaName) values (3, 2, 'Тема 3');
insert into Doc (DocCode, DocLevel, DocName) values (1, 2, 'Документ 1');
insert into Doc (DocCode, DocLevel, DocName) values (2, 2, 'Документ 2');
insert into Doc (DocCode, DocLevel, DocName) values (3, 2, 'Документ 3');
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 1, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 2, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (2, 2, 3, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (3, 2, 3, 2);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (1, 2, 1, 2, 1, 2, 1, 1, 1, 1, 1, 'Вопрос один');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (2, 2, 1, 2, 1, 2, 1, 1, 2, 2, 1, 'Вопрос два');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (3, 2, 1, 2, 2, 2, 2, 1, 1, 3, 1, 'Вопрос три');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (4, 2, 2, 2, 3, 2, 3, 2, 1, 4, 1, 'Вопрос четыре');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (5, 1, 1, 2, 1, 2, 1, 1, 3, 5, 1, 'Вопрос пять');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (6, 2, 3, 2, 3, 2, 1, 1, 1, 6, 1, 'Вопрос шесть');
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 1, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 2, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 3, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 4, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 5, 1);
insert into QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) values (1, 'Комплект А', 1, 2);
insert into QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) values (2, 'Пустой', 1, 2);
insert into QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) values (3, 'Чужой', 2, 2);
insert into QCard (QCardSetCode, QCardCode) values (1, 1);
insert into QCard (QCardSetCode, QCardCode) values (1, 2);
insert into QCard (QCardSetCode, QCardCode) values (1, 5);
insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (1, 1, 4, 2);
insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (1, 1, 1, 2);
insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (1, 1, 3, 2);
insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (1, 5, 2, 2);
commit;
)";

// Gives "ticket|number of questions" for the set put in place of %1. The count is a subquery and
// not a join, so a ticket without questions still appears: set 1 of the seed reads 1|3, 2|0, 5|1.
const QString TicketRows =
    QStringLiteral("select QCardCode, (select count(*) from QCardList l where l.QCardSetCode = c.QCardSetCode"
                   " and l.QCardCode = c.QCardCode) from QCard c where QCardSetCode = %1 order by QCardCode");
// Fixed to set 1 and sorted by ticket, question and level, so an expected list does not depend on
// the order in which the questions were added. The seed gives 1|1|2, 1|3|2, 1|4|2 and 5|2|2.
const QString QuestionRows = QStringLiteral(
    "select QCardCode, SysQuestCode, SysQuestLevel from QCardList where QCardSetCode = 1 order by 1, 2, 3");

// One column of an open dataset in its current row order, which lets the same helper check both
// contents and sorting. The default field suits ticket datasets; for the questions of a ticket,
// SYSQUESTCODE is passed.
QStringList codes(Dataset *ds, const char *field = "QCARDCODE")
{
    return rowsOf(ds, {QLatin1String(field)});
}

} // namespace

// Each test calls start() itself instead of relying on an init() slot, because some of them add a
// refusing trigger between the seeding and the opening of a form. cleanup() then stops the
// fixture, so no test sees rows, triggers or cursors left by another.
class TestTickets : public QObject {
    Q_OBJECT

    BtzFixture m_fx;
    // Takes the PDF, RTF and HTML files of the printout tests; the directory goes away with the
    // test object.
    QTemporaryDir m_dir;
    ContentChoice m_choice; // the list's, which it hands to the composer

    // Resets the shared choice before any form refers to it, so codes and the edit mode set by an
    // earlier test cannot leak into this one, then seeds the base and connects. A trigger that is
    // to refuse only the test's own rows must be created after this call, or it would be there for
    // the seed's inserts as well.
    void start()
    {
        m_choice = ContentChoice();
        m_fx.start(2, QString::fromUtf8(Seed));
        QVERIFY(m_fx.connect());
    }

    // The set list as the menu opens it, without the modal loop, on the set given.
    TfmQCardSet *openList(int progCode, int setCode)
    {
        return openProgramList(fmQCardSet, m_choice, &TfmQCardSet::dstQCardSet, QStringLiteral("QCARDSETCODE"),
                               progCode, setCode);
    }

    // The composer as the list's ellipsis opens it, shown without the modal loop.
    TfmQCard *openCard(int setCode, bool edit)
    {
        // Set 3 is the one seeded under program 2, so the list has to stand on that program to
        // find it; sets 1 and 2 are under program 1.
        TfmQCardSet *list = openList(setCode == 3 ? 2 : 1, setCode);
        if (!list)
            return nullptr;
        Dataset *ds = list->dstQCardSet;
        // The composer works from this choice, so it is filled before makeCard(). Program code and
        // level come from the set's own row: for set 1 they are 1 and 2.
        m_choice =
            ContentChoiceBuilder()
                .ticketSet(setCode)
                .program(ds->value(QStringLiteral("PROGCODE")).toInt(), ds->value(QStringLiteral("PROGLEVEL")).toInt())
                .editMode(edit ? 1 : 0);
        // Kept in the global pointer, since tests check that pointer to learn whether a composer
        // exists.
        fmQCard = list->makeCard();
        fmQCard->show();
        // A window that does not appear in time gives nullptr, which callers turn into a failure
        // with QVERIFY(f) before they touch any widget.
        if (!QTest::qWaitForWindowExposed(fmQCard))
            return nullptr;
        return fmQCard;
    }

    // Moves the browser from theme to document to question. The order matters because the
    // documents listed depend on the current theme and the questions on the current document. The
    // first step that finds nothing ends the chain and gives false, so a caller never goes on with
    // a half-placed browser unnoticed.
    static bool browse(TfmQCard *f, int tema, int doc, int quest)
    {
        return f->dstTema->locate(QStringLiteral("TEMACODE"), tema)
               && f->dstTemaDoc->locate(QStringLiteral("DOCCODE"), doc)
               && f->dstQuest->locate(QStringLiteral("SYSQUESTCODE"), quest);
    }

private slots:
    // Runs once before all tests and prepares what they share; the seeding is repeated per test in
    // start().
    void initTestCase()
    {
        QVERIFY(m_fx.setUp());
        QVERIFY(m_dir.isValid());
    }
    // Qt Test calls this after each test function and each data row, also when the test has
    // failed.
    void cleanup() { m_fx.stop(); }

    // Qt Test runs these slots in the order of declaration and pairs a test with its rows through
    // the _data suffix, so the two names must be changed together.
    void newSetTakesProgram();
    void listOpensComposer_data();
    void listOpensComposer();
    void newTicket_data();
    void newTicket();
    void renumber_data();
    void renumber();
    void deleteTicket_data();
    void deleteTicket();
    void addQuestion_data();
    void addQuestion();
    void sortKeepsQuestion();
    void refusedSetOpensNothing();
    void reduceQuestion();
    void browserAndSearch();
    void viewMode();
    void viewerFollowsBrowser();
    void printout();
    void printoutExports();
    void printNothing();
};

// A new set takes the current program and the next generator value before it is posted; a
// cancelled one leaves a gap.
void TestTickets::newSetTakesProgram()
{
    start();
    // Program 2 with set code 0: no particular set is asked for, as the test only inserts.
    TfmQCardSet *list = openList(2, 0);
    QVERIFY(list);
    Dataset *ds = list->dstQCardSet;
    QTest::mouseClick(nav(list->ehQCardSet, "navInsert"), Qt::LeftButton);
    // The row is not posted yet, but its key and program are already filled. The seed restarts the
    // generator with 10, so the first value handed out is 11.
    QCOMPARE(
        rowsOf(ds, {QStringLiteral("QCARDSETCODE"), QStringLiteral("PROGCODE"), QStringLiteral("PROGLEVEL")}).last(),
        QStringLiteral("11|2|2"));
    // Cancelling drops the row but not the generator value 11, so the second insert takes 12,
    // which is the number found in the base below.
    QTest::mouseClick(nav(list->ehQCardSet, "navCancel"), Qt::LeftButton);
    QTest::mouseClick(nav(list->ehQCardSet, "navInsert"), Qt::LeftButton);
    ds->setValue(QStringLiteral("QCARDSETNAME"), QStringLiteral("Новый"));
    QTest::mouseClick(nav(list->ehQCardSet, "navPost"), Qt::LeftButton);
    QCOMPARE(m_fx.rows(QStringLiteral("select QCardSetCode, QCardSetName, ProgCode, ProgLevel from QCardSet"
                                      " where ProgCode = 2 order by 1")),
             (QStringList{QStringLiteral("3|Чужой|2|2"), QStringLiteral("12|Новый|2|2")}));
}

// The step is the object name of the navigator button pressed before the composer is opened; the
// row without one presses nothing.
void TestTickets::listOpensComposer_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("changing");
    QTest::newRow("browsed row") << QString() << false;
    QTest::newRow("after Edit") << QStringLiteral("navEdit") << true;
    QTest::newRow("after Insert") << QStringLiteral("navInsert") << true;
}

// A browsed set opens the composer for viewing; after Edit or Insert for changing, an inserted
// row stored first. Tickets added there do not refresh the list's "Билетов".
void TestTickets::listOpensComposer()
{
    QFETCH(QString, step);
    QFETCH(bool, changing);
    start();
    TfmQCardSet *list = openList(1, 1);
    QVERIFY(list);
    Dataset *ds = list->dstQCardSet;
    // Edit or Insert leaves the row in editing, and that state is what makes the composer open for
    // changing.
    if (!step.isEmpty())
        QTest::mouseClick(nav(list->ehQCardSet, step.toLatin1().constData()), Qt::LeftButton);
    const bool inserting = step == QLatin1String("navInsert");
    if (inserting)
        ds->setValue(QStringLiteral("QCARDSETNAME"), QStringLiteral("Новый"));
    // Read before the click. An inserted row has its code from the moment of insertion, so the
    // queries below can find it by that code once it is stored.
    const int code = ds->value(QStringLiteral("QCARDSETCODE")).toInt();
    // Remembered to show afterwards that the list keeps its old count. After Edit the base ends
    // with 4 tickets while the list still shows 3.
    const int count = ds->value(QStringLiteral("QCNT")).toInt();

    DialogDriver driver;
    QString caption, header;
    QStringList storedFirst, tickets;
    // The starting values are the opposite of what a browsed row expects, so that row cannot pass
    // on values the handler never read.
    bool add = true, readOnly = false;
    // The composer runs in a modal loop inside the click below, so whatever is to be checked on it
    // has to be collected here, while it is open.
    driver.handleNext([&](QWidget *w) {
        auto *card = qobject_cast<TfmQCard *>(w);
        // Some other window, such as an error message, is closed so that the test does not hang;
        // the caption and header stay empty and the comparisons below fail.
        if (!card) {
            w->close();
            return;
        }
        caption = w->windowTitle();
        header = card->edProg->text() + QLatin1Char('/') + card->edCardSet->text();
        // Queried from the base while the composer is still open, which shows that an inserted set
        // was stored before the composer appeared and not when it closed.
        storedFirst = m_fx.rows(QStringLiteral("select QCardSetName from QCardSet where QCardSetCode = %1").arg(code));
        tickets = codes(card->dstQCard);
        readOnly = card->ehQCard->isReadOnly();
        // Must be read before the new ticket is inserted two lines further on: a new set has no
        // ticket at this point, and that is why adding is expected to be disabled.
        add = card->bAdd->isEnabled();
        if (changing) // a new ticket, stored at once
            QTest::mouseClick(nav(card->ehQCard, "navInsert"), Qt::LeftButton);
        // Ends the modal loop, which lets the click on the list return.
        card->bExit->click();
    });
    clickCellButton(list->ehQCardSet, ds->currentRow(), QStringLiteral("QCARDSETNAME"));

    QCOMPARE(driver.count(), 1);
    QCOMPARE(caption, changing ? QStringLiteral("Формирование билетов") : QStringLiteral("Просмотр комплекта билетов"));
    QCOMPARE(header,
             QStringLiteral("Программа 1/") + (inserting ? QStringLiteral("Новый") : QStringLiteral("Комплект А")));
    QCOMPARE(storedFirst, QStringList{inserting ? QStringLiteral("Новый") : QStringLiteral("Комплект А")});
    QCOMPARE(tickets, inserting ? QStringList() : (QStringList{"1", "2", "5"}));
    QCOMPARE(readOnly, !changing);
    QCOMPARE(add, changing && !inserting); // a new set has no ticket yet
    QCOMPARE(m_choice.EditMode, quint8(changing ? 1 : 0));
    QCOMPARE(ds->value(QStringLiteral("QCNT")).toInt(), count);
    // Tickets of the set at the end: 3 + 0 for the browsed row, 3 + 1 after Edit, 0 + 1 after
    // Insert.
    QCOMPARE(m_fx.rows(QStringLiteral("select count(*) from QCard where QCardSetCode = %1").arg(code)),
             QStringList{QString::number((inserting ? 0 : 3) + (changing ? 1 : 0))});
}

// The stored rows have the "ticket|number of questions" form of TicketRows. The gap between 2 and
// 5 in set 1 shows that free numbers in between are not reused.
void TestTickets::newTicket_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("empty set gives 1") << 2 << QStringList{"1|0"};
    QTest::newRow("1, 2, 5 give 6") << 1 << QStringList{"1|3", "2|0", "5|1", "6|0"};
}

// A new ticket takes the largest number + 1 and is in the base as soon as it is appended.
void TestTickets::newTicket()
{
    QFETCH(int, set);
    QFETCH(QStringList, stored);
    start();
    TfmQCard *f = openCard(set, true);
    QVERIFY(f);
    DialogDriver driver;
    QTest::mouseClick(nav(f->ehQCard, "navInsert"), Qt::LeftButton);
    // No dialog may appear: the number is assigned and the row posted by the insert alone, so the
    // dataset is out of editing in the next check.
    QCOMPARE(driver.count(), 0);
    QVERIFY(!f->dstQCard->isEditing());
    // The last expected row is the new ticket, because the rows are sorted by number and it takes
    // the largest. "6|0" cut at the bar gives "6".
    QCOMPARE(f->dstQCard->value(QStringLiteral("QCARDCODE")).toString(), stored.last().section(QLatin1Char('|'), 0, 0));
    QCOMPARE(m_fx.rows(TicketRows.arg(set)), stored);
}

void TestTickets::renumber_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("stored");
    // Written as caption, icon and text joined by bars, the form in which shown() lists the
    // messages a test has met.
    const QString taken = QStringLiteral("Внимание|Information|Билет с кодом 2 уже существует\n"
                                         "Автоматически устанавливается доступный код.");
    // The 1 after the new number 7 is the question that ticket 5 had, so the question rows have
    // followed the renumbering.
    QTest::newRow("to a free number") << 5 << 7 << QStringList() << QStringList{"1|3", "2|0", "7|1"};
    // Number 2 is taken and the largest number in the set is 5, so the ticket gets 6 and not its
    // old number back.
    QTest::newRow("to a taken number") << 5 << 2 << QStringList{taken} << QStringList{"1|3", "2|0", "6|1"};
    // The ticket keeps its own number and only its name changes; it must not be reported as a
    // clash with itself.
    QTest::newRow("unchanged, no check") << 2 << 2 << QStringList() << QStringList{"1|3", "2|0", "5|1"};
}

// Renumbering keeps a free number, replaces a taken one by the largest + 1; the ticket's
// questions go with it.
void TestTickets::renumber()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, stored);
    start();
    TfmQCard *f = openCard(1, true);
    QVERIFY(f);
    QVERIFY(f->dstQCard->locate(QStringLiteral("QCARDCODE"), from));
    DialogDriver driver;
    QTest::mouseClick(nav(f->ehQCard, "navEdit"), Qt::LeftButton);
    f->dstQCard->setValue(QStringLiteral("QCARDCODE"), to);
    // The name is changed in each case, so the post has something to store even when the number
    // stays the same.
    f->dstQCard->setValue(QStringLiteral("QCARDNAME"), QStringLiteral("имя"));
    QTest::mouseClick(nav(f->ehQCard, "navPost"), Qt::LeftButton);
    QCOMPARE(shown(driver), messages);
    QVERIFY(!f->dstQCard->isEditing());
    QCOMPARE(m_fx.rows(TicketRows.arg(1)), stored);
    // The grid's dataset must agree with the base row by row, including the question counts,
    // without the form being opened again.
    QCOMPARE(rowsOf(f->dstQCard, {QStringLiteral("QCARDCODE"), QStringLiteral("QCNT")}), stored);
}

// The last column is the ticket that is current afterwards. Deleting the first moves to the
// following one, 2; deleting 2 from 1, 2, 5 moves back to 1.
void TestTickets::deleteTicket_data()
{
    QTest::addColumn<int>("ticket");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("current");
    QTest::newRow("No keeps it") << 1 << QStringLiteral("No") << QStringList{"1", "2", "5"} << 1;
    QTest::newRow("Yes on the first") << 1 << QStringLiteral("Yes") << QStringList{"2", "5"} << 2;
    QTest::newRow("Yes on a middle one") << 2 << QStringLiteral("Yes") << QStringList{"1", "5"} << 1;
}

void TestTickets::deleteTicket()
{
    QFETCH(int, ticket);
    QFETCH(QString, answer);
    QFETCH(QStringList, left);
    QFETCH(int, current);
    start();
    TfmQCard *f = openCard(1, true);
    QVERIFY(f);
    QVERIFY(f->dstQCard->locate(QStringLiteral("QCARDCODE"), ticket));
    DialogDriver driver;
    // The answer is queued before the click, because the question box blocks inside it.
    driver.pressNext(answer == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No);
    QTest::mouseClick(nav(f->ehQCard, "navDelete"), Qt::LeftButton);
    // The quotation marks are empty since the box names the ticket by its name and the seed gives
    // these tickets none.
    QCOMPARE(shown(driver), QStringList{QStringLiteral("Внимание!|Question|Удалить\n\"\"?")});
    QCOMPARE(codes(f->dstQCard), left);
    QCOMPARE(f->dstQCard->value(QStringLiteral("QCARDCODE")).toInt(), current);
    QCOMPARE(m_fx.rows(QStringLiteral("select QCardCode from QCard where QCardSetCode = 1 order by 1")), left);
    // No question row is left without its ticket.
    QCOMPARE(m_fx.rows(QStringLiteral("select count(*) from QCardList l where not exists (select 1 from QCard c"
                                      " where c.QCardSetCode = l.QCardSetCode and c.QCardCode = l.QCardCode)")),
             QStringList{"0"});
}

// The expected rows are "question|level" of the chosen ticket after the attempt. The theme,
// document and question columns are the path that browse() takes to the question.
void TestTickets::addQuestion_data()
{
    QTest::addColumn<int>("ticket");
    QTest::addColumn<int>("tema");
    QTest::addColumn<int>("doc");
    QTest::addColumn<int>("quest");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("ticketRows");
    QTest::addColumn<bool>("refused");
    QTest::newRow("already in the ticket")
        << 1 << 1 << 1 << 1
        << QStringLiteral("Внимание|Information|Тестовое задание с кодом 1 и уровнем доступа 2\nуже внесено в билет")
        << QStringList{"1|2", "3|2", "4|2"} << false;
    // A question may stand once in a ticket but in several tickets of a set: 1 is already in
    // ticket 1 and still goes into ticket 5 beside 2.
    QTest::newRow("in another ticket") << 5 << 1 << 1 << 1 << QString() << QStringList{"1|2", "2|2"} << false;
    // Question 5 has level 1 while the current level is 2; the row must carry the question's own
    // level, hence 5|1.
    QTest::newRow("of a lower level") << 2 << 1 << 1 << 5 << QString() << QStringList{"5|1"} << false;
    // The engine adds its own words to this message, so the test looks only for "refused" in it.
    // The text here still matters: being filled, it switches off the last check of the test, which
    // expects an added question.
    QTest::newRow("refused by the base") << 2 << 1 << 2 << 3 << QStringLiteral("Ошибка|Critical|refused")
                                         << QStringList() << true;
}

// The browser's question goes into the current ticket once; the ticket's count follows.
void TestTickets::addQuestion()
{
    QFETCH(int, ticket);
    QFETCH(int, tema);
    QFETCH(int, doc);
    QFETCH(int, quest);
    QFETCH(QString, message);
    QFETCH(QStringList, ticketRows);
    QFETCH(bool, refused);
    start();
    // Created after the seeding, so the seed's own question rows are in and just the test's insert
    // is refused. The terminator is switched because the trigger body contains semicolons.
    if (refused)
        m_fx.run(QStringLiteral("create exception E_REFUSED 'refused';\nset term ^;\n"
                                "create trigger QCardList_Refuse for QCardList before insert as\n"
                                "begin\n  exception E_REFUSED;\nend^\nset term ;^\ncommit;\n"));
    TfmQCard *f = openCard(1, true);
    QVERIFY(f);
    QVERIFY(f->dstQCard->locate(QStringLiteral("QCARDCODE"), ticket));
    QVERIFY(browse(f, tema, doc, quest));
    // The button is enabled for a question already in the ticket too; the duplicate is found on
    // the click and answered with the message.
    QVERIFY(f->bAdd->isEnabled());
    DialogDriver driver;
    f->bAdd->click();
    if (refused) {
        // The engine's message; IBTransaction2 is not left open.
        QCOMPARE(driver.count(), 1);
        QVERIFY2(driver.last().text.contains(QLatin1String("refused")), qPrintable(driver.last().text));
        QVERIFY(!dm->IBTransaction2->isActive());
    } else {
        QCOMPARE(shown(driver), message.isEmpty() ? QStringList() : QStringList{message});
    }
    // Sorted here because the list's own row order is not what this test is about, while the
    // expected rows are in ascending order.
    QStringList rows = rowsOf(f->dstQCardList, {QStringLiteral("SYSQUESTCODE"), QStringLiteral("SYSQUESTLEVEL")});
    rows.sort();
    QCOMPARE(rows, ticketRows);
    // The count in the ticket grid must follow without a reload by the user: ticket 5 goes from 1
    // to 2, and a refused insert leaves ticket 2 at 0.
    QCOMPARE(f->dstQCard->value(QStringLiteral("QCNT")).toInt(), ticketRows.size());
    QCOMPARE(m_fx.rows(QStringLiteral("select SysQuestCode, SysQuestLevel from QCardList where QCardSetCode = 1"
                                      " and QCardCode = %1 order by 1")
                           .arg(ticket)),
             ticketRows);
    // After a successful insert the new question is the current one in the ticket's list.
    if (message.isEmpty())
        QCOMPARE(f->dstQCardList->value(QStringLiteral("SYSQUESTCODE")).toInt(), quest);
}

// Sorting the ticket's questions keeps the current one current.
void TestTickets::sortKeepsQuestion()
{
    start();
    // View mode is enough here, as sorting does not change the ticket.
    TfmQCard *f = openCard(1, false);
    QVERIFY(f);
    // Question 3 ends in the middle of 1, 3, 4, so a cursor that jumped to the first or last row
    // would be noticed.
    QVERIFY(f->dstQCardList->locate(QStringLiteral("SYSQUESTCODE"), 3));
    // The click goes to the header's viewport, the widget that receives mouse events in a Qt item
    // view, 5 pixels inside the first section so that it does not land on the edge used for
    // resizing.
    QTest::mouseClick(f->ehQCardList->view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(f->ehQCardList->view()->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    QCOMPARE(f->ehQCardList->sortMarkers().size(), 1);
    QCOMPARE(codes(f->dstQCardList, "SYSQUESTCODE"), (QStringList{"1", "3", "4"}));
    QCOMPARE(f->dstQCardList->value(QStringLiteral("SYSQUESTCODE")).toInt(), 3);
}

// A set row the base refuses to store opens no composer and stays in editing with its name.
void TestTickets::refusedSetOpensNothing()
{
    start();
    // Refuses one particular name only, so the three seeded sets are untouched and the failure
    // comes from the row typed below.
    m_fx.run(QStringLiteral("create exception E_REFUSED 'refused';\nset term ^;\n"
                            "create trigger QCardSet_Refuse for QCardSet before insert as\n"
                            "begin\n  if (new.QCardSetName = 'Отказ') then exception E_REFUSED;\nend^\n"
                            "set term ;^\ncommit;\n"));
    TfmQCardSet *list = openList(1, 1);
    QVERIFY(list);
    Dataset *ds = list->dstQCardSet;
    QTest::mouseClick(nav(list->ehQCardSet, "navInsert"), Qt::LeftButton);
    ds->setValue(QStringLiteral("QCARDSETNAME"), QStringLiteral("Отказ"));
    DialogDriver driver;
    // The cell button first has to store the row being inserted; the refusal comes from that post,
    // before a composer is created.
    clickCellButton(list->ehQCardSet, ds->currentRow(), QStringLiteral("QCARDSETNAME"));
    QCOMPARE(driver.count(), 1);
    QVERIFY2(driver.last().text.contains(QLatin1String("refused")), qPrintable(driver.last().text));
    QVERIFY(fmQCard.isNull());
    QVERIFY(ds->isEditing());
    QCOMPARE(ds->value(QStringLiteral("QCARDSETNAME")).toString(), QStringLiteral("Отказ"));
    // Still the three seeded sets. The same count is taken again after closing, because closing
    // could otherwise post the pending row.
    QCOMPARE(m_fx.rows(QStringLiteral("select count(*) from QCardSet")), QStringList{"3"});
    // Closing the list drops the row still being edited.
    list->close();
    flushDeletes();
    QCOMPARE(m_fx.rows(QStringLiteral("select count(*) from QCardSet")), QStringList{"3"});
}

// Removing takes the ticket's current question without asking; a refused removal says so and
// leaves the lists as the base holds them.
void TestTickets::reduceQuestion()
{
    start();
    // Only question 2 is protected. Question 1 can therefore be removed from ticket 1, while
    // ticket 5, which holds nothing but question 2, gives the refused case.
    m_fx.run(QStringLiteral("create exception E_KEEP 'kept';\nset term ^;\n"
                            "create trigger QCardList_Keep for QCardList before delete as\n"
                            "begin\n  if (old.SysQuestCode = 2) then exception E_KEEP;\nend^\n"
                            "set term ;^\ncommit;\n"));
    TfmQCard *f = openCard(1, true);
    QVERIFY(f);
    QVERIFY(f->dstQCardList->locate(QStringLiteral("SYSQUESTCODE"), 1));
    DialogDriver driver;
    f->bReduce->click();
    QCOMPARE(driver.count(), 0);
    // Ticket 1 goes from three rows to two and ticket 5 keeps its own; the count in the grid drops
    // to 2 with it.
    QCOMPARE(m_fx.rows(QuestionRows), (QStringList{"1|3|2", "1|4|2", "5|2|2"}));
    QCOMPARE(f->dstQCard->value(QStringLiteral("QCNT")).toInt(), 2);

    QVERIFY(f->dstQCard->locate(QStringLiteral("QCARDCODE"), 5));
    f->bReduce->click();
    // The same driver has watched both removals, so a single entry also confirms that the
    // successful one showed nothing.
    QCOMPARE(shown(driver), QStringList{QStringLiteral("Ошибка|Critical|Ошибка удаления")});
    QCOMPARE(m_fx.rows(QuestionRows), (QStringList{"1|3|2", "1|4|2", "5|2|2"}));
    // Question 2 is still listed, in step with the base, although its removal was attempted.
    QCOMPARE(codes(f->dstQCardList, "SYSQUESTCODE"), QStringList{"2"});
    // A ticket without questions offers no removal.
    QVERIFY(f->dstQCard->locate(QStringLiteral("QCARDCODE"), 2));
    QVERIFY(!f->bReduce->isEnabled());
}

// The browser and the search show only the program's questions; a program without questions
// leaves the browser empty.
void TestTickets::browserAndSearch()
{
    start();
    TfmQCard *f = openCard(1, true);
    QVERIFY(f);
    // Theme 1 counts questions 1, 2, 3 and 5, theme 2 counts question 4. Theme 3 is absent because
    // its one question, 6, does not belong to the program.
    QCOMPARE(rowsOf(f->dstTema, {QStringLiteral("TEMACODE"), QStringLiteral("QCNT")}), (QStringList{"1|4", "2|1"}));
    // The documents of theme 1, on which the browser opens: document 1 has questions 1, 2 and 5,
    // document 2 has question 3.
    QCOMPARE(rowsOf(f->dstTemaDoc, {QStringLiteral("DOCCODE"), QStringLiteral("QCNT")}), (QStringList{"1|3", "2|1"}));
    // The word occurs in all six question texts, so a total of 5 shows that the search leaves out
    // the one from outside the program.
    f->pnlFind->search(QStringLiteral("Вопрос"));
    QCOMPARE(f->pnlFind->lbFoundCnt->text(), QStringLiteral("1 из 5"));
    {
        // Question 6 is in the base, not in the program.
        DialogDriver driver;
        f->pnlFind->search(QStringLiteral("шесть"));
        QCOMPARE(shown(driver),
                 QStringList{QStringLiteral("Внимание|Information|Запись с текстом:\n\"шесть\"\nне найдена")});
    }
    // The digit occurs in no question text, so this hit is by question number. It also takes the
    // browser from theme 1 to theme 2, as the next checks show.
    f->pnlFind->search(QStringLiteral("4"));
    QCOMPARE(f->dstQuest->value(QStringLiteral("SYSQUESTCODE")).toInt(), 4);
    QCOMPARE(f->dstTema->value(QStringLiteral("TEMACODE")).toInt(), 2);
    // Composer first, then the list that made it, each with its deletion carried out, before
    // openCard() puts new forms into the same global pointers.
    f->close();
    flushDeletes();
    fmQCardSet->close();
    flushDeletes();

    // Opened for changing, so the disabled button below comes from the empty browser and not from
    // view mode.
    f = openCard(3, true);
    QVERIFY(f);
    for (Dataset *ds : {f->dstTema, f->dstTemaDoc, f->dstQuest})
        QVERIFY(ds->isEmpty());
    QVERIFY(!f->bAdd->isEnabled());
}

// View mode: no adding, removing or ticket editing; search, viewers and print still work.
void TestTickets::viewMode()
{
    start();
    TfmQCard *f = openCard(1, false);
    QVERIFY(f);
    // With a question current in the browser, the disabled buttons below can be put down to view
    // mode and not to a lack of something to add.
    QVERIFY(browse(f, 1, 1, 1));
    QVERIFY(!f->bAdd->isEnabled());
    QVERIFY(!f->bReduce->isEnabled());
    QVERIFY(f->ehQCard->isReadOnly());
    QVERIFY(!nav(f->ehQCard, "navInsert")->isEnabled());
    QVERIFY(!nav(f->ehQCard, "navDelete")->isEnabled());
    QVERIFY(f->pnlFind->bFind->isEnabled());
    QVERIFY(f->bPrint->isEnabled());
    // The search still moves the browser, here from document 1 to question 3 in document 2.
    f->pnlFind->search(QStringLiteral("три"));
    QCOMPARE(f->dstQuest->value(QStringLiteral("SYSQUESTCODE")).toInt(), 3);
    f->cbAllAnsQuest->click();
    QVERIFY(!fmViewAllAns.isNull());
    QCOMPARE(f->bAdd->toolTip(), QStringLiteral("Добавить задание в билет"));
    QCOMPARE(f->bReduce->toolTip(), QStringLiteral("Убрать задание из билета"));
    QCOMPARE(f->bPrint->toolTip(), QStringLiteral("Печать комплекта билетов"));
    // The form writes its layout entry when it closes, so the settings can be read only after
    // this.
    f->close();
    flushDeletes();
    const QString entry = app::UserSettings::readFormEntry(m_fx.settingsFile(), QStringLiteral("TfmQCard")).toJson();
    // Presence is checked, not the values, which depend on the screen. The closing quotation mark
    // in each key keeps "ehQCard" from being satisfied by "ehQCardList".
    for (const char *key :
         {"\"ehQCard\":{", "\"ehQCardList\":{", "\"ehTemaList\":{", "\"ehDocList\":{", "\"ehQuestList\":{",
          "\"SplitterPosition1\":", "\"SplitterPosition2\":", "\"SplitterPosition3\":", "\"SplitterPosition4\":"})
        QVERIFY2(entry.contains(QLatin1String(key)), qPrintable(entry));
}

// The viewer shows the browser's question, never the ticket's current one.
void TestTickets::viewerFollowsBrowser()
{
    start();
    TfmQCard *f = openCard(1, true);
    QVERIFY(f);
    QVERIFY(browse(f, 1, 1, 2));
    f->cbAllAnsQuest->click();
    QVERIFY(!fmViewAllAns.isNull());
    // The shared choice carries the question the viewer shows, so it stands in for the viewer's
    // content here.
    QCOMPARE(m_choice.CurSysQuestCode, 2);
    QVERIFY(f->dstQCardList->locate(QStringLiteral("SYSQUESTCODE"), 4));
    QVERIFY(f->dstQCard->locate(QStringLiteral("QCARDCODE"), 5));
    QCOMPARE(m_choice.CurSysQuestCode, 2);
    // Moving the browser, in contrast to the ticket lists, must change the viewer's question at
    // once, also across documents.
    QVERIFY(browse(f, 1, 2, 3));
    QCOMPARE(m_choice.CurSysQuestCode, 3);
    // The button is a toggle: the second click closes the viewer and clears its global pointer.
    f->cbAllAnsQuest->click();
    QVERIFY(fmViewAllAns.isNull());
}

// The printout as PDF text: the set's name, every ticket's header also without questions,
// questions numbered from 1 per ticket in theme and document order, tickets in the grid's order.
// Printing closes the viewer and moves no cursor.
void TestTickets::printout()
{
    // Checked before anything is seeded or opened, since the comparison needs the external tool to
    // read the PDF back.
    if (!readback::haveTools())
        QSKIP("pdftotext missing (poppler-utils)");
    start();
    TfmQCard *f = openCard(1, true);
    QVERIFY(f);
    // The info line of one question. %6 stands twice because number and code are equal in the
    // seed; the levels are written in as 2, as the questions printed here all have that level.
    const QString code = QStringLiteral("Тема/ур: %1/2        Документ/ур:%2/2        Раздел:%3        Глава:%4        "
                                        "Параграф:%5        №:%6                Код задания/ур:%6/2");
    // The %1 here is the number within the ticket. It survives because the arguments of the info
    // line are applied to that line before the two are joined, and it is filled later by
    // q1.arg(1).
    const QString q1 = QStringLiteral("Тема: Тема 1 Документ: Документ 1 ТЕСТОВОЕ  ЗАДАНИЕ № %1 ")
                       + code.arg(1).arg(1).arg(1).arg(1).arg(1).arg(1) + QStringLiteral(" Вопрос один ");
    // Ticket 1 was stored as 4, 1, 3 but prints as 1, 3, 4: theme 1 with document 1, then document
    // 2, then theme 2. So question 3 is number 2 and question 4 number 3.
    const QString q3 = QStringLiteral("Тема: Тема 1 Документ: Документ 2 ТЕСТОВОЕ  ЗАДАНИЕ № 2 ")
                       + code.arg(1).arg(2).arg(2).arg(1).arg(1).arg(3) + QStringLiteral(" Вопрос три ");
    const QString q4 = QStringLiteral("Тема: Тема 2 Документ: Документ 3 ТЕСТОВОЕ  ЗАДАНИЕ № 3 ")
                       + code.arg(2).arg(3).arg(3).arg(2).arg(1).arg(4) + QStringLiteral(" Вопрос четыре ");
    // Number 1 again, as the count restarts with ticket 5.
    const QString q2 = QStringLiteral("Тема: Тема 1 Документ: Документ 1 ТЕСТОВОЕ  ЗАДАНИЕ № 1 ")
                       + code.arg(1).arg(1).arg(1).arg(1).arg(2).arg(2) + QStringLiteral(" Вопрос два ");
    const QString head = QStringLiteral("КОМПЛЕКТ БИЛЕТОВ Название: Комплект А ");
    const QString t1 = QStringLiteral("БИЛЕТ № 1 ") + q1.arg(1) + q3 + q4;
    const QString t2 = QStringLiteral("БИЛЕТ № 2 ");
    const QString t5 = QStringLiteral("БИЛЕТ № 5 ") + q2;

    // Builds the report anew on each call, so the text reflects the grid order of that moment. A
    // failed export gives an empty string, which cannot match. Expected and read text both go
    // through words(), so line breaks and runs of spaces from the page layout do not matter.
    auto text = [&] {
        auto r = f->rProt();
        const QString file = m_dir.filePath(QStringLiteral("tickets.pdf"));
        if (!report::exportTo(*r, report::Format::Pdf, file))
            return QString();
        return readback::words(readback::lines(readback::pdfText(file, true)).join(QLatin1Char(' ')));
    };
    QCOMPARE(text(), readback::words(head + t1 + t2 + t5));
    // Sorted by number downwards in the grid, the tickets print in that order.
    f->ehQCard->setSortMarkers({{QStringLiteral("QCARDCODE"), true}});
    // Setting the markers alone is not enough; this call sorts the rows.
    f->ehQCard->applySortMarkers();
    QCOMPARE(text(), readback::words(head + t5 + t2 + t1));

    // The cursors are put on known rows before printing, because the report has to walk through
    // the tickets and their questions and must bring them back. Ticket 1 is last in the grid at
    // this point, after the downward sort.
    QVERIFY(f->dstQCard->locate(QStringLiteral("QCARDCODE"), 1));
    QVERIFY(f->dstQCardList->locate(QStringLiteral("SYSQUESTCODE"), 3));
    QVERIFY(browse(f, 1, 2, 3));
    // Opened on purpose, so that printing has a viewer to close.
    f->cbAllAnsQuest->click();
    QVERIFY(!fmViewAllAns.isNull());
    DialogDriver driver;
    bool preview = false;
    // The preview is modal inside the click below; the handler notes its type and closes it, or
    // the click would not return.
    driver.handleNext([&](QWidget *w) {
        preview = qobject_cast<report::ReportPreview *>(w) != nullptr;
        w->close();
    });
    f->bPrint->click();
    QVERIFY(preview);
    // The toggle must be released together with the viewer, or the next click on it would go the
    // wrong way.
    QVERIFY(!f->cbAllAnsQuest->isChecked());
    QVERIFY(fmViewAllAns.isNull());
    QCOMPARE(f->dstQCard->value(QStringLiteral("QCARDCODE")).toInt(), 1);
    QCOMPARE(f->dstQCardList->value(QStringLiteral("SYSQUESTCODE")).toInt(), 3);
    QCOMPARE(f->dstTema->value(QStringLiteral("TEMACODE")).toInt(), 1);
    QCOMPARE(f->dstTemaDoc->value(QStringLiteral("DOCCODE")).toInt(), 2);
    QCOMPARE(f->dstQuest->value(QStringLiteral("SYSQUESTCODE")).toInt(), 3);
}

// The printout in the word processor's and the browser's terms. RTF: "Название:", "Тема:" and
// "Документ:" stand at 0 cm with their values from 1.8 cm (left indent 1.8 cm, first line 1.8 cm
// back), and the info line cannot break inside "Код задания/ур:". HTML: the label is the only box
// of its paragraph, so a long name wraps beside it.
void TestTickets::printoutExports()
{
    start();
    TfmQCard *f = openCard(1, true);
    QVERIFY(f);
    // One report object serves both exports, so the two files are made from the same content.
    auto r = f->rProt();
    const QString rtfFile = m_dir.filePath(QStringLiteral("tickets.rtf"));
    const QString htmlFile = m_dir.filePath(QStringLiteral("tickets.html"));
    QVERIFY(report::exportTo(*r, report::Format::Rtf, rtfFile));
    QVERIFY(report::exportTo(*r, report::Format::Html, htmlFile));
    QFile rtfIn(rtfFile);
    QVERIFY(rtfIn.open(QIODevice::ReadOnly));
    // The checks below look at the file line by line and rely on a paragraph standing with its
    // settings on one line.
    const QList<QByteArray> lines = rtfIn.readAll().split('\n');
    // "Название:", "Тема:", "Документ:" in code page 1251.
    const QList<QByteArray> labels = {"\\'cd\\'e0\\'e7\\'e2\\'e0\\'ed\\'e8\\'e5:", "\\'d2\\'e5\\'ec\\'e0:",
                                      "\\'c4\\'ee\\'ea\\'f3\\'ec\\'e5\\'ed\\'f2:"};
    for (const QByteArray &label : labels) {
        int found = 0;
        for (const QByteArray &line : lines)
            if (line.contains("\\b " + label)) {
                ++found;
                // 1.8 cm in twips: 1.8 / 2.54 × 1440 is 1020.5, written as 1020. The left indent
                // and the tab stop have this value and the first line goes back by the same
                // amount, so the label starts at 0 and the value at the stop.
                QVERIFY2(line.contains("\\li1020\\ri0\\fi-1020") && line.contains("\\tx1020"), line.constData());
            }
        // Without this, a label missing from the file would pass, since the check inside the loop
        // would never run.
        QVERIFY2(found > 0, label.constData());
    }
    // The info line: its six pieces after the first at tab stops, one tab each, no padding with
    // spaces for the reader to wrap at "Код задания/ур:".
    int info = 0;
    // Picks the position out of each tab stop setting, in twips.
    const QRegularExpression stop(QStringLiteral("\\\\tx(\\d+)"));
    for (const QByteArray &line : lines)
        if (line.contains("\\'ca\\'ee\\'e4")) { // "Код"
            // A correct line counts 1. One with an ordinary space in the label subtracts 100, so
            // the sum can no longer be 4; \~ is the non-breaking space of RTF.
            info += line.contains("\\'ca\\'ee\\'e4\\~\\'e7\\'e0\\'e4\\'e0\\'ed\\'e8\\'ff/\\'f3\\'f0:") ? 1 : -100;
            QVERIFY2(!line.contains("  ") && line.count("\\tab ") == 6, line.constData());
            QList<int> stops;
            for (auto m = stop.globalMatch(QString::fromLatin1(line)); m.hasNext();)
                stops.append(m.next().captured(1).toInt());
            // Seven pieces in the line, the first at the margin, leave six that need a stop; the
            // stops must also ascend to keep the pieces in order.
            QCOMPARE(stops.size(), 6);
            QVERIFY(std::is_sorted(stops.begin(), stops.end()));
            // 19 cm is 10772 twips, so the last stop must lie below 8772, which leaves the last
            // piece at least 2000 twips, about 3.5 cm.
            QVERIFY2(stops.last() < qRound(19 / 2.54 * 1440) - 2000, line.constData()); // room for the last piece
        }
    // One info line per printed question: three in ticket 1, none in ticket 2, one in ticket 5.
    QCOMPARE(info, 4);

    QFile htmlIn(htmlFile);
    QVERIFY(htmlIn.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(htmlIn.readAll());
    int labelled = 0;
    // Cutting at the closing tag leaves at most one labelled paragraph in each piece, so the count
    // of boxes is a count per paragraph.
    for (const QString &p : html.split(QStringLiteral("</p>")))
        if (p.contains(QStringLiteral(">Тема:<")) || p.contains(QStringLiteral(">Документ:<"))) {
            ++labelled;
            QCOMPARE(p.count(QStringLiteral("display:inline-block")), 1);
            // The negative first-line indent matches the 1.8 cm of the RTF and pulls the label
            // back to the margin.
            QVERIFY2(p.contains(QStringLiteral("text-indent:-1.80cm;")), qPrintable(p));
        }
    // Four printed questions with a theme and a document label each.
    QCOMPARE(labelled, 8);
}

// A set without tickets prints nothing and says so.
void TestTickets::printNothing()
{
    start();
    // Set 2 is seeded without tickets. View mode is used because printing is allowed there as
    // well.
    TfmQCard *f = openCard(2, false);
    QVERIFY(f);
    DialogDriver driver;
    f->bPrint->click();
    // The list holds this one message, so no preview was opened after it.
    QCOMPARE(shown(driver), QStringList{QStringLiteral("Внимание|Information|В комплекте нет ни одного билета.")});
}

// Supplies main() with the application object that widgets need. The moc file has to be included
// below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestTickets)
#include "tst_tickets.moc"
