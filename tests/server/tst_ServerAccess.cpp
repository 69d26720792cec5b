// Logins and rights as the server enforces them; the embedded engine accepts any password.
#include "FbServer.h"

#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QtTest/QtTest>

#include <memory>

class TestServerAccess : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void access_data();
    void access();

private:
    testsupport::FbServer m_server;
    std::unique_ptr<fb::Database> m_admin;
};

static const QString kFile = QStringLiteral("server_access.fdb");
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
        tr.commit();
        q.setSql(QStringLiteral("INSERT INTO GRANTED_T (ID, NAME) VALUES (:ID, :NAME)"));
        q.setParam(QStringLiteral("ID"), 7);
        q.setParam(QStringLiteral("NAME"), kTheme);
        q.execute();
        q.setSql(QStringLiteral("INSERT INTO CLOSED_T (ID) VALUES (1)"));
        q.execute();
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
    QTest::addColumn<qint64>("error");     // engine code expected, 0 for a row read

    const QString granted = QStringLiteral("SELECT ID, NAME FROM GRANTED_T");
    const QString closed = QStringLiteral("SELECT ID FROM CLOSED_T");
    QTest::newRow("account reads granted table")
        << QStringLiteral("VELT") << QStringLiteral("*account*") << granted << qint64(0);
    QTest::newRow("account, wrong password")
        << QStringLiteral("VELT") << QStringLiteral("not-the-password") << granted << qint64(fb::codes::login);
    QTest::newRow("SYSDBA, wrong password")
        << QStringLiteral("SYSDBA") << QStringLiteral("masterkey") << granted << qint64(fb::codes::login);
    QTest::newRow("unknown user")
        << QStringLiteral("NOBODY_HERE") << QStringLiteral("*account*") << granted << qint64(fb::codes::login);
    QTest::newRow("account, table without right")
        << QStringLiteral("VELT") << QStringLiteral("*account*") << closed << qint64(fb::codes::no_priv);
}

void TestServerAccess::access()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, sql);
    QFETCH(qint64, error);
    if (password == QLatin1String("*account*"))
        password = testsupport::FbServer::accountPassword();

    auto db = m_server.database(kFile, user, password);
    try {
        db->connect();
        fb::Transaction tr(db.get());
        fb::Query q(&tr, sql);
        q.execute();
        QVERIFY(q.next());
        QCOMPARE(error, qint64(0));
        QCOMPARE(q.toInt(QStringLiteral("ID")), 7);
        QCOMPARE(q.toString(QStringLiteral("NAME")), kTheme);
        QVERIFY(!q.next());
    } catch (const fb::ServerError &e) {
        if (error == 0)
            QFAIL(qPrintable(QStringLiteral("unexpected %1: %2").arg(e.errorCode()).arg(e.message())));
        QCOMPARE(qint64(e.errorCode()), error);
        QVERIFY(e.hasCode(error));
    }
}

QTEST_GUILESS_MAIN(TestServerAccess)
#include "tst_ServerAccess.moc"
