// The start-up guard of the content program, with real processes holding the module ids: the
// helper velt-guard-holder, and the content program itself. The program is run as a user runs
// it; the dialog-driver plugin answers its warning and, where it starts, closes its main window.
#include "DialogDriver.h"
#include "ProgramGuard.h"
#include "common/frame/unique_utils.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstddef>
#include <cstring>
#include <grp.h>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// initTestCase skips the whole run if one of these is already taken, and cleanup waits until they
// are all free again. VELT_K is the id the content program takes for itself.
const QStringList AllIds = {QStringLiteral("VELT_K"), QStringLiteral("VELT_T"), QStringLiteral("VELT_O"),
                            QStringLiteral("VELT_A")};

// Looks through a fresh probe that never calls StartServer, so asking does not take the id.
bool held(const QString &id)
{
    TUniqueInstance probe(id);
    return probe.IsRunning();
}

// Polls every 20 ms, because a process takes or loses its id some time after it was started or
// killed. Returns false when the time runs out before the state is the expected one.
bool waitHeld(const QString &id, bool expected, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (held(id) == expected)
            return true;
        QThread::msleep(20);
    }
    return false;
}

// A process of the user uid holding the abstract name of id for nameUid, as a module of that
// user would, or as anyone may squat on another user's name. It lives until the object ends.
class ForeignHolder {
public:
    // The address is built before the fork, since the child may not allocate memory. The child
    // reports over a pipe once it listens, so when the constructor returns, ready() already tells
    // whether the name is held.
    ForeignHolder(const QString &id, uid_t uid, uid_t nameUid)
    {
        sockaddr_un addr;
        std::memset(&addr, 0, sizeof addr);
        addr.sun_family = AF_UNIX;
        const QByteArray name = guardSocketName(id, nameUid).toUtf8();
        std::memcpy(addr.sun_path + 1, name.constData(), size_t(name.size()));
        // An abstract name starts with a zero byte, left by the memset, and the kernel compares it
        // over its exact length. The length therefore counts that byte and the name but no
        // padding: a name of 20 bytes gives the offset of sun_path plus 21. Passing sizeof addr
        // would bind a different name.
        const socklen_t len = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only plain system calls in the child of a threaded process.
            ::close(ready[0]);
            // The groups and the gid go first, because after setuid the process no longer has the
            // right to change them. With our own uid the whole step is skipped, so that case needs
            // no root.
            if (uid != ::getuid() && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
                ::_exit(3);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), len) != 0 || ::listen(fd, 4) != 0)
                ::_exit(4);
            // Sent only after listen succeeded: whoever reads the byte can connect at once.
            if (::write(ready[1], "r", 1) != 1)
                ::_exit(5);
            // Takes each connection and drops it, so probes do not fill the short queue. The loop
            // has no exit; the child ends by the SIGKILL from the destructor.
            for (;;) {
                const int c = ::accept(fd, nullptr, nullptr);
                if (c >= 0)
                    ::close(c);
            }
        }
        ::close(ready[1]);
        char c = 0;
        pollfd p{ready[0], POLLIN, 0};
        // If the child exits early, its end of the pipe closes, poll wakes up and read returns 0,
        // so m_ready stays false without the full 10 s wait. This works only because the parent
        // has closed its own write end first.
        m_ready = m_pid > 0 && ::poll(&p, 1, 10000) == 1 && ::read(ready[0], &c, 1) == 1 && c == 'r';
        ::close(ready[0]);
    }
    ~ForeignHolder()
    {
        // The waitpid matters as much as the kill: once it returns, the child is gone and its
        // socket with it, so the name is free for the next row.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // A copy would kill and reap the same child a second time.
    ForeignHolder(const ForeignHolder &) = delete;
    ForeignHolder &operator=(const ForeignHolder &) = delete;
    bool ready() const { return m_ready; }

private:
    // Stays -1 when the pipe or the fork fails. The destructor must test for a positive value,
    // since kill with -1 would signal every process this user may signal.
    pid_t m_pid = -1;
    bool m_ready = false;
};

struct Log {
    QList<QJsonObject> dialogs;
    QList<QJsonObject> mainWindows;
};

// A log that cannot be opened gives an empty result, which the tests then see as a count of 0. Any
// line without a "mainWindow" key counts as a dialog, even one that is not valid JSON, so a
// garbled line breaks the expected counts instead of passing unseen.
Log readLog(const QString &path)
{
    Log log;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return log;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // The newline that ends the last line leaves an empty piece after the split.
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.contains(QStringLiteral("mainWindow")))
            log.mainWindows << o;
        else
            log.dialogs << o;
    }
    return log;
}

} // namespace

// The rows share one folder and one list of processes; cleanup ends whatever a row left behind, so
// each row begins with the ids free.
class TestGuard : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    testsupport::ProgramGuard m_guard{QStringLiteral(VELT_HOLDER_EXE), QStringLiteral(VELT_TEST_PLUGIN_DIR)};
    // Processes are owned here and not by the test function: a failed QVERIFY returns at once, and
    // cleanup must still find them to kill.
    std::vector<std::unique_ptr<QProcess>> m_processes;
    // Grows with each start of the content program and keeps the log and marker names of different
    // rows apart.
    int m_runs = 0;

    // With an empty closeWhen the driver is told to close the main window without waiting;
    // otherwise closeWhen is the path of the file it waits for.
    QProcessEnvironment contentEnvironment(const QString &log, const QString &closeWhen)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(VELT_TEST_PLUGIN_DIR));
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("veltdialogdriver"));
        env.insert(QStringLiteral("VELT_DIALOG_LOG"), log);
        if (closeWhen.isEmpty())
            env.insert(QStringLiteral("VELT_DIALOG_CLOSE_MAIN"), QStringLiteral("1"));
        else
            env.insert(QStringLiteral("VELT_DIALOG_CLOSE_MAIN_WHEN"), closeWhen);
        // Settings and temporary files go to the test's own folder, so a run neither reads nor
        // changes those of the user.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("TMPDIR"), m_dir.filePath(QStringLiteral("tmp")));
        return env;
    }

    // The content program; with closeWhen it keeps running until that file appears.
    QProcess *startContent(QString *log, const QString &closeWhen = QString())
    {
        *log = m_dir.filePath(QStringLiteral("run%1.log").arg(++m_runs));
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(contentEnvironment(*log, closeWhen));
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(VELT_CONTENT_EXE), QStringList());
        if (!p->waitForStarted(10000))
            return nullptr;
        // The caller gets a plain pointer that is valid until cleanup clears the list. Growth of
        // the vector moves only the unique_ptr, not the process.
        m_processes.push_back(std::move(p));
        return m_processes.back().get();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A real module on the machine would turn expected starts into refusals. A skip here skips
        // every test of the class.
        for (const QString &id : AllIds)
            if (held(id))
                QSKIP(qPrintable(QStringLiteral("%1 is held by a module running on this machine").arg(id)));
    }

    void cleanup()
    {
        // Runs after each row, also a failed one. Both kinds of holder are ended before the wait
        // below, which could not succeed while one of them lives.
        for (auto &p : m_processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        m_processes.clear();
        m_guard.releaseHolders();
        for (const QString &id : AllIds)
            QVERIFY2(waitHeld(id, false), qPrintable(id));
    }

    void contentStart_data()
    {
        QTest::addColumn<QStringList>("holders"); // module ids held by helpers; "content": the real program
        QTest::addColumn<QString>("before");      // what happens to the holders first: "", "end" or "kill"
        QTest::addColumn<QString>("refusal");     // the warning, or empty when the program starts

        const QString testing = QStringLiteral("Уже запущен Модуль тестирования.\nВторой модуль запустить нельзя.");
        const QString learning = QStringLiteral("Уже запущен Модуль обучения.\nВторой модуль запустить нельзя.");
        const QString content =
            QStringLiteral("Уже запущен Модуль управления контентом.\nВторой модуль запустить нельзя.");

        QTest::newRow("testing running") << QStringList{"VELT_T"} << QString() << testing;
        QTest::newRow("learning running") << QStringList{"VELT_O"} << QString() << learning;
        QTest::newRow("a second content program") << QStringList{"content"} << QString() << content;
        // The helpers are listed with learning first, to show that the order of starting does not
        // decide which module the warning names.
        QTest::newRow("testing and learning running: names testing")
            << QStringList{"VELT_O", "VELT_T"} << QString() << testing;
        // The content program has to come first: with VELT_O already held it would be refused
        // itself and never take VELT_K.
        QTest::newRow("learning and a content program: names learning")
            << QStringList{"content", "VELT_O"} << QString() << learning;
        QTest::newRow("only administration running: starts") << QStringList{"VELT_A"} << QString() << QString();
        QTest::newRow("new start after a normal end") << QStringList{"content"} << QStringLiteral("end") << QString();
        QTest::newRow("start after the holder was killed")
            << QStringList{"content"} << QStringLiteral("kill") << QString();
        QTest::newRow("start after a killed testing module")
            << QStringList{"VELT_T"} << QStringLiteral("kill") << QString();
    }

    void contentStart()
    {
        QFETCH(QStringList, holders);
        QFETCH(QString, before);
        QFETCH(QString, refusal);

        QList<QProcess *> holding;
        QProcess *firstContent = nullptr;
        QString firstLog;
        // Uses the count before this row's starts. With m_runs at 2 the marker is end2, the first
        // program logs to run3.log and the second to run4.log.
        const QString endFirst = m_dir.filePath(QStringLiteral("end%1").arg(m_runs));
        QFile::remove(endFirst);
        for (const QString &h : holders) {
            if (h == QLatin1String("content")) {
                firstContent = startContent(&firstLog, endFirst);
                QVERIFY(firstContent);
                // startContent returns once the process exists, which is before it has taken its
                // id; a second program started now could get there first.
                QVERIFY2(waitHeld(QStringLiteral("VELT_K"), true), "the first content program took its id");
                holding << firstContent;
            } else {
                QProcess *p = m_guard.hold({h});
                QVERIFY2(p, qPrintable(h));
                holding << p;
            }
        }

        if (before == QLatin1String("end")) {
            QFile marker(endFirst);
            QVERIFY(marker.open(QIODevice::WriteOnly));
            marker.close();
            // Each holder is ended in its own way: the marker file closes the content program,
            // "quit" on standard input ends a helper.
            for (QProcess *p : holding) {
                if (p != firstContent)
                    p->write("quit\n");
                QVERIFY(p->waitForFinished(20000));
                QCOMPARE(p->exitStatus(), QProcess::NormalExit);
                QCOMPARE(p->exitCode(), 0);
            }
        } else if (before == QLatin1String("kill")) {
            for (QProcess *p : holding) {
                p->kill(); // SIGKILL: nothing of the program runs any more
                // Only the end itself is checked, since a killed process does not report a normal
                // exit.
                QVERIFY(p->waitForFinished(10000));
            }
        }

        QString log;
        // Started without a marker, so it ends by itself either way: refused after the warning, or
        // started and its main window closed by the driver.
        QProcess *second = startContent(&log);
        QVERIFY(second);
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        const Log seen = readLog(log);

        if (refusal.isEmpty()) {
            QCOMPARE(second->exitCode(), 0);
            QCOMPARE(seen.dialogs.size(), 0);
            QCOMPARE(seen.mainWindows.size(), 1);
            QCOMPARE(seen.mainWindows.first().value("mainWindow").toString(),
                     QStringLiteral("ВЕЛТ - Модуль управления контентом"));
        } else {
            QCOMPARE(second->exitCode(), 1);
            QCOMPARE(seen.mainWindows.size(), 0);
            // Exactly one warning, also in the rows where two modules are held.
            QCOMPARE(seen.dialogs.size(), 1);
            const QJsonObject d = seen.dialogs.first();
            QCOMPARE(d.value("class").toString(), QStringLiteral("QMessageBox"));
            QCOMPARE(d.value("caption").toString(), QStringLiteral("Предупреждение"));
            QCOMPARE(d.value("text").toString(), refusal);
            QCOMPARE(d.value("icon").toInt(), int(QMessageBox::Warning));
            QCOMPARE(d.value("buttons").toArray(), QJsonArray{QStringLiteral("Ok")});
        }

        // A refused second program leaves the first one running and holding its id.
        if (firstContent && before.isEmpty()) {
            // After "end" or "kill" the first program is already gone, so only rows with an empty
            // before get here.
            QCOMPARE(firstContent->state(), QProcess::Running);
            QVERIFY(held(QStringLiteral("VELT_K")));
            QFile marker(endFirst);
            QVERIFY(marker.open(QIODevice::WriteOnly));
            marker.close();
            QVERIFY(firstContent->waitForFinished(20000));
            QCOMPARE(firstContent->exitCode(), 0);
            QCOMPARE(readLog(firstLog).mainWindows.size(), 1);
        }
    }

    void holderOfAnotherUser_data()
    {
        QTest::addColumn<bool>("otherUser"); // the holder runs as another user
        QTest::addColumn<bool>("ourName");   // it holds the name of our user, not its own
        QTest::addColumn<bool>("blocks");    // the guard finds a module running
        // When blocks is true there is no guard object, and serves is not looked at.
        QTest::addColumn<bool>("serves");    // the guard then takes the id itself
        QTest::newRow("our own module blocks") << false << true << true << false;
        QTest::newRow("another user's module does not block") << true << false << false << true;
        // The one row where the guard lets the program start but cannot take the id, because the
        // squatter already has the name.
        QTest::newRow("another user squatting on our name does not block") << true << true << false << false;
    }

    // One module per user: another user's module, or anyone squatting on our name, leaves the
    // program free to start (unmarked when its name is taken); a module of ours still blocks.
    void holderOfAnotherUser()
    {
        QFETCH(bool, otherUser);
        QFETCH(bool, ourName);
        QFETCH(bool, blocks);
        QFETCH(bool, serves);
        const uid_t self = ::geteuid();
        const uid_t nobody = 65534;
        uid_t holderUid = self;
        uid_t nameUid = self;
        if (otherUser) {
            if (self == 0) {
                holderUid = nobody;
            } else if (ourName) {
                QSKIP("another user's process needs root to stand in");
            }
            // Without root the holder cannot change its user, so another user's module is imitated
            // by name alone: for uid 1000 the holder runs as 1000 but takes the name of 1001. As
            // root it really runs as the other user.
            nameUid = ourName ? self : (self == 0 ? nobody : self + 1);
        }
        // A name of this process alone, so other test runs on the machine do not meet it.
        const QString id = QStringLiteral("VELT_GUARDTEST_%1").arg(QCoreApplication::applicationPid());
        ForeignHolder holder(id, holderUid, nameUid);
        QVERIFY(holder.ready());

        TUniqueInstance probe(id);
        QCOMPARE(probe.IsRunning(), blocks);
        // Must exist before the guard is started, as its count has to include the warning that
        // call may show.
        testsupport::DialogDriver driver;
        std::unique_ptr<TUniqueInstance> guard = startUniqueGuard({{id, QStringLiteral("Уже запущен")}});
        QCOMPARE(!guard, blocks);
        QCOMPARE(driver.count(), blocks ? 1 : 0);
        // A guard that does not serve is still a go-ahead for the program; only a null one means
        // refusal.
        if (guard)
            QCOMPARE(guard->isServing(), serves);
    }

    // The id is taken only by the last step; a probe is answered however often it comes.
    void guardInProcess()
    {
        {
            TUniqueInstance own(QStringLiteral("VELT_A"));
            QVERIFY(!own.IsRunning());
            QVERIFY(own.StartServer());
            TUniqueInstance other(QStringLiteral("VELT_A"));
            for (int i = 0; i < 200; ++i) {
                QVERIFY(other.IsRunning());
                // The server side lives on this same thread, so it gets its turn to handle the
                // probes only when events are processed.
                QCoreApplication::processEvents();
            }
            // Taking a held id fails, and nameInUse tells that the name being taken was the
            // reason.
            QVERIFY(!other.StartServer());
            QVERIFY(other.nameInUse());
            // The id must be free right after StopServer, while the object itself still exists.
            own.StopServer();
            QVERIFY(!other.IsRunning());
        }
        // Checked after both objects are gone: neither the server nor the failed second attempt
        // may leave the id held.
        QVERIFY(!held(QStringLiteral("VELT_A")));
    }
};

QTEST_MAIN(TestGuard)
#include "tst_guard.moc"
