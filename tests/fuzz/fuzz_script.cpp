// The script splitter: every statement is a trimmed, non-empty piece of the script, the pieces
// come in the script's order, and their line numbers run forward within the script. A script it
// cannot split (an open comment) or will not run is refused with a line inside the script, and a
// script the check lets through keeps every statement the splitter found.
#include "FuzzCheck.h"

#include "fb/ScriptRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString script = QString::fromUtf8(fuzzBytes(data, size));
    const qsizetype lines = script.count(QLatin1Char('\n')) + 1;
    QList<fb::ScriptRunner::Statement> statements;
    try {
        statements = fb::ScriptRunner::split(script);
    } catch (const fb::ScriptError &e) {
        FUZZ_CHECK(e.line() >= 1 && e.line() <= lines);
        return 0;
    }
    qsizetype from = 0;
    int line = 1;
    for (const fb::ScriptRunner::Statement &s : statements) {
        FUZZ_CHECK(!s.text.isEmpty() && s.text == s.text.trimmed());
        const qsizetype at = script.indexOf(s.text, from);
        FUZZ_CHECK(at >= 0);
        FUZZ_CHECK(s.line >= line && s.line <= lines);
        line = s.line;
        from = at + s.text.size();
    }
    try {
        const QList<fb::ScriptRunner::Statement> checked = fb::ScriptRunner::parse(script);
        FUZZ_CHECK(checked.size() == statements.size());
    } catch (const fb::ScriptError &e) {
        FUZZ_CHECK(e.line() >= 1 && e.line() <= lines);
    }
    return 0;
}
