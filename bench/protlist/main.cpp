// The protocol list at growing sizes of the protocol base: from its creation to its first screen
// painted, standing on the newest protocol, side by side with the same rows fetched by the list's
// statement through the client's object API and shown in a plain table view of the same size.
// Besides the harness's figures each size prints what the list costs per row shown and per
// protocol in the base: the list should cost what it shows, flat however many protocols there are.
//
//   velt-bench-protlist [--size tiny|mid|full|huge] [--runs N] [--keep DIR] [--list-only | --walk]
//
// tiny: 300 protocols (a quick check that the benchmark still works); mid: 2,000; full: 2,000 and
// 100,000; huge: 2,000, 100,000 and 1,000,000. An odd --runs is raised to the next even number,
// so each side goes first as often as the other. --keep DIR keeps the generated bases in DIR
// (prot-N.fdb) and uses them again in later runs; --list-only opens the list once on the largest
// base and stops (for a peak-memory figure of the list alone, /usr/bin/time -v); --walk goes through
// the list's commands once on a copy of the largest base (scrolling back, a search back, the
// footer count, deleting two marked protocols, a sort), printing what each costs in time and memory.
#include "Bare.h"
#include "BenchMain.h"
#include "Harness.h"
#include "PaintWait.h"

#include "common/frame/SharedState.h"
#include "common/protocols/ProtList.h"
#include "content/dmMain.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"
#include "widgets/DataGrid.h"
#include "widgets/GridColumn.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <cstring>
#include <vector>

namespace {

// The list's rows, newest first, as the list reads the screen it opens on.
const char *const kSelect = "select CURDATE, MARK, NEXTDATE, ShowNEXTDATE, flQCardSet, ProgName, PROTCODE, QUESTCNT, "
                            "TESTTIME, TESTNAME, FIO from Protocol ORDER BY PROTCODE DESC";

QString fillScript(int protocols)
{
    return QStringLiteral(R"(
set term ^;
execute block as
declare p integer = 1;
begin
  while (p <= %1) do
  begin
    insert into Protocol (ProtCode, CurDate, FIO, ProgName, TestName, TestType, Mark, QuestCnt, TestTime,
      ShowNextDate, NextDate, flQCardSet)
      values (:p, dateadd(-mod(:p, 3000) day to date '2026-01-01'), 'Сотрудник ' || :p || ' Иванович',
        'Программа ' || mod(:p, 40), 'Регламент ' || mod(:p, 12), 1, mod(:p, 5) + 0.25, 30, 40, 1,
        '01.01.2027', 0);
    p = p + 1;
  end
end^
set term ;^
commit;
)")
        .arg(protocols);
}

quint64 rowSum(qint64 code, const QString &fio, const QString &test)
{
    return quint64(code) * 31 + quint64(fio.size()) * 7 + quint64(test.size());
}

// Filled by the first run of the list on a base: the rows its first screen shows and its table's size.
int screenRows = 0;
QSize viewSize;

bench::RunResult listRun(int protocols)
{
    bench::RunResult r;
    bench::PaintCounter counter;
    QElapsedTimer t;
    t.start();
    QPointer<TfmProtList> list = fmProtList = new TfmProtList(*dm, dm->choice);
    QTableView *view = list->ehProt->view();
    view->viewport()->installEventFilter(&counter);
    list->show();
    bench::waitForPaint(counter, "the list");
    r.nanos = t.nsecsElapsed();

    Dataset *ds = list->dstProtList;
    const int code = ds->fieldIndex(QStringLiteral("PROTCODE"));
    if (ds->value(code).toInt() != protocols || ds->recNo() != protocols)
        throw fb::ClientError(QStringLiteral("the list stands on protocol %1 (record %2), not on the last, %3")
                                  .arg(ds->value(code).toInt())
                                  .arg(ds->recNo())
                                  .arg(protocols));
    const int firstVisible = qMax(0, view->rowAt(0));
    const int lastVisible = view->rowAt(view->viewport()->height() - 1);
    const int end = lastVisible < 0 ? view->model()->rowCount() : lastVisible + 1;
    if (screenRows == 0) {
        screenRows = end - firstVisible;
        viewSize = view->size();
    }
    if (end - firstVisible != screenRows || end != ds->rowCount())
        throw fb::ClientError(QStringLiteral("the first screen showed rows %1 to %2 of %3, not the last %4")
                                  .arg(firstVisible)
                                  .arg(end)
                                  .arg(ds->rowCount())
                                  .arg(screenRows));
    for (int i = firstVisible; i < end; ++i)
        r.checksum +=
            rowSum(ds->value(i, code).toLongLong(), ds->value(i, ds->fieldIndex(QStringLiteral("FIO"))).toString(),
                   ds->value(i, ds->fieldIndex(QStringLiteral("TESTNAME"))).toString());
    r.rows = screenRows;
    list->close();
    delete list;
    return r;
}

// The same screen through the object API: the newest rows, shown oldest first in a plain table view.
bench::RunResult bareRun(bare::Session &s)
{
    bench::RunResult r;
    QStandardItemModel model(0, 5);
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
            const int code = q.getInt(6);
            const QString fio = q.getString(10), test = q.getString(9);
            r.checksum += rowSum(code, fio, test);
            ++r.rows;
            model.insertRow(0,
                            {new QStandardItem(QString::number(code)), new QStandardItem(fio), new QStandardItem(test),
                             new QStandardItem(q.getString(5)), new QStandardItem(QString::number(q.getInt(7)))});
        }
        q.closeCursor(s.st);
    }
    view.setModel(&model);
    view.show();
    view.scrollToBottom();
    bench::waitForPaint(counter, "the list");
    r.nanos = t.nsecsElapsed();
    s.commit();
    return r;
}

// The resident memory of the process now, in MB.
double residentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The list's commands once, each timed, on a base of `protocols`.
void walk(int protocols)
{
    QElapsedTimer t;
    auto done = [&](const QString &what, Dataset *ds) {
        const qint64 nanos = t.nsecsElapsed();
        bench::print(QStringLiteral("  %1: %2 ms, %3 rows held, current %4 (record %5), %6 MB resident")
                         .arg(what)
                         .arg(nanos / 1e6, 0, 'f', 1)
                         .arg(ds->rowCount())
                         .arg(ds->value(QStringLiteral("PROTCODE")).toInt())
                         .arg(ds->recNo())
                         .arg(residentMb(), 0, 'f', 0));
        t.start();
    };
    bench::print(QStringLiteral("the protocol list's commands at %1 protocols").arg(protocols));
    t.start();
    TfmProtList *list = new TfmProtList(*dm, dm->choice);
    fmProtList = list;
    list->show();
    QTableView *view = list->ehProt->view();
    while (!view->isVisible() || view->verticalScrollBar()->value() == 0)
        QCoreApplication::processEvents();
    Dataset *ds = list->dstProtList;
    bench::print(QStringLiteral("  opened on the newest: %1 ms").arg(t.nsecsElapsed() / 1e6, 0, 'f', 1));
    t.start();
    const int recNo = ds->recNo();
    done(QStringLiteral("record number %1 (the rows not read counted by the engine)").arg(recNo), ds);
    for (int i = 0; i < 5; ++i) {
        const int held = ds->rowCount();
        view->verticalScrollBar()->setValue(0);
        while (ds->rowCount() == held && ds->canFetchEarlier())
            QCoreApplication::processEvents();
    }
    done(QStringLiteral("scrolled back to the top five times"), ds);
    list->ehProt->column(0).setFooter(GridColumn::Footer::Count);
    list->ehProt->updateFooters();
    bench::print(QStringLiteral("  footer count %1").arg(list->ehProt->footerText(0)));
    done(QStringLiteral("footer count"), ds);
    const QString wanted = QStringLiteral("Сотрудник %1 ").arg(protocols - 5000);
    if (!list->ehProt->findText(wanted, false))
        throw fb::ClientError(QStringLiteral("the search back found no %1").arg(wanted));
    done(QStringLiteral("searched back for \"%1\"").arg(wanted), ds);
    list->ehProt->setRowMarked(ds->currentRow(), true);
    ds->last();
    list->ehProt->setRowMarked(ds->currentRow(), true);
    t.start();
    // What the navigator's delete does once the question is answered yes.
    list->deleteProtocols(list->markedCodes());
    done(QStringLiteral("deleted %1 and %2").arg(protocols - 5000).arg(protocols), ds);
    if (ds->recordCount() != protocols - 2)
        throw fb::ClientError(QStringLiteral("%1 protocols left, not %2").arg(ds->recordCount()).arg(protocols - 2));
    list->ehProt->setSortMarkers({{QStringLiteral("FIO"), false}});
    list->ehProt->applySortMarkers();
    done(QStringLiteral("sorted by the name"), ds);
    list->close();
    delete list;
}

// A base of `protocols` protocols at path, made and filled unless it is there already.
void ensureBase(const QString &path, int protocols, const DbAccount &account)
{
    if (QFileInfo::exists(path))
        return;
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    bench::createBaseFile(part, DbKind::Prot, 1, account, bench::Writes::Unforced);
    fb::Database db;
    bench::connectAs(&db, part, account);
    fb::Transaction tr(&db);
    const qint64 ns = bench::timeNanos([&] {
        fb::ScriptRunner(&db, &tr).run(fillScript(protocols));
        if (tr.isActive())
            tr.commit();
    });
    db.disconnect();
    if (!QFile::rename(part, path))
        throw fb::ClientError(QStringLiteral("the base %1 could not be put in place").arg(path));
    bench::print(QStringLiteral("generated %1 protocols in %2 s").arg(protocols).arg(ns / 1e9, 0, 'f', 1));
}

} // namespace

int main(int argc, char **argv)
{
    // Our own options go before the shared parser sees the command line.
    QString keep;
    bool huge = false, listOnly = false, walking = false;
    std::vector<char *> args;
    static char full[] = "full";
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
            keep = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--list-only") == 0) {
            listOnly = true;
        } else if (std::strcmp(argv[i], "--walk") == 0) {
            walking = true;
        } else if (std::strcmp(argv[i], "huge") == 0 && i > 0 && std::strcmp(argv[i - 1], "--size") == 0) {
            huge = true;
            args.push_back(full);
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    bench::Program<QApplication> program(
        count, args.data(),
        "velt-bench-protlist [--size tiny|mid|full|huge] [--runs N] [--keep DIR] [--list-only | --walk]",
        bench::Settings{4});
    if (!program.ok)
        return 2;
    bench::Settings &settings = program.settings;
    settings.runs += settings.runs % 2;
    settings.goal = 1.0 / 1.5;
    std::vector<int> sizes{2000, 100000};
    if (program.tiny)
        sizes = {300};
    else if (program.mid)
        sizes = {2000};
    else if (huge)
        sizes.push_back(1000000);
    if (listOnly || walking)
        sizes = {sizes.back()};

    bool same = true;
    try {
        const bench::FreshBase base(DbKind::Prot, QStringLiteral("unused.fdb"), 1);
        const QString folder = keep.isEmpty() ? base.filePath(QString()) : keep;
        QDir().mkpath(folder);
        moduleState.FormSettingsFile = base.filePath(QStringLiteral("bench.cfg"));
        dm = new Tdm;
        dm->DB_Prot->setUser(base.account.userName());
        dm->DB_Prot->setPassword(base.account.password());
        for (int protocols : sizes) {
            const QString path = QDir(folder).filePath(QStringLiteral("prot-%1.fdb").arg(protocols));
            ensureBase(path, protocols, base.account);
            if (walking) {
                // The deletions go into a copy: the kept base stays as generated.
                const QString copy = base.filePath(QStringLiteral("walk.fdb"));
                QFile::remove(copy);
                if (!QFile::copy(path, copy))
                    throw fb::ClientError(QStringLiteral("the base could not be copied"));
                dm->DB_Prot->setConnectionString(copy);
                dm->DB_Prot->connect();
                walk(protocols);
                dm->DB_Prot->disconnect();
                break;
            }
            dm->DB_Prot->setConnectionString(path);
            dm->DB_Prot->connect();
            screenRows = 0;
            if (listOnly) {
                const bench::RunResult once = listRun(protocols);
                bench::print(QStringLiteral("protocol list at %1 protocols: first screen of %2 rows in %3 ms")
                                 .arg(protocols)
                                 .arg(once.rows)
                                 .arg(once.nanos / 1e6, 0, 'f', 1));
                dm->DB_Prot->disconnect();
                break;
            }
            listRun(protocols); // the probe gives the screen's rows and the table's size
            bare::Session session(path, base.user(), false);
            std::vector<double> layerNanos, bareNanos;
            bench::Comparison c;
            c.name = QStringLiteral("protocol list to its first screen on the newest protocol, against the same "
                                    "statement's screen shown in a plain table view");
            c.rowsText = QStringLiteral("%1 rows on the screen, %2 protocols").arg(screenRows).arg(protocols);
            c.layer = [&] {
                const bench::RunResult r = listRun(protocols);
                layerNanos.push_back(double(r.nanos));
                return r;
            };
            // The list builds a whole form around its grid: the ratio is for reading, not judged.
            c.informational = true;
            c.bare = [&] {
                const bench::RunResult r = bareRun(session);
                bareNanos.push_back(double(r.nanos));
                return r;
            };
            same = bench::compare(c, settings) && same;
            // The warm-up runs are not counted.
            layerNanos.erase(layerNanos.begin());
            bareNanos.erase(bareNanos.begin());
            const double l = bench::median(layerNanos) / 1e3, b = bench::median(bareNanos) / 1e3;
            bench::print(QStringLiteral("  at %1 protocols: layer %2 ms, %3 us per row shown, %4 us per protocol;"
                                        " bare %5 ms, %6 us per row shown, %7 us per protocol")
                             .arg(protocols)
                             .arg(l / 1e3, 0, 'f', 1)
                             .arg(l / screenRows, 0, 'f', 1)
                             .arg(l / protocols, 0, 'f', 4)
                             .arg(b / 1e3, 0, 'f', 1)
                             .arg(b / screenRows, 0, 'f', 1)
                             .arg(b / protocols, 0, 'f', 4));
            dm->DB_Prot->disconnect();
        }
        delete dm;
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
    return same ? 0 : 1;
}
