#pragma once

#include <QString>

#include <optional>

namespace Firebird {
class IService;
}

namespace fb {

// One user of the server's security database as the service manager lists it.
struct UserEntry {
    QString userName;
    QString firstName;
    QString middleName;
    QString lastName;
    int userId = 0;
    int groupId = 0;
    bool admin = false;
};

// A connection to a server's service manager ("host:service_mgr", or "host/port:service_mgr"),
// with the user management the programs need. The login is kept only in memory and never shown
// or logged. Engine failures become ServerError with the engine's codes; a call without an
// attachment or without a server name is a ClientError.
class Services {
public:
    Services();
    ~Services();
    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;

    // "host" or "host/port"; the service manager is reached over TCP on it.
    void setServerName(const QString &name) { m_server = name; }
    const QString &serverName() const { return m_server; }
    void setUser(const QString &user) { m_user = user; }
    void setPassword(const QString &password) { m_password = password; }
    void setRole(const QString &role) { m_role = role; }

    // Attaching an attached service does nothing; detaching a detached one too.
    void attach();
    void detach();
    bool isAttached() const { return m_service != nullptr; }

    // The entry of one user, or none when the security database has no such user.
    std::optional<UserEntry> displayUser(const QString &userName);
    // Adds a user with the given password, user and group id and administrator flag.
    void addUser(const QString &userName, const QString &password, int userId = 0, int groupId = 0, bool admin = false);
    // Sets the password of an existing user.
    void modifyUserPassword(const QString &userName, const QString &password);

private:
    Firebird::IService *service() const;
    // Starts an action given as a finished start block and waits until the server has run it.
    void startAndWait(const unsigned char *spb, unsigned length);

    QString m_server;
    QString m_user;
    QString m_password;
    QString m_role;
    Firebird::IService *m_service = nullptr;
};

} // namespace fb
