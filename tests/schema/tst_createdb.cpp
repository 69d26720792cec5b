// The velt-createdb command: new bases on the command line, never over an existing file.

#include "Embedded.h"
#include "TempBase.h"

#include "fb/Query.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the velt-createdb program as a child process with various argument lists and checks its
// exit code, its output and what it leaves on disk. A base that was created is opened again over a
// separate connection and its Sys table read, while a refused call must leave the folder empty or
// the old file untouched. The children inherit the environment that initTestCase() prepares, so it
// has to be set before the first run.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The result keeps exit code -1 when the program did not start, ran past 120 seconds or crashed.
// The tables expect 0, 1 or 2, so none of these cases can pass for an answer of the command.
Run createdb(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(VELT_CREATEDB_PATH), args);
    Run r;
    // After a timeout p is destroyed on return, which kills the child, so it does not outlive the
    // test.
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QString sysContent(const QString &path, const QString &param)
{
    testsupport::BaseConnection c;
    c.db.setConnectionString(path);
    c.db.setUser(QStringLiteral("VELT"));
    c.db.connect();
    fb::Query q(&c.tr, QStringLiteral("select Content from Sys where Param = :P"));
    q.setParam(QStringLiteral("P"), param);
    q.execute();
    return q.next() ? q.toString(QStringLiteral("Content")) : QStringLiteral("<none>");
}

} // namespace

class TestCreateDb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void creates_data();
    void creates();
    void refuses_data();
    void refuses();
    void passwordStaysHidden();

private:
    QTemporaryDir m_config;
};

void TestCreateDb::initTestCase()
{
    testsupport::useEmbeddedFirebird(); // the command inherits the private lock folder
    QVERIFY(m_config.isValid());
    // The command looks for its settings below this folder, so a file in the home of whoever runs
    // the tests has no say; passwordStaysHidden() puts its own file here.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    qunsetenv("VELT_DB_USER");
    qunsetenv("VELT_DB_PASSWORD");
}

void TestCreateDb::creates_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("dbType");
    QTest::addColumn<QString>("curLevel");

    QTest::newRow("test tasks") << QStringList{"btz"} << "BTZ"
                                << "1";
    QTest::newRow("test tasks at level 4") << QStringList{"btz", "--level", "4"} << "BTZ"
                                           << "4";
    QTest::newRow("level before the kind") << QStringList{"--level", "2", "BTZ"} << "BTZ"
                                           << "2";
    QTest::newRow("staff") << QStringList{"person"} << "Person"
                           << "<none>";
    QTest::newRow("protocols") << QStringList{"prot"} << "Prot"
                               << "<none>";
}

void TestCreateDb::creates()
{
    QFETCH(QStringList, args);
    QFETCH(QString, dbType);
    QFETCH(QString, curLevel);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.fdb"));
    // The path is appended last, so {"btz", "--level", "4"} also shows that an option may stand
    // between the kind and the path.
    const Run r = createdb(args << path);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(sysContent(path, QStringLiteral("DBType")), dbType);
    QCOMPARE(sysContent(path, QStringLiteral("VersionDB")), QStringLiteral("3.0.1.3"));
    QCOMPARE(sysContent(path, QStringLiteral("CurLevel")), curLevel);
}

// Exit code 2 goes with arguments that make no valid request, 1 with a valid request that the disk
// does not allow.
void TestCreateDb::refuses_data()
{
    QTest::addColumn<QStringList>("args"); // "@" stands for the target path
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("existing file") << QStringList{"btz", "@"} << true << 1;
    QTest::newRow("unknown kind") << QStringList{"tasks", "@"} << false << 2;
    QTest::newRow("no path") << QStringList{"btz"} << false << 2;
    QTest::newRow("level not a number") << QStringList{"btz", "@", "--level", "x"} << false << 2;
    QTest::newRow("level of a staff base") << QStringList{"person", "@", "--level", "2"} << false << 2;
    // The "@" is replaced inside the longer argument too: the target becomes base.fdb/sub/new.fdb,
    // whose folder does not exist.
    QTest::newRow("missing folder") << QStringList{"prot", "@/sub/new.fdb"} << false << 1;
}

void TestCreateDb::refuses()
{
    QFETCH(QStringList, args);
    QFETCH(bool, existing);
    QFETCH(int, exitCode);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("base.fdb"));
    if (existing) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old content");
    }
    for (QString &a : args)
        a.replace(QLatin1Char('@'), path);
    const Run r = createdb(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY(!r.err.isEmpty());
    if (existing) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old content"));
    } else {
        QVERIFY(!QFileInfo::exists(path));
        // Listing the whole folder also catches a leftover under another name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }
}

// A settings file others may read is reported, and the password in it is shown nowhere.
void TestCreateDb::passwordStaysHidden()
{
    QDir(m_config.path()).mkpath(QStringLiteral("velt"));
    const QString settings = m_config.filePath(QStringLiteral("velt/dbaccount.ini"));
    QFile f(settings);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Account]\nDbUserName=VELT\nDbPassword=Hidden-7311\n");
    f.close();
    // The file gets mode 0604, so reading by others is the one thing wrong with it.
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));

    QTemporaryDir dir;
    const Run r = createdb({QStringLiteral("person"), dir.filePath(QStringLiteral("p.fdb"))});
    // An ignored settings file is only reported: the base is still created.
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.contains(settings.toUtf8()));
    QVERIFY(!r.err.contains("Hidden-7311"));
    QVERIFY(!r.out.contains("Hidden-7311"));
    QFile::remove(settings);
}

QTEST_GUILESS_MAIN(TestCreateDb)
#include "tst_createdb.moc"
