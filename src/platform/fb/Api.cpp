/*
 * Opens the Firebird client on first use and turns its error reports into exceptions. master leads
 * to provider and util, and each of the three is fetched once and kept. A Status takes the outcome
 * of engine calls; its check hands a failed one to raise, which walks the status vector and throws
 * a ServerError.
 */
#include "fb/Api.h"

#include "fb/Errors.h"
#include "fb/Win1251.h"

#include <QStringDecoder>
#include <dlfcn.h>
#include <ibase.h>

namespace fb::api {

using namespace Firebird;

namespace {

// The client library is opened on the first call into it rather than linked: a program pays
// for loading it only once it reaches a base, not at every start.
struct ClientLibrary {
    // decltype takes only the types from the header, so these declarations create no link to the
    // library.
    decltype(&fb_get_master_interface) getMasterInterface = nullptr;
    decltype(&isc_sqlcode) sqlcode = nullptr;
    decltype(&fb_sqlstate) sqlstate = nullptr;
};

template <class Function>
void resolve(void *handle, const char *name, Function *slot)
{
    *slot = reinterpret_cast<Function>(::dlsym(handle, name));
    if (!*slot)
        throw ClientError(QStringLiteral("В клиентской библиотеке Firebird нет функции %1").arg(QLatin1String(name)));
}

ClientLibrary loadClient()
{
    // Global, as a linked library would be: the engine's plugins expect its symbols there.
    void *handle = ::dlopen(VELT_FBCLIENT_SONAME, RTLD_NOW | RTLD_GLOBAL);
    if (!handle)
        throw ClientError(QStringLiteral("Не удалось загрузить клиентскую библиотеку Firebird: %1")
                              .arg(QString::fromLocal8Bit(::dlerror())));
    ClientLibrary lib;
    resolve(handle, "fb_get_master_interface", &lib.getMasterInterface);
    resolve(handle, "isc_sqlcode", &lib.sqlcode);
    resolve(handle, "fb_sqlstate", &lib.sqlstate);
    return lib;
}

// A failed load throws and is tried again on the next call.
const ClientLibrary &client()
{
    static const ClientLibrary lib = loadClient();
    return lib;
}

} // namespace

IMaster *master()
{
    static IMaster *m = client().getMasterInterface();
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

// m_status is declared before m_wrapper and so is ready when the wrapper takes it.
Status::Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}

Status::~Status()
{
    m_status->dispose();
}

bool Status::failed() const
{
    // Warnings set another bit and do not count as a failure.
    return (m_status->getState() & IStatus::STATE_ERRORS) != 0;
}

void Status::check()
{
    if (failed())
        raise(m_status);
}

// UTF-8 is tried first because its rules expose foreign bytes: CF F0, two Cyrillic letters in
// Windows-1251, is a lead byte with no continuation byte after it, so the text is decoded again as
// Windows-1251. Stateless makes a sequence cut off at the end an error too.
QString decodeEngineText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return fromWin1251(bytes);
}

// The vector is a run of tagged clusters up to isc_arg_end. A code X followed by the string T and
// the number 5 gives one entry, X with the arguments T and 5; arguments before the first code are
// dropped. The first code becomes the main code of the error.
void raise(IStatus *status)
{
    const intptr_t *vector = status->getErrors();
    QVector<intptr_t> codes;
    QVector<StatusEntry> entries;
    int osError = 0;
    intptr_t first = 0;
    auto addArg = [&entries](const QString &arg) {
        if (!entries.isEmpty())
            entries.last().args.append(arg);
    };
    for (const intptr_t *p = vector; p && *p != isc_arg_end;) {
        const intptr_t kind = p[0];
        if (kind == isc_arg_gds) {
            if (first == 0)
                first = p[1];
            codes.append(p[1]);
            entries.append(StatusEntry{p[1], {}});
            p += 2;
        } else if (kind == isc_arg_cstring) {
            // This cluster has three cells: tag, length and pointer. Stepping by two would read
            // the pointer as the next tag.
            addArg(decodeEngineText(QByteArray(reinterpret_cast<const char *>(p[2]), int(p[1]))));
            p += 3;
        } else if (kind == isc_arg_string || kind == isc_arg_interpreted) {
            addArg(decodeEngineText(QByteArray(reinterpret_cast<const char *>(p[1]))));
            p += 2;
        } else if (kind == isc_arg_number) {
            addArg(QString::number(qint64(p[1])));
            p += 2;
        } else {
            if (kind == isc_arg_unix && osError == 0)
                osError = int(p[1]);
            p += 2;
        }
    }

    char buffer[4096];
    util()->formatStatus(buffer, sizeof buffer, status);
    const QString text = decodeEngineText(QByteArray(buffer));

    const ISC_STATUS *iscVector = reinterpret_cast<const ISC_STATUS *>(vector);
    const int sqlCode = static_cast<int>(client().sqlcode(iscVector));
    char state[6] = {};
    client().sqlstate(state, iscVector);
    throw ServerError(text, first, sqlCode, QString::fromLatin1(state, 5), codes, entries, osError);
}

} // namespace fb::api
