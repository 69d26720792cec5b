// The ticket-set form of the testing program on real bases: its creation, the start's checks, the
// ticket drawn through a scripted or the program's own random source, the choosers it opens, and
// a whole ticket test to its protocol.
#include "GridText.h"
#include "ScriptedRandom.h"
#include "TestChoiceBuilder.h"
#include "TestingFixture.h"

#include "testing/PersList.h"
#include "testing/TestTypeList.h"
#include "testing/Testing.h"
#include "testing/tickets/QCardSet.h"
#include "testing/tickets/TestHeader.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace testingtest;
using testsupport::DialogDriver;
using testsupport::TestChoiceBuilder;

namespace {

// Program 1 with questions 1 to 4, one answer each; program 2 without ticket sets. Set 1
// "Комплект А" has tickets 1 (questions 1, 2), 2 (3) and 5 (4); set 2 "Один" the single ticket
// 7 (1); set 3 "Пустой" none; set 4 "Без вопросов" a ticket 1 without questions. Regulations 1
// and 3 record a next date (after 3 and 0.5 years), 2 does not.
const char *const Seed = R"(
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (1, 1, 1, 'Программа 1');
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (2, 1, 2, 'Без комплектов');
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 1, 'Тема 1');
insert into Doc (DocCode, DocLevel, DocName) values (1, 1, 'Документ 1');
insert into TemaDoc values (1, 1, 1, 1);
insert into TestOpt (TestCode, TestName, TestType, TestTime, NextDate, ShowNextDate, Ex, Good, Satisf)
  values (1, 'С датой', 1, 20, 3, 1, 0.9, 0.75, 0.5);
insert into TestOpt (TestCode, TestName, TestType, TestTime, NextDate, ShowNextDate) values (2, 'Без даты', 1, 20, 3, 0);
insert into TestOpt (TestCode, TestName, TestType, TestTime, NextDate, ShowNextDate) values (3, 'Полгода', 1, 20, 0.5, 1);
insert into QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) values (1, 'Комплект А', 1, 1);
insert into QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) values (2, 'Один', 1, 1);
insert into QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) values (3, 'Пустой', 1, 1);
insert into QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) values (4, 'Без вопросов', 1, 1);
insert into QCard values (1, 5, 'Пятый');
insert into QCard values (1, 1, 'Первый');
insert into QCard values (1, 2, 'Второй');
insert into QCard values (2, 7, 'Седьмой');
insert into QCard values (4, 1, 'Пустой билет');
insert into QCardList values (1, 1, 1, 1);
insert into QCardList values (1, 1, 2, 1);
insert into QCardList values (1, 2, 3, 1);
insert into QCardList values (1, 5, 4, 1);
insert into QCardList values (2, 7, 1, 1);
)";

QString seed()
{
    QString s = QString::fromUtf8(Seed);
    for (int k = 1; k <= 4; ++k)
        s += QStringLiteral("insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel,"
                            " RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values"
                            " (%1, 1, 1, 1, 1, 1, 0, 0, 0, %1, 1, 'Вопрос %1');\n"
                            "insert into QuestProg values (1, 1, %1, 1);\n"
                            "insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType)"
                            " values (%1, 1, 1, 'Да', 1, 0);\n")
                 .arg(k);
    return s + QStringLiteral("commit;\n");
}

class FixedClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 4), QTime(10, 0)); }
    quint64 seed() const override { return next++; }
    mutable quint64 next = 20260304;
};

class FakeTime final : public TimeSource {
public:
    void start() override {}
    qint64 elapsedMs() const override { return 0; }
};

// The runner of a ticket test; after the protocol it closes instead of showing the short view.
class TicketRunner : public TfmTesting {
public:
    using TfmTesting::TfmTesting;
    void showResult() override { close(); }
};

} // namespace

class TestTicketRun : public QObject {
    Q_OBJECT

private:
    TestingFixture m_fx;
    FixedClock m_clock;
    FakeTime m_time;
    TestChoice m_choice; // the form's, which its choosers and the runner share

    // The form as the menu command creates it, shown without the modal loop, on a set.
    TfmQCardSet *open(int setCode = 1)
    {
        fmQCardSet = new TfmQCardSet(*dm, m_choice, fmMain);
        fmQCardSet->setClock(&m_clock);
        fmQCardSet->show();
        if (!QTest::qWaitForWindowActive(fmQCardSet))
            return nullptr;
        if (setCode > 0)
            fmQCardSet->dstQCardSet->locate(QStringLiteral("QCARDSETCODE"), setCode);
        return fmQCardSet;
    }

    // The regulation chooser opened by bTestType, the regulation with that code chosen; what it
    // opened on and whether it was read-only.
    static QString chooseRegulation(TfmQCardSet *f, int code)
    {
        flushDeletes();
        DialogDriver driver;
        QString seen;
        driver.handleNext([&](QWidget *) {
            seen = QStringLiteral("%1 %2")
                       .arg(fmTestTypeList->dstTestType->value(QStringLiteral("TESTCODE")).toInt())
                       .arg(fmTestTypeList->ehTestType->isReadOnly() ? "read-only" : "editable");
            fmTestTypeList->dstTestType->locate(QStringLiteral("TESTCODE"), code);
            fmTestTypeList->bSelect->click();
        });
        f->bTestType->click();
        return seen;
    }

    static int choosePerson(TfmQCardSet *f)
    {
        flushDeletes();
        DialogDriver driver;
        int openedOn = -1;
        driver.handleNext([&](QWidget *) {
            openedOn = fmPersList->dstPers->value(QStringLiteral("PERSCODE")).toInt();
            fmPersList->dstPers->locate(QStringLiteral("PERSCODE"), 2);
            fmPersList->bSelect->click();
        });
        f->bPers->click();
        return openedOn;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(m_fx.setUp());
        m_fx.run(DbKind::BTZ, seed());
        m_fx.run(DbKind::Person, QStringLiteral("insert into Person (PersCode, FIO) values (1, 'Алексеев А.А.');\n"
                                                "insert into Person (PersCode, FIO) values (2, 'Борисов Б.Б.');\n"
                                                "commit;\n"));
    }
    void init()
    {
        m_fx.start(QStringLiteral("PersEdit=0"));
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        QVERIFY(fmMain->ConnectDB(DbKind::Person));
        QVERIFY(fmMain->ConnectDB(DbKind::Prot));
        m_choice = TestChoice();
    }
    void cleanup()
    {
        delete fmQCardSet.data();
        m_fx.stop();
    }

    void creation();
    void startChecks_data();
    void startChecks();
    void draw_data();
    void draw();
    void drawIsUniform();
    void choosers();
    void ticketWithoutQuestions();
    void ticketTestToItsProtocol();
};

// Created with no regulation and no person, today's testing date and the next one three years
// on, hidden; the two grids with their footers; "Тестирование" only where there is a set.
void TestTicketRun::creation()
{
    m_choice = TestChoiceBuilder().regulation(5).person(6);
    TfmQCardSet *f = open(0);
    QVERIFY(f);
    QCOMPARE(m_choice.CurTestCode, 0);
    QCOMPARE(m_choice.CurPersCode, 0);
    QCOMPARE(f->windowTitle(), QStringLiteral("Формирование теста на основе комплекта билетов"));
    QCOMPARE(f->dtDate->date(), QDate::currentDate());
    QCOMPARE(f->dtNextDate->dateTime(), CalcNextDateTime(f->dtDate->dateTime(), 3));
    QVERIFY(f->dtNextDate->isHidden());
    QVERIFY(f->stNextDate->isHidden());
    f->ehProgList->updateFooters();
    f->ehQCardSet->updateFooters();
    QCOMPARE(columnsAndFooters(f->ehProgList), QStringLiteral("Код=2|Ур.=|Программа=|Комплектов="));
    QCOMPARE(columnsAndFooters(f->ehQCardSet), QStringLiteral("Код=4|Комплект=|Билетов=5"));
    QVERIFY(f->bTest->isEnabled());
    f->dstProg->locate(QStringLiteral("PROGCODE"), 2);
    QVERIFY(!f->bTest->isEnabled());
}

void TestTicketRun::startChecks_data()
{
    QTest::addColumn<int>("test");
    QTest::addColumn<int>("pers");
    QTest::addColumn<int>("prog");
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("message");
    QTest::newRow("no regulation") << 0 << 0 << 1 << 1 << "Выберите РЕГЛАМЕНТ ТЕСТИРОВАНИЯ";
    QTest::newRow("regulation chosen on an empty list") << -1 << 1 << 1 << 1 << "Выберите РЕГЛАМЕНТ ТЕСТИРОВАНИЯ";
    QTest::newRow("no person") << 1 << 0 << 1 << 1 << "Выберите ТЕСТИРУЕМОГО";
    QTest::newRow("person chosen on an empty list") << 1 << -1 << 1 << 1 << "Выберите ТЕСТИРУЕМОГО";
    QTest::newRow("a set without tickets") << 1 << 1 << 1 << 3 << "В комплекте \"Пустой\" нет ни одного билета";
    QTest::newRow("no set") << 1 << 1 << 2 << 0 << "В комплекте \"\" нет ни одного билета";
}

// The first check that fails shows its message and nothing is drawn.
void TestTicketRun::startChecks()
{
    QFETCH(int, test);
    QFETCH(int, pers);
    QFETCH(int, prog);
    QFETCH(int, set);
    QFETCH(QString, message);
    TfmQCardSet *f = open(0);
    QVERIFY(f);
    f->dstProg->locate(QStringLiteral("PROGCODE"), prog);
    if (set > 0)
        QVERIFY(f->dstQCardSet->locate(QStringLiteral("QCARDSETCODE"), set));
    m_choice = TestChoiceBuilder().regulation(test).person(pers);
    DialogDriver driver;
    f->bTestClick(); // with no set the button is disabled
    QCOMPARE(driver.count(), 1);
    QCOMPARE(driver.last().caption, QStringLiteral("Внимание"));
    QCOMPARE(driver.last().text, message);
    QCOMPARE(driver.last().icon, QMessageBox::Information);
    QCOMPARE(m_choice.CurQCardCode, 0);
    QVERIFY(!fmTesting);
}

void TestTicketRun::draw_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<QVector<int>>("script");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("a set of one ticket") << 2 << QVector<int>{} << QStringList{"Один. Билет № 7", "Один. Билет № 7"};
    QTest::newRow("tickets 1, 2, 5 in code order; two starts draw anew")
        << 1 << QVector<int>{2, 0} << QStringList{"Комплект А. Билет № 5", "Комплект А. Билет № 1"};
}

// Each start reseeds the source and draws below the number of tickets.
void TestTicketRun::draw()
{
    QFETCH(int, set);
    QFETCH(QVector<int>, script);
    QFETCH(QStringList, names);
    TfmQCardSet *f = open(set);
    QVERIFY(f);
    ScriptedRandom random(script);
    f->setRandomSource(&random);
    QStringList drawn;
    for (int i = 0; i < names.size(); ++i) {
        QVERIFY(f->drawTicket());
        QCOMPARE(m_choice.CurQCardSetCode, set);
        drawn << m_choice.CurQCardName;
    }
    QCOMPARE(drawn, names);
    QCOMPARE(random.seeds, int(names.size()));
    QVERIFY(random.spent());
}

// The program's own generator, reseeded from a clock at every start, gives each of three tickets
// about a third of the time.
void TestTicketRun::drawIsUniform()
{
    TfmQCardSet *f = open(1);
    QVERIFY(f);
    QHash<int, int> counts;
    for (int i = 0; i < 3000; ++i) {
        f->drawTicket();
        ++counts[m_choice.CurQCardCode];
    }
    QCOMPARE(counts.size(), 3);
    for (int code : {1, 2, 5})
        QVERIFY2(counts.value(code) >= 900 && counts.value(code) <= 1100,
                 qPrintable(QStringLiteral("ticket %1: %2").arg(code).arg(counts.value(code))));
}

// The regulation chooser is read-only and opens on the regulation chosen before; one without a
// next date hides the field, one with it shows it with the date recomputed. The person chooser
// opens on the person chosen before.
void TestTicketRun::choosers()
{
    TfmQCardSet *f = open();
    QVERIFY(f);
    f->dtDate->setDate(QDate(2026, 3, 4));
    QCOMPARE(chooseRegulation(f, 3), QStringLiteral("1 read-only"));
    QCOMPARE(f->lbTitle->text(), QStringLiteral("Полгода"));
    QVERIFY(!f->dtNextDate->isHidden());
    QCOMPARE(f->dtNextDate->date(), CalcNextDateTime(f->dtDate->dateTime(), 0.5).date());
    QCOMPARE(chooseRegulation(f, 2), QStringLiteral("3 read-only"));
    QVERIFY(f->dtNextDate->isHidden());
    QVERIFY(f->stNextDate->isHidden());
    QCOMPARE(chooseRegulation(f, 1), QStringLiteral("2 read-only"));
    QVERIFY(!f->dtNextDate->isHidden());

    QCOMPARE(choosePerson(f), 1);
    QCOMPARE(f->lbFIO->text(), QStringLiteral("Борисов Б.Б."));
    QCOMPARE(choosePerson(f), 2);
}

// The draw gives a ticket without questions: the runner's message, the window gone a second
// later, nothing written and the time left in minutes.
void TestTicketRun::ticketWithoutQuestions()
{
    TfmQCardSet *f = open(4);
    QVERIFY(f);
    QPointer<TfmQCardSet> form(f);
    m_choice = TestChoiceBuilder().regulation(2).minutes(20).person(1);
    ScriptedRandom random;
    f->setRandomSource(&random);
    auto *runner = new TicketRunner(*dm, m_choice, f);
    runner->setTimeSource(&m_time);
    fmTesting = runner;
    DialogDriver driver;
    driver.pressNext(QMessageBox::Yes);
    driver.pressNext(QMessageBox::Ok);
    f->bTest->click();
    QCOMPARE(driver.count(), 2);
    QCOMPARE(driver.seen().at(1).caption, QStringLiteral("Внимание"));
    QCOMPARE(driver.seen().at(1).text,
             QStringLiteral("В Билете \"Без вопросов. Билет № 1\" нет ни одного вопроса.\nОбратитесь к методисту"));
    flushDeletes();
    QVERIFY(!fmTesting);
    QCOMPARE(m_choice.CurTestTime, 20);
    QCOMPARE(m_fx.rows(DbKind::Prot, QStringLiteral("select count(*) from Protocol")), QStringList{"0"});
    flushDeletes();
    QVERIFY(!form);
}

// "Тестирование" on set А with the third ticket drawn: the runner asks exactly its question,
// and the protocol names the ticket, the set's program and the next date from this form's date.
void TestTicketRun::ticketTestToItsProtocol()
{
    TfmQCardSet *f = open(1);
    QVERIFY(f);
    QPointer<TfmQCardSet> form(f);
    chooseRegulation(f, 1);
    choosePerson(f);
    flushDeletes();
    f->dtDate->setDate(QDate(2026, 3, 4));
    const QDate next = CalcNextDateTime(f->dtDate->dateTime(), 3).date();
    QCOMPARE(f->dtNextDate->date(), next);

    ScriptedRandom random({2});
    f->setRandomSource(&random);
    ScriptedRandom order;
    auto *runner = new TicketRunner(*dm, m_choice, f);
    runner->setRandomSource(&order);
    runner->setTimeSource(&m_time);
    runner->setClock(&m_clock);
    fmTesting = runner;
    DialogDriver driver;
    driver.pressNext(QMessageBox::Yes);
    QString title;
    QList<int> asked;
    driver.handleNext([&](QWidget *w) {
        auto *r = qobject_cast<TfmTesting *>(w);
        QVERIFY(r);
        QVERIFY(QTest::qWaitFor([r] { return r->DrawDone; }));
        title = r->windowTitle();
        for (const TQuestEl &q : r->QuestEls)
            asked << q.SysQuestCode;
        DialogDriver end;
        end.pressNext(QMessageBox::Yes);
        r->bEndTest->click();
    });
    f->bTest->click();
    QCOMPARE(driver.count(), 2);
    QCOMPARE(title, QStringLiteral("Тестирование. Комплект А. Билет № 5"));
    QCOMPARE(asked, QList<int>{4});
    QCOMPARE(m_choice.ByTicketSet, quint8(1));
    QCOMPARE(m_fx.rows(DbKind::Prot, QStringLiteral("select flQCardSet, QCardName, ProgName, CurDate, ShowNextDate,"
                                                    " NextDate, QuestCnt from Protocol")),
             QStringList{QStringLiteral("1|Комплект А. Билет № 5|Программа 1|2026-03-04|1|%1|1")
                             .arg(QLocale().toString(next, QLocale::ShortFormat))});
    QCOMPARE(m_fx.rows(DbKind::Prot, QStringLiteral("select SysQuestCode from ProtQuest")), QStringList{"4"});
    flushDeletes();
    QVERIFY(!form);
}

QTEST_MAIN(TestTicketRun)
#include "tst_ticketrun.moc"
