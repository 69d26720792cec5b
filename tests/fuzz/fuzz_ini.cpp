// The INI reader: what it reads it writes back byte for byte; a value written reads back and
// leaves every other value as it was.
#include "FuzzCheck.h"

#include "app/IniFile.h"

#include <QList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    app::IniFile ini;
    ini.loadFromData(bytes);
    FUZZ_CHECK(ini.toData() == bytes);

    struct Entry {
        QString section, key, value;
    };
    QList<Entry> before;
    const QStringList sections = ini.sections();
    for (const QString &s : sections)
        for (const QString &k : ini.keys(s))
            before.append({s, k, ini.value(s, k)});

    // An existing section and key when there are some, so changes and additions both happen.
    const QString section =
        sections.isEmpty() || size % 3 == 0 ? QStringLiteral("Fuzz") : sections.at(int(size % sections.size()));
    const QStringList keys = ini.keys(section);
    const QString key = keys.isEmpty() || size % 5 == 0 ? QStringLiteral("Key") : keys.at(int(size % keys.size()));
    QString value = QString::fromUtf8(bytes.right(24));
    value.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    if (!ini.setValue(section, key, value)) {
        FUZZ_CHECK(ini.toData() == bytes);
        return 0;
    }

    app::IniFile back;
    back.loadFromData(ini.toData());
    FUZZ_CHECK(back.value(section, key) == value);
    for (const Entry &e : before) {
        if (e.section.compare(section.trimmed(), Qt::CaseInsensitive) == 0
            && e.key.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            continue;
        FUZZ_CHECK(back.value(e.section, e.key) == e.value);
    }
    return 0;
}
