// The administration program's whole copies of the test-task and protocol bases, timed against
// a bare copy on the client's object API in the same run, and against gbak's backup plus restore
// of the same source, run after each bare copy.
//
//   velt-bench-admin [--size tiny|mid|full] [--runs N] [--dir <folder>] [--filed in-turn|by-document]
//
// The bases live in a temporary folder under /dev/shm when the machine has it (full size needs
// about 2 GB there), else under the temporary folder, or in --dir, where they are kept.
//
// The sources are velt-bench's synthetic bases (full: 100,000 questions with 4 answers, 10,000
// pictures of 20 KB, 2,000 protocols). The job's side is the job's own build (schema script,
// generators, every table with its column rules, pictures by their update, final commit) into a
// fresh file; the bare side does the same reads and writes. Attaching the source and removing
// the new file stay outside the timed part; creating the new file is inside on both sides.
// Runs under the offscreen platform unless QT_QPA_PLATFORM says otherwise: the job's components
// include its save dialog.

#include "AdminBench.h"

#include "dbadmin/DatabaseJob.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <stdexcept>

using namespace bench;

namespace {

// How long one gbak may take before the run is given up: far beyond a full-size backup or
// restore on a loaded machine, short of a run that never ends.
constexpr int gbakLimitSeconds = 900;

// gbak against the embedded engine, as the client sees it: the same user, no password (the
// embedded engine takes none, and a command line is no place for one). Each gbak gets a lock
// folder of its own: the engine names its lock files after a base's device and inode, a memory
// file system gives a new file the inode of a base this process attached and removed earlier,
// and in this process's lock folder gbak would wait for ever for a lock of that old base. No
// base gbak opens is attached here meanwhile, so the two engines never share a file.
qint64 gbak(const Workspace &ws, const QStringList &args)
{
    QTemporaryDir lock(ws.dir + QStringLiteral("/gbak-lock-XXXXXX"));
    if (!lock.isValid())
        throw std::runtime_error("cannot create gbak's lock folder");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD_LOCK"), lock.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    const auto t0 = Clock::now();
    p.start(QStringLiteral("gbak"), args);
    if (!p.waitForStarted())
        throw std::runtime_error("gbak did not start");
    if (!p.waitForFinished(gbakLimitSeconds * 1000)) {
        p.kill();
        p.waitForFinished(10000);
        throw std::runtime_error(QStringLiteral("gbak %1 did not finish in %2 s")
                                     .arg(args.join(QLatin1Char(' ')))
                                     .arg(gbakLimitSeconds)
                                     .toStdString());
    }
    const qint64 nanos = since(t0);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("gbak failed: " + p.readAll().toStdString());
    return nanos;
}

// gbak's backup and restore of source, run beside each bare copy; the parts are kept for the
// line that shows them.
struct GbakSide {
    std::vector<qint64> backup, restore;

    Beside of(const Workspace &ws, const QString &source)
    {
        return {QStringLiteral("gbak backup + restore"),
                [this, &ws, source] {
                    const QString fbk = ws.dir + QStringLiteral("/copy.fbk");
                    const QString restored = ws.dir + QStringLiteral("/copy-gbak.fdb");
                    QFile::remove(fbk);
                    QFile::remove(restored);
                    const qint64 b = gbak(ws, {QStringLiteral("-b"), QStringLiteral("-user"), ws.user, source, fbk});
                    const qint64 r = gbak(ws, {QStringLiteral("-c"), QStringLiteral("-user"), ws.user, fbk, restored});
                    QFile::remove(fbk);
                    QFile::remove(restored);
                    backup.push_back(b);
                    restore.push_back(r);
                    return b + r;
                },
                0.0};
    }
};

bool runCopy(const QString &name, const Workspace &ws, const Settings &s, QWidget *owner, const jobs::Job &what,
             const QString &source)
{
    GbakSide g;
    const bool same = compareBuilds(
        name,
        QStringLiteral("the job's build of a whole copy of %1 (goal: at most 1.15 times the bare copy's "
                       "time, a rows/s ratio of at least %2; gbak's backup and restore of the same base, run "
                       "after each bare copy, stands beside as the engine's own floor); rows/s counts the rows "
                       "of every table")
            .arg(QFileInfo(source).fileName())
            .arg(s.goal, 0, 'f', 3),
        ws, s, owner, [&what] { return what; }, source, 1.15, {g.of(ws, source)});
    // The warm-up's first.
    g.backup.erase(g.backup.begin());
    g.restore.erase(g.restore.begin());
    print(QStringLiteral("  gbak: backup %1 s + restore %2 s (medians of %3 runs)")
              .arg(medianSeconds(g.backup), 0, 'f', 2)
              .arg(medianSeconds(g.restore), 0, 'f', 2)
              .arg(g.backup.size()));
    return same;
}

} // namespace

int main(int argc, char *argv[])
{
    return adminBenchMain(
        argc, argv, QStringLiteral("velt-bench-admin"),
        QStringLiteral("Whole copies of the administration program against a bare copy."), 1.15,
        [](const Workspace &ws, const Settings &settings, QWidget *owner) {
            bool same = runCopy(QStringLiteral("copy-btz"), ws, settings, owner, jobs::copyBTZ(), ws.btz);
            return runCopy(QStringLiteral("copy-prot"), ws, settings, owner, jobs::copyProt(), ws.prot) && same;
        });
}
