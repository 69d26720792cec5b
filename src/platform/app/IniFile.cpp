#include "app/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace app {

namespace {

bool hasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

} // namespace

bool IniFile::load(QString *error)
{
    m_sections.clear();
    QFile f(m_fileName);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return false;
    }
    loadFromData(data);
    return true;
}

void IniFile::loadFromData(const QByteArray &data)
{
    m_sections.clear();
    m_sections.append(Section());
    const QString text = QString::fromUtf8(data);
    const QStringList rows = text.split(QLatin1Char('\n'));
    for (int i = 0; i < rows.size(); ++i) {
        QString row = rows.at(i);
        if (i == rows.size() - 1 && row.isEmpty())
            break; // the text ended with a line break
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        const QString trimmed = row.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            const int close = trimmed.indexOf(QLatin1Char(']'));
            if (close > 0) {
                Section s;
                s.name = trimmed.mid(1, close - 1).trimmed();
                s.headed = true;
                s.header = row;
                m_sections.append(s);
                continue;
            }
        }
        Line line;
        line.text = row;
        const int eq = row.indexOf(QLatin1Char('='));
        const bool comment = trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
        if (eq > 0 && !comment) {
            const QString key = row.left(eq).trimmed();
            if (!key.isEmpty()) {
                line.kind = Line::Key;
                line.key = key;
                line.value = row.mid(eq + 1);
            }
        }
        m_sections.last().lines.append(line);
    }
}

QByteArray IniFile::toData() const
{
    QString out;
    for (const Section &s : m_sections) {
        if (s.headed) {
            out += s.header.isEmpty() ? QLatin1Char('[') + s.name + QLatin1Char(']') : s.header;
            out += QLatin1Char('\n');
        }
        for (const Line &l : s.lines) {
            out += l.text;
            out += QLatin1Char('\n');
        }
    }
    return out.toUtf8();
}

bool IniFile::save(QString *error) const
{
    const QFileInfo info(m_fileName);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray data = toData();
    if (f.write(data) != data.size()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const Section &s : m_sections)
        if (s.headed && s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    for (Section &s : m_sections)
        if (s.headed && s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

int IniFile::findKey(const Section &s, const QString &key)
{
    for (int i = 0; i < s.lines.size(); ++i)
        if (s.lines.at(i).kind == Line::Key && s.lines.at(i).key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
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
    return i < 0 ? defaultValue : s->lines.at(i).value;
}

int IniFile::intValue(const QString &section, const QString &key, int defaultValue) const
{
    if (!contains(section, key))
        return defaultValue;
    bool ok = false;
    const int v = value(section, key).trimmed().toInt(&ok, 10);
    return ok ? v : defaultValue;
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString name = key.trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char('=')) || name.startsWith(QLatin1Char('['))
        || name.startsWith(QLatin1Char(';')) || name.startsWith(QLatin1Char('#')) || hasLineBreak(name)
        || hasLineBreak(value) || hasLineBreak(section) || section.contains(QLatin1Char(']'))
        || section.trimmed().isEmpty())
        return false;
    Section *s = findSection(section);
    if (!s) {
        if (m_sections.isEmpty())
            m_sections.append(Section());
        Section fresh;
        fresh.name = section.trimmed();
        fresh.headed = true;
        m_sections.append(fresh);
        s = &m_sections.last();
    }
    const int i = findKey(*s, name);
    if (i >= 0) {
        Line &l = s->lines[i];
        l.value = value;
        l.text = l.key + QLatin1Char('=') + value;
        return true;
    }
    Line line;
    line.kind = Line::Key;
    line.key = name;
    line.value = value;
    line.text = name + QLatin1Char('=') + value;
    // New keys go after the last key of the section, before trailing blank lines.
    int at = s->lines.size();
    while (at > 0 && s->lines.at(at - 1).kind == Line::Other && s->lines.at(at - 1).text.trimmed().isEmpty())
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
    if (i >= 0)
        s->lines.removeAt(i);
}

QStringList IniFile::sections() const
{
    QStringList out;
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
