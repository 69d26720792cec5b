#pragma once

// A finished test for the protocol writer: questions drawn and loaded from the fixture's
// test-task base through the engine, or made by hand, and the choice state of one fixed run.

#include "testing/ProtocolWrite.h"
#include "testing/TestEngine.h"
#include "testing/dmMain.h"

#include <QByteArray>
#include <QDateTime>

namespace protwritetest {

// The picture of question 3: bytes that no text conversion would leave as they are.
inline QByteArray schemeBytes()
{
    QByteArray b(3000, '\0');
    for (int i = 0; i < b.size(); ++i)
        b[i] = char((i * 37 + 11) & 0xff);
    return b;
}

inline TAnsEl answer(int code, int num, int correct, int type = 0)
{
    TAnsEl a;
    a.AnsCode = code;
    a.AnsNum = num;
    a.Correct = correct;
    a.AnsType = type;
    a.AnsText = QStringLiteral("Ответ %1").arg(code);
    return a;
}

inline TQuestEl quest(int code, int tema, int doc, int type = 1)
{
    TQuestEl q;
    q.SysQuestCode = code;
    q.SysQuestLevel = 1;
    q.TemaCode = tema;
    q.TemaLevel = 1;
    q.DocCode = doc;
    q.DocLevel = 1;
    q.DocName = QStringLiteral("Документ %1").arg(doc);
    q.QuestType = type;
    q.QuestText = QStringLiteral("Вопрос %1").arg(code);
    q.Answers = {answer(1, 1, 1), answer(2, 2, 0)};
    return q;
}

// The choice state of a regulation of type 1 and a person, as the composer leaves it.
inline TestChoice choiceState()
{
    TestChoice c;
    c.CurFio = QStringLiteral("Иванов Иван Иванович");
    c.CurFirmName = QStringLiteral("Цех №2");
    c.CurPostName = QStringLiteral("Мастер");
    c.CurProgName = QStringLiteral("Охрана труда");
    c.CurTestName = QStringLiteral("Ежегодная проверка");
    c.CurTestType = 1;
    c.CurCorrect = 1.5;
    c.CurWrong = -0.5;
    c.CurMissed = 7.0;
    c.CurMissed2 = -0.25;
    c.CurEx = 90.0;
    c.CurGood = 75.0;
    c.CurSatisf = 60.0;
    c.CurExaminer = QStringLiteral("Председатель: Петров\nЧлен: Сидоров");
    c.CurKeepQuest = true;
    c.CurShowAnsCnt = false;
    c.CurShowNextDate = false;
    return c;
}

// A test run under choiceState().
inline FinishedTest finished(const QList<TQuestEl> &quests)
{
    FinishedTest t;
    t.choice = choiceState();
    t.quests = quests;
    t.mark = 4.0;
    t.testStart = QDateTime(QDate(2026, 3, 4), QTime(10, 0, 0));
    t.testEnd = QDateTime(QDate(2026, 3, 4), QTime(10, 25, 30));
    t.elapsedSeconds = 1530;
    t.testDate = QDate(2026, 3, 4);
    t.nextDate = QDate(2027, 3, 4);
    return t;
}

} // namespace protwritetest
