#pragma once

// The content program's choice state as a case describes it ("this theme and document, opened
// on them", "this program, for changing"), then handed to the form under test:
//   ContentChoice c = ContentChoiceBuilder().tema(1, 2).doc(3, 2).locatePair();
// Members a case does not name keep the values of a choice nothing was chosen in.

#include "content/ContentChoice.h"

namespace testsupport {

class ContentChoiceBuilder {
public:
    ContentChoiceBuilder() = default;
    // Starts from a choice a form or the case has already filled.
    explicit ContentChoiceBuilder(const ContentChoice &from) : m_c(from) {}

    ContentChoiceBuilder &tema(int code, int level)
    {
        m_c.CurTemaCode = code;
        m_c.CurTemaLevel = level;
        return *this;
    }
    ContentChoiceBuilder &doc(int code, int level)
    {
        m_c.CurDocCode = code;
        m_c.CurDocLevel = level;
        return *this;
    }
    // The question editor is to stand on the theme and document named.
    ContentChoiceBuilder &locatePair()
    {
        m_c.LocateCurTema = true;
        m_c.LocateCurDoc = true;
        return *this;
    }
    // The question whose answers are shown beside a form that picks questions.
    ContentChoiceBuilder &question(int sysCode, int sysLevel, int type)
    {
        m_c.CurSysQuestCode = sysCode;
        m_c.CurSysQuestLevel = sysLevel;
        m_c.CurQuestType = type;
        return *this;
    }
    ContentChoiceBuilder &program(int code, int level)
    {
        m_c.CurProgCode = code;
        m_c.CurProgLevel = level;
        return *this;
    }
    // 1: opened for changing; 0: to choose, or for viewing.
    ContentChoiceBuilder &editMode(quint8 mode)
    {
        m_c.EditMode = mode;
        return *this;
    }
    // The ticket set a composer works on.
    ContentChoiceBuilder &ticketSet(int code)
    {
        m_c.CurQCardSetCode = code;
        return *this;
    }
    ContentChoiceBuilder &regulation(int testCode, const QString &name)
    {
        m_c.CurTestCode = testCode;
        m_c.CurTestName = name;
        return *this;
    }

    operator ContentChoice() const { return m_c; }

private:
    ContentChoice m_c;
};

} // namespace testsupport
