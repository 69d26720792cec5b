#pragma once

#include <QList>
#include <QObject>

#include <exception>

namespace Firebird {
class ITransaction;
}

namespace fb {

class Database;
class Transaction;

struct TransactionOptions {
    enum class Isolation { ReadCommitted, Concurrency, Consistency };
    Isolation isolation = Isolation::ReadCommitted;
    bool recordVersion = true;
    bool wait = false;
    bool readOnly = false;
};

// Something that holds engine resources inside a transaction (an open cursor, a prepared
// statement) and must let go of them before the transaction or its database ends.
class TransactionClient {
public:
    virtual ~TransactionClient() = default;
    // Transaction tr ends (commit or rollback): close the cursors open in it. With the context
    // kept (a retaining end of a transaction that reads apart, see setReadsApart) what was read
    // stays: a client that still needs rows from a cursor in tr takes them before it ends,
    // in contextKeeping, which every client hears before any hears transactionEnding.
    virtual void contextKeeping(Transaction *tr) { (void)tr; }
    virtual void transactionEnding(Transaction *tr, bool contextKept) = 0;
    // The database is about to detach: release prepared statements too.
    virtual void databaseDetaching() = 0;
    // Transaction tr itself goes away.
    virtual void transactionDestroyed(Transaction *tr) = 0;
    // The server dropped the connection under tr: its handles are gone, nothing can be asked of
    // the base. By default as though tr ended and the database detached; a client that keeps what
    // it read (and what the user typed) lets go of its handles only.
    virtual void connectionLost(Transaction *tr)
    {
        transactionEnding(tr, false);
        databaseDetaching();
    }
};

class Transaction : public QObject {
    Q_OBJECT
public:
    enum class EndAction { Commit, Rollback };

    explicit Transaction(Database *db = nullptr, QObject *parent = nullptr);
    ~Transaction() override;

    void setDatabase(Database *db);
    Database *database() const { return m_db; }
    void setOptions(const TransactionOptions &options) { m_options = options; }
    const TransactionOptions &options() const { return m_options; }
    // What happens to this transaction, when active, as its database disconnects.
    void setEndAction(EndAction action) { m_endAction = action; }
    EndAction endAction() const { return m_endAction; }

    // Selects then run in a read-only read committed transaction of their own while this one has
    // written nothing uncommitted, and a retaining commit or rollback becomes a real one that
    // keeps the datasets' rows and positions. The engine counts a read-only read committed
    // transaction as committed from its start, so neither an open list nor an idle program holds
    // back the collection of old record versions; a retaining end of a write transaction would.
    void setReadsApart(bool on);
    bool readsApart() const { return m_reader != nullptr; }
    // The transaction a select runs in now: the reader while nothing is written here, else this.
    Transaction *forSelect();
    // A statement that changes the base ran here (selects of this transaction run here from now
    // until it ends, so they see it).
    void noteWrite() { m_writes = true; }
    bool hasWrites() const { return m_writes; }

    void start();
    void ensureStarted()
    {
        if (!isActive())
            start();
    }
    bool isActive() const { return m_handle != nullptr; }
    void commit();
    void rollback();
    void commitRetaining();
    void rollbackRetaining();

    // The engine's handle, starting the transaction when it is not active.
    Firebird::ITransaction *handle();

    void addClient(TransactionClient *client);
    void removeClient(TransactionClient *client);

signals:
    void started();
    // Emitted after a commit or rollback, retaining or not.
    void ended(bool committed, bool retaining);

private:
    friend class Database;
    void finish(bool commit, bool retaining);
    void notifyKeeping();
    // Runs the end action; a refused commit is rolled back and returned to be reported.
    std::exception_ptr endOnDisconnect();
    void notifyEnding(bool contextKept = false);
    // The database detaches: clients close their cursors (when ending) and release statements.
    void notifyDetaching(bool ending);
    // The connection is gone: clients hear it, then the handle goes.
    void notifyLost();
    void dropHandle();

    Database *m_db = nullptr;
    TransactionOptions m_options;
    EndAction m_endAction = EndAction::Commit;
    Firebird::ITransaction *m_handle = nullptr;
    QList<TransactionClient *> m_clients;
    Transaction *m_reader = nullptr; // owned; see setReadsApart
    bool m_writes = false;
};

} // namespace fb
