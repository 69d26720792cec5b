// Choosing a person in the testing program: the person chooser opened, shown and "Выбрать"
// pressed on its first row, until the choice is taken; against the list's own statement through
// the client's object API fetching the one row that is chosen, in the same run.
//
//   velt-bench-perschoice [--size tiny|mid|full|huge] [--runs N]
//
// huge: 100,000 persons; full: 50,000; mid: 12,500; tiny: 2,000. The choice costs what the list
// shows: its figure per person of the base falls as the base grows.
#include "Bare.h"
#include "BenchMain.h"
#include "Harness.h"
#include "Synthetic.h"

#include "common/frame/SharedState.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Transaction.h"
#include "testing/PersList.h"
#include "testing/dmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

namespace {

QByteArray listSql;

bench::RunResult chooserRun(Tdm &dataModule)
{
    bench::RunResult r;
    dataModule.choice.CurPersCode = 0;
    QElapsedTimer t;
    t.start();
    auto *list = new TfmPersList(dataModule, dataModule.choice);
    list->bSelect->show();
    list->show();
    QCoreApplication::processEvents();
    if (listSql.isEmpty())
        listSql = bench::positional(list->dstPers->selectSql());
    list->bSelectClick();
    r.nanos = t.nsecsElapsed();
    r.rows = dataModule.choice.CurPersCode > 0 ? 1 : 0;
    r.checksum = quint64(dataModule.choice.CurPersCode);
    delete list;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return r;
}

bench::RunResult bareRun(bare::Session &s)
{
    bench::RunResult r;
    s.start();
    QElapsedTimer t;
    t.start();
    {
        bare::Statement q(s.st, s.att, s.tra, listSql.constData());
        q.open(s.st, s.tra);
        if (q.fetch(s.st)) {
            r.checksum = quint64(q.getInt(0));
            q.getString(1);
            r.rows = 1;
        }
        q.closeCursor(s.st);
    }
    r.nanos = t.nsecsElapsed();
    s.commit();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> program(argc, argv, "velt-bench-perschoice [--size tiny|mid|full|huge] [--runs N]",
                                         bench::Settings{4}, true);
    if (!program.ok)
        return 2;
    int persons = 50000;
    if (program.tiny)
        persons = 2000;
    else if (program.mid)
        persons = 12500;
    else if (program.growth.huge)
        persons = 100000;
    bench::Settings &settings = program.settings;
    settings.goal = 1.0 / 1.5;

    bool same = true;
    try {
        const bench::FreshBase base(DbKind::Person, QStringLiteral("person.fdb"), 1);
        moduleState.FormSettingsFile = base.filePath(QStringLiteral("bench.cfg"));
        Tdm dataModule;
        fb::Database *db = dataModule.DB_Person;
        base.connect(db);
        const qint64 generated = bench::timeNanos([&] {
            fb::Transaction tr(db);
            bench::fillStaff(&tr, persons, 500, 100);
            tr.commit();
        });
        bench::print(QStringLiteral("generated %1 persons in %2 ms").arg(persons).arg(generated / 1e6, 0, 'f', 1));

        chooserRun(dataModule); // takes the list's statement for the bare side
        bare::Session session(base.path, base.user(), false);
        bench::Comparison choose;
        choose.name =
            QStringLiteral("person chooser: opened, shown and chosen, against the bare fetch of the chosen row");
        choose.rowsText = QStringLiteral("the person chosen, of %1").arg(persons);
        choose.layer = [&dataModule] { return chooserRun(dataModule); };
        choose.bare = [&session] { return bareRun(session); };
        choose.baseRows = persons;
        // Opening and painting a form costs far more than one row's fetch: a figure, no goal.
        choose.informational = true;
        same = bench::compare(choose, settings);
        db->disconnect();
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
    return same ? 0 : 1;
}
