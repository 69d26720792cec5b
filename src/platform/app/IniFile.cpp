/*
 * Holds an INI text as sections of lines, so that it can be edited and written back with every
 * untouched line byte for byte the same. Loading stores each line's raw bytes and line end beside
 * the parsed key and value. Lookups use the parsed parts and toData() only the raw ones, so a
 * change has to renew both, as setValue() does. The BOM, line end and encoding found while loading
 * shape the text added later. The first section has no heading and holds what precedes the first
 * one.
 */
#include "app/IniFile.h"

#include "app/FileRead.h"
#include "app/FileReplace.h"
#include "fb/Win1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace app {

namespace {

const QByteArray Bom("\xEF\xBB\xBF");

// UTF-8 when the bytes are valid UTF-8, windows-1251 otherwise (*win1251 then set).
QString decodeLine(const QByteArray &raw, bool *win1251)
{
    // Stateless makes a sequence cut off at the end of the line an error instead of input awaiting
    // more bytes. ConvertInitialBom keeps a leading U+FEFF as text instead of dropping it.
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = utf8.decode(raw);
    // The flag is raised on failure and never lowered, so one variable passed for every line tells
    // whether any of them was not UTF-8. Plain ASCII lines leave it alone.
    if (!utf8.hasError())
        return text;
    *win1251 = true;
    return fb::fromWin1251(raw);
}

bool hasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

} // namespace

bool IniFile::load(QString *error)
{
    m_sections.clear();
    QByteArray data;
    QString reason;
    switch (readRegularFile(m_fileName, FileReadRules{SettingsFileBound, true, {}}, &data, &reason)) {
    // A file that does not exist loads as an empty INI. m_sections then lacks even the unheaded
    // section, which setValue() allows for.
    case FileRead::Missing: return true;
    case FileRead::Refused:
        if (error)
            *error = refusedFileText(QDir::toNativeSeparators(m_fileName), reason);
        return false;
    case FileRead::Read: break;
    }
    loadFromData(data);
    return true;
}

void IniFile::loadFromData(const QByteArray &data)
{
    m_sections.clear();
    m_sections.append(Section());
    m_bom = data.startsWith(Bom);
    m_win1251 = false;
    bool win1251 = false;
    m_lineEnd = "\n";
    bool lineEndSeen = false;
    const qsizetype n = data.size();
    qsizetype from = m_bom ? Bom.size() : 0;
    while (from < n) {
        qsizetype next = data.indexOf('\n', from);
        const bool broken = next >= 0;
        if (!broken)
            next = n;
        // The line end is the line feed with every carriage return right before it.
        qsizetype stop = next;
        // Stopping at from keeps the scan inside the current line, even one made up of carriage
        // returns only.
        while (stop > from && data.at(stop - 1) == '\r')
            --stop;
        Line line;
        line.raw = data.mid(from, stop - from);
        // For "k=1\r\n" at offset 0, next is 4 and stop is 3: raw is "k=1", end is the two bytes
        // "\r\n", and the next line starts at 5.
        line.end = data.mid(stop, (broken ? next + 1 : next) - stop);
        from = broken ? next + 1 : n;
        // The first line feed settles the line end for added lines; later lines may differ and
        // keep their own.
        if (broken && !lineEndSeen) {
            lineEndSeen = true;
            m_lineEnd = line.end.endsWith("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
        }

        const QString text = decodeLine(line.raw, &win1251);
        const QString trimmed = text.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            const int close = trimmed.indexOf(QLatin1Char(']'));
            // Text after the bracket is not part of the name but survives in the raw header.
            // Without a closing bracket the line goes on to the key test below.
            if (close > 0) {
                Section s;
                s.name = trimmed.mid(1, close - 1).trimmed();
                s.headed = true;
                s.header = line;
                m_sections.append(s);
                continue;
            }
        }
        // The search runs on the untrimmed text so that the spacing survives: " Port = 80" gives
        // the prefix " Port ", the key "Port" and the value " 80".
        const int eq = text.indexOf(QLatin1Char('='));
        const bool comment = trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
        if (eq > 0 && !comment) {
            const QString prefix = text.left(eq);
            const QString key = prefix.trimmed();
            if (!key.isEmpty()) {
                line.kind = Line::Key;
                line.prefix = prefix;
                line.key = key;
                line.value = text.mid(eq + 1);
            }
        }
        // Comments, blank lines and anything else without a key are kept as well, since toData()
        // can only write what is stored here.
        m_sections.last().lines.append(line);
    }
    // A BOM says UTF-8 whatever a stray line holds.
    m_win1251 = win1251 && !m_bom;
}

QByteArray IniFile::toData() const
{
    QByteArray out;
    if (m_bom)
        out += Bom;
    // A line's end is written when the next line comes: a line that was last without a line
    // end, or with carriage returns only, gets one when something follows it.
    const QByteArray *pending = nullptr;
    auto put = [&](const Line &l) {
        if (pending) {
            out += *pending;
            if (pending->isEmpty())
                out += m_lineEnd;
            else if (!pending->endsWith('\n'))
                out += '\n';
        }
        out += l.raw;
        // This points into m_sections, which stays unchanged while the text is put together.
        pending = &l.end;
    };
    for (const Section &s : m_sections) {
        if (s.headed)
            put(s.header);
        for (const Line &l : s.lines)
            put(l);
    }
    // The last line's end is written as stored, so a file without a final line break does not gain
    // one.
    if (pending)
        out += *pending;
    return out;
}

bool IniFile::save(QString *error) const
{
    const QFileInfo info(m_fileName);
    // mkpath() also succeeds when the folder already exists, so this fails only if it cannot be
    // made.
    if (!QDir().mkpath(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    return replaceFile(m_fileName, toData(), LinkMode::FollowLink, error);
}

// Names are trimmed here as they are when read, so " S " finds the section "[S]".
const IniFile::Section *IniFile::findSection(const QString &name) const
{
    const QString wanted = name.trimmed();
    // Only headed sections are compared, so an empty name cannot match the lines before the first
    // heading. Of several sections with one name, the first is used.
    for (const Section &s : m_sections)
        if (s.headed && s.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

int IniFile::findKey(const Section &s, const QString &key)
{
    const QString wanted = key.trimmed();
    // The first of duplicate keys wins, for reading, changing and removing alike.
    for (int i = 0; i < s.lines.size(); ++i)
        if (s.lines.at(i).kind == Line::Key && s.lines.at(i).key.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool IniFile::encode(const QString &text, QByteArray *raw) const
{
    if (!m_win1251) {
        *raw = text.toUtf8();
        return true;
    }
    // Text with a character outside windows-1251 is refused, not written with a substitute.
    if (!fb::fitsWin1251(text))
        return false;
    *raw = fb::toWin1251(text);
    // Lines are told apart one by one: windows-1251 bytes that happen to be valid UTF-8 (a capital
    // followed by "«", say) would read back as other text, so such a line goes in UTF-8.
    bool win1251 = false;
    // For example, "Р«" is D0 AB in windows-1251, which is also the valid UTF-8 for "Ы". The
    // comparison sees the difference and the line is stored as UTF-8.
    if (decodeLine(*raw, &win1251) != text)
        *raw = text.toUtf8();
    return true;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findKey(*s, key) >= 0;
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Section *s = findSection(section);
    if (!s)
        return defaultValue;
    const int i = findKey(*s, key);
    // The value is returned with any spaces around it, as it stands after the equals sign.
    return i < 0 ? defaultValue : s->lines.at(i).value;
}

int IniFile::intValue(const QString &section, const QString &key, int defaultValue) const
{
    if (!contains(section, key))
        return defaultValue;
    bool ok = false;
    const int v = value(section, key).trimmed().toInt(&ok, 10);
    // Text that is not a whole decimal number, or does not fit an int, gives the default: " 42"
    // yields 42, "0x10" the default.
    return ok ? v : defaultValue;
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString name = key.trimmed();
    // Each refused form would read back as something else: "=" would end the key early, a leading
    // bracket or comment sign could change the kind of line, a line break would split it, and "]"
    // would cut the section's name short.
    if (name.isEmpty() || name.contains(QLatin1Char('=')) || name.startsWith(QLatin1Char('['))
        || name.startsWith(QLatin1Char(';')) || name.startsWith(QLatin1Char('#')) || hasLineBreak(name)
        || hasLineBreak(value) || hasLineBreak(section) || section.contains(QLatin1Char(']'))
        || section.trimmed().isEmpty())
        return false;
    // Everything is encoded before anything changes: a refused text leaves the INI as it was.
    Section *s = findSection(section);
    QByteArray header;
    if (!s && !encode(QLatin1Char('[') + section.trimmed() + QLatin1Char(']'), &header))
        return false;
    const int i = s ? findKey(*s, name) : -1;
    QByteArray raw;
    // An existing key keeps its own letter case and the spacing before the equals sign: the prefix
    // "Port " with the value "8" gives "Port =8".
    if (!encode((i >= 0 ? s->lines.at(i).prefix : name) + QLatin1Char('=') + value, &raw))
        return false;
    if (!s) {
        // The first place belongs to the lines without a heading, so it is filled before a headed
        // section is added.
        if (m_sections.isEmpty())
            m_sections.append(Section());
        Section fresh;
        fresh.name = section.trimmed();
        fresh.headed = true;
        fresh.header.raw = header;
        fresh.header.end = m_lineEnd;
        m_sections.append(fresh);
        // Taken only after the append, which may move the sections in memory.
        s = &m_sections.last();
    }
    if (i >= 0) {
        // The whole line is written anew in the file's encoding; its spacing and line end stay.
        Line &l = s->lines[i];
        // value serves later reads and raw serves toData(), so both change together.
        l.value = value;
        l.raw = raw;
        return true;
    }
    Line line;
    line.kind = Line::Key;
    line.prefix = name;
    line.key = name;
    line.value = value;
    line.raw = raw;
    line.end = m_lineEnd;
    // New keys go after the last key of the section, before trailing blank lines.
    int at = s->lines.size();
    // With the lines "a=1", blank, blank, at goes from 3 to 1 and the new key lands right under
    // "a=1". A comment is not blank and stops the walk, so the key goes below it.
    while (at > 0 && s->lines.at(at - 1).kind == Line::Other && s->lines.at(at - 1).raw.trimmed().isEmpty())
        --at;
    s->lines.insert(at, line);
    return true;
}

bool IniFile::setIntValue(const QString &section, const QString &key, int value)
{
    return setValue(section, key, QString::number(value));
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return;
    const int i = findKey(*s, key);
    // The line goes together with its line end, and its neighbours keep theirs.
    if (i >= 0)
        s->lines.removeAt(i);
}

QStringList IniFile::sections() const
{
    QStringList out;
    // Names come in file order, and a repeated heading is listed each time although lookups reach
    // only its first section.
    for (const Section &s : m_sections)
        if (s.headed)
            out << s.name;
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    if (const Section *s = findSection(section))
        for (const Line &l : s->lines)
            if (l.kind == Line::Key)
                out << l.key;
    return out;
}

} // namespace app
