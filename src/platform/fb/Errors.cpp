#include "fb/Errors.h"

#include <initializer_list>
#include <utility>

namespace fb {

Error::Error(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

ServerError::ServerError(const QString &message, intptr_t errorCode, int sqlCode,
                         const QString &sqlState, QVector<intptr_t> codes)
    : Error(message), m_errorCode(errorCode), m_sqlCode(sqlCode), m_sqlState(sqlState),
      m_codes(std::move(codes))
{
}

namespace {

bool hasAny(const ServerError &e, std::initializer_list<intptr_t> any)
{
    for (intptr_t code : any)
        if (e.hasCode(code))
            return true;
    return false;
}

bool lostConnection(const ServerError &e)
{
    // network_error: a connection made again while the server is still down.
    return hasAny(e, {codes::net_read_err, codes::net_write_err, codes::conn_lost, codes::att_shutdown, codes::shutdown,
                      codes::network_error});
}

bool isConflict(const ServerError &e)
{
    return hasAny(e, {codes::update_conflict, codes::lock_conflict, codes::concurrent_update, codes::lock_timeout});
}

} // namespace

QString userCaption(const std::exception &e)
{
    const auto *server = dynamic_cast<const ServerError *>(&e);
    if (dynamic_cast<const Refusal *>(&e) || (server && isConflict(*server)))
        return QStringLiteral("Ошибка");
    return QString();
}

bool isConnectionLost(const std::exception &e)
{
    const auto *server = dynamic_cast<const ServerError *>(&e);
    return server && lostConnection(*server);
}

QString userMessage(const std::exception &e)
{
    const auto *server = dynamic_cast<const ServerError *>(&e);
    if (!server) {
        if (const auto *own = dynamic_cast<const Error *>(&e))
            return own->message();
        return QString::fromUtf8(e.what());
    }
    QString first;
    if (isConflict(*server))
        first = QStringLiteral("Запись изменяется другим пользователем. Повторите попытку позже.");
    else if (lostConnection(*server))
        first = QStringLiteral("Потеряна связь с сервером базы данных. Подключитесь заново.");
    else if (hasAny(*server, {codes::login, codes::login_error}))
        first =
            QStringLiteral("Сервер не принял имя пользователя или пароль. Обратитесь к администратору базы данных.");
    if (first.isEmpty())
        return server->message();
    return first + QLatin1Char('\n') + server->message();
}

} // namespace fb
