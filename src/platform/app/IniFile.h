#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace app {

// Plain INI text as the programs keep it: sections and keys stay in file order, names are
// looked up case-insensitively, a value is everything after the first "=" of its line, taken
// literally. Lines that are neither a section nor a key (comments, junk) are kept as they are.
// A missing file or key reads as empty. Section and key names are trimmed alike when read and
// when looked up or written.
// Files written by other tools on Russian systems are often windows-1251: a line that is not
// valid UTF-8 is read as windows-1251. Every line keeps its bytes and its line end, so a write
// changes the bytes of the lines it changes and no others; a BOM at the start stays.
// Changed and new lines take the file's own encoding: windows-1251 once a line of it was read
// as windows-1251 (without a BOM), else UTF-8; a line whose windows-1251 bytes would read as
// UTF-8 stays UTF-8, so it reads back as written. A failed write (a full disk too) leaves the
// old file untouched.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString &fileName) : m_fileName(fileName) {}

    const QString &fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }

    // Reads the file. A missing file gives an empty INI and true; a file that exists but cannot be
    // read, or is no regular file within the settings bound (a pipe, a device, a folder), gives
    // false, an empty INI and the message in *error.
    bool load(QString *error = nullptr);
    void loadFromData(const QByteArray &data);
    QByteArray toData() const;
    // Writes the whole text atomically, creating the folder when missing. A name that is a link
    // keeps being one: the file it points to is replaced.
    bool save(QString *error = nullptr) const;

    bool contains(const QString &section, const QString &key) const;
    bool hasSection(const QString &section) const;
    QString value(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    // The value as a decimal integer; defaultValue when absent or not an integer.
    int intValue(const QString &section, const QString &key, int defaultValue) const;

    // A name or value holding a line break would break the file apart: refused with false, as is
    // a character a windows-1251 file cannot hold.
    bool setValue(const QString &section, const QString &key, const QString &value);
    bool setIntValue(const QString &section, const QString &key, int value);
    void removeKey(const QString &section, const QString &key);

    QStringList sections() const;
    QStringList keys(const QString &section) const;

private:
    struct Line {
        enum Kind { Other, Key };
        Kind kind = Other;
        QByteArray raw; // the line's bytes without its end, as they are written back
        QByteArray end; // its line end as read ("\n", "\r\n", ...); empty for a last line without one
        QString prefix; // Key: the text before the first "=", spaces included
        QString key;    // Key: the name, trimmed
        QString value;  // Key: everything after the first "="
    };
    struct Section {
        QString name; // empty for the lines before the first section
        bool headed = false;
        Line header; // the header line
        QList<Line> lines;
    };

    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    static int findKey(const Section &s, const QString &key);
    // A line's text in the file's encoding; false when the encoding cannot hold it.
    bool encode(const QString &text, QByteArray *raw) const;

    QString m_fileName;
    QList<Section> m_sections;
    bool m_bom = false;
    bool m_win1251 = false;      // a line was read as windows-1251: new text is written so too
    QByteArray m_lineEnd = "\n"; // for new lines: the file's own line end
};

} // namespace app
