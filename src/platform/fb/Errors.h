#pragma once

#include <QString>
#include <QVector>
#include <cstdint>
#include <stdexcept>

namespace fb {

// Base of every error the access layer raises; message() is the text shown to the user.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// An error reported by the engine through the status vector.
class ServerError : public Error {
public:
    ServerError(const QString &message, intptr_t errorCode, int sqlCode, const QString &sqlState,
                QVector<intptr_t> codes);
    // First engine code of the status vector, such as 335544344.
    intptr_t errorCode() const { return m_errorCode; }
    int sqlCode() const { return m_sqlCode; }
    const QString &sqlState() const { return m_sqlState; }
    // Every isc_arg_gds code of the vector, in order.
    const QVector<intptr_t> &codes() const { return m_codes; }
    bool hasCode(intptr_t code) const { return m_codes.contains(code); }

private:
    intptr_t m_errorCode;
    int m_sqlCode;
    QString m_sqlState;
    QVector<intptr_t> m_codes;
};

// An error raised by the layer itself: bad arguments, unknown parameters, text that WIN1251 cannot hold.
class ClientError : public Error {
public:
    using Error::Error;
};

// What the user asked refused by our own checks: a character WIN1251 cannot hold, a typed
// number that does not read, a row another user changed or deleted meanwhile.
class Refusal : public ClientError {
public:
    using ClientError::ClientError;
};

// Engine codes the programs recognise.
namespace codes {
constexpr intptr_t lock_conflict = 335544345;   // isc_lock_conflict
constexpr intptr_t update_conflict = 335544336; // isc_deadlock: first code of a no-wait update conflict
constexpr intptr_t concurrent_update = 335544451; // isc_update_conflict, follows it in the vector
constexpr intptr_t io_error = 335544344;
constexpr intptr_t bad_db_format = 335544323;
constexpr intptr_t login = 335544472;
constexpr intptr_t login_error = 335545106;
constexpr intptr_t no_priv = 335544352;
constexpr intptr_t foreign_key = 335544466;
constexpr intptr_t user_exception = 335544517; // isc_except: raised by a trigger or procedure
constexpr intptr_t unique_key = 335544665;
constexpr intptr_t no_dup = 335544349;
constexpr intptr_t network_error = 335544721;
constexpr intptr_t shutdown = 335544528;
constexpr intptr_t conn_lost = 335544741; // isc_lost_db_connection
constexpr intptr_t net_read_err = 335544726;
constexpr intptr_t net_write_err = 335544727;
constexpr intptr_t att_shutdown = 335544856;
constexpr intptr_t lock_timeout = 335544510;
} // namespace codes

// The error says the connection to the server is gone (a lost network, a server that stopped
// or restarted): nothing more can be done on that connection.
bool isConnectionLost(const std::exception &e);

// The text shown for an error that reached the user: for a lock conflict, a lost connection and
// a refused login a Russian first line saying what happened and what to do, then the engine's
// text; for anything else the error's own message. Recognised by the engine's codes.
QString userMessage(const std::exception &e);
// The caption of the box that shows such an error: "Ошибка" for a refusal and for a row another
// user is changing, as the forms' own checks are captioned; empty for every other error, which
// the program's default error box shows under its title.
QString userCaption(const std::exception &e);

} // namespace fb
