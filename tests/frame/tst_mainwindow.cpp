// The content program's main window: its look, menu, paths, INI file, per-user settings, help
// documents and closing.
#include "DialogDriver.h"
#include "MainFixture.h"
#include "ReadOnlyFolder.h"
#include "SampleForms.h"
#include "TempBase.h"
#include "app/FileRead.h"
#include "app/IniFile.h"
#include "app/ProcessOwner.h"
#include "common/frame/About.h"
#include "fb/Database.h"
#include "fb/Errors.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::DialogDriver;
using testsupport::TempBase;

namespace {

// A literal with its NUL bytes, without the terminating one.
template <std::size_t N>
QByteArray bytes(const char (&s)[N])
{
    // N counts the terminator as well, so a two-character literal has N = 3 and yields 2 bytes.
    // The explicit length is what keeps embedded NULs: built from the pointer alone, QByteArray
    // would stop at the first one and cut the binary test data short.
    return QByteArray(s, int(N - 1));
}

// A file that cannot be opened gives the same empty array as an empty one. Comparing the result
// with text that is not empty therefore also proves that the file exists.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folders first, since init() removes the settings folder before each test.
// WriteOnly truncates, so an existing file is replaced as a whole. The result is true only when
// write() accepted every byte.
bool writeAll(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

// Each test first puts the INI and settings files in the state it needs and only then calls
// m_fx.create(), because both are read while the window is being created. Values set in
// moduleState or on the databases to override what was read must come after create().
class TestMainWindow : public QObject {
    Q_OBJECT

private:
    MainFixture m_fx;
    // Made once for the whole run and used through their paths only. A test that needs a working
    // base points the window's own database objects at them after create().
    std::unique_ptr<TempBase> m_btz, m_person, m_prot;

    QString settingsFile() const { return m_fx.settingsFile(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.setUp());
        // The 3 given here is the value commands() expects in moduleState.CurLevel once a command
        // has connected this base.
        m_btz = std::make_unique<TempBase>(DbKind::BTZ, 3);
        m_person = std::make_unique<TempBase>(DbKind::Person);
        m_prot = std::make_unique<TempBase>(DbKind::Prot);
    }

    // Brings back the state of a first start: no INI, no settings folder. It creates no window, so
    // that a test can still write its files beforehand.
    void init()
    {
        QFile::remove(MainFixture::iniFile());
        QDir(QFileInfo(settingsFile()).absolutePath()).removeRecursively();
        // moduleState outlives the window, and several tests leave 1 or 2 here. Without the reset,
        // a test that expects -1 after a start without settings could see the value of the test
        // before it.
        moduleState.MenuFontSize = -1;
    }

    // Qt Test calls this after a failed or skipped test too, so a check that returns early does
    // not leave its window to the next test.
    void cleanup() { m_fx.destroy(); }

    void window()
    {
        m_fx.create();
        QCOMPARE(fmMain->windowTitle(), QStringLiteral("ВЕЛТ - Модуль управления контентом"));
        // The starting size equals the minimum, so the window can never be made smaller than it
        // opens.
        QCOMPARE(fmMain->size(), QSize(800, 600));
        QCOMPARE(fmMain->minimumSize(), QSize(800, 600));
        auto *title = fmMain->findChild<QLabel *>(QStringLiteral("lbTitle"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Программный комплекс для автоматизированного обучения\n"
                                               "и проверки знаний персонала \"ВЕЛТ-Ортива RZ\"\n"
                                               "Модуль управления контентом"));
        QCOMPARE(title->height(), 105);
        QVERIFY(title->font().bold());
        QCOMPARE(title->font().pixelSize(), 24);
        QCOMPARE(title->font().family(), QStringLiteral("Times New Roman"));
        QVERIFY(fmMain->findChild<QLabel *>(QStringLiteral("im")));
        // Creating the window connects nothing.
        QVERIFY(!dm->DB_BTZ->isConnected() && !dm->DB_Person->isConnected() && !dm->DB_Prot->isConnected());
    }

    void menu_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");

        // The shortcut defaults to an empty sequence and menu() compares it in every row, so an
        // item listed without a shortcut is checked to have none. Captions go through fromUtf8
        // because they are Cyrillic; the object names are plain ASCII.
        auto row = [](const char *name, const char *parent, int index, const char *caption,
                      QKeySequence shortcut = QKeySequence()) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << index
                                << QString::fromUtf8(caption) << shortcut;
        };
        row("nFile", "MainMenu", 0, "Файл");
        row("nExit", "nFile", 0, "Выход", QKeySequence(Qt::Key_F10));
        row("nFunctionModul", "MainMenu", 1, "Функции модуля");
        row("nBTZ", "nFunctionModul", 0, "База тестовых заданий");
        row("nBTZDocument", "nBTZ", 0, "Документы");
        row("nBTZTema", "nBTZ", 1, "Темы");
        row("nBTZTest", "nBTZ", 2, "Тестовые задания");
        row("nProg", "nFunctionModul", 1, "Программы обучения");
        row("nTrainingProg", "nProg", 0, "Программы обучения");
        row("nTrainingProgCopyTaskSet", "nProg", 1, "Копирование наборов заданий между программами");
        row("nTrainingProgEnableProgTask", "nProg", 2, "Подключение/отключение программ для задания");
        row("nTrainingProgPrint", "nProg", 3, "Печать...");
        row("nDataTesting", "nFunctionModul", 2, "Данные для тестирования");
        row("nDataTestingReglam", "nDataTesting", 0, "Регламенты тестирования");
        row("nDataTestingTempl", "nDataTesting", 1, "Шаблоны тестов");
        row("nDataTestingSetTicket", "nDataTesting", 2, "Комплекты билетов");
        row("nDataTestingProtocol", "nDataTesting", 3, "Протоколы тестирования");
        // The leading space belongs to the expected caption. menu() compares the text exactly, so
        // trimming it here would fail the row.
        row("nStudentMain", "nFunctionModul", 3, " Обучаемые");
        row("nStudent", "nStudentMain", 0, "Обучаемые");
        row("nStudentDepart", "nStudentMain", 1, "Подразделения");
        row("nStudentPost", "nStudentMain", 2, "Должности");
        row("nSet", "MainMenu", 2, "Настройки");
        row("nSetDBBTZ", "nSet", 0, "БД тестовых заданий");
        row("nSetDBPers", "nSet", 1, "БД сотрудников");
        row("nSetDBProt", "nSet", 2, "БД протоколов");
        row("nSetLib", "nSet", 3, "Библиотека");
        row("nShow", "MainMenu", 3, "Вид");
        row("nSetDefaultParam", "nShow", 0, "Восстановить по умолчанию");
        row("nQuestion", "MainMenu", 4, "?");
        row("nDocCommon", "nQuestion", 0, "Общее описание");
        row("nDocHowToUse", "nQuestion", 1, "Справка по модулю", QKeySequence(Qt::Key_F1));
        // The separator: it has no caption, and menu() requires isSeparator() to be true for this
        // name and false for the other plain items.
        row("N1", "nQuestion", 2, "");
        row("nAbout", "nQuestion", 3, "О программе");
    }

    // Finds the item by its position under the parent and then checks what stands there, so a row
    // fails when an item is missing, moved or renamed. For nExit it takes the actions of the menu
    // nFile, picks number 0 and compares its name, caption and F10.
    void menu()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        m_fx.create();

        QList<QAction *> siblings;
        // The menu bar is a QMenuBar, not a QMenu, so the findChild call in the other branch would
        // not find it.
        if (parent == QLatin1String("MainMenu")) {
            QCOMPARE(fmMain->menuBar()->objectName(), parent);
            siblings = fmMain->menuBar()->actions();
        } else {
            auto *owner = fmMain->findChild<QMenu *>(parent);
            QVERIFY(owner);
            siblings = owner->actions();
        }
        // Must come before at(), which requires a valid index; a menu that is too short then fails
        // as a check instead of stopping the program.
        QVERIFY(index < siblings.size());
        QAction *action = siblings.at(index);
        // A submenu carries its object name and title on the QMenu, not on the action that opens
        // it, so it is recognised by the menu pointer. For a plain item no QMenu has this name,
        // and the action itself is checked.
        if (auto *sub = fmMain->findChild<QMenu *>(name)) {
            QCOMPARE(action->menu(), sub);
            QCOMPARE(sub->title(), caption);
        } else {
            QCOMPARE(action->objectName(), name);
            QCOMPARE(action->text(), caption);
            QCOMPARE(action->isSeparator(), name == QLatin1String("N1"));
        }
        QCOMPARE(action->shortcut(), shortcut);
    }

    void paths()
    {
        m_fx.create();
        // The name under the system's temporary folder varies from run to run, so only its
        // beginning is compared. The closing slash matters because other code, such as closing()
        // here, appends names straight to this path.
        QVERIFY(moduleState.TempDir.startsWith(QDir::tempPath() + QStringLiteral("/velt-")));
        QVERIFY(moduleState.TempDir.endsWith(QLatin1Char('/')));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(moduleState.TempDir).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        // The mask drops the file type bits and leaves the permissions: a folder with mode 040700
        // gives 0700. Together with the owner check below, this shows that only the user running
        // the program can enter the folder.
        QCOMPARE(int(st.st_mode & 0777), 0700);
        QCOMPARE(st.st_uid, ::geteuid());
        QCOMPARE(moduleState.ExePath, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
        // The extension is appended to the full name of the program file, so a program named prog
        // reads prog.INI beside it.
        QCOMPARE(moduleState.IniFileName, QCoreApplication::applicationFilePath() + QStringLiteral(".INI"));
        QCOMPARE(moduleState.FormSettingsFile, settingsFile());
        // The settings folder is made only when something is written there.
        QVERIFY(!QFileInfo::exists(QFileInfo(moduleState.FormSettingsFile).absolutePath()));

        // Another window (another run) gets a folder of its own, not a fixed name.
        const QString first = moduleState.TempDir;
        // The old path has to be copied before this, because the next create() puts a new one in
        // moduleState. Destroying the window must also remove its folder.
        m_fx.destroy();
        QVERIFY(!QFileInfo::exists(first));
        m_fx.create();
        QVERIFY(moduleState.TempDir != first);
    }

    void iniValues_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("btz");
        QTest::addColumn<QString>("pers");
        QTest::addColumn<QString>("prot");
        QTest::addColumn<QString>("katalog");
        QTest::addColumn<QString>("libraryDir");

        // A value runs from the first equals sign to the end of the line, so backslashes, commas,
        // spaces and a second equals sign stay in it: prot=1.fdb arrives whole. Name1 is another
        // key and is ignored. The library folder is the catalogue path up to and including its
        // last slash.
        QTest::newRow("names taken literally")
            << QByteArray("[DB_BTZ]\nName=srv:C:\\db\\x.fdb\nName1=old:/a.fdb\n[DB_Pers]\nName=/data/a,b, c.fdb\n"
                          "[DB_Prot]\nName=localhost:/base/prot=1.fdb\n[Library]\nKatalog=/lib/книги/index.htm\n")
            << "srv:C:\\db\\x.fdb"
            << "/data/a,b, c.fdb"
            << "localhost:/base/prot=1.fdb"
            << "/lib/книги/index.htm"
            << "/lib/книги/";
        // Sections and keys match in any case. name1 stands before NAME on purpose: a lookup by
        // the beginning of the key would give "old" instead of "new".
        QTest::newRow("names in another case") << QByteArray(
            "[db_btz]\nname1=old\nNAME=new\n[db_pers]\nname=p\n[DB_PROT]\nname=q\n[library]\nkatalog=/k/i.htm\n")
                                               << "new"
                                               << "p"
                                               << "q"
                                               << "/k/i.htm"
                                               << "/k/";
        // A key with nothing after the equals sign and a section that is missing altogether must
        // both end up as an empty string.
        QTest::newRow("empty keys") << QByteArray("[DB_BTZ]\nName=\n[Library]\nKatalog=\n") << ""
                                    << ""
                                    << ""
                                    << ""
                                    << "";
        // With no slash in the catalogue name the folder stays empty; it does not become "./" or
        // the program's folder.
        QTest::newRow("a catalogue without a folder") << QByteArray("[Library]\nKatalog=index.htm\n") << ""
                                                      << ""
                                                      << ""
                                                      << "index.htm"
                                                      << "";
        // Built with bytes() because the text contains NULs. The start has to survive it and leave
        // all five values empty.
        QTest::newRow("binary junk") << bytes("\xff\xfe\x00[\x01=\x02\n\x80\x81=]\r\n\x00\x00") << ""
                                     << ""
                                     << ""
                                     << ""
                                     << "";
        // Stray bytes before the section header and inside the section must not hide the valid
        // Name line between them.
        QTest::newRow("junk around the sections")
            << bytes("\xff\xfe\x00junk\n[DB_BTZ]\n\x01\x02\nName=b.fdb\n\xc3\x28=1\n") << "b.fdb"
            << ""
            << ""
            << ""
            << "";
    }

    void iniValues()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, btz);
        QFETCH(QString, pers);
        QFETCH(QString, prot);
        QFETCH(QString, katalog);
        QFETCH(QString, libraryDir);
        QVERIFY(MainFixture::writeIni(ini));
        m_fx.create();
        QCOMPARE(dm->DB_BTZ->connectionString(), btz);
        QCOMPARE(dm->DB_Person->connectionString(), pers);
        QCOMPARE(dm->DB_Prot->connectionString(), prot);
        QCOMPARE(moduleState.LibraryKatalog, katalog);
        QCOMPARE(moduleState.LibraryDir, libraryDir);
        // Reading changed nothing in the file.
        QCOMPARE(readAll(MainFixture::iniFile()), ini);
    }

    // No INI file: the names are empty and the first command reports the client error.
    void missingIni()
    {
        m_fx.create();
        QCOMPARE(dm->DB_BTZ->connectionString(), QString());
        QCOMPARE(moduleState.LibraryKatalog, QString());
        // The expected text is taken from the database layer itself: a database without a
        // connection string is asked to connect and the message of its ClientError is kept. If
        // nothing is thrown the text stays empty, and the check below stops the test instead of
        // comparing with an empty message.
        QString layerText;
        try {
            fb::Database probe;
            probe.connect();
        } catch (const fb::ClientError &e) {
            layerText = e.message();
        }
        QVERIFY(!layerText.isEmpty());

        // The driver has to exist before the command runs, since the message box appears inside
        // trigger() and the driver is what answers it.
        DialogDriver driver;
        fmMain->nBTZTema->trigger();
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().caption, QStringLiteral("Ошибка клиента базы данных"));
        QCOMPARE(driver.last().icon, QMessageBox::Critical);
        QCOMPARE(driver.last().text,
                 QStringLiteral("В результате попытки подключения к БД\n  получено сообщение об ошибке:\n")
                     + layerText);
        QCOMPARE(driver.last().buttons, QStringList{"Ok"});
        QVERIFY(!dm->DB_BTZ->isConnected());
    }

    // An INI or settings file that is no regular file within the bound is not read: the start
    // says which file and why, goes on with empty values and never rewrites what is there.
    void badFilesAtStart_data()
    {
        QTest::addColumn<bool>("ini"); // else the per-user settings file
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // Two files with four kinds of obstacle each give eight rows; the tag prefix keeps the
        // names of the two halves apart.
        for (const bool ini : {true, false}) {
            const char *file = ini ? "INI " : "settings ";
            QTest::newRow(QByteArray(file).append("FIFO").constData()) << ini << "fifo"
                                                                       << "это канал (FIFO), а не обычный файл";
            QTest::newRow(QByteArray(file).append("link to /dev/zero").constData())
                << ini << "device"
                << "это устройство, а не обычный файл";
            QTest::newRow(QByteArray(file).append("folder").constData()) << ini << "folder"
                                                                         << "это папка, а не файл";
            QTest::newRow(QByteArray(file).append("too large").constData()) << ini << "large"
                                                                            << "он слишком велик (больше 8 МБ)";
        }
    }

    void badFilesAtStart()
    {
        QFETCH(bool, ini);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString file = ini ? MainFixture::iniFile() : settingsFile();
        // For the settings rows the folder does not exist yet, because init() removed it.
        QDir().mkpath(QFileInfo(file).absolutePath());
        // The system calls below take the name as bytes in the file system's encoding, not as a
        // QString.
        const QByteArray name = QFile::encodeName(file);
        if (kind == QLatin1String("fifo")) {
            // Opening a FIFO for reading normally waits until somebody opens it for writing, so a
            // start that simply opened the file would hang here.
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            // Reading /dev/zero never reaches an end. As the name itself is only a link, the kind
            // has to be judged by what the link leads to.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(file));
        } else {
            // One byte over the bound, as a sparse file.
            QVERIFY(writeAll(file, "[DB_BTZ]\nName=x.fdb\n"));
            // The file begins with a valid Name line. In the INI row the empty connection string
            // checked below thus proves that an oversized file is refused as a whole, not read up
            // to the bound.
            QCOMPARE(::truncate(name.constData(), app::SettingsFileBound + 1), 0);
        }
        // Runs on a failed check as well. init() removes the INI with QFile::remove, which cannot
        // delete a folder, so an obstacle left here would spoil the tests that follow. In the
        // device row only the link is removed, not its target.
        const auto removeIt = qScopeGuard([&] {
            if (kind == QLatin1String("folder"))
                QDir(file).removeRecursively();
            QFile::remove(file);
        });
        // Declared before create() because the message comes up during the start. Exactly one is
        // expected: the other of the two files is merely missing, and that is not reported.
        DialogDriver driver;
        m_fx.create();
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().caption, QStringLiteral("Внимание"));
        QCOMPARE(driver.last().text,
                 QStringLiteral("Файл ") + file + QStringLiteral(" не прочитан: ") + reason + QLatin1Char('.'));
        QCOMPARE(dm->DB_BTZ->connectionString(), QString());
        QCOMPARE(moduleState.MenuFontSize, -1);
        // Closing writes the menu setting: a file that was not read is not replaced.
        fmMain->close();
        struct stat st;
        // lstat describes the link itself; stat would follow it to the device, and the S_ISLNK
        // check could not succeed.
        QCOMPARE(::lstat(name.constData(), &st), 0);
        if (kind == QLatin1String("fifo"))
            QVERIFY(S_ISFIFO(st.st_mode));
        else if (kind == QLatin1String("device"))
            QVERIFY(S_ISLNK(st.st_mode));
        else if (kind == QLatin1String("folder"))
            QVERIFY(S_ISDIR(st.st_mode));
        else
            QCOMPARE(qint64(st.st_size), app::SettingsFileBound + 1);
    }

    // A rewrite of the INI or the settings killed before its rename leaves its file beside the
    // name; the next start removes those whose owner is gone and no other file.
    void killedRewritesRemovedAtStart()
    {
        QVERIFY(MainFixture::writeIni("[DB_BTZ]\nName=b.fdb\n"));
        QVERIFY(writeAll(settingsFile(), "[fmMain]\nMenuFontSize=1\n"));
        // The tag starts with the process id, followed by a dash. Keeping the id and replacing the
        // rest makes the tag of an owner that no longer exists, without having to start and kill a
        // process.
        const QString own = app::ownerTag();
        const QString pid = own.section(QLatin1Char('-'), 0, 0);
        // Puts together the name of an unfinished rewrite. For /d/a.cfg and the tag 5-1 it gives
        // /d/.a.cfg.5-1-0123abcd.new, hidden and in the same folder as its target.
        auto beside = [](const QString &file, const QString &tag) {
            const QFileInfo info(file);
            return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + tag
                   + QStringLiteral("-0123abcd.new");
        };
        // This process's id with another start time: a process that is gone.
        const QStringList gone = {beside(MainFixture::iniFile(), pid + QStringLiteral("-1")),
                                  beside(settingsFile(), pid + QStringLiteral("-1"))};
        // Two reasons to keep a file: its owner is still running, as with this process's own tag,
        // or it belongs to a name the start does not handle. other.cfg has a vanished owner and
        // lies in the settings folder, yet it must stay.
        const QStringList kept = {beside(MainFixture::iniFile(), own), beside(settingsFile(), own),
                                  beside(QFileInfo(settingsFile()).absolutePath() + QStringLiteral("/other.cfg"),
                                         pid + QStringLiteral("-1"))};
        for (const QString &f : gone + kept)
            QVERIFY(writeAll(f, "half"));
        // The files beside the INI lie in a folder that init() does not empty, so the test has to
        // remove them itself, even when a check fails.
        const auto removeThem = qScopeGuard([&] {
            for (const QString &f : kept)
                QFile::remove(f);
        });
        m_fx.create();
        for (const QString &f : gone)
            QVERIFY2(!QFileInfo::exists(f), qPrintable(f));
        for (const QString &f : kept)
            QVERIFY2(QFileInfo::exists(f), qPrintable(f));
        // The clean-up must leave the real files alone: both values still come from them.
        QCOMPARE(dm->DB_BTZ->connectionString(), QStringLiteral("b.fdb"));
        QCOMPARE(moduleState.MenuFontSize, 1);
    }

    void firstStartWritesTheMenuSetting()
    {
        m_fx.create();
        QCOMPARE(moduleState.MenuFontSize, -1);
        // Starting writes nothing; the settings file appears only when the window closes.
        QVERIFY(!QFileInfo::exists(settingsFile()));
        fmMain->close();
        QCOMPARE(readAll(settingsFile()), QByteArray("[fmMain]\nMenuFontSize=-1\n"));
    }

    void menuSettingAndFormEntriesKept()
    {
        // Closing writes the menu setting into the existing text. With the value unchanged the
        // file must come back byte for byte, including the form entry, its quotes and the order of
        // the sections.
        const QByteArray text = "[FormSettings]\nTfmQuest={\"Bounds\":{\"Width\":700}}\n[fmMain]\nMenuFontSize=2\n";
        QVERIFY(writeAll(settingsFile(), text));
        m_fx.create();
        QCOMPARE(moduleState.MenuFontSize, 2);
        fmMain->close();
        QCOMPARE(readAll(settingsFile()), text);
    }

    void junkSettingsFile()
    {
        QByteArray junk = bytes("\x00\xff[fmMain\n=\x01\x02]]\n\xd0");
        // Adds 64 fixed bytes, all different. The product is cut to one byte, so i = 7 gives 259
        // and is stored as 3; the junk is the same in every run.
        for (int i = 0; i < 64; ++i)
            junk += char(i * 37);
        QVERIFY(writeAll(settingsFile(), junk));
        m_fx.create();
        QCOMPARE(moduleState.MenuFontSize, -1);
        fmMain->close();
        // Only the one key is looked up, not the whole text: what matters is that the file can be
        // loaded after closing and holds the setting.
        app::IniFile ini(settingsFile());
        QVERIFY(ini.load());
        QCOMPARE(ini.value(QStringLiteral("fmMain"), QStringLiteral("MenuFontSize")), QStringLiteral("-1"));
    }

    // The settings folder cannot be written at closing: a message, and the file keeps what it held.
    void settingsFolderThatCannotBeWritten()
    {
        const QByteArray text = "[FormSettings]\nTfmQuest={\"Bounds\":{\"Width\":700}}\n[fmMain]\nMenuFontSize=2\n";
        QVERIFY(writeAll(settingsFile(), text));
        m_fx.create();
        // Differs from the 2 in the file, so a save that got through in spite of the lock would
        // show in the comparison at the end.
        moduleState.MenuFontSize = 1;
        DialogDriver driver;
        {
            // A rewrite makes a new file beside the old one and renames it, so a folder that takes
            // no new files is enough to make it fail. The block ends the lock before the checks,
            // and before init() of the next test has to delete the folder.
            ReadOnlyFolder lock(QFileInfo(settingsFile()).absolutePath());
            if (!lock.ok())
                QSKIP("cannot make a folder read-only here");
            fmMain->close();
        }
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().caption, QStringLiteral("Внимание"));
        QCOMPARE(driver.last().icon, QMessageBox::Warning);
        QCOMPARE(driver.last().text, QStringLiteral("Не удалось сохранить настройки.\nФайл ") + settingsFile()
                                         + QStringLiteral(" недоступен."));
        QCOMPARE(readAll(settingsFile()), text);
    }

    void restoreDefault_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("menuFontSize");
        QTest::newRow("no settings file: nothing at all") << "none"
                                                          << "" << 2;
        QTest::newRow("settings file") << "file"
                                       << "Установлен внешний вид по умолчанию." << -1;
        // The path is known only at run time, so the row holds %1 and restoreDefault() fills in
        // the settings file. The menu size stays 2 here because nothing was reset.
        QTest::newRow("file that cannot be deleted")
            << "locked"
            << "Не удалось восстановить внешний вид.\nФайл %1 недоступен." << 2;
    }

    void restoreDefault()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QFETCH(int, menuFontSize);
        if (setup != QLatin1String("none"))
            QVERIFY(writeAll(settingsFile(), "[fmMain]\nMenuFontSize=2\n"));
        m_fx.create();
        // Without a settings file the start leaves -1, which is also the reset value. Setting 2
        // makes "left alone" and "reset" distinguishable in every row.
        moduleState.MenuFontSize = 2;
        DialogDriver driver;
        // Held through a pointer because only one row needs the lock, and it has to last across
        // the command but not beyond it. Deleting a file needs write permission on its folder, so
        // locking the folder is what makes the deletion fail.
        std::unique_ptr<ReadOnlyFolder> lock;
        if (setup == QLatin1String("locked")) {
            lock = std::make_unique<ReadOnlyFolder>(QFileInfo(settingsFile()).absolutePath());
            if (!lock->ok())
                QSKIP("cannot make a folder read-only here");
        }
        fmMain->nSetDefaultParam->trigger();
        lock.reset();
        QCOMPARE(moduleState.MenuFontSize, menuFontSize);
        // With no file to delete the command does nothing: no message, no new file, and the menu
        // size is still 2.
        if (message.isEmpty()) {
            QCOMPARE(driver.count(), 0);
            QVERIFY(!QFileInfo::exists(settingsFile()));
            return;
        }
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().text, message.contains(QLatin1String("%1")) ? message.arg(settingsFile()) : message);
        QCOMPARE(driver.last().caption, QStringLiteral("Внимание"));
        QCOMPARE(driver.last().icon, QMessageBox::Information);
        // The file outlives the command only when it could not be deleted.
        QCOMPARE(QFileInfo::exists(settingsFile()), setup == QLatin1String("locked"));
    }

    void restoreDefaultGivesTheDesignLayout()
    {
        m_fx.create();
        // On the heap because the form deletes itself after closing. That deletion is deferred,
        // and the sendPostedEvents call below carries it out before the command runs.
        auto *form = new TfmPlain;
        form->show();
        form->resize(500, 400);
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DialogDriver driver;
        fmMain->nSetDefaultParam->trigger();
        // Without a settings file the command stays silent, so this one message also proves that
        // closing the form had stored something to be forgotten.
        QCOMPARE(driver.count(), 1);
        TfmPlain again;
        again.show();
        // The design size, not the 500 by 400 the first form was closed with.
        QCOMPARE(again.size(), QSize(320, 240));
    }

    void help_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("setup");
        QTest::newRow("general description missing") << "nDocCommon"
                                                     << "VELT_C.pdf"
                                                     << "missing";
        QTest::newRow("module help missing") << "nDocHowToUse"
                                             << "VELT_K.pdf"
                                             << "missing";
        QTest::newRow("module help is a folder") << "nDocHowToUse"
                                                 << "VELT_K.pdf"
                                                 << "folder";
        QTest::newRow("module help unreadable") << "nDocHowToUse"
                                                << "VELT_K.pdf"
                                                << "unreadable";
    }

    void help()
    {
        QFETCH(QString, action);
        QFETCH(QString, file);
        QFETCH(QString, setup);
        m_fx.create();
        // The build puts the real documents beside the test program; these rows look in a folder
        // of their own.
        QTemporaryDir exeDir;
        QVERIFY(exeDir.isValid());
        // Has to follow create(), which sets ExePath to the folder of the test program. The
        // closing slash is needed because the file name is appended directly.
        moduleState.ExePath = exeDir.path() + QLatin1Char('/');
        const QString path = moduleState.ExePath + file;
        // Locals are destroyed in reverse order, so this removes the document before exeDir
        // removes its folder. A folder needs rmdir and a file remove; in the missing rows remove
        // simply finds nothing.
        struct Remove {
            QString p;
            ~Remove() { QFileInfo(p).isDir() ? void(QDir().rmdir(p)) : void(QFile::remove(p)); }
        } remove{path};
        if (setup == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (setup == QLatin1String("unreadable")) {
            // Permission bits do not stop root, so the document would open and the row could not
            // show its message.
            if (::geteuid() == 0)
                QSKIP("root reads every file");
            QVERIFY(writeAll(path, "%PDF-1.4\n"));
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        }
        DialogDriver driver;
        fmMain->findChild<QAction *>(action)->trigger();
        QCOMPARE(driver.count(), 1);
        // All rows share one text: a folder or an unreadable file in place of the document is
        // reported as not found, just like a missing one.
        QCOMPARE(driver.last().text,
                 QStringLiteral("Не удалось открыть документ.\nФайл ") + path + QStringLiteral(" не найден."));
        QCOMPARE(driver.last().caption, QStringLiteral("Внимание"));
        QCOMPARE(driver.last().icon, QMessageBox::Information);
        QCOMPARE(driver.last().buttons, QStringList{"Ok"});
    }

    void aboutFromTheMenu()
    {
        m_fx.create();
        DialogDriver driver;
        QString version;
        QString moduleName;
        // Registered before the command because the window is shown and closed inside trigger().
        // The texts are copied out here, as the window is gone afterwards. A failed QVERIFY leaves
        // only this handler; the strings then stay empty and the comparisons below fail.
        driver.handleNext([&](QWidget *w) {
            auto *about = qobject_cast<TfmAbout *>(w);
            QVERIFY(about);
            version = about->lbVer->text();
            moduleName = about->Label3->text();
            about->close();
        });
        fmMain->nAbout->trigger();
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().caption, QStringLiteral("О программе"));
        QCOMPARE(version, QStringLiteral("  Версия: ") + QStringLiteral(VELT_VERSION));
        QCOMPARE(moduleName, QStringLiteral("Модуль управления контентом"));
        // The global pointer must be null again once the window has closed.
        QVERIFY(!fmAbout);
    }

    // Every command that needs a base connects just that base and stops there, silently.
    void commands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("kind");
        // The number is the value of DbKind, as commands() casts it: 1 for the test-task base, 2
        // for staff, 3 for protocols.
        const QList<QPair<const char *, int>> rows = {
            {"nBTZDocument", 1},
            {"nBTZTema", 1},
            {"nBTZTest", 1},
            {"nTrainingProg", 1},
            {"nTrainingProgCopyTaskSet", 1},
            {"nTrainingProgEnableProgTask", 1},
            {"nTrainingProgPrint", 1},
            {"nDataTestingReglam", 1},
            {"nDataTestingTempl", 1},
            {"nDataTestingSetTicket", 1},
            {"nDataTestingProtocol", 3},
            {"nStudent", 2},
            {"nStudentDepart", 2},
            {"nStudentPost", 2},
        };
        for (const auto &r : rows)
            QTest::newRow(r.first) << QString::fromLatin1(r.first) << r.second;
    }

    void commands()
    {
        QFETCH(QString, action);
        QFETCH(int, kind);
        m_fx.create();
        // All three bases can be reached, so a command that connected the wrong one, or more than
        // one, would succeed in doing so and be caught by the three checks below.
        dm->DB_BTZ->setConnectionString(m_btz->path());
        dm->DB_Person->setConnectionString(m_person->path());
        dm->DB_Prot->setConnectionString(m_prot->path());
        moduleState.CurLevel = 0;
        DialogDriver driver;
        fmMain->findChild<QAction *>(action)->trigger();
        // A command may open its form (the driver closes it); it must show no message.
        for (const testsupport::SeenDialog &d : driver.seen())
            QVERIFY2(d.className != QLatin1String("QMessageBox"), qPrintable(d.text));
        QCOMPARE(dm->DB_BTZ->isConnected(), kind == 1);
        QCOMPARE(dm->DB_Person->isConnected(), kind == 2);
        QCOMPARE(dm->DB_Prot->isConnected(), kind == 3);
        // Connecting the test-task base loads the level from it, 3 in the base made by
        // initTestCase(). The other two kinds must leave the 0 set above.
        QCOMPARE(moduleState.CurLevel, kind == 1 ? 3 : 0);

        // A connected base is not connected again by the next command.
        int reconnects = 0;
        // Attached only after the first run of the command, so the count covers the second run
        // alone.
        connect(fmMain->databaseOf(DbKind(kind)), &fb::Database::connected, fmMain, [&] { ++reconnects; });
        fmMain->findChild<QAction *>(action)->trigger();
        QCOMPARE(reconnects, 0);
    }

    // An unreachable protocol base: the message, nothing opens, the test-task base stays.
    void unreachableProtocolBase()
    {
        m_fx.create();
        dm->DB_BTZ->setConnectionString(m_btz->path());
        dm->DB_Prot->setConnectionString(QDir::tempPath() + QStringLiteral("/velt-no-such-base.fdb"));
        DialogDriver driver;
        // Connects the test-task base first, so that the end of the test can show that the failure
        // of the other base did not drop it.
        fmMain->nBTZTest->trigger();
        QVERIFY(dm->DB_BTZ->isConnected());
        // The question editor it opened, closed by the driver, is gone before the next command.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Forgets the editor just seen, so the count below is that of the failing command alone.
        driver.clear();
        fmMain->nDataTestingProtocol->trigger();
        QCOMPARE(driver.count(), 1);
        // Only the opening sentence is compared; the rest of the message is left open.
        QVERIFY(driver.last().text.startsWith(QStringLiteral("Ошибка подключения к файлу базы данных.")));
        QVERIFY(!dm->DB_Prot->isConnected());
        QVERIFY(dm->DB_BTZ->isConnected());
    }

    // Closing saves the menu setting, empties and removes the picture cache, then disconnects
    // the test-task, staff and protocol bases in this order.
    void closing()
    {
        m_fx.create();
        dm->DB_BTZ->setConnectionString(m_btz->path());
        dm->DB_Person->setConnectionString(m_person->path());
        dm->DB_Prot->setConnectionString(m_prot->path());
        // The bases are connected in an order that is neither the expected closing order nor its
        // reverse, so the result cannot come from the order of connecting.
        QVERIFY(fmMain->ConnectDB(DbKind::Prot));
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        QVERIFY(fmMain->ConnectDB(DbKind::Person));
        QStringList order;
        // db is captured by value because it changes with each pass of the loop; order is shared
        // by all three handlers and collects the names as the signals arrive.
        for (fb::Database *db : {dm->DB_Prot, dm->DB_Person, dm->DB_BTZ})
            connect(db, &fb::Database::disconnected, fmMain, [&order, db] { order << db->objectName(); });

        const QString pict = moduleState.TempDir + QStringLiteral("Pict");
        QVERIFY(writeAll(pict + QStringLiteral("/17.jpg"), "\xff\xd8\xff"));
        QVERIFY(writeAll(pict + QStringLiteral("/23.png"), "\x89PNG"));
        // A file one folder deeper: the cache has to be removed with its subfolders, not just the
        // files directly in it.
        QVERIFY(writeAll(pict + QStringLiteral("/inner/5.gif"), "GIF89a"));
        const QString temp = moduleState.TempDir;

        fmMain->close();
        QCOMPARE(order, (QStringList{"DB_BTZ", "DB_Person", "DB_Prot"}));
        QVERIFY(!QFileInfo::exists(pict));
        QVERIFY(!QFileInfo::exists(temp));
        QCOMPARE(readAll(settingsFile()), QByteArray("[fmMain]\nMenuFontSize=-1\n"));
    }

    void exitClosesTheWindow()
    {
        m_fx.create();
        // The window has to be visible first, or the last check would hold without the command
        // doing anything.
        fmMain->show();
        QSignalSpy closed(fmMain, &TfmMain::closed);
        fmMain->nExit->trigger();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!fmMain->isVisible());
    }
};

// Makes the application object that widgets need and runs the slots in the order of their
// declaration. The include after it is required because a class with Q_OBJECT is defined in this
// .cpp; without the moc code the program would not link.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
