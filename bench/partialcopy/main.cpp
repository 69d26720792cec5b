// Partial copies of the test-task base: by half the themes and by half the programs of the
// synthetic base, the job's build against the bare copy of the same statements (the same
// selects run once per chosen key with the key bound, the same inserts and picture updates,
// repeated keys of the guarded tables dropped), in the same run; by themes also against the
// job's whole copy of the same base, and the bare partial copy against the bare whole copy.
//
//   velt-bench-partialcopy [--size tiny|mid|full] [--runs N] [--dir <folder>] [--filed in-turn|by-document]

#include "AdminBench.h"

#include "dbadmin/DatabaseJob.h"
#include "dbadmin/partialcopy/PartialCopy.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QFileInfo>

using namespace bench;

namespace {

// Every other (code, level) of the source's table, in key order.
QList<partialcopy::Key> everyOther(const Workspace &ws, const QString &sql)
{
    fb::Database db;
    setUp(db, ws, ws.btz);
    db.connect();
    fb::Transaction tr(&db);
    fb::Query q(&tr, sql);
    q.execute();
    QList<partialcopy::Key> keys;
    for (int i = 0; q.next(); ++i)
        if (i % 2 == 0)
            keys << partialcopy::Key(q.value(0).toInt(), q.value(1).toInt());
    q.close();
    tr.commit();
    db.disconnect();
    return keys;
}

// besideWhole: the whole copy of the same base is timed after each bare copy, and the partial
// copy of half of it should take at most 0.75 times as long; the bare whole copy beside it shows
// what the same statements cost the client alone against it.
bool runPartial(const QString &name, const QString &what, const Workspace &ws, const Settings &s, QWidget *owner,
                partialcopy::Filter filter, const QList<partialcopy::Key> &keys, bool besideWhole)
{
    DatabaseJob whole(nullptr, owner);
    const std::vector<std::string> statements = storedScript(ws, ws.btz);
    std::vector<Beside> beside;
    if (besideWhole) {
        beside.push_back(
            {QStringLiteral("whole copy"),
             [&] { return timedBuild(ws, whole, jobs::copyBTZ(), ws.btz, QStringLiteral("copy-whole.fdb")); }, 0.75});
        beside.push_back({QStringLiteral("bare whole copy"),
                          [&] {
                              return bareCopy(ws, bare::CopyPlan{jobs::copyBTZ(), statements}, ws.btz,
                                              QStringLiteral("copy-whole-bare.fdb"))
                                  .nanos;
                          },
                          0.0, true});
    }
    return compareBuilds(
        name,
        QStringLiteral("the job's copy of %1 (%2 chosen) of %3 (goal: at most 1.5 times the bare "
                       "copy's time, a rows/s ratio of at least %4%5); rows/s counts the rows written")
            .arg(what)
            .arg(keys.size())
            .arg(QFileInfo(ws.btz).fileName())
            .arg(s.goal, 0, 'f', 3)
            .arg(besideWhole ? QStringLiteral(", and at most 0.75 times the job's whole copy of the "
                                              "same base, run after each bare copy")
                             : QString()),
        ws, s, owner, [filter, keys] { return partialcopy::job(filter, keys); }, ws.btz, 1.5, beside);
}

} // namespace

int main(int argc, char *argv[])
{
    return adminBenchMain(
        argc, argv, QStringLiteral("velt-bench-partialcopy"),
        QStringLiteral("Partial copies of the test-task base against a bare copy."), 1.5,
        [](const Workspace &ws, const Settings &s, QWidget *owner) {
            const bool byThemes =
                runPartial(QStringLiteral("partial-by-themes"), QStringLiteral("half the themes"), ws, s, owner,
                           partialcopy::Filter::Tema,
                           everyOther(ws, QStringLiteral("select TemaCode, TemaLevel from Tema order by 2, 1")), true);
            const bool byPrograms = runPartial(
                QStringLiteral("partial-by-programs"), QStringLiteral("half the programs"), ws, s, owner,
                partialcopy::Filter::Prog,
                everyOther(ws, QStringLiteral("select ProgCode, ProgLevel from Programm order by 2, 1")), false);
            return byThemes && byPrograms;
        });
}
