#include "fb/Errors.h"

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

} // namespace fb
