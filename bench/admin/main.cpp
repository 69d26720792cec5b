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

#include "BareCopy.h"
#include "Benches.h"
#include "Harness.h"

#include "common/DbAccount.h"
#include "dbadmin/DatabaseJob.h"
#include "dbadmin/JobTables.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"
#include "fb/Win1251.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>

using namespace bench;

namespace {

using Clock = std::chrono::steady_clock;

qint64 since(Clock::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

double medianSeconds(const std::vector<qint64> &nanos)
{
    std::vector<double> seconds;
    for (qint64 t : nanos)
        seconds.push_back(static_cast<double>(t) / 1e9);
    return median(seconds);
}

void setUp(fb::Database &db, const Workspace &ws, const QString &path)
{
    db.setConnectionString(path);
    db.setUser(ws.user);
    db.setPassword(ws.password);
    db.setCharset(QStringLiteral("WIN1251"));
}

void mix(quint64 &cs, quint64 v)
{
    cs = (cs ^ v) * 0x100000001B3ull + 0x9E37ull;
}

// What a copy left in its new base, read after the timed part: per table the rows and, per
// column, how many are not NULL and the sum of the engine's hash of their values (pictures
// included), and the generators.
RunResult contents(const Workspace &ws, const jobs::Job &job, const QString &path)
{
    RunResult r;
    fb::Database db;
    setUp(db, ws, path);
    db.connect();
    fb::Transaction tr(&db);
    for (const jobs::Table &t : job.tables) {
        QStringList columns;
        for (const jobs::Column &c : t.columns)
            columns << c.name;
        if (!t.pictureUpdate.isEmpty())
            columns << QStringLiteral("PictBody");
        QString sql = QStringLiteral("select count(*)");
        for (const QString &c : columns)
            sql += QStringLiteral(", count(%1), coalesce(sum(mod(hash(%1), 1000003)), 0)").arg(c);
        // Names from the job's own tables, not from outside.
        fb::Query q(&tr, sql + QStringLiteral(" from ") + t.name);
        q.execute();
        q.next();
        r.rows += q.value(0).toLongLong();
        for (int i = 0; i < q.columnCount(); ++i)
            mix(r.checksum, static_cast<quint64>(q.value(i).toLongLong()));
        q.close();
    }
    for (const QString &g : job.generators) {
        fb::Query q(&tr, jobs::generatorSql(g));
        q.execute();
        q.next();
        mix(r.checksum, static_cast<quint64>(q.value(0).toLongLong()));
        q.close();
    }
    tr.commit();
    db.disconnect();
    return r;
}

// The source's stored script, split as the job's runner splits it, in the bytes the engine gets.
std::vector<std::string> storedScript(const Workspace &ws, const QString &source)
{
    fb::Database db;
    setUp(db, ws, source);
    db.connect();
    fb::Transaction tr(&db);
    fb::Query q(&tr, jobs::scriptSql());
    q.execute();
    if (!q.next())
        throw std::runtime_error("the source keeps no script");
    const QString script = q.value(0).toString();
    q.close();
    tr.commit();
    db.disconnect();
    std::vector<std::string> out;
    if (script.isEmpty())
        throw std::runtime_error("the source keeps an empty script");
    for (const fb::ScriptRunner::Statement &s : fb::ScriptRunner::parse(script))
        out.push_back(fb::toWin1251(s.text).toStdString());
    return out;
}

[[gnu::noinline]] void jobCopyWork(DatabaseJob &job, fb::Database &source, const jobs::Job &what, const QString &target)
{
    job.buildFrom(&source, what, target);
}

RunResult jobCopy(const Workspace &ws, DatabaseJob &job, const jobs::Job &what, const QString &source)
{
    const QString target = ws.dir + QStringLiteral("/copy-job.fdb");
    QFile::remove(target);
    qint64 nanos = 0;
    {
        fb::Database src;
        setUp(src, ws, source);
        fb::Transaction tr(&src);
        src.setDefaultTransaction(&tr);
        src.connect();
        const auto t0 = Clock::now();
        jobCopyWork(job, src, what, target);
        nanos = since(t0);
        if (tr.isActive())
            tr.commit();
        src.disconnect();
    }
    RunResult r = contents(ws, what, target);
    r.nanos = nanos;
    QFile::remove(target);
    return r;
}

[[gnu::noinline]] void bareCopyWork(bare::Status &st, Firebird::IAttachment *att, const bare::CopyPlan &plan,
                                    const QString &target, const QString &user)
{
    bare::copyBase(st, att, plan, target, user);
}

RunResult bareCopy(const Workspace &ws, const bare::CopyPlan &plan, const QString &source)
{
    const QString target = ws.dir + QStringLiteral("/copy-bare.fdb");
    QFile::remove(target);
    qint64 nanos = 0;
    {
        bare::Status st;
        Firebird::IAttachment *att = bare::attach(st, source, ws.user);
        const auto t0 = Clock::now();
        bareCopyWork(st, att, plan, target, ws.user);
        nanos = since(t0);
        bare::detach(st, att);
    }
    RunResult r = contents(ws, plan.job, target);
    r.nanos = nanos;
    QFile::remove(target);
    return r;
}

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
    bare::CopyPlan plan{what, storedScript(ws, source)};
    std::vector<qint64> jobTimes, bareTimes;
    // One runner for every run, as the program keeps one.
    DatabaseJob job(nullptr, owner);
    Comparison c;
    c.name = name;
    c.rowsText = QStringLiteral("the job's build of a whole copy of %1 (goal: at most 1.3 times the bare copy's "
                                "time, a rows/s ratio of at least %2); rows/s counts the rows of every table")
                     .arg(QFileInfo(source).fileName())
                     .arg(s.goal, 0, 'f', 3);
    c.layer = [&] {
        const RunResult r = jobCopy(ws, job, what, source);
        jobTimes.push_back(r.nanos);
        return r;
    };
    c.bare = [&] {
        const RunResult r = bareCopy(ws, plan, source);
        bareTimes.push_back(r.nanos);
        return r;
    };
    const bool same = compare(c, s);
    // The warm-up runs are the first of each list.
    jobTimes.erase(jobTimes.begin());
    bareTimes.erase(bareTimes.begin());
    const double jobMedian = medianSeconds(jobTimes);
    const double bareMedian = medianSeconds(bareTimes);
    // The two sides of one run ran back to back: the median of those ratios is the steadiest
    // figure on a shared machine.
    std::vector<double> paired;
    for (size_t i = 0; i < jobTimes.size() && i < bareTimes.size(); ++i)
        paired.push_back(bareTimes[i] > 0 ? static_cast<double>(jobTimes[i]) / static_cast<double>(bareTimes[i]) : 0.0);
    const GbakTimes g = gbakRuns(ws, source, s.runs);
    print(QStringLiteral("  time: job %1 s, bare %2 s (medians); job/bare %3 (median of the runs' ratios), "
                         "median/median %4 (goal <= 1.30)")
              .arg(jobMedian, 0, 'f', 2)
              .arg(bareMedian, 0, 'f', 2)
              .arg(median(paired), 0, 'f', 3)
              .arg(bareMedian > 0 ? jobMedian / bareMedian : 0.0, 0, 'f', 3));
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Whole copies of the administration program against a bare copy."));
    cli.addHelpOption();
    const QCommandLineOption sizeOpt(QStringLiteral("size"), QStringLiteral("tiny or full (default full)."),
                                     QStringLiteral("size"), QStringLiteral("full"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"),
                                     QStringLiteral("Timed runs per side after a warm-up (default 3, tiny 1)."),
                                     QStringLiteral("N"));
    const QCommandLineOption dirOpt(QStringLiteral("dir"),
                                    QStringLiteral("Folder for the bases, kept after the run (must hold none)."),
                                    QStringLiteral("folder"));
    cli.addOption(sizeOpt);
    cli.addOption(runsOpt);
    cli.addOption(dirOpt);
    cli.process(app);

    bool ok = false;
    Workspace ws;
    ws.sizes = sizesFor(cli.value(sizeOpt), &ok);
    if (!ok) {
        print(QStringLiteral("velt-bench-admin: unknown size \"%1\" (tiny or full)").arg(cli.value(sizeOpt)));
        return 2;
    }
    const bool tiny = ws.sizes.name == QLatin1String("tiny");
    Settings settings;
    settings.runs = tiny ? 1 : 3;
    settings.goal = 1.0 / 1.3;
    if (cli.isSet(runsOpt)) {
        settings.runs = cli.value(runsOpt).toInt(&ok);
        if (!ok || settings.runs < 1) {
            print(QStringLiteral("velt-bench-admin: --runs takes a positive number"));
            return 2;
        }
    }

    std::unique_ptr<QTemporaryDir> temp;
    if (cli.isSet(dirOpt)) {
        ws.dir = QFileInfo(cli.value(dirOpt)).absoluteFilePath();
        if (!QDir().mkpath(ws.dir)) {
            print(QStringLiteral("velt-bench-admin: cannot create %1").arg(ws.dir));
            return 2;
        }
    } else {
        // The job makes its file with the engine's default forced writes, which the benchmark
        // leaves alone; on a disk the flushes of its definitions and pages would swamp what the
        // client costs, so the bases go to a memory file system when there is one.
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
        temp = std::make_unique<QTemporaryDir>(base + QStringLiteral("/velt-bench-admin-XXXXXX"));
        if (!temp->isValid()) {
            print(QStringLiteral("velt-bench-admin: cannot create a temporary folder"));
            return 2;
        }
        ws.dir = temp->path();
    }
    ws.skeleton = ws.dir + QStringLiteral("/skeleton.fdb");
    ws.btz = ws.dir + QStringLiteral("/btz.fdb");
    ws.prot = ws.dir + QStringLiteral("/prot.fdb");
    for (const QString &f : {ws.skeleton, ws.btz, ws.prot}) {
        if (QFileInfo::exists(f) || QFileInfo(f).isSymLink()) {
            print(QStringLiteral("velt-bench-admin: %1 already exists").arg(f));
            return 2;
        }
    }

    // The embedded engine (ours and gbak's) keeps its lock files here, away from any other
    // engine of the machine. Set before the client loads.
    const QString lockDir = ws.dir + QStringLiteral("/lock");
    const QString tmpDir = ws.dir + QStringLiteral("/tmp");
    QDir().mkpath(lockDir);
    QDir().mkpath(tmpDir);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir));
    qputenv("FIREBIRD_TMP", QFile::encodeName(tmpDir));

    const DbAccount account = DbAccount::load();
    ws.user = account.userName();
    ws.password = account.password();

    print(QStringLiteral("velt-bench-admin: size %1, %2 timed runs per side after a warm-up, bases in %3%4")
              .arg(ws.sizes.name)
              .arg(settings.runs)
              .arg(ws.dir)
              .arg(tiny ? QStringLiteral(" (tiny: figures mean nothing)") : QString()));

    bool same = true;
    try {
        generate(ws);
        QWidget owner;
        same = runCopy(QStringLiteral("copy-btz"), ws, settings, &owner, jobs::copyBTZ(), ws.btz) && same;
        same = runCopy(QStringLiteral("copy-prot"), ws, settings, &owner, jobs::copyProt(), ws.prot) && same;
    } catch (const fb::Error &e) {
        print(QStringLiteral("velt-bench-admin: %1").arg(e.message()));
        return 1;
    } catch (const std::exception &e) {
        print(QStringLiteral("velt-bench-admin: %1").arg(QString::fromLocal8Bit(e.what())));
        return 1;
    }
    if (cli.isSet(dirOpt))
        print(QStringLiteral("bases kept in %1").arg(ws.dir));
    return same ? 0 : 1;
}
