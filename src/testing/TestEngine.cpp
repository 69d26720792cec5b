/*
 * Draws a test and marks it. A draw seeds the random source, collects question keys from the
 * composition or from a ticket, shuffles them, loads the questions with their pictures and lays
 * out their answers; the start time is taken last. These steps share one random source in a fixed
 * order (group shares, rows, asking order, answer places), so moving a call changes the test that
 * a given seed yields. Marking works on the same TQuestEl list: markQuestion sets Result and the
 * counters, and markTest turns them into balls and the mark.
 */
#include "testing/TestEngine.h"

#include "app/FileReplace.h"
#include "common/library/LibraryLinks.h"
#include "data/Dataset.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace {

// Rows in key order, so that a scripted source gives one draw whatever the server's plan. The
// order is on expressions: the engine sorts the document's rows instead of walking the whole
// question key for each document, which made every draw grow with the base.
const QString SqlDocQuestions = QStringLiteral(
    "Select q.SysQuestCode, q.SysQuestLevel from Quest q where q.DocCode= :DocCode AND q.DocLevel= :DocLevel"
    " AND q.TemaCode= :TemaCode AND q.TemaLevel= :TemaLevel AND EXISTS (Select * from QuestProg qp where"
    " qp.ProgCode= :ProgCode AND qp.ProgLevel= :ProgLevel AND qp.SysQuestCode= q.SysQuestCode AND"
    " qp.SysQuestLevel= q.SysQuestLevel) ORDER BY q.SysQuestCode + 0, q.SysQuestLevel + 0");
const QString SqlTicketQuestions = QStringLiteral(
    "Select SysQuestCode, SysQuestLevel from QCardList where QCardSetCode= :QCardSetCode AND QCardCode= :QCardCode"
    " ORDER BY SysQuestCode, SysQuestLevel");
const QString SqlQuestion = QStringLiteral(
    "Select q.TemaCode, q.TemaLevel, q.SysQuestCode, q.SysQuestLevel, q.QuestText, q.QuestType, q.HelpFile,"
    " q.PictFile, q.PictBody, q.PictComment, d.DocName, q.DocCode, q.DocLevel from Quest q, Doc d where"
    " q.SysQuestCode = :SysQuestCode AND q.SysQuestLevel= :SysQuestLevel AND q.DocCode=d.DocCode AND"
    " q.DocLevel= d.DocLevel");

// Dataset sets its select only when it changes: a new text would prepare again.
void useSelect(Dataset *ds, const QString &sql)
{
    // The set is closed before its select or parameters change, so the next open runs with the new
    // ones.
    ds->close();
    if (ds->selectSql() != sql)
        ds->setSelectSql(sql);
}

int intOf(const Dataset &ds, int row, int field)
{
    return ds.value(row, field).toInt();
}

QList<QuestKey> keyRows(Dataset *ds)
{
    ds->open();
    ds->fetchAll();
    const int code = ds->fieldIndex(QStringLiteral("SysQuestCode"));
    const int level = ds->fieldIndex(QStringLiteral("SysQuestLevel"));
    QList<QuestKey> keys;
    keys.reserve(ds->rowCount());
    for (int r = 0; r < ds->rowCount(); ++r)
        keys.append({intOf(*ds, r, code), intOf(*ds, r, level)});
    ds->close();
    return keys;
}

// Answered choice, sequence and matching questions share the rule for the incomplete result.
void settleResult(TQuestEl &q)
{
    // Three right answers of which two are ticked, with none wrong, arrive as Result 1 with 2 < 3
    // and become 3. In types 2 and 3 every item is compared, so Result 1 there already means that
    // all are right.
    if (!q.Answered)
        q.Result = 0;
    else if (q.QuestType <= 3 && q.Result == 1 && q.SelCorrAnsCnt > 0 && q.SelCorrAnsCnt < q.CorrAnsCnt)
        q.Result = 3;
    // A choice question whose ticks were all cleared again has no answer to be right.
    if (q.QuestType == 1 && q.SelAnsCnt == 0)
        q.Result = 0;
}

bool withinDeviation(const TAnsEl &a)
{
    // With etalon 0.3 and deviation 0.1, a typed 0.4 differs by slightly more than 0.1 in binary;
    // the small slack, scaled by the size of the etalon, still accepts it. A deviation of 0 gets
    // no slack and asks for the exact number.
    const double d = std::fabs(a.AnsNumSet - a.AnsNumEtalon);
    if (a.AnsNumPrec > 0)
        return d <= a.AnsNumPrec + 1e-9 * std::max(1.0, std::fabs(a.AnsNumEtalon));
    return d <= a.AnsNumPrec; // NaN compares false
}

} // namespace

// Gives 0 to n - 1. For n of 1 or less it takes no number from the generator, so such calls do not
// shift the later draws.
int GeneratorRandom::below(int n)
{
    if (n <= 1)
        return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(m_gen);
}

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

quint64 Clock::seed() const
{
    return static_cast<quint64>(std::chrono::system_clock::now().time_since_epoch().count());
}

// Splits T questions over the documents in proportion to their counts, never giving one more than
// it has. Counts {5, 3, 2} with T = 5 give 2.5, 1.5 and 1, rounded to 2, 2 and 1. Counts {3, 3, 3}
// with T = 5 round to 2 each, and the one too many is taken off at random.
QVector<int> AllocateGroup(int T, const QVector<int> &counts, RandomSource &random)
{
    const int m = counts.size();
    QVector<int> a(m, 0);
    if (m == 0)
        return a;
    long long sum = 0;
    for (int n : counts)
        sum += std::max(0, n);
    // T is held to the questions that exist; without this the last loop would never end when a
    // group is asked for more than it has.
    T = static_cast<int>(std::clamp<long long>(T, 0, sum));
    int total = 0;
    if (m < sum) {
        const double x = double(T) / double(sum);
        for (int i = 0; i < m; ++i) {
            // nearbyint rounds in the default mode: to nearest, halves to even.
            a[i] = static_cast<int>(std::nearbyint(std::max(0, counts[i]) * x));
            total += a[i];
        }
        while (total > T) {
            const int r = random.below(m);
            if (a[r] > 0) {
                --a[r];
                --total;
            }
        }
    } else {
        // Here the documents average at most one question, so single questions go to different
        // documents first. Counts {2, 0, 1} with T = 3 reach two this way; the tries are limited
        // because no third document can take one, and the last loop adds the rest.
        for (int t = 0; t < 10 * m && total != T; ++t) {
            const int r = random.below(m);
            if (counts[r] > 0 && a[r] == 0) {
                a[r] = 1;
                ++total;
            }
        }
    }
    while (total < T) {
        const int r = random.below(m);
        if (counts[r] > a[r]) {
            ++a[r];
            ++total;
        }
    }
    return a;
}

// Turns a group's total into a SelQuest for each of its documents. A group is a run of
// neighbouring documents with the same non-zero Grp, and its total is read from the first of them.
// The shares overwrite it, so the themes must come in with the totals still in place.
void shareGroups(QList<TTema> &themes, RandomSource &random)
{
    // Entry 0 of the themes and of each document list is not used; both loops start from 1.
    for (int t = 1; t < themes.size(); ++t) {
        QList<TDoc> &docs = themes[t].Docs;
        int j = 1;
        while (j < docs.size()) {
            const int g = docs[j].Grp;
            int last = j;
            while (last + 1 < docs.size() && docs[last + 1].Grp == g)
                ++last;
            if (g != 0) {
                QVector<int> counts;
                counts.reserve(last - j + 1);
                for (int d = j; d <= last; ++d)
                    counts.append(docs[d].qCnt);
                const QVector<int> shares = AllocateGroup(docs[j].SelQuest, counts, random);
                for (int d = j; d <= last; ++d)
                    docs[d].SelQuest = shares[d - j];
            }
            j = last + 1;
        }
    }
}

// Picks count of the rows 1 to N by strides, in ascending order. For N = 10 and count 3 the stride
// is 3, so the picks are 1 or 2, 4 or 5, and 7 or 8. For count 7 such picks name the three rows
// left out.
QVector<int> pickRows(int rows, int count, RandomSource &random)
{
    const int N = std::max(0, rows);
    const int S = std::clamp(count, 0, N);
    QVector<int> taken;
    if (S == 0)
        return taken;
    taken.reserve(S);
    // Besides saving random numbers, this return keeps k above 0 for the division below.
    if (S == N) {
        for (int r = 1; r <= N; ++r)
            taken.append(r);
        return taken;
    }
    const bool keep = N - S >= S;
    const int k = keep ? S : N - S;
    const int step = N / k; // k <= N / 2, so step >= 2
    // The extra entry stays 0, which no row number equals, so after the last pick the loop below
    // compares against it and never reads past the end.
    QVector<int> picks(k + 1, 0);
    for (int i = 1; i <= k; ++i)
        picks[i - 1] = 1 + (i - 1) * step + random.below(step - 1);
    int p = 0;
    for (int r = 1; r <= N; ++r) {
        const bool hit = r == picks[p];
        if (hit)
            ++p;
        if (hit == keep)
            taken.append(r);
    }
    return taken;
}

// Gives the numbers 0 to count - 1 in random order, each once; a number already used is drawn
// again.
QVector<int> askingOrder(int count, RandomSource &random)
{
    QVector<int> order;
    order.reserve(count);
    QVector<bool> used(count, false);
    while (order.size() < count) {
        const int r = random.below(count);
        if (!used[r]) {
            used[r] = true;
            order.append(r);
        }
    }
    return order;
}

// Lays the answers out in places. An AnsCode of -1 marks a free place, so codes from the base have
// to be 0 or more to hold theirs, and freePlace never returns if no place is free.
QVector<TAnsEl> arrangeAnswers(int questType, const QVector<AnswerRow> &rows, RandomSource &random)
{
    QVector<TAnsEl> out;
    auto freePlace = [&] {
        int r;
        do
            r = random.below(out.size());
        while (out[r].AnsCode >= 0);
        return r;
    };
    auto fill = [](TAnsEl &a, const AnswerRow &row) {
        a.AnsCode = row.AnsCode;
        a.AnsText = row.AnsText;
        a.Correct = row.Correct;
        a.Selected = false;
    };
    auto prepare = [&](int places) {
        out.resize(places);
        for (int i = 0; i < places; ++i) {
            out[i].AnsNum = i + 1;
            out[i].AnsCode = -1;
        }
    };
    switch (questType) {
    case 1:
    case 2:
        // As many places as rows, so every row finds one. Type 1 keeps the place numbers in
        // AnsNum; type 2 starts from -1, a number not yet given.
        prepare(rows.size());
        for (const AnswerRow &row : rows)
            fill(out[freePlace()], row);
        if (questType == 2)
            for (TAnsEl &a : out)
                a.AnsNum = -1;
        break;
    case 3: {
        // Only statements and associations take places: another row could never be matched.
        const int places = static_cast<int>(std::count_if(
            rows.begin(), rows.end(), [](const AnswerRow &r) { return r.AnsType == 1 || r.AnsType == 2; }));
        prepare(places);
        int s = 0;
        // Statements go first, in the order of the rows, and keep the numbers 1 to s. Being
        // filled, they are passed over by freePlace, so the associations are shuffled among the
        // places after them; markQuestion relies on this split.
        for (const AnswerRow &row : rows)
            if (row.AnsType == 1) {
                fill(out[s], row);
                out[s].AnsType = 1;
                ++s;
            }
        for (const AnswerRow &row : rows)
            if (row.AnsType == 2) {
                TAnsEl &a = out[freePlace()];
                fill(a, row);
                a.AnsType = 2;
                a.AnsNum = 0;
            }
        for (int i = s; i < out.size(); ++i)
            out[i].AnsNum = -1;
        break;
    }
    case 4:
        // A typed number needs a single answer, so only the first row counts; no rows leave the
        // list empty.
        if (!rows.isEmpty()) {
            TAnsEl a;
            a.AnsNum = 1;
            a.AnsCode = rows.first().AnsCode;
            a.AnsNumEtalon = rows.first().AnsNumber;
            a.AnsNumPrec = rows.first().Prec;
            out.append(a);
        }
        break;
    default: break;
    }
    return out;
}

// Text that is not a number leaves the earlier AnsNumSet. Answered is not touched here, so a
// question not marked as answered still gets Result 0.
void takePendingNumber(TQuestEl &quest, const QString &text)
{
    if (quest.QuestType != 4 || quest.Answers.isEmpty())
        return;
    if (const std::optional<double> v = readTypedNumber(text))
        quest.Answers.first().AnsNumSet = *v;
}

// Counts from zero each time, so a question can be marked again. Result starts as right, a
// mismatch in compare makes it 2, and settleResult has the last word. An unknown type returns
// before anything is reset.
void markQuestion(TQuestEl &q)
{
    if (q.QuestType < 1 || q.QuestType > 4)
        return;
    q.CorrAnsCnt = q.SelAnsCnt = q.SelCorrAnsCnt = 0;
    q.Result = 1;
    q.Ball = 0.0;
    auto selection = [&q](TAnsEl &a) {
        if (a.Selected)
            ++q.SelAnsCnt;
        a.flSelAns = a.Selected ? 1 : 0;
    };
    auto compare = [&q](TAnsEl &a, bool right) {
        if (right) {
            ++q.SelCorrAnsCnt;
            a.flSelCorrAns = 1;
        } else {
            a.flSelCorrAns = 0;
            q.Result = 2;
        }
    };
    switch (q.QuestType) {
    case 1:
        for (TAnsEl &a : q.Answers) {
            if (a.Correct == 1)
                ++q.CorrAnsCnt;
            a.flCorrAns = a.Correct;
            selection(a);
            // Only ticked answers are compared: a right answer left unticked is no mismatch, it
            // shows as SelCorrAnsCnt below CorrAnsCnt.
            if (a.Selected)
                compare(a, a.Correct == 1);
        }
        break;
    case 2:
        for (TAnsEl &a : q.Answers) {
            ++q.CorrAnsCnt;
            a.flCorrAns = 1;
            selection(a);
            // AnsCode serves as the item's place in the right sequence, AnsNum as the place it was
            // given.
            compare(a, a.AnsNum == a.AnsCode);
        }
        break;
    case 3: {
        int i = 0;
        // Steps over the statements, which arrangeAnswers put in front; only associations are
        // counted.
        while (i < q.Answers.size() && q.Answers[i].AnsType == 1)
            ++i;
        for (; i < q.Answers.size(); ++i) {
            TAnsEl &a = q.Answers[i];
            ++q.CorrAnsCnt;
            a.flCorrAns = 1;
            selection(a);
            compare(a, a.AnsNum == a.Correct);
        }
        break;
    }
    case 4:
        if (!q.Answers.isEmpty()) {
            TAnsEl &a = q.Answers.first();
            q.CorrAnsCnt = 1;
            a.flCorrAns = 1;
            selection(a);
            compare(a, withinDeviation(a));
        }
        break;
    }
    settleResult(q);
}

double markTest(QList<TQuestEl> &quests, const Regulation &reg)
{
    for (TQuestEl &q : quests)
        markQuestion(q);
    double sum = 0.0;
    switch (reg.TestType) {
    case 1: {
        int right = 0;
        for (TQuestEl &q : quests) {
            q.Ball = 0.0;
            if (q.Result == 1)
                ++right;
        }
        // An empty test gives NaN, which fails all three comparisons, so the mark is 2. With 17
        // right of 20 the share is 0.85: Ex 0.9 is missed, Good 0.8 is met, and the mark is 4. An
        // incomplete answer does not count as right.
        const double share = quests.isEmpty() ? std::nan("") : double(right) / double(quests.size());
        if (share >= reg.Ex)
            return 5;
        if (share >= reg.Good)
            return 4;
        if (share >= reg.Satisf)
            return 3;
        return 2;
    }
    case 2:
        for (TQuestEl &q : quests) {
            q.Ball = 0.0;
            // A wrong answer costs nothing in this type. An incomplete one earns a part of Missed:
            // 2 of 3 right answers with Missed 3 give 2 * 3 / 3 = 2. Result 3 needs CorrAnsCnt
            // above 0, so the division is defined.
            if (q.Answered && q.Result == 1)
                q.Ball = reg.Correct;
            else if (q.Answered && q.Result == 3)
                q.Ball = q.SelCorrAnsCnt * reg.Missed / q.CorrAnsCnt;
            sum += q.Ball;
        }
        return sum;
    case 3:
        for (TQuestEl &q : quests) {
            // Skipped, whether never touched or answered and cleared again, earns Missed2.
            q.Ball = q.Result == 1 ? reg.Correct : q.Result == 2 ? reg.Wrong : reg.Missed2;
            sum += q.Ball;
        }
        return sum;
    default:
        for (TQuestEl &q : quests)
            q.Ball = 0.0;
        return 0.0;
    }
}

// pictFile is an extension appended as it stands, so it needs its own point: question 12/30 with
// .jpg ends in draw-12-30.jpg. Text that is no picture extension gives an empty path, and load
// then keeps no picture.
QString drawPicturePath(const QString &dir, int sysQuestCode, int sysQuestLevel, const QString &pictFile)
{
    if (!isPictureExtension(pictFile))
        return QString();
    // The separator keeps 12/30 and 123/0 apart; the prefix keeps clear of the other caches' names.
    return QDir::cleanPath(dir) + QStringLiteral("/draw-") + QString::number(sysQuestCode) + QLatin1Char('-')
           + QString::number(sysQuestLevel) + pictFile;
}

TestDraw::TestDraw(Dataset *dstQuest, Dataset *dstAns, RandomSource &random, const Clock &clock)
    : m_quest(dstQuest), m_ans(dstAns), m_random(random), m_clock(clock)
{
}

// Groups are shared out first, because the loops below ask each document for its own SelQuest;
// this changes themes. The keys come in the order of themes and documents, and load shuffles them.
QList<QuestKey> TestDraw::drawComposition(QList<TTema> &themes, int progCode, int progLevel)
{
    shareGroups(themes, m_random);
    useSelect(m_quest, SqlDocQuestions);
    m_quest->setParam(QStringLiteral("ProgCode"), progCode);
    m_quest->setParam(QStringLiteral("ProgLevel"), progLevel);
    QList<QuestKey> drawn;
    for (int t = 1; t < themes.size(); ++t) {
        const TTema &tema = themes[t];
        for (int d = 1; d < tema.Docs.size(); ++d) {
            const TDoc &doc = tema.Docs[d];
            if (doc.SelQuest <= 0)
                continue;
            m_quest->setParam(QStringLiteral("DocCode"), doc.DocCode);
            m_quest->setParam(QStringLiteral("DocLevel"), doc.DocLevel);
            m_quest->setParam(QStringLiteral("TemaCode"), tema.TemaCode);
            m_quest->setParam(QStringLiteral("TemaLevel"), tema.TemaLevel);
            // pickRows counts rows from 1 and this list from 0. If there are fewer rows than
            // SelQuest, all of them are taken.
            const QList<QuestKey> rows = keyRows(m_quest);
            // The strides follow the rows there are now, not the count the composition was made with.
            for (int r : pickRows(rows.size(), doc.SelQuest, m_random))
                drawn.append(rows[r - 1]);
        }
    }
    return drawn;
}

QList<QuestKey> TestDraw::drawTicket(int qCardSetCode, int qCardCode)
{
    useSelect(m_quest, SqlTicketQuestions);
    m_quest->setParam(QStringLiteral("QCardSetCode"), qCardSetCode);
    m_quest->setParam(QStringLiteral("QCardCode"), qCardCode);
    return keyRows(m_quest);
}

// Expects the answer list closed and without its master, as load arranges, and closes it again for
// the next question.
QVector<AnswerRow> TestDraw::answerRows(const QuestKey &key)
{
    m_ans->setParam(QStringLiteral("SysQuestCode"), key.SysQuestCode);
    m_ans->setParam(QStringLiteral("SysQuestLevel"), key.SysQuestLevel);
    m_ans->open();
    m_ans->fetchAll();
    const int fCode = m_ans->fieldIndex(QStringLiteral("AnsCode"));
    const int fText = m_ans->fieldIndex(QStringLiteral("AnsText"));
    const int fCorrect = m_ans->fieldIndex(QStringLiteral("Correct"));
    const int fType = m_ans->fieldIndex(QStringLiteral("AnsType"));
    const int fNumber = m_ans->fieldIndex(QStringLiteral("AnsNumber"));
    const int fPrec = m_ans->fieldIndex(QStringLiteral("Prec"));
    QVector<AnswerRow> rows;
    rows.reserve(m_ans->rowCount());
    for (int r = 0; r < m_ans->rowCount(); ++r) {
        AnswerRow a;
        a.AnsCode = intOf(*m_ans, r, fCode);
        a.AnsText = m_ans->value(r, fText).toString();
        a.Correct = intOf(*m_ans, r, fCorrect);
        a.AnsType = intOf(*m_ans, r, fType);
        a.AnsNumber = m_ans->value(r, fNumber).toDouble();
        a.Prec = m_ans->value(r, fPrec).toDouble();
        rows.append(a);
    }
    m_ans->close();
    return rows;
}

QList<TQuestEl> TestDraw::load(const QList<QuestKey> &keys, const QString &pictDir)
{
    // mkdir makes one level only, so the parent folder must exist; the new folder is open to its
    // owner alone.
    if (!QFileInfo(pictDir).isDir()
        && !QDir().mkdir(pictDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw std::runtime_error(
            (QStringLiteral("Не удалось создать папку ") + QDir::toNativeSeparators(pictDir)).toStdString());
    const QVector<int> order = askingOrder(keys.size(), m_random);

    useSelect(m_quest, SqlQuestion);
    QList<TQuestEl> quests;
    quests.reserve(order.size());
    for (int entry : order) {
        m_quest->setParam(QStringLiteral("SysQuestCode"), keys[entry].SysQuestCode);
        m_quest->setParam(QStringLiteral("SysQuestLevel"), keys[entry].SysQuestLevel);
        m_quest->open();
        // A question that is gone, or whose document no longer joins, is left out, so the test can
        // be shorter than the list of keys.
        if (m_quest->isEmpty()) {
            m_quest->close();
            continue;
        }
        TQuestEl q;
        auto text = [this](const char *f) { return m_quest->value(QString::fromLatin1(f)).toString(); };
        auto number = [this](const char *f) { return m_quest->value(QString::fromLatin1(f)).toInt(); };
        q.TemaCode = number("TemaCode");
        q.TemaLevel = number("TemaLevel");
        q.SysQuestCode = number("SysQuestCode");
        q.SysQuestLevel = number("SysQuestLevel");
        q.QuestText = text("QuestText");
        // A null or zero type becomes 1, a choice question.
        q.QuestType = std::max(1, number("QuestType"));
        q.HelpFile = text("HelpFile");
        q.DocCode = number("DocCode");
        q.DocLevel = number("DocLevel");
        q.PictComment = text("PictComment");
        q.DocName = text("DocName");
        const QString pictFile = text("PictFile");
        if (!pictFile.isEmpty()) {
            const QString path = drawPicturePath(pictDir, q.SysQuestCode, q.SysQuestLevel, pictFile);
            if (!path.isEmpty()) {
                q.PictBody = m_quest->value(QStringLiteral("PictBody")).toByteArray();
                // Written at every draw: a file left from an earlier test may hold other bytes.
                QString error;
                if (!app::replaceFile(path, q.PictBody, app::LinkMode::ReplaceLink, &error, 0600))
                    throw std::runtime_error((QStringLiteral("Не удалось записать рисунок в файл ")
                                              + QDir::toNativeSeparators(path) + QStringLiteral(": ") + error)
                                                 .toStdString());
                q.PictPath = path;
            }
        }
        m_quest->close();
        quests.append(q);
    }

    // The answer list follows its own statement; the master link would override its parameters.
    Dataset *master = m_ans->master();
    m_ans->close();
    m_ans->setMaster(nullptr);
    try {
        for (TQuestEl &q : quests)
            q.Answers = arrangeAnswers(q.QuestType, answerRows({q.SysQuestCode, q.SysQuestLevel}), m_random);
    } catch (...) {
        // The master has to come back on failure too, or the list would no longer follow it after
        // a failed draw.
        m_ans->setMaster(master);
        throw;
    }
    m_ans->setMaster(master);
    return quests;
}

QList<TQuestEl> TestDraw::drawByComposition(QList<TTema> &themes, int progCode, int progLevel, const QString &pictDir)
{
    // Seeded before the composition is shared out, because that already draws random numbers.
    m_random.seed(m_clock.seed());
    QList<TQuestEl> quests = load(drawComposition(themes, progCode, progLevel), pictDir);
    // Taken after loading, so the time spent reading questions and writing pictures is not part of
    // the test.
    m_testStart = m_clock.now();
    return quests;
}

QList<TQuestEl> TestDraw::drawByTicket(int qCardSetCode, int qCardCode, const QString &pictDir)
{
    m_random.seed(m_clock.seed());
    QList<TQuestEl> quests = load(drawTicket(qCardSetCode, qCardCode), pictDir);
    // Reached only when loading succeeded; an exception leaves the former start time.
    m_testStart = m_clock.now();
    return quests;
}
