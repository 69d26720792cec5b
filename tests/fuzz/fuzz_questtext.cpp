// The question import text: any bytes either fail to decode or parse into records whose lines and
// numbers hold together, or into an error that names a line of the text as it stands.
#include "FuzzCheck.h"

#include "content/import/QuestText.h"

#include <QRegularExpression>
#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString text;
    if (!questtext::decodeFile(fuzzBytes(data, size), &text))
        return 0;
    FUZZ_CHECK(!text.contains(QLatin1Char('\r')));
    const QStringList lines = questtext::splitLines(text);
    for (const QString &line : lines) {
        // Without quotes the fields are the line cut at every ";".
        if (!line.contains(QLatin1Char('"')))
            FUZZ_CHECK(questtext::splitFields(line).join(QLatin1Char(';')) == line);
    }
    const questtext::Result r = questtext::parse(lines);
    int previous = 0;
    QSet<int> questionLines;
    for (const questtext::Question &q : r.questions) {
        questionLines.insert(q.line);
        FUZZ_CHECK(q.line > previous && q.line <= lines.size());
        FUZZ_CHECK(q.questType >= 1 && q.questType <= 4);
        previous = q.line;
        for (int i = 0; i < q.answers.size(); ++i) {
            FUZZ_CHECK(q.answers.at(i).ansCode == i + 1);
            FUZZ_CHECK(q.answers.at(i).line >= q.line && q.answers.at(i).line <= lines.size());
        }
    }
    // A field 0 that reads as a number in any script is never passed over as a heading (line 1,
    // whose fields 1 to 3 may make it one, aside): it is a question or the error.
    static const QRegularExpression number(QStringLiteral("^ *[+-]?\\d+ *$"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    const int read = r.ok() ? int(lines.size()) : r.error.line - 1;
    for (int i = 1; i < read; ++i)
        if (number.match(questtext::splitFields(lines.at(i)).at(0)).hasMatch())
            FUZZ_CHECK(questionLines.contains(i + 1));
    if (!r.ok()) {
        FUZZ_CHECK(r.error.line > previous && r.error.line <= lines.size());
        FUZZ_CHECK(r.error.lineText == lines.at(r.error.line - 1));
        FUZZ_CHECK(!r.error.message().isEmpty());
        FUZZ_CHECK(questtext::lineStart(lines, r.error.line - 1) + r.error.lineText.size() <= text.size());
    }
    return 0;
}
