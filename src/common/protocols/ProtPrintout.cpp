#include "common/protocols/ProtPrintout.h"

#include "common/protocols/ProtView.h"
#include "data/Dataset.h"
#include "data/NumberText.h"
#include "fb/Query.h"
#include "report/Report.h"

#include <QFontMetricsF>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

using report::Block;
using report::Cell;
using report::Font;
using report::Row;
using report::Rule;
using report::Run;
using report::Runs;

namespace {

const QString SqlTemaList =
    QStringLiteral("select TemaCode, TemaLevel, TemaName from ProtTema where ProtCode = :ProtCode");
const QString SqlDocList = QStringLiteral(
    "select * from ProtDoc where ProtCode = :ProtCode and TemaCode = :TemaCode and TemaLevel = :TemaLevel");
// The protocol's questions and answers are each read in one statement and grouped here: a
// statement per document scans all the protocol's questions again (no index leads with the
// document), and one per question costs a round of the engine for a few rows. Within a
// document the questions keep the base's order, as its own statement would return them.
// The picture is not part of the printout: its blob is not read.
const QString SqlRezList = QStringLiteral(
    "select SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, QuestType, QuestText, Correct,"
    " Ball, CorrAnsCnt, SelAnsCnt, SelCorrAnsCnt from ProtQuest where ProtCode = :ProtCode");
// In AnsCode order within each question; the other orders are sorted from these rows.
const QString SqlSelAns = QStringLiteral(
    "select SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNum, AnsNumEtalon, AnsNumSet, flCorrAns,"
    " flSelAns from ProtAns where ProtCode = :ProtCode order by SysQuestCode, SysQuestLevel, AnsCode");

constexpr double PxPerCm = 37.7953;

struct Answer {
    int ansCode = 0;
    QString text;
    QVariant correct;
    int ansType = 0;
    QVariant ansNum;
    QVariant etalon;
    QVariant numSet;
    int flCorrAns = 0;
    int flSelAns = 0;
};

struct Counts {
    int all = 0;
    int right = 0;
    int wrong = 0;
    int notFull = 0;
    double balls = 0;

    void add(const Counts &o)
    {
        all += o.all;
        right += o.right;
        wrong += o.wrong;
        notFull += o.notFull;
        balls += o.balls;
    }
};

QString fixed2(double v)
{
    return fixedNumberText(v, 2);
}

// The value as a number field shows it: no trailing zeros, the program's decimal separator.
QString fieldNumber(const QVariant &v)
{
    return v.isNull() ? QString() : numberText(v.toDouble());
}

// k (share of n, rounded half away from zero); 0 of 0 is "0 (0%)".
QString share(int k, int n)
{
    const long percent = n > 0 ? std::lround(double(k) * 100.0 / double(n)) : 0;
    return QStringLiteral("%1 (%2%)").arg(k).arg(percent);
}

// Code "-" when nothing was entered (negative), else the number.
QString codeText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    return v.toInt() < 0 ? QStringLiteral("-") : QString::number(v.toInt());
}

double textWidthCm(const QString &text, const Font &font)
{
    const QFont f = report::charFormat(font).font();
    return QFontMetricsF(f).horizontalAdvance(text) / PxPerCm + 0.1;
}

Run bold(const QString &text, bool italic = false)
{
    Run r{text};
    r.bold = true;
    r.italic = italic;
    return r;
}

// " (верно) " with its emphasis.
void appendRightMark(Runs &runs)
{
    runs.append(Run{QStringLiteral(" ")});
    runs.append(bold(QStringLiteral("(")));
    runs.append(bold(QStringLiteral("верно"), true));
    runs.append(bold(QStringLiteral(")")));
    runs.append(Run{QStringLiteral(" ")});
}

void appendLine(Runs &runs)
{
    if (!runs.isEmpty())
        runs.append(Run{QStringLiteral("\n")});
}

// The protocol's rows of a statement, grouped by the key `take` gives each; a row for which it
// returns false is left out.
template <class Key, class Value, class Take>
std::map<Key, std::vector<Value>> groupedRows(fb::Query &q, int protCode, Take take)
{
    q.setParam(QStringLiteral("ProtCode"), protCode);
    q.execute();
    std::map<Key, std::vector<Value>> groups;
    while (q.next()) {
        Key key;
        Value value;
        if (take(q.row(), key, value))
            groups[key].push_back(std::move(value));
    }
    q.close();
    return groups;
}

using QuestKey = std::pair<int, int>; // SysQuestCode, SysQuestLevel

std::map<QuestKey, std::vector<Answer>> readAnswers(fb::Query &q, int protCode)
{
    // Columns by their place in SqlSelAns: thousands of rows.
    return groupedRows<QuestKey, Answer>(q, protCode, [&q](const QVector<QVariant> &v, QuestKey &key, Answer &a) {
        key = {v.at(0).toInt(), v.at(1).toInt()};
        a.ansCode = v.at(2).toInt();
        a.text = q.toString(QStringLiteral("ANSTEXT"));
        a.correct = v.at(4);
        a.ansType = v.at(5).toInt();
        a.ansNum = v.at(6);
        a.etalon = v.at(7);
        a.numSet = v.at(8);
        a.flCorrAns = v.at(9).toInt();
        a.flSelAns = v.at(10).toInt();
        return true;
    });
}

struct Quest {
    int code = 0, level = 0, type = 0, correct = 0, corrCnt = 0, selCnt = 0, selCorrCnt = 0;
    double ball = 0;
    QString text;
};
using DocKey = std::array<int, 4>; // TemaCode, TemaLevel, DocCode, DocLevel

std::map<DocKey, std::vector<Quest>> readQuestions(fb::Query &q, int protCode)
{
    // Columns by their place in SqlRezList.
    return groupedRows<DocKey, Quest>(q, protCode, [&q](const QVector<QVariant> &v, DocKey &key, Quest &quest) {
        // A question without its theme or document matches no document, as in SQL.
        if (v.at(2).isNull() || v.at(3).isNull() || v.at(4).isNull() || v.at(5).isNull())
            return false;
        key = {v.at(2).toInt(), v.at(3).toInt(), v.at(4).toInt(), v.at(5).toInt()};
        quest = {v.at(0).toInt(),  v.at(1).toInt(),    v.at(6).toInt(),
                 v.at(8).toInt(),  v.at(10).toInt(),   v.at(11).toInt(),
                 v.at(12).toInt(), v.at(9).toDouble(), q.toString(QStringLiteral("QUESTTEXT"))};
        return true;
    });
}

// The base's ascending order: NULL first, then by value; ties keep the AnsCode order.
bool lessNullFirst(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    return a.toInt() < b.toInt();
}

std::vector<Answer> sortedBy(std::vector<Answer> rows, bool byType, const QVariant Answer::*key)
{
    std::stable_sort(rows.begin(), rows.end(), [byType, key](const Answer &x, const Answer &y) {
        if (byType && x.ansType != y.ansType)
            return x.ansType < y.ansType;
        return lessNullFirst(x.*key, y.*key);
    });
    return rows;
}

// A bold label with the value beside it, every further line of the value under its first. A
// paragraph with a hanging label, not a table: a long protocol has thousands of them.
void labelled(report::Report &r, const QString &label, const Runs &value, const Font &font, double labelCm)
{
    Block b;
    b.indentCm = labelCm;
    b.hangCm = labelCm;
    b.tabsCm = {labelCm};
    Runs runs{bold(label), Run{QStringLiteral("\t")}};
    runs.append(value);
    r.paragraph(runs, font, b);
}

} // namespace

struct ProtPrintout::Tema {
    int code, level;
    QString name;
};

// A question the printout shows, with the heading that goes above it.
struct ProtPrintout::Shown {
    Runs heading;
    Rule rule;
    Quest q;
    std::vector<Answer> answers;
};

struct ProtPrintout::State {
    State(fb::Transaction *tr, const Font &f)
        : qDoc(tr, SqlDocList), qAns(tr, SqlSelAns), font(f), small(f.sized(8)), metrics(report::charFormat(f).font())
    {
        // Measured once: every question block uses the same labels in the same font.
        const Font labelFont = font.withBold();
        questLabelCm = textWidthCm(QStringLiteral("Вопрос: "), labelFont);
        ansLabelCm = textWidthCm(QStringLiteral("Ответ: "), labelFont);
        // Its text ends without the space the other labels end with: the value keeps the same
        // gap after it, or a reader whose font is a little wider sets the two together.
        allAnsLabelCm = qMin(130.0 / PxPerCm, textWidthCm(allAnsLabel + QLatin1Char(' '), labelFont));
        rightLabelCm = textWidthCm(QStringLiteral("Правильный ответ: "), labelFont);
    }

    int protCode = 0;
    fb::Query qDoc, qAns;
    const Font font;
    const Font small;
    const QFontMetricsF metrics;
    const QString allAnsLabel = QStringLiteral("      Все ответы:");
    double questLabelCm = 0, ansLabelCm = 0, allAnsLabelCm = 0, rightLabelCm = 0;

    std::map<DocKey, std::vector<Quest>> questsByDoc;
    // Read at the first question that shows its answers: an all-right protocol printed without
    // its right questions needs none.
    std::map<QuestKey, std::vector<Answer>> answersByQuest;
    bool answersRead = false;

    std::vector<Shown> shown;
    QList<Row> themeRows;
    Counts total;
    int lastTemaCode = -1, lastTemaLevel = -1, lastDocCode = -1, lastDocLevel = -1;
};

ProtPrintout::ProtPrintout(const Dataset *protocol, int protCode, const Options &options)
    : m_protocol(protocol), m_protCode(protCode), m_options(options)
{
}

ProtPrintout::~ProtPrintout() = default;

std::unique_ptr<report::Report> ProtPrintout::build()
{
    auto r = std::make_unique<report::Report>(report::PageSetup::defaultPrinterPaper());
    r->setTitle(QStringLiteral("ПРОТОКОЛ"));
    const bool any = !m_protocol->isEmpty();
    const int protCode = any ? m_protocol->value(QStringLiteral("PROTCODE")).toInt() : m_protCode;
    m_testType = any ? m_protocol->value(QStringLiteral("TESTTYPE")).toInt() : 0;

    fb::Transaction *tr = m_protocol->transaction();
    m_state = std::make_unique<State>(tr, r->defaultFont());
    State &s = *m_state;
    s.protCode = protCode;
    std::vector<Tema> themes;
    fb::Query qTema(tr, SqlTemaList);
    qTema.setParam(QStringLiteral("ProtCode"), protCode);
    qTema.execute();
    while (qTema.next())
        themes.push_back({qTema.toInt(QStringLiteral("TEMACODE")), qTema.toInt(QStringLiteral("TEMALEVEL")),
                          qTema.toString(QStringLiteral("TEMANAME"))});
    qTema.close();
    fb::Query qRez(tr, SqlRezList);
    s.questsByDoc = readQuestions(qRez, protCode);
    for (const Tema &tema : themes) {
        theme(tema);
        if (themeRead)
            themeRead();
    }

    header(*r);
    for (const Shown &shown : s.shown) {
        question(*r, shown);
        answers(*r, shown);
    }

    // The board's text: under the last question in Courier New, or alone in the default font.
    Block board;
    board.above = Rule::Solid;
    board.spaceBeforeCm = 0.2;
    const QString examiner = any ? m_protocol->value(QStringLiteral("EXAMINER")).toString() : QString();
    const Font boardFont = s.shown.empty() ? s.font.withBold() : Font{QStringLiteral("Courier New"), 10}.withBold();
    r->paragraph(examiner, boardFont, board);
    m_state.reset();
    return r;
}

void ProtPrintout::theme(const Tema &tema)
{
    State &s = *m_state;
    Counts counts;
    s.lastDocCode = s.lastDocLevel = -1;
    struct Doc {
        int code, level;
        QString name;
    };
    std::vector<Doc> docs;
    s.qDoc.setParam(QStringLiteral("ProtCode"), s.protCode);
    s.qDoc.setParam(QStringLiteral("TemaCode"), tema.code);
    s.qDoc.setParam(QStringLiteral("TemaLevel"), tema.level);
    s.qDoc.execute();
    while (s.qDoc.next())
        docs.push_back({s.qDoc.toInt(QStringLiteral("DOCCODE")), s.qDoc.toInt(QStringLiteral("DOCLEVEL")),
                        s.qDoc.toString(QStringLiteral("DOCNAME"))});
    s.qDoc.close();
    for (const Doc &doc : docs) {
        const auto group = s.questsByDoc.find({tema.code, tema.level, doc.code, doc.level});
        if (group == s.questsByDoc.end())
            continue;
        for (const Quest &q : group->second) {
            ++counts.all;
            counts.balls += q.ball;
            switch (q.correct) {
            case 0: (m_testType == 3 ? counts.notFull : counts.wrong)++; break;
            case 1: ++counts.right; break;
            case 2: ++counts.wrong; break;
            case 3: (m_testType == 1 ? counts.wrong : counts.notFull)++; break;
            default: break;
            }
            if (questionCounted)
                questionCounted();
            if (q.correct == 1 && !m_options.allQuest)
                continue;

            // Heading: "Неверные ответы" once, the theme and document where they change.
            Shown shown{{}, Rule::Dotted, q, {}};
            Runs &heading = shown.heading;
            auto underlined = [](const QString &text) {
                Run run = bold(text);
                run.underline = true;
                return run;
            };
            if (s.shown.empty() && !m_options.allQuest)
                heading.append(underlined(QStringLiteral("Неверные ответы")));
            if (tema.code != s.lastTemaCode || tema.level != s.lastTemaLevel) {
                appendLine(heading);
                heading.append(underlined(QStringLiteral("ТЕМА: ") + tema.name));
                s.lastTemaCode = tema.code;
                s.lastTemaLevel = tema.level;
                shown.rule = Rule::Solid;
            }
            if (doc.code != s.lastDocCode || doc.level != s.lastDocLevel) {
                appendLine(heading);
                heading.append(underlined(QStringLiteral("ДОКУМЕНТ: ") + doc.name));
                s.lastDocCode = doc.code;
                s.lastDocLevel = doc.level;
                shown.rule = Rule::Solid;
            }
            appendLine(heading);
            heading.append(bold(QStringLiteral("Тестовое задание № ") + QString::number(q.code)));

            if (q.type >= 1 && q.type <= 4) {
                if (!s.answersRead) {
                    s.answersByQuest = readAnswers(s.qAns, s.protCode);
                    s.answersRead = true;
                }
                const auto own = s.answersByQuest.find({q.code, q.level});
                if (own != s.answersByQuest.end())
                    shown.answers = std::move(own->second);
            }
            s.shown.push_back(std::move(shown));
        }
    }
    s.total.add(counts);
    if (counts.all > 0) {
        // Counts stand level with the last line of a wrapped name: bottom-aligned cells.
        const Qt::Alignment bottom = Qt::AlignLeft | Qt::AlignBottom;
        s.themeRows.append(
            Row{Cell(QStringLiteral("  ") + tema.name, s.font), Cell(QString::number(counts.all), s.small, bottom),
                Cell(share(counts.right, counts.all), s.small, bottom),
                Cell(share(counts.wrong, counts.all), s.small, bottom),
                Cell(share(counts.notFull, counts.all), s.small, bottom), Cell(fixed2(counts.balls), s.small, bottom)});
    }
}

void ProtPrintout::header(report::Report &r) const
{
    const State &s = *m_state;
    const Font &font = s.font;
    const Font &small = s.small;
    const bool any = !m_protocol->isEmpty();
    auto field = [this, any](const char *name) {
        return any ? m_protocol->value(QString::fromLatin1(name)) : QVariant();
    };

    // Title block.
    Block centred;
    centred.align = Qt::AlignHCenter;
    r.paragraph(QStringLiteral("ПРОТОКОЛ"), font.sized(12).withBold(), centred);
    const int n = s.total.all;
    QString mark;
    if (m_testType == 2 || m_testType == 3)
        mark =
            fixed2(field("MARK").toDouble()) + QStringLiteral(" баллов из ") + fixed2(n * field("CORRECT").toDouble());
    else
        mark = fieldNumber(field("MARK"));
    const QVariant date = field("CURDATE");
    QString typeName;
    switch (m_testType) {
    case 1: typeName = QStringLiteral("4-х бальная оценка"); break;
    case 2: typeName = QStringLiteral("Сумма балов за правильные ответы"); break;
    case 3: typeName = QStringLiteral("Сумма балов и штрафов"); break;
    default: break;
    }
    const QList<QPair<QString, QString>> title = {
        {QStringLiteral("Фамилия И.О."), field("FIO").toString()},
        {QStringLiteral("Дата тестирования"),
         date.isNull() ? QString() : date.toDate().toString(QStringLiteral("dd.MM.yyyy"))},
        {QStringLiteral("Должность"), field("POSTNAME").toString()},
        {QStringLiteral("Место работы"), field("FIRMNAME").toString()},
        {QStringLiteral("Результат"), mark},
        {QStringLiteral("Время тестирования"), testIntervalText(field("TESTINTERVAL"))},
        {QStringLiteral("Следующая проверка"),
         m_options.nextDate ? field("NEXTDATE").toString() : QStringLiteral("Не установлена")},
        {QStringLiteral("Программа"), field("PROGNAME").toString()},
        {QStringLiteral("Билет"),
         m_options.byTicketSet ? field("QCARDNAME").toString() : QStringLiteral("Не использовался")},
        {QStringLiteral("Тип оценки"), typeName},
    };
    // The widest label fills its 4 cm but for a few points: each value keeps a gap after the
    // label column, also where a reader sets the label a little wider.
    QList<Row> titleRows;
    for (const auto &line : title)
        titleRows.append(Row{Cell(line.first, font.withBold()), Cell(line.second, font).indented(0.15)});
    r.table({4, 15}, titleRows);

    // Theme table: header, one row per theme with questions, totals.
    QList<Row> table;
    auto heading = [](const QString &text, const Font &f) { return Cell(Runs{bold(text)}, f); };
    table.append(Row{heading(QStringLiteral("Т Е М Ы "), font), heading(QStringLiteral("Всего "), small),
                     heading(QStringLiteral("Правильных "), small), heading(QStringLiteral("Неправильных "), small),
                     heading(QStringLiteral("Неполных "), small), heading(QStringLiteral("Баллы "), small)});
    table.append(s.themeRows);
    const Qt::Alignment bottom = Qt::AlignLeft | Qt::AlignBottom;
    const Counts &total = s.total;
    table.append(Row{Cell(Runs{Run{QStringLiteral("  ")}, bold(QStringLiteral("И Т О Г О :"))}, font),
                     Cell(Runs{bold(QString::number(n))}, small, bottom),
                     Cell(Runs{bold(share(total.right, n))}, small, bottom),
                     Cell(Runs{bold(share(total.wrong, n))}, small, bottom),
                     Cell(Runs{bold(share(total.notFull, n))}, small, bottom),
                     Cell(Runs{bold(fixed2(total.balls))}, small, bottom)});
    r.table({9.4, 1.1, 2.4, 2.8, 1.9, 1.4}, table, 0.2);
}

void ProtPrintout::question(report::Report &r, const Shown &shown) const
{
    const State &s = *m_state;
    Block hb;
    hb.align = Qt::AlignHCenter;
    hb.above = shown.rule;
    hb.spaceBeforeCm = 0.2;
    r.paragraph(shown.heading, s.font, hb);
    labelled(r, QStringLiteral("Вопрос: "), report::plain(shown.q.text), s.font, s.questLabelCm);
}

void ProtPrintout::answers(report::Report &rep, const Shown &shown) const
{
    const State &s = *m_state;
    const Font &font = s.font;
    const QFontMetricsF &metrics = s.metrics;
    const Quest &q = shown.q;
    const std::vector<Answer> &answers = shown.answers;
    const bool allAns = m_options.allAns;
    const QString lead = QStringLiteral("               ");
    auto entry = [](Runs &runs, const QString &code, const QString &text, bool mark) {
        appendLine(runs);
        runs.append(Run{code + QStringLiteral(". ")});
        if (mark)
            appendRightMark(runs);
        runs.append(Run{text});
    };
    Block indented;
    indented.indentCm = 1.25;
    indented.widthCm = 17.75;
    switch (q.type) {
    case 1: {
        const QString gap = QStringLiteral("             ");
        rep.paragraph(Runs{bold(lead + QStringLiteral("Всего ответов: ")), bold(QString::number(q.corrCnt), true),
                           bold(gap + QStringLiteral("Выбрано: ")), bold(QString::number(q.selCnt), true),
                           bold(gap + QStringLiteral("Из них правильных: ")),
                           bold(QString::number(q.selCorrCnt), true)},
                      font);
        Runs chosen;
        for (const Answer &a : answers)
            if (a.flSelAns >= 1)
                entry(chosen, QString::number(a.ansCode), a.text, a.flCorrAns == 1);
        if (chosen.isEmpty()) {
            Run none{QStringLiteral("Выбранных ответов нет")};
            none.italic = true;
            chosen.append(none);
        }
        labelled(rep, QStringLiteral("Ответ: "), chosen, font, s.ansLabelCm);
        if (allAns) {
            Runs all;
            for (const Answer &a : answers)
                entry(all, QString::number(a.ansCode), a.text, a.correct.toInt() == 1);
            labelled(rep, s.allAnsLabel, all, font, s.allAnsLabelCm);
        }
        break;
    }
    case 2: {
        rep.paragraph(Runs{bold(lead
                                + (q.correct == 1 ? QStringLiteral("Последовательность введена верно.")
                                                  : QStringLiteral("Последовательность введена неверно.")))},
                      font);
        rep.paragraph(Runs{bold(QStringLiteral("Введена последовательность: "))}, font);
        Runs entered;
        for (const Answer &a : sortedBy(answers, false, &Answer::ansNum))
            entry(entered, codeText(a.ansNum), a.text, false);
        rep.paragraph(entered, font, indented);
        if (q.correct != 1 && allAns) {
            rep.paragraph(Runs{bold(QStringLiteral("Верная последовательность: "))}, font);
            Runs right;
            for (const Answer &a : answers)
                entry(right, QString::number(a.ansCode), a.text, false);
            rep.paragraph(right, font, indented);
        }
        break;
    }
    case 3: {
        rep.paragraph(Runs{bold(lead
                                + (q.correct == 1 ? QStringLiteral("Соответствие установлено верно.")
                                                  : QStringLiteral("Соответствие установлено неверно.")))},
                      font);
        // Leading statements, then every remaining row as an association, paired by position.
        auto pairs = [&rep, &font, &metrics](const std::vector<Answer> &rows, bool entered) {
            size_t split = 0;
            while (split < rows.size() && rows[split].ansType == 1)
                ++split;
            const size_t n = qMax(split, rows.size() - split);
            // A row whose two texts each fit on one line of their column is a line with
            // tab stops at the columns; other rows are rows of a table. The two look
            // alike, and a long protocol is not laid out as thousands of tables.
            const double column = 7.75 * PxPerCm - 4;
            auto fits = [&metrics, column](const QString &text) {
                return !text.contains(QLatin1Char('\n')) && metrics.horizontalAdvance(text) <= column;
            };
            QList<Row> table;
            auto flushTable = [&] {
                if (!table.isEmpty())
                    rep.table({1.25, 7.75, 1.0, 7.75}, table);
                table.clear();
            };
            Block tabbed;
            tabbed.tabsCm = {1.25, 10.0};
            for (size_t i = 0; i < n; ++i) {
                QString left, right;
                if (i < split)
                    left = codeText(rows[i].correct) + QStringLiteral(". ") + rows[i].text;
                if (split + i < rows.size()) {
                    const Answer &a = rows[split + i];
                    right = codeText(entered ? a.ansNum : a.correct) + QStringLiteral(". ") + a.text;
                }
                if (fits(left) && fits(right)) {
                    flushTable();
                    rep.paragraph(QStringLiteral("\t") + left + QStringLiteral("\t") + right, font, tabbed);
                } else {
                    table.append(
                        Row{Cell(QString(), font), Cell(left, font), Cell(QString(), font), Cell(right, font)});
                }
            }
            flushTable();
        };
        rep.paragraph(Runs{bold(QStringLiteral("Установлено соответствие: "))}, font);
        pairs(sortedBy(answers, true, &Answer::ansNum), true);
        if (q.correct != 1 && allAns) {
            rep.paragraph(Runs{bold(QStringLiteral("Верное соответствие: "))}, font);
            pairs(sortedBy(answers, true, &Answer::correct), false);
        }
        break;
    }
    case 4: {
        const QVariant set = answers.empty() ? QVariant() : answers.front().numSet;
        rep.paragraph(Runs{bold(lead
                                + (q.correct == 1 ? QStringLiteral("Введён верный ответ: ")
                                                  : QStringLiteral("Введён неверный ответ: "))),
                           Run{fieldNumber(set)}},
                      font);
        if (q.correct != 1 && allAns) {
            const QVariant etalon = answers.empty() ? QVariant() : answers.front().etalon;
            labelled(rep, QStringLiteral("Правильный ответ: "), report::plain(fieldNumber(etalon)), font,
                     s.rightLabelCm);
        }
        break;
    }
    default: break;
    }
}
