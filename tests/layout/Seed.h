/*
 * Builds SQL scripts, as plain text, that fill three test bases: one with themes, documents,
 * questions, programs, templates and tickets, one with persons, and one with finished protocols.
 * Nothing here opens a database; the caller runs the returned script and commits it. The three
 * builders append statements filled in by QString::arg, pass their texts through one quoting
 * helper and draw them from shared lists, and the question and protocol bases share one set of
 * answers, so both describe the same four question types. Codes start at 1, and the generators are
 * set to the highest code used. Loop bounds, list lengths and generator values are separate
 * numbers that have to agree.
 */
#pragma once

// Bases with rows like a user's: names and texts of the length people write, enough rows for
// every grid to show three, every question type with its answers, and rows below the current
// level (2) where the level rule greys them.

#include <QString>
#include <QStringList>

namespace layoutseed {

// Turns a text into an SQL string literal: quotes inside are doubled first, then the whole is
// wrapped, so it's becomes 'it''s'. An empty text gives '' and not NULL; callers that want NULL
// write the bare word instead of calling this.
inline QString q(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Theme t takes entry t - 1. btz() reads four entries and prot() the first two, so a shorter list
// would send at() out of range.
inline const QStringList &temaNames()
{
    static const QStringList names = {
        QStringLiteral("Правила технической эксплуатации электроустановок потребителей"),
        QStringLiteral("Охрана труда при работе на высоте"),
        QStringLiteral("Пожарная безопасность на объектах энергетики"),
        QStringLiteral("Оказание первой помощи пострадавшим"),
    };
    return names;
}

// Document d takes entry d - 1. btz() has a fixed loop to 5 and prot() uses the first two, so
// entries may be added freely but not removed without changing those loops.
inline const QStringList &docNames()
{
    static const QStringList names = {
        QStringLiteral("Правила по охране труда при эксплуатации электроустановок"),
        QStringLiteral("Инструкция по применению и испытанию средств защиты"),
        QStringLiteral("Правила противопожарного режима в Российской Федерации"),
        QStringLiteral("Межотраслевая инструкция по оказанию первой помощи"),
        QStringLiteral("Положение о порядке проверки знаний"),
    };
    return names;
}

// person() loops over the size of this list, while prot() reads entries 0 to 5 and the person
// generator is set to a literal 6. Adding a name means raising that literal as well.
inline const QStringList &fioNames()
{
    static const QStringList names = {
        QStringLiteral("Иванов Иван Иванович"),
        QStringLiteral("Сидоров Сидор Сидорович"),
        QStringLiteral("Константинопольский Александр Владимирович"),
        QStringLiteral("Петрова Мария Сергеевна"),
        QStringLiteral("Кузнецов Николай Петрович"),
        QStringLiteral("Смирнова Екатерина Андреевна"),
    };
    return names;
}

// Texts for questions numbered from 1; 0 would index entry -1. The six texts repeat, and from the
// seventh on the number is appended to keep them distinct: 6 gives the sixth text as it stands, 7
// gives the first with "(вариант 7)". The text follows the number and not the question type, so
// the two agree for 1 to 4 but not later.
inline QString questText(int n)
{
    static const QStringList texts = {
        QStringLiteral(
            "Какие электрозащитные средства относятся к основным в электроустановках напряжением до 1000 В?"),
        QStringLiteral(
            "Установите последовательность действий при освобождении пострадавшего от действия электрического тока."),
        QStringLiteral(
            "Установите соответствие между группой по электробезопасности и работами, которые разрешено выполнять."),
        QStringLiteral(
            "Какое наименьшее допустимое расстояние (в метрах) до токоведущих частей под напряжением 10 кВ?"),
        QStringLiteral("Кто имеет право выдавать наряд-допуск на производство работ в электроустановках?"),
        QStringLiteral("В каком случае работник обязан прекратить работу и сообщить непосредственному руководителю?"),
    };
    return texts.at((n - 1) % texts.size()) + (n > texts.size() ? QStringLiteral(" (вариант %1)").arg(n) : QString());
}

// Answers of a question of the type, for the Answer table (btz) or ProtAns (prot).
struct Ans {
    // Unique within one question; both tables store it as AnsCode beside the question's code.
    int code;
    QString text;
    // The meaning depends on the question type: a 1 or 0 flag for a choice, the place in the order
    // for a sequence, and the number that joins the two sides for a matching.
    int correct;
    // Tells the two sides of a matching apart: 1 for the groups, 2 for the works. The other
    // question types use 1 throughout.
    int type;
    double number = 0;
};

inline QList<Ans> answersOf(int type)
{
    // Types 2, 3 and 4 have their own sets; any other value, 1 included, gets the choice answers,
    // so the result is never empty.
    switch (type) {
    case 2:
        // The correct field counts 1 to 4 in the order of the steps, so the answers are stored
        // already in their right sequence.
        return {{1, QStringLiteral("Отключить установку выключателем или рубильником"), 1, 1},
                {2, QStringLiteral("Перерубить провода инструментом с изолирующими рукоятками"), 2, 1},
                {3, QStringLiteral("Оттащить пострадавшего за сухую одежду"), 3, 1},
                {4, QStringLiteral("Вызвать скорую медицинскую помощь"), 4, 1}};
    case 3:
        // Answers pair up by an equal correct value across the two sides: answer 2 (side 1,
        // correct 2) belongs with answer 5 (side 2, correct 2).
        return {{1, QStringLiteral("II группа"), 1, 1},
                {2, QStringLiteral("III группа"), 2, 1},
                {3, QStringLiteral("IV группа"), 3, 1},
                {4, QStringLiteral("Работы без снятия напряжения вдали от токоведущих частей"), 1, 2},
                {5, QStringLiteral("Единоличный осмотр электроустановок до 1000 В"), 2, 2},
                {6, QStringLiteral("Работы в качестве производителя работ по наряду"), 3, 2}};
    // A numeric question has a single answer row with no text; the number, 0.6, is what counts.
    case 4: return {{1, QString(), 1, 1, 0.6}};
    default:
        // Two right answers out of four, codes 1 and 3, so this is a choice with several correct
        // options.
        return {{1, QStringLiteral("Диэлектрические перчатки, изолирующие штанги и клещи"), 1, 1},
                {2, QStringLiteral("Диэлектрические галоши и коврики"), 0, 1},
                {3, QStringLiteral("Указатели напряжения"), 1, 1},
                {4, QStringLiteral("Переносные заземления и ограждения"), 0, 1}};
    }
}

// Test-task base at current level 2: 4 themes, 5 documents, 18 questions of every type (some
// below the level, some with a library link and a picture), 3 programs, 3 regulations, 3
// templates, 2 ticket sets of 4 tickets.
inline QString btz()
{
    // The script is built up in this string. Several templates below are filled by chained arg()
    // calls, which also look at text already inserted, so a seeded text must not contain a percent
    // sign followed by a digit.
    QString s;
    for (int t = 1; t <= 4; ++t)
        s += QStringLiteral("insert into Tema (TemaCode, TemaLevel, TemaName) values (%1, %2, %3);\n")
                 .arg(t)
                 .arg(t == 4 ? 1 : 2)
                 .arg(q(temaNames().at(t - 1)));
    // Documents 1, 3 and 5 get a library file and 2 and 4 get NULL, so a grid shows both cases.
    // The two strings go into one arg() call, which fills both places in a single pass.
    for (int d = 1; d <= 5; ++d)
        s += QStringLiteral("insert into Doc (DocCode, DocLevel, DocName, DocFile) values (%1, 2, %2, %3);\n")
                 .arg(d)
                 .arg(q(docNames().at(d - 1)), d % 2 ? q(QStringLiteral("top.htm")) : QStringLiteral("NULL"));
    // theme -> its documents
    const QList<QPair<int, int>> links = {{1, 1}, {1, 2}, {1, 5}, {2, 2}, {2, 3}, {3, 3}, {3, 4}, {4, 4}};
    // Theme 4 is stored at level 1 and the others at 2, so the level is worked out again here; it
    // must match the value written into Tema above, as theme code and level are used together as
    // the key of the link.
    for (const auto &l : links)
        s += QStringLiteral("insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (%1, %2, %3, 2);\n")
                 .arg(l.first)
                 .arg(l.first == 4 ? 1 : 2)
                 .arg(l.second);
    // Counts questions across all links, so codes stay unique in the base. After the loop it holds
    // the total, which the generator and the tickets use.
    int code = 0;
    for (const auto &l : links) {
        // The pair of theme 1 and document 1 gets six questions, codes 1 to 6, and so holds each
        // of the four types; the tests open the question editor on this pair and look up a type
        // there. The other seven pairs get two each: 6 + 7 * 2 = 20 questions.
        const int count = l == qMakePair(1, 1) ? 6 : 2;
        for (int i = 1; i <= count; ++i) {
            ++code;
            // Types cycle 1, 2, 3, 4, so for the first four questions the code equals the type.
            // The test that opens the answer viewer relies on this when it passes 1 or 3 as both.
            const int type = (code - 1) % 4 + 1;
            // Questions 7 and 14 go to level 1, below the current level; the other 18 are at level
            // 2. Answers, program links and tickets have to carry the same level as their
            // question.
            const int level = code % 7 == 0 ? 1 : 2;
            s +=
                QStringLiteral("insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel,"
                               " RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText, HelpFile, PictFile)"
                               " values (%1, %2, %3, %4, %5, 2, %6, %7, %8, %9, %10, %11, %12, %13);\n")
                    .arg(code)
                    .arg(level)
                    .arg(l.first)
                    .arg(l.first == 4 ? 1 : 2)
                    .arg(l.second)
                    .arg(1 + i / 3)
                    .arg(1 + i % 2)
                    .arg(10 + i)
                    .arg(i)
                    .arg(type)
                    .arg(q(questText(code)), code % 2 ? q(QStringLiteral("top.htm#p1")) : QStringLiteral("NULL"),
                         code % 3 ? q(QStringLiteral(".png")) : QStringLiteral("NULL"));
            // The answers take the level of their question. For type 4 the expected number and its
            // tolerance are filled in; for the others both columns are NULL.
            for (const Ans &a : answersOf(type))
                s += QStringLiteral(
                         "insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType,"
                         " AnsNumber, Prec) values (%1, %2, %3, %4, %5, %6, %7, %8);\n")
                         .arg(code)
                         .arg(level)
                         .arg(a.code)
                         .arg(q(a.text))
                         .arg(a.correct)
                         .arg(a.type)
                         .arg(type == 4 ? QStringLiteral("0.6") : QStringLiteral("NULL"),
                              type == 4 ? QStringLiteral("0.05") : QStringLiteral("NULL"));
            // Program 1 receives all questions and program 2 the odd codes, while program 3 stays
            // without any. The programs themselves are inserted further down.
            for (int p = 1; p <= (code % 2 ? 2 : 1); ++p)
                s += QStringLiteral("insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel)"
                                    " values (%1, 2, %2, %3);\n")
                         .arg(p)
                         .arg(code)
                         .arg(level);
        }
    }
    // Each generator is moved to the highest code written here, so that the next code drawn, 21
    // for questions, does not collide with a seeded row. A changed row count has to be carried
    // over to these literals; the question count follows by itself.
    s += QStringLiteral(
             "set generator GN_SYSQUESTCODE to %1;\nset generator GN_TEMACODE to 4;\nset generator GN_DOCCODE to 5;\n"
             "set generator GN_PROGCODE to 3;\nset generator GN_TESTCODE to 3;\nset generator GN_TASKCODE to 3;\n"
             "set generator GN_QCARDSET to 2;\n")
             .arg(code);
    const QStringList progs = {
        QStringLiteral("Подготовка электромонтёров по ремонту и обслуживанию электрооборудования"),
        QStringLiteral("Проверка знаний руководителей и специалистов"),
        QStringLiteral("Предаттестационная подготовка по промышленной безопасности")};
    // The placeholder %1 stands twice, so one arg() fills both the code and the program number.
    for (int p = 1; p <= 3; ++p)
        s += QStringLiteral("insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (%1, 2, %1, %2);\n")
                 .arg(p)
                 .arg(q(progs.at(p - 1)));
    const QStringList regs = {QStringLiteral("Ежегодная проверка знаний по охране труда"),
                              QStringLiteral("Первичная проверка знаний (сумма баллов)"),
                              QStringLiteral("Внеочередная проверка со штрафами за ошибки")};
    // The regulation's code is also its assessment type, which gives one regulation of each type.
    // The examiner text contains a line break, so the field that shows it has to hold two lines.
    for (int r = 1; r <= 3; ++r)
        s += QStringLiteral(
                 "insert into TestOpt (TestCode, TestName, TestType, Correct, Wrong, Missed, Ex, Good, Satisf,"
                 " TestTime, Examiner, KeepQuest, ShowAnsCnt, NextDate, ShowNextDate) values (%1, %2, %1, 1, 0.5, 0.25,"
                 " 0.9, 0.75, 0.6, 30, %3, 1, 1, 365, 1);\n")
                 .arg(r)
                 .arg(q(regs.at(r - 1)),
                      q(QStringLiteral(
                          "Председатель комиссии: Петров П.П.\nЧлены комиссии: Сидоров С.С., Кузнецова А.А.")));
    // Each template uses program 1 and the regulation with its own code, so the three templates
    // cover the three assessment types.
    for (int t = 1; t <= 3; ++t) {
        s += QStringLiteral(
                 "insert into Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (%1, %2, 1, 2, %1);\n")
                 .arg(t)
                 .arg(q(QStringLiteral("Шаблон проверки знаний электромонтёров № %1").arg(t)));
        int grp = 0;
        // The insert writes theme level 2 as a literal, which does not hold for theme 4, so its
        // link is left out and a template gets seven rows. Their groups alternate 0, 1, 0 and so
        // on; the counter moves on only for rows written.
        for (const auto &l : links)
            if (l.first != 4)
                s += QStringLiteral(
                         "insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp)"
                         " values (%1, %2, 2, %3, 2, 1, %4);\n")
                         .arg(t)
                         .arg(l.first)
                         .arg(l.second)
                         .arg(grp++ % 2);
    }
    for (int set = 1; set <= 2; ++set) {
        s += QStringLiteral(
                 "insert into QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) values (%1, %2, 1, 2);\n")
                 .arg(set)
                 .arg(q(QStringLiteral("Билеты для проверки знаний электромонтёров, комплект %1").arg(set)));
        for (int c = 1; c <= 4; ++c) {
            s += QStringLiteral("insert into QCard (QCardSetCode, QCardCode) values (%1, %2);\n").arg(set).arg(c);
            for (int k = 1; k <= 4; ++k) {
                // Spreads the questions over the tickets in steps of three. With 20 questions
                // ticket 1 gets 5, 8, 11 and 14 and ticket 4 gets 8, 11, 14 and 17. The remainder
                // keeps the code within 1 to the total if the number of questions shrinks.
                const int quest = (c + k * 3) % code + 1;
                // Selecting from Quest takes over the level the question really has, which is 1
                // for question 14. The "not exists" part leaves out a question already in the
                // ticket, which could happen once the remainder wraps round.
                s += QStringLiteral(
                         "insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel)"
                         " select %1, %2, SysQuestCode, SysQuestLevel from Quest where SysQuestCode = %3"
                         " and not exists (select 1 from QCardList l where l.QCardSetCode = %1 and l.QCardCode = %2"
                         " and l.SysQuestCode = %3);\n")
                         .arg(set)
                         .arg(c)
                         .arg(quest);
            }
        }
    }
    return s;
}

inline QString person()
{
    QString s;
    const QStringList firms = {QStringLiteral("Производственное отделение «Центральные электрические сети»"),
                               QStringLiteral("Служба релейной защиты и автоматики"),
                               QStringLiteral("Район распределительных сетей № 2"),
                               QStringLiteral("Управление механизации и транспорта")};
    const QStringList posts = {QStringLiteral("Электромонтёр по ремонту и обслуживанию электрооборудования"),
                               QStringLiteral("Мастер участка"), QStringLiteral("Инженер-релейщик"),
                               QStringLiteral("Начальник района")};
    // One loop writes both lists, so firms and posts need the same number of entries, four.
    for (int i = 1; i <= 4; ++i) {
        s += QStringLiteral("insert into Firm (FirmCode, FirmName) values (%1, %2);\n").arg(i).arg(q(firms.at(i - 1)));
        s += QStringLiteral("insert into Post (PostCode, PostName) values (%1, %2);\n").arg(i).arg(q(posts.at(i - 1)));
    }
    // Firms run 1, 2, 3, 4, 1, 2 and posts 2, 3, 4, 1, 2, 3, so a person's firm and post codes
    // differ, and a column showing the wrong one is noticed.
    for (int i = 1; i <= fioNames().size(); ++i)
        s += QStringLiteral("insert into Person (PersCode, FIO, FirmCode, PostCode) values (%1, %2, %3, %4);\n")
                 .arg(i)
                 .arg(q(fioNames().at(i - 1)))
                 .arg((i - 1) % 4 + 1)
                 .arg(i % 4 + 1);
    s += QStringLiteral(
        "set generator GN_PERSCODE to 6;\nset generator GN_FIRMCODE to 4;\nset generator GN_POSTCODE to 4;\n");
    return s;
}

// Protocol base: 6 protocols of the three assessment types, each with 8 questions of every type
// and result, their themes, documents and answers.
inline QString prot()
{
    QString s;
    // The upper bound is held by the six names and by the date, which is put together as 2024-03-0
    // plus the number and so works for a single digit only.
    for (int p = 1; p <= 6; ++p) {
        // Gives 1, 2, 3, 1, 2, 3: protocols 1, 2 and 3 already show the three assessment types.
        const int testType = (p - 1) % 3 + 1;
        // Odd protocols carry a ticket name, its flag and the flag for the next date; even ones
        // have an empty name and zeros. The mark is 4 for type 1 and a long fraction otherwise, to
        // try the width of its column. The question count of 8 must match the loop below.
        s += QStringLiteral(
                 "insert into Protocol (ProtCode, CurDate, FIO, FirmName, PostName, ProgName, QCardName, flQCardSet,"
                 " TestName, TestType, Correct, Wrong, Missed, Ex, Good, Satisf, TestTime, Examiner, KeepQuest,"
                 " ShowAnsCnt, ShowNextDate, NextDate, QuestCnt, Mark, TestBegin, TestEnd, TestInterval) values"
                 " (%1, '2024-03-0%1', %2, %3, %4, %5, %6, %7, %8, %9, 1, 0.5, 0.25, 0.9, 0.75, 0.6, 30, %10, 1, 1,"
                 " %11, '05.03.2025', 8, %12, '2024-03-05 10:00:00', '2024-03-05 10:25:13', '00:25:13');\n")
                 .arg(p)
                 .arg(q(fioNames().at(p - 1)),
                      q(QStringLiteral("Производственное отделение «Центральные электрические сети»")),
                      q(QStringLiteral("Электромонтёр по ремонту и обслуживанию электрооборудования")),
                      q(QStringLiteral("Подготовка электромонтёров по ремонту и обслуживанию электрооборудования")),
                      q(p % 2 ? QStringLiteral("Билеты для проверки знаний электромонтёров, комплект 1 / билет 3")
                              : QString()))
                 .arg(p % 2)
                 .arg(q(QStringLiteral("Ежегодная проверка знаний по охране труда")))
                 .arg(testType)
                 .arg(q(QStringLiteral(
                     "Председатель комиссии: Петров П.П.\nЧлены комиссии: Сидоров С.С., Кузнецова А.А.")))
                 .arg(p % 2)
                 .arg(testType == 1 ? QStringLiteral("4") : QStringLiteral("17.3333333"));
        // Document t stands under theme t, so one placeholder serves for both codes; the questions
        // below use the same pairing.
        for (int t = 1; t <= 2; ++t) {
            s += QStringLiteral(
                     "insert into ProtTema (ProtCode, TemaCode, TemaLevel, TemaName) values (%1, %2, 2, %3);\n")
                     .arg(p)
                     .arg(t)
                     .arg(q(temaNames().at(t - 1)));
            s += QStringLiteral("insert into ProtDoc (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel, DocName)"
                                " values (%1, %2, 2, %2, 2, %3);\n")
                     .arg(p)
                     .arg(t)
                     .arg(q(docNames().at(t - 1)));
        }
        for (int k = 1; k <= 8; ++k) {
            // Questions 1 to 4 go to theme 1 and 5 to 8 to theme 2, so each theme holds one
            // question of each type.
            const int type = (k - 1) % 4 + 1;
            const int tema = k <= 4 ? 1 : 2;
            // Results run 1, 2, 3, 0 and again, in step with the type. A point is given just for
            // result 1, that is, to questions 1 and 5.
            const int correct = k % 4;
            s += QStringLiteral(
                     "insert into ProtQuest (ProtCode, SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode,"
                     " DocLevel, QuestType, QuestText, HelpFile, PictFile, Correct, Ball, CorrAnsCnt, SelAnsCnt,"
                     " SelCorrAnsCnt) values (%1, %2, 2, %3, 2, %3, 2, %4, %5, %6, %7, %8, %9, 2, 2, 1);\n")
                     .arg(p)
                     .arg(k)
                     .arg(tema)
                     .arg(type)
                     .arg(q(questText(k)), k % 2 ? q(QStringLiteral("top.htm#p1")) : QStringLiteral("NULL"),
                          k % 3 ? q(QStringLiteral(".png")) : QStringLiteral("NULL"))
                     .arg(correct)
                     .arg(correct == 1 ? 1 : 0);
            // Unlike the question base, an answer here also records what was chosen. The flags are
            // derived from the answer's code to mix the cases: odd codes are marked as selected.
            // For a numeric question the number entered, 0.7, differs from the expected 0.6 by
            // more than the tolerance of 0.05.
            for (const Ans &a : answersOf(type))
                s += QStringLiteral(
                         "insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct,"
                         " AnsType, AnsNum, AnsNumEtalon, AnsNumSet, AnsNumPrec, flCorrAns, flSelAns, flSelCorrAns)"
                         " values (%1, %2, 2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13);\n")
                         .arg(p)
                         .arg(k)
                         .arg(a.code)
                         .arg(q(a.text))
                         .arg(a.correct)
                         .arg(a.type)
                         .arg(a.code == 2 ? -1 : a.code)
                         .arg(type == 4 ? QStringLiteral("0.6") : QStringLiteral("NULL"),
                              type == 4 ? QStringLiteral("0.7") : QStringLiteral("NULL"),
                              type == 4 ? QStringLiteral("0.05") : QStringLiteral("NULL"))
                         .arg(a.correct == 1 ? 1 : 0)
                         .arg(a.code % 2)
                         .arg(a.code % 3 ? 1 : 0);
        }
    }
    // Matches the six protocols above, so the next code drawn is 7.
    s += QStringLiteral("set generator GN_PROTCODE to 6;\n");
    return s;
}

} // namespace layoutseed
