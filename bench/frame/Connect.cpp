/*
 * Times repeated database connections in this process, setting the program's own connect path
 * against a bare attach, select, commit and detach on the same base. Both entry points create a
 * base, turn its forced writes off, then fill a TimeComparison with two lambdas that compareTimes
 * calls in turn; each gives nanoseconds per cycle, or -1 on failure. benchConnect works through
 * the globals dm and fmMain, which must exist before its first run, while benchConnectTesting
 * needs only a local fb::Database. A BoxWatch lives through the runs so that a modal message box
 * cannot hold them up.
 */
#include "Connect.h"

#include "Bare.h"
#include "Harness.h"
#include "Workspace.h"

#include "common/account/DbAccount.h"
#include "common/dbcreate/DbCreator.h"
#include "common/frame/IdentityProbe.h"
#include "content/Main.h"
#include "content/dmMain.h"
#include "fb/Database.h"
#include "fb/Errors.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <exception>

namespace benchframe {

using bench::print;

namespace {

const char *const kSelectVersion = "Select * from Sys where Param= 'VersionDB'";

qint64 steadyNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A message box means ConnectDB failed: nobody is there to answer it, so it is shown here,
// closed, and the run fails.
class BoxWatch : public QObject {
public:
    BoxWatch()
    {
        // A modal box runs an event loop of its own in which this timer still fires, so polling
        // reaches a box that blocks the code that opened it.
        m_timer.setInterval(100);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            print(QStringLiteral("  message \"%1\": %2").arg(box->windowTitle(), box->text()));
            // Ends the box's modal loop with result 0, so the call waiting on it can go on.
            box->done(0);
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// ConnectDB(1) `cycles` times (each disconnects the base first), then the last disconnect.
qint64 connectDbRun(int cycles)
{
    const qint64 t0 = steadyNanos();
    for (int i = 0; i < cycles; ++i) {
        if (!fmMain->ConnectDB(DbKind::BTZ)) {
            print(QStringLiteral("  ConnectDB(1) failed"));
            return -1;
        }
    }
    // Closes the last connection inside the timed span, so connects and disconnects balance: with
    // 5 cycles, four disconnects fall in the later ConnectDB calls and the fifth here.
    dm->DB_BTZ->disconnect();
    return (steadyNanos() - t0) / cycles;
}

// The testing program's ConnectDB(1): the probe without the level, `cycles` times.
qint64 probeRun(fb::Database *db, int cycles)
{
    const qint64 t0 = steadyNanos();
    for (int i = 0; i < cycles; ++i) {
        if (!connectIdentified(db, DbKind::BTZ)) {
            print(QStringLiteral("  connectIdentified failed"));
            return -1;
        }
    }
    // Inside the timed span for the same balance as in connectDbRun; it also leaves the base
    // detached before the other side's turn.
    db->disconnect();
    return (steadyNanos() - t0) / cycles;
}

// Attach, one select of the VersionDB row in a transaction, commit, detach; `cycles` times.
qint64 bareRun(const QString &path, const QString &user, int cycles)
{
    const qint64 t0 = steadyNanos();
    for (int i = 0; i < cycles; ++i) {
        bare::Status st;
        Firebird::IAttachment *att = bare::attach(st, path, user);
        Firebird::ITransaction *tra = bare::startTransaction(st, att);
        // Declared outside the block below because the check after the detach still needs it.
        QByteArray version;
        {
            // The block ends the statement's life before the transaction is committed and the
            // attachment detached.
            bare::Statement q(st, att, tra, kSelectVersion);
            q.open(st, tra);
            // Without a row, version stays empty and goes through the same comparison below.
            if (q.fetch(st)) {
                unsigned size = 0;
                const char *text = q.getText(1, &size);
                // Copies the bytes by their explicit length, so the value outlives the statement.
                version = QByteArray(text, int(size));
            }
            q.closeCursor(st);
        }
        tra->commit(&st);
        st.check();
        bare::detach(st, att);
        // A baseline that read something else did not do the work being compared, so the whole run
        // is given up.
        if (version != baseVersion().toLatin1()) {
            print(QStringLiteral("  the bare select read \"%1\"").arg(QString::fromLatin1(version)));
            return -1;
        }
    }
    return (steadyNanos() - t0) / cycles;
}

} // namespace

TimeResult benchConnect(const Workspace &ws, const Settings &settings)
{
    const QString path = ws.btzBase();
    const DbAccount account = DbAccount::load();
    try {
        createBase(DbKind::BTZ, path, account.userName(), account.password());
        // The runs measure the client and the engine, not the disk's flushes.
        bare::setForcedWritesOff(path, account.userName());
    } catch (const fb::Error &e) {
        print(QStringLiteral("connect: cannot create the base: %1").arg(e.message()));
        // A default TimeResult has ok false, which main turns into exit code 1.
        return {};
    } catch (const std::exception &e) {
        print(QStringLiteral("connect: cannot prepare the base: %1").arg(QString::fromLocal8Bit(e.what())));
        return {};
    }

    // As the program's main makes them; the main window reads its INI file next to this
    // program (normally none) and the base is then named here.
    dm = new Tdm;
    fmMain = new TfmMain;
    dm->DB_BTZ->setConnectionString(path);
    BoxWatch watch;

    TimeComparison c;
    c.name = QStringLiteral("connect");
    c.unit = QStringLiteral("one connection of the test-task base (embedded), %1 per run").arg(settings.connectCycles);
    c.ours = QStringLiteral("TfmMain::ConnectDB(1) (disconnects first)");
    c.baseline = QStringLiteral("bare attach + \"%1\" + commit + detach").arg(QString::fromLatin1(kSelectVersion));
    c.runs = settings.connectRuns;
    c.goal = 1.2;
    // The lambdas capture locals by reference, which holds because compareTimes calls them only
    // before this function returns.
    c.measured = [&] { return connectDbRun(settings.connectCycles); };
    // Exceptions of the bare side become -1 here, which compareTimes treats as a failed side; an
    // fb::Error from the measured side instead travels through compareTimes to the catch below.
    c.bare = [&] {
        try {
            return bareRun(path, account.userName(), settings.connectCycles);
        } catch (const std::exception &e) {
            print(QStringLiteral("  bare: %1").arg(QString::fromLocal8Bit(e.what())));
            return qint64(-1);
        }
    };
    TimeResult r;
    try {
        r = compareTimes(c);
    } catch (const fb::Error &e) {
        print(QStringLiteral("  %1").arg(e.message()));
        r = {};
    }
    // Reached after a caught fb::Error too, so both globals' objects are deleted on that path as
    // well, in the reverse order of their creation.
    delete fmMain;
    delete dm;
    return r;
}

TimeResult benchConnectTesting(const Workspace &ws, const Settings &settings)
{
    // A file of its own, since benchConnect may already have made btzBase() in the same workspace.
    const QString path = ws.path(QStringLiteral("testing-btz.fdb"));
    const DbAccount account = DbAccount::load();
    try {
        createBase(DbKind::BTZ, path, account.userName(), account.password());
        bare::setForcedWritesOff(path, account.userName());
    } catch (const fb::Error &e) {
        print(QStringLiteral("connect testing: cannot create the base: %1").arg(e.message()));
        return {};
    } catch (const std::exception &e) {
        print(QStringLiteral("connect testing: cannot prepare the base: %1").arg(QString::fromLocal8Bit(e.what())));
        return {};
    }

    // Declared ahead of the comparison because the measured lambda keeps a pointer to it through
    // all the runs.
    fb::Database db;
    db.setConnectionString(path);
    BoxWatch watch;

    TimeComparison c;
    c.name = QStringLiteral("connect testing");
    c.unit = QStringLiteral("one connection of the test-task base (embedded), %1 per run").arg(settings.connectCycles);
    c.ours = QStringLiteral("testing TfmMain::ConnectDB(1) = connectIdentified(DB_BTZ, BTZ) (disconnects first)");
    c.baseline = QStringLiteral("bare attach + \"%1\" + commit + detach").arg(QString::fromLatin1(kSelectVersion));
    c.runs = settings.connectRuns;
    c.goal = 1.2;
    c.measured = [&] { return probeRun(&db, settings.connectCycles); };
    c.bare = [&] {
        try {
            return bareRun(path, account.userName(), settings.connectCycles);
        } catch (const std::exception &e) {
            print(QStringLiteral("  bare: %1").arg(QString::fromLocal8Bit(e.what())));
            return qint64(-1);
        }
    };
    try {
        return compareTimes(c);
    } catch (const fb::Error &e) {
        print(QStringLiteral("  %1").arg(e.message()));
    }
    return {};
}

} // namespace benchframe
