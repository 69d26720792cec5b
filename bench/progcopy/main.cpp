// Copying question sets: all themes of a program copied into an empty program through the copy
// form, against the same QuestProg rows inserted by one bare insert ... select in one transaction.
//
//   velt-bench-progcopy [--size tiny|mid|full] [--runs N]
//
// full: 20 themes of 10 documents with 100 questions each (20,000), all in program 1; tiny: 2 of
// 2 with 5.
#include "Bare.h"
#include "BenchMain.h"
#include "ContentBase.h"
#include "Harness.h"
#include "Synthetic.h"

#include "common/frame/SharedState.h"
#include "content/dmMain.h"
#include "content/progcopy/ProgCopy.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

namespace {

// These defaults are the full size. main may lower them, and must do so before generate() runs,
// because both the rows made and the printed totals come from them.
int themes = 20;
int docsPerTheme = 10;
int perDoc = 100;

int questions()
{
    return themes * docsPerTheme * perDoc;
}

// Program 1 holds every question; program 2, the target, is empty.
void generate(fb::Database &db)
{
    fb::Transaction tr(&db);
    bench::ThemeGrid g(themes, docsPerTheme, perDoc, {QStringLiteral("Из"), QStringLiteral("В")}, bench::everyQuestion);
    g.text = [](int) { return QStringLiteral("Вопрос"); };
    bench::fillThemeGrid(&tr, g);
    // The form and the bare attachment read in transactions of their own, so the questions must be
    // committed before either side runs.
    tr.commit();
}

// The target's rows: their count, and the sum of their question codes.
bench::RunResult target()
{
    // An aggregate without GROUP BY gives exactly one row even when nothing matches, so a single
    // next() is enough. The sum does not depend on the order in which the rows were inserted, so
    // the two sides can be compared by it.
    fb::Transaction tr(dm->DB_BTZ);
    fb::Query q(&tr, QStringLiteral("select count(*), sum(SysQuestCode) from QuestProg where ProgCode = 2"));
    q.execute();
    q.next();
    bench::RunResult r;
    r.rows = q.value(0).toLongLong();
    r.checksum = quint64(q.value(1).toLongLong());
    tr.commit();
    return r;
}

// Both sides call this before their timer starts. Each run leaves the target filled, so without it
// the next run would not begin with an empty program.
void emptyTarget()
{
    fb::Transaction tr(dm->DB_BTZ);
    fb::Query(&tr, QStringLiteral("delete from QuestProg where ProgCode = 2")).execute();
    tr.commit();
}

bench::RunResult layerRun()
{
    emptyTarget();
    auto *f = new TfmProgCopy(*dm);
    f->show();
    QCoreApplication::processEvents();
    // The two lists must stand on source 1 and target 2 before the click. Finding them is left out
    // of the timed part, as is building the form.
    f->dstProgFrom->locate(QStringLiteral("PROGCODE"), 1);
    f->dstProgTo->locate(QStringLiteral("PROGCODE"), 2);
    QElapsedTimer t;
    t.start();
    f->bCopyAllTem->click();
    const qint64 nanos = t.nsecsElapsed();
    f->close();
    // No event loop runs between the runs, so a deletion queued by close() has to be delivered
    // here or it would stay pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bench::RunResult r = target();
    r.nanos = nanos;
    return r;
}

// Attaching and detaching stay outside the timer, while starting the transaction, preparing,
// executing and committing are inside it.
bench::RunResult bareRun(const QString &path, const QString &user)
{
    emptyTarget();
    bare::Status st;
    Firebird::IAttachment *att = bare::attach(st, path, user);
    QElapsedTimer t;
    t.start();
    Firebird::ITransaction *tra = bare::startTransaction(st, att);
    {
        // The inner block destroys the statement before the transaction it was prepared in is
        // committed.
        bare::Statement s(
            st, att, tra,
            "insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel)"
            " select 2, 1, SysQuestCode, SysQuestLevel from QuestProg where ProgCode = 1 AND ProgLevel = 1");
        s.execute(st, tra);
    }
    tra->commit(&st);
    const qint64 nanos = t.nsecsElapsed();
    bare::detach(st, att);
    // The count goes through another attachment, so it sees the new rows only after the commit
    // above.
    bench::RunResult r = target();
    r.nanos = nanos;
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> program(argc, argv, "velt-bench-progcopy [--size tiny|mid|full] [--runs N]");
    if (!program.ok)
        return 2;
    bench::Settings &settings = program.settings;
    if (program.tiny) {
        themes = 2;
        docsPerTheme = 2;
        perDoc = 5;
    } else if (program.mid) {
        // Only the number of themes changes: 5 * 10 * 100 gives 5,000 questions.
        themes = 5;
    }

    try {
        const bench::FreshBase base(DbKind::BTZ, QStringLiteral("progcopy.fdb"), 1);
        bench::openContentBase(base, 1);
        generate(*dm->DB_BTZ);
        bench::print(QStringLiteral("%1 themes of %2 documents, %3 questions in the source program")
                         .arg(themes)
                         .arg(themes * docsPerTheme)
                         .arg(questions()));

        // The goal is bare time over form time: if the bare insert takes 100 ms, the form may take
        // 200 ms.
        settings.goal = 1.0 / 2.0;
        bench::print(QStringLiteral("goal: the copy in at most 2 times the bare time (throughput ratio >= 0.5)"));
        bench::Comparison copy;
        copy.name = QStringLiteral("copy all themes into an empty program");
        copy.rowsText = QStringLiteral("QuestProg rows");
        copy.layer = [] { return layerRun(); };
        copy.bare = [&] { return bareRun(base.path, base.user()); };
        const bool same = bench::compare(copy, settings);

        // The connection is closed while base still exists, since base is destroyed only on
        // leaving the try block.
        bench::closeContentBase();
        return same ? 0 : 1;
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
}
