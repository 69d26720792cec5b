// Opening the question editor on one theme-document pair of many questions (4 answers each)
// and moving through 100 of them, in three lines, each against a floor doing the same work in
// the same run:
//  - the editor's lists alone: its datasets with the same statements and links, opened and moved
//    through without the form, against the same queries through the object API (goal >= 0.8);
//  - the whole form, moved with the question grid's navigator, against a bare Qt form that shows
//    the same grids filled by the same queries (goal >= 0.67);
//  - for information, the whole form against the queries alone.
// The rows: the theme and document lists with their counts, the questions read, and for every
// question visited its answers, statements and associations.
//
//   velt-bench-quest [--size tiny|mid|full] [--runs N]
//
// full: 10,000 questions; mid: 2,500; tiny: 300 (a quick check that the benchmark still works). With
// VELT_BENCH_STEPS set, each editor run prints its construction, first show and moves apart.
#include "Bare.h"
#include "BenchMain.h"
#include "ContentBase.h"
#include "EditorSql.h"
#include "Harness.h"
#include "Synthetic.h"

#include "common/frame/SharedState.h"
#include "content/dmMain.h"
#include "content/quest/Quest.h"
#include "data/Dataset.h"
#include "data/NamedDataset.h"
#include "fb/Database.h"
#include "fb/Transaction.h"
#include "widgets/DataGrid.h"
#include "widgets/DataNavigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <ibase.h>
#include <memory>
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
    auto *form = new TfmQuest(*dm, dm->choice);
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
        std::fprintf(stderr, "made %.1f shown %.1f moves %.1f ms\n", made / 1e6, (shown - made) / 1e6,
                     (r.nanos - shown) / 1e6);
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

// The editor's statements, read from a form once: the lists' line runs the same texts.
struct ListSql {
    QString tema, temaDoc, quest, answers[3];
};
ListSql listSql;

// What the lists' line read: its questions.
Seen listProbe;

// The editor's lists without the form: the same datasets (transactions, links, deferred
// pictures) opened and moved through 100 questions; every question read gives its text, as the
// floor reads it.
bench::RunResult listsRun()
{
    bench::RunResult r;
    QElapsedTimer t;
    t.start();
    {
        QObject owner;
        Dataset *tema = namedDataset("dstTema", dm->IBTransaction1, &owner);
        tema->setSelectSql(listSql.tema);
        tema->setReadOnly(true);
        Dataset *temaDoc = namedDataset("dstTemaDoc", dm->IBTransaction1, &owner);
        temaDoc->setSelectSql(listSql.temaDoc);
        temaDoc->setReadOnly(true);
        temaDoc->setMaster(tema);
        Dataset *quest = namedDataset("dstQuest", dm->IBTransaction5, &owner);
        quest->setSelectSql(listSql.quest);
        quest->setDeferBlobs(true);
        quest->setMaster(temaDoc);
        Dataset *answers[3];
        for (int i = 0; i < 3; ++i) {
            answers[i] = namedDataset("dstAnswer", dm->IBTransaction5, &owner);
            answers[i]->setSelectSql(listSql.answers[i]);
            answers[i]->setMaster(quest);
        }
        tema->open();
        temaDoc->open();
        quest->open();
        for (Dataset *a : answers)
            a->open();
        QList<int> visited;
        for (int k = 0; k <= kMoves; ++k) {
            if (k > 0)
                quest->next();
            visited << quest->value(QStringLiteral("SYSQUESTCODE")).toInt();
            for (Dataset *a : answers)
                addAnswers(a, r);
        }
        const int text = quest->fieldIndex(QStringLiteral("QUESTTEXT"));
        const int help = quest->fieldIndex(QStringLiteral("HELPFILE"));
        for (int i = 0; i < quest->rowCount(); ++i) {
            quest->value(i, text).toString();
            quest->value(i, help).toString();
        }
        r.nanos = t.nsecsElapsed();
        listProbe.questions = quest->rowCount();
        for (int i = 0; i < quest->rowCount(); ++i)
            r.checksum += quint64(quest->value(i, 0).toInt()) * 31;
        r.rows += quest->rowCount() + tema->rowCount() + temaDoc->rowCount();
        for (int code : visited)
            r.checksum += quint64(code);
    }
    return r;
}

const char *const kTema =
    "select t.TemaCode, t.TemaName, t.TemaLevel, (select count(*) from Quest q where q.TemaCode = t.TemaCode"
    " and q.TemaLevel = t.TemaLevel) as qCnt from Tema t order by t.TemaLevel, t.TemaCode";
// Parameters: theme.
const char *const kTemaDoc =
    "select d.DocCode, d.DocName, d.DocFile, d.DocLevel, td.TemaCode, td.TemaLevel, (select count(*) from Quest q"
    " where q.TemaCode = td.TemaCode and q.TemaLevel = td.TemaLevel and q.DocCode = d.DocCode and q.DocLevel = d.DocLevel)"
    " as qCnt from Doc d join TemaDoc td on td.DocCode = d.DocCode and td.DocLevel = d.DocLevel"
    " where td.TemaCode = ? and td.TemaLevel = ? order by d.DocCode, d.DocLevel";
// Parameters: TemaCode, DocCode, TemaLevel, DocLevel.
const char *const kQuest =
    "select SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode,"
    " QuestCode, QuestType, QuestText, HelpFile, PictFile, PictComment from Quest where TemaCode = ?"
    " and DocCode = ? and TemaLevel = ? and DocLevel = ?"
    " order by RazdCode, GlavaCode, ParaCode, QuestCode";

// The same rows through the object API: every row's text blobs read, as the editor's lists read
// theirs.
bench::RunResult bareRun(bare::Session &s, const Seen &seen)
{
    bench::RunResult r;
    s.start();
    QElapsedTimer t;
    t.start();
    {
        bare::Statement tema(s.st, s.att, s.tra, kTema);
        tema.open(s.st, s.tra);
        while (tema.fetch(s.st)) {
            tema.getString(1);
            ++r.rows;
        }
        tema.closeCursor(s.st);
        bare::Statement docs(s.st, s.att, s.tra, kTemaDoc);
        docs.setInt(0, 1);
        docs.setInt(1, bench::kLevel);
        docs.open(s.st, s.tra);
        while (docs.fetch(s.st)) {
            docs.getString(1);
            ++r.rows;
        }
        docs.closeCursor(s.st);
        bare::Statement quests(s.st, s.att, s.tra, kQuest);
        quests.setInt(0, 1);
        quests.setInt(1, 1);
        quests.setInt(2, bench::kLevel);
        quests.setInt(3, bench::kLevel);
        quests.open(s.st, s.tra);
        QList<int> codes;
        while (codes.size() < seen.questions && quests.fetch(s.st)) {
            codes << quests.getInt(0);
            s.readText(quests, 11);
            quests.getString(12);
            r.checksum += quint64(codes.last()) * 31;
        }
        quests.closeCursor(s.st);
        r.rows += codes.size();
        std::unique_ptr<bare::Statement> answers[3];
        for (int i = 0; i < 3; ++i)
            answers[i].reset(s.prepare(bench::kAnswerLists[i]));
        for (int k = 0; k <= kMoves && k < codes.size(); ++k) {
            r.checksum += quint64(codes.at(k));
            for (auto &a : answers) {
                a->setInt(0, codes.at(k));
                a->setInt(1, bench::kLevel);
                a->open(s.st, s.tra);
                while (a->fetch(s.st)) {
                    r.checksum += quint64(a->getInt(2)) * 7 + quint64(s.readText(*a, 3).size());
                    ++r.rows;
                }
                a->closeCursor(s.st);
            }
        }
    }
    r.nanos = t.nsecsElapsed();
    s.commit();
    return r;
}

// Rows of a bare statement into a table, every column as text; blob columns (their numbers in
// blobs) read whole.
int fill(bare::Session &s, bare::Statement &q, QTableWidget *table, int limit, const QList<unsigned> &blobs,
         const std::function<void(const bare::Statement &)> &each = {})
{
    table->setRowCount(0);
    const int columns = int(q.outCount());
    table->setColumnCount(columns);
    int row = 0;
    while (row < limit && q.fetch(s.st)) {
        table->insertRow(row);
        for (int c = 0; c < columns; ++c) {
            QString text;
            if (blobs.contains(unsigned(c)))
                text = s.readText(q, unsigned(c));
            else if (q.isNull(unsigned(c)))
                text = QString();
            else if (q.outType(unsigned(c)) == SQL_VARYING || q.outType(unsigned(c)) == SQL_TEXT)
                text = q.getString(unsigned(c));
            else if (q.outType(unsigned(c)) == SQL_DOUBLE)
                text = QString::number(q.getDouble(unsigned(c)));
            else
                text = QString::number(q.getInt(unsigned(c)));
            table->setItem(row, c, new QTableWidgetItem(text));
        }
        if (each)
            each(q);
        ++row;
    }
    q.closeCursor(s.st);
    return row;
}

// The bare Qt form: the editor's six grids in splitters, filled by the same queries through the
// object API, the answer grids filled again for each of the 100 questions visited; painted when
// shown and after the last move, as the editor's line is.
bench::RunResult twinRun(bare::Session &s)
{
    bench::RunResult r;
    s.start();
    QElapsedTimer t;
    t.start();
    {
        auto *form = new QWidget;
        form->setWindowTitle(QStringLiteral("Редактирование тестовых заданий"));
        form->setMinimumSize(800, 600);
        form->resize(1024, 768);
        auto *temas = new QTableWidget;
        auto *docs = new QTableWidget;
        auto *quests = new QTableWidget;
        QTableWidget *answerGrids[3] = {new QTableWidget, new QTableWidget, new QTableWidget};
        auto *top = new QSplitter(Qt::Horizontal);
        top->addWidget(temas);
        top->addWidget(docs);
        auto *bottom = new QSplitter(Qt::Horizontal);
        for (QTableWidget *g : answerGrids)
            bottom->addWidget(g);
        auto *all = new QSplitter(Qt::Vertical);
        all->addWidget(top);
        all->addWidget(quests);
        all->addWidget(bottom);
        auto *layout = new QVBoxLayout(form);
        layout->addWidget(all);

        bare::Statement tema(s.st, s.att, s.tra, kTema);
        tema.open(s.st, s.tra);
        r.rows += fill(s, tema, temas, INT_MAX, {});
        bare::Statement temaDoc(s.st, s.att, s.tra, kTemaDoc);
        temaDoc.setInt(0, 1);
        temaDoc.setInt(1, bench::kLevel);
        temaDoc.open(s.st, s.tra);
        r.rows += fill(s, temaDoc, docs, INT_MAX, {});
        bare::Statement quest(s.st, s.att, s.tra, kQuest);
        quest.setInt(0, 1);
        quest.setInt(1, 1);
        quest.setInt(2, bench::kLevel);
        quest.setInt(3, bench::kLevel);
        quest.open(s.st, s.tra);
        QList<int> codes;
        r.rows += fill(s, quest, quests, probe.questions, {11}, [&](const bare::Statement &q) {
            codes << q.getInt(0);
            r.checksum += quint64(codes.last()) * 31;
        });
        std::unique_ptr<bare::Statement> answers[3];
        for (int i = 0; i < 3; ++i)
            answers[i].reset(s.prepare(bench::kAnswerLists[i]));
        form->show();
        QCoreApplication::processEvents();
        for (int k = 0; k <= kMoves && k < codes.size(); ++k) {
            quests->setCurrentCell(k, 0);
            r.checksum += quint64(codes.at(k));
            for (int i = 0; i < 3; ++i) {
                answers[i]->setInt(0, codes.at(k));
                answers[i]->setInt(1, bench::kLevel);
                answers[i]->open(s.st, s.tra);
                r.rows += fill(s, *answers[i], answerGrids[i], INT_MAX, {3}, [&](const bare::Statement &a) {
                    r.checksum += quint64(a.getInt(2)) * 7
                                  + quint64(answerGrids[i]->item(answerGrids[i]->rowCount() - 1, 3)->text().size());
                });
            }
            if (k == kMoves)
                QCoreApplication::processEvents();
        }
        r.nanos = t.nsecsElapsed();
        delete form;
    }
    s.commit();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> program(argc, argv, "velt-bench-quest [--size tiny|mid|full] [--runs N]");
    if (!program.ok)
        return 2;
    int questions = 10000;
    bench::Settings &settings = program.settings;
    settings.goal = 1.5;
    if (program.tiny)
        questions = 300;
    else if (program.mid)
        questions = 2500;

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
        {
            // Learns how many questions the grid reads, and the editor's statements.
            auto *form = new TfmQuest(*dm, dm->choice);
            listSql = {form->dstTema->selectSql(),
                       form->dstTemaDoc->selectSql(),
                       form->dstQuest->selectSql(),
                       {form->dstAnswer->selectSql(), form->dstAnsStatement->selectSql(),
                        form->dstAnsAssociative->selectSql()}};
            delete form;
        }
        editorRun(false);
        listsRun();
        bare::Session session(base.path, base.user(), false);

        // The harness compares rows per second: at most 1.25 times the bare time is a throughput
        // of at least 0.8 of the bare one.
        bench::Comparison lists;
        lists.name = QStringLiteral("question editor, lists alone: open on the pair, %1 moves").arg(kMoves);
        lists.rowsText = QStringLiteral("rows read (goal: at least 0.8 of the same queries through the object API)");
        lists.layer = [] { return listsRun(); };
        lists.bare = [&session] { return bareRun(session, listProbe); };
        settings.goal = 0.8;
        bool same = bench::compare(lists, settings);

        bench::Comparison form;
        form.name = QStringLiteral("question editor, whole form: open on the pair, %1 moves").arg(kMoves);
        form.rowsText = QStringLiteral("rows read (goal: at least 0.67 of a bare Qt form showing the same grids "
                                       "filled by the same queries)");
        form.layer = [] { return editorRun(false); };
        form.bare = [&session] { return twinRun(session); };
        settings.goal = 1.0 / 1.5;
        same = bench::compare(form, settings) && same;

        bench::Comparison c;
        c.name = QStringLiteral("question editor, whole form against the queries alone: open on the pair, %1 moves")
                     .arg(kMoves);
        c.rowsText = QStringLiteral("rows read");
        c.layer = [] { return editorRun(false); };
        c.bare = [&session] { return bareRun(session, probe); };
        c.informational = true;
        same = bench::compare(c, settings) && same;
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
