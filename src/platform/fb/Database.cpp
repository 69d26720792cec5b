/*
 * Holds one connection to a Firebird base and ends the transactions that run on it. connect and
 * create both go through attach; disconnect, drop and connectionLost end the connection, each
 * telling the transactions before the handle goes. A loss leaves m_lost set, and the next
 * attachment call connects again. checkConnection uses the count of CommandWatch to ping a server
 * at most once per command.
 */
#include "fb/Database.h"

#include "fb/Api.h"
#include "fb/CommandWatch.h"
#include "fb/Errors.h"
#include "fb/Transaction.h"

#include <QPointer>

namespace fb {

using namespace Firebird;

namespace {

// Slots of the signals emitted while a connection ends may delete transactions; walk guarded copies.
QList<QPointer<Transaction>> guarded(const QList<Transaction *> &list)
{
    QList<QPointer<Transaction>> out;
    out.reserve(list.size());
    for (Transaction *tr : list)
        out.append(tr);
    return out;
}

} // namespace

Database::Database(QObject *parent) : QObject(parent) {}

Database::~Database()
{
    // An exception must not leave a destructor. disconnect can rethrow a refused commit after its
    // work is done; the handles that remain are then let go.
    try {
        disconnect();
    } catch (const Error &) {
        releaseAfterLoss();
    }
    // A transaction that outlives the database must not keep a pointer to it.
    for (Transaction *tr : std::as_const(m_transactions))
        tr->m_db = nullptr;
}

void Database::setConnectionString(const QString &name)
{
    if (name != m_name)
        m_lost = false; // another base is connected by its own routine, not made again
    m_name = name;
}

IAttachment *Database::attachment()
{
    // Disconnecting a live connection clears m_lost, so a later call throws below instead of
    // connecting again.
    if (!m_attachment && m_lost)
        reconnect();
    if (!m_attachment)
        throw ClientError(QStringLiteral("База данных не подключена"));
    return m_attachment;
}

void Database::connect()
{
    if (!m_attachment)
        attach(false, 0, QString());
}

void Database::create(int pageSize, const QString &defaultCharset)
{
    if (m_attachment)
        throw ClientError(QStringLiteral("База данных уже подключена"));
    attach(true, pageSize, defaultCharset);
}

void Database::attach(bool create, int pageSize, const QString &defaultCharset)
{
    if (m_name.trimmed().isEmpty())
        throw ClientError(QStringLiteral("Не задано имя базы данных"));

    api::Status st;
    IXpbBuilder *dpb = api::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    // Declared after the check, when there is a builder to dispose, and run on every exit below,
    // exceptions included. It also outlives the attach call, which reads buf from the builder's
    // memory.
    struct Disposer {
        IXpbBuilder *b;
        ~Disposer() { b->dispose(); }
    } disposer{dpb};

    // Every string of the block is UTF-8 then, so Cyrillic paths and names arrive intact.
    dpb->insertTag(&st, isc_dpb_utf8_filename);
    if (!m_user.isEmpty())
        dpb->insertString(&st, isc_dpb_user_name, m_user.toUtf8().constData());
    if (!m_password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, m_password.toUtf8().constData());
    if (!m_role.isEmpty())
        dpb->insertString(&st, isc_dpb_sql_role_name, m_role.toUtf8().constData());
    if (!m_charset.isEmpty())
        dpb->insertString(&st, isc_dpb_lc_ctype, m_charset.toLatin1().constData());
    if (create) {
        dpb->insertInt(&st, isc_dpb_page_size, pageSize);
        dpb->insertString(&st, isc_dpb_set_db_charset, defaultCharset.toLatin1().constData());
        dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    }
    // Keep adds no tag, so the base stays with its own setting.
    if (m_forcedWrites != ForcedWrites::Keep)
        dpb->insertInt(&st, isc_dpb_force_write, m_forcedWrites == ForcedWrites::On ? 1 : 0);
    st.check();

    const QByteArray name = m_name.toUtf8();
    const unsigned len = dpb->getBufferLength(&st);
    const unsigned char *buf = dpb->getBuffer(&st);
    st.check();
    IAttachment *att = create ? api::provider()->createDatabase(&st, name.constData(), len, buf)
                              : api::provider()->attachDatabase(&st, name.constData(), len, buf);
    if (st.failed()) {
        if (att)
            att->release();
        st.check();
    }
    // The state is complete before connected is emitted, since slots may use the connection at
    // once. Attaching also counts as this command's check, so checkConnection sends no ping in the
    // same command.
    m_attachment = att;
    m_lost = false;
    m_server = !isLocalPath(m_name);
    if (m_server)
        CommandWatch::install();
    m_checkedAt = CommandWatch::current();
    emit connected();
}

void Database::disconnect()
{
    // A connection already lost stays to be made again by the next use.
    if (!m_attachment)
        return;
    m_lost = false;
    emit aboutToDisconnect();
    std::exception_ptr failure;
    for (const QPointer<Transaction> &tr : guarded(m_transactions)) {
        if (!tr)
            continue;
        // A failure comes back as a value, so the other transactions are still ended; the first
        // one is kept to be rethrown.
        std::exception_ptr e = tr->endOnDisconnect();
        if (e && !failure)
            failure = e;
    }
    // The list is copied afresh, because ending the transactions may have changed it.
    for (const QPointer<Transaction> &tr : guarded(m_transactions))
        if (tr)
            tr->notifyDetaching(false);

    if (m_attachment) {
        api::Status st;
        m_attachment->detach(&st);
        if (st.failed())
            m_attachment->release(); // the connection is gone anyway; let the handle go
        m_attachment = nullptr;
    }
    emit disconnected();
    // The base is disconnected either way; a commit it refused on the way is still reported.
    if (failure)
        std::rethrow_exception(failure);
}

void Database::drop()
{
    if (!m_attachment)
        throw ClientError(QStringLiteral("База данных не подключена"));
    emit aboutToDisconnect();
    for (const QPointer<Transaction> &tr : guarded(m_transactions)) {
        if (!tr)
            continue;
        tr->notifyDetaching(true);
        if (tr->isActive()) {
            api::Status st;
            // Rolled back and not committed, as the base is about to be deleted.
            tr->m_handle->rollback(&st);
            if (st.failed())
                tr->dropHandle();
            else
                tr->m_handle = nullptr; // released by the successful rollback
        }
    }
    api::Status st;
    m_attachment->dropDatabase(&st);
    // A refused drop throws here with the attachment still held, though the transactions have been
    // rolled back by then.
    st.check();
    m_attachment = nullptr; // released by the successful drop
    emit disconnected();
}

void Database::releaseAfterLoss()
{
    // No detach is tried, since a lost server could not answer it. The transactions let go of
    // their handles before the attachment they belong to is released.
    for (Transaction *tr : std::as_const(m_transactions))
        tr->dropHandle();
    if (m_attachment) {
        m_attachment->release();
        m_attachment = nullptr;
    }
}

bool Database::ping()
{
    if (!m_attachment)
        return false;
    api::Status st;
    m_attachment->ping(&st);
    if (!st.failed()) {
        m_checkedAt = CommandWatch::current();
        return true;
    }
    connectionLost();
    return false;
}

void Database::checkConnection()
{
    if (!m_attachment || !m_server || m_checkedAt == CommandWatch::current())
        return;
    // Worked out before the ping, because a failed ping drops the transaction handles it depends
    // on.
    bool writing = false;
    for (Transaction *tr : std::as_const(m_transactions))
        writing = writing || (tr->isActive() && tr->hasWrites());
    if (ping())
        return;
    // Uncommitted writes went with the connection, and a silent reconnect would let the next
    // statement run without them. m_lost stays set, so a later attachment call can still
    // reconnect.
    if (writing)
        throw ServerError(QStringLiteral("Потеряна связь с сервером базы данных"), codes::conn_lost, 0, QString(),
                          {codes::conn_lost});
    reconnect();
}

void Database::reconnect()
{
    // A server that is down answers no statement of this command: it is asked once.
    if (m_failure && m_failedAt == CommandWatch::current())
        std::rethrow_exception(m_failure);
    m_failure = nullptr;
    try {
        connect();
    } catch (const Error &) {
        // If connecting fails in command 12, later attempts in that command rethrow this same
        // error; command 13 asks the server again.
        m_failure = std::current_exception();
        m_failedAt = CommandWatch::current();
        throw;
    }
}

void Database::connectionLost()
{
    if (!m_attachment)
        return;
    emit aboutToDisconnect();
    // The transactions are told while the handles still exist; these are released right after.
    for (const QPointer<Transaction> &tr : guarded(m_transactions))
        if (tr)
            tr->notifyLost();
    releaseAfterLoss();
    // Set before disconnected is emitted, so a slot that asks for the attachment starts a
    // reconnect.
    m_lost = true;
    emit disconnected();
}

// srv:/data/a.fdb names a server; /data/a.fdb and a bare a.fdb are local. Testing the slash first
// keeps an absolute path local even with a colon in it.
bool isLocalPath(const QString &connectionString)
{
    return connectionString.startsWith(QLatin1Char('/')) || !connectionString.contains(QLatin1Char(':'));
}

QString serverHostOf(const QString &connectionString)
{
    if (isLocalPath(connectionString))
        return QString();
    // srv/3050:/data/a.fdb gives srv: cut at the first colon, then at the slash before the port.
    return connectionString.section(QLatin1Char(':'), 0, 0).section(QLatin1Char('/'), 0, 0);
}

QString pathOf(const QString &connectionString)
{
    if (isLocalPath(connectionString))
        return connectionString;
    // Only the first colon splits, so later ones stay in the path.
    return connectionString.mid(connectionString.indexOf(QLatin1Char(':')) + 1);
}

} // namespace fb
