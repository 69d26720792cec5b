/*
 * Runs administration jobs against a hand-written copy of the same tables and prints how their
 * times compare. A job's build and the bare copy each write a new base in the workspace, contents
 * reads that base back into a row count and checksum, and the file is then removed. compareBuilds
 * turns the two into the sides of a Comparison, compareTimed wraps those sides to collect their
 * times, and printTimes works out the figures once the comparison is over. adminBenchMain comes
 * first in a run: it parses the options, opens the workspace and generates the source bases before
 * the timed part is called.
 */
#include "AdminBench.h"

#include "common/account/DbAccount.h"
#include "dbadmin/DatabaseJob.h"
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
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>

namespace bench {

namespace {

// The result depends on the order of the values, so both sides must feed theirs in the same
// sequence. The added constant makes a zero count as well: from cs 0, a value of 0 gives 0x9E37
// and not 0 again. Overflow wraps, as the type is unsigned.
void mix(quint64 &cs, quint64 v)
{
    cs = (cs ^ v) * 0x100000001B3ull + 0x9E37ull;
}

// Kept out of line, like bareCopyWork, so that each side's timed work stays a function of its own
// in a profile.
[[gnu::noinline]] void jobCopyWork(DatabaseJob &job, fb::Database &source, const jobs::Job &what, const QString &target)
{
    job.buildFrom(&source, what, target);
}

[[gnu::noinline]] void bareCopyWork(bare::Status &st, Firebird::IAttachment *att, const bare::CopyPlan &plan,
                                    const QString &target, const QString &user)
{
    bare::copyBase(st, att, plan, target, user);
}

} // namespace

qint64 since(Clock::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
}

// Turns nanoseconds into seconds before taking the median: 1500000000 becomes 1.5.
double medianSeconds(const std::vector<qint64> &nanos)
{
    std::vector<double> seconds;
    for (qint64 t : nanos)
        seconds.push_back(static_cast<double>(t) / 1e9);
    return median(seconds);
}

// Only fills in the settings, so it has to come before connect().
void setUp(fb::Database &db, const Workspace &ws, const QString &path)
{
    db.setConnectionString(path);
    db.setUser(ws.user);
    db.setPassword(ws.password);
    db.setCharset(QStringLiteral("WIN1251"));
}

// What a copy left in its new base, read after the timed part: per table the rows and, per
// column, how many are not NULL and the sum of the engine's hash of their values (pictures
// included), and the generators.
RunResult contents(const Workspace &ws, const jobs::Job &job, const QString &path)
{
    // Each column adds two figures after count(*), so a table of two columns gives five. The sums
    // do not depend on the order in which rows come back. The mod keeps each addend below 1000003
    // in size, which leaves a 64-bit sum ample room, and coalesce gives 0 where an empty table or
    // an all-NULL column would give NULL.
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
        // Starts at 0, so the row count goes into the checksum too. A row that landed in the wrong
        // table changes the checksum even though the total in r.rows stays the same.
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
    // Taken out as a QString before the query is closed and the connection ends; the splitting
    // below needs no base.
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

namespace {

// The job's build into target, timed from the attached source to the new file's final commit.
qint64 buildInto(const Workspace &ws, DatabaseJob &job, const jobs::Job &what, const QString &source,
                 const QString &target)
{
    // A file left by an earlier run under this name must be gone, as the build makes a new base
    // there.
    QFile::remove(target);
    fb::Database src;
    setUp(src, ws, source);
    fb::Transaction tr(&src);
    src.setDefaultTransaction(&tr);
    src.connect();
    // The clock starts after the source is attached and stops before its transaction is ended, so
    // neither the connect nor the disconnect counts.
    const auto t0 = Clock::now();
    jobCopyWork(job, src, what, target);
    const qint64 nanos = since(t0);
    if (tr.isActive())
        tr.commit();
    src.disconnect();
    return nanos;
}

} // namespace

RunResult jobCopy(const Workspace &ws, DatabaseJob &job, const jobs::Job &what, const QString &source,
                  const QString &name)
{
    const QString target = ws.dir + QLatin1Char('/') + name;
    const qint64 nanos = buildInto(ws, job, what, source, target);
    RunResult r = contents(ws, what, target);
    // Set after contents, which returns a fresh result that knows nothing of the build's time.
    r.nanos = nanos;
    QFile::remove(target);
    return r;
}

// Takes the same path as jobCopy without the read-back, so it yields a time but says nothing about
// the rows written.
qint64 timedBuild(const Workspace &ws, DatabaseJob &job, const jobs::Job &what, const QString &source,
                  const QString &name)
{
    const QString target = ws.dir + QLatin1Char('/') + name;
    const qint64 nanos = buildInto(ws, job, what, source, target);
    QFile::remove(target);
    return nanos;
}

RunResult bareCopy(const Workspace &ws, const bare::CopyPlan &plan, const QString &source, const QString &name)
{
    const QString target = ws.dir + QLatin1Char('/') + name;
    QFile::remove(target);
    qint64 nanos = 0;
    {
        // The status has to outlive the attachment made with it. The block ends both before
        // contents opens its own connection to the new file.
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

// The lists come by value because their first entries are erased here. Each list must hold at
// least the warm-up's time, since erasing from an empty vector is undefined.
void printTimes(std::vector<qint64> layer, std::vector<qint64> bare, const QString &layerName, double goal,
                const std::vector<Beside> &beside, std::vector<std::vector<qint64>> besideTimes)
{
    // The warm-up runs are the first of each list.
    layer.erase(layer.begin());
    bare.erase(bare.begin());
    const double layerMedian = medianSeconds(layer);
    const double bareMedian = medianSeconds(bare);
    // The two sides of one run ran back to back: the median of those ratios is the steadiest
    // figure on a shared machine.
    auto pairedRatio = [](const std::vector<qint64> &side, const std::vector<qint64> &other) {
        // Times of 2, 6 and 3 s against 1, 4 and 3 s give ratios 2, 1.5 and 1, so the median is
        // 1.5, while the ratio of the medians is 3/3 = 1. A zero time on the other side gives 0
        // instead of a division by zero, and the shorter list sets the number of pairs.
        std::vector<double> paired;
        for (size_t i = 0; i < side.size() && i < other.size(); ++i)
            paired.push_back(other[i] > 0 ? static_cast<double>(side[i]) / static_cast<double>(other[i]) : 0.0);
        return median(paired);
    };
    print(QStringLiteral("  time: %1 %2 s, bare %3 s (medians); %1/bare %4 (median of the runs' ratios), "
                         "median/median %5 (goal <= %6)")
              .arg(layerName)
              .arg(layerMedian, 0, 'f', 2)
              .arg(bareMedian, 0, 'f', 2)
              .arg(pairedRatio(layer, bare), 0, 'f', 3)
              .arg(bareMedian > 0 ? layerMedian / bareMedian : 0.0, 0, 'f', 3)
              .arg(goal, 0, 'f', 2));
    for (size_t b = 0; b < beside.size() && b < besideTimes.size(); ++b) {
        std::vector<qint64> &times = besideTimes[b];
        // The work beside also ran after the bare side's warm-up, so its first time goes too and
        // the remaining indexes still pair up with the same runs.
        times.erase(times.begin());
        const double m = medianSeconds(times);
        const bool ofBare = beside[b].ofBare;
        // The work beside is the divisor: a layer of 2 s next to a work of 4 s gives 0.5, and
        // smaller is better for the layer. The mark for a missed goal looks at this paired ratio,
        // not at the ratio of the medians.
        const double r = pairedRatio(ofBare ? bare : layer, times);
        const double sideMedian = ofBare ? bareMedian : layerMedian;
        const double g = beside[b].goal;
        print(QStringLiteral("  beside: %1 %2 s (median); %3/%1 %4 (median of the runs' ratios), median/median %5%6")
                  .arg(beside[b].name)
                  .arg(m, 0, 'f', 2)
                  .arg(ofBare ? QStringLiteral("bare") : layerName)
                  .arg(r, 0, 'f', 3)
                  .arg(m > 0 ? sideMedian / m : 0.0, 0, 'f', 3)
                  .arg(g > 0 ? QStringLiteral(" (goal <= %1)%2")
                                   .arg(g, 0, 'f', 2)
                                   .arg(r <= g ? QString() : QStringLiteral("  ABOVE GOAL"))
                             : QStringLiteral(" (informational)")));
    }
}

bool compareTimed(Comparison c, const Settings &s, const QString &layerName, double goal,
                  const std::vector<Beside> &beside)
{
    std::vector<qint64> layerTimes, bareTimes;
    std::vector<std::vector<qint64>> besideTimes(beside.size());
    // The original sides are copied out before c's are replaced. The wrappers below call these
    // copies; calling through c would make them call themselves.
    const Side layer = c.layer;
    const Side bare = c.bare;
    c.layer = [&] {
        const RunResult r = layer();
        layerTimes.push_back(r.nanos);
        return r;
    };
    c.bare = [&] {
        const RunResult r = bare();
        bareTimes.push_back(r.nanos);
        // Runs once the bare side has its result, so none of this work enters the bare time, and
        // entry k of each list belongs to the same run as entry k of bareTimes.
        for (size_t b = 0; b < beside.size(); ++b)
            besideTimes[b].push_back(beside[b].run());
        return r;
    };
    const bool same = compare(c, s);
    // Printing has no say in the result: a figure above a goal printed here does not turn the
    // return value false.
    printTimes(layerTimes, bareTimes, layerName, goal, beside, besideTimes);
    return same;
}

bool compareBuilds(const QString &name, const QString &rowsText, const Workspace &ws, const Settings &s, QWidget *owner,
                   const std::function<jobs::Job()> &make, const QString &source, double goal,
                   const std::vector<Beside> &beside)
{
    // Read once, ahead of all the runs, so fetching and splitting the script is in neither side's
    // time.
    const std::vector<std::string> statements = storedScript(ws, source);
    // One runner for every run, as the program keeps one.
    DatabaseJob job(nullptr, owner);
    Comparison c;
    c.name = name;
    c.rowsText = rowsText;
    c.layer = [&] { return jobCopy(ws, job, make(), source); };
    // make() is called anew for each side of each run, so no state kept inside a job passes from
    // one copy to the next. The plan is put together before bareCopy starts its clock.
    c.bare = [&] { return bareCopy(ws, bare::CopyPlan{make(), statements}, source); };
    return compareTimed(c, s, QStringLiteral("job"), goal, beside);
}

int adminBenchMain(int argc, char *argv[], const QString &program, const QString &description, double goal,
                   const AdminRun &run)
{
    // Has to be set before QApplication is constructed, which reads it to choose the platform
    // plugin. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString name = program;
    QCommandLineParser cli;
    cli.setApplicationDescription(description);
    cli.addHelpOption();
    const QCommandLineOption sizeOpt = sizeOption();
    const QCommandLineOption runsOpt(QStringLiteral("runs"),
                                     QStringLiteral("Timed runs per side after a warm-up (default 3, tiny 1)."),
                                     QStringLiteral("N"));
    const QCommandLineOption dirOpt = dirOption();
    const QCommandLineOption filedOpt(
        QStringLiteral("filed"),
        QStringLiteral("How the questions are filed: in-turn (each to the next theme-document "
                       "link, the default) or by-document (each link's questions together, "
                       "as an import files them)."),
        QStringLiteral("how"), QStringLiteral("in-turn"));
    cli.addOption(sizeOpt);
    cli.addOption(runsOpt);
    cli.addOption(dirOpt);
    cli.addOption(filedOpt);
    // Ends the process itself on --help or on an unknown option, so the code below sees only
    // options that parsed.
    cli.process(app);

    // Checked before any folder is made.
    const QString filed = cli.value(filedOpt);
    if (filed != QLatin1String("in-turn") && filed != QLatin1String("by-document")) {
        print(name + QStringLiteral(": --filed takes in-turn or by-document"));
        return 2;
    }
    const bool tiny = cli.value(sizeOpt) == QLatin1String("tiny");
    bool ok = false;
    Settings settings;
    settings.runs = tiny ? 1 : 3;
    // The reciprocal, as the goal turns round here: at most 1.25 times as long becomes 0.8. A goal
    // of zero has no place here.
    settings.goal = 1.0 / goal;
    if (cli.isSet(runsOpt)) {
        // toInt clears ok for text that is no number, so "abc", "0" and "-2" are all turned down.
        settings.runs = cli.value(runsOpt).toInt(&ok);
        if (!ok || settings.runs < 1) {
            print(name + QStringLiteral(": --runs takes a positive number"));
            return 2;
        }
    }

    // The bases go to a memory file system when there is one, so the figures show what the
    // client and the engine cost; --dir on a disk shows what the disk adds (the job writes its
    // file without forced writes and syncs it once at the end).
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    Workspace ws;
    // Declared out here so that it lives until runWorkspace has returned; a QTemporaryDir by
    // default deletes its folder when destroyed.
    std::unique_ptr<QTemporaryDir> temp;
    if (!openWorkspace(ws, name, cli.value(sizeOpt), cli.value(dirOpt),
                       shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath(), &temp))
        return 2;
    // Must be set before generate(ws) below, which receives the workspace with this choice in it.
    ws.sizes.byDocument = filed == QLatin1String("by-document");

    print(name
          + QStringLiteral(": size %1, questions filed %2, %3 timed runs per side after a warm-up, bases in %4%5")
                .arg(ws.sizes.name, filed)
                .arg(settings.runs)
                .arg(ws.dir)
                .arg(tiny ? QStringLiteral(" (tiny: figures mean nothing)") : QString()));

    // The return value is the exit code of the program. The bases are generated inside the
    // callback, ahead of run, so generation is not part of a timed side.
    return runWorkspace(ws, name, cli.isSet(dirOpt), [&] {
        generate(ws);
        QWidget owner;
        return run(ws, settings, &owner);
    });
}

} // namespace bench
