// The administration program's whole copies of the test-task and protocol bases, timed against
// a bare copy on the client's object API in the same run, with gbak's backup plus restore of the
// same source beside.
//
//   velt-bench-admin [--size tiny|full] [--runs N] [--dir <folder>]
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

#include <stdexcept>

using namespace bench;

namespace {

// gbak against the embedded engine, as the client sees it: the same user, no password (the
// embedded engine takes none, and a command line is no place for one).
qint64 gbak(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    const auto t0 = Clock::now();
    p.start(QStringLiteral("gbak"), args);
    if (!p.waitForStarted())
        throw std::runtime_error("gbak did not start");
    p.waitForFinished(-1);
    const qint64 nanos = since(t0);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("gbak failed: " + p.readAll().toStdString());
    return nanos;
}

struct GbakTimes {
    std::vector<qint64> backup, restore, total;
};

GbakTimes gbakRuns(const Workspace &ws, const QString &source, int runs)
{
    const QString fbk = ws.dir + QStringLiteral("/copy.fbk");
    const QString restored = ws.dir + QStringLiteral("/copy-gbak.fdb");
    GbakTimes t;
    for (int i = 0; i < runs; ++i) {
        QFile::remove(fbk);
        QFile::remove(restored);
        const qint64 b = gbak({QStringLiteral("-b"), QStringLiteral("-user"), ws.user, source, fbk});
        const qint64 r = gbak({QStringLiteral("-c"), QStringLiteral("-user"), ws.user, fbk, restored});
        t.backup.push_back(b);
        t.restore.push_back(r);
        t.total.push_back(b + r);
    }
    QFile::remove(fbk);
    QFile::remove(restored);
    return t;
}

bool runCopy(const QString &name, const Workspace &ws, const Settings &s, QWidget *owner, const jobs::Job &what,
             const QString &source)
{
    const bool same = compareBuilds(
        name,
        QStringLiteral("the job's build of a whole copy of %1 (goal: at most 1.3 times the bare copy's "
                       "time, a rows/s ratio of at least %2); rows/s counts the rows of every table")
            .arg(QFileInfo(source).fileName())
            .arg(s.goal, 0, 'f', 3),
        ws, s, owner, [&what] { return what; }, source, 1.3);
    const GbakTimes g = gbakRuns(ws, source, s.runs);
    print(QStringLiteral("  beside: gbak backup %1 s + restore %2 s = %3 s (medians of %4 runs)")
              .arg(medianSeconds(g.backup), 0, 'f', 2)
              .arg(medianSeconds(g.restore), 0, 'f', 2)
              .arg(medianSeconds(g.total), 0, 'f', 2)
              .arg(s.runs));
    return same;
}

} // namespace

int main(int argc, char *argv[])
{
    return adminBenchMain(argc, argv, QStringLiteral("velt-bench-admin"),
                          QStringLiteral("Whole copies of the administration program against a bare copy."), 1.3,
                          [](const Workspace &ws, const Settings &settings, QWidget *owner) {
                              bool same = runCopy(QStringLiteral("copy-btz"), ws, settings, owner, jobs::copyBTZ(), ws.btz);
                              return runCopy(QStringLiteral("copy-prot"), ws, settings, owner, jobs::copyProt(), ws.prot)
                                     && same;
                          });
}
