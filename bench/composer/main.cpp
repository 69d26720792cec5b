// The test composer choosing a program of many themes and documents, until its first theme is
// shown; against the same statements through the bare client in the same run (the theme query
// and one document query per theme).
//
//   velt-bench-composer [--size tiny|mid|full] [--runs N]
//
// full: 500 themes of 20 documents, 10 questions each (100,000); tiny: 10 themes of 5
// documents, 4 questions each.
#include "Bare.h"
#include "BenchMain.h"
#include "Harness.h"
#include "Synthetic.h"

#include "common/frame/SharedState.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "testing/composer/Lessons.h"
#include "testing/dmMain.h"

#include <QApplication>
#include <QElapsedTimer>

namespace {

struct Size {
    int themes = 500;
    int docs = 20;      // per theme
    int questions = 10; // per document
};
Size size;

constexpr int kProg = 1;

// Every theme its own documents, every question in the program.
void generate(fb::Database &db)
{
    fb::Transaction tr(&db);
    bench::ThemeGrid g(size.themes, size.docs, size.questions, {QStringLiteral("Программа")}, bench::everyQuestion);
    bench::fillThemeGrid(&tr, g);
    tr.commit();
}

// The composer's statements, as the bare side runs them.
const char *const kTema =
    "select t.TemaLevel, t.TemaCode, t.TemaName,\n"
    "COUNT(q.SYSQUESTCODE) as qCnt\n"
    "from Tema t, QUEST q \n"
    "where \n"
    "q.TemaCode = t.TemaCode AND q.TemaLevel = t.TemaLevel AND \n"
    "  EXISTS(Select * from QuestProg qp where q.SysQuestCode= qp.SysQuestCode AND q.SysQuestLevel= qp.SysQuestLevel"
    " AND qp.ProgCode= ? AND qp.ProgLevel= ? \n"
    "  )\n"
    "GROUP BY t.TemaCode, t.TemaName, t.TemaLevel\n"
    "ORDER BY t.TemaLevel, t.TemaCode";
const char *const kDoc =
    "select d.DocLevel, d.DOCCODE, d.DocName, \n"
    "COUNT(q.SYSQUESTCODE) as qCnt\n"
    "from DOC d, QUEST q\n"
    "where \n"
    " q.DocCode= d.DocCode AND q.DocLevel= d.DocLevel AND q.TemaCode = ? AND q.TemaLevel = ? AND\n"
    "     EXISTS (Select * from QuestProg qp where qp.SysQuestCode= q.SysQuestCode AND qp.SysQuestLevel= q.SysQuestLevel"
    " AND qp.ProgCode= ? AND qp.ProgLevel= ?)\n"
    "GROUP BY d.DocLevel, d.DOCCODE, d.DocName\n"
    "ORDER BY d.DocLevel, d.DOCCODE";

TfmLessons *composer;

bench::RunResult layerRun()
{
    bench::RunResult r;
    dm->choice.CurProgCode = kProg;
    dm->choice.CurProgLevel = 1;
    dm->choice.CurProgName = QStringLiteral("Программа");
    QElapsedTimer t;
    t.start();
    const bool loaded = composer->loadProgram();
    QCoreApplication::processEvents();
    r.nanos = t.nsecsElapsed();
    if (!loaded)
        return {0, -1, 0};
    const TemaDocModel &m = composer->model();
    for (int i = 1; i <= m.lastTema(); ++i) {
        const TTema &tema = m.Themes().at(i);
        r.checksum += quint64(tema.TemaCode);
        ++r.rows;
        for (int j = 1; j < tema.Docs.size(); ++j) {
            const TDoc &d = tema.Docs.at(j);
            r.checksum += quint64(d.DocCode) * 7 + quint64(d.qCnt);
            ++r.rows;
        }
    }
    return r;
}

bench::RunResult bareRun(const QString &path, const QString &user)
{
    bench::RunResult r;
    bare::Status st;
    Firebird::IAttachment *att = bare::attach(st, path, user);
    Firebird::ITransaction *tra = bare::startTransaction(st, att);
    QElapsedTimer t;
    t.start();
    bare::readThemesAndDocs(st, att, tra, kTema, kDoc, kProg, r.checksum, r.rows);
    r.nanos = t.nsecsElapsed();
    tra->commit(&st);
    tra->release();
    bare::detach(st, att);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> program(argc, argv, "velt-bench-composer [--size tiny|mid|full] [--runs N]");
    if (!program.ok)
        return 2;
    bench::Settings &settings = program.settings;
    if (program.tiny)
        size = Size{10, 5, 4};
    else if (program.mid)
        size = Size{125, 20, 10};

    try {
        const bench::FreshBase base(DbKind::BTZ, QStringLiteral("composer.fdb"), 1);
        moduleState.FormSettingsFile = base.filePath(QStringLiteral("bench.cfg"));
        dm = new Tdm;
        base.connect(dm->DB_BTZ);
        const qint64 made = bench::timeNanos([&] { generate(*dm->DB_BTZ); });
        bench::print(QStringLiteral("generated %1 themes of %2 documents, %3 questions in %4 ms")
                         .arg(size.themes)
                         .arg(size.docs)
                         .arg(size.themes * size.docs * size.questions)
                         .arg(made / 1e6, 0, 'f', 1));

        // The composer in free mode, shown; each run chooses the program anew.
        dm->choice.CurTestCode = 0;
        dm->choice.CurPersCode = 0;
        dm->choice.CurProgCode = 0;
        composer = new TfmLessons(dm->choice);
        composer->show();
        QCoreApplication::processEvents();

        // Throughputs are compared: at most 1.2 times the bare time is a ratio of at least 1 / 1.2.
        settings.goal = 1.0 / 1.2;
        bench::print(QStringLiteral("goal: ours in at most 1.2 times the bare time (throughput ratio >= 0.83)"));
        bench::Comparison load;
        load.name = QStringLiteral("test composer: a program chosen, to the first theme shown");
        load.rowsText = QStringLiteral("themes and documents");
        load.layer = [] { return layerRun(); };
        load.bare = [&] { return bareRun(base.path, base.user()); };
        const bool same = bench::compare(load, settings);

        composer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm->DB_BTZ->disconnect();
        delete dm.data();
        return same ? 0 : 1;
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
}
