/*
 * Manages server users through the Firebird service manager. attach() opens the connection from
 * the stored server name and login, and the user operations throw a ClientError without it. Each
 * operation packs its request into a parameter block with Builder, starts it as a service action
 * and then queries the service until the action is over. displayUser() collects the returned bytes
 * and has parseUsers() decode them, while the operations that change users share startAndWait().
 */
#include "fb/Services.h"

#include "fb/Api.h"
#include "fb/Errors.h"

#include <QByteArray>
#include <QVector>

namespace fb {

using namespace Firebird;

namespace {

constexpr unsigned kBufferSize = 32 * 1024;

// Owns one IXpbBuilder. Each insertion checks its status and throws, so a chained request stops at
// the first failure. Copying is disabled because two copies would dispose of the same builder.
class Builder {
public:
    explicit Builder(unsigned kind)
    {
        api::Status st;
        m_b = api::util()->getXpbBuilder(&st, kind, nullptr, 0);
        st.check();
    }
    ~Builder() { m_b->dispose(); }
    Builder(const Builder &) = delete;
    Builder &operator=(const Builder &) = delete;

    Builder &tag(unsigned char t)
    {
        m_b->insertTag(&m_st, t);
        m_st.check();
        return *this;
    }
    Builder &string(unsigned char t, const QString &value)
    {
        const QByteArray bytes = value.toUtf8();
        m_b->insertBytes(&m_st, t, bytes.constData(), static_cast<unsigned>(bytes.size()));
        m_st.check();
        return *this;
    }
    Builder &integer(unsigned char t, int value)
    {
        m_b->insertInt(&m_st, t, value);
        m_st.check();
        return *this;
    }
    const unsigned char *buffer()
    {
        // The bytes belong to the builder: use them before anything more is inserted and while the
        // Builder is alive.
        const unsigned char *b = m_b->getBuffer(&m_st);
        m_st.check();
        return b;
    }
    unsigned length()
    {
        const unsigned n = m_b->getBufferLength(&m_st);
        m_st.check();
        return n;
    }

private:
    IXpbBuilder *m_b = nullptr;
    api::Status m_st;
};

unsigned readUnsigned(const unsigned char *p, int bytes)
{
    // The lowest byte comes first, so the loop starts from the last one: bytes 2C 01 give v = 1,
    // then 1 * 256 + 44 = 300.
    unsigned v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// The clusters of isc_info_svc_get_users: each user starts with its name.
QVector<UserEntry> parseUsers(const QByteArray &data)
{
    QVector<UserEntry> users;
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
    const unsigned char *end = p + data.size();
    while (p < end) {
        const unsigned char tag = *p++;
        switch (tag) {
        case isc_spb_sec_username:
        case isc_spb_sec_firstname:
        case isc_spb_sec_middlename:
        case isc_spb_sec_lastname:
        case isc_spb_sec_groupname: {
            // A string is a two-byte length followed by that many bytes. Both are checked against
            // what remains before they are read, so a cut answer raises an error instead of
            // running past the end.
            if (end - p < 2)
                throw ClientError(QStringLiteral("Неполный ответ сервера о пользователях"));
            const unsigned len = readUnsigned(p, 2);
            p += 2;
            if (static_cast<unsigned>(end - p) < len)
                throw ClientError(QStringLiteral("Неполный ответ сервера о пользователях"));
            const QString text = api::decodeEngineText(QByteArray(reinterpret_cast<const char *>(p), int(len)));
            p += len;
            // A name opens a new entry and later attributes go to the last one; those that come
            // before any name are dropped. The group name has to be stepped over but is not
            // stored.
            if (tag == isc_spb_sec_username) {
                users.append(UserEntry());
                users.last().userName = text;
            } else if (!users.isEmpty()) {
                UserEntry &u = users.last();
                if (tag == isc_spb_sec_firstname)
                    u.firstName = text;
                else if (tag == isc_spb_sec_middlename)
                    u.middleName = text;
                else if (tag == isc_spb_sec_lastname)
                    u.lastName = text;
            }
            break;
        }
        case isc_spb_sec_userid:
        case isc_spb_sec_groupid:
        case isc_spb_sec_admin: {
            if (end - p < 4)
                throw ClientError(QStringLiteral("Неполный ответ сервера о пользователях"));
            const int value = static_cast<int>(readUnsigned(p, 4));
            p += 4;
            if (!users.isEmpty()) {
                UserEntry &u = users.last();
                if (tag == isc_spb_sec_userid)
                    u.userId = value;
                else if (tag == isc_spb_sec_groupid)
                    u.groupId = value;
                else
                    u.admin = value != 0;
            }
            break;
        }
        // The size of an unknown item's value is not known either, so it cannot be skipped to
        // reach the next tag.
        default: throw ClientError(QStringLiteral("Непонятный ответ сервера о пользователях (код %1)").arg(tag));
        }
    }
    return users;
}

} // namespace

Services::Services() = default;

Services::~Services()
{
    // Does the work of detach() without its exception, since a destructor must not throw; a failed
    // detach only releases the handle.
    if (m_service) {
        api::Status st;
        m_service->detach(&st);
        if (st.failed())
            m_service->release();
        m_service = nullptr;
    }
}

IService *Services::service() const
{
    if (!m_service)
        throw ClientError(QStringLiteral("Служба сервера не подключена"));
    return m_service;
}

void Services::attach()
{
    if (m_service)
        return;
    if (m_server.trimmed().isEmpty())
        throw ClientError(QStringLiteral("Не задано имя сервера"));

    Builder spb(IXpbBuilder::SPB_ATTACH);
    // Every string of the block is UTF-8 then.
    spb.tag(isc_spb_utf8_filename);
    // Empty parts of the login are left out of the block altogether, not sent as empty strings.
    if (!m_user.isEmpty())
        spb.string(isc_spb_user_name, m_user);
    if (!m_password.isEmpty())
        spb.string(isc_spb_password, m_password);
    if (!m_role.isEmpty())
        spb.string(isc_spb_sql_role_name, m_role);

    const QByteArray name = (m_server + QStringLiteral(":service_mgr")).toUtf8();
    api::Status st;
    IService *svc = api::provider()->attachServiceManager(&st, name.constData(), spb.length(), spb.buffer());
    // m_service is set only after this check, so a failed attempt leaves the object detached and
    // attach() can be called again.
    if (st.failed()) {
        if (svc)
            svc->release();
        st.check();
    }
    m_service = svc;
}

void Services::detach()
{
    if (!m_service)
        return;
    api::Status st;
    m_service->detach(&st);
    // The member is cleared before check() throws. Otherwise the destructor or a second detach()
    // would use a handle that has been released.
    if (st.failed()) {
        m_service->release(); // gone anyway; let the handle go
        m_service = nullptr;
        st.check();
    }
    m_service = nullptr;
}

void Services::startAndWait(const unsigned char *spb, unsigned length)
{
    IService *svc = service();
    api::Status st;
    svc->start(&st, length, spb);
    st.check();
    // The action runs on the server; its output (and a failure) comes back line by line, and an
    // empty line ends it.
    const unsigned char items[] = {isc_info_svc_line};
    QByteArray buffer(kBufferSize, '\0');
    for (;;) {
        auto *buf = reinterpret_cast<unsigned char *>(buffer.data());
        // An answer holds a tag byte, a two-byte length and the text. The lines are fetched only
        // to learn when the action ends; their text is dropped.
        svc->query(&st, 0, nullptr, sizeof items, items, kBufferSize, buf);
        st.check();
        if (buf[0] == isc_info_data_not_ready)
            continue;
        if (buf[0] != isc_info_svc_line)
            return;
        if (readUnsigned(buf + 1, 2) == 0)
            return;
    }
}

std::optional<UserEntry> Services::displayUser(const QString &userName)
{
    IService *svc = service();
    Builder spb(IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_display_user).string(isc_spb_sec_username, userName);
    api::Status st;
    svc->start(&st, spb.length(), spb.buffer());
    st.check();

    const unsigned char items[] = {isc_info_svc_get_users};
    QByteArray buffer(kBufferSize, '\0');
    QByteArray data;
    for (;;) {
        auto *buf = reinterpret_cast<unsigned char *>(buffer.data());
        svc->query(&st, 0, nullptr, sizeof items, items, kBufferSize, buf);
        st.check();
        // The action has produced nothing yet, so the same query is repeated.
        if (buf[0] == isc_info_data_not_ready)
            continue;
        if (buf[0] != isc_info_svc_get_users)
            break;
        const unsigned len = readUnsigned(buf + 1, 2);
        // The byte after the data is read below, so it must lie in the buffer too. The largest
        // length accepted is 32764, which puts that byte at index 32767, the last of 32768.
        if (len + 3 >= kBufferSize)
            throw ClientError(QStringLiteral("Неполный ответ сервера о пользователях"));
        // A truncated answer may break off in the middle of an entry, so the pieces are joined
        // first and parsed once, after the loop.
        data.append(reinterpret_cast<const char *>(buf + 3), int(len));
        // The rest of a list that did not fit comes with the next query.
        if (buf[3 + len] != isc_info_truncated)
            break;
    }
    const QVector<UserEntry> users = parseUsers(data);
    // The request names a single user, so the first entry is the answer and an empty list means
    // there is no such user.
    if (users.isEmpty())
        return std::nullopt;
    return users.first();
}

void Services::addUser(const QString &userName, const QString &password, int userId, int groupId, bool admin)
{
    // Called only for its check: without an attachment it throws before the request, password
    // included, is built.
    service();
    Builder spb(IXpbBuilder::SPB_START);
    // Both ids and the administrator flag are sent even at their defaults, so a plain call
    // explicitly asks for 0, 0 and no administrator rights.
    spb.tag(isc_action_svc_add_user)
        .string(isc_spb_sec_username, userName)
        .string(isc_spb_sec_password, password)
        .integer(isc_spb_sec_userid, userId)
        .integer(isc_spb_sec_groupid, groupId)
        .integer(isc_spb_sec_admin, admin ? 1 : 0);
    startAndWait(spb.buffer(), spb.length());
}

void Services::modifyUserPassword(const QString &userName, const QString &password)
{
    service();
    Builder spb(IXpbBuilder::SPB_START);
    // Only the name and the new password go into the block; the request mentions no ids, real
    // names or administrator flag.
    spb.tag(isc_action_svc_modify_user).string(isc_spb_sec_username, userName).string(isc_spb_sec_password, password);
    startAndWait(spb.buffer(), spb.length());
}

} // namespace fb
