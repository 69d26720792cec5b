#pragma once

#include "dbadmin/JobTables.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class ConnectionHost;
class DatabaseJob;
class QFileDialog;
class QWidget;

namespace fb {
class Database;
class Transaction;
} // namespace fb

namespace jobs {
// The update package: a whole copy of the test-task base one level up, with only the three
// generators of regulations, tickets and templates copied.
Job prepareUpdateBTZ();
} // namespace jobs

// Accepting an update package into the connected test-task base at its level L: themes,
// documents, links, questions with pictures, answers, programs and program links below L become
// the package's in one transaction of the base, and a change list file records what was added
// and removed. Runs under the job's rules (no input, no closing).
class UpdateAccept : public QObject {
    Q_OBJECT
public:
    UpdateAccept(ConnectionHost *host, DatabaseJob *job, QWidget *owner);
    ~UpdateAccept() override;

    fb::Database *Imp_DB = nullptr;    // the package; only read
    fb::Transaction *trImp = nullptr;
    QFileDialog *dlgOpen = nullptr;

    // The whole command, every outcome shown. True when the merge was committed.
    bool run();

signals:
    void progressStep(const QString &text, int position);

private:
    struct Merge;
    bool checks(int level, QString *packageLevel);

    ConnectionHost *m_host;
    DatabaseJob *m_job;
    QPointer<QWidget> m_owner;
};
