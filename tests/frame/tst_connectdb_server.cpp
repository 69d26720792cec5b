// The connection routine against the private server: the login message for a wrong password,
// while a base connected before stays connected.
#include "DialogDriver.h"
#include "FbServer.h"
#include "MainFixture.h"
#include "TempBase.h"
#include "common/DbCreator.h"
#include "fb/Database.h"
#include "fb/Errors.h"

#include <QtTest>

#include <memory>
#include <unistd.h>

using testsupport::DialogDriver;
using testsupport::FbServer;
using testsupport::TempBase;

class TestConnectDBServer : public QObject {
    Q_OBJECT

private:
    MainFixture m_fx;
    FbServer m_server;
    QString m_file;
    QByteArray m_savedPassword;
    bool m_hadPassword = false;

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.setUp());
        VELT_REQUIRE_FBSERVER(m_server);
        m_file = QStringLiteral("content_staff_%1.fdb").arg(::getpid());
        QFile::remove(m_server.databaseDir() + QLatin1Char('/') + m_file);
        try {
            createBase(DbKind::Person, m_server.connectionString(m_file), QStringLiteral("SYSDBA"),
                       m_server.sysdbaPassword());
        } catch (const fb::Error &e) {
            QFAIL(qPrintable(QStringLiteral("creating the staff base on the server: ") + e.message()));
        }
        m_hadPassword = qEnvironmentVariableIsSet("VELT_DB_PASSWORD");
        m_savedPassword = qgetenv("VELT_DB_PASSWORD");
    }

    void cleanupTestCase()
    {
        if (!m_file.isEmpty() && m_server.available())
            QFile::remove(m_server.databaseDir() + QLatin1Char('/') + m_file);
    }

    void init() { m_fx.create(); }

    void cleanup()
    {
        m_fx.destroy();
        if (m_hadPassword)
            qputenv("VELT_DB_PASSWORD", m_savedPassword);
        else
            qunsetenv("VELT_DB_PASSWORD");
    }

    void login_data()
    {
        QTest::addColumn<bool>("wrongPassword");
        QTest::newRow("the account's password") << false;
        QTest::newRow("a wrong password") << true;
    }

    void login()
    {
        QFETCH(bool, wrongPassword);
        // The test-task base, embedded, is connected first and must not suffer.
        TempBase btz(DbKind::BTZ, 1);
        dm->DB_BTZ->setConnectionString(btz.path());
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));

        qputenv("VELT_DB_PASSWORD", wrongPassword ? QByteArray("not-the-password")
                                                  : FbServer::accountPassword().toUtf8());
        dm->DB_Person->setConnectionString(m_server.connectionString(m_file));
        DialogDriver driver;
        QCOMPARE(fmMain->ConnectDB(DbKind::Person), !wrongPassword);
        QCOMPARE(dm->DB_Person->isConnected(), !wrongPassword);
        QVERIFY(dm->DB_BTZ->isConnected());
        if (!wrongPassword) {
            QCOMPARE(driver.count(), 0);
            return;
        }
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().caption, QStringLiteral("Внимание!"));
        QCOMPARE(driver.last().icon, QMessageBox::Information);
        QCOMPARE(driver.last().buttons, QStringList{"Ok"});
        QCOMPARE(driver.last().text, QStringLiteral("Не зарегистрирован пользователь \"VELT\" или неверный пароль.\n"
                                                    "Обратитесь к Администратору БД.\nКод ошибки: 335544472"));
    }
};

QTEST_MAIN(TestConnectDBServer)
#include "tst_connectdb_server.moc"
