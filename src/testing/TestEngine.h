#pragma once

#include "common/compose/TemaDocModel.h"
#include "data/TypedNumber.h" // the runner reads typed numbers as every number field does

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVector>

#include <optional>
#include <random>

class Dataset;

// The test runner's core without a window: the draw of a test from a composition or a ticket,
// the loading of its questions with their answers and pictures, and the marking. The random
// source and the clock are handed in, so a test can script every random integer and fix the time.

// One answer of a drawn question.
struct TAnsEl {
    int AnsNum = 0;
    int AnsCode = 0;
    int Correct = 0;
    int AnsType = 0;
    QString AnsText;
    double AnsNumEtalon = 0.0;
    double AnsNumSet = 0.0;
    double AnsNumPrec = 0.0;
    bool Selected = false;
    int flCorrAns = 0;
    int flSelAns = 0;
    int flSelCorrAns = 0;
};

// One drawn question, in the order of asking.
struct TQuestEl {
    QString QuestText;
    QString HelpFile;
    QString DocName;
    QString PictPath; // empty: no picture
    QString PictComment;
    int QuestType = 1;
    int TemaCode = 0;
    int TemaLevel = 0;
    int SysQuestCode = 0;
    int SysQuestLevel = 0;
    int DocCode = 0;
    int DocLevel = 0;
    bool Marked = false;
    double Ball = 0.0;
    int Result = 0; // 0 skipped, 1 right, 2 wrong, 3 incomplete
    QVector<TAnsEl> Answers;
    bool Answered = false;
    int CorrAnsCnt = 0;
    int SelAnsCnt = 0;
    int SelCorrAnsCnt = 0;
    QByteArray PictBody; // the bytes written to PictPath, for the protocol
};

struct QuestKey {
    int SysQuestCode = 0;
    int SysQuestLevel = 0;
    bool operator==(const QuestKey &o) const
    {
        return SysQuestCode == o.SysQuestCode && SysQuestLevel == o.SysQuestLevel;
    }
};

// An Answer row as read.
struct AnswerRow {
    int AnsCode = 0;
    QString AnsText;
    int Correct = 0;
    int AnsType = 0;
    double AnsNumber = 0.0;
    double Prec = 0.0;
};

// The regulation values marking reads.
struct Regulation {
    int TestType = 0; // 1 four-point mark, 2 sum of points, 3 points and penalties
    double Correct = 0.0;
    double Wrong = 0.0;
    double Missed = 0.0;
    double Missed2 = 0.0;
    double Ex = 0.0;
    double Good = 0.0;
    double Satisf = 0.0;
};

// Every random integer of a draw is asked here, in the order the draw needs it.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void seed(quint64 value) = 0;
    // Uniform over 0..n-1; n is at least 1.
    virtual int below(int n) = 0;
};

// The program's source: a Mersenne twister, reseeded at each draw.
class GeneratorRandom final : public RandomSource {
public:
    explicit GeneratorRandom(quint64 seed = 0) : m_gen(seed) {}
    void seed(quint64 value) override { m_gen.seed(value); }
    int below(int n) override;

private:
    std::mt19937_64 m_gen;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const;
    // What the random source is seeded with when a draw starts.
    virtual quint64 seed() const;
};

// Divides a group's count T among its documents with the given question counts. T is held to
// 0..the pooled total, so the final fill always ends.
QVector<int> AllocateGroup(int T, const QVector<int> &counts, RandomSource &random);

// Replaces the selected counts of grouped documents by their shares. A group is a run of
// consecutive documents of a theme with the same Grp other than 0; its count is its first
// member's.
void shareGroups(QList<TTema> &themes, RandomSource &random);

// The rows (1-based, ascending) taken from a document with rows rows when count are to be asked;
// count is held to 0..rows.
QVector<int> pickRows(int rows, int count, RandomSource &random);

// The order of asking: the entries 0..count-1 of the drawn keys, each once.
QVector<int> askingOrder(int count, RandomSource &random);

// A question's answer list as offered, from its Answer rows in AnsCode order.
QVector<TAnsEl> arrangeAnswers(int questType, const QVector<AnswerRow> &rows, RandomSource &random);

// The number left in the numeric field when the test ends: kept as the entered number when the
// text reads as one. It answers nothing: a number never confirmed (Enter, leaving the field)
// leaves the question as it was.
void takePendingNumber(TQuestEl &quest, const QString &text);

// Result, counters, flags of one question.
void markQuestion(TQuestEl &quest);
// Marks every question and returns the mark of the test; Ball is set under the regulation.
double markTest(QList<TQuestEl> &quests, const Regulation &regulation);

// The file a question's picture is cached in: in dir, named from its code and level; empty when
// the extension is not one a cached picture may carry.
QString drawPicturePath(const QString &dir, int sysQuestCode, int sysQuestLevel, const QString &pictFile);

// The draw through the data module's question and answer datasets (both on IBTransaction1).
class TestDraw {
public:
    TestDraw(Dataset *dstQuest, Dataset *dstAns, RandomSource &random, const Clock &clock);

    // By composition: shares the groups (written back into themes) and draws each document's rows.
    QList<QuestKey> drawComposition(QList<TTema> &themes, int progCode, int progLevel);
    // By ticket: the ticket's questions.
    QList<QuestKey> drawTicket(int qCardSetCode, int qCardCode);
    // The drawn questions in random order with their answers; pictures are written into pictDir.
    // A question whose row is gone is left out.
    QList<TQuestEl> load(const QList<QuestKey> &keys, const QString &pictDir);

    // The whole draw: seeds the source from the clock, draws, loads and notes the start.
    QList<TQuestEl> drawByComposition(QList<TTema> &themes, int progCode, int progLevel, const QString &pictDir);
    QList<TQuestEl> drawByTicket(int qCardSetCode, int qCardCode, const QString &pictDir);
    QDateTime testStart() const { return m_testStart; }

private:
    QVector<AnswerRow> answerRows(const QuestKey &key);

    Dataset *m_quest;
    Dataset *m_ans;
    RandomSource &m_random;
    const Clock &m_clock;
    QDateTime m_testStart;
};
