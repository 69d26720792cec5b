// The administration program's ConnectDB against the private server: a wrong password for the
// staff base disconnects that base only.
#include "AdminFixture.h"
#include "FbServer.h"
#include "TempBase.h"
#include "common/dbcreate/DbCreator.h"
#include "fb/Database.h"
#include "fb/Errors.h"

#include <unistd.h>

using testsupport::DialogDriver;
using testsupport::FbServer;
using testsupport::TempBase;

// Connects the administration program to a local BTZ base and to a staff base on the test server,
// then repeats the staff connection with a wrong password. The staff base is created once, under a
// name carrying the process id, and removed at the end. The password travels through the
// VELT_DB_PASSWORD environment variable, so the two staff attempts differ in nothing else.
class TestAdminServer : public QObject {
    Q_OBJECT

private:
    AdminFixture m_fx;
    FbServer m_server;
    QString m_file;

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.setUp());
        VELT_REQUIRE_FBSERVER(m_server);
        m_file = QStringLiteral("admin_staff_%1.fdb").arg(::getpid());
        QFile::remove(m_server.databaseDir() + QLatin1Char('/') + m_file);
        try {
            createBase(DbKind::Person, m_server.connectionString(m_file), QStringLiteral("SYSDBA"),
                       m_server.sysdbaPassword());
        } catch (const fb::Error &e) {
            QFAIL(qPrintable(QStringLiteral("creating the staff base on the server: ") + e.message()));
        }
    }

    void cleanupTestCase()
    {
        // The name stays empty when setup ends before choosing one, and then there is nothing to
        // remove.
        if (!m_file.isEmpty() && m_server.available())
            QFile::remove(m_server.databaseDir() + QLatin1Char('/') + m_file);
    }

    void wrongStaffPassword()
    {
        m_fx.create();
        TempBase btz(DbKind::BTZ, 2);
        dm->DB_BTZ->setConnectionString(btz.path());
        dm->DB_Person->setConnectionString(m_server.connectionString(m_file));
        qputenv("VELT_DB_PASSWORD", FbServer::accountPassword().toUtf8());
        DialogDriver driver;
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        QVERIFY(fmMain->ConnectDB(DbKind::Person));

        // DB_Person is still connected from the call above, so the refused attempt has an open
        // connection to lose.
        qputenv("VELT_DB_PASSWORD", "not-the-password");
        QVERIFY(!fmMain->ConnectDB(DbKind::Person));
        qunsetenv("VELT_DB_PASSWORD");
        QVERIFY(!dm->DB_Person->isConnected());
        QVERIFY(dm->DB_BTZ->isConnected());
        // A count of one also proves that the two successful connections showed no dialog.
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().caption, QStringLiteral("Внимание!"));
        QVERIFY(driver.last().text.startsWith(
            QStringLiteral("Не зарегистрирован пользователь \"VELT\" или неверный пароль.")));
        m_fx.destroy();
    }
};

QTEST_MAIN(TestAdminServer)
#include "tst_admin_server.moc"
