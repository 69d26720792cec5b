// The staff list over a large staff base, from its creation to its first screen painted, side by
// side with fetching one screen of the same rows (persons with their departments and posts)
// through the client's object API in the same run, shown in a plain table view of the same size;
// and, for information, against that fetch alone (painting a screen costs several times its fetch
// in any program, so that ratio has no goal).
//
//   velt-bench-staff [--size tiny|mid|full] [--runs N]
//
// full: 50,000 persons in 500 departments and 100 posts; tiny: 2,000 persons (a quick check that
// the benchmark still works). Runs under the offscreen platform unless QT_QPA_PLATFORM says
// otherwise; the base is made in a temporary folder with the engine's lock files in a private
// folder of their own.
#include "Bare.h"
#include "BenchMain.h"
#include "Harness.h"
#include "PaintWait.h"
#include "Synthetic.h"

#include "common/frame/SharedState.h"
#include "content/dmMain.h"
#include "content/setup/PersList.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Transaction.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// The staff list's rows, as the list selects them.
const char *const kSelect = "select p.PersCode, p.FIO, p.FirmCode, p.PostCode, f.FirmName, ps.PostName\n"
                            "from Person p\n"
                            "  left join Firm f on f.FirmCode = p.FirmCode\n"
                            "  left join Post ps on ps.PostCode = p.PostCode\n"
                            "ORDER BY p.PersCode";

quint64 rowSum(qint64 code, const QString &fio, const QString &firm, const QString &post)
{
    return quint64(code) * 31 + quint64(fio.size()) * 7 + quint64(firm.size()) * 3 + quint64(post.size());
}

// Filled by the first run of the list: the rows its first screen shows and the size of its table.
int screenRows = 0;
QSize viewSize;

// The staff list as the menu opens it: created (its dataset opens), shown, painted.
bench::RunResult listRun()
{
    bench::RunResult r;
    bench::PaintCounter counter;
    QElapsedTimer t;
    t.start();
    QPointer<TfmPersList> list = fmPersList = new TfmPersList(*dm, dm->choice);
    QTableView *view = list->ehPerson->view();
    view->viewport()->installEventFilter(&counter);
    list->show();
    bench::waitForPaint(counter, "the list");
    r.nanos = t.nsecsElapsed();

    const int lastVisible = view->rowAt(view->viewport()->height() - 1);
    const int visible = lastVisible < 0 ? view->model()->rowCount() : lastVisible + 1;
    if (screenRows == 0) {
        screenRows = visible;
        viewSize = view->size();
    }
    if (visible != screenRows)
        throw fb::ClientError(QStringLiteral("the first screen showed %1 rows, not %2").arg(visible).arg(screenRows));
    Dataset *ds = list->dstPers;
    for (int i = 0; i < visible; ++i) {
        auto v = [&](const char *f) { return ds->value(i, ds->fieldIndex(QString::fromLatin1(f))); };
        r.checksum +=
            rowSum(v("PERSCODE").toLongLong(), v("FIO").toString(), v("FIRMNAME").toString(), v("POSTNAME").toString());
    }
    r.rows = visible;
    list->close();
    delete list;
    return r;
}

// One screen of the same rows through the object API, alone or shown in a plain table view; a
// transaction of its own per run on the session's attachment.
bench::RunResult bareRun(bare::Session &s, bool shown)
{
    bench::RunResult r;
    QStandardItemModel model(0, 4);
    model.setHorizontalHeaderLabels(
        {QStringLiteral("Код"), QStringLiteral("ФИО"), QStringLiteral("Предприятие"), QStringLiteral("Должность")});
    QTableView view;
    view.resize(viewSize);
    bench::PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    s.start();
    QElapsedTimer t;
    t.start();
    {
        bare::Statement q(s.st, s.att, s.tra, kSelect);
        q.open(s.st, s.tra);
        while (r.rows < screenRows && q.fetch(s.st)) {
            const int code = q.getInt(0);
            const QString fio = q.getString(1), firm = q.getString(4), post = q.getString(5);
            r.checksum += rowSum(code, fio, firm, post);
            ++r.rows;
            if (shown)
                model.appendRow({new QStandardItem(QString::number(code)), new QStandardItem(fio),
                                 new QStandardItem(firm), new QStandardItem(post)});
        }
        q.closeCursor(s.st);
    }
    if (shown) {
        view.setModel(&model);
        const int widths[] = {60, 300, 220, 200};
        for (int c = 0; c < 4; ++c)
            view.setColumnWidth(c, widths[c]);
        view.show();
        bench::waitForPaint(counter, "the list");
    }
    r.nanos = t.nsecsElapsed();
    s.commit();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> program(argc, argv, "velt-bench-staff [--size tiny|mid|full] [--runs N]",
                                         bench::Settings{5});
    if (!program.ok)
        return 2;
    int persons = 50000;
    bench::Settings &settings = program.settings;
    settings.goal = 1.0 / 1.2; // the harness compares rates: at most 1.2 times the bare time
    if (program.tiny)
        persons = 2000;
    else if (program.mid)
        persons = 12500;

    bool same = true;
    try {
        const bench::FreshBase base(DbKind::Person, QStringLiteral("person.fdb"), 1, bench::Writes::Forced);
        // The list keeps its layout like any form: in a settings file of the run's own.
        moduleState.FormSettingsFile = base.filePath(QStringLiteral("bench.cfg"));
        dm = new Tdm;
        fb::Database *db = dm->DB_Person;
        base.connect(db);
        const qint64 generated = bench::timeNanos([&] {
            fb::Transaction tr(db);
            bench::fillStaff(&tr, persons, 500, 100);
            tr.commit();
        });
        bench::print(QStringLiteral("generated %1 persons, 500 departments, 100 posts in %2 ms")
                         .arg(persons)
                         .arg(generated / 1e6, 0, 'f', 1));

        // The probe also gives the screen's rows and the table's size the bare sides use.
        listRun();
        bare::Session session(base.path, base.user(), false);
        bench::Comparison plain;
        plain.name = QStringLiteral("staff list to its first screen, against the bare fetch of that screen shown in a "
                                    "plain table view");
        plain.rowsText = QStringLiteral("%1 rows on the screen, %2 persons").arg(screenRows).arg(persons);
        plain.layer = listRun;
        plain.bare = [&session] { return bareRun(session, true); };
        same = bench::compare(plain, settings);

        bench::Comparison fetch = plain;
        fetch.name = QStringLiteral("staff list to its first screen, against the bare query of that screen alone "
                                    "(drawing on one side only)");
        fetch.bare = [&session] { return bareRun(session, false); };
        fetch.informational = true;
        same = bench::compare(fetch, settings) && same;
        db->disconnect();
        delete dm;
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
    return same ? 0 : 1;
}
