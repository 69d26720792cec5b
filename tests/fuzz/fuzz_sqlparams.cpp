// The :Name parameter translator: the text outside parameters stays as it is; putting ":" and
// the names back in place of the "?" gives the input again.
#include "FuzzCheck.h"

#include "fb/Errors.h"
#include "fb/Query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(fuzzBytes(data, size));
    QStringList names;
    QString out;
    try {
        out = fb::Query::translate(sql, &names);
    } catch (const fb::ClientError &) {
        FUZZ_CHECK(sql.contains(QLatin1Char('?'))); // only a positional "?" is refused
        return 0;
    }
    for (const QString &name : names)
        FUZZ_CHECK(!name.isEmpty() && !name.at(0).isDigit());
    if (sql.contains(QLatin1Char('?')))
        return 0; // a "?" inside a literal or comment cannot be told from a parameter in the output
    QString back;
    qsizetype next = 0;
    for (const QChar c : out) {
        if (c != QLatin1Char('?')) {
            back += c;
            continue;
        }
        FUZZ_CHECK(next < names.size());
        back += QLatin1Char(':') + names.at(next++);
    }
    FUZZ_CHECK(next == names.size());
    FUZZ_CHECK(back == sql);
    return 0;
}
