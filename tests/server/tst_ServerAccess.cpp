// Logins and rights as the server enforces them; the embedded engine accepts any password.
#include "FbServer.h"

#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <csignal>

#include <functional>
#include <memory>

// Runs against a private Firebird server and checks both what it refuses and the Russian text and
// caption the user gets for each refusal. The setup creates one base with a table the plain
// account may read and one it may not, then closes its own connection. The data-driven test opens
// that base once per row under various credentials, while the two loss tests break a working
// connection from outside and expect the next call to throw. The cleanup reconnects as the creator
// to drop the base.
class TestServerAccess : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void access_data();
    void access();
    void lostConnection();
    void lostServer();

private:
    testsupport::FbServer m_server;
    // Creator's handle to the shared base, null until createDatabase() returns. It stays
    // disconnected while the tests run and is reopened only to drop the base.
    std::unique_ptr<fb::Database> m_admin;
};

static const QString kFile = QStringLiteral("server_access.fdb");
// Cyrillic letters and guillemets make the read-back in access() a check of text encoding as well
// as of rights.
static const QString kTheme = QStringLiteral("Тема «Ввод»");

void TestServerAccess::initTestCase()
{
    VELT_REQUIRE_FBSERVER(m_server);
    try {
        m_admin = m_server.createDatabase(kFile);
        fb::Transaction tr(m_admin.get());
        fb::Query q(&tr);
        q.setSql(QStringLiteral("CREATE TABLE GRANTED_T (ID INTEGER NOT NULL, NAME VARCHAR(40))"));
        q.execute();
        q.setSql(QStringLiteral("CREATE TABLE CLOSED_T (ID INTEGER NOT NULL)"));
        q.execute();
        // Firebird makes a new table usable only once its DDL is committed, so the inserts below
        // have to come after this. The same transaction and query objects then carry on with the
        // next batch.
        tr.commit();
        q.setSql(QStringLiteral("INSERT INTO GRANTED_T (ID, NAME) VALUES (:ID, :NAME)"));
        q.setParam(QStringLiteral("ID"), 7);
        q.setParam(QStringLiteral("NAME"), kTheme);
        q.execute();
        // The row matters even though nobody should read it: if the right were not enforced,
        // access() would get past q.next() and fail on the comparison of the expected error with
        // 0.
        q.setSql(QStringLiteral("INSERT INTO CLOSED_T (ID) VALUES (1)"));
        q.execute();
        // Only GRANTED_T is opened to the account. The grant is DDL too and takes effect with the
        // commit below.
        q.setSql(QStringLiteral("GRANT SELECT ON GRANTED_T TO USER VELT"));
        q.execute();
        tr.commit();
        m_admin->disconnect();
    } catch (const fb::Error &e) {
        QFAIL(qPrintable(QStringLiteral("setting up the base on the server: ") + e.message()));
    }
}

void TestServerAccess::cleanupTestCase()
{
    // Null when the setup ended before the base was created, in which case there is nothing to
    // drop.
    if (!m_admin)
        return;
    m_admin->connect();
    m_admin->drop();
}

void TestServerAccess::access_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password"); // "*account*" stands for the account's real one
    QTest::addColumn<QString>("sql");
    // Also selects the branch in access(): 0 demands the row with ID 7, while any other value
    // demands a ServerError with that code.
    QTest::addColumn<qint64>("error"); // engine code expected, 0 for a row read
    QTest::addColumn<QString>("text"); // what the user reads of it
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("noServer"); // a port no server listens on, in place of the private server's

    const QString granted = QStringLiteral("SELECT ID, NAME FROM GRANTED_T");
    const QString closed = QStringLiteral("SELECT ID FROM CLOSED_T");
    const QString login =
        QStringLiteral("Сервер не принял имя пользователя или пароль. Обратитесь к администратору базы данных.");
    const QString attention = QStringLiteral("Внимание!");
    QTest::newRow("account reads granted table") << QStringLiteral("VELT") << QStringLiteral("*account*") << granted
                                                 << qint64(0) << QString() << QString() << false;
    QTest::newRow("account, wrong password") << QStringLiteral("VELT") << QStringLiteral("not-the-password") << granted
                                             << qint64(fb::codes::login) << login << attention << false;
    // "masterkey" is Firebird's traditional default password, so this row also requires that the
    // private server does not run with it.
    QTest::newRow("SYSDBA, wrong password") << QStringLiteral("SYSDBA") << QStringLiteral("masterkey") << granted
                                            << qint64(fb::codes::login) << login << attention << false;
    // The password is the account's real one, so the name alone is wrong, yet the text must be the
    // same as for a wrong password.
    QTest::newRow("unknown user") << QStringLiteral("NOBODY_HERE") << QStringLiteral("*account*") << granted
                                  << qint64(fb::codes::login) << login << attention << false;
    QTest::newRow("account, table without right")
        << QStringLiteral("VELT") << QStringLiteral("*account*") << closed << qint64(fb::codes::no_priv)
        << QStringLiteral("Нет прав доступа к таблице «CLOSED_T» (чтение).\nОбратитесь к Администратору БД.")
        << attention << false;
    // Valid credentials and a granted table leave the unreachable port as the only cause of
    // failure.
    QTest::newRow("server stopped")
        << QStringLiteral("VELT") << QStringLiteral("*account*") << granted << qint64(fb::codes::network_error)
        << QStringLiteral(
               "Сервер базы данных «127.0.0.1» не отвечает.\nПроверьте, что сервер запущен и доступен по сети.")
        << QStringLiteral("Ошибка сервера") << true;
}

void TestServerAccess::access()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, sql);
    QFETCH(qint64, error);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(bool, noServer);
    VELT_REQUIRE_FBSERVER(m_server);
    if (password == QLatin1String("*account*"))
        password = testsupport::FbServer::accountPassword();

    auto db = m_server.database(kFile, user, password);
    // Has to happen before connect(); the object keeps its user and password and only the target
    // changes.
    if (noServer)
        db->setConnectionString(testsupport::FbServer::silentConnectionString());
    try {
        db->connect();
        fb::Transaction tr(db.get());
        fb::Query q(&tr, sql);
        q.execute();
        QVERIFY(q.next());
        // Reaching this line means the server let the query through, so a row that expects an
        // error fails here, before its values are looked at.
        QCOMPARE(error, qint64(0));
        QCOMPARE(q.toInt(QStringLiteral("ID")), 7);
        QCOMPARE(q.toString(QStringLiteral("NAME")), kTheme);
        QVERIFY(!q.next());
    } catch (const fb::ServerError &e) {
        // A refusal of the one permitted read is reported with its code and message, which tells
        // more than a bare mismatch with 0.
        if (error == 0)
            QFAIL(qPrintable(QStringLiteral("unexpected %1: %2").arg(e.errorCode()).arg(e.message())));
        QCOMPARE(qint64(e.errorCode()), error);
        QVERIFY(e.hasCode(error));
        QCOMPARE(fb::userMessage(e), text);
        QCOMPARE(fb::userCaption(e), caption);
    }
}

// The server drops a connection (here: its administrator deletes the attachment); the next call
// of that connection tells the user so in plain words.
void TestServerAccess::lostConnection()
{
    VELT_REQUIRE_FBSERVER(m_server);
    auto victim =
        m_server.database(kFile, testsupport::FbServer::accountUser(), testsupport::FbServer::accountPassword());
    victim->connect();
    fb::Transaction tr(victim.get());
    fb::Query id(&tr, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
    id.execute();
    QVERIFY(id.next());
    // The server's own number for this connection, by which the administrator picks it out below.
    const qint64 attachment = id.value(0).toLongLong();
    id.close();
    // Ends the victim's transaction before the connection is cut, so the query in the try block
    // starts new work on the dead connection.
    tr.commit();

    // An ordinary user sees only their own attachments in the MON$ tables, so ending the account's
    // connection takes SYSDBA.
    auto admin = m_server.database(kFile, QStringLiteral("SYSDBA"), m_server.sysdbaPassword());
    admin->connect();
    fb::Transaction adminTr(admin.get());
    fb::Query kill(&adminTr, QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID"));
    kill.setParam(QStringLiteral("ID"), attachment);
    kill.execute();
    // Exactly one row proves that the victim was found; with 0 the connection would still be alive
    // and the rest would test nothing.
    QCOMPARE(kill.rowsAffected(), qint64(1));
    adminTr.commit();
    admin->disconnect();

    try {
        fb::Query q(&tr, QStringLiteral("SELECT ID FROM GRANTED_T"));
        q.execute();
        q.next();
        QFAIL("the dropped connection still answered");
    } catch (const fb::ServerError &e) {
        const QString text = fb::userMessage(e);
        // The engine's "Error reading data from the connection." does not follow the Russian words.
        QCOMPARE(text, QStringLiteral("Потеряна связь с сервером базы данных. Подключитесь заново."));
        QCOMPARE(fb::userCaption(e), QStringLiteral("Ошибка сервера"));
    }
}

// The server process itself dies: a second private server of this test alone, so the others
// running in parallel keep theirs.
void TestServerAccess::lostServer()
{
    VELT_REQUIRE_FBSERVER(m_server);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = qEnvironmentVariable("VELT_SOURCE_DIR") + QStringLiteral("/tests/support/fbserver.sh");
    // Runs the script with a command and the directory of the second server. It returns true only
    // if the script ends by itself within 60 seconds with exit code 0.
    auto control = [&](const QString &command) {
        QProcess p;
        p.start(QStringLiteral("bash"), {script, command, dir.path()});
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    QVERIFY2(control(QStringLiteral("start")), "the second server did not start");
    // Stops the server on every way out, including a failed check that returns early. It is
    // declared after dir and script, which the lambda captures by reference, and before the
    // database objects, so those are destroyed first, then the server is stopped, and only then is
    // the directory removed.
    struct Stop {
        std::function<bool(const QString &)> control;
        ~Stop() { control(QStringLiteral("stop")); }
    } stop{control};

    testsupport::FbServer second(dir.path());
    QVERIFY2(second.available(), qPrintable(second.problem()));
    std::unique_ptr<fb::Database> db = second.createDatabase(QStringLiteral("lost.fdb"));
    fb::Transaction tr(db.get());
    fb::Query q(&tr, QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    q.execute();
    QVERIFY(q.next());
    // Closes the cursor but leaves the transaction open, so the same query can be executed again
    // after the kill.
    q.close();

    QFile info(dir.filePath(QStringLiteral("info")));
    QVERIFY(info.open(QIODevice::ReadOnly));
    qint64 pid = 0;
    // Takes the process number from the line that starts with "pid=": "pid=4711" gives 4711. A
    // missing line or text that is not a number leaves 0.
    for (const QByteArray &line : info.readAll().split('\n'))
        if (line.startsWith("pid="))
            pid = line.mid(4).toLongLong();
    // Guards the kill as well as the parsing, since kill() with 0 would signal the test's own
    // process group.
    QVERIFY(pid > 0);
    // SIGKILL cannot be caught, so the server gets no chance to close its connections in an
    // orderly way.
    QVERIFY(::kill(static_cast<pid_t>(pid), SIGKILL) == 0);
    // The signal is delivered asynchronously, so wait up to 10 seconds for the process to go. A
    // dead process that is not yet reaped still has its /proc entry, but its exe link no longer
    // resolves, and that counts as gone too.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(QStringLiteral("/proc/%1/exe").arg(pid))
                                 || QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).isEmpty(),
                             10000);

    try {
        q.execute();
        q.next();
        QFAIL("the killed server still answered");
    } catch (const fb::ServerError &e) {
        // The loss may show up while sending the request or while waiting for the answer, so
        // either code is accepted; the user's text must be the same for both.
        QVERIFY2(e.hasCode(fb::codes::net_read_err) || e.hasCode(fb::codes::net_write_err), qPrintable(e.message()));
        QCOMPARE(fb::userMessage(e), QStringLiteral("Потеряна связь с сервером базы данных. Подключитесь заново."));
    }
}

// Needs no display, as the main function it generates sets up only a core application. The moc
// output is included below because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestServerAccess)
#include "tst_ServerAccess.moc"
