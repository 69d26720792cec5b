/*
 * Checks what a finished test leaves in the protocol base and on screen. Questions are either made
 * by hand or drawn from a small test-task base that initTestCase fills once; they go into a
 * FinishedTest, through the writer, and come back as rows read with SQL. The first tests compare
 * those rows column by column. The later ones look at the writer from outside: with the view open,
 * with the writing process killed, with an insert that fails. The last two follow the protocol
 * into its views and the layout they keep. init restarts the fixture and resets m_choice before
 * each test, while written protocols stay in the base.
 */
#include "ProtWriteFixture.h"
#include "TestChoiceBuilder.h"
#include "TestingFixture.h"

#include "common/frame/IdentityProbe.h"
#include "common/protocols/ProtList.h"
#include "common/protocols/ProtView.h"
#include "fb/Database.h"
#include "testing/ProtocolWrite.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>

using namespace protwritetest;
using testingtest::TestingFixture;
using testsupport::DialogDriver;
using testsupport::TestChoiceBuilder;

namespace {

// The window a test ends in: closing it while the test runs would ask first.
class StandInRunner : public QWidget {
public:
    // Set by a test that must show the window was left open; while it is false a close goes
    // through uncounted.
    bool running = false;
    int asked = 0;

protected:
    // Counts the close instead of opening a question box, so a test is not held up by a dialog,
    // and then lets the base class handle the event as usual.
    void closeEvent(QCloseEvent *e) override
    {
        if (running)
            ++asked;
        QWidget::closeEvent(e);
    }
};

} // namespace

// Test-task base: themes 1 and 2 (theme 3 of the protocols is gone), documents 10 and 20;
// questions 1 (choice), 2 (numeric), 3 (choice, a picture from scheme.jpg) and 4 (matching).
class ProtWriteTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void protocolRow();
    void timesAndDates_data();
    void timesAndDates();
    void themesAndDocuments_data();
    void themesAndDocuments();
    void pictures();
    void answersPerType();
    void secondConnectionSeesItWhileViewOpen();
    void killedChildLeavesProtocolWhole();
    void failingTriggerLeavesNothing();
    void views();
    void layoutKeptPerUser();

private:
    // Each row comes back as one string with its columns joined by '|', which is why the expected
    // values below are written in that form.
    QStringList protRows(const QString &sql) const { return m_fx.rows(DbKind::Prot, sql); }
    // Protocols survive a stop and start of the fixture, so tests compare this count with one
    // taken beforehand, or select by their own ProtCode, and do not expect an empty base. first()
    // is sound here because count(*) returns a row even for an empty table.
    int protocolCount() const { return protRows(QStringLiteral("select count(*) from Protocol")).first().toInt(); }
    QList<TQuestEl> drawn(const QList<QuestKey> &keys);
    int write(const FinishedTest &t);

    TestingFixture m_fx;
    // Receives the pictures of drawn questions and the child's settings file; it lives as long as
    // the test object, so paths stay valid from one test to the next.
    QTemporaryDir m_pict;
    TestChoice m_choice; // the runner's: the test ran under it, and the protocol written goes into it
};

// Runs once, before the first init. Theme 3 is left out on purpose: the "theme gone" row needs a
// theme code with no name to find. Question 3 stores only an extension in PictFile, and its
// picture goes in separately below.
void ProtWriteTest::initTestCase()
{
    QVERIFY(m_fx.setUp());
    QVERIFY(m_pict.isValid());
    m_fx.run(
        DbKind::BTZ,
        QStringLiteral(
            "insert into Tema values (1, 1, 'Электробезопасность');\n"
            "insert into Tema values (2, 1, 'Пожарная безопасность');\n"
            "insert into Doc values (10, 1, 'Правила', '');\n"
            "insert into Doc values (20, 1, 'Инструкция', '');\n"
            "insert into TemaDoc values (1, 1, 10, 1);\n"
            "insert into TemaDoc values (1, 1, 20, 1);\n"
            "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode,"
            " GlavaCode, ParaCode, QuestCode, QuestType, QuestText, HelpFile, PictFile, PictComment)"
            " values (1, 1, 1, 1, 10, 1, 0, 0, 0, 1, 1, 'Выбор', 'p.htm#a', null, null);\n"
            "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode,"
            " GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (2, 1, 1, 1, 10, 1, 0, 0, 0, 2, 4, 'Число');\n"
            "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode,"
            " GlavaCode, ParaCode, QuestCode, QuestType, QuestText, PictFile, PictComment)"
            " values (3, 1, 1, 1, 20, 1, 0, 0, 0, 3, 1, 'Схема', '.jpg', 'Рис. 1');\n"
            "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode,"
            " GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (4, 1, 1, 1, 20, 1, 0, 0, 0, 4, 3, 'Пары');\n"
            "insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType) values (1, 1, 1, 'Да', 1, 0);\n"
            "insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType) values (1, 1, 2, 'Нет', 0, 0);\n"
            "insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNumber, Prec)"
            " values (2, 1, 1, '', 0, 0, 2.5, 0.1);\n"
            "insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType) values (3, 1, 1, 'А', 1, 0);\n"
            "insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType) values (4, 1, 1, 'Л1', 1, 1);\n"
            "insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType) values (4, 1, 2, 'П1', 1, 2);\n"));
    {
        // The picture is bound as a parameter because its bytes include zeros and values that an
        // SQL literal in a text script could not carry. Without the commit, the connection that
        // draws the questions would not see it.
        auto c = m_fx.base(DbKind::BTZ).connect();
        fb::Query q(&c->tr, QStringLiteral("update Quest set PictBody = :b where SysQuestCode = 3"));
        q.setParam(QStringLiteral("b"), schemeBytes());
        q.execute();
        c->tr.commit();
    }
}

void ProtWriteTest::cleanupTestCase() {}

void ProtWriteTest::init()
{
    m_fx.start();
    // Starts from a fresh state so that a CurProtCode set by saveFinishedTest in one test cannot
    // pass for a result in the next.
    m_choice = choiceState();
}

void ProtWriteTest::cleanup()
{
    m_fx.stop();
}

// Loads the questions with the given code and level pairs through the real draw, so they carry
// what the engine fills in, such as answer numbers and PictPath. The result is sorted by code,
// which lets callers index it: for keys 1, 2 and 4, quests[2] is question 4.
QList<TQuestEl> ProtWriteTest::drawn(const QList<QuestKey> &keys)
{
    connectPlainly(dm->DB_BTZ);
    // A fixed argument keeps the draw from depending on the time of the run.
    GeneratorRandom random(1);
    Clock clock;
    TestDraw draw(dm->dstQuest, dm->dstAns, random, clock);
    QList<TQuestEl> quests = draw.load(keys, m_pict.path());
    // Asked in the order given, whatever the draw's order.
    std::sort(quests.begin(), quests.end(),
              [](const TQuestEl &a, const TQuestEl &b) { return a.SysQuestCode < b.SysQuestCode; });
    return quests;
}

// Writes without any dialog. A failure is only logged here and the code is still returned, so
// callers must check that it is above zero before using it in a query.
int ProtWriteTest::write(const FinishedTest &t)
{
    const ProtocolWriteResult r = writeProtocol(*dm, t);
    if (!r.ok())
        qWarning("%s", qPrintable(r.errorMessage));
    return r.protCode;
}

void ProtWriteTest::protocolRow()
{
    // Question 5 does not exist in the test-task base; the writer takes questions from the
    // FinishedTest alone.
    QList<TQuestEl> quests{quest(1, 1, 10), quest(2, 1, 10), quest(5, 1, 10)};
    quests[0].Result = 1;
    quests[2].Result = 0; // skipped, still counted
    const int code = write(finished(quests));
    QVERIFY(code > 0);
    // Several values show which source the writer picks. Missed is -0.25, so it comes from
    // CurMissed2 and not from CurMissed, which is 7. TestTime is 25 because 1530 s hold 25 whole
    // minutes, with the other 30 s kept only in TestInterval. NextDate is empty although the test
    // has one, since CurShowNextDate is false. coalesce makes a null card name distinct from an
    // empty one.
    QCOMPARE(
        protRows(QStringLiteral(
                     "select CurDate, FIO, FirmName, PostName, ProgName, coalesce(QCardName, '<null>'), flQCardSet,"
                     " TestName, TestType, Correct, Wrong, Missed, Ex, Good, Satisf, TestTime, Examiner, KeepQuest,"
                     " ShowAnsCnt, ShowNextDate, NextDate, QuestCnt, Mark, TestBegin, TestEnd, TestInterval"
                     " from Protocol where ProtCode = %1")
                     .arg(code)),
        QStringList{QStringLiteral(
            "2026-03-04|Иванов Иван Иванович|Цех №2|Мастер|Охрана труда|<null>|0|Ежегодная проверка|1|1.5|-0.5|"
            "-0.25|90|75|60|25|Председатель: Петров\nЧлен: Сидоров|1|0|0||3|4|2026-03-04T10:00:00.000|"
            "2026-03-04T10:25:30.000|00:25:30.000")});
}

void ProtWriteTest::timesAndDates_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<bool>("showNextDate");
    QTest::addColumn<bool>("byTicket");
    QTest::addColumn<QString>("expected"); // TestTime|TestInterval|ShowNextDate|NextDate|flQCardSet|QCardName
    const QString next = QStringLiteral("04.03.2027"); // the Russian form whatever the locale
    // TestTime drops the odd seconds and does not round: 59 s give 0, and 125 s give 2 with 5 s
    // left over.
    QTest::newRow("59 s") << 59 << QTime(10, 0, 59) << false << false << QStringLiteral("0|00:00:59.000|0||0|<null>");
    QTest::newRow("125 s") << 125 << QTime(10, 2, 5) << false << false << QStringLiteral("2|00:02:05.000|0||0|<null>");
    QTest::newRow("25:30") << 1530 << QTime(10, 25, 30) << false << false
                           << QStringLiteral("25|00:25:30.000|0||0|<null>");
    QTest::newRow("next date") << 60 << QTime(10, 1, 0) << true << false
                               << QStringLiteral("1|00:01:00.000|1|%1|0|<null>").arg(next);
    // The test sets a card name for every row, but only this one sets the flag as well; the others
    // expect null, so the name alone must not be enough to store it.
    QTest::newRow("ticket set") << 60 << QTime(10, 1, 0) << false << true
                                << QStringLiteral("1|00:01:00.000|0||1|Комплект. Билет № 3");
}

void ProtWriteTest::timesAndDates()
{
    QFETCH(int, seconds);
    QFETCH(QTime, end);
    QFETCH(bool, showNextDate);
    QFETCH(bool, byTicket);
    QFETCH(QString, expected);
    FinishedTest t = finished({quest(1, 1, 10)});
    t.choice.CurShowNextDate = showNextDate;
    t.elapsedSeconds = seconds;
    // The end is moved along with the elapsed seconds, so the two always describe the same
    // interval: 125 s go with 10:02:05 after a start at 10:00:00.
    t.testEnd = QDateTime(t.testStart.date(), end);
    t.byTicketSet = byTicket;
    t.qCardName = QStringLiteral("Комплект. Билет № 3");
    const int code = write(t);
    QVERIFY(code > 0);
    QCOMPARE(protRows(QStringLiteral("select TestTime, TestInterval, ShowNextDate, NextDate, flQCardSet,"
                                     " coalesce(QCardName, '<null>') from Protocol where ProtCode = %1")
                          .arg(code)),
             QStringList{expected});
}

void ProtWriteTest::themesAndDocuments_data()
{
    QTest::addColumn<QList<TQuestEl>>("quests");
    QTest::addColumn<QStringList>("temas");
    QTest::addColumn<QStringList>("docs");
    QTest::addColumn<int>("questCount");
    // Three questions share a theme and a document, so each is written once while ProtQuest still
    // gets three rows. The document name expected is the one carried by the question, "Документ
    // 10", and not "Правила" from the Doc table; the theme name does come from the base.
    QTest::newRow("one theme, one document")
        << QList<TQuestEl>{quest(1, 1, 10), quest(2, 1, 10), quest(3, 1, 10)} << QStringList{"1|Электробезопасность"}
        << QStringList{"1|10|Документ 10"} << 3;
    QTest::newRow("two documents") << QList<TQuestEl>{quest(1, 1, 10), quest(2, 1, 20), quest(3, 1, 10)}
                                   << QStringList{"1|Электробезопасность"}
                                   << QStringList{"1|10|Документ 10", "1|20|Документ 20"} << 3;
    // A theme missing from the base still gets its row, with an empty name, so the question's
    // theme code keeps something to refer to.
    QTest::newRow("theme gone") << QList<TQuestEl>{quest(1, 3, 10)} << QStringList{"3|"}
                                << QStringList{"3|10|Документ 10"} << 1;
    // Documents are kept per theme: document 10 under themes 1 and 2 makes two ProtDoc rows, not
    // one.
    QTest::newRow("two themes, one document") << QList<TQuestEl>{quest(1, 1, 10), quest(2, 2, 10)}
                                              << QStringList{"1|Электробезопасность", "2|Пожарная безопасность"}
                                              << QStringList{"1|10|Документ 10", "2|10|Документ 10"} << 2;
}

void ProtWriteTest::themesAndDocuments()
{
    QFETCH(QList<TQuestEl>, quests);
    QFETCH(QStringList, temas);
    QFETCH(QStringList, docs);
    QFETCH(int, questCount);
    const int code = write(finished(quests));
    QVERIFY(code > 0);
    QCOMPARE(
        protRows(QStringLiteral("select TemaCode, TemaName from ProtTema where ProtCode = %1 order by 1").arg(code)),
        temas);
    // Sorting by theme and then document makes the comparison independent of the order in which
    // the writer inserted the rows.
    QCOMPARE(protRows(QStringLiteral("select TemaCode, DocCode, DocName from ProtDoc where ProtCode = %1"
                                     " order by 1, 2")
                          .arg(code)),
             docs);
    QCOMPARE(protRows(QStringLiteral("select count(*) from ProtQuest where ProtCode = %1").arg(code)),
             QStringList{QString::number(questCount)});
}

void ProtWriteTest::pictures()
{
    // Question 1 has no picture and question 3 has one, so a single protocol covers both cases.
    QList<TQuestEl> quests = drawn({{1, 1}, {3, 1}});
    QCOMPARE(quests.size(), 2);
    QVERIFY(!quests[1].PictPath.isEmpty());
    QVERIFY(QFile::exists(quests[1].PictPath));
    // The cache is emptied under the running test: the drawn bytes still go into the protocol.
    QVERIFY(QFile::remove(quests[1].PictPath));
    const int code = write(finished(quests));
    QVERIFY(code > 0);
    // A connection of its own sees only what the writer has committed.
    auto c = m_fx.base(DbKind::Prot).connect();
    fb::Query q(&c->tr, QStringLiteral("select SysQuestCode, PictFile, PictComment, PictBody, HelpFile from ProtQuest"
                                       " where ProtCode = :c order by SysQuestCode"));
    q.setParam(QStringLiteral("c"), code);
    q.execute();
    QVERIFY(q.next());
    QCOMPARE(q.toString(QStringLiteral("PictFile")), QString());
    // No picture must be stored as null, not as a blob of zero length.
    QVERIFY(q.isNull(QStringLiteral("PictBody")));
    QCOMPARE(q.toString(QStringLiteral("HelpFile")), QStringLiteral("p.htm#a"));
    QVERIFY(q.next());
    QCOMPARE(q.toString(QStringLiteral("PictFile")), QStringLiteral(".jpg"));
    QCOMPARE(q.toString(QStringLiteral("PictComment")), QStringLiteral("Рис. 1"));
    // A byte for byte comparison: any text conversion on the way from base to draw to protocol
    // would show up here.
    QCOMPARE(q.toBytes(QStringLiteral("PictBody")), schemeBytes());
}

// Takes one question of each kind through marking and writing. Answers are selected by code, not
// by position, because the draw may have put them in another order.
void ProtWriteTest::answersPerType()
{
    QList<TQuestEl> quests = drawn({{1, 1}, {2, 1}, {4, 1}});
    QCOMPARE(quests.size(), 3);
    // Choice: the wrong answer chosen. Numeric: 2.55 typed against 2.5 +- 0.1. Matching: the
    // association given the statement's code.
    for (TAnsEl &a : quests[0].Answers) {
        a.Selected = a.AnsCode == 2;
        a.AnsNumEtalon = 9.0; // never written for a choice question
    }
    // The typed text has spaces around it and a decimal comma, and must arrive as 2.55. That is
    // 0.05 away from 2.5, within the allowed 0.1, so the answer counts as right.
    takePendingNumber(quests[1], QStringLiteral(" 2,55 "));
    quests[1].Answers[0].Selected = true;
    for (TAnsEl &a : quests[2].Answers)
        if (a.AnsType == 2) {
            // The association's Correct in the base is 1, so giving it the number 1 makes the pair
            // right. Only this row gets the selection flags; the statement's row keeps zeros.
            a.AnsNum = 1;
            a.Selected = true;
        }
    for (TQuestEl &q : quests)
        q.Answered = true;
    Regulation reg;
    reg.TestType = 1;
    reg.Ex = 90;
    reg.Good = 60;
    reg.Satisf = 30;
    FinishedTest t = finished(quests);
    // Marking is done on t.quests, the list that is then written, and has to come before write.
    t.mark = markTest(t.quests, reg);
    const int code = write(t);
    QVERIFY(code > 0);
    // The last three columns are the correct, selected and selected-and-correct flags. For
    // question 1 they read 1, 0, 0 on the right answer and 0, 1, 0 on the wrong one that was
    // chosen. AnsNum of these two depends on the draw, so %1 and %2 are filled from the drawn
    // answers with codes 1 and 2. The 9.0 set above must appear as 0.
    QCOMPARE(
        protRows(
            QStringLiteral(
                "select SysQuestCode, AnsCode, AnsText, Correct, AnsType, AnsNum, AnsNumEtalon, AnsNumSet, AnsNumPrec,"
                " flCorrAns, flSelAns, flSelCorrAns from ProtAns where ProtCode = %1 order by 1, 2")
                .arg(code)),
        (QStringList{"1|1|Да|1|0|%1|0|0|0|1|0|0", "1|2|Нет|0|0|%2|0|0|0|0|1|0", "2|1||0|0|1|2.5|2.55|0.1|1|1|1",
                     "4|1|Л1|1|1|1|0|0|0|0|0|0", "4|2|П1|1|2|1|0|0|0|1|1|1"}
             .replaceInStrings("%1", QString::number(quests[0].Answers[0].AnsCode == 1 ? quests[0].Answers[0].AnsNum
                                                                                       : quests[0].Answers[1].AnsNum))
             .replaceInStrings("%2",
                               QString::number(quests[0].Answers[0].AnsCode == 2 ? quests[0].Answers[0].AnsNum
                                                                                 : quests[0].Answers[1].AnsNum))));
    // Correct is 2 for question 1, answered wrongly, and 1 for the two answered rightly. The
    // counts agree with the flags above: question 1 has one correct answer, one selected and none
    // that is both.
    QCOMPARE(protRows(QStringLiteral("select SysQuestCode, QuestType, Correct, CorrAnsCnt, SelAnsCnt, SelCorrAnsCnt"
                                     " from ProtQuest where ProtCode = %1 order by 1")
                          .arg(code)),
             (QStringList{"1|1|2|1|1|0", "2|4|1|1|1|1", "4|3|1|1|1|1"}));
}

void ProtWriteTest::secondConnectionSeesItWhileViewOpen()
{
    StandInRunner runner;
    runner.show();
    QVERIFY(saveFinishedTest(*dm, finished({quest(1, 1, 10), quest(2, 1, 10)}), m_choice, &runner));
    const int code = m_choice.CurProtCode;
    QVERIFY(code > 0);
    QStringList seenMeanwhile;
    DialogDriver driver;
    // The handler must be installed before showTestResult, which does not return until the view is
    // closed; the handler is what closes it.
    driver.handleNext([&](QWidget *w) {
        // Reconnecting the protocol base under the open view takes nothing back.
        QVERIFY(fmMain->ConnectDB(DbKind::Prot));
        // Read while the view is still open, so two questions here mean the protocol was committed
        // before the view appeared and not on closing it.
        seenMeanwhile = protRows(QStringLiteral("select count(*) from ProtQuest where ProtCode = %1").arg(code));
        w->close();
    });
    showTestResult(*dm, m_choice, &runner);
    QCOMPARE(driver.count(), 1);
    QCOMPARE(seenMeanwhile, QStringList{"2"});
}

void ProtWriteTest::killedChildLeavesProtocolWhole()
{
    const int before = protocolCount();
    // The child opens the bases itself; this process lets go of them first.
    dm->DB_BTZ->disconnect();
    dm->DB_Prot->disconnect();
    QProcess child;
    // Errors go straight to the test's own output, which leaves standard output with nothing but
    // the protocol code.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(PROTWRITE_CHILD_EXE),
                {m_fx.base(DbKind::BTZ).path(), m_fx.base(DbKind::Prot).path(), m_pict.filePath("child.cfg")});
    QVERIFY(child.waitForStarted());
    QByteArray line;
    // Output may arrive in pieces, so reading goes on until a whole line is there. It also stops
    // when the child has ended or stays silent for 20 seconds; the line is then empty, toInt gives
    // 0, and the next check fails.
    while (!line.contains('\n') && child.state() == QProcess::Running && child.waitForReadyRead(20000))
        line += child.readAllStandardOutput();
    const int code = line.trimmed().toInt();
    QVERIFY2(code > 0, line.constData());
    // The code is printed only once the view is shown, so the child is killed with the view open
    // and gets no chance to save anything on the way out.
    child.kill();
    QVERIFY(child.waitForFinished());
    // Confirms that the child was ended by the kill and had not already finished by itself.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(protocolCount(), before + 1);
    // The child writes questions 1 to 3, all of theme 1 and document 10, with two answers each: 1
    // theme, 1 document, 3 questions and 6 answers. rdb$database serves as the table with exactly
    // one row.
    QCOMPARE(protRows(QStringLiteral("select (select count(*) from ProtTema where ProtCode = %1),"
                                     " (select count(*) from ProtDoc where ProtCode = %1),"
                                     " (select count(*) from ProtQuest where ProtCode = %1),"
                                     " (select count(*) from ProtAns where ProtCode = %1) from rdb$database")
                          .arg(code)),
             QStringList{"1|1|3|6"});
}

void ProtWriteTest::failingTriggerLeavesNothing()
{
    // The trigger refuses the insert of an answer, which can only happen once a protocol has been
    // started, so the rows already inserted have to be rolled back. The changed terminator lets
    // the semicolons inside the trigger body pass.
    m_fx.run(DbKind::Prot, QStringLiteral("create exception e_full 'Нет места для ответа';\n"
                                          "set term ^;\n"
                                          "create trigger t_full for ProtAns before insert as\n"
                                          "begin\n  exception e_full;\nend^\n"
                                          "set term ;^\n"));
    const int before = protocolCount();
    const int rowsBefore = protRows(QStringLiteral("select count(*) from ProtQuest")).first().toInt();
    StandInRunner runner;
    runner.running = true;
    runner.show();
    const FinishedTest t = finished({quest(1, 1, 10), quest(2, 1, 20)});
    m_choice.CurProtCode = 0;
    DialogDriver driver;
    // The error box opens inside this call; the driver answers it and keeps its caption, icon and
    // text for the checks below.
    QVERIFY(!saveFinishedTest(*dm, t, m_choice, &runner));
    QCOMPARE(driver.count(), 1);
    QCOMPARE(driver.last().caption, QStringLiteral("Ошибка"));
    QCOMPARE(driver.last().icon, QMessageBox::Critical);
    QVERIFY2(driver.last().text.startsWith(QStringLiteral("Протокол не записан:\n")), qPrintable(driver.last().text));
    QVERIFY(driver.last().text.contains(QStringLiteral("Нет места для ответа")));
    // After a failure the choice must not point to a protocol, and the runner must stay open so
    // that the result is not lost.
    QCOMPARE(m_choice.CurProtCode, 0);
    QVERIFY(runner.isVisible());
    QCOMPARE(protocolCount(), before);
    QCOMPARE(protRows(QStringLiteral("select count(*) from ProtQuest")).first().toInt(), rowsBefore);
    // Looks for themes whose protocol does not exist, which a partial rollback would leave behind.
    QCOMPARE(protRows(QStringLiteral("select count(*) from ProtTema t where not exists"
                                     " (select * from Protocol p where p.ProtCode = t.ProtCode)")),
             QStringList{"0"});

    // The trigger goes first because it depends on the exception. Both must be gone before the
    // second attempt and before the tests that follow, which share this base.
    m_fx.run(DbKind::Prot, QStringLiteral("drop trigger t_full;\ndrop exception e_full;\n"));
    // The same finished test can be saved again once the cause is removed. The dialog count stays
    // at 1, so nothing more was reported, and two questions with two answers give 4 rows.
    QVERIFY(saveFinishedTest(*dm, t, m_choice, &runner));
    QCOMPARE(driver.count(), 1);
    QCOMPARE(protocolCount(), before + 1);
    QCOMPARE(protRows(QStringLiteral("select count(*) from ProtAns where ProtCode = %1").arg(m_choice.CurProtCode)),
             QStringList{"4"});
}

void ProtWriteTest::views()
{
    // Created on the heap because the window deletes itself when closed; the QPointer tells
    // afterwards whether it did.
    auto *runner = new StandInRunner;
    runner->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<StandInRunner> runnerAlive(runner);
    runner->show();
    QVERIFY(saveFinishedTest(*dm, finished({quest(1, 1, 10)}), m_choice, runner));
    const int code = m_choice.CurProtCode;
    struct Seen {
        QObject *owner = nullptr;
        // These defaults are the opposite of what the short view should show, so a handler that
        // never ran cannot pass the checks.
        bool full = true, questions = true, print = true, board = false;
        QString examiner, mark;
    } shortView, fullView;
    // Reads the global fmProtView, so it has to be called from a handler while the view is open;
    // the values are copied because the view is gone by the time they are compared.
    auto look = [](Seen &s) {
        s.owner = fmProtView->parent();
        s.full = fmProtView->FullView;
        s.questions = fmProtView->pnlQuestAns->isVisible();
        s.print = fmProtView->bPrint->isVisible();
        s.board = fmProtView->pnlExaminer->isVisible();
        s.examiner = fmProtView->memEx->toPlainText();
        s.mark = fmProtView->edMark->text();
    };
    DialogDriver driver;
    driver.handleNext([&](QWidget *) {
        look(shortView);
        QTest::mouseClick(fmProtView->bExit, Qt::LeftButton);
    });
    showTestResult(*dm, m_choice, runner);
    QCOMPARE(driver.count(), 1);
    QCOMPARE(shortView.owner, runner);
    QVERIFY(!shortView.full);
    QVERIFY(!shortView.questions);
    QVERIFY(!shortView.print);
    QVERIFY(shortView.board);
    QCOMPARE(shortView.examiner, m_choice.CurExaminer);
    QCOMPARE(shortView.mark, QStringLiteral("4"));
    // Deletion on close is deferred, so the pending deletes are carried out before the pointers
    // are checked.
    testingtest::flushDeletes();
    QVERIFY(!runnerAlive); // closed with the view, nothing asked
    QVERIFY(!fmProtView);

    // The second way to the same protocol, through the list. Here the view belongs to the list and
    // shows questions and the print button, but not the examiners' panel.
    fmProtList = new TfmProtList(*dm, m_choice, fmMain);
    fmProtList->setViewOnly(true);
    fmProtList->show();
    // bSelectClick opens the current row, so the list must stand on this protocol first.
    QVERIFY(fmProtList->dstProtList->locate(QStringLiteral("ProtCode"), code));
    driver.handleNext([&](QWidget *w) {
        look(fullView);
        w->close();
    });
    fmProtList->bSelectClick();
    QCOMPARE(driver.count(), 2);
    QCOMPARE(fullView.owner, fmProtList.data());
    QVERIFY(fullView.full);
    QVERIFY(fullView.questions);
    QVERIFY(fullView.print);
    QVERIFY(!fullView.board);
    fmProtList->close();
}

void ProtWriteTest::layoutKeptPerUser()
{
    QVERIFY(saveFinishedTest(*dm, finished({quest(1, 1, 10), quest(2, 1, 10)}), m_choice, nullptr));
    // Builds a new view every time, as the layout is read back by a new object. Waiting for
    // exposure matters because widget heights are not final before the window is laid out.
    auto open = [this] {
        fmProtView = new TfmProtView(*dm, m_choice, fmMain);
        fmProtView->FullView = true;
        fmProtView->show();
        return QTest::qWaitForWindowExposed(fmProtView);
    };
    QVERIFY(open());
    QSplitter *splitter = fmProtView->Splitter2;
    // The two sizes and the handle add up to the full height, so the splitter has nothing to
    // redistribute: at a height of 600 with a handle of 4 they would be 150 and 446.
    splitter->setSizes({150, splitter->height() - splitter->handleWidth() - 150});
    fmProtView->ehQuest->view()->setColumnHidden(4, true); // "Баллы"
    // Makes sure no minimum size changed the 150 before it is used as the expected value.
    QCOMPARE(fmProtView->ehQuest->height(), 150);
    fmProtView->close();
    testingtest::flushDeletes();
    QFile f(m_fx.settingsFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(f.readAll());
    QVERIFY2(saved.contains(QStringLiteral("\"SplitterPosition2\":150")), qPrintable(saved));
    QVERIFY(saved.contains(QStringLiteral("\"ehQuest\"")));

    // The first pass only reopens the view in the same run; the second also restarts the fixture,
    // so the layout can come only from the file.
    for (bool restart : {false, true}) {
        if (restart) {
            // A new start of the program reads the same file.
            const QByteArray kept = saved.toUtf8();
            m_fx.stop();
            // The directory and file are put back by hand, so the test does not depend on stop()
            // leaving them. This must be done, and the file closed, before start().
            QDir().mkpath(QFileInfo(m_fx.settingsFile()).path());
            QFile w(m_fx.settingsFile());
            QVERIFY(w.open(QIODevice::WriteOnly));
            w.write(kept);
            w.close();
            m_fx.start();
            QVERIFY(fmMain->ConnectDB(DbKind::Prot));
            // The restarted program knows nothing of the old choice, so a new one is built from
            // the highest protocol code in the base.
            m_choice = TestChoiceBuilder().protocol(
                protRows(QStringLiteral("select max(ProtCode) from Protocol")).first().toInt());
        }
        QVERIFY(open());
        QCOMPARE(fmProtView->ehQuest->height(), 150);
        QVERIFY(fmProtView->ehQuest->view()->isColumnHidden(4));
        // A neighbouring column must still be visible, which shows that the hidden state belongs
        // to column 4 and was not applied to others.
        QVERIFY(!fmProtView->ehQuest->view()->isColumnHidden(3));
        fmProtView->close();
        testingtest::flushDeletes();
    }
}

QTEST_MAIN(ProtWriteTest)
#include "tst_protwrite.moc"
