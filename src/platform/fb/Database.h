#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <exception>

namespace Firebird {
class IAttachment;
}

namespace fb {

class Transaction;

// A plain path is a file of the embedded engine; "host[/port]:path" lives on a server.
bool isLocalPath(const QString &connectionString);
// The host of "host[/port]:path" without the port; empty for a local path.
QString serverHostOf(const QString &connectionString);
// The file part: the whole string for a local path.
QString pathOf(const QString &connectionString);

// One connection to a database: "server:path" or a plain local path (embedded engine).
class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    void setConnectionString(const QString &name);
    const QString &connectionString() const { return m_name; }
    void setUser(const QString &user) { m_user = user; }
    const QString &user() const { return m_user; }
    // Kept only in memory; the layer never shows or logs it.
    void setPassword(const QString &password) { m_password = password; }
    void setRole(const QString &role) { m_role = role; }
    void setCharset(const QString &charset) { m_charset = charset; }
    const QString &charset() const { return m_charset; }
    // Forced writes the next create or connect sets on the base; Keep leaves its own setting.
    // Only the base's owner may change them.
    enum class ForcedWrites { Keep, Off, On };
    void setForcedWrites(ForcedWrites mode) { m_forcedWrites = mode; }

    // Empty name -> ClientError; engine failures -> ServerError. Connecting a connected database does nothing.
    void connect();
    // Ends every active transaction of the database by its end action, then detaches.
    void disconnect();
    bool isConnected() const { return m_attachment != nullptr; }
    // Asks the server whether the connection still answers; a dead connection is dropped (see
    // connectionLost) and false returned.
    bool ping();
    // The server has dropped the connection (a restart, a lost network): every handle of it goes,
    // while the clients keep what they read. The base then counts as not connected, and its next
    // use connects it again with the same name and login (until another name is set).
    void connectionLost();
    bool isLost() const { return m_lost; }
    // Called before a statement runs: the first use of a server connection in a command of the
    // user (CommandWatch) asks whether it still answers, and a connection the server dropped
    // meanwhile is made again, so the command does what it says. When a transaction of it holds
    // uncommitted writes the command cannot go on without them: the loss is raised instead.
    void checkConnection();

    // Creates the database file with the current settings and leaves it connected.
    void create(int pageSize = 8192, const QString &defaultCharset = QStringLiteral("WIN1251"));
    // Drops the connected database's file.
    void drop();

    void setDefaultTransaction(Transaction *tr) { m_default = tr; }
    Transaction *defaultTransaction() const { return m_default; }
    const QList<Transaction *> &transactions() const { return m_transactions; }

    // The connection's handle; a connection the server dropped is made again first.
    Firebird::IAttachment *attachment();

signals:
    void connected();
    void aboutToDisconnect();
    void disconnected();

private:
    friend class Transaction;
    void attach(bool create, int pageSize, const QString &defaultCharset);
    void releaseAfterLoss();

    QString m_name;
    QString m_user;
    QString m_password;
    QString m_role;
    QString m_charset = QStringLiteral("WIN1251");
    ForcedWrites m_forcedWrites = ForcedWrites::Keep;
    Firebird::IAttachment *m_attachment = nullptr;
    bool m_lost = false;
    // Connects again after a loss; within one command a failed attempt is not repeated.
    void reconnect();

    bool m_server = false;  // the connection string names a server
    quint64 m_failedAt = 0; // the command in which connecting again failed, with its error
    std::exception_ptr m_failure;
    quint64 m_checkedAt = 0; // the command in which the connection last answered
    Transaction *m_default = nullptr;
    QList<Transaction *> m_transactions;
};

} // namespace fb
