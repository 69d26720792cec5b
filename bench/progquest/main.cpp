// A program's question set on a theme of many questions: the whole theme added and removed again
// through the form, against what the form must do, through the client's object API in the same
// run: the insert-select of the theme's questions not yet in the program (or the template
// clean-up of the theme's documents and the delete), the commit, and the re-reads the form shows
// (the program's count, the theme's row, the theme's document list) in a read-only transaction,
// as the form's lists read. Then the switch to add mode against the same four list statements,
// and twenty add/remove cycles with the form open throughout, the first five and the last five
// side by side.
//
//   velt-bench-progquest [--size tiny|mid|full] [--runs N]
//
// full: one theme of 100 documents with 100 questions each (10,000); tiny: 5 documents of 4.
// The set-up's garbage is collected before every timed run (a count over the table), and the
// confirmation box is answered outside the timed part.
#include "Bare.h"
#include "BenchMain.h"
#include "ContentBase.h"
#include "Harness.h"
#include "Synthetic.h"

#include "common/frame/SharedState.h"
#include "content/dmMain.h"
#include "content/programs/ProgQuest.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

int docs = 100;
int perDoc = 100;
constexpr int kCycles = 20;

// Theme 1 of docs documents; program 1 empty.
void generate(fb::Database &db)
{
    fb::Transaction tr(&db);
    bench::ThemeGrid g(1, docs, perDoc, {QStringLiteral("П")});
    g.text = [](int) { return QStringLiteral("Вопрос"); };
    bench::fillThemeGrid(&tr, g);
    tr.commit();
}

void sql(const char *text)
{
    fb::Transaction tr(dm->DB_BTZ);
    fb::Query(&tr, QString::fromUtf8(text)).execute();
    tr.commit();
}

qint64 programRows()
{
    fb::Transaction tr(dm->DB_BTZ);
    fb::Query q(&tr, QStringLiteral("select count(*) from QuestProg"));
    q.execute();
    q.next();
    const qint64 n = q.value(0).toLongLong();
    tr.commit();
    return n;
}

// The set-up's deleted rows are collected by the count that goes over them, before the timed run.
void emptyProgram()
{
    sql("delete from QuestProg");
    programRows();
}

void fillProgram()
{
    sql("delete from QuestProg");
    sql("insert into QuestProg select 1, 1, SysQuestCode, SysQuestLevel from Quest");
    programRows();
}

// Answers the confirmation the bulk change asks with Yes, and starts timer then: the time the
// box is on the screen is not the change's.
void answerYes(QElapsedTimer *timer)
{
    QTimer::singleShot(0, [timer] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            box->button(QMessageBox::Yes)->click();
            timer->start();
        }
    });
}

TfmProgQuest *openSet(bool add)
{
    dm->choice.CurProgCode = 1;
    dm->choice.CurProgLevel = 1;
    dm->choice.EditMode = 1;
    auto *f = new TfmProgQuest(*dm, dm->choice);
    f->show();
    QCoreApplication::processEvents();
    if (add)
        f->rbAdd->click();
    return f;
}

void drop(TfmProgQuest *f)
{
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The whole theme added or removed through the form in its current mode; the nanoseconds from
// the confirmation answered to the lists read again.
qint64 clickTheme(TfmProgQuest *f, bool add)
{
    f->dstTema->locate(QStringLiteral("TEMACODE"), 1);
    f->setScope(3);
    QElapsedTimer t;
    answerYes(&t);
    add ? f->bAddClick() : f->bDelClick();
    if (!t.isValid())
        throw fb::ClientError(QStringLiteral("the form asked no confirmation"));
    return t.nsecsElapsed();
}

// What the re-read lists show: the program's count and the documents listed.
quint64 shown(qint64 programCount, qint64 docRows)
{
    return quint64(programCount) * 1000003u + quint64(docRows);
}

bench::RunResult layerRun(bool add)
{
    add ? emptyProgram() : fillProgram();
    TfmProgQuest *f = openSet(add);
    bench::RunResult r;
    r.nanos = clickTheme(f, add);
    r.checksum = shown(f->dstProg->value(QStringLiteral("QCNT")).toLongLong(), f->dstTemaDoc->recordCount());
    drop(f);
    r.rows = add ? programRows() : docs * perDoc - programRows();
    return r;
}

// The form's statements, positional. [0] remove mode, [1] add mode.
const char *const kProgRow[] = {
    "select p.ProgCode, p.ProgLevel, p.ProgNum, p.ProgName, (select count(*) from QuestProg qp where qp.ProgCode ="
    " p.ProgCode AND qp.ProgLevel = p.ProgLevel) as qCnt from Programm p where p.ProgCode = ? AND p.ProgLevel = ?"
    " ORDER BY p.ProgNum",
    "select p.ProgCode, p.ProgLevel, p.ProgNum, p.ProgName, (select count(*) from Quest) - (select count(*) from"
    " QuestProg qp where qp.ProgCode = p.ProgCode AND qp.ProgLevel = p.ProgLevel) as qCnt from Programm p"
    " where p.ProgCode = ? AND p.ProgLevel = ? ORDER BY p.ProgNum",
};

#define MEMBER(neg, prog, level)                                                                                       \
    " " neg "EXISTS (select * from QuestProg qp where qp.ProgCode = " prog " AND qp.ProgLevel = " level                \
    " AND qp.SysQuestCode = q.SysQuestCode AND qp.SysQuestLevel = q.SysQuestLevel)"
#define TEMA_LIST(neg)                                                                                                 \
    "select t.TemaCode, t.TemaLevel, t.TemaName, p.ProgCode, p.ProgLevel, count(*) as qCnt"                            \
    " from Tema t join Programm p on p.ProgCode = ? AND p.ProgLevel = ?"                                               \
    " join Quest q on q.TemaCode = t.TemaCode AND q.TemaLevel = t.TemaLevel"                                           \
    " where" MEMBER(                                                                                                   \
        neg, "p.ProgCode",                                                                                             \
        "p.ProgLevel") " group by t.TemaCode, t.TemaLevel, t.TemaName, p.ProgCode, p.ProgLevel order by t.TemaCode, t.TemaLevel"
// Parameters: theme, program, theme, program.
#define DOC_LIST(neg)                                                                                                           \
    "select d.DocCode, d.DocLevel, d.DocName, td.TemaCode, td.TemaLevel, p.ProgCode, p.ProgLevel, c.qCnt"                       \
    " from (select q.DocCode, q.DocLevel, count(*) as qCnt from Quest q"                                                        \
    "   where q.TemaCode = ? AND q.TemaLevel = ? AND" MEMBER(                                                                   \
        neg, "?",                                                                                                               \
        "?") " group by q.DocCode, q.DocLevel) c"                                                                               \
             " join TemaDoc td on td.TemaCode = ? AND td.TemaLevel = ? AND td.DocCode = c.DocCode AND td.DocLevel = c.DocLevel" \
             " join Doc d on d.DocCode = td.DocCode AND d.DocLevel = td.DocLevel"                                               \
             " join Programm p on p.ProgCode = ? AND p.ProgLevel = ?"                                                           \
             " order by d.DocCode, d.DocLevel"
// Parameters: theme, document, program.
#define QUEST_LIST(neg)                                                                                                  \
    "select q.SysQuestCode, q.SysQuestLevel, q.TemaCode, q.TemaLevel, q.DocCode, q.DocLevel, q.RazdCode,"                \
    " q.GlavaCode, q.ParaCode, q.QuestCode, q.QuestType, q.QuestText, q.HelpFile, q.PictFile, q.PictComment,"            \
    " q.PictBody from Quest q where q.TemaCode = ? AND q.TemaLevel = ? AND q.DocCode = ? AND q.DocLevel = ? AND" MEMBER( \
        neg, "?", "?") " ORDER BY q.RazdCode, q.GlavaCode, q.ParaCode, q.QuestCode"

const char *const kTemaList[] = {TEMA_LIST(""), TEMA_LIST("NOT ")};
const char *const kDocList[] = {DOC_LIST(""), DOC_LIST("NOT ")};
const char *const kQuestList[] = {QUEST_LIST(""), QUEST_LIST("NOT ")};
// Parameters: program, theme.
const char *const kTemaRow =
    "select t.TemaCode, t.TemaLevel, t.TemaName, p.ProgCode, p.ProgLevel from Tema t join Programm p on"
    " p.ProgCode = ? AND p.ProgLevel = ? where t.TemaCode = ? AND t.TemaLevel = ?";
const char *const kAddTheme =
    "insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) select p.ProgCode, p.ProgLevel,"
    " q.SysQuestCode, q.SysQuestLevel from Quest q join Programm p on p.ProgCode = ? AND p.ProgLevel = ?"
    " where q.TemaCode = ? AND q.TemaLevel = ? AND" MEMBER("NOT ", "p.ProgCode", "p.ProgLevel");
const char *const kRemoveTheme =
    "delete from QuestProg qp where qp.ProgCode = ? AND qp.ProgLevel = ? AND EXISTS (select * from Quest q where"
    " q.SysQuestCode = qp.SysQuestCode AND q.SysQuestLevel = qp.SysQuestLevel AND q.TemaCode = ? AND q.TemaLevel = ?)";
// The theme's documents and, for each, its pair out of the program's templates.
const char *const kThemeDocs =
    "select td.DocCode, td.DocLevel, d.DocName, td.TemaCode, td.TemaLevel from TemaDoc td join Doc d on"
    " d.DocCode = td.DocCode AND d.DocLevel = td.DocLevel where td.TemaCode = ? AND td.TemaLevel = ?"
    " order by td.DocCode, td.DocLevel";
const char *const kTaskListDel =
    "Delete from TaskList where DocCode = ? AND DocLevel = ? AND TemaCode = ? AND TemaLevel = ? AND TaskCode IN"
    " (Select ts.TaskCode from Task ts where ts.ProgCode = ? AND ts.ProgLevel = ?)";
#undef QUEST_LIST
#undef DOC_LIST
#undef TEMA_LIST
#undef MEMBER

void bind(bare::Statement &s, std::initializer_list<int> values)
{
    unsigned i = 0;
    for (int v : values)
        s.setInt(i++, v);
}

// The re-reads after a bulk change of theme 1, in the read-only transaction the form's lists read
// in: the program's row, the theme's row, its document list; what they show.
quint64 rereadBare(bare::Session &s, Firebird::ITransaction *reads, int m)
{
    std::unique_ptr<bare::Statement> prog(new bare::Statement(s.st, s.att, reads, kProgRow[m]));
    bind(*prog, {1, 1});
    prog->open(s.st, reads);
    qint64 programCount = 0;
    while (prog->fetch(s.st))
        programCount = prog->getInt(4);
    prog->closeCursor(s.st);
    std::unique_ptr<bare::Statement> tema(new bare::Statement(s.st, s.att, reads, kTemaRow));
    bind(*tema, {1, 1, 1, 1});
    tema->open(s.st, reads);
    while (tema->fetch(s.st)) {
    }
    tema->closeCursor(s.st);
    std::unique_ptr<bare::Statement> list(new bare::Statement(s.st, s.att, reads, kDocList[m]));
    bind(*list, {1, 1, 1, 1, 1, 1, 1, 1});
    list->open(s.st, reads);
    qint64 docRows = 0, themeCount = 0;
    while (list->fetch(s.st)) {
        ++docRows;
        themeCount += list->getInt(7);
    }
    list->closeCursor(s.st);
    return shown(programCount, docRows);
}

// The bare side of one bulk change, in transactions of its own on the session's attachment; with
// setUp the program is first emptied or filled and the garbage collected, as for the form.
bench::RunResult bareRun(bare::Session &s, bool add, bool setUp = true)
{
    if (setUp)
        add ? emptyProgram() : fillProgram();
    bench::RunResult r;
    s.start();
    QElapsedTimer t;
    t.start();
    Firebird::ITransaction *reads = bare::startReadTransaction(s.st, s.att);
    if (!add) {
        std::unique_ptr<bare::Statement> themeDocs(s.prepare(kThemeDocs));
        std::unique_ptr<bare::Statement> taskDel(s.prepare(kTaskListDel));
        bind(*themeDocs, {1, 1});
        themeDocs->open(s.st, s.tra);
        std::vector<std::pair<int, int>> pairs;
        while (themeDocs->fetch(s.st))
            pairs.emplace_back(themeDocs->getInt(0), themeDocs->getInt(1));
        themeDocs->closeCursor(s.st);
        for (const auto &[doc, level] : pairs) {
            bind(*taskDel, {doc, level, 1, 1, 1, 1});
            taskDel->execute(s.st, s.tra);
        }
    }
    {
        std::unique_ptr<bare::Statement> change(s.prepare(add ? kAddTheme : kRemoveTheme));
        bind(*change, {1, 1, 1, 1});
        change->execute(s.st, s.tra);
    }
    s.commit();
    r.checksum = rereadBare(s, reads, add ? 1 : 0);
    reads->commit(&s.st);
    s.st.check();
    r.nanos = t.nsecsElapsed();
    if (setUp)
        r.rows = add ? programRows() : docs * perDoc - programRows();
    return r;
}

bench::RunResult switchRun(TfmProgQuest *f)
{
    bench::RunResult r;
    QElapsedTimer t;
    t.start();
    f->rbAddClick();
    r.nanos = t.nsecsElapsed();
    r.rows = 1 + f->dstTema->recordCount() + f->dstTemaDoc->recordCount() + f->dstProgQuest->recordCount();
    r.checksum = quint64(f->dstProgQuest->value(QStringLiteral("SYSQUESTCODE")).toInt());
    f->rbDelClick();
    return r;
}

// The add-mode lists on a program holding every other document, in the form's order: the
// program's row, the themes, the documents of the first theme and the questions (their texts
// read, as the form reads text blobs) of the first document listed.
bench::RunResult bareSwitchRun(bare::Session &s)
{
    bench::RunResult r;
    s.start();
    QElapsedTimer t;
    t.start();
    auto readAll = [&](bare::Statement &st, const std::function<void()> &each) {
        st.open(s.st, s.tra);
        while (st.fetch(s.st)) {
            ++r.rows;
            each();
        }
        st.closeCursor(s.st);
    };
    std::unique_ptr<bare::Statement> prog(s.prepare(kProgRow[1]));
    bind(*prog, {1, 1});
    readAll(*prog, [] {});
    std::unique_ptr<bare::Statement> temas(s.prepare(kTemaList[1]));
    bind(*temas, {1, 1});
    readAll(*temas, [] {});
    std::unique_ptr<bare::Statement> docList(s.prepare(kDocList[1]));
    bind(*docList, {1, 1, 1, 1, 1, 1, 1, 1});
    int firstDoc = 0;
    readAll(*docList, [&] {
        if (!firstDoc)
            firstDoc = docList->getInt(0);
    });
    std::unique_ptr<bare::Statement> quests(s.prepare(kQuestList[1]));
    bind(*quests, {1, 1, firstDoc, 1, 1, 1});
    bool first = true;
    readAll(*quests, [&] {
        if (first)
            r.checksum = quint64(quests->getInt(0));
        first = false;
        s.readText(*quests, 11);
    });
    r.nanos = t.nsecsElapsed();
    s.commit();
    return r;
}

double ms(qint64 nanos)
{
    return nanos / 1e6;
}

// Twenty add/remove cycles of the whole theme with one form open throughout, each followed by the
// same cycle of the bare side (no set-up between: each side meets the garbage the other left). A
// first cycle of both, untimed, leaves the garbage every timed one meets; without it the form's
// first cycle alone would run on a base just collected.
void cycles(bare::Session &s)
{
    emptyProgram();
    TfmProgQuest *f = openSet(true);
    std::vector<double> form, bare; // ms
    for (int k = -1; k < kCycles; ++k) {
        if (f->rbAdd->isEnabled())
            f->rbAddClick();
        qint64 n = clickTheme(f, true);
        f->rbDelClick();
        n += clickTheme(f, false);
        const qint64 b = bareRun(s, true, false).nanos + bareRun(s, false, false).nanos;
        if (k < 0)
            continue;
        form.push_back(ms(n));
        bare.push_back(ms(b));
    }
    drop(f);
    const qint64 left = programRows();
    bench::print(QStringLiteral("question set: %1 add/remove cycles of the whole theme, the form open throughout%2")
                     .arg(kCycles)
                     .arg(left ? QStringLiteral("  MISMATCH: %1 rows left in the program").arg(left) : QString()));
    // One cycle alone varies by a third with where the engine's own collector stands; the median of
    // five at each end shows whether the cycles slow down.
    const int k = kCycles / 4;
    const auto first = [&](const std::vector<double> &v) { return bench::median({v.begin(), v.begin() + k}); };
    const auto last = [&](const std::vector<double> &v) { return bench::median({v.end() - k, v.end()}); };
    const double formRatio = last(form) / qMax(1e-6, first(form));
    const double bareRatio = last(bare) / qMax(1e-6, first(bare));
    bench::print(QStringLiteral("  cycles 1-%1, median   form %2 ms  bare %3 ms")
                     .arg(k)
                     .arg(first(form), 0, 'f', 1)
                     .arg(first(bare), 0, 'f', 1));
    bench::print(QStringLiteral("  cycles %1-%2, median  form %3 ms  bare %4 ms")
                     .arg(kCycles - k + 1)
                     .arg(kCycles)
                     .arg(last(form), 0, 'f', 1)
                     .arg(last(bare), 0, 'f', 1));
    bench::print(QStringLiteral("  last / first: form %1  bare %2  (goal <= 1.20)%3")
                     .arg(formRatio, 0, 'f', 2)
                     .arg(bareRatio, 0, 'f', 2)
                     .arg(formRatio <= 1.2 ? QString() : QStringLiteral("  ABOVE GOAL")));
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> program(argc, argv, "velt-bench-progquest [--size tiny|mid|full] [--runs N]");
    if (!program.ok)
        return 2;
    bench::Settings &settings = program.settings;
    if (program.tiny) {
        docs = 5;
        perDoc = 4;
    } else if (program.mid) {
        docs = 25;
    }

    try {
        const bench::FreshBase base(DbKind::BTZ, QStringLiteral("progquest.fdb"), 1);
        bench::openContentBase(base, 1);
        generate(*dm->DB_BTZ);
        bare::Session session(base.path, base.user(), false);
        bench::print(QStringLiteral("one theme of %1 documents, %2 questions").arg(docs).arg(docs * perDoc));

        settings.goal = 1.0 / 1.2;
        bench::print(
            QStringLiteral("goal: add and remove in at most 1.2 times the bare time (throughput ratio >= 0.83)"));
        bench::Comparison add;
        add.name = QStringLiteral("question set: add a whole theme");
        add.rowsText = QStringLiteral("QuestProg rows");
        add.layer = [] { return layerRun(true); };
        add.bare = [&] { return bareRun(session, true); };
        const bool addSame = bench::compare(add, settings);

        bench::Comparison del;
        del.name = QStringLiteral("question set: remove a whole theme");
        del.rowsText = QStringLiteral("QuestProg rows");
        del.layer = [] { return layerRun(false); };
        del.bare = [&] { return bareRun(session, false); };
        const bool delSame = bench::compare(del, settings);

        // Every other document in the program, so both modes list something.
        emptyProgram();
        sql("insert into QuestProg select 1, 1, SysQuestCode, SysQuestLevel from Quest where mod(DocCode, 2) = 1");
        programRows();
        settings.goal = 1.0 / 1.3;
        bench::print(QStringLiteral("goal: mode switch in at most 1.3 times the bare time (throughput ratio >= 0.77)"));
        TfmProgQuest *f = openSet(false);
        bench::Comparison sw;
        sw.name = QStringLiteral("question set: switch to add mode");
        sw.rowsText = QStringLiteral("list rows");
        sw.runsFactor = 5;
        sw.layer = [f] { return switchRun(f); };
        sw.bare = [&] { return bareSwitchRun(session); };
        const bool swSame = bench::compare(sw, settings);
        drop(f);

        cycles(session);

        bench::closeContentBase();
        return addSame && delSame && swSame ? 0 : 1;
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
}
