// The template composer on a program of many themes and documents, with a template of many stored
// rows: opened until its first theme is shown, and saved; against the same statements through the
// bare client in the same run (the theme query, one document query per theme and the stored-row
// query; the save's update, delete and inserts in one transaction).
//
//   velt-bench-templates [--size tiny|mid|full|huge] [--runs N] [--base PATH] [--dump FILE]
//
// full: 200 themes of 25 documents, 20 questions each (100,000), 2,000 stored rows; tiny: 10
// themes of 5 documents, 4 questions each, 40 stored rows; huge: 40 themes of 25 documents, 1,000
// questions each (1,000,000), 40 stored rows. --base opens an existing base instead (program 1,
// template 1); --dump writes what the composer shows there to FILE and ends.
#include "Bare.h"
#include "BenchMain.h"
#include "CompositionDump.h"
#include "ContentBase.h"
#include "Harness.h"
#include "Synthetic.h"

#include "common/compose/CompositionSql.h"

#include "common/frame/SharedState.h"
#include "content/dmMain.h"
#include "content/templates/TaskCard.h"
#include "content/templates/TaskList.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QApplication>
#include <QElapsedTimer>

namespace {

struct Size {
    int themes = 200;
    int docs = 25;      // per theme
    int questions = 20; // per document
    int stored = 2000;  // template rows
};
Size size;

constexpr int kTask = 1;
constexpr int kProg = 1;

// Every theme its own documents, every question in the program; the template stores the first
// documents in order, the first ten of each theme in two groups of five.
void generate(fb::Database &db)
{
    fb::Transaction tr(&db);
    fb::Query(&tr, QStringLiteral("insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName)"
                                  " values (1, 1, 1, 'Программа')"))
        .execute();
    fb::Query(&tr, QStringLiteral("insert into TestOpt (TestCode, TestName, TestType) values (1, 'Регламент', 1)"))
        .execute();
    fb::Query(&tr, QStringLiteral("insert into Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode)"
                                  " values (1, 'Шаблон', 1, 1, 1)"))
        .execute();
    bench::ThemeGrid g(size.themes, size.docs, size.questions, {}, bench::everyQuestion);
    // The template's rows: the first `stored` pairs, the first ten of each theme in two groups.
    int stored = 0;
    g.taskRow = [&stored](int, int j, int *questCnt, int *grp) {
        if (stored >= size.stored)
            return false;
        ++stored;
        *questCnt = 2;
        *grp = j <= 10 ? (j - 1) / 5 + 1 : 0;
        return true;
    };
    bench::fillThemeGrid(&tr, g);
    tr.commit();
}

// The composer's statement, as the bare side runs it on the base: the program's themes with the
// documents linked to each.
QByteArray kDoc;
const char *const kStored =
    "Select t.TemaCode, t.TemaLevel, t.DocCode, t.DocLevel, t.QuestCnt, t.Grp from TaskList t where TaskCode = ?";
const char *const kUpdate = "update Task set PROGCODE = ?, PROGLEVEL = ?, TESTCODE = ? where TASKCODE = ?";
const char *const kDelete = "Delete from TaskList where TaskCode = ?";
const char *const kInsert =
    "Insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (?, ?, ?, ?, ?, ?, ?)";

TfmTaskCard *makeCard()
{
    dm->choice.CurTestCode = 1;
    dm->choice.CurProgCode = kProg;
    dm->choice.CurProgLevel = 1;
    dm->choice.EditMode = 1;
    TfmTaskCard *card = fmTaskList->makeCard();
    card->show();
    QCoreApplication::processEvents();
    return card;
}

void drop(TfmTaskCard *card)
{
    if (card)
        card->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bench::RunResult cardOpenRun()
{
    bench::RunResult r;
    QElapsedTimer t;
    t.start();
    TfmTaskCard *card = makeCard();
    r.nanos = t.nsecsElapsed();
    bench::addComposition(card->model().Themes(), r, true);
    drop(card);
    return r;
}

// Both floors run on one attachment kept from run to run, as the program keeps its connection;
// their statements are prepared in every run, as the card prepares its own.
bench::RunResult bareOpenRun(Firebird::IAttachment *att)
{
    bench::RunResult r;
    bare::Status st;
    Firebird::ITransaction *tra = bare::startTransaction(st, att);
    QElapsedTimer t;
    t.start();
    {
        bare::readComposition(st, att, tra, kDoc.constData(), kProg, r.checksum, r.rows);
        bare::Statement stored(st, att, tra, kStored);
        stored.setInt(0, kTask);
        stored.open(st, tra);
        while (stored.fetch(st)) {
            r.checksum += quint64(stored.getInt(4)) * 3;
            ++r.rows;
        }
        stored.closeCursor(st);
    }
    r.nanos = t.nsecsElapsed();
    tra->commit(&st);
    tra->release();
    return r;
}

bench::RunResult cardSaveRun()
{
    TfmTaskCard *card = makeCard();
    QPointer<TfmTaskCard> alive(card);
    bench::RunResult r;
    const QList<TaskListRow> rows = card->model().rowsToStore();
    QElapsedTimer t;
    // The save ends at its commit, as the floor's does: the card's closing (its layouts written to
    // the settings file) comes after and is left out.
    qint64 committedAt = -1;
    const QMetaObject::Connection ended =
        QObject::connect(dm->IBTransaction2, &fb::Transaction::ended, [&](bool committed, bool) {
            if (committed && committedAt < 0)
                committedAt = t.nsecsElapsed();
        });
    t.start();
    card->bSaveClick();
    QObject::disconnect(ended);
    r.nanos = committedAt;
    for (const TaskListRow &row : rows)
        r.checksum += quint64(row.DocCode) * 7 + quint64(row.QuestCnt) + quint64(row.Grp) * 3;
    r.rows = rows.size();
    if (alive && alive->isVisible())
        r.rows = -1; // the save did not go through
    drop(alive);
    return r;
}

bench::RunResult bareSaveRun(Firebird::IAttachment *att, const QList<TaskListRow> &rows)
{
    bench::RunResult r;
    bare::Status st;
    QElapsedTimer t;
    t.start();
    Firebird::ITransaction *tra = bare::startTransaction(st, att);
    {
        bare::Statement update(st, att, tra, kUpdate);
        update.setInt(0, kProg);
        update.setInt(1, 1);
        update.setInt(2, 1);
        update.setInt(3, kTask);
        update.execute(st, tra);
        bare::Statement del(st, att, tra, kDelete);
        del.setInt(0, kTask);
        del.execute(st, tra);
        bare::Statement ins(st, att, tra, kInsert);
        for (const TaskListRow &row : rows) {
            const int v[] = {kTask, row.TemaCode, row.TemaLevel, row.DocCode, row.DocLevel, row.QuestCnt, row.Grp};
            for (unsigned i = 0; i < 7; ++i)
                ins.setInt(i, v[i]);
            ins.execute(st, tra);
            r.checksum += quint64(row.DocCode) * 7 + quint64(row.QuestCnt) + quint64(row.Grp) * 3;
            ++r.rows;
        }
    }
    tra->commit(&st);
    r.nanos = t.nsecsElapsed();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> program(
        argc, argv, "velt-bench-templates [--size tiny|mid|full|huge] [--runs N] [--base PATH] [--dump FILE]", {},
        true);
    if (!program.ok)
        return 2;
    bench::Settings &settings = program.settings;
    if (program.tiny)
        size = Size{10, 5, 4, 40};
    else if (program.mid)
        size = Size{50, 25, 20, 500};
    else if (program.growth.huge)
        size = Size{40, 25, 1000, 40};
    const bench::Growth &growth = program.growth;

    try {
        const bench::FreshBase base(DbKind::BTZ, QStringLiteral("templates.fdb"), 1);
        bench::openContentBase(base, 1);
        const QString path = growth.base.isEmpty() ? base.path : growth.base;
        if (growth.base.isEmpty()) {
            const qint64 made = bench::timeNanos([&] { generate(*dm->DB_BTZ); });
            bench::print(QStringLiteral("generated %1 themes of %2 documents, %3 questions, %4 stored rows in %5 ms")
                             .arg(size.themes)
                             .arg(size.docs)
                             .arg(size.themes * size.docs * size.questions)
                             .arg(size.stored)
                             .arg(made / 1e6, 0, 'f', 1));
        } else {
            dm->DB_BTZ->disconnect();
            bench::connectAs(dm->DB_BTZ, path, base.account);
        }
        const qint64 baseRows = bench::questionsIn(*dm->DB_BTZ);
        kDoc = bench::compositionText(composition::Docs::LinkedToTheme);

        dm->choice.EditMode = 1;
        fmTaskList = new TfmTaskList(*dm, dm->choice);
        fmTaskList->dstTask->locate(QStringLiteral("TASKCODE"), kTask);
        QList<TaskListRow> rows;
        {
            QElapsedTimer t;
            t.start();
            TfmTaskCard *card = makeCard();
            const qint64 opened = t.nsecsElapsed();
            rows = card->model().rowsToStore();
            if (!growth.dump.isEmpty()) {
                bench::print(QStringLiteral("template composer opened to its first theme in %1 ms over %2 questions")
                                 .arg(opened / 1e6, 0, 'f', 1)
                                 .arg(baseRows));
                bench::dumpComposition(card->model().Themes(), growth.dump);
                drop(card);
                delete fmTaskList.data();
                bench::closeContentBase();
                return 0;
            }
            drop(card);
        }

        // Throughputs are compared: at most 1.3 times the bare time is a ratio of at least 1 / 1.3.
        settings.goal = 1.0 / 1.3;
        bench::print(
            QStringLiteral("goal: each side of ours in at most 1.3 times the bare time (throughput ratio >= 0.77)"));
        bench::Comparison open;
        open.name = QStringLiteral("template composer: open to the first theme shown");
        open.rowsText = QStringLiteral("themes, documents and stored rows");
        open.layer = [] { return cardOpenRun(); };
        open.baseRows = baseRows;
        bare::Status st;
        Firebird::IAttachment *att = bare::attach(st, path, base.user());
        open.bare = [&] { return bareOpenRun(att); };
        const bool openSame = bench::compare(open, settings);

        // An existing base keeps its template as it is.
        if (!growth.base.isEmpty()) {
            bare::detach(st, att);
            delete fmTaskList.data();
            bench::closeContentBase();
            return openSame ? 0 : 1;
        }
        bench::Comparison save;
        save.name = QStringLiteral("template composer: save");
        save.rowsText = QStringLiteral("rows stored");
        save.layer = [] { return cardSaveRun(); };
        save.bare = [&] { return bareSaveRun(att, rows); };
        const bool saveSame = bench::compare(save, settings);
        bare::detach(st, att);

        delete fmTaskList.data();
        bench::closeContentBase();
        return openSame && saveSame ? 0 : 1;
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
}
