// Opening a dataset of question rows and showing the first screen of the data grid, then going
// to the last row through the navigator, side by side with fetching the same rows through the
// client's object API in the same run. The first screen is set against the bare fetch of its rows shown in
// a plain table view: painting a screen costs several times its fetch in any program, so the
// fetch alone is no measure of what the grid adds (that ratio is printed too). Then 1,000 saves of
// one row each through the dataset (edit, post, apply and commit, as the forms save) against the
// same statements through the client: the row read again with a lock and compared, the update,
// the commit, each save in a transaction of its own.
//
//   velt-bench-dataset [--size tiny|mid|full] [--runs N]
//
// full: 100,000 questions; tiny: 2,000 (a quick check that the benchmark still works).
// Runs under the offscreen platform unless QT_QPA_PLATFORM says otherwise; the base is made in a
// temporary folder with the engine's lock files in a private folder of their own.
#include "Bare.h"
#include "BenchMain.h"
#include "PaintWait.h"
#include "Synthetic.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "fb/Win1251.h"
#include "widgets/DataGrid.h"
#include "widgets/DataNavigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The rows of a question grid, in key order.
const char *const kSelect =
    "select SysQuestCode, SysQuestLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText\n"
    "from Quest order by SysQuestCode, SysQuestLevel";

// The rows the save loop changes, and the statements a save runs (the dataset's own re-read and
// update, as the bare side writes them).
const char *const kSaveSelect = "select SysQuestCode, SysQuestLevel, QuestText from Quest where SysQuestCode <= :n\n"
                                "order by SysQuestCode, SysQuestLevel";
const char *const kSaveModify = "update Quest set QuestText = :QuestText\n"
                                "where SysQuestCode = :OLD_SysQuestCode and SysQuestLevel = :OLD_SysQuestLevel";
const char *const kBareLock = "select \"SYSQUESTCODE\", \"SYSQUESTLEVEL\", \"QUESTTEXT\" from \"QUEST\"\n"
                              "where SysQuestCode = ? and SysQuestLevel = ?\nfor update with lock";
const char *const kBareModify = "update Quest set QuestText = ?\nwhere SysQuestCode = ? and SysQuestLevel = ?";
const int kSaves = 1000;

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

void print(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

QString ms(qint64 nanos)
{
    return QString::number(nanos / 1e6, 'f', 2) + QStringLiteral(" ms");
}

qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct GridRun {
    qint64 open = 0;        // the dataset's open alone
    qint64 firstScreen = 0; // open and first screen painted
    qint64 toLast = 0;      // from then until the last row is painted
    int fetchedAtFirst = 0; // rows the dataset had read when the first screen showed
    int visibleAtFirst = 0; // rows of the first screen
    int paintsAtFirst = 0;  // times the grid's rows were painted until then
    QSize viewSize;         // the grid's table part
    int rows = 0;
    quint64 checksum = 0;
};

struct BareRun {
    qint64 nanos = 0;
    int rows = 0;
    quint64 checksum = 0;
};

void addQuestionColumns(DataGrid &grid)
{
    grid.addColumn(QStringLiteral("SYSQUESTCODE"), QStringLiteral("Код"), 60);
    grid.addColumn(QStringLiteral("SYSQUESTLEVEL"), QStringLiteral("Ур."), 40);
    grid.addColumn(QStringLiteral("RAZDCODE"), QStringLiteral("Раздел"), 60);
    grid.addColumn(QStringLiteral("GLAVACODE"), QStringLiteral("Глава"), 60);
    grid.addColumn(QStringLiteral("PARACODE"), QStringLiteral("Параграф"), 60);
    grid.addColumn(QStringLiteral("QUESTCODE"), QStringLiteral("№ п/п"), 60);
    grid.addColumn(QStringLiteral("QUESTTYPE"), QStringLiteral("Тип ТЗ"), 70)
        .setPickList({{1, QStringLiteral("Выбор")},
                      {2, QStringLiteral("Послед.")},
                      {3, QStringLiteral("Соотв.")},
                      {4, QStringLiteral("Число")}});
    grid.addColumn(QStringLiteral("QUESTTEXT"), QStringLiteral("Задание"), 500);
    grid.resize(1024, 700);
}

// The grid itself, navigator and panels included, shown over a dataset that is not open.
qint64 emptyGridRun()
{
    Dataset ds;
    DataGrid grid;
    addQuestionColumns(grid);
    grid.setDataset(&ds);
    bench::PaintCounter counter;
    grid.view()->viewport()->installEventFilter(&counter);
    QElapsedTimer t;
    t.start();
    grid.show();
    bench::waitForPaint(counter, "the grid");
    return t.nsecsElapsed();
}

GridRun gridRun(fb::Database &db)
{
    fb::Transaction tr(&db);
    Dataset ds;
    ds.setTransaction(&tr);
    ds.setCachedUpdates(true);
    ds.setSelectSql(S(kSelect));

    DataGrid grid;
    addQuestionColumns(grid);
    grid.setDataset(&ds);
    bench::PaintCounter counter;
    grid.view()->viewport()->installEventFilter(&counter);

    GridRun r;
    QElapsedTimer t;
    t.start();
    ds.open();
    r.open = t.nsecsElapsed();
    grid.show();
    bench::waitForPaint(counter, "the grid");
    r.firstScreen = t.nsecsElapsed();
    r.paintsAtFirst = counter.paints;
    r.fetchedAtFirst = ds.rowCount();
    QTableView *view = grid.view();
    const int lastVisible = view->rowAt(view->viewport()->height() - 1);
    r.visibleAtFirst = lastVisible < 0 ? view->model()->rowCount() : lastVisible + 1;
    r.viewSize = view->size();

    counter.paints = 0;
    t.restart();
    grid.navigator()->click(DataNavigator::Last);
    bench::waitForPaint(counter, "the grid");
    r.toLast = t.nsecsElapsed();

    r.rows = ds.rowCount();
    const QModelIndex cur = view->currentIndex();
    if (ds.currentRow() != r.rows - 1 || cur.row() != r.rows - 1
        || !view->viewport()->rect().intersects(view->visualRect(cur)))
        throw fb::ClientError(QStringLiteral("the grid does not show the last row"));
    for (int i = 0; i < r.rows; ++i)
        r.checksum += ds.value(i, 0).toULongLong() * 31 + ds.value(i, 7).toString().size();
    grid.hide();
    ds.close();
    tr.commit();
    return r;
}

QString bareTextBlob(bare::Statement &s, unsigned i, bare::Status &st, Firebird::IAttachment *att,
                     Firebird::ITransaction *tra, QByteArray &bytes)
{
    if (s.isNull(i))
        return QString();
    bare::readBlob(st, att, tra, s.getQuad(i), bytes);
    return fb::fromWin1251(bytes);
}

// The bare side: prepare, execute and read `limit` rows (all rows when limit < 0), each value
// made a Qt value as a program needs it.
BareRun bareRun(Firebird::IAttachment *att, int limit)
{
    bare::Status st;
    BareRun r;
    QElapsedTimer t;
    t.start();
    Firebird::ITransaction *tra = bare::startTransaction(st, att);
    {
        bare::Statement q(st, att, tra, kSelect);
        q.open(st, tra);
        QByteArray bytes;
        while ((limit < 0 || r.rows < limit) && q.fetch(st)) {
            int ints[7];
            for (unsigned c = 0; c < 7; ++c)
                ints[c] = q.isNull(c) ? 0 : q.getInt(c);
            const QString text = bareTextBlob(q, 7, st, att, tra, bytes);
            r.checksum += quint64(ints[0]) * 31 + text.size();
            ++r.rows;
        }
        q.closeCursor(st);
    }
    r.nanos = t.nsecsElapsed();
    tra->commit(&st);
    st.check();
    return r;
}

// The same first screen without our layers: a bare fetch of the rows the grid holds at its first
// screen into a standard item model under a plain table view with the same columns and size (so
// with the same scroll bar of a list longer than the screen), shown until it is painted.
qint64 plainViewRun(Firebird::IAttachment *att, int limit, const QSize &size)
{
    bare::Status st;
    QStandardItemModel model(0, 8);
    model.setHorizontalHeaderLabels({QStringLiteral("Код"), QStringLiteral("Ур."), QStringLiteral("Раздел"),
                                     QStringLiteral("Глава"), QStringLiteral("Параграф"), QStringLiteral("№ п/п"),
                                     QStringLiteral("Тип ТЗ"), QStringLiteral("Задание")});
    QTableView view;
    view.resize(size);
    bench::PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    QElapsedTimer t;
    t.start();
    Firebird::ITransaction *tra = bare::startTransaction(st, att);
    {
        bare::Statement q(st, att, tra, kSelect);
        q.open(st, tra);
        QByteArray bytes;
        for (int n = 0; n < limit && q.fetch(st); ++n) {
            QList<QStandardItem *> items;
            for (unsigned c = 0; c < 7; ++c)
                items << new QStandardItem(q.isNull(c) ? QString() : QString::number(q.getInt(c)));
            items << new QStandardItem(bareTextBlob(q, 7, st, att, tra, bytes));
            model.appendRow(items);
        }
        q.closeCursor(st);
    }
    view.setModel(&model);
    const int widths[] = {60, 40, 60, 60, 60, 60, 70, 500};
    for (int c = 0; c < 8; ++c)
        view.setColumnWidth(c, widths[c]);
    view.show();
    bench::waitForPaint(counter, "the grid");
    const qint64 nanos = t.nsecsElapsed();
    tra->commit(&st);
    st.check();
    return nanos;
}

// The text a save of row i writes in run `run`: every save changes its row.
QString savedText(int run, int i)
{
    return QStringLiteral("Правка %1 тестового задания номер %2").arg(run).arg(i);
}

// kSaves saves through a dataset as the forms make them: its transaction reads apart and every
// save is applied and committed at once. Without reading apart, the transaction is committed with
// its context kept (the engine's retaining commit: one transaction for the whole loop).
BareRun datasetSaves(fb::Database &db, int run, bool readsApart = true)
{
    fb::Transaction tr(&db);
    tr.setReadsApart(readsApart);
    Dataset ds;
    ds.setTransaction(&tr);
    ds.setCachedUpdates(true);
    ds.setSelectSql(S(kSaveSelect));
    ds.setModifySql(S(kSaveModify));
    ds.setParam(QStringLiteral("n"), kSaves);
    ds.setErrorHandler([](const QString &m) { throw fb::ClientError(m); });
    ds.open();
    ds.fetchAll();
    if (ds.rowCount() != kSaves)
        throw fb::ClientError(QStringLiteral("the save loop found %1 rows").arg(ds.rowCount()));
    BareRun r;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kSaves; ++i) {
        ds.setCurrentRow(i);
        ds.edit();
        ds.setValue(2, savedText(run, i));
        ds.post();
        if (!ds.applyAndCommit())
            throw fb::ClientError(QStringLiteral("a save was refused"));
    }
    r.nanos = t.nsecsElapsed();
    for (int i = 0; i < kSaves; ++i)
        r.checksum += quint64(ds.value(i, 0).toInt()) * 31 + ds.value(i, 2).toString().size();
    r.rows = kSaves;
    if (readsApart && tr.isActive())
        throw fb::ClientError(QStringLiteral("the dataset's transaction stayed open"));
    ds.close();
    if (tr.isActive())
        tr.commit();
    return r;
}

// The same saves through the client: the row read again with a lock and compared with the
// values it was read with, the update, the commit; each save a transaction of its own.
BareRun bareSaves(Firebird::IAttachment *att, int run)
{
    bare::Status st;
    // The rows as a list holds them: code, level and text.
    struct Held {
        int code, level;
        QString text;
    };
    std::vector<Held> held;
    {
        Firebird::ITransaction *tra = bare::startTransaction(st, att);
        bare::Statement q(st, att, tra,
                          "select SysQuestCode, SysQuestLevel, QuestText from Quest\n"
                          "where SysQuestCode <= ? order by SysQuestCode, SysQuestLevel");
        q.setNull(0, false);
        q.setInt(0, kSaves);
        q.open(st, tra);
        QByteArray bytes;
        while (q.fetch(st))
            held.push_back({q.getInt(0), q.getInt(1), bareTextBlob(q, 2, st, att, tra, bytes)});
        q.closeCursor(st);
        tra->commit(&st);
        st.check();
    }
    if (int(held.size()) != kSaves)
        throw std::runtime_error("the bare save loop found another number of rows");
    BareRun r;
    QElapsedTimer t;
    t.start();
    Firebird::ITransaction *prep = bare::startTransaction(st, att);
    bare::Statement lock(st, att, prep, kBareLock);
    bare::Statement modify(st, att, prep, kBareModify);
    prep->commit(&st);
    st.check();
    QByteArray bytes;
    for (int i = 0; i < kSaves; ++i) {
        Held &h = held[i];
        const QString text = savedText(run, i);
        Firebird::ITransaction *tra = bare::startTransaction(st, att);
        for (unsigned p = 0; p < 2; ++p)
            lock.setNull(p, false);
        lock.setInt(0, h.code);
        lock.setInt(1, h.level);
        lock.open(st, tra);
        if (!lock.fetch(st))
            throw std::runtime_error("a row vanished");
        const bool same = lock.getInt(0) == h.code && lock.getInt(1) == h.level
                          && bareTextBlob(lock, 2, st, att, tra, bytes) == h.text;
        lock.closeCursor(st);
        if (!same)
            throw std::runtime_error("a row was changed");
        const QByteArray encoded = fb::toWin1251(text);
        for (unsigned p = 0; p < 3; ++p)
            modify.setNull(p, false);
        modify.setQuad(0, bare::writeBlob(st, att, tra, encoded.constData(), encoded.size()));
        modify.setInt(1, h.code);
        modify.setInt(2, h.level);
        modify.execute(st, tra);
        tra->commit(&st);
        st.check();
        h.text = text;
    }
    r.nanos = t.nsecsElapsed();
    for (const Held &h : held)
        r.checksum += quint64(h.code) * 31 + h.text.size();
    r.rows = kSaves;
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> program(argc, argv, "velt-bench-dataset [--size tiny|mid|full] [--runs N]");
    if (!program.ok)
        return 2;
    int size = 100000;
    const int runs = program.settings.runs;
    if (program.tiny)
        size = 2000;
    else if (program.mid)
        size = 25000;

    try {
        // Forced writes off: the saves measure the client and the engine, not the disk's flushes.
        const bench::FreshBase base(DbKind::BTZ, QStringLiteral("bench.fdb"), 1, bench::Writes::Unforced);
        fb::Database db;
        base.connect(&db);
        bare::Status bst;
        Firebird::IAttachment *att = bare::attach(bst, base.path, base.user());
        {
            QElapsedTimer t;
            t.start();
            fb::Transaction tr(&db);
            // One theme, one document and the questions under them, a thousand to a section and a
            // hundred to a chapter, the four kinds in turn.
            bench::ThemeGrid g(1, 1, size);
            g.razd = [](int k) { return k / 1000 + 1; };
            g.glava = [](int k) { return k / 100 % 10 + 1; };
            g.type = [](int k) { return (k + 1) % 4 + 1; };
            g.text = [](int q) {
                return QStringLiteral("Текст тестового задания номер %1, длиной в одну строку сетки").arg(q);
            };
            bench::fillThemeGrid(&tr, g);
            tr.commit();
            print(QStringLiteral("generated %1 questions in %2").arg(size).arg(ms(t.nsecsElapsed())));
        }

        // Warm-up of all sides (the probe also gives the screen's rows), then the timed runs,
        // alternating which side goes first.
        const GridRun probe = gridRun(db);
        const int screenRows = probe.visibleAtFirst;
        bareRun(att, screenRows);
        bareRun(att, -1);
        plainViewRun(att, probe.fetchedAtFirst, probe.viewSize);
        emptyGridRun();
        std::vector<qint64> opens, first, toLast, total, bareScreen, bareAll, plain, empty;
        GridRun g;
        BareRun screen, all;
        int paints = 0;
        for (int k = 0; k < runs; ++k) {
            if (k % 2 == 0) {
                g = gridRun(db);
                plain.push_back(plainViewRun(att, probe.fetchedAtFirst, probe.viewSize));
            }
            screen = bareRun(att, screenRows);
            all = bareRun(att, -1);
            if (k % 2 == 1) {
                plain.push_back(plainViewRun(att, probe.fetchedAtFirst, probe.viewSize));
                g = gridRun(db);
            }
            empty.push_back(emptyGridRun());
            opens.push_back(g.open);
            first.push_back(g.firstScreen);
            toLast.push_back(g.toLast);
            total.push_back(g.firstScreen + g.toLast);
            bareScreen.push_back(screen.nanos);
            bareAll.push_back(all.nanos);
            paints = qMax(paints, g.paintsAtFirst);
            if (g.visibleAtFirst != screenRows || g.fetchedAtFirst != probe.fetchedAtFirst)
                throw fb::ClientError(QStringLiteral("the first screen showed %1 of %2 rows, not %3 of %4")
                                          .arg(g.visibleAtFirst)
                                          .arg(g.fetchedAtFirst)
                                          .arg(screenRows)
                                          .arg(probe.fetchedAtFirst));
            if (g.rows != all.rows || g.checksum != all.checksum || g.rows != size)
                throw fb::ClientError(
                    QStringLiteral("the two sides read different rows: %1 and %2").arg(g.rows).arg(all.rows));
        }
        // The save loop, alternating which side goes first after a warm-up of each.
        datasetSaves(db, 0);
        bareSaves(att, 1);
        std::vector<qint64> dsSaves, rawSaves, retainingSaves;
        for (int k = 0; k < runs; ++k) {
            const int run = 3 + 3 * k;
            BareRun a, b;
            if (k % 2 == 0) {
                a = datasetSaves(db, run);
                b = bareSaves(att, run + 1);
            } else {
                b = bareSaves(att, run + 1);
                a = datasetSaves(db, run);
            }
            retainingSaves.push_back(datasetSaves(db, run + 2, false).nanos);
            if (a.rows != b.rows)
                throw fb::ClientError(QStringLiteral("the two save loops saved different rows"));
            dsSaves.push_back(a.nanos);
            rawSaves.push_back(b.nanos);
        }
        bare::detach(bst, att);
        db.disconnect();

        // The two sides of one run ran back to back, under the same load: the median of those
        // ratios is the judged figure, the ratio of the medians stands beside it.
        const auto paired = [](const std::vector<qint64> &side, const std::vector<qint64> &floor) {
            std::vector<double> r;
            for (size_t i = 0; i < side.size() && i < floor.size(); ++i)
                r.push_back(double(side[i]) / double(qMax<qint64>(1, floor[i])));
            return bench::median(r);
        };
        const auto perRow = [](qint64 nanos, int rows) {
            return QString::number(double(nanos) / 1e3 / qMax(1, rows), 'f', 3);
        };
        const double r1 = paired(first, plain);
        const double r2 = paired(total, bareAll);
        const double r3 = paired(dsSaves, rawSaves);
        print(QStringLiteral("rows %1, runs %2 (medians)").arg(size).arg(runs));
        print(
            QStringLiteral("first screen of %1 rows: dataset + grid %2; bare fetch of the same rows into a plain table "
                           "view, shown and painted, %3; ratio %4 (median of the runs' ratios; medians' %5) "
                           "(goal <= 1.20)")
                .arg(screenRows)
                .arg(ms(median(first)), ms(median(plain)))
                .arg(r1, 0, 'f', 2)
                .arg(double(median(first)) / double(qMax<qint64>(1, median(plain))), 0, 'f', 2));
        print(QStringLiteral(
                  "  of which the dataset's open %1 against the bare fetch alone %2 (ratio %3); the grid over a "
                  "closed dataset, shown and painted, %4; the whole first screen against the bare fetch "
                  "alone, drawing on one side only, ratio %5")
                  .arg(ms(median(opens)), ms(median(bareScreen)))
                  .arg(double(median(opens)) / double(qMax<qint64>(1, median(bareScreen))), 0, 'f', 2)
                  .arg(ms(median(empty)))
                  .arg(double(median(first)) / double(qMax<qint64>(1, median(bareScreen))), 0, 'f', 2));
        print(QStringLiteral("rows read when the first screen showed: %1 (screen shows %2), painted %3 time(s)")
                  .arg(g.fetchedAtFirst)
                  .arg(screenRows)
                  .arg(paints));
        print(
            QStringLiteral("to the last row: %1 after the first screen, %2 in all; bare fetch of all rows %3, ratio %4 "
                           "(median of the runs' ratios; medians' %5) (goal <= 1.50); cost per row: dataset %6 us, "
                           "bare %7 us")
                .arg(ms(median(toLast)), ms(median(total)), ms(median(bareAll)))
                .arg(r2, 0, 'f', 2)
                .arg(double(median(total)) / double(qMax<qint64>(1, median(bareAll))), 0, 'f', 2)
                .arg(perRow(median(total), size), perRow(median(bareAll), size)));
        print(QStringLiteral("%1 single-row saves (modify, apply, commit): dataset %2; the same statements through the "
                             "client %3; ratio %4 (median of the runs' ratios; medians' %5) (goal <= 1.30)")
                  .arg(kSaves)
                  .arg(ms(median(dsSaves)), ms(median(rawSaves)))
                  .arg(r3, 0, 'f', 2)
                  .arg(double(median(dsSaves)) / double(qMax<qint64>(1, median(rawSaves))), 0, 'f', 2));
        print(
            QStringLiteral("  informational: the same saves through the dataset in one transaction committed with its "
                           "context kept (held open for the whole loop) %1; ratio to the saves that end their "
                           "transaction %2")
                .arg(ms(median(retainingSaves)))
                .arg(double(median(retainingSaves)) / double(qMax<qint64>(1, median(dsSaves))), 0, 'f', 2));
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
    return 0;
}
