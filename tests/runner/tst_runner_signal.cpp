// A logout, a shutdown or a closed terminal during a test: the testing program (a real process,
// runner_host) gets a real SIGTERM, SIGINT or SIGHUP in each state of the runner and ends within seconds, through its
// own closing, without the abort question and without a protocol for the unfinished test.
#include "Rows.h"
#include "SignalledHost.h"
#include "TempBase.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/types.h>

using testsupport::TempBase;

namespace {

// Theme 1 of program 1; question k alone in document k: 1 a choice with a picture, 4 numeric,
// 6 and 7 plain choices.
QString seed()
{
    // Statements go in without a terminator; the join at the end supplies it. The rows for Tema
    // and Programm come first because the later rows refer to them by code.
    QStringList s{QStringLiteral("insert into Tema values (1, 1, 'Тема')"),
                  QStringLiteral("insert into Programm values (1, 1, 1, 'П')")};
    // The document, the question and its number all share the code k, so the documents named in a
    // test row also tell which questions it can get: "6,7" means questions 6 and 7.
    for (int k : {1, 4, 6, 7}) {
        // In the Quest insert the first arg fills every %1 with k, and the next two fill %2 and
        // %3. For k = 1 this gives type 1 and '.png', for k = 4 type 4 and null.
        s << QStringLiteral("insert into Doc values (%1, 1, 'Документ %1', '')").arg(k)
          << QStringLiteral("insert into TemaDoc values (1, 1, %1, 1)").arg(k)
          << QStringLiteral("insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel,"
                            " RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText, PictFile) values"
                            " (%1, 1, 1, 1, %1, 1, 0, 0, 0, %1, %2, 'Вопрос %1', %3)")
                 .arg(k)
                 .arg(k == 4 ? 4 : 1)
                 .arg(k == 1 ? QStringLiteral("'.png'") : QStringLiteral("null"))
          << QStringLiteral("insert into QuestProg values (1, 1, %1, 1)").arg(k);
        // The numeric question has a single answer row, with 2.5 and 0.1 in the columns that
        // choices leave null. A choice has two rows, the first marked right.
        if (k == 4)
            s << QStringLiteral("insert into Answer values (4, 1, 1, '', 0, 0, 2.5, 0.1)");
        else
            s << QStringLiteral("insert into Answer values (%1, 1, 1, 'Да', 1, 0, null, null)").arg(k)
              << QStringLiteral("insert into Answer values (%1, 1, 2, 'Нет', 0, 0, null, null)").arg(k);
    }
    // The join puts separators only between statements, so the last one needs its own before the
    // commit.
    return s.join(QStringLiteral(";\n")) + QStringLiteral(";\ncommit;\n");
}

const QString AbortQuestion = QStringLiteral("box: Вы уверены, что хотите прервать тестирование?");
const QString EndQuestion = QStringLiteral("box: Вы уверены, что хотите завершить тестирование?");

} // namespace

// The bases are made once and shared by all rows. No row may leave a protocol behind, or the zero
// count would fail in the rows after it too.
class TestRunnerSignal : public QObject {
    Q_OBJECT
    std::unique_ptr<TempBase> m_btz;
    std::unique_ptr<TempBase> m_person;
    std::unique_ptr<TempBase> m_prot;

private slots:
    void initTestCase();
    void endsWithoutProtocol_data();
    void endsWithoutProtocol();
};

void TestRunnerSignal::initTestCase()
{
    m_btz = std::make_unique<TempBase>(DbKind::BTZ, 1);
    m_person = std::make_unique<TempBase>(DbKind::Person);
    m_prot = std::make_unique<TempBase>(DbKind::Prot);
    auto c = m_btz->connect();
    fb::ScriptRunner(&c->db, &c->tr).run(seed());
    // The picture is encoded in memory as a real PNG, to match the '.png' in the seed. Being
    // binary, it is bound as a parameter instead of being written into the script.
    QImage pict(4, 4, QImage::Format_RGB32);
    pict.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pict.save(&buffer, "PNG");
    // The seed has to run first: an update that matches no row changes nothing and raises no
    // error.
    fb::Query q(&c->tr, QStringLiteral("update Quest set PictBody = :Body where SysQuestCode = 1"));
    q.setParam(QStringLiteral("Body"), png);
    q.execute();
    // The script's own commit came before this update. The host is another process and sees the
    // picture only once it is committed.
    c->tr.commit();
}

void TestRunnerSignal::endsWithoutProtocol_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("docs");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QStringList>("output"); // besides "ready": what the host wrote, in order

    const QStringList closed{QStringLiteral("runner closed")};
    QTest::newRow("question shown") << "question"
                                    << "6,7" << SIGTERM << closed;
    QTest::newRow("number being typed") << "number"
                                        << "4" << SIGTERM << closed;
    QTest::newRow("picture open") << "picture"
                                  << "1" << SIGTERM << closed;
    // The question was on screen before the signal, so its line precedes the closing one. A second
    // question raised by the signal would add a line and fail the row.
    QTest::newRow("abort question up") << "closebox"
                                       << "6,7" << SIGTERM << (QStringList{AbortQuestion} + closed);
    QTest::newRow("end question up") << "endbox"
                                     << "6,7" << SIGTERM << (QStringList{EndQuestion} + closed);
    QTest::newRow("Ctrl+C, abort question up") << "closebox"
                                               << "6,7" << SIGINT << (QStringList{AbortQuestion} + closed);
    QTest::newRow("terminal closed, picture open") << "picture"
                                                   << "1" << SIGHUP << closed;
    QTest::newRow("terminal closed, end question up") << "endbox"
                                                      << "6,7" << SIGHUP << (QStringList{EndQuestion} + closed);
}

void TestRunnerSignal::endsWithoutProtocol()
{
    QFETCH(QString, scenario);
    QFETCH(QString, docs);
    QFETCH(int, signal);
    QFETCH(QStringList, output);

    // A new directory for each row, so a velt-* entry found at the end can only come from this
    // run.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString ini = QStringLiteral(RUNNER_HOST_EXE) + QStringLiteral(".INI");
    {
        // The block closes the file, which flushes it to disk before the host starts.
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[DB_BTZ]\nName=%1\n[DB_Pers]\nName=%2\n[DB_Prot]\nName=%3\n")
                    .arg(m_btz->path(), m_person->path(), m_prot->path())
                    .toUtf8());
    }

    testsupport::SignalledHost host;
    QVERIFY2(host.start(QStringLiteral(RUNNER_HOST_EXE), {scenario, docs}, home.path(), QStringLiteral("runnersignal")),
             host.output().constData());

    QElapsedTimer took;
    took.start();
    const bool ended = host.signalAndWait(signal, 10000);
    const qint64 ms = took.elapsed();
    // Removed before the checks, because a failing one returns from the function at once.
    QFile::remove(ini);
    QVERIFY2(ended, host.output().constData());
    qInfo("ended %lld ms after the signal", ms);
    // Its own closing ended it, not the cut-short.
    QCOMPARE(host.process().exitStatus(), QProcess::NormalExit);
    // A process killed by the signal itself would report CrashExit; the exit code has meaning only
    // after a normal exit.
    QCOMPARE(host.process().exitCode(), 0);

    QStringList seen = host.lines();
    // Only one "ready" is taken out, and a missing one fails here. A repeated one would stay and
    // break the comparison.
    QVERIFY(seen.removeOne(QStringLiteral("ready")));
    QCOMPARE(seen, output);
    // The pictures shown went with their folder.
    QCOMPARE(QDir(home.path()).entryList({QStringLiteral("velt-*")}, QDir::AllEntries | QDir::Hidden), QStringList());

    // The host has already ended, so nothing more can be written. The count returns one row even
    // for an empty table, hence next() must succeed.
    auto c = m_prot->connect();
    fb::Query q(&c->tr, QStringLiteral("select count(*) from Protocol"));
    q.execute();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

QTEST_MAIN(TestRunnerSignal)
#include "tst_runner_signal.moc"
