// The question editor's text import and its question search, each against the bare client work
// of the same result in the same run:
// - importing a text of questions with four answers each into one theme-document pair (parsing,
//   numbering, inserting and committing through the import's writer, then reading the editor's
//   lists again through datasets over its statements, without the form)
//   against the same work through the client's object API: the place's numbers read, the rows
//   inserted in one transaction, then the counts of the theme and the pair and the pair's
//   questions read again up to the last one imported, with the answers of the first and the last
//   question, as the editor shows them; on a base without forced writes (and again, for
//   information, with them: both sides then wait for the disk);
// - a text search over every question of the base through the editor's search bar, built alone
//   (the result set and the three lists moved to the first hit), against the same search
//   statement through the object API.
//
//   velt-bench-questimport [--size tiny|mid|full] [--runs N]
//
// full: 10,000 questions imported, a base of 100,000 searched; tiny: 300 and 2,000.
#include "Bare.h"
#include "BenchMain.h"
#include "ContentBase.h"
#include "EditorSql.h"
#include "Harness.h"
#include "Synthetic.h"

#include "common/frame/SharedState.h"
#include "content/dmMain.h"
#include "content/import/QuestImportWriter.h"
#include "content/import/QuestText.h"
#include "content/quest/QuestListSql.h"
#include "content/quest/QuestSearch.h"
#include "data/Dataset.h"
#include "data/NamedDataset.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>

#include <initializer_list>
#include <memory>

#include <ibase.h>

namespace {

const QString Token = QStringLiteral("искомое");

// questions with 4 choice answers each, over 100 sections and chapters.
QString importText(int questions)
{
    QString text = QStringLiteral("Раздел;Глава;Параграф;Тип;Текст;;;Ссылка\n");
    for (int i = 0; i < questions; ++i) {
        text += QStringLiteral("%1;%2;1;1;\"Вопрос %3; с точкой с запятой\";;;docs/d%1.htm#p%2\n")
                    .arg(i % 10 + 1)
                    .arg(i / 10 % 10 + 1)
                    .arg(i);
        for (int a = 0; a < 4; ++a)
            text += QStringLiteral(";;;;Ответ %1 на вопрос %2;%3\n").arg(a + 1).arg(i).arg(a == 0 ? 1 : 0);
    }
    return text;
}

int scalar(fb::Database &db, const QString &sql)
{
    fb::Transaction tr(&db);
    fb::Query q(&tr, sql);
    q.execute();
    const int v = q.next() ? q.value(0).toInt() : 0;
    q.close();
    tr.commit();
    return v;
}

// What an import stored past mark, so both sides can be seen to have written the same; then
// removes it and collects the garbage (outside the timed part) for the next run.
void takeBack(fb::Database &db, int mark, bench::RunResult &r)
{
    fb::Transaction tr(&db);
    {
        const QString past = QString::number(mark);
        fb::Query q(
            &tr, QStringLiteral("select count(*), sum(QuestCode * 7 + RazdCode * 3 + GlavaCode),"
                                " sum(char_length(QuestText) + char_length(HelpFile)) from Quest where SysQuestCode > ")
                     + past);
        q.execute();
        q.next();
        r.rows = q.value(0).toLongLong();
        r.checksum = quint64(q.value(1).toLongLong()) + quint64(q.value(2).toLongLong());
        q.close();
        fb::Query a(&tr, QStringLiteral("select count(*), sum(AnsCode * 5 + Correct + char_length(AnsText)) from Answer"
                                        " where SysQuestCode > ")
                             + past);
        a.execute();
        a.next();
        r.rows += a.value(0).toLongLong();
        r.checksum += quint64(a.value(1).toLongLong()) * 13;
        a.close();
        fb::Query del(&tr, QStringLiteral("delete from Quest where SysQuestCode > ") + past);
        del.execute();
    }
    tr.commit();
    // The deleted rows collected before the next timed run, which would meet them otherwise.
    scalar(db, QStringLiteral("select count(*) from Quest"));
    scalar(db, QStringLiteral("select count(*) from Answer"));
}

// The editor's lists without the form: the same statements, transactions and links, standing on
// the import's pair (the first theme and its first document).
struct EditorLists {
    QObject owner;
    Dataset *tema = nullptr;
    Dataset *temaDoc = nullptr;
    Dataset *quest = nullptr;
    Dataset *answers[3] = {};

    EditorLists()
    {
        tema = namedDataset("dstTema", dm->IBTransaction1, &owner);
        tema->setSelectSql(questsql::Tema);
        tema->setRefreshSql(questsql::TemaRefresh);
        tema->setKeyFields({QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL")});
        tema->setReadOnly(true);
        temaDoc = namedDataset("dstTemaDoc", dm->IBTransaction1, &owner);
        temaDoc->setSelectSql(questsql::TemaDoc);
        temaDoc->setRefreshSql(questsql::TemaDocRefresh);
        temaDoc->setKeyFields({QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")});
        temaDoc->setReadOnly(true);
        temaDoc->setMaster(tema);
        quest = namedDataset("dstQuest", dm->IBTransaction5, &owner);
        quest->setSelectSql(questsql::Quest);
        quest->setKeyFields({QStringLiteral("SYSQUESTCODE"), QStringLiteral("SYSQUESTLEVEL")});
        quest->setDeferBlobs(true);
        quest->setMaster(temaDoc);
        const QString *answerSql[] = {&questsql::Answer, &questsql::Statement, &questsql::Associative};
        for (int i = 0; i < 3; ++i) {
            answers[i] = namedDataset("dstAnswer", dm->IBTransaction5, &owner);
            answers[i]->setSelectSql(*answerSql[i]);
            answers[i]->setMaster(quest);
        }
        for (Dataset *ds : {tema, temaDoc, quest, answers[0], answers[1], answers[2]})
            ds->open();
    }
    QVariantList pair() const
    {
        return {temaDoc->value(QStringLiteral("TEMACODE")), temaDoc->value(QStringLiteral("TEMALEVEL")),
                temaDoc->value(QStringLiteral("DOCCODE")), temaDoc->value(QStringLiteral("DOCLEVEL"))};
    }
    // As the editor after an import: the counts of the theme and the pair read again, its lists on
    // the import's transaction opened again and moved to the last question imported.
    void reopen(const QVariantList &pairKey, const QVariant &lastSys)
    {
        if (tema->hasCurrentRow())
            tema->refreshRecord();
        if (temaDoc->locate(QStringLiteral("TEMACODE;TEMALEVEL;DOCCODE;DOCLEVEL"), pairKey))
            temaDoc->refreshRecord();
        for (Dataset *ds : {quest, answers[0], answers[1], answers[2]})
            if (!ds->isActive())
                ds->open();
        if (!lastSys.isNull())
            quest->locate(QStringLiteral("SYSQUESTCODE;SYSQUESTLEVEL"), QVariantList{lastSys, moduleState.CurLevel});
    }
    // The search bar's move to a hit, as the editor makes it.
    bool locate(Dataset &found)
    {
        auto key = [&found](const char *code, const char *level) {
            return QVariantList{found.value(QString::fromLatin1(code)), found.value(QString::fromLatin1(level))};
        };
        tema->locate(QStringLiteral("TEMACODE;TEMALEVEL"), key("TEMACODE", "TEMALEVEL"));
        temaDoc->locate(QStringLiteral("DOCCODE;DOCLEVEL"), key("DOCCODE", "DOCLEVEL"));
        return quest->isActive()
               && quest->locate(QStringLiteral("SYSQUESTCODE;SYSQUESTLEVEL"), key("SYSQUESTCODE", "SYSQUESTLEVEL"));
    }
};

bench::RunResult importLayer(EditorLists &lists, QuestImportWriter &writer, const QString &text)
{
    bench::RunResult r;
    fb::Database &db = *dm->DB_BTZ;
    const int mark = scalar(db, QStringLiteral("select max(SysQuestCode) from Quest"));
    QElapsedTimer t;
    t.start();
    const questtext::Result parsed = questtext::parse(questtext::splitLines(text));
    if (!parsed.ok())
        throw fb::ClientError(QStringLiteral("the import failed: ") + parsed.error.message());
    const QVariantList pair = lists.pair();
    const QuestImportWriter::Outcome written = writer.write(pair, moduleState.CurLevel, parsed.questions);
    if (!written.ok)
        throw fb::ClientError(QStringLiteral("the import failed: ") + written.message);
    lists.reopen(pair, written.lastSys);
    r.nanos = t.nsecsElapsed();
    takeBack(db, mark, r);
    return r;
}

const char *const kQuestInsert =
    "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,"
    " ParaCode, QuestCode, QuestType, QuestText, HelpFile) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char *const kAnswerInsert =
    "insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (?, ?, ?, ?, ?)";
// The editor's statements around an import. Parameters: TemaCode, DocCode.
const char *const kCodeList = "select RazdCode, GlavaCode, ParaCode, max(QuestCode) as mQCode from Quest"
                              " where TemaCode = ? and DocCode = ? group by RazdCode, GlavaCode, ParaCode";
// Parameters: TemaCode, TemaLevel.
const char *const kTemaRefresh =
    "select t.TemaCode, t.TemaName, t.TemaLevel,"
    " (select count(*) from Quest q where q.TemaCode = t.TemaCode and q.TemaLevel = t.TemaLevel) as qCnt"
    " from Tema t where t.TemaCode = ? and t.TemaLevel = ?";
// Parameters: TemaCode, TemaLevel, DocCode, DocLevel.
const char *const kTemaDocRefresh =
    "select d.DocCode, d.DocName, d.DocFile, d.DocLevel, td.TemaCode, td.TemaLevel,"
    " (select count(*) from Quest q where q.TemaCode = td.TemaCode and q.TemaLevel = td.TemaLevel"
    "   and q.DocCode = d.DocCode and q.DocLevel = d.DocLevel) as qCnt"
    " from Doc d join TemaDoc td on td.DocCode = d.DocCode and td.DocLevel = d.DocLevel"
    " where td.TemaCode = ? and td.TemaLevel = ? and d.DocCode = ? and d.DocLevel = ?";
// Parameters: TemaCode, DocCode, TemaLevel, DocLevel. The picture (the last column) stays unread.
const char *const kQuestList =
    "select SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode,"
    " QuestCode, QuestType, QuestText, HelpFile, PictFile, PictComment, PictBody from Quest"
    " where TemaCode = ? and DocCode = ? and TemaLevel = ? and DocLevel = ?"
    " order by RazdCode, GlavaCode, ParaCode, QuestCode";

// Reads the first columns of the current row: texts as text, blobs as text.
void readColumns(bare::Session &s, const bare::Statement &q, unsigned columns)
{
    for (unsigned i = 0; i < columns; ++i) {
        if (q.outType(i) == SQL_BLOB)
            s.readText(q, i);
        else if (q.outType(i) == SQL_VARYING || q.outType(i) == SQL_TEXT)
            q.getString(i);
    }
}

void setInts(bare::Statement &q, std::initializer_list<int> values)
{
    unsigned i = 0;
    for (const int v : values)
        q.setInt(i++, v);
}

void readAll(bare::Session &s, bare::Statement &q)
{
    while (q.fetch(s.st))
        readColumns(s, q, q.outCount());
    q.closeCursor(s.st);
}

// The editor after an import: the theme's and the pair's counts, the pair's questions up to the
// last one imported, and the answers of the first question and of that one.
void reopenBare(bare::Session &s, const QVariantList &pair, int lastSys)
{
    const int tema = pair.at(0).toInt(), temaLevel = pair.at(1).toInt();
    const int doc = pair.at(2).toInt(), docLevel = pair.at(3).toInt();
    bare::Statement temaRow(s.st, s.att, s.tra, kTemaRefresh);
    setInts(temaRow, {tema, temaLevel});
    temaRow.open(s.st, s.tra);
    readAll(s, temaRow);
    bare::Statement pairRow(s.st, s.att, s.tra, kTemaDocRefresh);
    setInts(pairRow, {tema, temaLevel, doc, docLevel});
    pairRow.open(s.st, s.tra);
    readAll(s, pairRow);
    bare::Statement quests(s.st, s.att, s.tra, kQuestList);
    setInts(quests, {tema, doc, temaLevel, docLevel});
    quests.open(s.st, s.tra);
    const unsigned picture = quests.outCount() - 1;
    int first = 0;
    while (quests.fetch(s.st)) {
        readColumns(s, quests, picture);
        const int sys = quests.getInt(0);
        if (!first)
            first = sys;
        if (sys == lastSys)
            break;
    }
    quests.closeCursor(s.st);
    std::unique_ptr<bare::Statement> answers[3];
    for (int i = 0; i < 3; ++i)
        answers[i].reset(s.prepare(bench::kAnswerLists[i]));
    for (const int sys : {first, lastSys}) {
        for (auto &a : answers) {
            setInts(*a, {sys, moduleState.CurLevel});
            a->open(s.st, s.tra);
            readAll(s, *a);
        }
    }
}

bench::RunResult importBare(bare::Session &s, const QVector<questtext::Question> &questions, const QVariantList &pair)
{
    bench::RunResult r;
    fb::Database &db = *dm->DB_BTZ;
    const int mark = scalar(db, QStringLiteral("select max(SysQuestCode) from Quest"));
    s.start();
    QElapsedTimer t;
    t.start();
    {
        bare::Statement gen(s.st, s.att, s.tra, "select gen_id(GN_SYSQUESTCODE, 1) from rdb$database");
        bare::Statement quest(s.st, s.att, s.tra, kQuestInsert);
        bare::Statement answer(s.st, s.att, s.tra, kAnswerInsert);
        // Next number of each section and chapter of the place (paragraph 1 only, as the text has it).
        QHash<int, int> next;
        {
            bare::Statement codes(s.st, s.att, s.tra, kCodeList);
            setInts(codes, {pair.at(0).toInt(), pair.at(2).toInt()});
            codes.open(s.st, s.tra);
            while (codes.fetch(s.st))
                next.insert(codes.getInt(0) * 1000 + codes.getInt(1), codes.getInt(3));
            codes.closeCursor(s.st);
        }
        int lastSys = 0;
        for (const questtext::Question &q : questions) {
            gen.execute(s.st, s.tra);
            const int sys = gen.getInt(0);
            lastSys = sys;
            quest.setInt(0, sys);
            quest.setInt(1, moduleState.CurLevel);
            for (unsigned i = 0; i < 4; ++i)
                quest.setInt(2 + i, pair.at(int(i)).toInt());
            quest.setInt(6, q.razdCode);
            quest.setInt(7, q.glavaCode);
            quest.setInt(8, q.paraCode);
            quest.setInt(9, ++next[q.razdCode * 1000 + q.glavaCode]);
            quest.setInt(10, q.questType);
            quest.setQuad(11, s.writeText(q.questText));
            quest.setString(12, q.helpFile.isEmpty() ? QString() : q.helpFile);
            quest.execute(s.st, s.tra);
            for (const questtext::Answer &a : q.answers) {
                answer.setInt(0, sys);
                answer.setInt(1, moduleState.CurLevel);
                answer.setInt(2, a.ansCode);
                answer.setQuad(3, s.writeText(a.ansText.toString()));
                answer.setInt(4, a.correct.toInt());
                answer.execute(s.st, s.tra);
            }
        }
        s.commit(true);
        reopenBare(s, pair, lastSys);
    }
    r.nanos = t.nsecsElapsed();
    s.commit();
    takeBack(db, mark, r);
    return r;
}

bench::RunResult searchLayer(QuestSearch &bar)
{
    bench::RunResult r;
    QElapsedTimer t;
    t.start();
    bar.search(Token);
    r.nanos = t.nsecsElapsed();
    Dataset *found = bar.dstFind;
    for (int i = 0; i < found->rowCount(); ++i)
        r.checksum += quint64(found->value(i, 0).toInt());
    r.rows = found->rowCount();
    bar.bClearClick();
    return r;
}

// The search bar's statement, its parameter bound by position.
bench::RunResult searchBare(bare::Session &s, const QByteArray &statement)
{
    bench::RunResult r;
    s.start();
    QElapsedTimer t;
    t.start();
    {
        bare::Statement q(s.st, s.att, s.tra, statement.constData());
        // CONTAINING over a text blob takes a blob, written as the layer writes one.
        for (unsigned i = 0; i < q.inCount(); ++i) {
            if (q.inType(i) == SQL_BLOB)
                q.setQuad(i, s.writeText(Token));
            else
                q.setString(i, Token);
        }
        q.open(s.st, s.tra);
        while (q.fetch(s.st)) {
            r.checksum += quint64(q.getInt(0));
            ++r.rows;
        }
        q.closeCursor(s.st);
    }
    s.commit();
    r.nanos = t.nsecsElapsed();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> program(argc, argv, "velt-bench-questimport [--size tiny|mid|full] [--runs N]");
    if (!program.ok)
        return 2;
    int imported = 10000;
    int searched = 100000;
    bench::Settings &settings = program.settings;
    if (program.tiny) {
        imported = 300;
        searched = 2000;
    } else if (program.mid) {
        imported = 2500;
        searched = 25000;
    }

    try {
        const bench::FreshBase base(DbKind::BTZ, QStringLiteral("questimport.fdb"), bench::kLevel);
        bench::openContentBase(base, bench::kLevel);
        {
            bench::Sizes s;
            s.themes = 10;
            s.docs = 50;
            const bench::Skeleton sk = bench::skeletonFor(s);
            std::vector<bench::QuestRow> quests;
            std::vector<bench::AnswerRow> answers;
            bench::makeQuestions(sk, 1, searched, 0, 0, 0, bench::kSeed, &quests, &answers);
            // One question in ten thousand carries the word searched for.
            for (bench::QuestRow &q : quests)
                if (q.sysCode % 10000 == 7)
                    q.text += QLatin1Char(' ') + Token.toUpper();
            const qint64 nanos = bench::timeNanos([&] {
                fb::Transaction tr(dm->DB_BTZ);
                bench::fillSkeleton(&tr, s, sk);
                bench::LayerWriter w(&tr);
                w.insertQuestions(quests);
                // The import goes into a document of its own, first in theme 1's list.
                fb::Query(&tr, QStringLiteral("insert into Doc (DocCode, DocLevel, DocName) values (0, %1, 'Импорт')")
                                   .arg(bench::kLevel))
                    .execute();
                fb::Query(&tr, QStringLiteral("insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel)"
                                              " values (1, %1, 0, %1)")
                                   .arg(bench::kLevel))
                    .execute();
                // The generator past the codes used, as a real base has it.
                fb::Query(&tr, QStringLiteral("alter sequence GN_SYSQUESTCODE restart with %1").arg(searched + 1))
                    .execute();
                tr.commit();
            });
            bench::print(QStringLiteral("generated %1 questions over %2 theme-document pairs in %3 ms")
                             .arg(searched)
                             .arg(sk.links.size())
                             .arg(nanos / 1e6, 0, 'f', 1));
        }

        auto lists = std::make_unique<EditorLists>();
        QuestImportWriter writer(dm->IBTransaction5, &lists->owner);
        const QString text = importText(imported);
        const questtext::Result parsed = questtext::parse(questtext::splitLines(text));
        const QVariantList pair = lists->pair();

        bare::Session session(base.path, base.user(), false);

        // The harness compares rows per second: at most k times the bare time is a throughput
        // of at least 1 / k of the bare one.
        bench::Comparison im;
        im.name = QStringLiteral("question import: %1 questions with 4 answers each").arg(imported);
        im.rowsText = QStringLiteral("rows stored");
        im.layer = [&] { return importLayer(*lists, writer, text); };
        im.bare = [&] { return importBare(session, parsed.questions, pair); };
        bench::Settings importGoal = settings;
        importGoal.goal = 1.0 / 1.3;
        bench::print(
            QStringLiteral("goal: the import in at most 1.3 times the bare inserts' time (throughput ratio >= 0.77)"));
        bool same = bench::compare(im, importGoal);

        // Then with forced writes, for information: every commit waits for the disk on both sides.
        bare::setForcedWrites(base.path, base.user(), true);
        bench::Comparison forced = im;
        forced.name =
            QStringLiteral("question import with forced writes: %1 questions with 4 answers each").arg(imported);
        forced.informational = true;
        same = bench::compare(forced, importGoal) && same;
        // Forced writes stay on: the search below only reads. Switching them back needs one more
        // attachment beside the data module's and the session's, which the engine can refuse while they
        // are open.

        const QByteArray searchStatement =
            QuestSearch::statement(QuestSearch::Scope::All, false).toUtf8().replace(":FindText", "?");
        bench::Comparison se;
        se.name = QStringLiteral("question search by text over %1 questions").arg(searched);
        se.rowsText = QStringLiteral("questions found");
        auto bar = std::make_unique<QuestSearch>(dm->IBTransaction1);
        bar->setLocate([&lists](Dataset &found) { return lists->locate(found); });
        se.layer = [&bar] { return searchLayer(*bar); };
        se.bare = [&] { return searchBare(session, searchStatement); };
        se.runsFactor = 3;
        bench::Settings searchGoal = settings;
        searchGoal.goal = 1.0 / 1.2;
        bench::print(
            QStringLiteral("goal: the search in at most 1.2 times the bare query's time (throughput ratio >= 0.83)"));
        same = bench::compare(se, searchGoal) && same;

        bar.reset();
        lists.reset();
        bench::closeContentBase();
        return same ? 0 : 1;
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
}
