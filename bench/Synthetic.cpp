/*
 * Makes benchmark rows in memory and inserts them through fb::Query in the caller's transaction;
 * nothing here commits. sizesFor picks the volumes, skeletonFor lays out the theme-document links,
 * and makeQuestions deals questions onto those links. fillSkeleton, fillQuestions and
 * fillProtocols then write the base, the last two from the same question and answer vectors, which
 * must stay in step by index. fillThemeGrid and fillStaff need none of that and build their rows
 * as they insert them. Codes are assigned by counting from 1, not drawn from the database
 * generators.
 */
#include "Synthetic.h"

#include "Random.h"

#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QTime>

#include <algorithm>

namespace bench {

// An unknown name sets *ok to false and returns zero counts with the name still filled in. ok is
// written unconditionally, so it must not be null. byDocument stays false for every size; a caller
// wanting the other filing order sets it on the result.
Sizes sizesFor(const QString &name, bool *ok)
{
    Sizes s;
    s.name = name;
    *ok = true;
    if (name == QLatin1String("full")) {
        s.themes = 40;
        s.docs = 400;
        s.questions = 100000;
        s.answers = 4;
        // With 100000 questions this works out to a picture on every 10th; the smaller sizes keep
        // that ratio (25000 / 2500 and 400 / 40).
        s.pictures = 10000;
        s.pictureBytes = 20 * 1024;
        s.programs = 20;
        s.programQuestions = 1000;
        s.protocols = 2000;
        s.protocolQuestions = 20;
        s.runs = 5;
    } else if (name == QLatin1String("mid")) {
        // A quarter of full: the same shape, for the cost per row against full.
        s.themes = 10;
        s.docs = 100;
        s.questions = 25000;
        s.answers = 4;
        s.pictures = 2500;
        s.pictureBytes = 20 * 1024;
        s.programs = 5;
        // Amounts per program, per protocol and per question stay as in full; only the numbers of
        // programs, protocols and questions shrink, so a single program or protocol costs the same
        // kind of work.
        s.programQuestions = 1000;
        s.protocols = 500;
        s.protocolQuestions = 20;
        s.runs = 5;
    } else if (name == QLatin1String("tiny")) {
        s.themes = 3;
        s.docs = 8;
        s.questions = 400;
        s.answers = 4;
        s.pictures = 40;
        s.pictureBytes = 20 * 1024;
        s.programs = 2;
        s.programQuestions = 50;
        s.protocols = 10;
        s.protocolQuestions = 5;
        s.runs = 2;
    } else {
        *ok = false;
    }
    return s;
}

// Links come out in document order, with both links of a document side by side. makeQuestions
// relies on this when byDocument is set, since it walks the links from first to last. themes must
// be at least 1 when there are documents, because it is a divisor.
Skeleton skeletonFor(const Sizes &s)
{
    Skeleton sk;
    sk.byDocument = s.byDocument;
    for (int d = 1; d <= s.docs; ++d) {
        // Documents go round the themes in turn. With 40 themes, document 3 gets theme 3 and, as a
        // third one, also theme 4; document 120 gets theme 40 and wraps to theme 1 for its second
        // link.
        const int t = (d - 1) % s.themes + 1;
        sk.links.push_back({t, d});
        const int t2 = d % s.themes + 1;
        // With a single theme both formulas give 1, and the t2 != t test keeps the same link from
        // being added twice.
        if (d % 3 == 0 && t2 != t)
            sk.links.push_back({t2, d});
    }
    return sk;
}

// Both output vectors are emptied first; answerRows may be null, quests may not. All texts,
// pictures and answers draw from one stream, so the same seed gives the same rows only with the
// same other arguments: leaving out the answers or changing the picture size alters the text of
// later questions. The skeleton must hold at least one link when count is above zero.
void makeQuestions(const Skeleton &sk, int firstCode, int count, int answers, int pictureEvery, int pictureBytes,
                   quint64 seed, std::vector<QuestRow> *quests, std::vector<AnswerRow> *answerRows)
{
    Random rnd(seed);
    quests->clear();
    quests->reserve(static_cast<size_t>(count));
    if (answerRows) {
        answerRows->clear();
        answerRows->reserve(static_cast<size_t>(count) * static_cast<size_t>(answers));
    }
    // Questions dealt so far to each link; the section, chapter, paragraph and question numbers
    // below restart for every link.
    std::vector<int> perLink(sk.links.size(), 0);
    const size_t links = sk.links.size();
    for (int i = 0; i < count; ++i) {
        // For 10 questions over 3 links, filing by document gives links 0,0,0,0,1,1,1,2,2,2, and
        // dealing in turn gives 0,1,2,0,1,2 and so on. As i stays below count, the first formula
        // stays below links.
        const size_t li = sk.byDocument ? static_cast<size_t>(i) * links / static_cast<size_t>(count)
                                        : static_cast<size_t>(i) % links;
        const int k = perLink[li]++;
        QuestRow q;
        q.sysCode = firstCode + i;
        q.tema = sk.links[li].tema;
        q.doc = sk.links[li].doc;
        // Each section takes 50 questions: 5 chapters of 10, each with 5 paragraphs of 2. For k =
        // 57 this gives section 2, chapter 1, paragraph 4 and question code 58.
        q.razd = 1 + k / 50;
        q.glava = 1 + (k / 10) % 5;
        q.para = 1 + (k / 2) % 5;
        q.questCode = k + 1;
        q.type = 1 + i % 3; // choice, sequence, matching: each with `answers` answers
        q.text = rnd.sentence(14);
        // About two questions in three get a help file; it is built from doc and para, so those
        // must be set before this point.
        if (rnd.below(3) != 0)
            q.helpFile = QStringLiteral("docs/doc%1.htm#p%2").arg(q.doc).arg(q.para);
        // The test for a positive pictureEvery comes first because the value is then a divisor.
        // The count runs on i, not on sysCode, so the first question of every batch has a picture
        // whatever firstCode is.
        if (pictureEvery > 0 && i % pictureEvery == 0) {
            q.pictFile = QStringLiteral(".jpg");
            q.pictComment = rnd.sentence(5);
            q.pictBody = rnd.picture(pictureBytes);
        }
        // q is moved from here, which is why the answers below read the type from quests->back()
        // and the code from firstCode + i.
        quests->push_back(std::move(q));
        if (!answerRows)
            continue;
        // Drawn for every question type, though only choice questions use it, so the type does not
        // affect how many numbers are consumed. qMax covers answers == 0, where below would divide
        // by zero.
        const int right = rnd.below(qMax(1, answers));
        for (int a = 1; a <= answers; ++a) {
            AnswerRow r;
            r.sysCode = firstCode + i;
            r.ansCode = a;
            r.text = rnd.sentence(6);
            // A choice question gets exactly one row with correct = 1. A sequence question (type
            // 2) enters neither branch and keeps correct = 0 and ansType = 0.
            if (quests->back().type == 1) {
                r.correct = a - 1 == right ? 1 : 0;
            } else if (quests->back().type == 3) {
                // A matching question splits its answers into two sides, and equal values of
                // correct pair them up. Four answers give sides 1,1,2,2 and correct 1,2,1,2. qMax
                // keeps half from becoming zero when there is one answer.
                const int half = qMax(1, answers / 2);
                r.ansType = a <= half ? 1 : 2;
                r.correct = (a - 1) % half + 1;
            }
            answerRows->push_back(std::move(r));
        }
    }
}

// --- our layer's writes ---------------------------------------------------------------

namespace {

// Placeholder names must match the setParam calls in insertQuestions; a column added here needs
// its value set there too.
const QString kInsertQuest = QStringLiteral(
    "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, "
    "GlavaCode, ParaCode, QuestCode, QuestType, QuestText, HelpFile, PictFile, PictComment, PictBody) "
    "values (:SysQuestCode, :SysQuestLevel, :TemaCode, :TemaLevel, :DocCode, :DocLevel, :RazdCode, "
    ":GlavaCode, :ParaCode, :QuestCode, :QuestType, :QuestText, :HelpFile, :PictFile, :PictComment, :PictBody)");

const QString kInsertAnswer = QStringLiteral(
    "insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNumber, Prec) "
    "values (:SysQuestCode, :SysQuestLevel, :AnsCode, :AnsText, :Correct, :AnsType, :AnsNumber, :Prec)");

} // namespace

// Both statements are built once per writer and reused for every row of every batch. Keeping them
// behind the pointer spares users of the header from including fb/Query.h.
struct LayerWriter::Impl {
    fb::Query quest;
    fb::Query answer;
    explicit Impl(fb::Transaction *tr) : quest(tr, kInsertQuest), answer(tr, kInsertAnswer) {}
};

LayerWriter::LayerWriter(fb::Transaction *tr) : d(new Impl(tr)) {}

// Impl is complete only in this file, so the delete has to be here and not inline in the header.
LayerWriter::~LayerWriter()
{
    delete d;
}

// Parameters are all set again for each row, so nothing from the previous question carries over.
void LayerWriter::insertQuestions(const std::vector<QuestRow> &quests)
{
    fb::Query &q = d->quest;
    for (const QuestRow &r : quests) {
        q.setParam(QStringLiteral("SysQuestCode"), r.sysCode);
        q.setParam(QStringLiteral("SysQuestLevel"), kLevel);
        q.setParam(QStringLiteral("TemaCode"), r.tema);
        q.setParam(QStringLiteral("TemaLevel"), kLevel);
        q.setParam(QStringLiteral("DocCode"), r.doc);
        q.setParam(QStringLiteral("DocLevel"), kLevel);
        q.setParam(QStringLiteral("RazdCode"), r.razd);
        q.setParam(QStringLiteral("GlavaCode"), r.glava);
        q.setParam(QStringLiteral("ParaCode"), r.para);
        q.setParam(QStringLiteral("QuestCode"), r.questCode);
        q.setParam(QStringLiteral("QuestType"), r.type);
        q.setParam(QStringLiteral("QuestText"), r.text);
        q.setParam(QStringLiteral("HelpFile"), r.helpFile);
        q.setParam(QStringLiteral("PictFile"), r.pictFile);
        q.setParam(QStringLiteral("PictComment"), r.pictComment);
        // The test is isNull, not isEmpty: a question without a picture passes an invalid
        // QVariant, while an empty but non-null array still goes in as a value.
        q.setParam(QStringLiteral("PictBody"), r.pictBody.isNull() ? QVariant() : QVariant(r.pictBody));
        q.execute();
    }
}

void LayerWriter::insertAnswers(const std::vector<AnswerRow> &answers)
{
    fb::Query &q = d->answer;
    for (const AnswerRow &r : answers) {
        q.setParam(QStringLiteral("SysQuestCode"), r.sysCode);
        q.setParam(QStringLiteral("SysQuestLevel"), kLevel);
        q.setParam(QStringLiteral("AnsCode"), r.ansCode);
        q.setParam(QStringLiteral("AnsText"), r.text);
        q.setParam(QStringLiteral("Correct"), r.correct);
        // 0 in the row stands for no side, so choice and sequence answers pass an invalid QVariant
        // and only matching answers pass 1 or 2.
        q.setParam(QStringLiteral("AnsType"), r.ansType ? QVariant(r.ansType) : QVariant());
        // AnswerRow has no fields for these two columns, so they are null in every row.
        q.setNull(QStringLiteral("AnsNumber"));
        q.setNull(QStringLiteral("Prec"));
        q.execute();
    }
}

// --- generator ------------------------------------------------------------------------

void fillSkeleton(fb::Transaction *tr, const Sizes &s, const Skeleton &sk)
{
    // A stream of its own, separate from the one makeQuestions gets: changing how questions are
    // made leaves the theme, document and program names as they were.
    Random rnd(kSeed ^ 0x51);
    fb::Query tema(tr, QStringLiteral("insert into Tema (TemaCode, TemaLevel, TemaName) "
                                      "values (:TemaCode, :TemaLevel, :TemaName)"));
    // Codes run from 1 to match the numbers in sk.links, so s must be the sizes the skeleton was
    // made from. Themes and documents go in before the links that refer to them.
    for (int t = 1; t <= s.themes; ++t) {
        tema.setParam(QStringLiteral("TemaCode"), t);
        tema.setParam(QStringLiteral("TemaLevel"), kLevel);
        tema.setParam(QStringLiteral("TemaName"), QStringLiteral("Тема %1. %2").arg(t).arg(rnd.sentence(4)));
        tema.execute();
    }
    fb::Query doc(tr, QStringLiteral("insert into Doc (DocCode, DocLevel, DocName, DocFile) "
                                     "values (:DocCode, :DocLevel, :DocName, :DocFile)"));
    for (int d = 1; d <= s.docs; ++d) {
        doc.setParam(QStringLiteral("DocCode"), d);
        doc.setParam(QStringLiteral("DocLevel"), kLevel);
        doc.setParam(QStringLiteral("DocName"), QStringLiteral("Документ № %1 — %2").arg(d).arg(rnd.sentence(5)));
        doc.setParam(QStringLiteral("DocFile"), QStringLiteral("docs/doc%1.htm").arg(d));
        doc.execute();
    }
    fb::Query link(tr, QStringLiteral("insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) "
                                      "values (:TemaCode, :TemaLevel, :DocCode, :DocLevel)"));
    for (const Link &l : sk.links) {
        link.setParam(QStringLiteral("TemaCode"), l.tema);
        link.setParam(QStringLiteral("TemaLevel"), kLevel);
        link.setParam(QStringLiteral("DocCode"), l.doc);
        link.setParam(QStringLiteral("DocLevel"), kLevel);
        link.execute();
    }
    fb::Query prog(tr, QStringLiteral("insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) "
                                      "values (:ProgCode, :ProgLevel, :ProgNum, :ProgName)"));
    for (int p = 1; p <= s.programs; ++p) {
        prog.setParam(QStringLiteral("ProgCode"), p);
        prog.setParam(QStringLiteral("ProgLevel"), kLevel);
        prog.setParam(QStringLiteral("ProgNum"), p);
        // sentence(3) yields one to five words of varying length; left(100) caps the whole name,
        // prefix included, at 100 characters.
        prog.setParam(QStringLiteral("ProgName"),
                      QStringLiteral("Программа %1: %2").arg(p).arg(rnd.sentence(3)).left(100));
        prog.execute();
    }
    // The codes above were counted, not taken from the generators, so the generators are moved on
    // by hand; otherwise a later insert could be handed a code already in use.
    fb::Query::generatorValue(tr, QStringLiteral("GN_TEMACODE"), s.themes);
    fb::Query::generatorValue(tr, QStringLiteral("GN_DOCCODE"), s.docs);
    fb::Query::generatorValue(tr, QStringLiteral("GN_PROGCODE"), s.programs);
}

// Questions are written before the answers and program rows that carry their codes. With any
// questions present, s.programs must be at least 1, since it is a divisor below.
void fillQuestions(fb::Transaction *tr, const Sizes &s, const std::vector<QuestRow> &quests,
                   const std::vector<AnswerRow> &answers)
{
    {
        // The block ends the writer, and with it both of its queries, before the program rows are
        // started.
        LayerWriter w(tr);
        w.insertQuestions(quests);
        w.insertAnswers(answers);
    }
    const int n = static_cast<int>(quests.size());
    fb::Query qp(tr, QStringLiteral("insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) "
                                    "values (:ProgCode, :ProgLevel, :SysQuestCode, :SysQuestLevel)"));
    // The cap n / programs keeps the index below from wrapping, so no question is used twice,
    // within a program or between programs. For tiny, min(50, 400 / 2) is 50: program 1 takes
    // indexes 0, 2 .. 98 and program 2 takes 1, 3 .. 99.
    const int perProgram = n > 0 ? std::min(s.programQuestions, n / s.programs) : 0;
    for (int p = 1; p <= s.programs; ++p) {
        for (int j = 0; j < perProgram; ++j) {
            qp.setParam(QStringLiteral("ProgCode"), p);
            qp.setParam(QStringLiteral("ProgLevel"), kLevel);
            qp.setParam(QStringLiteral("SysQuestCode"),
                        quests[static_cast<size_t>((p - 1 + j * s.programs) % n)].sysCode);
            qp.setParam(QStringLiteral("SysQuestLevel"), kLevel);
            qp.execute();
        }
    }
    // The count equals the highest code used only if the questions were numbered from 1.
    fb::Query::generatorValue(tr, QStringLiteral("GN_SYSQUESTCODE"), n);
}

// Writes each protocol as one head row, then its questions with copies of their text, picture and
// answers, and a row for each theme and document met. With no questions it returns before writing
// anything. protocolQuestions and programs must be at least 1, as both end up as divisors.
void fillProtocols(fb::Transaction *tr, const Sizes &s, const std::vector<QuestRow> &quests,
                   const std::vector<AnswerRow> &answers)
{
    static const char *const kNames[] = {"Иванов",   "Петров",  "Сидоров",  "Кузнецов", "Смирнов", "Попов",
                                         "Васильев", "Соколов", "Михайлов", "Новиков",  "Фёдоров", "Морозов"};
    static const char *const kInitials = "АБВГДЕЖИКЛМНОПРСТ";
    Random rnd(kSeed ^ 0x7007);
    const int n = static_cast<int>(quests.size());
    if (n == 0)
        return;
    // Assumes every question has the same number of answers, stored in question order, so the
    // answers of question qi start at qi * perQuest. Vectors from one makeQuestions call meet
    // this.
    const int perQuest = static_cast<int>(answers.size()) / n;
    const int count = std::min(s.protocolQuestions, n);
    // Spreads a protocol's questions over the whole base: 100000 / 20 gives a step of 5000. As
    // count * step does not exceed n, no question comes up twice in one protocol.
    const int step = std::max(1, n / count);

    fb::Query prot(
        tr,
        QStringLiteral(
            "insert into Protocol (ProtCode, CurDate, FIO, FirmName, PostName, ProgName, QCardName, flQCardSet, "
            "TestName, TestType, Correct, Wrong, Missed, Ex, Good, Satisf, TestTime, Examiner, KeepQuest, "
            "ShowAnsCnt, ShowNextDate, NextDate, QuestCnt, Mark, TestBegin, TestEnd, TestInterval) "
            "values (:ProtCode, :CurDate, :FIO, :FirmName, :PostName, :ProgName, :QCardName, :flQCardSet, "
            ":TestName, :TestType, :Correct, :Wrong, :Missed, :Ex, :Good, :Satisf, :TestTime, :Examiner, :KeepQuest, "
            ":ShowAnsCnt, :ShowNextDate, :NextDate, :QuestCnt, :Mark, :TestBegin, :TestEnd, :TestInterval)"));
    fb::Query ptema(tr, QStringLiteral("insert into ProtTema (ProtCode, TemaCode, TemaLevel, TemaName) "
                                       "values (:ProtCode, :TemaCode, :TemaLevel, :TemaName)"));
    fb::Query pdoc(tr, QStringLiteral("insert into ProtDoc (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel, DocName) "
                                      "values (:ProtCode, :TemaCode, :TemaLevel, :DocCode, :DocLevel, :DocName)"));
    fb::Query pquest(
        tr,
        QStringLiteral(
            "insert into ProtQuest (ProtCode, SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
            "QuestType, QuestText, HelpFile, PictFile, PictComment, PictBody, Correct, Ball, CorrAnsCnt, SelAnsCnt, "
            "SelCorrAnsCnt) values (:ProtCode, :SysQuestCode, :SysQuestLevel, :TemaCode, :TemaLevel, :DocCode, "
            ":DocLevel, :QuestType, :QuestText, :HelpFile, :PictFile, :PictComment, :PictBody, :Correct, :Ball, "
            ":CorrAnsCnt, :SelAnsCnt, :SelCorrAnsCnt)"));
    fb::Query pans(
        tr,
        QStringLiteral(
            "insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNum, "
            "AnsNumEtalon, AnsNumSet, AnsNumPrec, flCorrAns, flSelAns, flSelCorrAns) values (:ProtCode, :SysQuestCode, "
            ":SysQuestLevel, :AnsCode, :AnsText, :Correct, :AnsType, :AnsNum, :AnsNumEtalon, :AnsNumSet, :AnsNumPrec, "
            ":flCorrAns, :flSelAns, :flSelCorrAns)"));

    const QDate day0(2023, 1, 9);
    for (int p = 1; p <= s.protocols; ++p) {
        // 12 and 17 are the lengths of kNames and kInitials and must change with them. The
        // initials are decoded before at() because each letter takes two bytes in UTF-8.
        const QString fio = QStringLiteral("%1 %2. %3.")
                                .arg(QString::fromUtf8(kNames[rnd.below(12)]))
                                .arg(QString::fromUtf8(kInitials).at(rnd.below(17)))
                                .arg(QString::fromUtf8(kInitials).at(rnd.below(17)));
        // Dates repeat after 700 days, so protocols 1 and 701 fall on the same day.
        const QDate date = day0.addDays(p % 700);
        // Starts lie between 8:00:00 and 15:59:59 and tests last 300 to 1799 seconds, so the
        // latest end is 16:29:58 and no test runs past midnight.
        const QDateTime begin(date, QTime(8, 0).addSecs(rnd.below(8 * 3600)));
        const int seconds = 300 + rnd.below(1500);
        // Results first: the protocol row carries the mark and goes in before its questions.
        std::vector<bool> results(static_cast<size_t>(count));
        int right = 0;
        for (int j = 0; j < count; ++j) {
            // Three in four answers are right on average. The outcomes are kept because the
            // question loop further down must agree with the mark computed from them.
            results[static_cast<size_t>(j)] = rnd.below(4) != 0;
            right += results[static_cast<size_t>(j)] ? 1 : 0;
        }
        const double share = static_cast<double>(right) / count;
        // The same limits are written to Ex, Good and Satisf below and have to change together. 15
        // right out of 20 is 0.75 and earns a 4; 11 out of 20 is 0.55 and earns a 2.
        const double mark = share >= 0.9 ? 5 : share >= 0.75 ? 4 : share >= 0.6 ? 3 : 2;
        prot.setParam(QStringLiteral("ProtCode"), p);
        prot.setParam(QStringLiteral("CurDate"), date);
        prot.setParam(QStringLiteral("FIO"), fio);
        prot.setParam(QStringLiteral("FirmName"), QStringLiteral("Цех № %1").arg(1 + p % 12));
        prot.setParam(QStringLiteral("PostName"), QStringLiteral("Оператор %1 разряда").arg(3 + p % 4));
        prot.setParam(QStringLiteral("ProgName"), QStringLiteral("Программа %1").arg(1 + p % s.programs));
        const bool byTicket = p % 5 == 0;
        // Every fifth protocol names a ticket, and flQCardSet follows the same condition. Since p
        // is then a multiple of 5, only tickets 1, 6, 11, 16, 21 and 26 occur.
        prot.setParam(QStringLiteral("QCardName"),
                      byTicket ? QVariant(QStringLiteral("Билеты 2023, билет %1").arg(p % 30 + 1)) : QVariant());
        prot.setParam(QStringLiteral("flQCardSet"), byTicket ? 1 : 0);
        prot.setParam(QStringLiteral("TestName"), QStringLiteral("Ежегодная проверка знаний"));
        prot.setParam(QStringLiteral("TestType"), 1);
        prot.setParam(QStringLiteral("Correct"), 1.0);
        prot.setParam(QStringLiteral("Wrong"), 0.0);
        prot.setParam(QStringLiteral("Missed"), 0.0);
        prot.setParam(QStringLiteral("Ex"), 0.9);
        prot.setParam(QStringLiteral("Good"), 0.75);
        prot.setParam(QStringLiteral("Satisf"), 0.6);
        prot.setParam(QStringLiteral("TestTime"), 30);
        // The two indexes are 5 apart modulo 12, so the chairman and the member never share a
        // name.
        prot.setParam(QStringLiteral("Examiner"),
                      QStringLiteral("Председатель: %1\nЧлены комиссии: %2")
                          .arg(QString::fromUtf8(kNames[p % 12]), QString::fromUtf8(kNames[(p + 5) % 12])));
        prot.setParam(QStringLiteral("KeepQuest"), 0);
        prot.setParam(QStringLiteral("ShowAnsCnt"), 1);
        prot.setParam(QStringLiteral("ShowNextDate"), 1);
        // This date is passed as text in a fixed format, unlike CurDate, which is passed as a
        // QDate.
        prot.setParam(QStringLiteral("NextDate"), date.addYears(1).toString(QStringLiteral("dd.MM.yyyy")));
        prot.setParam(QStringLiteral("QuestCnt"), count);
        prot.setParam(QStringLiteral("Mark"), mark);
        prot.setParam(QStringLiteral("TestBegin"), begin);
        prot.setParam(QStringLiteral("TestEnd"), begin.addSecs(seconds));
        // The duration is stored as a time of day counted from midnight: 1799 seconds become
        // 00:29:59. This works only for less than 24 hours.
        prot.setParam(QStringLiteral("TestInterval"), QTime(0, 0).addSecs(seconds));
        prot.execute();

        // Gives successive protocols different starting points: with 100000 questions, protocol 1
        // starts at index 7717 and protocol 13 at 100321 % 100000 = 321.
        const int start = (p * 7717) % n;
        // Declared inside the protocol loop, so each protocol begins with empty sets and gets its
        // own theme and document rows.
        QSet<qint64> themes, docs;
        for (int j = 0; j < count; ++j) {
            // Wraps past the end: from 7717 with step 5000, the 20th index is 102717 % 100000 =
            // 2717.
            const int qi = (start + j * step) % n;
            const QuestRow &q = quests[static_cast<size_t>(qi)];
            const bool ok = results[static_cast<size_t>(j)];
            pquest.setParam(QStringLiteral("ProtCode"), p);
            pquest.setParam(QStringLiteral("SysQuestCode"), q.sysCode);
            pquest.setParam(QStringLiteral("SysQuestLevel"), kLevel);
            pquest.setParam(QStringLiteral("TemaCode"), q.tema);
            pquest.setParam(QStringLiteral("TemaLevel"), kLevel);
            pquest.setParam(QStringLiteral("DocCode"), q.doc);
            pquest.setParam(QStringLiteral("DocLevel"), kLevel);
            pquest.setParam(QStringLiteral("QuestType"), q.type);
            pquest.setParam(QStringLiteral("QuestText"), q.text);
            pquest.setParam(QStringLiteral("HelpFile"), q.helpFile);
            pquest.setParam(QStringLiteral("PictFile"), q.pictFile);
            pquest.setParam(QStringLiteral("PictComment"), q.pictComment);
            pquest.setParam(QStringLiteral("PictBody"), q.pictBody.isNull() ? QVariant() : QVariant(q.pictBody));
            // The outcome is coded 1 for right and 2 for wrong here, not 1 and 0 as in the answer
            // flags below.
            pquest.setParam(QStringLiteral("Correct"), ok ? 1 : 2);
            pquest.setParam(QStringLiteral("Ball"), ok ? 1.0 : 0.0);
            // A choice question counts one answer; in the other types all perQuest answers count.
            // A wrong result leaves the selected-and-correct count at 0.
            pquest.setParam(QStringLiteral("CorrAnsCnt"), q.type == 1 ? 1 : perQuest);
            pquest.setParam(QStringLiteral("SelAnsCnt"), q.type == 1 ? 1 : perQuest);
            pquest.setParam(QStringLiteral("SelCorrAnsCnt"), ok ? (q.type == 1 ? 1 : perQuest) : 0);
            pquest.execute();
            for (int a = 0; a < perQuest; ++a) {
                const AnswerRow &r = answers[static_cast<size_t>(qi * perQuest + a)];
                const bool chosen = q.type == 1 ? (ok ? r.correct == 1 : a == 0) : true;
                pans.setParam(QStringLiteral("ProtCode"), p);
                pans.setParam(QStringLiteral("SysQuestCode"), r.sysCode);
                pans.setParam(QStringLiteral("SysQuestLevel"), kLevel);
                pans.setParam(QStringLiteral("AnsCode"), r.ansCode);
                pans.setParam(QStringLiteral("AnsText"), r.text);
                pans.setParam(QStringLiteral("Correct"), r.correct);
                pans.setParam(QStringLiteral("AnsType"), r.ansType ? QVariant(r.ansType) : QVariant());
                // Choice answers have no position and get -1. In the other types a right result
                // repeats the answer codes and a wrong one reverses them: 4, 3, 2, 1 for four
                // answers.
                pans.setParam(QStringLiteral("AnsNum"), q.type == 1 ? -1 : (ok ? r.ansCode : perQuest - a));
                pans.setNull(QStringLiteral("AnsNumEtalon"));
                pans.setNull(QStringLiteral("AnsNumSet"));
                pans.setNull(QStringLiteral("AnsNumPrec"));
                pans.setParam(QStringLiteral("flCorrAns"), r.correct == 1 ? 1 : 0);
                pans.setParam(QStringLiteral("flSelAns"), chosen ? 1 : 0);
                pans.setParam(QStringLiteral("flSelCorrAns"), ok ? 1 : 0);
                pans.execute();
            }
            const qint64 temaKey = q.tema;
            if (!themes.contains(temaKey)) {
                themes.insert(temaKey);
                ptema.setParam(QStringLiteral("ProtCode"), p);
                ptema.setParam(QStringLiteral("TemaCode"), q.tema);
                ptema.setParam(QStringLiteral("TemaLevel"), kLevel);
                ptema.setParam(QStringLiteral("TemaName"), QStringLiteral("Тема %1").arg(q.tema));
                ptema.execute();
            }
            // The theme goes in the upper 32 bits and the document in the lower, because a
            // document linked to two themes needs a row under each. Theme 1 with document 5 gives
            // 4294967301.
            const qint64 docKey = (qint64(q.tema) << 32) | quint32(q.doc);
            if (!docs.contains(docKey)) {
                docs.insert(docKey);
                pdoc.setParam(QStringLiteral("ProtCode"), p);
                pdoc.setParam(QStringLiteral("TemaCode"), q.tema);
                pdoc.setParam(QStringLiteral("TemaLevel"), kLevel);
                pdoc.setParam(QStringLiteral("DocCode"), q.doc);
                pdoc.setParam(QStringLiteral("DocLevel"), kLevel);
                pdoc.setParam(QStringLiteral("DocName"), QStringLiteral("Документ № %1").arg(q.doc));
                pdoc.execute();
            }
        }
    }
    fb::Query::generatorValue(tr, QStringLiteral("GN_PROTCODE"), s.protocols);
}

// Codes start at 1 in every table and the generators are not advanced, so the target tables must
// not already hold these codes. The result equals themes * docsPerTheme * perDoc when none of them
// is negative.
int fillThemeGrid(fb::Transaction *tr, const ThemeGrid &g)
{
    fb::Query prog(
        tr, QStringLiteral("insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (:c, 1, :c, :n)"));
    for (int p = 0; p < g.programs.size(); ++p) {
        prog.setParam(QStringLiteral("c"), p + 1);
        prog.setParam(QStringLiteral("n"), g.programs.at(p));
        prog.execute();
    }
    fb::Query tema(tr, QStringLiteral("insert into Tema (TemaCode, TemaLevel, TemaName) values (:c, 1, :n)"));
    fb::Query doc(tr, QStringLiteral("insert into Doc (DocCode, DocLevel, DocName) values (:c, 1, :n)"));
    fb::Query link(
        tr, QStringLiteral("insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (:t, 1, :d, 1)"));
    // :q appears twice, so setting it once fills both SysQuestCode and QuestCode.
    fb::Query quest(
        tr,
        QStringLiteral(
            "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,"
            " ParaCode, QuestCode, QuestType, QuestText, HelpFile, PictFile, PictComment, PictBody)"
            " values (:q, 1, :t, 1, :d, 1, :r, :g, 1, :q, :type, :text, :help, :pf, :pc, :pb)"));
    fb::Query member(
        tr, QStringLiteral(
                "insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 1, :q, 1)"));
    fb::Query answer(
        tr, QStringLiteral("insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType)"
                           " values (:q, 1, :a, :text, :c, 0)"));
    fb::Query task(
        tr, QStringLiteral("insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp)"
                           " values (1, :t, 1, :d, 1, :n, :g)"));
    // Runs on through all themes and documents without a reset, which keeps question codes unique
    // over the whole grid.
    int q = 0;
    for (int t = 1; t <= g.themes; ++t) {
        tema.setParam(QStringLiteral("c"), t);
        tema.setParam(QStringLiteral("n"), QStringLiteral("Тема %1").arg(t));
        tema.execute();
        for (int j = 1; j <= g.docsPerTheme; ++j) {
            // Numbers documents without gaps across themes: with 4 per theme, the 2nd document of
            // theme 3 is (3 - 1) * 4 + 2 = 10.
            const int d = (t - 1) * g.docsPerTheme + j;
            doc.setParam(QStringLiteral("c"), d);
            doc.setParam(QStringLiteral("n"), QStringLiteral("Документ %1").arg(d));
            doc.execute();
            link.setParam(QStringLiteral("t"), t);
            link.setParam(QStringLiteral("d"), d);
            link.execute();
            // Asked once per pair, so its questions either all carry the picture or none do. The
            // callback is tested first because calling an empty std::function throws; the other
            // callbacks are guarded likewise.
            const bool pictures = g.pictures && g.pictures(t, j);
            for (int k = 0; k < g.perDoc; ++k) {
                ++q;
                quest.setParam(QStringLiteral("q"), q);
                quest.setParam(QStringLiteral("t"), t);
                quest.setParam(QStringLiteral("d"), d);
                quest.setParam(QStringLiteral("g"), g.glava ? g.glava(k) : 1);
                quest.setParam(QStringLiteral("r"), g.razd ? g.razd(k) : 1);
                quest.setParam(QStringLiteral("type"), g.type ? g.type(k) : 1);
                quest.setParam(QStringLiteral("text"), g.text ? QVariant(g.text(q)) : QVariant());
                quest.setParam(QStringLiteral("help"), g.helpFile ? QVariant(g.helpFile(d, k)) : QVariant());
                quest.setParam(QStringLiteral("pf"), pictures ? QVariant(QStringLiteral(".png")) : QVariant());
                quest.setParam(QStringLiteral("pc"), pictures ? QVariant(QStringLiteral("Схема")) : QVariant());
                quest.setParam(QStringLiteral("pb"), pictures ? QVariant(g.picture) : QVariant());
                quest.execute();
                // The membership row refers to the question just written, so it has to follow
                // quest.execute().
                if (g.member && g.member(t, j, k)) {
                    member.setParam(QStringLiteral("q"), q);
                    member.execute();
                }
                for (int a = 1; a <= g.answers; ++a) {
                    answer.setParam(QStringLiteral("q"), q);
                    answer.setParam(QStringLiteral("a"), a);
                    answer.setParam(QStringLiteral("text"), QStringLiteral("Ответ %1 на вопрос %2").arg(a).arg(q));
                    answer.setParam(QStringLiteral("c"), a == 1 ? 1 : 0);
                    answer.execute();
                }
            }
            // Reset for every pair, so a callback that returns true without setting one of them
            // writes 0 and not the previous pair's value.
            int questCnt = 0, grp = 0;
            if (g.taskRow && g.taskRow(t, j, &questCnt, &grp)) {
                task.setParam(QStringLiteral("t"), t);
                task.setParam(QStringLiteral("d"), d);
                task.setParam(QStringLiteral("n"), questCnt);
                task.setParam(QStringLiteral("g"), grp);
                task.execute();
            }
        }
    }
    return q;
}

// Departments and posts go in first because persons refer to their codes. firms and posts act as
// divisors and must be at least 1 when there are persons. The generators are left alone.
void fillStaff(fb::Transaction *tr, int persons, int firms, int posts)
{
    fb::Query firm(tr, QStringLiteral("insert into Firm (FirmCode, FirmName) values (:c, :n)"));
    for (int f = 1; f <= firms; ++f) {
        firm.setParam(QStringLiteral("c"), f);
        firm.setParam(QStringLiteral("n"), QStringLiteral("Подразделение № %1").arg(f));
        firm.execute();
    }
    fb::Query post(tr, QStringLiteral("insert into Post (PostCode, PostName) values (:c, :n)"));
    for (int p = 1; p <= posts; ++p) {
        post.setParam(QStringLiteral("c"), p);
        post.setParam(QStringLiteral("n"), QStringLiteral("Должность № %1").arg(p));
        post.execute();
    }
    fb::Query person(tr,
                     QStringLiteral("insert into Person (PersCode, FIO, FirmCode, PostCode) values (:c, :n, :f, :p)"));
    for (int i = 1; i <= persons; ++i) {
        person.setParam(QStringLiteral("c"), i);
        person.setParam(QStringLiteral("n"), QStringLiteral("Сотрудник %1 Иванович").arg(i));
        // With 10 departments, person 1 lands in department 2 and person 10 in department 1.
        // Person 200 is the first to lack both department and post, as 200 is divisible by 50 and
        // 40.
        person.setParam(QStringLiteral("f"), i % 50 == 0 ? QVariant() : QVariant(i % firms + 1));
        person.setParam(QStringLiteral("p"), i % 40 == 0 ? QVariant() : QVariant(i % posts + 1));
        person.execute();
    }
}

} // namespace bench
