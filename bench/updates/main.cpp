// Update packages of the test-task base on the synthetic base (level 1):
//  - preparing its package (level 2), the job's build against the bare copy loop of the same
//    tables (goal: at most 1.3 times);
//  - accepting that package into a level-2 base holding the same rows (every row rewritten) and
//    into one holding none (every row inserted), the accept's merge and commit against the same
//    statements through the bare client (goal: at most 1.5 times), and against preparing the
//    package in the same run (goal: at most 2 times). The receiving base is a fresh copy for
//    every run, made outside the timed part; no dialog is shown and no list written.
//
//   velt-bench-updates [--size tiny|mid|full] [--runs N] [--dir <folder>]

#include "AdminBench.h"
#include "BareAccept.h"

#include "dbadmin/DatabaseJob.h"
#include "dbadmin/updates/UpdateAccept.h"
#include "dbadmin/updates/UpdatePrepare.h"
#include "fb/Database.h"
#include "fb/Transaction.h"

#include <QFile>
#include <QFileInfo>

using namespace bench;

namespace {

const int Level = 2;

// A fresh receiving base for one run.
QString freshCopy(const Workspace &ws, const QString &from, const QString &name)
{
    const QString path = ws.dir + QLatin1Char('/') + name;
    QFile::remove(path);
    if (!QFile::copy(from, path))
        throw std::runtime_error("cannot copy the receiving base");
    return path;
}

RunResult finish(const Workspace &ws, const QString &path, qint64 nanos)
{
    RunResult r = contents(ws, jobs::copyBTZ(), path);
    r.nanos = nanos;
    QFile::remove(path);
    return r;
}

// One accept command for every run, as the program's window keeps one: a command made for each
// run would leave its file dialog behind under the owner, and the runs would slow one by one.
RunResult layerAccept(const Workspace &ws, UpdateAccept &accept, const QString &receiving, const QString &package)
{
    const QString path = freshCopy(ws, receiving, QStringLiteral("accept-layer.fdb"));
    qint64 nanos = 0;
    {
        fb::Database db;
        setUp(db, ws, path);
        fb::Transaction tr(&db);
        db.setDefaultTransaction(&tr);
        db.connect();
        setUp(*accept.Imp_DB, ws, package);
        accept.Imp_DB->connect();
        const auto t0 = Clock::now();
        accept.merge(&tr, Level, QString::number(Level));
        tr.commit();
        nanos = since(t0);
        accept.Imp_DB->disconnect();
        db.disconnect();
    }
    return finish(ws, path, nanos);
}

RunResult bareAccept(const Workspace &ws, const QString &receiving, const QString &package)
{
    const QString path = freshCopy(ws, receiving, QStringLiteral("accept-bare.fdb"));
    qint64 nanos = 0;
    {
        bare::Status st;
        Firebird::IAttachment *recv = bare::attach(st, path, ws.user);
        Firebird::IAttachment *pkg = bare::attach(st, package, ws.user);
        const auto t0 = Clock::now();
        bare::acceptPackage(st, recv, pkg, Level, QByteArray::number(Level));
        nanos = since(t0);
        bare::detach(st, pkg);
        bare::detach(st, recv);
    }
    return finish(ws, path, nanos);
}

// The package's preparation is timed after each bare accept: accepting it should take at most
// twice as long as making it.
bool runAccept(const QString &name, const QString &what, const Workspace &ws, const Settings &s, QWidget *owner,
               const QString &receiving, const QString &package)
{
    DatabaseJob prepare(nullptr, owner);
    UpdateAccept accept(nullptr, nullptr, owner);
    Comparison c;
    c.name = name;
    c.rowsText = QStringLiteral("accepting the package of %1 into %2 (goal: at most 1.5 times the bare merge's time, "
                                "a rows/s ratio of at least %3, and at most 2 times the package's preparation, run "
                                "after each bare merge); rows/s counts the rows of the merged base")
                     .arg(QFileInfo(ws.btz).fileName(), what)
                     .arg(s.goal, 0, 'f', 3);
    c.layer = [&] { return layerAccept(ws, accept, receiving, package); };
    c.bare = [&] { return bareAccept(ws, receiving, package); };
    return compareTimed(c, s, QStringLiteral("accept"), 1.5,
                        {{QStringLiteral("preparing the package"),
                          [&] {
                              return timedBuild(ws, prepare, jobs::prepareUpdateBTZ(), ws.btz,
                                                QStringLiteral("package-beside.fdb"));
                          },
                          2.0}});
}

} // namespace

int main(int argc, char *argv[])
{
    return adminBenchMain(
        argc, argv, QStringLiteral("velt-bench-updates"),
        QStringLiteral("Preparing and accepting update packages against the bare client."), 1.3,
        [](const Workspace &ws, const Settings &s, QWidget *owner) {
            bool same = compareBuilds(
                QStringLiteral("prepare-update"),
                QStringLiteral("the job's build of the update package of %1 (goal: at most 1.3 times the bare copy "
                               "loop's time, a rows/s ratio of at least %2); rows/s counts the rows of every table")
                    .arg(QFileInfo(ws.btz).fileName())
                    .arg(s.goal, 0, 'f', 3),
                ws, s, owner, [] { return jobs::prepareUpdateBTZ(); }, ws.btz, 1.3);

            // The package, a level-2 base with the same rows (the package itself) and one with
            // only the Sys rows.
            const QString package = ws.dir + QStringLiteral("/package.fdb");
            const QString empty = ws.dir + QStringLiteral("/receiving-empty.fdb");
            {
                DatabaseJob job(nullptr, owner);
                fb::Database src;
                setUp(src, ws, ws.btz);
                fb::Transaction tr(&src);
                src.setDefaultTransaction(&tr);
                src.connect();
                job.buildFrom(&src, jobs::prepareUpdateBTZ(), package);
                tr.commit();
                src.disconnect();

                fb::Database pkg;
                setUp(pkg, ws, package);
                fb::Transaction ptr(&pkg);
                pkg.setDefaultTransaction(&ptr);
                pkg.connect();
                jobs::Job sysOnly = jobs::copyBTZ();
                sysOnly.tables.erase(
                    std::remove_if(sysOnly.tables.begin(), sysOnly.tables.end(),
                                   [](const jobs::Table &t) { return t.name != QLatin1String("Sys"); }),
                    sysOnly.tables.end());
                job.buildFrom(&pkg, sysOnly, empty);
                ptr.commit();
                pkg.disconnect();
            }
            Settings accept = s;
            accept.goal = 1.0 / 1.5;
            same = runAccept(QStringLiteral("accept-same-rows"), QStringLiteral("a base holding the same rows"), ws,
                             accept, owner, package, package)
                   && same;
            same = runAccept(QStringLiteral("accept-into-empty"), QStringLiteral("a base holding none of them"), ws,
                             accept, owner, empty, package)
                   && same;
            QFile::remove(package);
            QFile::remove(empty);
            return same;
        });
}
