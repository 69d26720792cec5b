#include "fb/Transaction.h"

#include "fb/Api.h"
#include "fb/Database.h"
#include "fb/Errors.h"

namespace fb {

using namespace Firebird;

Transaction::Transaction(Database *db, QObject *parent) : QObject(parent)
{
    setDatabase(db);
}

Transaction::~Transaction()
{
    if (isActive()) {
        try {
            notifyEnding();
        } catch (...) {
        }
        api::Status st;
        m_handle->rollback(&st);
        // A successful rollback has released the interface; a failed one leaves it to us.
        if (st.failed())
            dropHandle();
        else
            m_handle = nullptr;
    }
    const auto clients = m_clients;
    for (TransactionClient *c : clients)
        if (m_clients.contains(c))
            c->transactionDestroyed(this);
    if (m_db)
        m_db->m_transactions.removeAll(this);
}

void Transaction::setDatabase(Database *db)
{
    if (db == m_db)
        return;
    if (isActive())
        throw ClientError(QStringLiteral("Нельзя сменить базу данных активной транзакции"));
    if (m_db)
        m_db->m_transactions.removeAll(this);
    m_db = db;
    if (m_db)
        m_db->m_transactions.append(this);
    if (m_reader)
        m_reader->setDatabase(db);
}

void Transaction::setReadsApart(bool on)
{
    if (on == readsApart())
        return;
    if (!on) {
        delete m_reader;
        m_reader = nullptr;
        return;
    }
    m_reader = new Transaction(m_db, this);
    m_reader->setObjectName(objectName() + QStringLiteral("_read"));
    TransactionOptions o;
    o.isolation = TransactionOptions::Isolation::ReadCommitted;
    o.recordVersion = true;
    o.wait = false;
    o.readOnly = true;
    m_reader->setOptions(o);
    m_reader->setEndAction(EndAction::Rollback);
}

Transaction *Transaction::forSelect()
{
    return m_reader && !m_writes ? m_reader : this;
}

void Transaction::start()
{
    if (isActive())
        throw ClientError(QStringLiteral("Транзакция уже запущена"));
    if (!m_db)
        throw ClientError(QStringLiteral("Транзакция не связана с базой данных"));
    m_db->checkConnection();
    IAttachment *att = m_db->attachment();

    api::Status st;
    IXpbBuilder *tpb = api::util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    st.check();
    switch (m_options.isolation) {
    case TransactionOptions::Isolation::ReadCommitted:
        tpb->insertTag(&st, isc_tpb_read_committed);
        tpb->insertTag(&st, m_options.recordVersion ? isc_tpb_rec_version : isc_tpb_no_rec_version);
        break;
    case TransactionOptions::Isolation::Concurrency: tpb->insertTag(&st, isc_tpb_concurrency); break;
    case TransactionOptions::Isolation::Consistency: tpb->insertTag(&st, isc_tpb_consistency); break;
    }
    tpb->insertTag(&st, m_options.wait ? isc_tpb_wait : isc_tpb_nowait);
    tpb->insertTag(&st, m_options.readOnly ? isc_tpb_read : isc_tpb_write);
    ITransaction *handle = nullptr;
    if (!st.failed())
        handle = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    tpb->dispose();
    st.check();
    m_handle = handle;
    emit started();
}

ITransaction *Transaction::handle()
{
    ensureStarted();
    return m_handle;
}

void Transaction::addClient(TransactionClient *client)
{
    if (!m_clients.contains(client))
        m_clients.append(client);
}

void Transaction::removeClient(TransactionClient *client)
{
    m_clients.removeAll(client);
}

void Transaction::notifyKeeping()
{
    const auto clients = m_clients;
    for (TransactionClient *c : clients)
        if (m_clients.contains(c))
            c->contextKeeping(this);
}

void Transaction::notifyEnding(bool contextKept)
{
    // A client may remove others (or itself) while it lets go; call only those still registered.
    const auto clients = m_clients;
    for (TransactionClient *c : clients)
        if (m_clients.contains(c))
            c->transactionEnding(this, contextKept);
}

void Transaction::notifyDetaching(bool ending)
{
    const auto clients = m_clients;
    for (TransactionClient *c : clients) {
        if (!m_clients.contains(c))
            continue;
        if (ending)
            c->transactionEnding(this, false);
        if (m_clients.contains(c))
            c->databaseDetaching();
    }
}

void Transaction::notifyLost()
{
    const auto clients = m_clients;
    for (TransactionClient *c : clients)
        if (m_clients.contains(c))
            c->connectionLost(this);
    dropHandle();
}

void Transaction::dropHandle()
{
    if (m_handle) {
        m_handle->release();
        m_handle = nullptr;
    }
    m_writes = false;
}

void Transaction::finish(bool commit, bool retaining)
{
    if (!isActive() && m_reader) {
        // Nothing was written: its selects ran in the reader. A real end still ends what was read
        // through it, as it did when those reads started it.
        if (!retaining) {
            notifyEnding();
            m_writes = false;
            emit ended(commit, false);
        }
        return;
    }
    if (!isActive())
        throw ClientError(QStringLiteral("Транзакция не активна"));
    // Reading apart, nothing needs the engine's retaining end: the transaction really ends and
    // the datasets keep what they read.
    const bool kept = retaining && m_reader;
    if (kept) {
        notifyKeeping();
        notifyEnding(true);
        retaining = false;
    } else if (!retaining) {
        notifyEnding();
    }
    api::Status st;
    if (commit) {
        if (retaining)
            m_handle->commitRetaining(&st);
        else
            m_handle->commit(&st);
    } else {
        if (retaining)
            m_handle->rollbackRetaining(&st);
        else
            m_handle->rollback(&st);
    }
    if (st.failed()) {
        // A failed commit leaves the transaction open: the caller decides to roll it back.
        // A failed rollback means the connection is gone: the handle is of no further use.
        if (!commit && !retaining)
            dropHandle();
        st.check();
    }
    // A successful commit/rollback releases the interface itself.
    if (!retaining)
        m_handle = nullptr;
    m_writes = false;
    emit ended(commit, retaining || kept);
}

void Transaction::commit()
{
    finish(true, false);
}
void Transaction::rollback()
{
    finish(false, false);
}
void Transaction::commitRetaining()
{
    finish(true, true);
}
void Transaction::rollbackRetaining()
{
    finish(false, true);
}

std::exception_ptr Transaction::endOnDisconnect()
{
    if (!isActive())
        return nullptr;
    std::exception_ptr failure;
    try {
        if (m_endAction == EndAction::Commit)
            commit();
        else
            rollback();
        return nullptr;
    } catch (const Error &) {
        failure = std::current_exception();
    }
    // The commit was refused or the connection is gone: roll back what is left, quietly.
    if (isActive()) {
        api::Status st;
        m_handle->rollback(&st);
        if (st.failed())
            dropHandle();
        else
            m_handle = nullptr;
    }
    return failure;
}

} // namespace fb
