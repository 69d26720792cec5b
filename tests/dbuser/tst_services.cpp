// The service manager's user management against the private server: lookup, add, password
// change, and the engine's codes of a refused login.
#include "FbServer.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Services.h"

#include <QTest>

#include <unistd.h>

using testsupport::FbServer;

// The service manager is used in short sessions: attach, one or more calls, detach. Logins are
// then tried over an ordinary database connection, so a password change is proved by its effect.
class TestServices : public QObject {
    Q_OBJECT

private:
    FbServer m_server;
    QString m_user;

    QString serverName() const { return QStringLiteral("127.0.0.1/%1").arg(m_server.port()); }
    // Sets the login without connecting, so refusedLogin() can put its own try block around
    // attach().
    void login(fb::Services &svc, const QString &password)
    {
        svc.setServerName(serverName());
        svc.setUser(QStringLiteral("SYSDBA"));
        svc.setPassword(password);
        svc.setRole(QStringLiteral("RDB$ADMIN"));
    }
    // Whether user logs in to a fresh database of the server with password.
    bool logsIn(const QString &user, const QString &password)
    {
        auto db = m_server.database(QStringLiteral("services_login.fdb"), user, password);
        try {
            db->connect();
            db->disconnect();
            return true;
        } catch (const fb::ServerError &e) {
            // Just the two login codes count as a refused password. Another error, such as a
            // missing database, is thrown on so that it cannot pass for a refusal.
            if (!e.hasCode(fb::codes::login) && !e.hasCode(fb::codes::login_error))
                throw;
            return false;
        }
    }

private slots:
    void initTestCase()
    {
        VELT_REQUIRE_FBSERVER(m_server);
        // Upper case matters: the lookup is later compared letter for letter with this name.
        m_user = QStringLiteral("SVCUSER%1").arg(::getpid());
        m_server.createDatabase(QStringLiteral("services_login.fdb"))->disconnect();
    }

    void lookupAddAndModify()
    {
        fb::Services svc;
        login(svc, m_server.sysdbaPassword());
        svc.attach();
        QVERIFY(!svc.displayUser(m_user).has_value());
        // A known account is looked up beside the missing one, so an empty answer is not simply
        // what each lookup gives.
        const std::optional<fb::UserEntry> velt = svc.displayUser(QStringLiteral("VELT"));
        QVERIFY(velt.has_value());
        QCOMPARE(velt->userName, QStringLiteral("VELT"));
        svc.detach();

        // The same object attaches again with the settings it already holds.
        svc.attach();
        svc.addUser(m_user, QStringLiteral("first-pw"));
        svc.detach();
        QVERIFY(logsIn(m_user, QStringLiteral("first-pw")));

        svc.attach();
        const std::optional<fb::UserEntry> added = svc.displayUser(m_user);
        QVERIFY(added.has_value());
        QCOMPARE(added->userName, m_user);
        QVERIFY(!added->admin);
        // A second add of the same name is the server's refusal, not a silent success.
        QVERIFY_THROWS_EXCEPTION(fb::ServerError, svc.addUser(m_user, QStringLiteral("other")));
        svc.detach();

        svc.attach();
        svc.modifyUserPassword(m_user, QStringLiteral("second-pw"));
        svc.detach();
        QVERIFY(logsIn(m_user, QStringLiteral("second-pw")));
        // The old password has to fail too; otherwise the change would have added a login, not
        // replaced one.
        QVERIFY(!logsIn(m_user, QStringLiteral("first-pw")));
    }

    void refusedLogin()
    {
        fb::Services svc;
        login(svc, QStringLiteral("not-the-password"));
        try {
            svc.attach();
            // Reached only if attach() did not throw.
            QFAIL("a wrong password attached");
        } catch (const fb::ServerError &e) {
            QVERIFY2(e.hasCode(fb::codes::login) || e.hasCode(fb::codes::login_error), qPrintable(e.message()));
            QVERIFY(!e.message().contains(QLatin1String("not-the-password")));
        }
        QVERIFY(!svc.isAttached());
    }

    // With no settings at all, both calls must fail with the client's own error type, not with a
    // server error.
    void callsNeedAnAttachmentAndAServer()
    {
        fb::Services svc;
        QVERIFY_THROWS_EXCEPTION(fb::ClientError, svc.displayUser(QStringLiteral("VELT")));
        QVERIFY_THROWS_EXCEPTION(fb::ClientError, svc.attach());
    }
};

QTEST_MAIN(TestServices)
#include "tst_services.moc"
