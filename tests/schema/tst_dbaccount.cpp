// Where the database account comes from, and that its file stays private.

#include "common/account/DbAccount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks which user name and password DbAccount::load() settles on, given environment variables, a
// settings file and built-in defaults, and how save() writes that file. Before each test or data
// row init() makes an empty configuration folder and clears the account variables, so path() and
// the code under test mean the same file; cleanup() removes the folder. Tests then write a file
// with a chosen mode, owner or kind, call load() or save(), and compare the values and the error
// text. A file that is refused never stops load(): its values are passed over and fileError() says
// why.
const QString kFile = QStringLiteral("velt/dbaccount.ini");

// Uses lstat(), so a symbolic link is described itself and not its target. The mask drops the file
// type: a regular file with st_mode 0100600 gives 0600. A missing file gives 0, which equals none
// of the modes expected here.
mode_t modeOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// A failed check in here returns from this helper only: the test is marked as failed, but its
// caller goes on.
void writeFile(const QString &path, const QByteArray &content, mode_t mode)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    // The mode of a newly created file depends on the umask, so it is set explicitly once the
    // content is written.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

} // namespace

class TestDbAccount : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sources_data();
    void sources();
    void linkOrFolderIsIgnored_data();
    void linkOrFolderIsIgnored();
    void ownerAndHardLinks_data();
    void ownerAndHardLinks();
    void defaultPath();
    void saveWritesPrivateFile();
    void saveReplacesReadableFile();
    void saveRefusesLineBreaks();
    void saveKeepsSysdbaDefault_data();
    void saveKeepsSysdbaDefault();

private:
    // Created in init() and deleted in cleanup(), so path() may be called only between the two.
    QTemporaryDir *m_home = nullptr;
    QString path() const { return QDir(m_home->path()).filePath(kFile); }
};

void TestDbAccount::init()
{
    m_home = new QTemporaryDir;
    QVERIFY(m_home->isValid());
    qputenv("XDG_CONFIG_HOME", m_home->path().toLocal8Bit());
    // sources() sets these variables for some rows, and they would last into the next row of the
    // same process.
    qunsetenv("VELT_DB_USER");
    qunsetenv("VELT_DB_PASSWORD");
}

void TestDbAccount::cleanup()
{
    // Deleting the QTemporaryDir also removes the folder with everything a test put in it.
    delete m_home;
    m_home = nullptr;
}

// User and password are each looked up on their own: the environment first, then the file, then
// the default. The error column tells whether the file was refused, even where the environment
// makes it unnecessary.
void TestDbAccount::sources_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("envUser");
    QTest::addColumn<QString>("envPassword");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("error");

    // The password holds a "=" and a space: only the first "=" of the line separates key and
    // value, and the rest is kept whole.
    const QByteArray file = "[Account]\nDbUserName=ALICE\nDbPassword=p=ss word\n";
    QTest::newRow("defaults") << QByteArray() << 0 << QString() << QString() << "VELT"
                              << "Velt3013" << false;
    QTest::newRow("private file") << file << 0600 << QString() << QString() << "ALICE"
                                  << "p=ss word" << false;
    QTest::newRow("owner read only") << file << 0400 << QString() << QString() << "ALICE"
                                     << "p=ss word" << false;
    // One permission bit for group or others is enough to have the file refused: 0640, 0604 and
    // 0602 fail, 0600 and 0400 pass.
    QTest::newRow("group may read") << file << 0640 << QString() << QString() << "VELT"
                                    << "Velt3013" << true;
    QTest::newRow("others may read") << file << 0604 << QString() << QString() << "VELT"
                                     << "Velt3013" << true;
    QTest::newRow("others may write") << file << 0602 << QString() << QString() << "VELT"
                                      << "Velt3013" << true;
    QTest::newRow("environment wins") << file << 0600 << "BOB"
                                      << "secret"
                                      << "BOB"
                                      << "secret" << false;
    // The two sources mix here: BOB comes from the environment, the password from the file.
    QTest::newRow("environment user only") << file << 0600 << "BOB" << QString() << "BOB"
                                           << "p=ss word" << false;
    // The refused file gives nothing at all: the user is the default VELT, not the file's ALICE,
    // though the password came from the environment.
    QTest::newRow("environment over an ignored file") << file << 0644 << QString() << "secret"
                                                      << "VELT"
                                                      << "secret" << true;
    QTest::newRow("both from the environment over an ignored file") << file << 0644 << "BOB"
                                                                    << "secret"
                                                                    << "BOB"
                                                                    << "secret" << true;
    // A private file without an [Account] section is no error; it just supplies no values.
    QTest::newRow("other section") << QByteArray("[Other]\nDbUserName=ALICE\n") << 0600 << QString() << QString()
                                   << "VELT"
                                   << "Velt3013" << false;
    QTest::newRow("keys in any case, CRLF lines")
        << QByteArray("; account\r\n[account]\r\ndbusername=ALICE\r\nDBPASSWORD=x\r\n") << 0600 << QString()
        << QString() << "ALICE"
        << "x" << false;
    // A key with an empty value counts as not given, so no empty user name or password comes out
    // of load().
    QTest::newRow("empty values fall back")
        << QByteArray("[Account]\nDbUserName=\nDbPassword=\n") << 0600 << QString() << QString() << "VELT"
        << "Velt3013" << false;
}

void TestDbAccount::sources()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(QString, envUser);
    QFETCH(QString, envPassword);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, error);

    // Without content no file is written, and the mode column has no effect.
    if (!content.isEmpty())
        writeFile(path(), content, mode_t(mode));
    // An empty column leaves the variable unset, which is not the same as setting it to an empty
    // string.
    if (!envUser.isEmpty())
        qputenv("VELT_DB_USER", envUser.toUtf8());
    if (!envPassword.isEmpty())
        qputenv("VELT_DB_PASSWORD", envPassword.toUtf8());

    const DbAccount a = DbAccount::load();
    QCOMPARE(a.userName(), user);
    QCOMPARE(a.password(), password);
    QCOMPARE(!a.fileError().isEmpty(), error);
    // A failed connection names the ignored file only where it was to give a value.
    QCOMPARE(a.ignoredFileNote(), envUser.isEmpty() || envPassword.isEmpty() ? a.fileError() : QString());
    if (error) {
        QVERIFY(a.fileError().contains(path()));
        // The message must name the path but quote nothing of the content, since it may be
        // displayed or logged.
        QVERIFY(!a.fileError().contains(QLatin1String("p=ss")));
    }
}

void TestDbAccount::linkOrFolderIsIgnored_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("link to a private file") << "link"
                                            << "это символическая ссылка";
    QTest::newRow("folder") << "folder"
                            << "это папка, а не файл";
    QTest::newRow("FIFO") << "fifo"
                          << "это канал (FIFO), а не обычный файл";
    QTest::newRow("too large") << "large"
                               << "он слишком велик (больше 64 КБ)";
}

// Read only when a regular file within its bound: nothing waits on a pipe or reads on without end.
void TestDbAccount::linkOrFolderIsIgnored()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString target = QDir(m_home->path()).filePath(QStringLiteral("real.ini"));
    QDir().mkpath(QFileInfo(path()).absolutePath());
    const QByteArray name = QFile::encodeName(path());
    if (kind == QLatin1String("link")) {
        // The target is private and belongs to the running user, so the link itself is the only
        // ground for refusal.
        writeFile(target, "[Account]\nDbUserName=ALICE\n", 0600);
        QVERIFY(QFile::link(target, path()));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path()));
    } else if (kind == QLatin1String("fifo")) {
        // Nobody writes to this FIFO, so a plain blocking open for reading would hang the test
        // here.
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else {
        writeFile(path(), "[Account]\nDbUserName=ALICE\n", 0600);
        // Growing the file to 65537 bytes, one over 64 KB, fills it up with zero bytes. The valid
        // section still stands at its start, so reading only the first part and accepting it would
        // show up as ALICE.
        QCOMPARE(::truncate(name.constData(), 64 * 1024 + 1), 0);
    }
    const DbAccount a = DbAccount::load();
    QCOMPARE(a.userName(), QStringLiteral("VELT"));
    QCOMPARE(a.fileError(), QStringLiteral("Файл учётной записи БД %1 не используется: %2").arg(path(), reason));
}

void TestDbAccount::ownerAndHardLinks_data()
{
    QTest::addColumn<bool>("otherOwner"); // the file belongs to another user (needs root)
    QTest::addColumn<bool>("hardLink");   // the settings path is a second name of a file elsewhere
    QTest::addColumn<bool>("used");
    QTest::newRow("own private file") << false << false << true;
    QTest::newRow("file of another user") << true << false << false;
    QTest::newRow("hard link to another user's private file") << true << true << false;
    QTest::newRow("hard link to an own private file") << false << true << false;
}

// Only the running user's own file with one name is used: root may read anyone's 0600 file,
// and a hard link is a private file under a name the user chose.
void TestDbAccount::ownerAndHardLinks()
{
    QFETCH(bool, otherOwner);
    QFETCH(bool, hardLink);
    QFETCH(bool, used);
    // Only root may give a file away, so these rows are skipped for an ordinary user.
    if (otherOwner && ::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    // With a hard link the content is first written elsewhere and the settings path becomes its
    // second name below; otherwise the settings file is written directly.
    const QString target = hardLink ? QDir(m_home->path()).filePath(QStringLiteral("elsewhere.ini")) : path();
    writeFile(target, "[Account]\nDbUserName=ALICE\nDbPassword=secret\n", 0600);
    // Owner and mode belong to the file, not to a name, so the link made below shows the same
    // ones.
    if (otherOwner)
        QCOMPARE(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
    if (hardLink) {
        // writeFile() made only the folder of elsewhere.ini, and link() does not create the one
        // for the settings path.
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(path()).constData()), 0);
    }

    const DbAccount a = DbAccount::load();
    QCOMPARE(a.userName(), used ? QStringLiteral("ALICE") : QStringLiteral("VELT"));
    QCOMPARE(a.password(), used ? QStringLiteral("secret") : QStringLiteral("Velt3013"));
    QCOMPARE(a.fileError().isEmpty(), used);
    QVERIFY(!a.fileError().contains(QLatin1String("secret")));
}

// Compares path strings only: nothing is loaded or saved while the variable points away from the
// temporary folder.
void TestDbAccount::defaultPath()
{
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(DbAccount::settingsFilePath(), QDir::homePath() + QStringLiteral("/.config/velt/dbaccount.ini"));
    qputenv("XDG_CONFIG_HOME", "relative/dir"); // not absolute: to be ignored
    QCOMPARE(DbAccount::settingsFilePath(), QDir::homePath() + QStringLiteral("/.config/velt/dbaccount.ini"));
    qputenv("XDG_CONFIG_HOME", m_home->path().toLocal8Bit());
    QCOMPARE(DbAccount::settingsFilePath(), path());
}

void TestDbAccount::saveWritesPrivateFile()
{
    // The umask holds for the whole process, so the old one is put back right after save(), before
    // a failing check can leave the function.
    const mode_t old = ::umask(0); // even a permissive umask gives a private file
    QString error;
    const bool ok = DbAccount::save(QStringLiteral("ALICE"), QStringLiteral("Пароль=1"), &error);
    ::umask(old);
    QVERIFY2(ok, qPrintable(error));

    QCOMPARE(modeOf(path()), mode_t(0600));
    QCOMPARE(modeOf(QFileInfo(path()).absolutePath()), mode_t(0700));
    // Hidden files are listed as well, so a temporary file left behind by save() would be noticed.
    QCOMPARE(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"dbaccount.ini"});
    const DbAccount a = DbAccount::load();
    QVERIFY(a.fileError().isEmpty());
    QCOMPARE(a.userName(), QStringLiteral("ALICE"));
    // The saved password has Cyrillic letters and a "=", so this covers both the encoding and the
    // splitting of the line on the way back.
    QCOMPARE(a.password(), QStringLiteral("Пароль=1"));
}

void TestDbAccount::saveReplacesReadableFile()
{
    writeFile(path(), "[Account]\nDbUserName=OLD\n", 0644);
    // Makes sure of the starting point: the 0644 file is refused before save() replaces it.
    QVERIFY(!DbAccount::load().fileError().isEmpty());
    QVERIFY(DbAccount::save(QStringLiteral("NEW"), QStringLiteral("pw")));
    // The new file does not take over the mode of the one it replaces.
    QCOMPARE(modeOf(path()), mode_t(0600));
    QCOMPARE(DbAccount::load().userName(), QStringLiteral("NEW"));
}

void TestDbAccount::saveRefusesLineBreaks()
{
    QString error;
    // Written as it stands, this password would add lines of its own to the file, among them a
    // second DbUserName. save() refuses the value as a whole, and no file appears.
    QVERIFY(!DbAccount::save(QStringLiteral("ALICE"), QStringLiteral("pw\n[Account]\nDbUserName=EVE"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(path()));
}

void TestDbAccount::saveKeepsSysdbaDefault_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("after");
    QTest::newRow("private file") << 0600 << "Adm-1";
    // Others could have written it: its value is not carried into the private file.
    QTest::newRow("file others may read") << 0644 << "plumtrove";
}

void TestDbAccount::saveKeepsSysdbaDefault()
{
    QFETCH(int, mode);
    QFETCH(QString, after);
    writeFile(path(), "[Account]\nDbUserName=OLD\nDefaultSysdbaPassword=Adm-1\n", mode_t(mode));
    // save() is given only user and password, so Adm-1 can reach the new file only if save() takes
    // it over from the old one.
    QVERIFY(DbAccount::save(QStringLiteral("NEW"), QStringLiteral("pw")));
    const DbAccount a = DbAccount::load();
    QCOMPARE(a.userName(), QStringLiteral("NEW"));
    QCOMPARE(a.defaultSysdbaPassword(), after);
}

QTEST_GUILESS_MAIN(TestDbAccount)
#include "tst_dbaccount.moc"
