#pragma once

// The testing program's choice state as a case describes it: "this regulation, this person, this
// program", then handed to the form under test, which reads and writes that one.
//   TestChoice c = TestChoiceBuilder().regulation(1).person(2).program(1, 1);
// Members a case does not name keep the values of a choice nothing was chosen in.

#include "testing/TestChoice.h"

namespace testsupport {

class TestChoiceBuilder {
public:
    TestChoiceBuilder() = default;
    // Starts from a choice a form has already filled.
    explicit TestChoiceBuilder(const TestChoice &from) : m_c(from) {}

    TestChoiceBuilder &regulation(int testCode)
    {
        m_c.CurTestCode = testCode;
        return *this;
    }
    TestChoiceBuilder &person(int persCode, const QString &fio = QString(), const QString &firm = QString(),
                              const QString &post = QString())
    {
        m_c.CurPersCode = persCode;
        m_c.CurFio = fio;
        m_c.CurFirmName = firm;
        m_c.CurPostName = post;
        return *this;
    }
    TestChoiceBuilder &program(int progCode, int progLevel, const QString &name = QString())
    {
        m_c.CurProgCode = progCode;
        m_c.CurProgLevel = progLevel;
        m_c.CurProgName = name;
        return *this;
    }
    // The composition the runner draws from (index 0 unused, as the composer leaves it).
    TestChoiceBuilder &themes(const QList<TTema> &themes)
    {
        m_c.CurThemes = themes;
        return *this;
    }
    TestChoiceBuilder &minutes(int testTime)
    {
        m_c.CurTestTime = testTime;
        return *this;
    }
    TestChoiceBuilder &testType(int type)
    {
        m_c.CurTestType = type;
        return *this;
    }
    // The parts of the questions a type-1 regulation asks for each mark.
    TestChoiceBuilder &bounds(double ex, double good, double satisf)
    {
        m_c.CurEx = ex;
        m_c.CurGood = good;
        m_c.CurSatisf = satisf;
        return *this;
    }
    // The points of a type-2 or type-3 regulation.
    TestChoiceBuilder &points(double correct, double wrong, double missed, double missed2)
    {
        m_c.CurCorrect = correct;
        m_c.CurWrong = wrong;
        m_c.CurMissed = missed;
        m_c.CurMissed2 = missed2;
        return *this;
    }
    TestChoiceBuilder &keepQuest(bool on)
    {
        m_c.CurKeepQuest = on;
        return *this;
    }
    TestChoiceBuilder &showAnsCnt(bool on)
    {
        m_c.CurShowAnsCnt = on;
        return *this;
    }
    TestChoiceBuilder &showNextDate(bool on)
    {
        m_c.CurShowNextDate = on;
        return *this;
    }
    TestChoiceBuilder &protocol(int protCode)
    {
        m_c.CurProtCode = protCode;
        return *this;
    }

    operator TestChoice() const { return m_c; }

private:
    TestChoice m_c;
};

} // namespace testsupport
