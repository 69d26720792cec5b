// Opening the question editor on one theme-document pair of many questions (4 answers each)
// and moving through 100 of them with the question grid's navigator, against the bare queries
// of the same rows in the same run: the theme and document lists with their counts, the
// questions the grid read, and for every question visited its answers, statements and
// associations.
//
//   velt-bench-quest [--size tiny|full] [--runs N]
//
// full: 10,000 questions; tiny: 300 (a quick check that the benchmark still works). With
// VELT_BENCH_STEPS set, each editor run prints its construction, first show and moves apart.
#include "BenchMain.h"
#include "ContentBase.h"
#include "Harness.h"
#include "Synthetic.h"

#include "common/SharedState.h"
#include "content/Quest.h"
#include "content/dmMain.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "widgets/DataGrid.h"
#include "widgets/DataNavigator.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kMoves = 100;

// What the editor read: its questions (as many as the grid fetched) and, per question visited,
// the answers of the three answer lists.
struct Seen {
    int questions = 0;
};
Seen probe;

void addAnswers(Dataset *ds, bench::RunResult &r)
{
    for (int i = 0, n = ds->recordCount(); i < n; ++i) {
        r.checksum += quint64(ds->value(i, ds->fieldIndex(QStringLiteral("ANSCODE"))).toInt()) * 7
                      + quint64(ds->value(i, ds->fieldIndex(QStringLiteral("ANSTEXT"))).toString().size());
        ++r.rows;
    }
}

// With paintEachMove the window is painted after every move, as the user sees it; otherwise it
// is painted when opened and after the last move, so the figure is the editor's own work.
bench::RunResult editorRun(bool paintEachMove)
{
    bench::RunResult r;
    QElapsedTimer t;
    t.start();
    auto *form = new TfmQuest;
    const qint64 made = t.nsecsElapsed();
    form->show();
    QCoreApplication::processEvents();
    const qint64 shown = t.nsecsElapsed();
    DataNavigator *nav = form->ehQuestList->navigator();
    QList<int> visited;
    for (int k = 0; k <= kMoves; ++k) {
        if (k > 0)
            nav->click(DataNavigator::Next);
        if (paintEachMove || k == kMoves)
            QCoreApplication::processEvents();
        visited << form->dstQuest->value(QStringLiteral("SYSQUESTCODE")).toInt();
        addAnswers(form->dstAnswer, r);
        addAnswers(form->dstAnsStatement, r);
        addAnswers(form->dstAnsAssociative, r);
    }
    r.nanos = t.nsecsElapsed();
    if (qEnvironmentVariableIsSet("VELT_BENCH_STEPS"))
        std::fprintf(stderr, "made %.1f shown %.1f moves %.1f ms\n", made / 1e6, (shown - made) / 1e6, (r.nanos - shown) / 1e6);
    Dataset *q = form->dstQuest;
    probe.questions = q->rowCount();
    for (int i = 0; i < q->rowCount(); ++i)
        r.checksum += quint64(q->value(i, 0).toInt()) * 31;
    r.rows += q->rowCount() + form->dstTema->rowCount() + form->dstTemaDoc->rowCount();
    for (int code : visited)
        r.checksum += quint64(code);
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return r;
}

const char *const kTema =
    "select t.TemaCode, t.TemaName, t.TemaLevel, (select count(*) from Quest q where q.TemaCode = t.TemaCode"
    " and q.TemaLevel = t.TemaLevel) as qCnt from Tema t order by t.TemaLevel, t.TemaCode";
const char *const kTemaDoc =
    "select d.DocCode, d.DocName, d.DocFile, d.DocLevel, td.TemaCode, td.TemaLevel, (select count(*) from Quest q"
    " where q.TemaCode = td.TemaCode and q.TemaLevel = td.TemaLevel and q.DocCode = d.DocCode and q.DocLevel = d.DocLevel)"
    " as qCnt from Doc d join TemaDoc td on td.DocCode = d.DocCode and td.DocLevel = d.DocLevel"
    " where td.TemaCode = :TemaCode and td.TemaLevel = :TemaLevel order by d.DocCode, d.DocLevel";
const char *const kQuest =
    "select SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode,"
    " QuestCode, QuestType, QuestText, HelpFile, PictFile, PictComment from Quest where TemaCode = :TemaCode"
    " and DocCode = :DocCode and TemaLevel = :TemaLevel and DocLevel = :DocLevel"
    " order by RazdCode, GlavaCode, ParaCode, QuestCode";
const char *const kAnswers[] = {
    "select SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNumber, Prec from Answer"
    " where SysQuestCode = :SysQuestCode and SysQuestLevel = :SysQuestLevel order by SysQuestCode, AnsCode",
    "select SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNumber, Prec from Answer"
    " where SysQuestCode = :SysQuestCode and SysQuestLevel = :SysQuestLevel and AnsType = 1 order by SysQuestCode, AnsCode",
    "select SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNumber, Prec from Answer"
    " where SysQuestCode = :SysQuestCode and SysQuestLevel = :SysQuestLevel and AnsType = 2 order by SysQuestCode, AnsCode",
};

bench::RunResult bareRun(fb::Database &db)
{
    bench::RunResult r;
    fb::Transaction tr(&db);
    QElapsedTimer t;
    t.start();
    {
        fb::Query tema(&tr, QString::fromUtf8(kTema));
        tema.execute();
        while (tema.next())
            ++r.rows;
        fb::Query docs(&tr, QString::fromUtf8(kTemaDoc));
        docs.setParam(QStringLiteral("TemaCode"), 1);
        docs.setParam(QStringLiteral("TemaLevel"), bench::kLevel);
        docs.execute();
        while (docs.next())
            ++r.rows;
        fb::Query quests(&tr, QString::fromUtf8(kQuest));
        quests.setParam(QStringLiteral("TemaCode"), 1);
        quests.setParam(QStringLiteral("DocCode"), 1);
        quests.setParam(QStringLiteral("TemaLevel"), bench::kLevel);
        quests.setParam(QStringLiteral("DocLevel"), bench::kLevel);
        quests.execute();
        QList<int> codes;
        while (codes.size() < probe.questions && quests.next()) {
            codes << quests.value(QStringLiteral("SysQuestCode")).toInt();
            r.checksum += quint64(codes.last()) * 31;
        }
        quests.close();
        r.rows += codes.size();
        fb::Query answers[3] = {fb::Query(&tr, QString::fromUtf8(kAnswers[0])),
                                fb::Query(&tr, QString::fromUtf8(kAnswers[1])),
                                fb::Query(&tr, QString::fromUtf8(kAnswers[2]))};
        for (int k = 0; k <= kMoves && k < codes.size(); ++k) {
            r.checksum += quint64(codes.at(k));
            for (fb::Query &a : answers) {
                a.setParam(QStringLiteral("SysQuestCode"), codes.at(k));
                a.setParam(QStringLiteral("SysQuestLevel"), bench::kLevel);
                a.execute();
                while (a.next()) {
                    r.checksum += quint64(a.value(QStringLiteral("AnsCode")).toInt()) * 7
                                  + quint64(a.value(QStringLiteral("AnsText")).toString().size());
                    ++r.rows;
                }
                a.close();
            }
        }
    }
    r.nanos = t.nsecsElapsed();
    tr.commit();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> program(argc, argv, "velt-bench-quest [--size tiny|full] [--runs N]");
    if (!program.ok)
        return 2;
    int questions = 10000;
    bench::Settings &settings = program.settings;
    settings.goal = 1.5;
    if (program.tiny)
        questions = 300;

    try {
        const bench::FreshBase base(DbKind::BTZ, QStringLiteral("quest.fdb"), bench::kLevel, bench::Writes::Forced);
        bench::openContentBase(base, bench::kLevel);
        {
            bench::Sizes s;
            s.themes = 1;
            s.docs = 1;
            const bench::Skeleton sk = bench::skeletonFor(s);
            std::vector<bench::QuestRow> quests;
            std::vector<bench::AnswerRow> answers;
            bench::makeQuestions(sk, 1, questions, 4, 0, 0, bench::kSeed, &quests, &answers);
            const qint64 nanos = bench::timeNanos([&] {
                fb::Transaction tr(dm->DB_BTZ);
                bench::fillSkeleton(&tr, s, sk);
                bench::LayerWriter w(&tr);
                w.insertQuestions(quests);
                w.insertAnswers(answers);
                tr.commit();
            });
            bench::print(QStringLiteral("generated %1 questions with 4 answers each in one pair in %2 ms")
                             .arg(questions)
                             .arg(nanos / 1e6, 0, 'f', 1));
        }
        editorRun(false); // learns how many questions the grid reads

        bench::Comparison c;
        c.name = QStringLiteral("question editor: open on the pair, %1 moves").arg(kMoves);
        c.rowsText = QStringLiteral("rows read");
        c.layer = [] { return editorRun(false); };
        c.bare = [] { return bareRun(*dm->DB_BTZ); };
        // The harness compares rows per second: at most 1.5 times the bare time is a throughput
        // of at least 1 / 1.5 of the bare one.
        settings.goal = 1.0 / 1.5;
        bench::print(QStringLiteral("goal: the editor in at most 1.5 times the bare queries' time (throughput ratio >= 0.67)"));
        const bool same = bench::compare(c, settings);
        std::vector<qint64> painted;
        for (int k = 0; k < settings.runs; ++k)
            painted.push_back(editorRun(true).nanos);
        std::sort(painted.begin(), painted.end());
        bench::print(QStringLiteral("with the window painted after every move: median %1 ms")
                         .arg(painted[painted.size() / 2] / 1e6, 0, 'f', 1));
        bench::closeContentBase();
        return same ? 0 : 1;
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
}
