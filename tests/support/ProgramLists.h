#pragma once

// The lists kept per training program (ProgramChildList: the test templates and the ticket
// sets) as a test opens them.

#include "BtzFixture.h"

#include "content/ContentChoice.h"
#include "content/Main.h"
#include "content/dmMain.h"
#include "content/programs/ProgramChildList.h"

#include <QPointer>
#include <QTest>

namespace btztest {

// The list as the menu opens it, without the modal loop, into its module variable, on the
// fixture's data module and the choice given: on program progCode and, when code is given, on the
// lower row whose keyField holds it.
template <class Form>
Form *openProgramList(QPointer<Form> &slot, ContentChoice &choice, Dataset *Form::*rows, const QString &keyField,
                      int progCode, int code)
{
    choice.EditMode = 1;
    slot = new Form(*dm, choice, fmMain);
    slot->show();
    if (!QTest::qWaitForWindowExposed(slot))
        return nullptr;
    slot->dstProg->locate(QStringLiteral("PROGCODE"), progCode);
    if (code > 0)
        (slot->*rows)->locate(keyField, code);
    return slot;
}

} // namespace btztest
