// The INI class, the ordered settings keeper and the per-user settings file.
#include "ReadOnlyFolder.h"
#include "app/IniFile.h"
#include "app/SettingsNode.h"
#include "app/UserSettings.h"
#include "fb/Win1251.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using app::IniFile;
using app::SettingsNode;

namespace {

// An unopenable file and an empty one both give an empty array, so a test that expects some bytes
// fails when the file is missing instead of passing by accident.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parent folders are made first, so a test can name a nested path such as "user/ВЕЛТ.cfg" straight
// away. WriteOnly truncates, which lets the rows of one data-driven test reuse one file name. The
// QFile closes on return, so the bytes are written out before the caller loads them.
bool writeAll(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

// QtTest runs each private slot as a test, and a slot named X_data fills the table whose rows are
// fed to X one at a time. The tests share one temporary folder and no other state, so each uses
// file names of its own. The INI tests go from reading, through byte-exact rewriting and refused
// changes, to saving; the node tests cover the JSON form; the last two tests join both, with a
// node stored as the value of an INI key.
class TestSettingsFiles : public QObject {
    Q_OBJECT

private:
    // The folder and what the tests leave in it are deleted along with the test object.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // QtTest calls this before the other slots and runs none of them if it fails, so they need not
    // check the folder again.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // An empty "expected" stands for two cases, a key with an empty value and a key that is not
    // found; iniValue() tells them apart by looking at the text.
    void iniValue_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // QSettings would take these backslashes as escapes and the commas in the next row as list
        // separators. Database paths have to come back exactly as typed, so neither character may
        // have a meaning here.
        QTest::newRow("server path with drive and backslashes")
            << QByteArray("[DB_BTZ]\nName=srv:C:\\db\\x.fdb\n") << "DB_BTZ"
            << "Name"
            << "srv:C:\\db\\x.fdb";
        QTest::newRow("commas stay") << QByteArray("[DB_Pers]\nName=srv:/data/a,b, c.fdb\n") << "DB_Pers"
                                     << "Name"
                                     << "srv:/data/a,b, c.fdb";
        QTest::newRow("split at the first equals sign") << QByteArray("[S]\nK=a=b=c\n") << "S"
                                                        << "K"
                                                        << "a=b=c";
        // Only names are trimmed: " v " keeps both spaces, while the key in "  K  =v" further down
        // is found as "K".
        QTest::newRow("spaces of the value stay") << QByteArray("[S]\nK= v \n") << "S"
                                                  << "K"
                                                  << " v ";
        QTest::newRow("quotes stay") << QByteArray("[S]\nK=\"q\"\n") << "S"
                                     << "K"
                                     << "\"q\"";
        QTest::newRow("semicolon inside a value stays") << QByteArray("[S]\nK=a;b\n") << "S"
                                                        << "K"
                                                        << "a;b";
        QTest::newRow("names are case-insensitive") << QByteArray("[db_btz]\nNAME=x\n") << "DB_BTZ"
                                                    << "Name"
                                                    << "x";
        QTest::newRow("spaces around the key") << QByteArray("[S]\n  K  =v\n") << "S"
                                               << "K"
                                               << "v";
        QTest::newRow("CRLF line ends") << QByteArray("[S]\r\nK=v\r\n") << "S"
                                        << "K"
                                        << "v";
        QTest::newRow("no line break at the end") << QByteArray("[S]\nK=v") << "S"
                                                  << "K"
                                                  << "v";
        // The key exists here, so contains() must be true although value() returns the same empty
        // string as for a missing key.
        QTest::newRow("empty value") << QByteArray("[S]\nK=\n") << "S"
                                     << "K"
                                     << "";
        QTest::newRow("missing key") << QByteArray("[S]\nK=v\n") << "S"
                                     << "X"
                                     << "";
        QTest::newRow("missing section") << QByteArray("[S]\nK=v\n") << "T"
                                         << "K"
                                         << "";
        QTest::newRow("key of another section") << QByteArray("[S]\nK=v\n[T]\nL=w\n") << "T"
                                                << "K"
                                                << "";
        // The section is opened only by a later line, so the key above it must not be counted as
        // part of "S".
        QTest::newRow("a key before any section belongs to none") << QByteArray("K=v\n[S]\n") << "S"
                                                                  << "K"
                                                                  << "";
        // "K" and "k" are the same name, and the earlier line wins. SettingsNode does the opposite
        // with a repeated JSON member, where the later value wins.
        QTest::newRow("the first of two equal keys") << QByteArray("[S]\nK=1\nk=2\n") << "S"
                                                     << "K"
                                                     << "1";
        QTest::newRow("a comment is no key") << QByteArray("[S]\n;K=v\n#K=w\n") << "S"
                                             << "K"
                                             << "";
        QTest::newRow("Cyrillic path") << QByteArray("[Library]\nKatalog=/home/ю/библиотека/index.htm\n") << "Library"
                                       << "Katalog"
                                       << "/home/ю/библиотека/index.htm";
        QTest::newRow("header with spaces") << QByteArray("[ S ]\nK=v\n") << "S"
                                            << "K"
                                            << "v";
    }

    void iniValue()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString file = path(QStringLiteral("value.ini"));
        QVERIFY(writeAll(file, text));
        IniFile ini(file);
        QVERIFY(ini.load());
        QCOMPARE(ini.value(section, key), expected);
        // A key counts as present if a value is expected or if the text holds the key with nothing
        // after its equals sign. For "empty value" the text contains "K=\n", so contains() must be
        // true; for "missing key" it has no "X=\n", so contains() must be false.
        QCOMPARE(ini.contains(section, key), !expected.isEmpty() || text.contains(key.toUtf8() + "=\n"));
    }

    // Three kinds of change go into one file: replacing a value, adding a key to a section that
    // exists, and adding a key whose section does not exist yet.
    void iniRewriteKeepsEverythingElse()
    {
        const QString file = path(QStringLiteral("rewrite.ini"));
        // The comment, the blank line, the line without an equals sign and the spacing of "K = v "
        // are there to be preserved, though none of them is touched by the changes below.
        QVERIFY(writeAll(file, "; made by hand\n[DB_BTZ]\nName=a:b\nName1=x,y\n\n[Other]\njunk line\nK = v \n"));
        IniFile ini(file);
        QVERIFY(ini.load());
        // The names match whatever their case, and the line keeps the file's own spelling: the
        // result is "Name=" and not "NAME=".
        QVERIFY(ini.setValue(QStringLiteral("db_btz"), QStringLiteral("NAME"), QStringLiteral("srv:C:\\new.fdb")));
        // A null string is written as an empty value. The new line goes straight after "Name1",
        // ahead of the blank line that separates the sections, so it stays visibly in its group.
        QVERIFY(ini.setValue(QStringLiteral("DB_BTZ"), QStringLiteral("Name2"), QString()));
        // With no such section in the file, the header and the key are appended at the end, with
        // no blank line put in between.
        QVERIFY(ini.setIntValue(QStringLiteral("fmMain"), QStringLiteral("MenuFontSize"), -1));
        QVERIFY(ini.save());
        QCOMPARE(readAll(file), QByteArray("; made by hand\n[DB_BTZ]\nName=srv:C:\\new.fdb\nName1=x,y\nName2=\n\n"
                                           "[Other]\njunk line\nK = v \n[fmMain]\nMenuFontSize=-1\n"));
        // Sections and keys are listed in file order and in the file's spelling, with the added
        // ones already included after the save.
        QCOMPARE(ini.sections(), (QStringList{"DB_BTZ", "Other", "fmMain"}));
        QCOMPARE(ini.keys(QStringLiteral("DB_BTZ")), (QStringList{"Name", "Name1", "Name2"}));
    }

    // One key changed: every other line keeps its bytes and its line end.
    void iniByteExact_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("otherKey"); // of section S, or Library/Katalog
        QTest::addColumn<QString>("otherValue");

        // Cyrillic literals in this source do not give windows-1251 bytes by themselves, so the
        // bytes a legacy file would hold are made by conversion.
        const QByteArray cp1251Path = fb::toWin1251(QStringLiteral("C:\\Библиотека\\index.htm"));
        const QByteArray cp1251Comment = fb::toWin1251(QStringLiteral("; пути к базам"));
        QTest::newRow("windows-1251 comment and path")
            << cp1251Comment + "\n[Library]\nKatalog=" + cp1251Path + "\n[S]\nK=1\n"
            << "S"
            << "K"
            << "2" << cp1251Comment + "\n[Library]\nKatalog=" + cp1251Path + "\n[S]\nK=2\n"
            << "Katalog"
            << "C:\\Библиотека\\index.htm";
        // UTF-8 "ю" and windows-1251 "я" on one line: not UTF-8, so read as windows-1251.
        QTest::newRow("value holding both kinds") << QByteArray("[S]\nA=\xD1\x8E\xFF\nK=1\n") << "S"
                                                  << "K"
                                                  << "2" << QByteArray("[S]\nA=\xD1\x8E\xFF\nK=2\n") << "A"
                                                  << "СЋя";
        QTest::newRow("CR LF") << QByteArray("[S]\r\nA=1\r\nK=1\r\n") << "S"
                               << "K"
                               << "2" << QByteArray("[S]\r\nA=1\r\nK=2\r\n") << "A"
                               << "1";
        // Section T has no neighbouring line of its own to copy, so both added lines must take the
        // CR LF used by the rest of the file.
        QTest::newRow("CR LF: new lines take the file's line end")
            << QByteArray("[S]\r\nA=1\r\n") << "T"
            << "B"
            << "2" << QByteArray("[S]\r\nA=1\r\n[T]\r\nB=2\r\n") << "A"
            << "1";
        // The mark has to be skipped when reading, or the first line would not be recognised as
        // the header of S and neither key would be found. It must still be there after saving.
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF[S]\nA=1\nK=1\n") << "S"
                             << "K"
                             << "2" << QByteArray("\xEF\xBB\xBF[S]\nA=1\nK=2\n") << "A"
                             << "1";
        // Both carriage returns belong to the line end: the value reads as "x", yet an untouched
        // line is written back with both of them.
        QTest::newRow("two carriage returns") << QByteArray("[S]\nA=x\r\r\nK=1\n") << "S"
                                              << "K"
                                              << "2" << QByteArray("[S]\nA=x\r\r\nK=2\n") << "A"
                                              << "x";
        // Only the bytes after the equals sign are replaced. The spaces around the key and the CR
        // LF come from the old line, and the new value takes the encoding of the old one.
        QTest::newRow("a changed windows-1251 line stays windows-1251, its spacing and line end stay")
            << "[S]\n  K  =" + fb::toWin1251(QStringLiteral("старое")) + "\r\n"
            << "S"
            << "K"
            << "новое"
            << "[S]\n  K  =" + fb::toWin1251(QStringLiteral("новое")) + "\r\n"
            << "K"
            << "новое";
        // The added names and value have no old line to follow, so the windows-1251 comment
        // elsewhere in the file decides their encoding.
        QTest::newRow("windows-1251 file: a new section and key in windows-1251")
            << cp1251Comment + "\n[S]\nK=1\n"
            << "Раздел"
            << "Ключ"
            << "значение" << cp1251Comment + "\n[S]\nK=1\n" + fb::toWin1251(QStringLiteral("[Раздел]\nКлюч=значение\n"))
            << "K"
            << "1";
        // "Т«" in windows-1251 is D2 AB, which reads as UTF-8 "ҫ": that line cannot be windows-1251.
        QTest::newRow("windows-1251 file: a line its bytes would make UTF-8 stays UTF-8")
            << cp1251Comment + "\n[S]\nK=1\n"
            << "S"
            << "K"
            << "Т«" << cp1251Comment + "\n[S]\nK=" + QStringLiteral("Т«").toUtf8() + "\n"
            << "K"
            << "Т«";
        QTest::newRow("UTF-8 file: a changed Cyrillic value in UTF-8")
            << QStringLiteral("; пути\n[S]\nK=старое\n").toUtf8() << "S"
            << "K"
            << "новое" << QStringLiteral("; пути\n[S]\nK=новое\n").toUtf8() << "K"
            << "новое";
        // A byte order mark settles how changed lines are written, while a line that is not valid
        // UTF-8 is still read as windows-1251. So FF reads as "я" and stays FF, but the same
        // letter set for K is written as D1 8F.
        QTest::newRow("BOM: UTF-8 beside a stray windows-1251 line")
            << QByteArray("\xEF\xBB\xBF[S]\nA=\xFF\nK=1\n") << "S"
            << "K"
            << "я" << QByteArray("\xEF\xBB\xBF[S]\nA=\xFF\nK=\xD1\x8F\n") << "A"
            << "я";
        // The unfinished line must be closed before another follows; otherwise the two would run
        // together as "A=1B=2" and B would be lost in the value of A.
        QTest::newRow("last line without a line end") << QByteArray("[S]\nA=1") << "S"
                                                      << "B"
                                                      << "2" << QByteArray("[S]\nA=1\nB=2\n") << "A"
                                                      << "1";
    }

    // The saved bytes are compared first, then a second IniFile reads the file afresh. That shows
    // the new value and an untouched one can be read from disk, not just from the memory of the
    // object that wrote them.
    void iniByteExact()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, expected);
        QFETCH(QString, otherKey);
        QFETCH(QString, otherValue);
        const QString file = path(QStringLiteral("exact.ini"));
        QVERIFY(writeAll(file, text));
        IniFile ini(file);
        QVERIFY(ini.load());
        QVERIFY(ini.setValue(section, key, value));
        QVERIFY(ini.save());
        QCOMPARE(readAll(file), expected);

        IniFile back(file);
        QVERIFY(back.load());
        QCOMPARE(back.value(section, key), value);
        // The table has no column for the other key's section; the name "Katalog" alone selects
        // Library, so a new row with another section needs a change here.
        const QString otherSection =
            otherKey == QLatin1String("Katalog") ? QStringLiteral("Library") : QStringLiteral("S");
        QCOMPARE(back.value(otherSection, otherKey), otherValue);
    }

    // A windows-1251 file cannot hold every character: the change is refused and nothing of the
    // INI changes, so no line of another encoding gets in.
    void iniRefusesWhatWin1251CannotHold()
    {
        // In windows-1251 "путь" is EF F3 F2 FC. EF would open a UTF-8 sequence but F3 cannot
        // continue one, so the data is recognised as windows-1251.
        const QByteArray text = "[S]\nK=" + fb::toWin1251(QStringLiteral("путь")) + "\n";
        IniFile ini;
        ini.loadFromData(text);
        // The star and the Chinese character have no windows-1251 code. The three calls try an
        // existing key, a new section and a new key in turn, as each of them changes the lines
        // differently.
        QVERIFY(!ini.setValue(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("путь\u2605")));
        QVERIFY(!ini.setValue(QStringLiteral("T\u2605"), QStringLiteral("K"), QStringLiteral("v")));
        QVERIFY(!ini.setValue(QStringLiteral("S"), QStringLiteral("New"), QStringLiteral("\u4e2d")));
        // Comparing the whole data also catches half-done changes, such as a header for the
        // refused section left without its key.
        QCOMPARE(ini.toData(), text);
        QCOMPARE(ini.value(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("путь"));
    }

    // Writing and reading trim names alike: " S " is the section "[ S ]" is read as.
    void iniNamesTrimmedAlike()
    {
        IniFile ini;
        ini.loadFromData("[ S ]\nK=old\n");
        QVERIFY(ini.setValue(QStringLiteral(" S "), QStringLiteral(" K "), QStringLiteral("v")));
        QVERIFY(ini.setValue(QStringLiteral(" S "), QStringLiteral("K"), QStringLiteral("w")));
        QCOMPARE(ini.value(QStringLiteral(" s "), QStringLiteral(" k ")), QStringLiteral("w"));
        QCOMPARE(ini.value(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("w"));
        // Both calls reached the one existing line: there is no second section or key, and the
        // header keeps the spaces it was written with.
        QCOMPARE(ini.toData(), QByteArray("[ S ]\nK=w\n"));
    }

    // If accepted, each of these would be written as text that reads back as something other than
    // what was set.
    void iniRefusesLineBreaks_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Written as it is, this value would end its own line and add a Library section with a
        // Katalog key of its own.
        QTest::newRow("value with a line feed") << "S"
                                                << "K"
                                                << "a\n[Library]\nKatalog=/x";
        QTest::newRow("value with a carriage return") << "S"
                                                      << "K"
                                                      << "a\rb";
        // The line would be "K=L=v", and since reading splits at the first equals sign it would
        // come back as key "K" with the value "L=v".
        QTest::newRow("key with an equals sign") << "S"
                                                 << "K=L"
                                                 << "v";
        QTest::newRow("key that looks like a section") << "S"
                                                       << "[K]"
                                                       << "v";
        QTest::newRow("section with a bracket") << "S]x"
                                                << "K"
                                                << "v";
        // Names are trimmed, so a single space leaves nothing before the equals sign.
        QTest::newRow("empty key") << "S"
                                   << " "
                                   << "v";
    }

    void iniRefusesLineBreaks()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        IniFile ini;
        ini.loadFromData("[S]\nK=old\n");
        QVERIFY(!ini.setValue(section, key, value));
        QCOMPARE(ini.toData(), QByteArray("[S]\nK=old\n"));
    }

    void iniMissingAndUnreadable()
    {
        IniFile missing(path(QStringLiteral("nothing/here.ini")));
        // A missing file is the normal state before the first save, so loading succeeds and
        // lookups give an empty string or the caller's default.
        QVERIFY(missing.load());
        QCOMPARE(missing.value(QStringLiteral("S"), QStringLiteral("K")), QString());
        QCOMPARE(missing.intValue(QStringLiteral("fmMain"), QStringLiteral("MenuFontSize"), -1), -1);

        // A folder where the file should be: it exists but cannot be read.
        QVERIFY(QDir().mkpath(path(QStringLiteral("dir.ini"))));
        IniFile unreadable(path(QStringLiteral("dir.ini")));
        QString error;
        // This must fail, unlike the missing file above: if it passed for an empty INI, a later
        // save could replace settings that were merely unreadable.
        QVERIFY(!unreadable.load(&error));
        QVERIFY(!error.isEmpty());
    }

    // iniIntValue() passes 7 as the default and no row holds a 7, so an expected 7 can only mean
    // that the text was refused.
    void iniIntValue_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("integer") << QByteArray("2") << 2;
        QTest::newRow("negative") << QByteArray("-1") << -1;
        // Spaces around a number are ignored here, although value() would return them.
        QTest::newRow("spaces") << QByteArray(" 1 ") << 1;
        QTest::newRow("not a number") << QByteArray("big") << 7;
        QTest::newRow("empty") << QByteArray("") << 7;
        // 99999999999 is above the int maximum of 2147483647; it must give the default and not a
        // wrapped or clipped number.
        QTest::newRow("too large") << QByteArray("99999999999") << 7;
    }

    void iniIntValue()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        IniFile ini;
        ini.loadFromData("[fmMain]\nMenuFontSize=" + value + "\n");
        QCOMPARE(ini.intValue(QStringLiteral("fmMain"), QStringLiteral("MenuFontSize"), 7), expected);
    }

    // Whatever bytes a file holds, reading it never fails and a written value reads back.
    void iniBinaryJunk()
    {
        // The fixed seed gives the same junk on every run, so a failing round can be repeated.
        QRandomGenerator rnd(20240611);
        // The literal is split because a hex escape takes in every hex digit after it: joined up,
        // "\xbfabc" would be read as one oversized character.
        static const char chars[] = "[]=;#\r\n \t\0\xff\xfe\xd0\xbf"
                                    "abcK";
        // The size is passed because the text contains a zero byte, at which a plain C string
        // would end. One is taken off for the closing null.
        const QByteArray alphabet(chars, sizeof chars - 1);
        for (int round = 0; round < 300; ++round) {
            QByteArray junk;
            const int size = int(rnd.bounded(1, 2000));
            // About a third of the bytes are arbitrary and the rest come from the alphabet, so
            // brackets, equals signs, comment marks and broken line ends turn up often enough to
            // form odd sections and keys.
            for (int i = 0; i < size; ++i)
                junk += rnd.bounded(3) == 0 ? char(rnd.bounded(256)) : alphabet.at(int(rnd.bounded(alphabet.size())));
            IniFile ini;
            ini.loadFromData(junk);
            // The names and the value are plain ASCII, so they can be written whichever encoding
            // the junk is taken for.
            QVERIFY(ini.setValue(QStringLiteral("fmMain"), QStringLiteral("MenuFontSize"), QStringLiteral("-1")));
            IniFile again;
            again.loadFromData(ini.toData());
            QCOMPARE(again.value(QStringLiteral("fmMain"), QStringLiteral("MenuFontSize")), QStringLiteral("-1"));
        }
    }

    void iniSaveCreatesFolder()
    {
        // Neither "new" nor "new/folder" exists at this point, and save() has to make both. The
        // file is not loaded first: a fresh IniFile can be filled and saved directly.
        const QString file = path(QStringLiteral("new/folder/settings.cfg"));
        IniFile ini(file);
        QVERIFY(ini.setValue(QStringLiteral("fmMain"), QStringLiteral("MenuFontSize"), QStringLiteral("-1")));
        QVERIFY(ini.save());
        QCOMPARE(readAll(file), QByteArray("[fmMain]\nMenuFontSize=-1\n"));
    }

    void iniFailedSaveKeepsTheFile()
    {
        const QString folder = path(QStringLiteral("locked"));
        const QString file = folder + QStringLiteral("/settings.cfg");
        QVERIFY(writeAll(file, "[fmMain]\nMenuFontSize=2\n"));
        IniFile ini(file);
        QVERIFY(ini.load());
        QVERIFY(ini.setValue(QStringLiteral("fmMain"), QStringLiteral("MenuFontSize"), QStringLiteral("1")));
        {
            // The inner block ends the life of the lock before the file and its folder are
            // examined below.
            ReadOnlyFolder lock(folder);
            if (!lock.ok())
                QSKIP("cannot make a folder read-only here");
            QString error;
            QVERIFY(!ini.save(&error));
            QVERIFY(!error.isEmpty());
        }
        QCOMPARE(readAll(file), QByteArray("[fmMain]\nMenuFontSize=2\n"));
        // Hidden files are listed too, so a temporary file left behind by the failed save would
        // show up here.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.cfg"});
    }

    void nodeKeepsOrder()
    {
        SettingsNode bounds;
        // The order is deliberately not alphabetical. A QJsonObject sorts its names and would put
        // "Height" first, so it could not pass the comparison below.
        bounds.setValue(QStringLiteral("Left"), 10);
        bounds.setValue(QStringLiteral("Top"), 20);
        bounds.setValue(QStringLiteral("Width"), 600);
        bounds.setValue(QStringLiteral("Height"), 400);
        bounds.setValue(QStringLiteral("WindowState"), QStringLiteral("wsNormal"));
        SettingsNode form;
        form.setNode(QStringLiteral("Bounds"), bounds);
        // Only the node's own members keep their order. A QJsonObject given as a value sorts its
        // names, so "b", "a" comes out as "a", "b".
        form.setValue(QStringLiteral("ehTemaList"), QJsonObject{{"b", 1}, {"a", QJsonArray{1, "x"}}});
        form.setValue(QStringLiteral("SplitterPosition1"), 150);
        const QString json = form.toJson();
        QCOMPARE(json, QStringLiteral("{\"Bounds\":{\"Left\":10,\"Top\":20,\"Width\":600,\"Height\":400,"
                                      "\"WindowState\":\"wsNormal\"},\"ehTemaList\":{\"a\":[1,\"x\"],\"b\":1},"
                                      "\"SplitterPosition1\":150}"));
        // Replacing a member keeps its place.
        form.setValue(QStringLiteral("Bounds"), 1);
        QCOMPARE(form.keys(), (QStringList{"Bounds", "ehTemaList", "SplitterPosition1"}));

        SettingsNode back;
        QVERIFY(SettingsNode::fromJson(json, &back));
        // Reading and writing again must give the identical text, so a load followed by a save
        // does not reshuffle an entry.
        QCOMPARE(back.toJson(), json);
        QCOMPARE(back.value(QStringLiteral("ehTemaList")).toObject(),
                 (QJsonObject{{"a", QJsonArray{1, "x"}}, {"b", 1}}));
        SettingsNode readBounds;
        QVERIFY(back.node(QStringLiteral("Bounds"), &readBounds));
        QCOMPARE(readBounds.keys(), (QStringList{"Left", "Top", "Width", "Height", "WindowState"}));
    }

    // Members found by name after duplicates, removal, additions and copies.
    void nodeLookupAfterChanges()
    {
        SettingsNode n;
        // The second "a" replaces the value of the first but not its place: the keys are a, b, c
        // and "a" is 3.
        QVERIFY(SettingsNode::fromJson(QStringLiteral("{\"a\":1,\"b\":2,\"a\":3,\"c\":4}"), &n));
        QCOMPARE(n.keys(), (QStringList{"a", "b", "c"}));
        QCOMPARE(n.value(QStringLiteral("a")).toInt(), 3);
        // Removing the first member moves the later ones up, so "b" and "c" must still be found by
        // name at their new positions.
        n.remove(QStringLiteral("a"));
        QVERIFY(!n.contains(QStringLiteral("a")));
        QCOMPARE(n.value(QStringLiteral("c")).toInt(), 4);
        // Once removed, a member has lost its place, and setting it again appends it at the end.
        n.setValue(QStringLiteral("a"), 5);
        QCOMPARE(n.keys(), (QStringList{"b", "c", "a"}));
        QCOMPARE(n.value(QStringLiteral("b")).toInt(), 2);
        // The copy must be independent: setting and removing members in it may not change what n
        // finds.
        SettingsNode copy = n;
        copy.setValue(QStringLiteral("b"), 9);
        copy.remove(QStringLiteral("c"));
        QCOMPARE(n.value(QStringLiteral("b")).toInt(), 2);
        QCOMPARE(copy.toJson(), QStringLiteral("{\"b\":9,\"a\":5}"));
        n.clear();
        QVERIFY(!n.contains(QStringLiteral("b")));
    }

    // A node is stored as the value of one INI key, and IniFile refuses values with line breaks,
    // so toJson() must escape them or the entry could not be saved.
    void nodeStringsStayOnOneLine()
    {
        const QString nasty = QStringLiteral("\"кавычки\" \\ <b>тег</b>\n\r\t\x01 \u2028 ё");
        SettingsNode n;
        n.setValue(QStringLiteral("text"), nasty);
        const QString json = n.toJson();
        QVERIFY(!json.contains(QLatin1Char('\n')) && !json.contains(QLatin1Char('\r'))
                && !json.contains(QChar(0x2028)));
        SettingsNode back;
        QVERIFY(SettingsNode::fromJson(json, &back));
        QString s;
        QVERIFY(back.stringValue(QStringLiteral("text"), &s));
        QCOMPARE(s, nasty);
    }

    // The entry goes into the file as UTF-8, which has no form for a surrogate without its
    // partner: such a one is escaped, a pair stays as it is.
    void nodeSurrogatesSurviveTheFile()
    {
        // The text holds a high surrogate alone, a complete pair for U+1F600 and a low surrogate
        // alone, each separated or placed so that no stray half finds a partner.
        const QString text = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b\U0001F600") + QChar(0xDC00);
        SettingsNode n;
        n.setValue(QStringLiteral("t"), text);
        const QString json = n.toJson();
        QCOMPARE(json, QStringLiteral("{\"t\":\"a\\ud800b\U0001F600\\udc00\"}"));
        SettingsNode back;
        // The detour through UTF-8 stands for writing the entry to the file and reading it back.
        QVERIFY(SettingsNode::fromJson(QString::fromUtf8(json.toUtf8()), &back));
        QString s;
        QVERIFY(back.stringValue(QStringLiteral("t"), &s));
        QCOMPARE(s, text);
    }

    void nodeFromJson_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty object") << "{}" << true;
        QTest::newRow("spaces around") << " { \"a\" : 1 , \"b\" : [ ] } " << true;
        QTest::newRow("nested") << "{\"a\":{\"b\":{\"c\":[1,{\"d\":null}]}}}" << true;
        QTest::newRow("numbers") << "{\"a\":-0.5,\"b\":1e3,\"c\":0}" << true;
        QTest::newRow("empty text") << "" << false;
        // Valid JSON is not enough: the outermost value has to be an object, as a node consists of
        // named members.
        QTest::newRow("array") << "[1,2]" << false;
        QTest::newRow("string") << "\"x\"" << false;
        QTest::newRow("text after the object") << "{\"a\":1} x" << false;
        QTest::newRow("two objects") << "{}{}" << false;
        QTest::newRow("missing value") << "{\"a\":}" << false;
        QTest::newRow("bare name") << "{a:1}" << false;
        QTest::newRow("trailing comma") << "{\"a\":1,}" << false;
        QTest::newRow("leading zero") << "{\"a\":01}" << false;
        // 1e400 is beyond the range of a double, which ends near 1.8e308, so it would turn into
        // infinity, for which JSON has no notation.
        QTest::newRow("infinite number") << "{\"a\":1e400}" << false;
        QTest::newRow("unterminated string") << "{\"a\":\"x}" << false;
        QTest::newRow("raw line break in a string") << "{\"a\":\"x\ny\"}" << false;
        QTest::newRow("bad escape") << "{\"a\":\"\\q\"}" << false;
        QTest::newRow("short unicode escape") << "{\"a\":\"\\u12\"}" << false;
        QTest::newRow("truncated") << "{\"Bounds\":{\"Left\":1" << false;
        QTest::newRow("deep objects") << QString(100000, QLatin1Char('{')) << false;
        // Unlike a brace after a brace, a bracket after a bracket is correct JSON, so only the
        // depth or the missing end can stop the reader. It must return false and not use up the
        // stack on 100000 levels.
        QTest::newRow("deep arrays") << QStringLiteral("{\"a\":") + QString(100000, QLatin1Char('[')) << false;
    }

    void nodeFromJson()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        SettingsNode n;
        // The old member shows that a failed read empties the node, so a caller ignoring the
        // result does not go on with earlier content.
        n.setValue(QStringLiteral("stale"), 1);
        QCOMPARE(SettingsNode::fromJson(text, &n), valid);
        if (!valid)
            QVERIFY(n.isEmpty());
    }

    void nodeIntValue_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("expected");
        QTest::newRow("integer") << "{\"v\":600}" << true << 600;
        QTest::newRow("negative") << "{\"v\":-8}" << true << -8;
        // A number stored as a string is accepted if the whole string is a number; "12a" below is
        // refused and not cut to 12.
        QTest::newRow("string of digits") << "{\"v\":\"520\"}" << true << 520;
        QTest::newRow("fraction") << "{\"v\":1.5}" << false << 0;
        // 3000000000 fits a double but not an int, so it counts as not found.
        QTest::newRow("beyond int") << "{\"v\":3000000000}" << false << 0;
        QTest::newRow("text") << "{\"v\":\"12a\"}" << false << 0;
        QTest::newRow("boolean") << "{\"v\":true}" << false << 0;
        QTest::newRow("object") << "{\"v\":{}}" << false << 0;
        QTest::newRow("absent") << "{\"w\":1}" << false << 0;
    }

    void nodeIntValue()
    {
        QFETCH(QString, json);
        QFETCH(bool, found);
        QFETCH(int, expected);
        SettingsNode n;
        QVERIFY(SettingsNode::fromJson(json, &n));
        // Refused rows expect 0, the starting value, so nothing partly converted may reach v, such
        // as 1 from 1.5.
        int v = 0;
        QCOMPARE(n.intValue(QStringLiteral("v"), &v), found);
        QCOMPARE(v, expected);
    }

    // A broken entry of one form costs that form its layout and nothing else.
    void brokenEntryOfOneForm()
    {
        const QString file = path(QStringLiteral("user/ВЕЛТ.cfg"));
        const QByteArray good = "TfmDocList={\"Bounds\":{\"Width\":700}}";
        // The JSON of TfmTemaList breaks off in the middle, while the entry on the next line is
        // complete.
        QVERIFY(writeAll(file, "[FormSettings]\nTfmTemaList={\"Bounds\":{\"Width\":\n" + good
                                   + "\n[fmMain]\nMenuFontSize=2\n"));
        // Damaged JSON gives an empty node, the same as a node with nothing stored in it.
        QVERIFY(app::UserSettings::readFormEntry(file, QStringLiteral("TfmTemaList")).isEmpty());
        SettingsNode doc = app::UserSettings::readFormEntry(file, QStringLiteral("TfmDocList"));
        SettingsNode bounds;
        QVERIFY(doc.node(QStringLiteral("Bounds"), &bounds));

        SettingsNode fresh;
        fresh.setValue(QStringLiteral("SplitterPosition1"), 3);
        QVERIFY(app::UserSettings::writeFormEntry(file, QStringLiteral("TfmTemaList"), fresh));
        // Writing replaces the damaged line in its place; the neighbouring entry and the other
        // section keep their bytes.
        QCOMPARE(readAll(file),
                 "[FormSettings]\nTfmTemaList={\"SplitterPosition1\":3}\n" + good + "\n[fmMain]\nMenuFontSize=2\n");
    }

    void unreadableFileIsNotOverwritten()
    {
        const QString file = path(QStringLiteral("cfg-is-a-folder.cfg"));
        // The folder inside makes the path something that exists and holds content but cannot be
        // read as a file.
        QVERIFY(QDir().mkpath(file + QStringLiteral("/inside")));
        QString error;
        QVERIFY(!app::UserSettings::writeFormEntry(file, QStringLiteral("TfmQuest"), SettingsNode(), &error));
        QVERIFY(!error.isEmpty());
        // The inner folder would be gone if the write had cleared the path to put a file there.
        QVERIFY(QFileInfo(file + QStringLiteral("/inside")).isDir());
    }
};

// The guiless main sets up a QCoreApplication, so the tests run without a display; a test that
// needs widgets would not work here.
QTEST_GUILESS_MAIN(TestSettingsFiles)
#include "tst_settingsfiles.moc"
