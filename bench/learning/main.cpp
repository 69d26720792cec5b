// The study by program opened on a program of many questions until its first screen is shown,
// then moved through its questions one by one (document and theme after the last question of
// each) with both "авто" boxes off; against the same statements through the bare client in the
// same run. The first screen is painted; the moves are not, since the bare side paints nothing
// (a repaint of the three grids per move costs about 2 ms here and would swamp the queries).
//
//   velt-bench-learning [--size tiny|mid|full] [--runs N]
//
// full: 100 themes of 10 documents, 100 questions each (100,000); the program holds every tenth
// question of themes 1 to 10 (1,000), and 100 moves are timed. tiny: 3 themes of 3 documents,
// 20 questions each, 10 moves. With VELT_BENCH_STEPS set, each run of the form prints its
// construction, first show and moves apart.
#include "Bare.h"
#include "BenchMain.h"
#include "Harness.h"
#include "Synthetic.h"

#include "common/frame/SharedState.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "learning/LearnProg.h"
#include "learning/dmMain.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

struct Size {
    int themes = 100;
    int docs = 10;       // per theme
    int questions = 100; // per document
    int progThemes = 10; // themes holding the program's questions
    int moves = 100;
};
Size size;

constexpr int kProg = 1;

void generate(fb::Database &db)
{
    fb::Transaction tr(&db);
    // Every tenth question of the first progThemes themes in the program.
    bench::ThemeGrid g(size.themes, size.docs, size.questions, {QStringLiteral("Программа")},
                       [](int t, int, int k) { return t <= size.progThemes && (k + 1) % 10 == 0; });
    g.text = [](int q) { return QStringLiteral("Задание %1: текст вопроса на три строки").arg(q); };
    g.helpFile = [](int, int) { return QStringLiteral("doc.htm#a"); };
    g.glava = [](int k) { return (k + 1) % 7; };
    bench::fillThemeGrid(&tr, g);
    tr.commit();
}

// The study form's statements, as the bare side runs them.
const char *const kProgSql =
    "select p.ProgCode, p.ProgNum, p.ProgName, p.ProgLevel,\n"
    "  (select count(*) from QuestProg qp\n"
    "   join Quest q on q.SysQuestCode = qp.SysQuestCode and q.SysQuestLevel = qp.SysQuestLevel\n"
    "   where qp.ProgCode = p.ProgCode and qp.ProgLevel = p.ProgLevel) as qCnt\n"
    "from Programm p\n"
    "where p.ProgCode = ? and p.ProgLevel = ?\n"
    "order by p.ProgNum";
const char *const kTemaSql = "select t.TemaCode, t.TemaLevel, t.TemaName, p.ProgCode, p.ProgLevel, count(*) as qCnt\n"
                             "from Programm p\n"
                             "join QuestProg qp on qp.ProgCode = p.ProgCode and qp.ProgLevel = p.ProgLevel\n"
                             "join Quest q on q.SysQuestCode = qp.SysQuestCode and q.SysQuestLevel = qp.SysQuestLevel\n"
                             "join Tema t on t.TemaCode = q.TemaCode and t.TemaLevel = q.TemaLevel\n"
                             "where p.ProgCode = ? and p.ProgLevel = ?\n"
                             "group by t.TemaCode, t.TemaLevel, t.TemaName, p.ProgCode, p.ProgLevel";
const char *const kDocSql =
    "select d.DocCode, d.DocLevel, d.DocName, td.TemaCode, td.TemaLevel, p.ProgCode, p.ProgLevel,\n"
    "  count(*) as qCnt\n"
    "from Programm p\n"
    "join TemaDoc td on td.TemaCode = ? and td.TemaLevel = ?\n"
    "join Doc d on d.DocCode = td.DocCode and d.DocLevel = td.DocLevel\n"
    "join Quest q on q.TemaCode = td.TemaCode and q.TemaLevel = td.TemaLevel\n"
    "  and q.DocCode = td.DocCode and q.DocLevel = td.DocLevel\n"
    "join QuestProg qp on qp.ProgCode = p.ProgCode and qp.ProgLevel = p.ProgLevel\n"
    "  and qp.SysQuestCode = q.SysQuestCode and qp.SysQuestLevel = q.SysQuestLevel\n"
    "where p.ProgCode = ? and p.ProgLevel = ?\n"
    "group by d.DocCode, d.DocLevel, d.DocName, td.TemaCode, td.TemaLevel, p.ProgCode, p.ProgLevel\n"
    "order by d.DocCode";
const char *const kQuestSql = "select * from Quest q\n"
                              "where q.TemaCode = ? and q.TemaLevel = ?\n"
                              "  and q.DocCode = ? and q.DocLevel = ?\n"
                              "  and exists (select 1 from QuestProg qp\n"
                              "    where qp.ProgCode = ? and qp.ProgLevel = ?\n"
                              "      and qp.SysQuestCode = q.SysQuestCode and qp.SysQuestLevel = q.SysQuestLevel)\n"
                              "order by q.RazdCode, q.GlavaCode, q.ParaCode, q.QuestCode";

// One step to the next question: within the document, else the next document, else the next theme.
bool moveNext(TfmLearnProg *f)
{
    if (f->dstProgQuest->currentRow() + 1 < f->dstProgQuest->recordCount()) {
        f->dstProgQuest->next();
        return true;
    }
    if (f->dstTemaDoc->currentRow() + 1 < f->dstTemaDoc->recordCount()) {
        f->dstTemaDoc->next();
        return true;
    }
    if (f->dstTema->currentRow() + 1 < f->dstTema->recordCount()) {
        f->dstTema->next();
        return true;
    }
    return false;
}

bench::RunResult layerRun()
{
    bench::RunResult r;
    dm->choice.CurProgCode = kProg;
    dm->choice.CurProgLevel = 1;
    QElapsedTimer t;
    t.start();
    auto *f = new TfmLearnProg(dm->IBTransaction1, dm->choice);
    const qint64 made = t.nsecsElapsed();
    f->show();
    QCoreApplication::processEvents();
    const qint64 shown = t.nsecsElapsed();
    auto visit = [&] {
        r.checksum += quint64(f->dstProgQuest->value(QStringLiteral("SYSQUESTCODE")).toInt());
        ++r.rows;
    };
    visit();
    for (int i = 0; i < size.moves && moveNext(f); ++i) {
        visit();
    }
    r.nanos = t.nsecsElapsed();
    if (qEnvironmentVariableIsSet("VELT_BENCH_STEPS"))
        std::fprintf(stderr, "made %.1f shown %.1f moves %.1f ms\n", made / 1e6, (shown - made) / 1e6,
                     (r.nanos - shown) / 1e6);
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return r;
}

struct Key {
    int code, level;
};

bench::RunResult bareRun(const QString &path, const QString &user)
{
    bench::RunResult r;
    bare::Status st;
    Firebird::IAttachment *att = bare::attach(st, path, user);
    Firebird::ITransaction *tra = bare::startTransaction(st, att);
    QElapsedTimer t;
    t.start();
    {
        bare::Statement prog(st, att, tra, kProgSql);
        bare::Statement tema(st, att, tra, kTemaSql);
        bare::Statement doc(st, att, tra, kDocSql);
        bare::Statement quest(st, att, tra, kQuestSql);
        unsigned len = 0;
        prog.setInt(0, kProg);
        prog.setInt(1, 1);
        prog.open(st, tra);
        while (prog.fetch(st))
            QString::fromLocal8Bit(prog.getText(2, &len), int(len));
        prog.closeCursor(st);

        tema.setInt(0, kProg);
        tema.setInt(1, 1);
        tema.open(st, tra);
        QList<Key> themes;
        while (tema.fetch(st)) {
            themes.append({tema.getInt(0), tema.getInt(1)});
            QString::fromLocal8Bit(tema.getText(2, &len), int(len));
        }
        tema.closeCursor(st);

        const int wanted = size.moves + 1;
        QByteArray text;
        for (const Key &th : themes) {
            if (r.rows >= wanted)
                break;
            doc.setInt(0, th.code);
            doc.setInt(1, th.level);
            doc.setInt(2, kProg);
            doc.setInt(3, 1);
            doc.open(st, tra);
            QList<Key> docs;
            while (doc.fetch(st)) {
                docs.append({doc.getInt(0), doc.getInt(1)});
                QString::fromLocal8Bit(doc.getText(2, &len), int(len));
            }
            doc.closeCursor(st);
            for (const Key &d : docs) {
                if (r.rows >= wanted)
                    break;
                quest.setInt(0, th.code);
                quest.setInt(1, th.level);
                quest.setInt(2, d.code);
                quest.setInt(3, d.level);
                quest.setInt(4, kProg);
                quest.setInt(5, 1);
                quest.open(st, tra);
                while (quest.fetch(st)) {
                    bare::readBlob(st, att, tra, quest.getQuad(11), text);
                    QString::fromLocal8Bit(text);
                    QString::fromLocal8Bit(quest.getText(12, &len), int(len));
                    if (r.rows < wanted) {
                        r.checksum += quint64(quest.getInt(0));
                        ++r.rows;
                    }
                }
                quest.closeCursor(st);
            }
        }
    }
    r.nanos = t.nsecsElapsed();
    tra->commit(&st);
    tra->release();
    bare::detach(st, att);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> program(argc, argv, "velt-bench-learning [--size tiny|mid|full] [--runs N]");
    if (!program.ok)
        return 2;
    bench::Settings &settings = program.settings;
    if (program.tiny)
        size = Size{3, 3, 20, 3, 10};
    else if (program.mid)
        size = Size{25, 10, 100, 10, 100};

    try {
        const bench::FreshBase base(DbKind::BTZ, QStringLiteral("learning.fdb"), 1);
        moduleState.FormSettingsFile = base.filePath(QStringLiteral("bench.cfg"));
        dm = new Tdm;
        base.connect(dm->DB_BTZ);
        const qint64 made = bench::timeNanos([&] { generate(*dm->DB_BTZ); });
        bench::print(QStringLiteral("generated %1 themes of %2 documents, %3 questions in %4 ms")
                         .arg(size.themes)
                         .arg(size.docs)
                         .arg(size.themes * size.docs * size.questions)
                         .arg(made / 1e6, 0, 'f', 1));

        // Throughputs are compared: at most 1.5 times the bare time is a ratio of at least 1 / 1.5.
        settings.goal = 1.0 / 1.5;
        bench::print(QStringLiteral("goal: ours in at most 1.5 times the bare time (throughput ratio >= 0.67)"));
        bench::Comparison walk;
        walk.name = QStringLiteral("study by program: opened to its first screen, then %1 moves").arg(size.moves);
        walk.rowsText = QStringLiteral("questions visited");
        walk.layer = [] { return layerRun(); };
        walk.bare = [&] { return bareRun(base.path, base.user()); };
        const bool same = bench::compare(walk, settings);

        dm->DB_BTZ->disconnect();
        delete dm.data();
        return same ? 0 : 1;
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
}
