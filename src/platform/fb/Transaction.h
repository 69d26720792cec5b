#pragma once

#include <QList>
#include <QObject>

#include <exception>

namespace Firebird {
class ITransaction;
}

namespace fb {

class Database;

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
    // The transaction ends for good (commit or rollback without retaining): close cursors.
    virtual void transactionEnding() = 0;
    // The database is about to detach: release prepared statements too.
    virtual void databaseDetaching() = 0;
    // The transaction object itself goes away.
    virtual void transactionDestroyed() = 0;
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

    void start();
    void ensureStarted() { if (!isActive()) start(); }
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
    // Runs the end action; a refused commit is rolled back and returned to be reported.
    std::exception_ptr endOnDisconnect();
    void notifyEnding();
    // The database detaches: clients close their cursors (when ending) and release statements.
    void notifyDetaching(bool ending);
    void dropHandle();

    Database *m_db = nullptr;
    TransactionOptions m_options;
    EndAction m_endAction = EndAction::Commit;
    Firebird::ITransaction *m_handle = nullptr;
    QList<TransactionClient *> m_clients;
};

} // namespace fb
