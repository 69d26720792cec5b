#include "fb/Api.h"

#include "fb/Errors.h"
#include "fb/Win1251.h"

#include <QStringDecoder>
#include <ibase.h>

namespace fb::api {

using namespace Firebird;

IMaster *master()
{
    static IMaster *m = fb_get_master_interface();
    return m;
}

IProvider *provider()
{
    static IProvider *p = master()->getDispatcher();
    return p;
}

IUtil *util()
{
    static IUtil *u = master()->getUtilInterface();
    return u;
}

Status::Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}

Status::~Status()
{
    m_status->dispose();
}

bool Status::failed() const
{
    return (m_status->getState() & IStatus::STATE_ERRORS) != 0;
}

void Status::check()
{
    if (failed())
        raise(m_status);
}

QString decodeEngineText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return fromWin1251(bytes);
}

void raise(IStatus *status)
{
    const intptr_t *vector = status->getErrors();
    QVector<intptr_t> codes;
    intptr_t first = 0;
    for (const intptr_t *p = vector; p && *p != isc_arg_end;) {
        const intptr_t kind = p[0];
        if (kind == isc_arg_gds) {
            if (first == 0)
                first = p[1];
            codes.append(p[1]);
            p += 2;
        } else if (kind == isc_arg_cstring) {
            p += 3;
        } else {
            p += 2;
        }
    }

    char buffer[4096];
    util()->formatStatus(buffer, sizeof buffer, status);
    const QString text = decodeEngineText(QByteArray(buffer));

    const ISC_STATUS *iscVector = reinterpret_cast<const ISC_STATUS *>(vector);
    const int sqlCode = static_cast<int>(isc_sqlcode(iscVector));
    char state[6] = {};
    fb_sqlstate(state, iscVector);
    throw ServerError(text, first, sqlCode, QString::fromLatin1(state, 5), codes);
}

} // namespace fb::api
