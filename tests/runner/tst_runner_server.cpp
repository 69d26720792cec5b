// The testing program on a private server that restarts or goes down under it: a test running at
// that moment writes its whole protocol at the first press once the server answers, a press while
// it is down is refused with a message and the runner goes on, and a composer open across a
// restart starts a full test. The server is this suite's own (tests/support/fbserver.sh).
#include "DialogDriver.h"
#include "FbServer.h"
#include "ServerControl.h"
#include "TestChoiceBuilder.h"
#include "TestSupport.h"

#include "common/dbcreate/DbCreator.h"
#include "common/frame/SharedState.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"
#include "testing/Main.h"
#include "testing/Testing.h"
#include "testing/composer/Lessons.h"
#include "testing/dmMain.h"
#include "testing/tickets/TaskList.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using testsupport::DialogDriver;
using testsupport::FbServer;
using testsupport::TestChoiceBuilder;

namespace {

// Program 1, theme 1; question k (a choice of two, the first right) in document k.
const QString Seed = QStringLiteral(R"(
insert into Tema values (1, 1, 'Тема');
insert into Programm values (1, 1, 1, 'Программа');
insert into Doc values (1, 1, 'Документ 1', '');
insert into Doc values (2, 1, 'Документ 2', '');
insert into Doc values (3, 1, 'Документ 3', '');
insert into TemaDoc values (1, 1, 1, 1);
insert into TemaDoc values (1, 1, 2, 1);
insert into TemaDoc values (1, 1, 3, 1);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 'Вопрос 1');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (2, 1, 1, 1, 2, 1, 0, 0, 0, 2, 1, 'Вопрос 2');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText) values (3, 1, 1, 1, 3, 1, 0, 0, 0, 3, 1, 'Вопрос 3');
insert into QuestProg values (1, 1, 1, 1);
insert into QuestProg values (1, 1, 2, 1);
insert into QuestProg values (1, 1, 3, 1);
insert into Answer values (1, 1, 1, 'Да', 1, 0, null, null);
insert into Answer values (1, 1, 2, 'Нет', 0, 0, null, null);
insert into Answer values (2, 1, 1, 'Да', 1, 0, null, null);
insert into Answer values (2, 1, 2, 'Нет', 0, 0, null, null);
insert into Answer values (3, 1, 1, 'Да', 1, 0, null, null);
insert into Answer values (3, 1, 2, 'Нет', 0, 0, null, null);
insert into TestOpt (TestCode, TestName, TestType, Correct, Wrong, Missed, Ex, Good, Satisf, TestTime, Examiner,
  KeepQuest, ShowAnsCnt, NextDate, ShowNextDate)
values (1, 'Регламент', 1, 1, 0, 0, 90, 75, 50, 45, 'Комиссия', 0, 0, 1, 0);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (1, 'Шаблон', 1, 1, 1);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 1, 1, 1, 1, 1, 0);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 1, 1, 2, 1, 1, 0);
commit;
)");

const QString StaffSeed = QStringLiteral(R"(
insert into Firm (FirmCode, FirmName) values (1, 'Цех');
insert into Post (PostCode, PostName) values (1, 'Мастер');
insert into Person (PersCode, FIO, FirmCode, PostCode) values (1, 'Сидоров С.С.', 1, 1);
commit;
)");

const QString NoAnswer = QStringLiteral("Сервер базы данных «127.0.0.1» не отвечает.");

// One question drawn from each of the three documents.
QList<TTema> composition()
{
    TTema t;
    t.TemaCode = 1;
    t.TemaLevel = 1;
    t.TemaName = QStringLiteral("Тема");
    for (int code = 1; code <= 3; ++code) {
        TDoc d;
        d.DocCode = code;
        d.DocLevel = 1;
        d.DocName = QStringLiteral("Документ %1").arg(code);
        d.qCnt = 1;
        d.SelQuest = 1;
        t.Docs << d;
    }
    t.qCnt = 3;
    t.SelQuest = 3;
    return {TTema(), t};
}

class FakeTime final : public TimeSource {
public:
    void start() override { ms = 0; }
    qint64 elapsedMs() const override { return ms; }
    qint64 ms = 0;
};

QString firstLines(const DialogDriver &driver)
{
    QStringList out;
    for (const testsupport::SeenDialog &d : driver.seen())
        out << d.text.section(QLatin1Char('\n'), 0, 1);
    return out.join(QLatin1Char('|'));
}

} // namespace

class TestRunnerServer : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;
    testsupport::ServerControl m_control;
    std::unique_ptr<FbServer> m_server;
    TestChoice m_choice;
    FakeTime m_time;

    bool server(const QString &command) { return m_control.run(command); }

    static QString fileOf(DbKind kind)
    {
        return kind == DbKind::BTZ    ? QStringLiteral("btz.fdb")
               : kind == DbKind::Prot ? QStringLiteral("prot.fdb")
                                      : QStringLiteral("person.fdb");
    }

    static QString iniFile() { return QCoreApplication::applicationFilePath() + QStringLiteral(".INI"); }

    QStringList protRows(const QString &sql) const
    {
        auto db = m_server->database(QStringLiteral("prot.fdb"), QStringLiteral("SYSDBA"), m_server->sysdbaPassword());
        db->connect();
        QStringList out;
        {
            fb::Transaction tr(db.get());
            fb::Query q(&tr, sql);
            q.execute();
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.columnCount(); ++i)
                    cells << q.value(i).toString();
                out << cells.join(QLatin1Char('|'));
            }
            q.close();
            tr.commit();
        }
        db->disconnect();
        return out;
    }

    // The protocol CurProtCode names, whole: its header, themes, documents, questions and answers.
    QStringList protocol() const
    {
        const QString code = QString::number(m_choice.CurProtCode);
        QStringList out = protRows("select FIO, QuestCnt, TestTime, Mark from Protocol where ProtCode = " + code);
        out << protRows("select count(*) from ProtTema where ProtCode = " + code)
            << protRows("select count(*) from ProtDoc where ProtCode = " + code)
            << protRows("select SysQuestCode, Correct from ProtQuest where ProtCode = " + code
                        + " order by SysQuestCode")
            << protRows("select count(*) from ProtAns where ProtCode = " + code);
        return out;
    }

    // Every question answered right, as the trainee's ticks leave them.
    static void answerAll(TfmTesting *r)
    {
        for (TQuestEl &q : r->QuestEls) {
            for (TAnsEl &a : q.Answers)
                a.Selected = a.Correct == 1;
            q.Answered = true;
        }
    }

    // A runner over the composition, drawn and running, every question answered right.
    TfmTesting *openRunner()
    {
        m_choice = TestChoiceBuilder()
                       .program(1, 1, QStringLiteral("Программа"))
                       .person(1, QStringLiteral("Иванов"))
                       .regulation(1)
                       .testType(1)
                       .bounds(0.9, 0.75, 0.5)
                       .minutes(45)
                       .themes(composition());
        auto *r = new TfmTesting(*dm, m_choice, fmMain);
        r->setTimeSource(&m_time);
        m_choice.testDate = QDate(2026, 3, 4);
        fmTesting = r;
        r->show();
        QPointer<TfmTesting> guard(r);
        if (!QTest::qWaitFor([guard] { return !guard || guard->DrawDone || !guard->TestRunning; }) || !guard
            || !guard->DrawDone)
            return nullptr;
        answerAll(r);
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid() && m_control.valid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        if (!server(QStringLiteral("start"))) {
            if (testsupport::inCi())
                QFAIL("no private server");
            QSKIP("no private server");
        }
        m_server = std::make_unique<FbServer>(m_control.dir());
        QVERIFY2(m_server->available(), qPrintable(m_server->problem()));
        try {
            m_server->createBase(DbKind::BTZ, fileOf(DbKind::BTZ), Seed);
            m_server->createBase(DbKind::Prot, fileOf(DbKind::Prot));
            m_server->createBase(DbKind::Person, fileOf(DbKind::Person), StaffSeed);
        } catch (const fb::Error &e) {
            QFAIL(qPrintable(e.message()));
        }
    }
    void cleanupTestCase()
    {
        if (m_server)
            server(QStringLiteral("stop"));
        QFile::remove(iniFile());
    }
    void init()
    {
        QFile f(iniFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[DB_BTZ]\nName=%1\n[DB_Prot]\nName=%2\n[DB_Pers]\nName=%3\n")
                    .arg(m_server->connectionString(fileOf(DbKind::BTZ)),
                         m_server->connectionString(fileOf(DbKind::Prot)),
                         m_server->connectionString(fileOf(DbKind::Person)))
                    .toUtf8());
        f.close();
        dm = new Tdm;
        fmMain = new TfmMain;
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        QVERIFY(fmMain->ConnectDB(DbKind::Prot));
        m_time.ms = 0;
    }
    void cleanup()
    {
        m_control.backToRunning();
        delete fmTesting.data();
        delete fmLessons.data();
        delete fmTaskList.data();
        if (fmMain) {
            fmMain->close();
            delete fmMain;
        }
        delete dm;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void protocolAfterRestart_data();
    void protocolAfterRestart();
    void composerAcrossRestart();
    void choosersAcrossRestart_data();
    void choosersAcrossRestart();
    void composerFromTemplateList_data();
    void composerFromTemplateList();
};

void TestRunnerServer::protocolAfterRestart_data()
{
    QTest::addColumn<QStringList>("steps"); // server commands before the first press, then between
    QTest::addColumn<int>("refusals");      // presses refused before the one that writes

    QTest::newRow("restarted before the press") << QStringList{"restart"} << 0;
    QTest::newRow("down at the press, back at the next") << QStringList{"pause", "resume"} << 1;
}

// The trainee has answered every question when the server goes; "Да" on "Завершить
// тестирование" writes the whole protocol at the first press the server can take, with the time
// the test ended at.
void TestRunnerServer::protocolAfterRestart()
{
    QFETCH(QStringList, steps);
    QFETCH(int, refusals);
    TfmTesting *r = openRunner();
    QVERIFY(r);
    QPointer<TfmTesting> guard(r);
    m_time.ms = 125000;
    QVERIFY(server(steps.first()));

    DialogDriver driver;
    driver.pressNext(QMessageBox::Yes);
    bool viewerShown = false;
    if (refusals == 0)
        driver.handleNext([&](QWidget *view) {
            viewerShown = view->objectName() == QLatin1String("fmProtView");
            view->close();
        });
    r->bEndTest->click();
    if (refusals > 0) {
        // Refused with the reason, the runner as it was: its answers, its stopped clock.
        QCOMPARE(firstLines(driver), QStringLiteral("Вы уверены, что хотите завершить тестирование?|")
                                         + QStringLiteral("Протокол не записан:\nСервер базы данных «127.0.0.1» "
                                                          "не отвечает."));
        QVERIFY(guard && r->isVisible() && r->TestRunning);
        QCOMPARE(r->QuestEls.size(), 3);
        QVERIFY(!r->tTime->isActive());
        QCOMPARE(m_choice.CurProtCode, 0);
        QVERIFY(server(steps.at(1)));
        m_time.ms = 900000; // the outage is not the trainee's time
        driver.clear();
        driver.handleNext([&](QWidget *view) {
            viewerShown = view->objectName() == QLatin1String("fmProtView");
            view->close();
        });
        r->bEndTest->click();
    }
    QTRY_VERIFY(!guard);
    QVERIFY(viewerShown);
    QCOMPARE(driver.count(), refusals == 0 ? 2 : 1);
    QVERIFY(m_choice.CurProtCode > 0);
    QCOMPARE(protocol(), (QStringList{"Иванов|3|2|5", "1", "3", "1|1", "2|1", "3|1", "6"}));
}

// A composer open with its test composed when the server restarts: "Тестирование" connects again
// and starts the whole test, and its protocol is written.
void TestRunnerServer::composerAcrossRestart()
{
    m_choice = TestChoiceBuilder()
                   .program(1, 1, QStringLiteral("Программа"))
                   .person(1, QStringLiteral("Петров"))
                   .regulation(1)
                   .testType(1)
                   .bounds(0.9, 0.75, 0.5)
                   .minutes(45)
                   .themes(composition());
    fmLessons = new TfmLessons(*dm, m_choice, fmMain);
    TemaDocModel handed;
    handed.setThemes(composition());
    fmLessons->setComposition(handed);
    int drawn = -1;
    bool restarted = false;
    DialogDriver driver;
    driver.handleNext([&](QWidget *w) {
        QTimer::singleShot(0, w, [&, w] {
            restarted = server(QStringLiteral("restart"));
            // The composer's own start: asked, then the runner, modal over it.
            driver.pressNext(QMessageBox::Yes);
            driver.handleNext([&](QWidget *runner) {
                QTimer::singleShot(0, runner, [&, runner] {
                    auto *t = qobject_cast<TfmTesting *>(runner);
                    if (t && QTest::qWaitFor([t] { return t->DrawDone || !t->TestRunning; }))
                        drawn = t->DrawDone ? int(t->QuestEls.size()) : 0;
                    if (drawn <= 0) {
                        driver.pressNext(QMessageBox::Yes); // abort the empty test
                        runner->close();
                        return;
                    }
                    answerAll(t);
                    driver.pressNext(QMessageBox::Yes);
                    driver.handleNext([](QWidget *view) { view->close(); });
                    t->bEndTest->click();
                });
            });
            fmLessons->bTest->click();
            if (fmLessons && fmLessons->isVisible())
                fmLessons->close(); // not started: the suite goes on
        });
    });
    fmLessons->showModal();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(restarted);
    QCOMPARE(drawn, 3);
    const QString seen = firstLines(driver);
    QVERIFY2(!seen.contains(QStringLiteral("Ошибка")) && !seen.contains(QStringLiteral("Потеряна")), qPrintable(seen));
    QVERIFY(m_choice.CurProtCode > 0);
    const QStringList rows = protocol();
    QCOMPARE(rows.first().section(QLatin1Char('|'), 0, 1), QStringLiteral("Петров|3"));
    QCOMPARE(rows.mid(1), (QStringList{"1", "3", "1|1", "2|1", "3|1", "6"}));
}

// A chooser of the composer open while the server restarts, or goes down and comes back: the
// first "Выбрать" once the server answers hands the choice back and the composer shows it, the
// program with its themes. "Выбрать" while the server is down says so once; choosing again once
// it is back shows the program's themes.
void TestRunnerServer::choosersAcrossRestart_data()
{
    QTest::addColumn<QString>("chooser"); // "person", "program", "regulation"
    QTest::addColumn<QString>("how");     // "restart"; "down": paused, resumed after the first press
    QTest::addColumn<QString>("shown");   // the composer's label of the choice
    QTest::newRow("person, restart") << "person"
                                     << "restart"
                                     << "Сидоров С.С.";
    QTest::newRow("program, restart") << "program"
                                      << "restart"
                                      << "Программа";
    QTest::newRow("program, down then back") << "program"
                                             << "down"
                                             << "Программа";
    QTest::newRow("regulation, restart") << "regulation"
                                         << "restart"
                                         << "Регламент";
}

void TestRunnerServer::choosersAcrossRestart()
{
    QFETCH(QString, chooser);
    QFETCH(QString, how);
    QFETCH(QString, shown);
    m_choice = TestChoice();
    fmLessons = new TfmLessons(*dm, m_choice, fmMain);
    fmLessons->show();
    QVERIFY(QTest::qWaitForWindowExposed(fmLessons));
    QToolButton *opener = chooser == QLatin1String("person")    ? fmLessons->bPers
                          : chooser == QLatin1String("program") ? fmLessons->bProg
                                                                : fmLessons->bTestType;
    QLabel *label = chooser == QLatin1String("person")    ? fmLessons->lbFio
                    : chooser == QLatin1String("program") ? fmLessons->lbProg
                                                          : fmLessons->lbTitle;
    DialogDriver driver;
    bool steps = true;
    // The chooser as shown by its opener: the server goes while it is open, then "Выбрать".
    auto choose = [&](const QString &outage) {
        driver.handleNext([&, outage](QWidget *w) {
            QTimer::singleShot(0, w, [&, outage, w] {
                if (!outage.isEmpty())
                    steps = steps && server(outage);
                QPushButton *select = w->findChild<QPushButton *>(QStringLiteral("bSelect"));
                if (!select) {
                    w->close();
                    return;
                }
                QTest::mouseClick(select, Qt::LeftButton);
            });
        });
        QTest::mouseClick(opener, Qt::LeftButton);
    };
    if (how == QLatin1String("down")) {
        choose(QStringLiteral("pause"));
        QCOMPARE(driver.count(), 2); // the chooser, one message
        QCOMPARE(driver.last().text.section(QLatin1Char('\n'), 0, 0), NoAnswer);
        QVERIFY(server(QStringLiteral("resume")));
        driver.clear();
        choose(QString());
    } else {
        choose(how);
    }
    QVERIFY(steps);
    QCOMPARE(driver.count(), 1); // the chooser alone: no message
    QCOMPARE(label->text(), shown);
    if (chooser == QLatin1String("program"))
        QCOMPARE(fmLessons->dstTema->recordCount(), 1);
    fmLessons->close();
}

// The template list stays open while the server restarts, or goes down and comes back:
// "Выбрать" once the server answers opens the composer on the template with its program's
// themes. While the server is down the press says so once and the list stays.
void TestRunnerServer::composerFromTemplateList_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("restart") << "restart";
    QTest::newRow("down, then back") << "down";
}

void TestRunnerServer::composerFromTemplateList()
{
    QFETCH(QString, how);
    m_choice = TestChoice();
    fmTaskList = new TfmTaskList(*dm, m_choice, fmMain);
    fmTaskList->show();
    QVERIFY(QTest::qWaitForWindowExposed(fmTaskList));
    QVERIFY(fmTaskList->dstTask->locate(QStringLiteral("TASKCODE"), 1));
    DialogDriver driver;
    if (how == QLatin1String("down")) {
        QVERIFY(server(QStringLiteral("pause")));
        QTest::mouseClick(fmTaskList->bSelect, Qt::LeftButton);
        // The connection routine's message: the server does not answer.
        QCOMPARE(driver.count(), 1);
        QVERIFY2(driver.last().text.contains(NoAnswer), qPrintable(driver.last().text));
        QVERIFY(fmTaskList && fmTaskList->isVisible());
        QVERIFY(server(QStringLiteral("resume")));
        driver.clear();
    } else {
        QVERIFY(server(how));
    }
    QString composed;
    driver.handleNext([&](QWidget *w) {
        QTimer::singleShot(0, w, [&, w] {
            if (auto *f = qobject_cast<TfmLessons *>(w))
                composed = f->lbProg->text() + QLatin1Char('|') + QString::number(f->dstTema->recordCount());
            w->close();
        });
    });
    QTest::mouseClick(fmTaskList->bSelect, Qt::LeftButton);
    QCOMPARE(driver.count(), 1); // the composer alone: no message
    QCOMPARE(composed, QStringLiteral("Программа|1"));
}

QTEST_MAIN(TestRunnerServer)
#include "tst_runner_server.moc"
