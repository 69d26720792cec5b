// The connection dialogs of the three bases and the library dialog, on real bases: what a test
// stores, the recent list, what a failed test or a write-protected INI file leaves behind.
#include "DialogDriver.h"
#include "LibraryFixture.h"
#include "ReadOnlyFolder.h"
#include "TempBase.h"

#include "app/Application.h"
#include "app/IniFile.h"
#include "common/connect/SetDB_BTZConnect.h"
#include "common/connect/SetDB_PersConnect.h"
#include "common/connect/SetDB_ProtConnect.h"
#include "common/connect/SetLibraryConnect.h"
#include "common/frame/SharedState.h"
#include "common/library/LibraryView.h"
#include "common/library/ViewLib.h"
#include "content/Main.h"
#include "content/dmMain.h"
#include "fb/Database.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

using testsupport::DialogDriver;
using testsupport::TempBase;

namespace {

// The whole message for the staff and protocol bases. The test-task base adds a second line with
// its access level, so failure checks compare only this beginning.
const QString Connected = QStringLiteral("База данных подключена.");
const QString WriteFailed = QStringLiteral("Невозможно записать параметры настройки в INI файл.\n"
                                           "Возможно диск защищен от записи.");

// Returns an empty array when the file cannot be opened, so a lost file shows up as a mismatch
// against the non-empty bytes the tests expect.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Kinds follow DbKind as the tests use it: 1 test-task, 2 staff, and whatever else falls to the
// protocol base. The dialog is shown without exec(), so the test keeps control and can click its
// buttons; the caller owns it.
std::unique_ptr<DbConnectDialog> makeDialog(int kind)
{
    std::unique_ptr<DbConnectDialog> d;
    switch (kind) {
    case 1: d = std::make_unique<TfmSetDB_BTZConnect>(); break;
    case 2: d = std::make_unique<TfmSetDB_PersConnect>(); break;
    default: d = std::make_unique<TfmSetDB_ProtConnect>();
    }
    d->show();
    return d;
}

// Has to pair the same kind numbers with the same bases as makeDialog(), or a test would look in
// another dialog's section.
QString sectionOf(int kind)
{
    return kind == 1 ? QStringLiteral("DB_BTZ") : kind == 2 ? QStringLiteral("DB_Pers") : QStringLiteral("DB_Prot");
}

// Gives four entries, Name1 to Name4, with empty slots kept in place so that positions can be
// compared. The INI is loaded afresh from disk, which shows what was really stored and not what
// the dialog holds in memory.
QStringList iniRecent(const QString &section)
{
    app::IniFile ini(moduleState.IniFileName);
    ini.load();
    QStringList out;
    for (int i = 1; i <= 4; ++i)
        out << ini.value(section, QStringLiteral("Name") + QString::number(i));
    return out;
}

// Loads the file again at each call, so a value written by a click just before is seen.
QString iniValue(const QString &section, const QString &key)
{
    app::IniFile ini(moduleState.IniFileName);
    ini.load();
    return ini.value(section, key);
}

// The clicked() handler runs inside this call, with the messages it opens. A DialogDriver
// therefore has to exist before the press, to record them and let the call return.
void press(QPushButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

// One main window and one data module serve the whole run, and much of what is checked lives in
// globals (moduleState, fmMain, fmViewLib). The tests stay independent only because init() and
// cleanup() put that state back around each data row.
class TestConnectDialogs : public QObject {
    Q_OBJECT

private:
    // Holds the INI files, the form settings and the generated catalogues. It lasts for the whole
    // run, so rows built in a _data() function can refer to files in it.
    QTemporaryDir m_dir;
    QTemporaryDir m_config;
    // Three test-task bases with different levels (7, 3, 5), so the level in the message tells
    // which one was really opened.
    std::unique_ptr<TempBase> m_btzA, m_btzB, m_btzC, m_pers, m_prot;
    QHash<QString, QString> m_names; // letter -> connection string
    // Same letters as m_names. D repeats the level of A and E that of B, because they open the
    // same files.
    QHash<QString, int> m_levels;

    // The main window owns the database; this is a borrowed pointer that is valid from
    // initTestCase() until fmMain is deleted. Kind must be 1 to 3.
    fb::Database *base(int kind) const { return fmMain->databaseOf(DbKind(kind)); }

    // Replaces the whole INI, and the file is closed on return, so a dialog made next reads the
    // new text. A failing QVERIFY leaves only this helper: the calling test runs on, already
    // marked as failed.
    void writeIni(const QByteArray &text) const
    {
        QFile f(moduleState.IniFileName);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_config.isValid());
        // Set before the main window is built, since it works out its per-user settings path from
        // this variable while it is constructed. Otherwise the run would touch the settings of the
        // person running it.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        app::setTitle(QStringLiteral("ВЕЛТ - тест подключения"));

        m_btzA = std::make_unique<TempBase>(DbKind::BTZ, 7);
        m_btzB = std::make_unique<TempBase>(DbKind::BTZ, 3);
        m_btzC = std::make_unique<TempBase>(DbKind::BTZ, 5);
        m_pers = std::make_unique<TempBase>(DbKind::Person);
        m_prot = std::make_unique<TempBase>(DbKind::Prot);
        // Puts the glue between folder and file name: for /tmp/x/a.fdb, "/./" gives /tmp/x/./a.fdb
        // and "//" gives /tmp/x//a.fdb.
        auto variant = [](const QString &path, const QString &glue) {
            const QFileInfo fi(path);
            return fi.absolutePath() + glue + fi.fileName();
        };
        // D and E are A and B under other spellings: other strings, the same bases.
        m_names = {{QStringLiteral("A"), m_btzA->path()},
                   {QStringLiteral("B"), m_btzB->path()},
                   {QStringLiteral("C"), m_btzC->path()},
                   {QStringLiteral("D"), variant(m_btzA->path(), QStringLiteral("/./"))},
                   {QStringLiteral("E"), variant(m_btzB->path(), QStringLiteral("//"))}};
        m_levels = {{QStringLiteral("A"), 7},
                    {QStringLiteral("B"), 3},
                    {QStringLiteral("C"), 5},
                    {QStringLiteral("D"), 7},
                    {QStringLiteral("E"), 3}};

        // The data module comes first and the main window second; cleanupTestCase() takes them
        // down in the reverse order.
        dm = new Tdm;
        fmMain = new TfmMain;
        // The tests look at the bases through fmMain, so the host that the dialogs are given must
        // be this same window.
        QCOMPARE(connectionHost, static_cast<ConnectionHost *>(fmMain.data()));
        // Assigned after the main window exists, because building the window sets this path
        // itself.
        moduleState.FormSettingsFile = m_dir.filePath(QStringLiteral("user.cfg"));
    }

    // Runs before each data row. The INI path is set again because the read-only tests point it
    // into other folders, and the file is removed so that a row starts without stored names.
    void init()
    {
        moduleState.IniFileName = m_dir.filePath(QStringLiteral("velt.INI"));
        QFile::remove(moduleState.IniFileName);
        // A string left from the row before could be pushed into the recent list as the previous
        // name, and the "first test" row expects four empty slots.
        for (int kind = 1; kind <= 3; ++kind) {
            base(kind)->disconnect();
            base(kind)->setConnectionString(QString());
        }
        moduleState.CurLevel = 0;
    }

    // Runs after a failed row too, when the test was left early. The viewer may be gone already
    // with its dialog; the pointer is then null and deleting it does nothing.
    void cleanup()
    {
        delete fmViewLib.data();
        for (int kind = 1; kind <= 3; ++kind)
            base(kind)->disconnect();
    }

    // The window is closed before it is deleted, so its closing code runs while the data module is
    // still there. The check covers an initTestCase() that stopped before the window was made.
    void cleanupTestCase()
    {
        if (fmMain)
            fmMain->close();
        delete fmMain.data();
        delete dm.data();
        qunsetenv("XDG_CONFIG_HOME");
    }

    // The "или" line is compared exactly: two leading spaces for the test-task base, three for the
    // other two.
    void components_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("orLine");
        QTest::newRow("test-task base") << 1 << "Путь к базе тестовых заданий"
                                        << "  или";
        QTest::newRow("staff base") << 2 << "Путь к базе сотрудников"
                                    << "   или";
        QTest::newRow("protocol base") << 3 << "Путь к базе протоколов"
                                       << "   или";
    }

    void components()
    {
        QFETCH(int, kind);
        QFETCH(QString, label);
        QFETCH(QString, orLine);
        // Three traps in one file: Name differs from the current connection string, Name2 holds an
        // ampersand, which Qt menus take as a shortcut mark, and Name3 is left out.
        writeIni("[" + sectionOf(kind).toUtf8() + "]\nName=x\nName1=first\nName2=a&b\nName4=fourth\n");
        base(kind)->setConnectionString(QStringLiteral("srv:/base/current.fdb"));
        auto d = makeDialog(kind);

        QCOMPARE(d->windowTitle(), QStringLiteral("Подключение к базе данных"));
        QCOMPARE(d->size(), QSize(530, 470));
        // Equal limits mean that the user cannot resize the dialog.
        QCOMPARE(d->minimumSize(), d->maximumSize());
        QCOMPARE(d->Label2->text(), label);
        // The edit line shows the string the database object holds, not the "x" stored under Name.
        QCOMPARE(d->DBConnString->text(), QStringLiteral("srv:/base/current.fdb"));
        QCOMPARE(d->bBaseList->text(), QStringLiteral(">>"));
        QCOMPARE(d->bBaseList->toolTip(), QStringLiteral("Последние открытые БД"));
        QCOMPARE(d->btnOpen->text(), QStringLiteral("..."));
        QCOMPARE(d->btnOpen->toolTip(), QStringLiteral("Выбрать файл на локальном компьютере"));
        QCOMPARE(d->btnTest->text(), QStringLiteral("Тест"));
        QCOMPARE(d->btnTest->toolTip(), QStringLiteral("Проверить подключение к БД"));
        QCOMPARE(d->btnExit->text(), QStringLiteral("Выход"));
        QCOMPARE(d->btnExit->toolTip(), QStringLiteral("Закрыть окно"));
        // The absent Name3 comes back as an empty third entry, so "fourth" keeps its place, and
        // "a&b" is returned with a single ampersand.
        QCOMPARE(d->RecentList(), (QStringList{"first", "a&b", "", "fourth"}));
        // The empty slot has its menu action as well, which keeps action index and list index
        // equal.
        QCOMPARE(d->pmBaseList->actions().size(), 4);
        QCOMPARE(d->OpenDialog1->defaultSuffix(), QStringLiteral("fdb"));
        QCOMPARE(d->OpenDialog1->nameFilters(), (QStringList{"FDB файлы (*.fdb *.FDB)", "Все файлы (*)"}));
        QCOMPARE(d->OpenDialog1->fileMode(), QFileDialog::ExistingFile);

        QVERIFY(d->Memo1->isReadOnly());
        QCOMPARE(d->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        const QStringList lines = d->Memo1->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 21);
        QCOMPARE(lines.at(3), QStringLiteral("имя-сервера:/путь-файловой-системы/файл-базы-данных"));
        QCOMPARE(lines.at(4), orLine);
        QCOMPARE(lines.at(5), QStringLiteral("имя-сервера:алиас"));
        // Only the end is compared; what stands before the colon is left open.
        QVERIFY(lines.at(8).endsWith(QStringLiteral(":/home/username/base/velt.fdb")));
        QCOMPARE(lines.at(13), QStringLiteral("/путь-файловой-системы/файл-базы-данных"));
        QCOMPARE(lines.at(15), QStringLiteral("localhost:/путь-файловой-системы/файл-базы-данных"));
        QCOMPARE(lines.at(18), QStringLiteral("/home/username/base/velt.fdb"));
        QCOMPARE(lines.at(20), QStringLiteral("localhost:/home/username/base/velt.fdb"));
        // The blank lines that separate the paragraphs of the help text.
        for (int empty : {1, 6, 11, 16})
            QVERIFY(lines.at(empty).isEmpty());
    }

    // Each row gives the letters tested in order, then the expected current name and recent list.
    // On success the previous name moves to the front, and an older entry with the same string is
    // dropped. For A, B, C, A, B the list grows as [], [A], [B, A], [C, B, A], [A, C, B].
    void recentList_data()
    {
        QTest::addColumn<QStringList>("tests");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("recent");
        QTest::newRow("first test") << QStringList{"A"} << "A" << QStringList{"", "", "", ""};
        // The name that has become current is not taken out of the list: A is both the current
        // name and the second entry.
        QTest::newRow("A, B, A") << QStringList{"A", "B", "A"} << "A" << QStringList{"B", "A", "", ""};
        QTest::newRow("A, B, A, B") << QStringList{"A", "B", "A", "B"} << "B" << QStringList{"A", "B", "", ""};
        QTest::newRow("A, B, C, A, B") << QStringList{"A", "B", "C", "A", "B"} << "B" << QStringList{"A", "C", "B", ""};
        // D and E open the same files as A and B but get entries of their own, because the list
        // compares strings and not files.
        QTest::newRow("five strings") << QStringList{"A", "B", "C", "D", "E"} << "E" << QStringList{"D", "C", "B", "A"};
    }

    void recentList()
    {
        QFETCH(QStringList, tests);
        QFETCH(QString, name);
        QFETCH(QStringList, recent);
        // Turns letters into connection strings. An empty slot is not a key of m_names, so the
        // fallback returns it unchanged.
        auto resolve = [this](QStringList letters) {
            for (QString &l : letters)
                l = m_names.value(l, l);
            return letters;
        };
        auto d = makeDialog(1);
        DialogDriver driver;
        for (const QString &letter : tests) {
            d->DBConnString->setText(m_names.value(letter));
            // The driver lives through the whole row and its count adds up, so each press is
            // measured against the count just before it.
            const int before = driver.count();
            press(d->btnTest);
            QCOMPARE(driver.count(), before + 1);
            QCOMPARE(driver.last().text,
                     Connected + QStringLiteral("\nУровень доступа ") + QString::number(m_levels.value(letter)));
        }
        QCOMPARE(iniValue(QStringLiteral("DB_BTZ"), QStringLiteral("Name")), m_names.value(name));
        QCOMPARE(iniRecent(QStringLiteral("DB_BTZ")), resolve(recent));
        QCOMPARE(d->RecentList(), resolve(recent));
        // The next opening of the dialog reads the same list.
        d.reset();
        // A new dialog has no memory of the old one, so an equal list proves that it went through
        // the INI.
        QCOMPARE(makeDialog(1)->RecentList(), resolve(recent));
    }

    // Only the test-task base reports an access level; 7 is the level that m_btzA was created
    // with.
    void successfulTest_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("test-task base, with its level") << 1 << Connected + QStringLiteral("\nУровень доступа 7");
        QTest::newRow("staff base") << 2 << Connected;
        QTest::newRow("protocol base") << 3 << Connected;
    }

    void successfulTest()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        const QString path = kind == 1 ? m_btzA->path() : kind == 2 ? m_pers->path() : m_prot->path();
        // The recent list is already full, so one name has to fall out, and the comment and the
        // foreign [Library] section stand before the section that gets changed.
        writeIni("; settings\n[Library]\nKatalog=/lib/k.htm\n[" + sectionOf(kind).toUtf8()
                 + "]\nName=старое\nName1=one\nName2=two\nName3=three\nName4=four\n");
        base(kind)->setConnectionString(QStringLiteral("старое"));
        auto d = makeDialog(kind);
        d->DBConnString->setText(path);
        DialogDriver driver;
        press(d->btnTest);

        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().text, message);
        QCOMPARE(driver.last().caption, QStringLiteral("Внимание!"));
        QCOMPARE(driver.last().icon, QMessageBox::Information);
        QVERIFY(base(kind)->isConnected());
        // The string is kept exactly as typed.
        QCOMPARE(base(kind)->connectionString(), path);
        QCOMPARE(iniValue(sectionOf(kind), QStringLiteral("Name")), path);
        // The old name enters at the front, the others move down by one, and "four" drops off the
        // end.
        QCOMPARE(iniRecent(sectionOf(kind)), (QStringList{"старое", "one", "two", "three"}));
        QCOMPARE(iniValue(QStringLiteral("Library"), QStringLiteral("Katalog")), QStringLiteral("/lib/k.htm"));
        // Compares raw bytes: the comment, the order of the sections and the line ends ahead of
        // the changed section must survive the write.
        QVERIFY(readAll(moduleState.IniFileName).startsWith("; settings\n[Library]\nKatalog=/lib/k.htm\n"));
        QVERIFY(d->isVisible()); // the dialog stays open until "Выход"
        press(d->btnExit);
        QVERIFY(!d->isVisible());
    }

    // Covers a path where no file exists, an empty string, and real bases of the wrong kind. The
    // wrong-kind files are valid databases, so they have to be refused for what they contain.
    void failedTestWritesNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("connection");
        QTest::newRow("missing file") << 1 << m_dir.filePath(QStringLiteral("нет такой базы.fdb"));
        QTest::newRow("staff base as the test-task base") << 1 << m_pers->path();
        QTest::newRow("test-task base as the protocol base") << 3 << m_btzA->path();
        QTest::newRow("empty string") << 2 << "";
    }

    void failedTestWritesNothing()
    {
        QFETCH(int, kind);
        QFETCH(QString, connection);
        const QString good = kind == 1 ? m_btzB->path() : kind == 2 ? m_pers->path() : m_prot->path();
        // Kept as bytes so that the file can be compared as a whole afterwards.
        const QByteArray ini = "[" + sectionOf(kind).toUtf8() + "]\nName=" + good.toUtf8()
                               + "\nName1=one\nName2=two\nName3=three\nName4=four\n";
        writeIni(ini);
        base(kind)->setConnectionString(good);
        // Starts from a working connection. Without it the later check that the base is
        // disconnected would prove nothing, as init() leaves it disconnected anyway.
        QVERIFY(fmMain->ConnectDB(DbKind(kind)));
        // Taken after the good connection, so the check at the end shows that the failed test did
        // not alter the level.
        const int level = moduleState.CurLevel;

        auto d = makeDialog(kind);
        d->DBConnString->setText(connection);
        DialogDriver driver;
        press(d->btnTest);

        QCOMPARE(driver.count(), 1); // the routine's own message
        // Only the start is excluded, since the wording of the failure differs from row to row.
        QVERIFY(!driver.last().text.startsWith(Connected));
        QCOMPARE(readAll(moduleState.IniFileName), ini);
        // The good name is not pushed into the list either: a failed test leaves the list in
        // memory as it was.
        QCOMPARE(d->RecentList(), (QStringList{"one", "two", "three", "four"}));
        QVERIFY(!base(kind)->isConnected());
        QCOMPARE(base(kind)->connectionString(), connection); // tried again by the next command
        QCOMPARE(moduleState.CurLevel, level);
    }

    // The base opens but the INI cannot be replaced: the user gets both messages, and the
    // connection is not undone.
    void iniInReadOnlyFolder()
    {
        const QString folder = m_dir.filePath(QStringLiteral("ro"));
        QVERIFY(QDir().mkpath(folder));
        moduleState.IniFileName = folder + QStringLiteral("/velt.INI");
        const QByteArray ini = "[DB_BTZ]\nName=old\nName1=one\nName2=two\nName3=three\nName4=four\n";
        writeIni(ini);
        base(1)->setConnectionString(QStringLiteral("old"));
        auto d = makeDialog(1);
        d->DBConnString->setText(m_btzA->path());

        // Comes after the INI is written and the dialog is made; from here on, nothing can be
        // created in the folder. Where that cannot be arranged the test is skipped, since the
        // write would succeed.
        ReadOnlyFolder guard(folder);
        if (!guard.ok())
            QSKIP("This file system cannot make a folder read-only");
        DialogDriver driver;
        press(d->btnTest);

        // The write failure is reported first and the successful connection second, so the failure
        // does not cut the handler short.
        QCOMPARE(driver.count(), 2);
        QCOMPARE(driver.seen().at(0).text, WriteFailed);
        QCOMPARE(driver.seen().at(0).caption, QStringLiteral("Внимание!"));
        QCOMPARE(driver.seen().at(0).icon, QMessageBox::Critical);
        QCOMPARE(driver.seen().at(1).text, Connected + QStringLiteral("\nУровень доступа 7"));
        QCOMPARE(readAll(moduleState.IniFileName), ini);
        // The connection and the updated list stay.
        QVERIFY(base(1)->isConnected());
        // In memory "four" has already dropped out, while the file on disk still holds it under
        // Name4.
        QCOMPARE(d->RecentList(), (QStringList{"old", "one", "two", "three"}));
    }

    void recentListPopup()
    {
        writeIni("[DB_Prot]\nName1=first\nName2=a&b\nName3=\nName4=fourth\n");
        auto d = makeDialog(3);
        // The popup position is compared in screen coordinates, which are dependable only once the
        // window is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        // Only a press, without the release: the list opens as soon as the button goes down.
        QTest::mousePress(d->bBaseList, Qt::LeftButton);
        QTRY_VERIFY(d->pmBaseList->isVisible());
        // The top left corner of the menu touches the top right corner of the button.
        QCOMPARE(d->pmBaseList->pos(), d->bBaseList->mapToGlobal(d->bBaseList->rect().topRight()));
        // The raw name must arrive in the edit line, without any doubling of the ampersand that a
        // menu text may need.
        d->pmBaseList->actions().at(1)->trigger();
        QCOMPARE(d->DBConnString->text(), QStringLiteral("a&b"));
        d->pmBaseList->hide();
        // Index 3 lies behind the empty third slot, so this shows that an action still finds its
        // own name after a gap.
        d->pmBaseList->actions().at(3)->trigger();
        QCOMPARE(d->DBConnString->text(), QStringLiteral("fourth"));
    }

    void openFileButton()
    {
        const QString folder = QFileInfo(m_btzC->path()).absolutePath();
        auto d = makeDialog(1);
        // The named file does not exist; only its folder matters, as the place where the file
        // dialog should open.
        d->DBConnString->setText(folder + QStringLiteral("/whatever.fdb"));
        QString title;
        QString directory;
        DialogDriver driver;
        // Registered before the press, because the file dialog is modal and btnOpen's handler does
        // not return until it closes. The captured strings outlive the handler, so they can be
        // checked afterwards.
        driver.handleNext([&](QWidget *w) {
            auto *fd = qobject_cast<QFileDialog *>(w);
            // A window of another type is closed so that the press returns; title and directory
            // then stay empty and the comparisons below fail.
            if (!fd) {
                w->close();
                return;
            }
            title = fd->windowTitle();
            directory = fd->directory().absolutePath();
            // As the user does it: the name typed, the accept button pressed.
            auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            // These are the object names inside Qt's own file dialog. A native dialog has no such
            // children, and it is closed instead of leaving the test hanging.
            auto *box = fd->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            if (!name || !box) {
                fd->close();
                return;
            }
            // Only the bare name is typed, so the full path in the result must come from the
            // folder the dialog opened in.
            name->setText(QFileInfo(m_btzC->path()).fileName());
            box->button(QDialogButtonBox::Open)->click();
        });
        press(d->btnOpen);
        QCOMPARE(driver.count(), 1);
        QCOMPARE(title, QStringLiteral("Открыть существующий файл"));
        QCOMPARE(directory, folder);
        QCOMPARE(d->DBConnString->text(), m_btzC->path());
    }

    // The "Настройки" menu opens each dialog modally; it is gone when it returns.
    void settingsMenu_data()
    {
        // The three database dialogs share one caption, so the class name is what shows that a
        // menu item opened the right one.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("dialogClass");
        QTest::addColumn<QString>("caption");
        QTest::newRow("nSetDBBTZ") << "nSetDBBTZ"
                                   << "TfmSetDB_BTZConnect"
                                   << "Подключение к базе данных";
        QTest::newRow("nSetDBPers") << "nSetDBPers"
                                    << "TfmSetDB_PersConnect"
                                    << "Подключение к базе данных";
        QTest::newRow("nSetDBProt") << "nSetDBProt"
                                    << "TfmSetDB_ProtConnect"
                                    << "Подключение к базе данных";
        QTest::newRow("nSetLib") << "nSetLib"
                                 << "TfmSetLibraryConnect"
                                 << "Путь к библиотеке";
    }

    void settingsMenu()
    {
        QFETCH(QString, item);
        QFETCH(QString, dialogClass);
        QFETCH(QString, caption);
        auto *action = fmMain->findChild<QAction *>(item);
        QVERIFY(action);
        // Becomes null by itself when the dialog is destroyed, which is how the end of the test
        // sees that nothing was left behind.
        QPointer<QWidget> shown;
        DialogDriver driver;
        driver.handleNext([&shown](QWidget *w) {
            shown = w;
            auto *exit = w->findChild<QPushButton *>(QStringLiteral("btnExit"));
            // Without an exit button the window is closed directly, so that the menu command can
            // return.
            if (exit)
                exit->click();
            else
                w->close();
        });
        // Returns only after the modal dialog has been closed by the handler above.
        action->trigger();
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().className, dialogClass);
        QCOMPARE(driver.last().caption, caption);
        QVERIFY(!shown);
    }

    // --- the library dialog ---

    void libraryComponents()
    {
        // Set before the dialog is constructed, because the constructor copies it into the edit
        // line; the dialog is not even shown here.
        moduleState.LibraryKatalog = QStringLiteral("/lib/katalog.htm");
        TfmSetLibraryConnect d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Путь к библиотеке"));
        QCOMPARE(d.size(), QSize(530, 408));
        QCOMPARE(d.minimumSize(), d.maximumSize());
        QCOMPARE(d.KatalogString->text(), moduleState.LibraryKatalog);
        QCOMPARE(d.btnOpen->toolTip(), QStringLiteral("Выбрать файл на локальном компьютере"));
        QCOMPARE(d.btnTest->toolTip(), QStringLiteral("Проверить подключение к библиотеке"));
        QCOMPARE(d.btnExit->toolTip(), QStringLiteral("Закрыть окно"));
        QVERIFY(d.Memo1->isReadOnly());
        const QStringList lines = d.Memo1->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(3), QStringLiteral("   Кнопка 'Тест' проверяет вызов оглавления библиотеки и сохраняет его "
                                             "расположение для дальнейшего использования."));
        QCOMPARE(d.OpenDialog1->defaultSuffix(), QStringLiteral("htm"));
        QCOMPARE(d.OpenDialog1->nameFilters(), (QStringList{"HTML файлы (*.htm *.html)", "Все файлы (*)"}));
    }

    // A catalogue that is missing or that the viewer would refuse: said at once, nothing taken.
    void libraryRefusedCatalogue_data()
    {
        QTest::addColumn<QString>("katalog");
        QTest::addColumn<QString>("message");
        const QString missing = QStringLiteral("Файл оглавления библиотеки не найден");
        QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("нет.htm")) << missing;
        // The path exists but is a folder, and it gets the same message as a missing file.
        QTest::newRow("folder") << m_dir.path() << missing;
        QTest::newRow("empty") << "" << missing;

        const QString noise = m_dir.filePath(QStringLiteral("noise.htm"));
        QFile f(noise);
        if (f.open(QIODevice::WriteOnly)) {
            // A fixed seed gives the same bytes at each run. At 2 MB the file is below the 4 MB
            // limit, so it is refused for its contents and not for its size.
            QRandomGenerator random(49);
            QByteArray bytes(2 * 1024 * 1024, Qt::Uninitialized);
            for (char &b : bytes)
                b = char(random.bounded(256));
            f.write(bytes);
        }
        QTest::newRow("2 MB of random bytes")
            << noise << "Файл не является документом HTML и не может быть показан.\n" + QDir::toNativeSeparators(noise);
        const QString large = m_dir.filePath(QStringLiteral("large.htm"));
        QFile g(large);
        // One byte over the limit, made by resize() without writing any data. The excess is lost
        // in rounding, so the message still says 4.0, with the decimal sign of the current locale.
        if (g.open(QIODevice::WriteOnly))
            g.resize(MaxLibraryDocumentBytes + 1);
        QTest::newRow("too large") << large
                                   << "Документ слишком велик для показа: " + QLocale().toString(4.0, 'f', 1)
                                          + " МБ (допустимо не более 4 МБ).\n" + QDir::toNativeSeparators(large);
    }

    void libraryRefusedCatalogue()
    {
        QFETCH(QString, katalog);
        QFETCH(QString, message);
        // Recognizable old values, so that a partial takeover of the refused path would show.
        moduleState.LibraryKatalog = QStringLiteral("/old/katalog.htm");
        moduleState.LibraryDir = QStringLiteral("/old/");
        TfmSetLibraryConnect d;
        d.show();
        d.KatalogString->setText(katalog);
        DialogDriver driver;
        press(d.btnTest);
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().text, message);
        QCOMPARE(driver.last().caption, QStringLiteral("Ошибка"));
        QCOMPARE(driver.last().icon, QMessageBox::Critical);
        QCOMPARE(moduleState.LibraryKatalog, QStringLiteral("/old/katalog.htm"));
        QCOMPARE(moduleState.LibraryDir, QStringLiteral("/old/"));
        // init() removed the INI and this test writes none, so an existing file could only come
        // from the dialog.
        QVERIFY(!QFileInfo::exists(moduleState.IniFileName));
        QVERIFY(!fmViewLib);
    }

    void libraryGoodCatalogue()
    {
        LibraryFixture lib;
        const QString katalog = lib.file(QStringLiteral("katalog.htm"));
        moduleState.LibraryKatalog.clear();
        moduleState.LibraryDir.clear();
        // A foreign section, which has to be still there after the catalogue is saved.
        writeIni("[DB_BTZ]\nName=/x.fdb\n");
        // Created on the heap because the test deletes it itself, to watch what happens to the
        // viewer.
        auto *d = new TfmSetLibraryConnect;
        d->show();
        d->KatalogString->setText(katalog);
        DialogDriver driver;
        press(d->btnTest);

        // Success shows no message: the opened viewer is the answer.
        QCOMPARE(driver.count(), 0);
        QCOMPARE(moduleState.LibraryKatalog, katalog);
        // The folder is stored with its trailing slash.
        QCOMPARE(moduleState.LibraryDir, lib.library() + QLatin1Char('/'));
        QCOMPARE(iniValue(QStringLiteral("Library"), QStringLiteral("Katalog")), katalog);
        QCOMPARE(iniValue(QStringLiteral("DB_BTZ"), QStringLiteral("Name")), QStringLiteral("/x.fdb"));
        QVERIFY(fmViewLib);
        QVERIFY(fmViewLib->isVisible());
        // The dialog is the parent, so Qt deletes the viewer together with it.
        QCOMPARE(fmViewLib->parentWidget(), d);
        QCOMPARE(fmViewLib->HtmlViewer->currentFile(), katalog);
        QVERIFY(fmViewLib->HtmlViewer->toPlainText().contains(QStringLiteral("Каталог библиотеки")));

        // A second test reuses the viewer.
        QPointer<TfmViewLib> viewer = fmViewLib;
        press(d->btnTest);
        QCOMPARE(fmViewLib, viewer);

        delete d; // freed by the menu when it returns: the viewer goes with it
        QVERIFY(!fmViewLib);
    }

    void libraryIniInReadOnlyFolder()
    {
        LibraryFixture lib;
        const QString katalog = lib.file(QStringLiteral("katalog.htm"));
        const QString folder = m_dir.filePath(QStringLiteral("ro-lib"));
        QVERIFY(QDir().mkpath(folder));
        moduleState.IniFileName = folder + QStringLiteral("/velt.INI");
        const QByteArray ini = "[Library]\nKatalog=/old/k.htm\n";
        writeIni(ini);
        // Declared before the guard and the driver, so those two are destroyed first when the test
        // ends.
        TfmSetLibraryConnect d;
        d.show();
        d.KatalogString->setText(katalog);
        ReadOnlyFolder guard(folder);
        if (!guard.ok())
            QSKIP("This file system cannot make a folder read-only");
        DialogDriver driver;
        press(d.btnTest);
        // Only the write failure is reported; the viewer opens all the same, as the last check
        // shows.
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().text, WriteFailed);
        QCOMPARE(driver.last().caption, QStringLiteral("Внимание!"));
        QCOMPARE(driver.last().icon, QMessageBox::Critical);
        QCOMPARE(readAll(moduleState.IniFileName), ini);
        // What is already changed in memory stays changed.
        QCOMPARE(moduleState.LibraryKatalog, katalog);
        QVERIFY(fmViewLib);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include has to follow the
// class because Q_OBJECT is used in a .cpp file.
QTEST_MAIN(TestConnectDialogs)
#include "tst_connectdialogs.moc"
