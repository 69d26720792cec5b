// The start-up guard of the administration program, with real processes holding the module ids.
// The dialog-driver plugin answers the program's warning and, when it starts, closes its window.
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

#include <memory>
#include <vector>

namespace {

// Starts the real administration program as a child process and checks that it refuses to run
// beside another module. Each run gets its own log file, to which the dialog-driver plugin writes
// what it saw, and the test reads the log once the process has ended. Whether a module id is taken
// is found out by making a TUniqueInstance for a moment and dropping it on return. Holders and
// programs can outlast the row that started them, so cleanup stops both after each row.
bool held(const QString &id)
{
    TUniqueInstance probe(id);
    return probe.IsRunning();
}

// Asks about every 20 ms for up to 10 seconds and returns as soon as the state is the expected
// one. Polling is needed because a new process takes its id some time after waitForStarted has
// returned.
bool waitHeld(const QString &id, bool expected)
{
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (held(id) == expected)
            return true;
        QThread::msleep(20);
    }
    return false;
}

// Expects one JSON object per line. A file that cannot be opened gives an empty list, and a line
// that is not JSON gives an empty object that still counts, so both show up in the caller's
// checks.
QList<QJsonObject> readLog(const QString &path)
{
    QList<QJsonObject> out;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                out << QJsonDocument::fromJson(line).object();
    return out;
}

} // namespace

class TestAdminGuard : public QObject {
    Q_OBJECT

private:
    // Declared first and so destroyed last, after the processes that write their logs here.
    QTemporaryDir m_dir;
    // Its holders and the programs inherit the guard scope it sets: their names stay apart from
    // any other run's.
    testsupport::ProgramGuard m_guard{QStringLiteral(VELT_HOLDER_EXE), QStringLiteral(VELT_TEST_PLUGIN_DIR)};
    // Owns the started programs. The plain pointers from startAdmin stay valid until cleanup
    // clears the vector; its growth moves only the unique_ptrs, so starting a second program does
    // not disturb the pointer to the first.
    std::vector<std::unique_ptr<QProcess>> m_processes;
    int m_runs = 0;

    // Returns the started program, or null when it does not start within 10 seconds; then nothing
    // is added to m_processes. With an empty closeWhen the main window is closed once it is up,
    // otherwise when a file of that name appears.
    QProcess *startAdmin(QString *log, const QString &closeWhen = QString())
    {
        *log = m_dir.filePath(QStringLiteral("run%1.log").arg(++m_runs));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(VELT_TEST_PLUGIN_DIR));
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("veltdialogdriver"));
        env.insert(QStringLiteral("VELT_DIALOG_LOG"), *log);
        if (closeWhen.isEmpty())
            env.insert(QStringLiteral("VELT_DIALOG_CLOSE_MAIN"), QStringLiteral("1"));
        else
            env.insert(QStringLiteral("VELT_DIALOG_CLOSE_MAIN_WHEN"), closeWhen);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(VELT_DBADMIN_EXE), QStringList());
        if (!p->waitForStarted(10000))
            return nullptr;
        m_processes.push_back(std::move(p));
        return m_processes.back().get();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // An id already taken would falsify the rows below, so the whole class is skipped instead
        // of failing.
        for (const char *id : {"VELT_T", "VELT_O", "VELT_K", "VELT_A"})
            if (held(QString::fromLatin1(id)))
                QSKIP(qPrintable(QStringLiteral("%1 is held by a module running on this machine").arg(id)));
    }

    void cleanup()
    {
        // After a failed check the first program may still be waiting for its marker. Left alive,
        // it would keep VELT_A, and the next row would be refused for the wrong reason.
        for (auto &p : m_processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        m_processes.clear();
        m_guard.releaseHolders();
    }

    void start_data()
    {
        QTest::addColumn<QString>("holder"); // a module id held by the helper; "admin": the program itself
        QTest::addColumn<QString>("refusal");
        const QString tail = QStringLiteral(".\nВторой модуль запустить нельзя.");
        QTest::newRow("testing running") << "VELT_T"
                                         << "Уже запущен Модуль тестирования" + tail;
        QTest::newRow("learning running") << "VELT_O"
                                          << "Уже запущен Модуль обучения" + tail;
        QTest::newRow("content running") << "VELT_K"
                                         << "Уже запущен Модуль управления контентом" + tail;
        QTest::newRow("a second administration program") << "admin"
                                                         << "Уже запущен Модуль администрирования БД" + tail;
        QTest::newRow("nothing running: starts") << ""
                                                 << "";
    }

    void start()
    {
        QFETCH(QString, holder);
        QFETCH(QString, refusal);
        // Read before startAdmin raises m_runs. When all rows run, the three before the admin row
        // use one run each, so that row gets the marker end3 and the logs run4.log and run5.log.
        const QString endFirst = m_dir.filePath(QStringLiteral("end%1").arg(m_runs));
        QProcess *first = nullptr;
        QString firstLog;
        if (holder == QLatin1String("admin")) {
            first = startAdmin(&firstLog, endFirst);
            QVERIFY(first);
            // Without this wait the two programs would race for the id, and the first could be the
            // one refused.
            QVERIFY(waitHeld(QStringLiteral("VELT_A"), true));
        } else if (!holder.isEmpty()) {
            QVERIFY(m_guard.hold({holder}));
        }

        QString log;
        QProcess *second = startAdmin(&log);
        QVERIFY(second);
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        const QList<QJsonObject> seen = readLog(log);
        // One entry either way: a refusal shows its warning and no main window, a start shows the
        // main window and no box.
        QCOMPARE(seen.size(), 1);
        const QJsonObject o = seen.first();
        if (refusal.isEmpty()) {
            QCOMPARE(second->exitCode(), 0);
            QCOMPARE(o.value("mainWindow").toString(), QStringLiteral("ВЕЛТ-Администрирование "));
            QCOMPARE(o.value("minimumWidth").toInt(), 800);
            QCOMPARE(o.value("minimumHeight").toInt(), 600);
        } else {
            QCOMPARE(second->exitCode(), 1);
            QCOMPARE(o.value("class").toString(), QStringLiteral("QMessageBox"));
            QCOMPARE(o.value("caption").toString(), QStringLiteral("Предупреждение"));
            QCOMPARE(o.value("text").toString(), refusal);
            QCOMPARE(o.value("icon").toInt(), int(QMessageBox::Warning));
            QCOMPARE(o.value("buttons").toArray(), QJsonArray{QStringLiteral("Ok")});
        }
        if (first) {
            // The appearance of this file tells the first program's window to close. Its exit code
            // 0 shows that the refused start did not disturb it.
            QFile marker(endFirst);
            QVERIFY(marker.open(QIODevice::WriteOnly));
            marker.close();
            QVERIFY(first->waitForFinished(20000));
            QCOMPARE(first->exitCode(), 0);
        }
    }
};

QTEST_MAIN(TestAdminGuard)
#include "tst_admin_guard.moc"
