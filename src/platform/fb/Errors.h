#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <stdexcept>

namespace fb {

class ObjectNames;

// Base of every error the access layer raises; message() is the text shown to the user.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// One isc_arg_gds code of a status vector with the arguments that follow it (strings, and
// numbers written as decimal text), in order.
struct StatusEntry {
    intptr_t code = 0;
    QStringList args;
};

// An error reported by the engine through the status vector.
class ServerError : public Error {
public:
    ServerError(const QString &message, intptr_t errorCode, int sqlCode, const QString &sqlState,
                QVector<intptr_t> codes, QVector<StatusEntry> entries = {}, int osError = 0);
    // First engine code of the status vector, such as 335544344.
    intptr_t errorCode() const { return m_errorCode; }
    int sqlCode() const { return m_sqlCode; }
    const QString &sqlState() const { return m_sqlState; }
    // Every isc_arg_gds code of the vector, in order.
    const QVector<intptr_t> &codes() const { return m_codes; }
    bool hasCode(intptr_t code) const { return m_codes.contains(code); }
    const QVector<StatusEntry> &entries() const { return m_entries; }
    // The arguments of the first entry with code; empty when the vector has no such code.
    QStringList argsOf(intptr_t code) const;
    // The operating system's error number the vector carries (errno), 0 when none.
    int osError() const { return m_osError; }

private:
    intptr_t m_errorCode;
    int m_sqlCode;
    QString m_sqlState;
    QVector<intptr_t> m_codes;
    QVector<StatusEntry> m_entries;
    int m_osError;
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

// A file the program reads or writes itself failed (the change list, a job's file): the caption
// says so, the message names the file and the system's reason in Russian.
class FileError : public ClientError {
public:
    using ClientError::ClientError;
    static QString caption() { return QStringLiteral("Ошибка файла"); }
};

// Engine codes the programs recognise.
namespace codes {
constexpr intptr_t lock_conflict = 335544345;     // isc_lock_conflict
constexpr intptr_t update_conflict = 335544336;   // isc_deadlock: first code of a no-wait update conflict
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
constexpr intptr_t fk_target_missing = 335544838; // isc_foreign_key_target_doesnt_exist
constexpr intptr_t fk_references = 335544839;     // isc_foreign_key_references_present
constexpr intptr_t random = 335544382;            // isc_random: a text of its own (an exception's name, message)
constexpr intptr_t not_valid = 335544347;         // a column's value refused (NULL into NOT NULL)
constexpr intptr_t string_truncation = 335544914;
constexpr intptr_t trunc_limits = 335545033; // isc_trunc_limits: expected and actual length
} // namespace codes

// The error says the connection to the server is gone (a lost network, a server that stopped
// or restarted): nothing more can be done on that connection.
bool isConnectionLost(const std::exception &e);
// The error says the server does not answer (down, or stopping or starting and taking no login).
bool isServerNotAnswering(const std::exception &e);
// The words for a server that does not answer; host is left out when empty.
QString serverNotAnsweringText(const QString &host);

// The Russian words for an engine error the programs know: what happened and, where it helps,
// what to do, naming the table in names' words (or the base's own name when names has none).
// Empty for an error none of them covers. Recognised by the engine's codes and their arguments.
QString serverErrorText(const ServerError &e, const ObjectNames &names);

// The text shown for an error that reached the user: for an engine error its Russian words
// (serverErrorText), or for one they do not cover a Russian line with its code followed by the
// engine's text; for our own errors their message. Tables are named with ObjectNames::current().
QString userMessage(const std::exception &e);
QString userMessage(const std::exception &e, const ObjectNames &names);
// The caption of the box that shows such an error, one of the programs' own: "Ошибка" for what
// the user asked and the base refused (a refusal, a row another user is changing, a duplicate
// key, a missing or still named row, a trigger's refusal), "Внимание!" for a refused login or
// right, "Ошибка сервера" for the server, its connection and its files, "Ошибка клиента базы
// данных" for the access layer's own failures.
QString userCaption(const std::exception &e);

} // namespace fb
