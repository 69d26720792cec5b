#pragma once

#include "TestSupport.h"

#include "common/account/DbKind.h"

#include <QString>
#include <QtTest/QTest>

#include <memory>

class QObject;

namespace fb {
class Database;
}

namespace testsupport {

// The private Firebird server that the fbserver fixture starts for the server tests
// (tests/support/fbserver.sh). Its details come from <VELT_FBSERVER_DIR>/info.
//
// The client reaches it through "127.0.0.1/<port>:<path>" connection strings only: a test never
// sets FIREBIRD (that would reconfigure the embedded engine of the same process), and never
// opens one file through the embedded engine and the server at once.
class FbServer {
public:
    // Reads the info file in VELT_FBSERVER_DIR.
    FbServer();
    explicit FbServer(const QString &dir);

    // The info file was read and the server process it names is running.
    bool available() const { return m_problem.isEmpty(); }
    // Why the server is not available; empty when it is.
    const QString &problem() const { return m_problem; }

    int port() const { return m_port; }
    const QString &sysdbaPassword() const { return m_sysdbaPassword; }
    // The only folder the server opens files in.
    const QString &databaseDir() const { return m_dbDir; }
    // "127.0.0.1/<port>:<databaseDir>/<fileName>"; fileName is a plain file name.
    QString connectionString(const QString &fileName) const;

    // The system's database account, which the server knows: VELT, with VELT_DB_PASSWORD or the
    // default password.
    static QString accountUser();
    static QString accountPassword();
    // "127.0.0.1/<port>:/nowhere.fdb" on a loopback port that was free a moment ago: no server
    // answers there, as when the server is stopped.
    static QString silentConnectionString();

    // A new empty database <databaseDir>/<fileName> (WIN1251, page size 8192), created on the
    // server as SYSDBA and returned connected as SYSDBA. A file of that name is replaced.
    std::unique_ptr<fb::Database> createDatabase(const QString &fileName, QObject *parent = nullptr) const;
    // A database object for <fileName> on the server with the given login, not yet connected.
    std::unique_ptr<fb::Database> database(const QString &fileName, const QString &user, const QString &password,
                                           QObject *parent = nullptr) const;
    // Runs a script (isql syntax) in <fileName> as SYSDBA and commits what it left open.
    void runScript(const QString &fileName, const QString &script) const;
    // A new base of a kind made from the schema scripts as SYSDBA (createBase), then script run in
    // it. Creation failures raise fb::Error.
    void createBase(DbKind kind, const QString &fileName, const QString &script = QString(), int curLevel = 1) const;

private:
    void read(const QString &dir);

    QString m_problem;
    int m_port = 0;
    QString m_sysdbaPassword;
    QString m_dbDir;
};

} // namespace testsupport

// Ends the current test function when the server is not available: skipped with the reason,
// or failed under CI=true, where every server test must run.
#define VELT_REQUIRE_FBSERVER(server)                                                                                  \
    do {                                                                                                               \
        if (!(server).available()) {                                                                                   \
            const QByteArray veltFbServerProblem_ = (server).problem().toLocal8Bit();                                  \
            if (testsupport::inCi())                                                                                   \
                QFAIL(veltFbServerProblem_.constData());                                                               \
            QSKIP(veltFbServerProblem_.constData());                                                                   \
        }                                                                                                              \
    } while (false)
