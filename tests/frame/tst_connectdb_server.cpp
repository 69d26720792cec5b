// The connection routine against the private server: the login message for a wrong password,
// while a base connected before stays connected, the line it gains when the account file
// that held the right password was not used, and a server that does not answer.
#include "DialogDriver.h"
#include "FbServer.h"
#include "MainFixture.h"
#include "TempBase.h"
#include "common/dbcreate/DbCreator.h"
#include "fb/Database.h"
#include "fb/Errors.h"

#include <QTest>

#include <QDir>

#include <cerrno>
#include <cstring>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::DialogDriver;
using testsupport::FbServer;
using testsupport::TempBase;

// Connects real bases through fmMain->ConnectDB and checks three things after each attempt: the
// return value or connection state, the number of dialogs DialogDriver saw, and their exact
// wording. One staff base is created on the server up front and shared by the login and account
// file cases, while init and cleanup build and destroy the forms around each data row. Those cases
// steer the login through process-wide environment variables and a file in the configuration
// directory, so both must be put back between rows or one row's account would decide the next
// row's result.
class TestConnectDBServer : public QObject {
    Q_OBJECT

private:
    MainFixture m_fx;
    FbServer m_server;
    QString m_file;
    QByteArray m_savedPassword;
    // Kept beside the value because qgetenv gives an empty array both for an unset variable and
    // for one set to nothing.
    bool m_hadPassword = false;
    QByteArray m_savedUser;
    bool m_hadUser = false;

    QString accountFile() const { return m_fx.configDir() + QStringLiteral("/velt/dbaccount.ini"); }

    static void restore(const char *name, bool had, const QByteArray &value)
    {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

    // Has no trailing newline: ignoredAccountFile appends its extra line to this text, starting
    // with a newline of its own.
    static const QString &loginFailed()
    {
        static const QString text = QStringLiteral("Не зарегистрирован пользователь \"VELT\" или неверный пароль.\n"
                                                   "Обратитесь к Администратору БД.\nКод ошибки: 335544472");
        return text;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.setUp());
        VELT_REQUIRE_FBSERVER(m_server);
        // The process id keeps two runs on the same server from sharing a base. Ids are reused, so
        // a file left under the same name is removed first.
        m_file = QStringLiteral("content_staff_%1.fdb").arg(::getpid());
        QFile::remove(m_server.databaseDir() + QLatin1Char('/') + m_file);
        try {
            createBase(DbKind::Person, m_server.connectionString(m_file), QStringLiteral("SYSDBA"),
                       m_server.sysdbaPassword());
        } catch (const fb::Error &e) {
            QFAIL(qPrintable(QStringLiteral("creating the staff base on the server: ") + e.message()));
        }
        // Taken once, before any case changes the variables, so every cleanup returns to the same
        // starting state.
        m_hadPassword = qEnvironmentVariableIsSet("VELT_DB_PASSWORD");
        m_savedPassword = qgetenv("VELT_DB_PASSWORD");
        m_hadUser = qEnvironmentVariableIsSet("VELT_DB_USER");
        m_savedUser = qgetenv("VELT_DB_USER");
    }

    void cleanupTestCase()
    {
        // m_file is still empty when initTestCase stopped before naming the base; the path would
        // then be the database directory itself.
        if (!m_file.isEmpty() && m_server.available())
            QFile::remove(m_server.databaseDir() + QLatin1Char('/') + m_file);
    }

    void init() { m_fx.create(); }

    // Qt Test runs this after each data row, also when a check failed or the row was skipped, so
    // the restoring is done here and not at the end of the cases.
    void cleanup()
    {
        m_fx.destroy();
        restore("VELT_DB_PASSWORD", m_hadPassword, m_savedPassword);
        restore("VELT_DB_USER", m_hadUser, m_savedUser);
        // A link or a file with another owner or mode left by one row would otherwise be what the
        // next row opens for writing.
        QDir(m_fx.configDir() + QStringLiteral("/velt")).removeRecursively();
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

        // Set before ConnectDB is called; the row with the wrong password differs from the other
        // in this value alone.
        qputenv("VELT_DB_PASSWORD",
                wrongPassword ? QByteArray("not-the-password") : FbServer::accountPassword().toUtf8());
        dm->DB_Person->setConnectionString(m_server.connectionString(m_file));
        // Created after the first base is connected, so the counts below concern the staff base.
        DialogDriver driver;
        QCOMPARE(fmMain->ConnectDB(DbKind::Person), !wrongPassword);
        QCOMPARE(dm->DB_Person->isConnected(), !wrongPassword);
        // Checked ahead of the early return, so it holds for the accepted and the refused login
        // alike.
        QVERIFY(dm->DB_BTZ->isConnected());
        if (!wrongPassword) {
            QCOMPARE(driver.count(), 0);
            return;
        }
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().caption, QStringLiteral("Внимание!"));
        QCOMPARE(driver.last().icon, QMessageBox::Information);
        QCOMPARE(driver.last().buttons, QStringList{"Ok"});
        QCOMPARE(driver.last().text, loginFailed());
    }

    // A server that does not answer: the routine's server message, in Russian words alone.
    void serverDoesNotAnswer()
    {
        dm->DB_Person->setConnectionString(FbServer::silentConnectionString());
        DialogDriver driver;
        fmMain->ConnectDB(DbKind::Person);
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().caption, QStringLiteral("Ошибка сервера"));
        QCOMPARE(driver.last().icon, QMessageBox::Critical);
        QCOMPARE(driver.last().text,
                 QStringLiteral("В результате попытки подключения к серверу\n  получено сообщение об "
                                "ошибке:\nСервер базы данных «127.0.0.1» не отвечает.\nПроверьте, "
                                "что сервер запущен и доступен по сети.\nКод ошибки: 335544721"));
    }

    // The environment names the user, the account file is to give its password. A file the
    // programs may not use leaves the default password, which the server refuses: the message
    // then says which file was not used and why, and nothing of what it holds.
    void ignoredAccountFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why"); // empty: the file is used and the base connects
        QTest::newRow("private file") << "private" << QString();
        // The 640 in the expected text is the mode ignoredAccountFile sets for this kind; change
        // the two together.
        QTest::newRow("group may read") << "group"
                                        << "доступ к нему есть не только у владельца (права 640, нужны 600)";
        QTest::newRow("symbolic link") << "link"
                                       << "это символическая ссылка";
        QTest::newRow("another owner") << "owner"
                                       << "он принадлежит другому пользователю";
        // The system's own wording is asked for at run time, since strerror depends on the locale.
        QTest::newRow("unreadable") << "unreadable"
                                    << "его не удалось прочитать (" + QString::fromLocal8Bit(std::strerror(EACCES))
                                           + ")";
    }

    void ignoredAccountFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        // The two conditions exclude each other, so any full run skips exactly one row: "another
        // owner" without root, "unreadable" with it.
        const bool root = ::geteuid() == 0;
        if (kind == QLatin1String("owner") && !root)
            QSKIP("giving a file to another user needs root");
        if (kind == QLatin1String("unreadable") && root)
            QSKIP("root reads a file of mode 000");

        const QString file = accountFile();
        const QString elsewhere = m_fx.configDir() + QStringLiteral("/account-elsewhere.ini");
        // For the link the real file lies elsewhere with mode 0600, which leaves the link itself
        // as the only ground for refusal.
        const QString written = kind == QLatin1String("link") ? elsewhere : file;
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        {
            // The block closes the file, and so flushes it, before its mode changes and ConnectDB
            // looks for it.
            QFile f(written);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The password is the right one in every row, so a refused login shows that the file
            // was not used.
            f.write("[Account]\nDbPassword=" + m_server.sysdbaPassword().toUtf8() + "\n");
        }
        // Set explicitly because the mode of a newly created file depends on the umask. Kinds not
        // named here, such as "owner", get the acceptable 0600.
        const mode_t mode = kind == QLatin1String("group") ? 0640 : kind == QLatin1String("unreadable") ? 0 : 0600;
        QCOMPARE(::chmod(QFile::encodeName(written).constData(), mode), 0);
        if (kind == QLatin1String("owner"))
            QCOMPARE(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(elsewhere, file));

        qputenv("VELT_DB_USER", "SYSDBA");
        // A password inherited from the caller's environment could otherwise stand in for the one
        // in the file.
        qunsetenv("VELT_DB_PASSWORD");
        dm->DB_Person->setConnectionString(m_server.connectionString(m_file));
        DialogDriver driver;
        QCOMPARE(fmMain->ConnectDB(DbKind::Person), why.isEmpty());
        if (why.isEmpty()) {
            QCOMPARE(driver.count(), 0);
            return;
        }
        // The first refused file of a run is also said on its own, before the connection.
        static bool said = false;
        // The flag is static and outlives the row. In a full run "group may read" expects 2
        // dialogs and each later refused row 1; run alone, "symbolic link" is the first and
        // expects 2.
        QCOMPARE(driver.count(), said ? 1 : 2);
        if (!said)
            QVERIFY2(driver.seen().first().text.startsWith(QStringLiteral("Файл учётной записи БД ") + file
                                                           + QStringLiteral(" не используется: ") + why + "."),
                     qPrintable(driver.seen().first().text));
        said = true;
        // Here the reason ends the text, while the separate notice above puts a full stop after
        // it.
        QCOMPARE(driver.last().text, loginFailed() + QStringLiteral("\nФайл учётной записи БД ") + file
                                         + QStringLiteral(" не используется: ") + why);
        QVERIFY(!driver.last().text.contains(m_server.sysdbaPassword()));
    }
};

QTEST_MAIN(TestConnectDBServer)
#include "tst_connectdb_server.moc"
