/*
 * Finds the private test server through its info file and makes databases on it. Both constructors
 * end in read(), unless the environment names no folder; any failure leaves a text in m_problem,
 * and an empty text is what available() reports as success. The database methods rely on the port,
 * folder and password read there, so check available() first. They all build their address through
 * connectionString(), which keeps files inside the server's folder.
 */
#include "FbServer.h"

#include "common/dbcreate/DbCreator.h"
#include "fb/Database.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace testsupport {

namespace {

const char *const kDefaultAccountPassword = "Velt3013";

bool processRuns(qint64 pid)
{
    // Signal 0 delivers nothing and only checks that the process exists; EPERM means it does but
    // belongs to another user. Zero and negative numbers are excluded because kill() takes them as
    // process groups.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

} // namespace

FbServer::FbServer()
{
    const QString dir = qEnvironmentVariable("VELT_FBSERVER_DIR");
    if (dir.isEmpty())
        m_problem = QStringLiteral("VELT_FBSERVER_DIR is not set: run the server tests through ctest, "
                                   "whose fbserver fixture starts the private server");
    else
        read(dir);
}

FbServer::FbServer(const QString &dir)
{
    read(dir);
}

void FbServer::read(const QString &dir)
{
    const QString path = QDir(dir).filePath(QStringLiteral("info"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_problem = QStringLiteral("private Firebird server is not running (no %1): it is started by the "
                                   "fbserver fixture of ctest, see tests/support/fbserver.sh")
                        .arg(path);
        return;
    }
    QHash<QString, QString> values;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        // The line is cut at its first "=", so a value may contain more of them: "dbdir=/tmp/a=b"
        // gives "/tmp/a=b". Lines without a key are ignored.
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    bool portOk = false;
    bool pidOk = false;
    m_port = values.value(QStringLiteral("port")).toInt(&portOk);
    const qint64 pid = values.value(QStringLiteral("pid")).toLongLong(&pidOk);
    m_sysdbaPassword = values.value(QStringLiteral("sysdba_password"));
    m_dbDir = values.value(QStringLiteral("dbdir"));
    // A missing key yields an empty string, which fails the number conversion or the empty check,
    // so one test covers absent and malformed entries.
    if (!portOk || m_port <= 0 || m_port > 65535 || !pidOk || m_sysdbaPassword.isEmpty() || m_dbDir.isEmpty()) {
        m_problem = QStringLiteral("%1 is incomplete").arg(path);
        return;
    }
    if (!QFileInfo(m_dbDir).isDir()) {
        m_problem = QStringLiteral("database folder %1 of the private server is missing").arg(m_dbDir);
        return;
    }
    // The info file can outlast the server, so its presence alone does not prove that the server
    // runs.
    if (!processRuns(pid))
        m_problem = QStringLiteral("private Firebird server (pid %1 in %2) is no longer running").arg(pid).arg(path);
}

QString FbServer::connectionString(const QString &fileName) const
{
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String("..")
        || fileName == QLatin1String("."))
        throw std::invalid_argument("FbServer: a database is named by a plain file name");
    return QStringLiteral("127.0.0.1/%1:%2/%3").arg(m_port).arg(m_dbDir, fileName);
}

QString FbServer::accountUser()
{
    return QStringLiteral("VELT");
}

QString FbServer::accountPassword()
{
    const QString fromEnv = qEnvironmentVariable("VELT_DB_PASSWORD");
    // A variable set to an empty string counts as not set.
    return fromEnv.isEmpty() ? QString::fromLatin1(kDefaultAccountPassword) : fromEnv;
}

std::unique_ptr<fb::Database> FbServer::createDatabase(const QString &fileName, QObject *parent) const
{
    // Comes before the removal because it checks the name: a name with a slash throws here, before
    // any file is deleted.
    auto db = database(fileName, QStringLiteral("SYSDBA"), m_sysdbaPassword, parent);
    // Deletes the file directly on disk, which works because the server runs on this machine;
    // creation would otherwise meet the old file.
    QFile::remove(QDir(m_dbDir).filePath(fileName));
    db->create(8192, QStringLiteral("WIN1251"));
    return db;
}

std::unique_ptr<fb::Database> FbServer::database(const QString &fileName, const QString &user, const QString &password,
                                                 QObject *parent) const
{
    auto db = std::make_unique<fb::Database>(parent);
    db->setConnectionString(connectionString(fileName));
    db->setUser(user);
    db->setPassword(password);
    return db;
}

// Binding to port 0 lets the system pick a free port, which getsockname() reads back. The socket
// never listens and is closed before returning, so a connection to that port is normally refused.
// Another process could still take the port later.
QString FbServer::silentConnectionString()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    const bool bound = probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0
                       && ::getsockname(probe, reinterpret_cast<sockaddr *>(&at), &length) == 0;
    // Closed before the throw below, so a failed bind does not leak the descriptor.
    if (probe >= 0)
        ::close(probe);
    if (!bound)
        throw std::runtime_error("no free loopback port");
    return QStringLiteral("127.0.0.1/%1:/nowhere.fdb").arg(ntohs(at.sin_port));
}

void FbServer::runScript(const QString &fileName, const QString &script) const
{
    auto db = database(fileName, QStringLiteral("SYSDBA"), m_sysdbaPassword);
    db->connect();
    fb::Transaction tr(db.get());
    fb::ScriptRunner(db.get(), &tr).run(script);
    // A script that ends with its own commit leaves nothing to commit here.
    if (tr.isActive())
        tr.commit();
    db->disconnect();
}

// The base is complete before the script runs, and the script gets a new connection of its own. If
// the script fails, the base stays on disk without being removed. The leading "::" in the call
// picks the free function, since this method's name would hide it.
void FbServer::createBase(DbKind kind, const QString &fileName, const QString &script, int curLevel) const
{
    ::createBase(kind, connectionString(fileName), QStringLiteral("SYSDBA"), m_sysdbaPassword, curLevel);
    if (!script.isEmpty())
        runScript(fileName, script);
}

} // namespace testsupport
