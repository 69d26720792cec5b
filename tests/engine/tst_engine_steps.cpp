/*
 * Checks the engine steps that build a test and mark it: sharing questions among documents,
 * picking rows, ordering questions and answers, reading a typed number, marking a question and
 * then a whole test, and naming a picture file. Small builders make questions and regulations from
 * short arguments, so a table row reads as one case with its expected outcome. Steps that draw
 * random numbers take a scripted source in the exact cases, which fixes each draw, and a seeded
 * generator where only the spread or the size matters. Marking works in place: a step fills fields
 * of the question it is given, and the tests read them back afterwards.
 */
#include "ScriptedRandom.h"

#include <QMap>
#include <QTest>

using Ints = QVector<int>;
// QTest::addColumn and QFETCH carry values in a QVariant, so a type used as a column, alone or
// inside a list, has to be declared as a metatype first.
Q_DECLARE_METATYPE(TQuestEl)
Q_DECLARE_METATYPE(AnswerRow)
Q_DECLARE_METATYPE(Regulation)

namespace {

// The defaults give a wrong answer of type 0, so a row spells out only what its case depends on.
AnswerRow ans(int code, const char *text, int correct = 0, int type = 0)
{
    AnswerRow a;
    a.AnsCode = code;
    a.AnsText = QString::fromLatin1(text);
    a.Correct = correct;
    a.AnsType = type;
    return a;
}

// "Text#AnsNum" per answer, with the type of a matching answer and the numbers of a numeric one.
QString describe(const QVector<TAnsEl> &answers)
{
    QStringList out;
    for (const TAnsEl &a : answers) {
        QString s = a.AnsText + QLatin1Char('#') + QString::number(a.AnsNum);
        if (a.AnsType)
            s += QStringLiteral("t") + QString::number(a.AnsType);
        // The numbers are printed when the expected value or the precision is not 0; an entered
        // number alone does not bring them out. An expected 10 with precision 0.5 and nothing
        // entered reads "#1=10~0.5@0".
        if (a.AnsNumEtalon != 0 || a.AnsNumPrec != 0)
            s += QStringLiteral("=%1~%2@%3").arg(a.AnsNumEtalon).arg(a.AnsNumPrec).arg(a.AnsNumSet);
        // No expected text in arrangeAnswers_data has this star, so those rows also check that a
        // freshly arranged answer is not selected.
        if (a.Selected)
            s += QLatin1Char('*');
        out << s;
    }
    return out.join(QLatin1Char(' '));
}

// One group of three digits per answer, in the order flCorrAns, flSelAns, flSelCorrAns: a right
// answer left unticked reads "100", a wrong one ticked "010".
QString flags(const TQuestEl &q)
{
    QStringList out;
    for (const TAnsEl &a : q.Answers)
        out << QStringLiteral("%1%2%3").arg(a.flCorrAns).arg(a.flSelAns).arg(a.flSelCorrAns);
    return out.join(QLatin1Char(' '));
}

// A choice question; rights and ticks one character per answer ("110", "101").
TQuestEl choice(const char *rights, const char *ticks, bool answered = true)
{
    TQuestEl q;
    q.QuestType = 1;
    // Only the end of rights stops the loop, so ticks must be at least as long. Numbers and codes
    // start at 1 and follow the position.
    for (int i = 0; rights[i]; ++i) {
        TAnsEl a;
        a.AnsNum = i + 1;
        a.AnsCode = i + 1;
        a.Correct = rights[i] == '1';
        a.Selected = ticks[i] == '1';
        q.Answers << a;
    }
    // Kept apart from the ticks, so that choice("10", "00") can stand for a question ticked and
    // then cleared, and the same with false for one never touched.
    q.Answered = answered;
    return q;
}

// A sequence question of answers coded 1..n with the positions entered (-1: none).
TQuestEl sequence(const Ints &entered)
{
    TQuestEl q;
    q.QuestType = 2;
    for (int i = 0; i < entered.size(); ++i) {
        TAnsEl a;
        a.AnsCode = i + 1;
        a.AnsNum = entered[i];
        // A position of 0 would count as entered; only a negative one means that the answer was
        // left out.
        a.Selected = entered[i] >= 0;
        q.Answers << a;
    }
    q.Answered = true;
    return q;
}

// Statements with matching codes 1 and 2, then their associations in the same order, with the
// codes entered for the associations.
TQuestEl matching(int x, int y)
{
    TQuestEl q;
    q.QuestType = 3;
    for (int i = 0; i < 4; ++i) {
        TAnsEl a;
        a.AnsType = i < 2 ? 1 : 2;
        // Gives 1, 2, 1, 2 over the four answers, so the first statement belongs to the first
        // association and the second to the second. Hence matching(1, 2) is right and matching(2,
        // 1) has both pairs crossed.
        a.Correct = i % 2 + 1;
        a.AnsNum = i < 2 ? i + 1 : (i == 2 ? x : y);
        // Only associations can be selected; the statements carry their own numbers 1 and 2, which
        // nobody enters.
        a.Selected = i >= 2 && a.AnsNum >= 0;
        q.Answers << a;
    }
    q.Answered = true;
    return q;
}

// The entered number is stored even when answered is false. The rows for unconfirmed input rely on
// this to show which number is left after the pending text has been taken.
TQuestEl numeric(double etalon, double prec, double entered, bool answered = true)
{
    TQuestEl q;
    q.QuestType = 4;
    TAnsEl a;
    a.AnsNum = 1;
    a.AnsNumEtalon = etalon;
    a.AnsNumPrec = prec;
    a.AnsNumSet = entered;
    a.Selected = answered;
    q.Answers << a;
    q.Answered = answered;
    return q;
}

// The meaning of a, b and c depends on type: for type 1 they are the thresholds Ex, Good and
// Satisf, for other types the points Correct, Wrong and Missed. The fields of the other set keep
// their defaults.
Regulation regulation(int type, double a, double b, double c)
{
    Regulation r;
    r.TestType = type;
    if (type == 1) {
        r.Ex = a;
        r.Good = b;
        r.Satisf = c;
    } else {
        r.Correct = a;
        r.Wrong = b;
        r.Missed = c;
        // Both fields for missed answers get the same value, so these tests cannot tell which of
        // the two a result came from.
        r.Missed2 = c;
    }
    return r;
}

// Right, incomplete (2 of 3 right ticked), wrong and untouched.
QList<TQuestEl> fourQuestions()
{
    // Marking gives these the results 1, 3, 2 and 0 in this order, so one list goes through each
    // outcome and the expected balls line up with it.
    return {choice("10", "10"), choice("1110", "1100"), choice("10", "01"), choice("10", "00", false)};
}

// The first questions are right and the remaining ones wrong, none incomplete or untouched, so the
// share of right ones is exactly right / all.
QList<TQuestEl> rightOf(int right, int all)
{
    QList<TQuestEl> out;
    for (int i = 0; i < all; ++i)
        out << (i < right ? choice("10", "10") : choice("10", "01"));
    return out;
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data. Where a slot is
// named like the function it tests, the call needs a leading ::, since the member would otherwise
// hide the function.
class EngineStepsTest : public QObject {
    Q_OBJECT
private slots:
    void allocateGroup_data()
    {
        QTest::addColumn<int>("T");
        QTest::addColumn<Ints>("counts");
        QTest::addColumn<Ints>("script");
        QTest::addColumn<Ints>("shares");
        // The shares are in proportion to the questions: 5 * 10 / 40 = 1.25 becomes 1 and 5 * 30 /
        // 40 = 3.75 becomes 4. They add up to 5, so nothing has to be drawn.
        QTest::newRow("5 over 10, 30") << 5 << Ints{10, 30} << Ints{} << Ints{1, 4};
        // The exact shares are 0.5 and 1.5. Rounding halves to even gives 0 and 2, which is the
        // wanted total; rounding them up would give 1 and 2, one too many.
        QTest::newRow("halves to even") << 2 << Ints{2, 6} << Ints{} << Ints{0, 2};
        QTest::newRow("0.5 and 1.5") << 2 << Ints{1, 3} << Ints{} << Ints{0, 2};
        QTest::newRow("even split") << 3 << Ints{2, 2, 2} << Ints{} << Ints{1, 1, 1};
        // Each share of 2 * 3 / 9 = 0.67 rounds to 1, which makes 3 instead of 2. The draw of 1
        // picks the second document to give one back.
        QTest::newRow("too many, one taken back") << 2 << Ints{3, 3, 3} << Ints{1} << Ints{1, 0, 1};
        // Each share is 2 * 5 / 20 = 0.5 and rounds to 0, so both questions are still to be
        // placed; the draws 0 and 3 give them to the first and the last document.
        QTest::newRow("all rounded to 0, filled") << 2 << Ints{5, 5, 5, 5} << Ints{0, 3} << Ints{1, 0, 0, 1};
        // The repeated 0 must not give the first document a second question, as it has only one;
        // the draw of 2 then places the other.
        QTest::newRow("one question each") << 2 << Ints{1, 1, 1} << Ints{0, 0, 2} << Ints{1, 0, 1};
        // The first draw hits a document without questions, so another draw is needed. A share may
        // not exceed the document's own count.
        QTest::newRow("empty document passed") << 1 << Ints{0, 1, 1} << Ints{0, 1} << Ints{0, 1, 0};
        QTest::newRow("count 0") << 0 << Ints{1, 1} << Ints{} << Ints{0, 0};
        QTest::newRow("count above the pooled total") << 9 << Ints{2, 3} << Ints{} << Ints{2, 3};
        QTest::newRow("count below 0") << -3 << Ints{2, 3} << Ints{} << Ints{0, 0};
    }
    void allocateGroup()
    {
        QFETCH(int, T);
        QFETCH(Ints, counts);
        QFETCH(Ints, script);
        ScriptedRandom random(script);
        QTEST(AllocateGroup(T, counts, random), "shares");
        // A scripted number left over means that fewer draws were made than the case describes,
        // even if the shares happen to match.
        QVERIFY(random.spent());
        // An empty script does not rule out draws by itself: two rows of pickRows_data record
        // bounds of 1 with nothing scripted. The recorded bounds show that no draw was made at
        // all.
        if (script.isEmpty())
            QVERIFY(random.bounds.isEmpty());
    }

    void pickRows_data()
    {
        QTest::addColumn<int>("N");
        QTest::addColumn<int>("S");
        QTest::addColumn<Ints>("script");
        QTest::addColumn<Ints>("rows");
        QTest::addColumn<Ints>("bounds");
        // The rows are cut into strides of 10 / 3 = 3 starting at 1, 4 and 7. The draws 1, 0, 1
        // are added to these starts and give 2, 4, 8. The bound is one less than the stride, so
        // its last row cannot be drawn.
        QTest::newRow("keep 3 of 10") << 10 << 3 << Ints{1, 0, 1} << Ints{2, 4, 8} << Ints{2, 2, 2};
        // Above half, the rows to leave out are drawn instead: 3 of them, in strides of 3, with
        // draws 0, 1, 0 dropping rows 1, 5 and 7.
        QTest::newRow("skip 3 of 10") << 10 << 7 << Ints{0, 1, 0} << Ints{2, 3, 4, 6, 8, 9, 10} << Ints{2, 2, 2};
        // Exactly half still counts as keeping. Strides of 2 leave a bound of 1, so the first row
        // of each stride is certain: 1 and 3, where leaving those out would give 2 and 4.
        QTest::newRow("keep half") << 4 << 2 << Ints{} << Ints{1, 3} << Ints{1, 1};
        QTest::newRow("skip 2 of 5") << 5 << 3 << Ints{} << Ints{2, 4, 5} << Ints{1, 1};
        QTest::newRow("strides of 5") << 20 << 4 << Ints{3, 0, 2, 1} << Ints{4, 6, 13, 17} << Ints{4, 4, 4, 4};
        QTest::newRow("all") << 6 << 6 << Ints{} << Ints{1, 2, 3, 4, 5, 6} << Ints{};
        QTest::newRow("count above the rows") << 3 << 5 << Ints{} << Ints{1, 2, 3} << Ints{};
        QTest::newRow("count below 0") << 3 << -1 << Ints{} << Ints{} << Ints{};
        QTest::newRow("no rows") << 0 << 2 << Ints{} << Ints{} << Ints{};
    }
    void pickRows()
    {
        QFETCH(int, N);
        QFETCH(int, S);
        QFETCH(Ints, script);
        ScriptedRandom random(script);
        QTEST(::pickRows(N, S, random), "rows");
        QTEST(random.bounds, "bounds");
    }

    void shareGroups()
    {
        // Themes are counted from 1, so an unused one fills index 0. Documents are counted from 1
        // too, which is why the checking loop starts there.
        QList<TTema> themes{TTema()};
        TTema t;
        auto doc = [](int code, int qCnt, int sel, int grp) {
            TDoc d;
            d.DocCode = code;
            d.qCnt = qCnt;
            d.SelQuest = sel;
            d.Grp = grp;
            return d;
        };
        // Group 0 leaves a document with its own 3. Group 1 shares 5 over 10 and 30 questions as 1
        // and 4 without a draw. Group 2 shares 2 over three single questions and uses the whole
        // script.
        t.Docs << doc(1, 8, 3, 0) << doc(2, 10, 5, 1) << doc(3, 30, 5, 1) << doc(4, 1, 2, 2) << doc(5, 1, 2, 2)
               << doc(6, 1, 2, 2);
        themes << t;
        ScriptedRandom random({0, 0, 2});
        ::shareGroups(themes, random);
        QVERIFY(random.spent());
        Ints sel;
        for (int d = 1; d < themes[1].Docs.size(); ++d)
            sel << themes[1].Docs[d].SelQuest;
        QCOMPARE(sel, (Ints{3, 1, 4, 1, 0, 1}));
    }

    // The group is not held to a table of 100 entries.
    void largeGroup()
    {
        QList<TTema> themes{TTema(), TTema()};
        for (int i = 0; i < 150; ++i) {
            TDoc d;
            d.qCnt = 1;
            d.SelQuest = 150;
            d.Grp = 1;
            themes[1].Docs << d;
        }
        // A real generator serves here because the outcome does not depend on it: 150 questions
        // over 150 documents holding one each can only be 1 apiece.
        GeneratorRandom random(7);
        ::shareGroups(themes, random);
        for (int d = 1; d <= 150; ++d)
            QCOMPARE(themes[1].Docs[d].SelQuest, 1);
    }

    void askingOrder()
    {
        // The second 2 repeats a position already taken and has to be drawn again, so four draws
        // settle an order of three. Positions count from 0.
        ScriptedRandom random({2, 2, 0, 1});
        QCOMPARE(::askingOrder(3, random), (Ints{2, 0, 1}));
        QVERIFY(random.spent());
    }

    void arrangeAnswers_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVector<AnswerRow>>("rows");
        QTest::addColumn<Ints>("script");
        QTest::addColumn<QString>("answers");
        const QVector<AnswerRow> three{ans(1, "A1", 1), ans(2, "A2"), ans(3, "A3")};
        // Draws of an answer already placed are passed over: 1, 1, 0, 1, 2 leaves 1, 0, 2, which
        // is A2, A1, A3. The numbers then follow the shown order, not the codes.
        QTest::newRow("choice") << 1 << three << Ints{1, 1, 0, 1, 2} << QStringLiteral("A2#1 A1#2 A3#3");
        QTest::newRow("sequence") << 2 << three << Ints{2, 0, 1} << QStringLiteral("A2#-1 A3#-1 A1#-1");
        // Statements come first in row order, numbered 1 and 2. The associations follow in drawn
        // order with -1, meaning nothing entered yet. Z has type 0, belongs to neither side and is
        // left out.
        QTest::newRow("matching") << 3
                                  << QVector<AnswerRow>{ans(1, "S1", 1, 1), ans(2, "X", 1, 2), ans(3, "S2", 2, 1),
                                                        ans(4, "Y", 2, 2), ans(5, "Z", 0, 0)}
                                  << Ints{0, 3, 2} << QStringLiteral("S1#1t1 S2#2t1 Y#-1t2 X#-1t2");
        AnswerRow n = ans(7, "");
        n.AnsNumber = 10;
        n.Prec = 0.5;
        // Only the first row supplies the number; the second leaves no answer behind.
        QTest::newRow("numeric") << 4 << QVector<AnswerRow>{n, ans(8, "")} << Ints{} << QStringLiteral("#1=10~0.5@0");
        QTest::newRow("numeric without a row") << 4 << QVector<AnswerRow>{} << Ints{} << QString();
        QTest::newRow("unknown type") << 7 << three << Ints{} << QString();
        QTest::newRow("choice without answers") << 1 << QVector<AnswerRow>{} << Ints{} << QString();
    }
    void arrangeAnswers()
    {
        QFETCH(int, type);
        QFETCH(QVector<AnswerRow>, rows);
        QFETCH(Ints, script);
        ScriptedRandom random(script);
        QTEST(describe(::arrangeAnswers(type, rows, random)), "answers");
        QVERIFY(random.spent());
    }

    void generatorIsUniform()
    {
        // The seed is fixed, so the counts below are the same on each run and the limits cannot
        // fail by chance.
        GeneratorRandom random(20261216);
        QMap<Ints, int> orders;
        for (int i = 0; i < 6000; ++i)
            ++orders[::askingOrder(3, random)];
        QCOMPARE(orders.size(), 6);
        // Three questions have 6 orders, so 6000 runs give about 1000 each. The standard deviation
        // is near 29, which puts the limits about five deviations away.
        for (auto it = orders.cbegin(); it != orders.cend(); ++it)
            QVERIFY2(it.value() >= 850 && it.value() <= 1150, qPrintable(QString::number(it.value())));

        QVector<int> seen(11, 0);
        for (int i = 0; i < 3000; ++i)
            for (int r : ::pickRows(10, 3, random))
                ++seen[r];
        // With strides of 3 the last row of each, 3, 6 and 9, is out of reach, and row 10 lies
        // beyond the third stride. The loop below checks that each of the other rows does turn up.
        for (int r : {3, 6, 9, 10})
            QCOMPARE(seen[r], 0);
        for (int r : {1, 2, 4, 5, 7, 8})
            QVERIFY(seen[r] > 0);
    }

    void markQuestion_data()
    {
        QTest::addColumn<TQuestEl>("quest");
        QTest::addColumn<QString>("pending"); // left in the numeric field at the end; null: none
        QTest::addColumn<Ints>("counters");   // CorrAnsCnt, SelAnsCnt, SelCorrAnsCnt
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("flags"); // flCorrAns flSelAns flSelCorrAns per answer
        // A null string, not an empty one: markQuestion tells "no numeric field" from a field left
        // blank by isNull.
        const QString none;
        QTest::newRow("choice all right")
            << choice("110", "110") << none << Ints{2, 2, 2} << 1 << QStringLiteral("111 111 000");
        QTest::newRow("choice incomplete")
            << choice("110", "100") << none << Ints{2, 1, 1} << 3 << QStringLiteral("111 100 000");
        // One right and one wrong tick give 2, not 3: incomplete is kept for a choice in which
        // nothing wrong was ticked.
        QTest::newRow("choice right and wrong")
            << choice("110", "101") << none << Ints{2, 2, 1} << 2 << QStringLiteral("111 100 010");
        QTest::newRow("choice wrong only")
            << choice("110", "001") << none << Ints{2, 1, 0} << 2 << QStringLiteral("100 100 010");
        QTest::newRow("choice ticked and cleared")
            << choice("110", "000") << none << Ints{2, 0, 0} << 0 << QStringLiteral("100 100 000");
        QTest::newRow("choice untouched")
            << choice("110", "000", false) << none << Ints{2, 0, 0} << 0 << QStringLiteral("100 100 000");
        QTest::newRow("sequence right") << sequence({1, 2, 3}) << none << Ints{3, 3, 3} << 1
                                        << QStringLiteral("111 111 111");
        QTest::newRow("sequence two swapped")
            << sequence({2, 1, 3}) << none << Ints{3, 3, 1} << 2 << QStringLiteral("110 110 111");
        // Unlike a choice, a sequence that is right as far as it goes is still wrong when
        // positions are missing. The matching row with one side empty expects the same.
        QTest::newRow("sequence only the first")
            << sequence({1, -1, -1}) << none << Ints{3, 1, 1} << 2 << QStringLiteral("111 100 100");
        QTest::newRow("matching right") << matching(1, 2) << none << Ints{2, 2, 2} << 1
                                        << QStringLiteral("000 000 111 111");
        QTest::newRow("matching swapped")
            << matching(2, 1) << none << Ints{2, 2, 0} << 2 << QStringLiteral("000 000 110 110");
        QTest::newRow("matching one empty")
            << matching(1, -1) << none << Ints{2, 1, 1} << 2 << QStringLiteral("000 000 111 100");
        QTest::newRow("numeric at the upper edge")
            << numeric(10, 0.5, 10.5) << none << Ints{1, 1, 1} << 1 << QStringLiteral("111");
        QTest::newRow("numeric at the lower edge")
            << numeric(10, 0.5, 9.5) << none << Ints{1, 1, 1} << 1 << QStringLiteral("111");
        QTest::newRow("numeric outside") << numeric(10, 0.5, 10.6) << none << Ints{1, 1, 0} << 2
                                         << QStringLiteral("110");
        // In binary 0.4 - 0.3 comes out slightly above 0.1, so comparing the bare difference with
        // the precision would refuse an answer that lies on the edge.
        QTest::newRow("numeric edge in binary")
            << numeric(0.3, 0.1, 0.4) << none << Ints{1, 1, 1} << 1 << QStringLiteral("111");
        // With precision 0 there is no such leeway: 0.1 + 0.2 is not the same double as 0.3 and
        // counts as wrong.
        QTest::newRow("numeric exact") << numeric(0.3, 0, 0.1 + 0.2) << none << Ints{1, 1, 0} << 2
                                       << QStringLiteral("110");
        // A number typed and never confirmed is kept, yet answers nothing.
        QTest::newRow("numeric typed, time up")
            << numeric(10, 0.5, 0, false) << QStringLiteral(" 10") << Ints{1, 0, 1} << 0 << QStringLiteral("101");
        QTest::newRow("numeric typed with a comma")
            << numeric(2.5, 0, 0, false) << QStringLiteral("2,5") << Ints{1, 0, 1} << 0 << QStringLiteral("101");
        QTest::newRow("numeric 0 left untouched")
            << numeric(0, 0.5, 0, false) << QStringLiteral("0") << Ints{1, 0, 1} << 0 << QStringLiteral("101");
        // Text that is no number leaves the stored 10 in place, which the last flag shows: 10
        // matches the expected value, while a reset to 0 would not.
        QTest::newRow("numeric not a number")
            << numeric(10, 0.5, 10, false) << QStringLiteral("abc") << Ints{1, 0, 1} << 0 << QStringLiteral("101");
        // The pending 10 replaces the 3 confirmed earlier. As the question had been answered
        // already, the new number counts and the result is 1.
        QTest::newRow("numeric changed, time up")
            << numeric(10, 0.5, 3) << QStringLiteral("10") << Ints{1, 1, 1} << 1 << QStringLiteral("111");
    }
    void markQuestion()
    {
        QFETCH(TQuestEl, quest);
        QFETCH(QString, pending);
        // Has to come before marking, which compares the stored number with the expected one.
        if (!pending.isNull())
            takePendingNumber(quest, pending);
        ::markQuestion(quest);
        QTEST((Ints{quest.CorrAnsCnt, quest.SelAnsCnt, quest.SelCorrAnsCnt}), "counters");
        QTEST(quest.Result, "result");
        QTEST(flags(quest), "flags");
    }

    void unknownTypeIsLeft()
    {
        // Right and fully ticked, so marked as a choice it would get result 1; zeros everywhere
        // show that type 5 is not handled as one.
        TQuestEl q = choice("10", "10");
        q.QuestType = 5;
        ::markQuestion(q);
        QCOMPARE(q.Result, 0);
        QCOMPARE(q.CorrAnsCnt, 0);
        QCOMPARE(flags(q), QStringLiteral("000 000"));
    }

    void markTest_data()
    {
        QTest::addColumn<QList<TQuestEl>>("quests");
        QTest::addColumn<Regulation>("regulation");
        QTest::addColumn<double>("mark");
        QTest::addColumn<QList<double>>("balls");
        QTest::newRow("four-point") << fourQuestions() << regulation(1, 0.9, 0.75, 0.5) << 2.0
                                    << QList<double>{0, 0, 0, 0};
        // The mark is the sum of the balls: 1 for the right question and 1/3 for the incomplete
        // one.
        QTest::newRow("points") << fourQuestions() << regulation(2, 1, 0, 0.5) << 1.3333333333333333
                                << QList<double>{1, 1.0 / 3, 0, 0};
        // 2 + 0.5 - 1 + 0.5 = 2. The untouched question gets the points for a missed one here,
        // while under type 2 it gets 0.
        QTest::newRow("penalties") << fourQuestions() << regulation(3, 2, -1, 0.5) << 2.0
                                   << QList<double>{2, 0.5, -1, 0.5};
        QTest::newRow("penalty added as it stands")
            << fourQuestions() << regulation(3, 2, 1, 0.5) << 4.0 << QList<double>{2, 0.5, 1, 0.5};
        // Answered is set but nothing is ticked, so the question earns the missed points of 0.5
        // and not the penalty of -1.
        QTest::newRow("cleared choice under penalties")
            << QList<TQuestEl>{choice("10", "00")} << regulation(3, 2, -1, 0.5) << 0.5 << QList<double>{0.5};
        QTest::newRow("unknown assessment type")
            << fourQuestions() << regulation(4, 2, -1, 0.5) << 0.0 << QList<double>{0, 0, 0, 0};
        const Regulation four = regulation(1, 0.9, 0.75, 0.5);
        QTest::newRow("9 of 10") << rightOf(9, 10) << four << 5.0 << QList<double>(10, 0);
        QTest::newRow("8 of 10") << rightOf(8, 10) << four << 4.0 << QList<double>(10, 0);
        QTest::newRow("7 of 10") << rightOf(7, 10) << four << 3.0 << QList<double>(10, 0);
        QTest::newRow("4 of 10") << rightOf(4, 10) << four << 2.0 << QList<double>(10, 0);
        // 3 / 10 equals the threshold, which is enough for a 3: the thresholds are inclusive, as 9
        // of 10 against 0.9 also shows.
        QTest::newRow("3 of 10 at Satisf 0.3")
            << rightOf(3, 10) << regulation(1, 0.9, 0.75, 0.3) << 3.0 << QList<double>(10, 0);
        // Without questions there is no share to compute; the lowest mark is expected instead of a
        // division by 0.
        QTest::newRow("no question") << QList<TQuestEl>{} << four << 2.0 << QList<double>{};
    }
    void markTest()
    {
        QFETCH(QList<TQuestEl>, quests);
        QFETCH(Regulation, regulation);
        QFETCH(double, mark);
        QFETCH(QList<double>, balls);
        // Must run before the loop below, since it writes Ball into the questions.
        const double got = ::markTest(quests, regulation);
        QCOMPARE(got, mark);
        QList<double> gotBalls;
        for (const TQuestEl &q : quests)
            gotBalls << q.Ball;
        QCOMPARE(gotBalls, balls);
    }

    void readTypedNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << QStringLiteral("2,5") << true << 2.5;
        QTest::newRow("blanks, sign, exponent") << QStringLiteral(" -1e3 ") << true << -1000.0;
        QTest::newRow("control characters") << QStringLiteral("\t3\r\n") << true << 3.0;
        QTest::newRow("leading point") << QStringLiteral("+.5") << true << 0.5;
        QTest::newRow("two commas") << QStringLiteral("1,5,5") << false << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0;
        QTest::newRow("letters") << QStringLiteral("abc") << false << 0.0;
        // Qt's own conversion accepts nan and inf, so they have to be turned down separately; no
        // mark could be worked out from them.
        QTest::newRow("nan") << QStringLiteral("nan") << false << 0.0;
        QTest::newRow("inf") << QStringLiteral("inf") << false << 0.0;
        QTest::newRow("overflow") << QStringLiteral("1e999") << false << 0.0;
        QTest::newRow("inner blank") << QStringLiteral("1 000") << false << 0.0;
    }
    void readTypedNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        const std::optional<double> v = ::readTypedNumber(text);
        // On a mismatch QCOMPARE leaves the test, so the optional is read below only when it holds
        // a value. The 0.0 in the refused rows is never compared.
        QCOMPARE(v.has_value(), isNumber);
        if (isNumber)
            QTEST(*v, "value");
    }

    void picturePath_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("pictFile");
        QTest::addColumn<QString>("name");
        QTest::newRow("12/30") << 12 << 30 << QStringLiteral(".png") << QStringLiteral("draw-12-30.png");
        QTest::newRow("123/0") << 123 << 0 << QStringLiteral(".png") << QStringLiteral("draw-123-0.png");
        QTest::newRow("long extension") << 1 << 0 << QStringLiteral(".JPEG2000") << QStringLiteral("draw-1-0.JPEG2000");
        // An empty name stands for a refusal: the whole path must then be empty, not just the file
        // part.
        QTest::newRow("blank inside") << 1 << 0 << QStringLiteral(".p ng") << QString();
        QTest::newRow("path") << 1 << 0 << QStringLiteral("/../../x.png") << QString();
        // A pattern whose end anchor tolerates a final line break would let this one through.
        QTest::newRow("line break") << 1 << 0 << QStringLiteral(".png\n") << QString();
        QTest::newRow("no dot") << 1 << 0 << QStringLiteral("png") << QString();
    }
    void picturePath()
    {
        QFETCH(int, code);
        QFETCH(int, level);
        QFETCH(QString, pictFile);
        QFETCH(QString, name);
        const QString path = drawPicturePath(QStringLiteral("/tmp/x/Pict"), code, level, pictFile);
        QCOMPARE(path, name.isEmpty() ? QString() : QStringLiteral("/tmp/x/Pict/") + name);
    }
};

// No application object is created, so the steps under test must work without an event loop or a
// window.
QTEST_APPLESS_MAIN(EngineStepsTest)
#include "tst_engine_steps.moc"
