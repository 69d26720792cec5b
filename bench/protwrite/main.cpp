// Writing the protocol of a finished test: 200 questions of 10 themes and 20 documents, 4 answers
// each, 20 of them with a 50 KB picture, written and committed by the protocol writer; against
// the same rows inserted by prepared statements of the bare client in one transaction with one
// commit, in the same run. Every run writes a new protocol.
//
//   velt-bench-protwrite [--size tiny|mid|full] [--runs N]
//
// tiny: 20 questions, 2 with a picture.
#include "Bare.h"
#include "BenchMain.h"
#include "Harness.h"

#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "fb/Win1251.h"
#include "testing/ProtocolWrite.h"
#include "testing/dmMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>

namespace {

// The defaults are the full size. main replaces the whole struct with values listed by position,
// so changing the order of the fields would silently change the tiny and mid sizes.
struct Size {
    int questions = 200;
    int themes = 10;
    int docs = 20;
    int pictureEvery = 10; // one question in ten has a picture
    int pictureBytes = 50 * 1024;
};
// main sets this before it fills the themes and builds the test; both read it, so a later change
// would leave them out of step.
Size size;

// Builds the test both sides write. Everything is computed from the question number or fixed,
// dates included, so each start of the program works on the same data.
FinishedTest finishedTest()
{
    QByteArray picture(size.pictureBytes, '\0');
    // The bytes follow a fixed pattern that repeats every 256 bytes: 7, 138, 13 and so on. As 131
    // is odd, each stretch of 256 holds every byte value once.
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char((i * 131 + 7) & 0xff);
    FinishedTest t;
    t.choice.CurFio = QStringLiteral("Иванов Иван Иванович");
    t.choice.CurFirmName = QStringLiteral("Цех №2");
    t.choice.CurPostName = QStringLiteral("Мастер");
    t.choice.CurProgName = QStringLiteral("Охрана труда");
    t.choice.CurTestName = QStringLiteral("Ежегодная проверка");
    t.choice.CurTestType = 1;
    t.choice.CurExaminer = QStringLiteral("Председатель: Петров\nЧлен: Сидоров");
    for (int n = 1; n <= size.questions; ++n) {
        TQuestEl q;
        q.SysQuestCode = n;
        q.SysQuestLevel = 1;
        // Themes and documents both go round with the question number. At full size question 1
        // gets theme 1 and document 1, question 11 theme 1 and document 11, and question 21 is
        // back at the first pair, which makes 20 different pairs.
        q.TemaCode = 1 + (n - 1) % size.themes;
        q.TemaLevel = 1;
        q.DocCode = 1 + (n - 1) % size.docs;
        q.DocLevel = 1;
        q.DocName = QStringLiteral("Документ %1 о порядке работ").arg(q.DocCode);
        q.QuestType = 1;
        q.QuestText = QStringLiteral("Текст вопроса %1 о порядке работ в электроустановках").arg(n);
        q.HelpFile = QStringLiteral("doc%1.htm#p%2").arg(q.DocCode).arg(n);
        q.Result = n % 3;
        q.Ball = 1.0;
        q.CorrAnsCnt = 1;
        q.SelAnsCnt = 1;
        q.SelCorrAnsCnt = n % 2;
        // The remainder is zero for questions 10, 20, 30 and so on, which gives 20 pictures in 200
        // questions. An empty PictPath is what marks a question without a picture for bareRun.
        if (n % size.pictureEvery == 0) {
            q.PictPath = QStringLiteral("/cache/Pict/%1_1.png").arg(n);
            q.PictComment = QStringLiteral("Схема %1").arg(n);
            q.PictBody = picture;
        }
        for (int a = 1; a <= 4; ++a) {
            TAnsEl ans;
            ans.AnsCode = a;
            ans.AnsNum = 5 - a;
            ans.Correct = a == 1 ? 1 : 0;
            ans.AnsText = QStringLiteral("Ответ %1 на вопрос %2").arg(a).arg(n);
            ans.flCorrAns = ans.Correct;
            ans.flSelAns = a == 2 ? 1 : 0;
            q.Answers << ans;
        }
        t.quests << q;
    }
    t.mark = 4;
    t.testStart = QDateTime(QDate(2026, 3, 4), QTime(10, 0, 0));
    t.testEnd = QDateTime(QDate(2026, 3, 4), QTime(10, 25, 30));
    // Must agree with the two times above: 25 minutes 30 seconds are 1,530 seconds. The bare side
    // stores the minutes from this field but works out the interval from the start and end.
    t.elapsedSeconds = 1530;
    t.testDate = QDate(2026, 3, 4);
    return t;
}

// Rows and bytes of a protocol, the same for both sides.
bench::RunResult counted(const FinishedTest &t)
{
    // The figures come from the test data alone, after the clock has stopped. At full size there
    // is 1 protocol row, 200 questions with 4 answers each, 10 themes and 20 documents, 1,031 rows
    // in all.
    bench::RunResult r;
    QSet<int> temas, docs;
    r.rows = 1;
    for (const TQuestEl &q : t.quests) {
        temas.insert(q.TemaCode);
        // A document is counted once for each theme it appears under, so the key joins both codes:
        // theme 3 and document 13 give 300013. Document codes must stay below 100,000 for the keys
        // to remain distinct. At mid size 5 documents spread over 10 themes give 10 rows, not 5.
        docs.insert(q.TemaCode * 100000 + q.DocCode);
        r.rows += 1 + q.Answers.size();
        r.checksum += quint64(q.PictBody.size()) + quint64(q.SysQuestCode);
    }
    r.rows += temas.size() + docs.size();
    return r;
}

// The clock covers the whole call of the writer. A write that reports an error is thrown as an
// exception, so a failed run cannot pass for a fast one.
bench::RunResult layerRun(Tdm &dataModule, const FinishedTest &t)
{
    QElapsedTimer timer;
    timer.start();
    const ProtocolWriteResult w = writeProtocol(dataModule, t);
    const qint64 nanos = timer.nsecsElapsed();
    if (!w.ok())
        throw fb::ClientError(w.errorMessage);
    bench::RunResult r = counted(t);
    r.nanos = nanos;
    return r;
}

// Each call moves the generator on by one, so every run gets a protocol code of its own and its
// rows do not collide with those of earlier runs. The cast is there because a generator gives a
// 64-bit number and the code is read with getInt.
const char *const kGen = "select cast(gen_id(GN_PROTCODE, 1) as integer) from rdb$database";
// Dates and times are bound as text. The inner cast gives the parameter a varchar type, and the
// outer one lets the server convert it. The 27 parameters are filled in bareRun by a running
// index, so the columns here and the calls there must keep the same order.
const char *const kProt =
    "insert into Protocol (ProtCode, CurDate, flQCardSet, ProgName, QCardName, Mark, TestName, TestType,"
    " Correct, Wrong, Missed, Ex, Good, Satisf, TestTime, Examiner, KeepQuest, ShowAnsCnt, ShowNextDate,"
    " NextDate, QuestCnt, FIO, FirmName, PostName, TestBegin, TestEnd, TestInterval) values (?,"
    " cast(cast(? as varchar(10)) as date), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
    " cast(cast(? as varchar(24)) as timestamp), cast(cast(? as varchar(24)) as timestamp),"
    " cast(cast(? as varchar(8)) as time))";
const char *const kTema = "insert into ProtTema (ProtCode, TemaCode, TemaLevel, TemaName) values (?, ?, ?, ?)";
const char *const kDoc =
    "insert into ProtDoc (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel, DocName) values (?, ?, ?, ?, ?, ?)";
const char *const kQuest =
    "insert into ProtQuest (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel, SysQuestCode, SysQuestLevel,"
    " QuestType, QuestText, HelpFile, PictFile, PictComment, PictBody, Correct, Ball, CorrAnsCnt, SelAnsCnt,"
    " SelCorrAnsCnt) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char *const kAns =
    "insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNum,"
    " AnsNumEtalon, AnsNumSet, AnsNumPrec, flCorrAns, flSelAns, flSelCorrAns)"
    " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// The length passed is that of the converted bytes, one per character in Windows-1251, not that of
// the UTF-16 string.
void text(bare::Statement &s, unsigned i, const QString &value)
{
    const QByteArray b = fb::toWin1251(value);
    s.setVarchar(i, b.constData(), unsigned(b.size()));
}

// The text is written as a blob first and the row then gets the blob's id. Both must happen in the
// same transaction, because a new blob belongs to the transaction that created it until a row
// refers to it.
void textBlob(bare::Statement &s, unsigned i, bare::Status &st, Firebird::IAttachment *att, Firebird::ITransaction *tra,
              const QString &value)
{
    const QByteArray b = fb::toWin1251(value);
    s.setQuad(i, bare::writeBlob(st, att, tra, b.constData(), b.size()));
}

// On one attachment kept from run to run, as the program keeps its connection to the protocol
// base; the statements are prepared in every run, as the program's writer prepares its own.
bench::RunResult bareRun(const FinishedTest &t, Firebird::IAttachment *att)
{
    bare::Status st;
    QElapsedTimer timer;
    timer.start();
    // The transaction is started inside the clock and covers the generator call, all the inserts
    // and the blobs.
    Firebird::ITransaction *tra = bare::startTransaction(st, att);
    {
        bare::Statement gen(st, att, tra, kGen);
        gen.open(st, tra);
        gen.fetch(st);
        const int code = gen.getInt(0);
        gen.closeCursor(st);

        bare::Statement prot(st, att, tra, kProt);
        // Counts the parameters of the protocol row from 0 to 26. A call added or left out shifts
        // every later value into the wrong column.
        unsigned i = 0;
        prot.setInt(i++, code);
        text(prot, i++, t.testDate.toString(Qt::ISODate));
        prot.setInt(i++, 0);
        text(prot, i++, t.choice.CurProgName);
        prot.setNull(i++, true);
        prot.setDouble(i++, t.mark);
        text(prot, i++, t.choice.CurTestName);
        prot.setInt(i++, t.choice.CurTestType);
        // Six limits in the order of the columns Correct, Wrong, Missed, Ex, Good and Satisf; the
        // third is taken from CurMissed2.
        for (double v : {t.choice.CurCorrect, t.choice.CurWrong, t.choice.CurMissed2, t.choice.CurEx, t.choice.CurGood,
                         t.choice.CurSatisf})
            prot.setDouble(i++, v);
        // Whole minutes, rounded down: 1,530 seconds are stored as 25.
        prot.setInt(i++, t.elapsedSeconds / 60);
        textBlob(prot, i++, st, att, tra, t.choice.CurExaminer);
        prot.setInt(i++, t.choice.CurKeepQuest ? 1 : 0);
        prot.setInt(i++, t.choice.CurShowAnsCnt ? 1 : 0);
        prot.setInt(i++, 0);
        text(prot, i++, QString());
        prot.setInt(i++, static_cast<int>(t.quests.size()));
        text(prot, i++, t.choice.CurFio);
        text(prot, i++, t.choice.CurFirmName);
        text(prot, i++, t.choice.CurPostName);
        text(prot, i++, t.testStart.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        text(prot, i++, t.testEnd.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        // The length of the test is expressed as a time of day counted from midnight, here
        // 00:25:30. QTime wraps round after 24 hours, so this holds for tests shorter than a day.
        text(prot, i++, QTime(0, 0).addSecs(int(t.testStart.secsTo(t.testEnd))).toString(QStringLiteral("hh:mm:ss")));
        prot.execute(st, tra);

        // The four statements are prepared once for the run and executed again for each row, with
        // every parameter set anew before each execution.
        bare::Statement tema(st, att, tra, kTema);
        bare::Statement doc(st, att, tra, kDoc);
        bare::Statement quest(st, att, tra, kQuest);
        bare::Statement ans(st, att, tra, kAns);
        QSet<int> temas, docs;
        for (const TQuestEl &q : t.quests) {
            // Theme and document rows are written when a question first mentions them, so they go
            // in ahead of that question's own row. The sets use the same keys as counted, which
            // keeps the number of rows inserted equal to the number reported.
            if (!temas.contains(q.TemaCode)) {
                temas.insert(q.TemaCode);
                tema.setInt(0, code);
                tema.setInt(1, q.TemaCode);
                tema.setInt(2, q.TemaLevel);
                // The name is built by the same pattern that main uses to fill the Tema table.
                text(tema, 3, QStringLiteral("Тема %1").arg(q.TemaCode));
                tema.execute(st, tra);
            }
            if (!docs.contains(q.TemaCode * 100000 + q.DocCode)) {
                docs.insert(q.TemaCode * 100000 + q.DocCode);
                const int v[] = {code, q.TemaCode, q.TemaLevel, q.DocCode, q.DocLevel};
                for (unsigned k = 0; k < 5; ++k)
                    doc.setInt(k, v[k]);
                text(doc, 5, q.DocName);
                doc.execute(st, tra);
            }
            const int v[] = {code,       q.TemaCode,     q.TemaLevel,     q.DocCode,
                             q.DocLevel, q.SysQuestCode, q.SysQuestLevel, q.QuestType};
            for (unsigned k = 0; k < 8; ++k)
                quest.setInt(k, v[k]);
            textBlob(quest, 8, st, att, tra, q.QuestText);
            text(quest, 9, q.HelpFile);
            // The picture file column gets just the extension, not the path; a question without a
            // picture gets an empty text here and a null picture body below.
            text(quest, 10, q.PictPath.isEmpty() ? QString() : QStringLiteral(".png"));
            text(quest, 11, q.PictComment);
            if (q.PictPath.isEmpty())
                quest.setNull(12, true);
            else
                quest.setQuad(12, bare::writeBlob(st, att, tra, q.PictBody.constData(), q.PictBody.size()));
            quest.setInt(13, q.Result);
            quest.setDouble(14, q.Ball);
            quest.setInt(15, q.CorrAnsCnt);
            quest.setInt(16, q.SelAnsCnt);
            quest.setInt(17, q.SelCorrAnsCnt);
            quest.execute(st, tra);
            for (const TAnsEl &a : q.Answers) {
                const int w[] = {code, q.SysQuestCode, q.SysQuestLevel, a.AnsCode};
                for (unsigned k = 0; k < 4; ++k)
                    ans.setInt(k, w[k]);
                textBlob(ans, 4, st, att, tra, a.AnsText);
                ans.setInt(5, a.Correct);
                ans.setInt(6, a.AnsType);
                ans.setInt(7, a.AnsNum);
                // Parameters 8 to 10 are AnsNumEtalon, AnsNumSet and AnsNumPrec, which this test
                // leaves at zero.
                for (unsigned k = 8; k < 11; ++k)
                    ans.setDouble(k, 0.0);
                ans.setInt(11, a.flCorrAns);
                ans.setInt(12, a.flSelAns);
                ans.setInt(13, a.flSelCorrAns);
                ans.execute(st, tra);
            }
        }
    }
    tra->commit(&st);
    // A commit that fails reports it through st, so the check comes before the time is read. The
    // statements have already gone with the block above.
    st.check();
    const qint64 nanos = timer.nsecsElapsed();
    tra->release();
    bench::RunResult r = counted(t);
    r.nanos = nanos;
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QCoreApplication> program(argc, argv, "velt-bench-protwrite [--size tiny|mid|full] [--runs N]");
    if (!program.ok)
        return 2;
    bench::Settings &settings = program.settings;
    // The values are questions, themes, documents, the picture step and the picture size. The tiny
    // size gives 2 questions with a picture and the mid size 5.
    if (program.tiny)
        size = Size{20, 2, 4, 10, 50 * 1024};
    else if (program.mid)
        size = Size{50, 10, 5, 10, 50 * 1024};

    try {
        // The commit is part of what is timed, so the base is asked for with forced writes, which
        // make the server write its pages through to disk.
        const bench::FreshBase base(DbKind::BTZ, QStringLiteral("btz.fdb"), 1, bench::Writes::Forced);
        const QString prot = base.add(DbKind::Prot, QStringLiteral("prot.fdb"), 1);
        Tdm dataModule;
        base.connect(dataModule.DB_BTZ);
        base.connect(dataModule.DB_Prot, prot);
        {
            fb::Transaction tr(dataModule.DB_BTZ);
            // The themes go into the question base before any run, one row for each theme code
            // that finishedTest hands out.
            fb::Query tema(&tr, QStringLiteral("insert into Tema (TemaCode, TemaLevel, TemaName) values (:c, 1, :n)"));
            for (int t = 1; t <= size.themes; ++t) {
                tema.setParam(QStringLiteral("c"), t);
                tema.setParam(QStringLiteral("n"), QStringLiteral("Тема %1").arg(t));
                tema.execute();
            }
            tr.commit();
        }
        // Built once and captured by reference by both sides, so the cost of making the test is in
        // neither time.
        const FinishedTest test = finishedTest();

        // Throughputs are compared: at most 1.2 times the bare time is a ratio of at least 1 / 1.2.
        settings.goal = 1.0 / 1.2;
        bench::print(QStringLiteral("goal: the protocol written in at most 1.2 times the bare time"
                                    " (throughput ratio >= 0.83)"));
        bench::Comparison c;
        c.name = QStringLiteral("protocol of %1 questions, %2 with a picture, written and committed")
                     .arg(size.questions)
                     .arg(size.questions / size.pictureEvery);
        c.rowsText = QStringLiteral("rows");
        c.layer = [&] { return layerRun(dataModule, test); };
        bare::Status st;
        // Attached once before the runs, to the same protocol base that the data module has open,
        // so both sides add their protocols to the same tables. It is detached after the last run.
        Firebird::IAttachment *att = bare::attach(st, prot, base.user());
        c.bare = [&] { return bareRun(test, att); };
        c.runsFactor = 3;
        const bool same = bench::compare(c, settings);
        bare::detach(st, att);

        dataModule.DB_BTZ->disconnect();
        dataModule.DB_Prot->disconnect();
        return same ? 0 : 1;
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
}
