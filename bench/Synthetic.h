#pragma once

// The synthetic bases: sizes, the rows they hold (made from a fixed seed, so every run and
// every machine gets the same base), and the writer that fills them through our layer.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace fb {
class Transaction;
}

namespace bench {

struct Sizes {
    QString name;
    int themes = 0;
    int docs = 0;      // each in one theme, every third also in a second one
    int questions = 0; // spread over the theme-document links
    int answers = 0;   // per question
    int pictures = 0;  // every questions/pictures-th question carries one
    int pictureBytes = 0;
    int programs = 0;
    int programQuestions = 0; // per program
    int protocols = 0;
    int protocolQuestions = 0; // per protocol, with their answers
    int runs = 0;              // timed runs per side
    // Questions dealt to the theme-document links in turn (false), or filed document by
    // document, each link's questions one after another, as an import files them (true).
    bool byDocument = false;
};

Sizes sizesFor(const QString &name, bool *ok);

constexpr quint64 kSeed = 20240229;
constexpr int kLevel = 1;

struct Link {
    int tema, doc;
};

struct QuestRow {
    int sysCode = 0;
    int tema = 0, doc = 0;
    int razd = 0, glava = 0, para = 0, questCode = 0;
    int type = 1;
    QString text;
    QString helpFile;
    QString pictFile; // empty: no picture
    QString pictComment;
    QByteArray pictBody; // null: no picture
};

struct AnswerRow {
    int sysCode = 0;
    int ansCode = 0;
    QString text;
    int correct = 0;
    int ansType = 0; // 0: NULL (not a matching question)
};

struct Skeleton {
    std::vector<Link> links;
    bool byDocument = false; // see Sizes
};

// Links of the skeleton (themes 1..themes, documents 1..docs) in a fixed order.
Skeleton skeletonFor(const Sizes &s);

// `count` questions numbered from firstCode over the links, with `answers` answers each
// (none when answers == 0). When pictureEvery > 0, every pictureEvery-th question carries a
// picture of pictureBytes bytes.
void makeQuestions(const Skeleton &sk, int firstCode, int count, int answers, int pictureEvery, int pictureBytes,
                   quint64 seed, std::vector<QuestRow> *quests, std::vector<AnswerRow> *answerRows);

// Our layer's side of the question writes, used both by the generator and by the timed runs.
class LayerWriter {
public:
    explicit LayerWriter(fb::Transaction *tr);
    ~LayerWriter();
    void insertQuestions(const std::vector<QuestRow> &quests);
    void insertAnswers(const std::vector<AnswerRow> &answers);

private:
    struct Impl;
    Impl *d;
};

// Generator: themes, documents and their links, programs (no questions yet).
void fillSkeleton(fb::Transaction *tr, const Sizes &s, const Skeleton &sk);
// Generator: the questions with answers and pictures, the programs' questions, the
// generators set past the codes used.
void fillQuestions(fb::Transaction *tr, const Sizes &s, const std::vector<QuestRow> &quests,
                   const std::vector<AnswerRow> &answers);
// Generator: protocols of test runs over the given questions.
void fillProtocols(fb::Transaction *tr, const Sizes &s, const std::vector<QuestRow> &quests,
                   const std::vector<AnswerRow> &answers);

// The shape of the benchmarks on the programs' forms: themes 1..themes, each with documents of its
// own (theme t holds documents (t-1)*docsPerTheme+1 .. t*docsPerTheme, "Документ d", linked to t
// alone), and perDoc questions under every pair, numbered 1.. in that order (SysQuestCode and
// QuestCode alike, section 1, paragraph 1, choice). The callbacks take the theme t, the
// document's place j in its theme (1..) and the question's place k in its pair (0..); an unset
// one leaves its column NULL or its rows out.
struct ThemeGrid {
    ThemeGrid(int themeCount, int docCount, int questCount, const QStringList &programNames = {},
              const std::function<bool(int t, int j, int k)> &memberRule = {})
        : themes(themeCount), docsPerTheme(docCount), perDoc(questCount), programs(programNames), member(memberRule)
    {
    }
    int themes;
    int docsPerTheme;
    int perDoc;
    QStringList programs;                            // Programm rows 1.. with these names
    std::function<bool(int t, int j, int k)> member; // a QuestProg row of program 1
    std::function<QString(int q)> text;              // QuestText of question q
    std::function<QString(int d, int k)> helpFile;   // HelpFile of a question of document d
    std::function<int(int k)> glava;                 // GlavaCode; unset: 1
    std::function<int(int k)> razd;                  // RazdCode; unset: 1
    std::function<int(int k)> type;                  // QuestType; unset: 1 (choice)
    std::function<bool(int t, int j)> pictures;      // the pair's questions carry picture
    QByteArray picture;
    int answers = 0; // "Ответ a на вопрос q", the first correct
    // A TaskList row of template 1 for the pair: its QuestCnt and Grp; false: none.
    std::function<bool(int t, int j, int *questCnt, int *grp)> taskRow;
};

// ThemeGrid::member for a program holding every question.
inline bool everyQuestion(int, int, int)
{
    return true;
}

// Writes the grid through our layer in tr (not committed). Returns the questions written.
int fillThemeGrid(fb::Transaction *tr, const ThemeGrid &g);

// The staff base's shape: departments 1..firms ("Подразделение № f"), posts 1..posts
// ("Должность № p") and persons 1..persons ("Сотрудник i Иванович"), person i in department
// i mod firms + 1 and post i mod posts + 1, every 50th without a department and every 40th
// without a post. Written through our layer in tr (not committed).
void fillStaff(fb::Transaction *tr, int persons, int firms, int posts);

} // namespace bench
