#pragma once

#include "common/frame/SharedState.h"
#include "learning/StudyChoice.h"

#include <QObject>
#include <QPointer>
#include <QString>

class Dataset;

namespace fb {
class Database;
class Transaction;
} // namespace fb

// The learning program's data module: the test-task base and the one transaction every form of
// the program reads in. Nothing is connected when it is created and nothing is ever written.
class Tdm : public QObject {
    Q_OBJECT
public:
    explicit Tdm(QObject *parent = nullptr);
    ~Tdm() override;

    // The bases by kind, for the main window.
    ModuleBases bases() const { return {DB_BTZ, nullptr, nullptr}; }

    fb::Database *DB_BTZ = nullptr;            // default transaction IBTransaction1
    fb::Transaction *IBTransaction1 = nullptr; // read committed, record versions, no wait

    StudyChoice choice; // the program studied last
};

extern QPointer<Tdm> dm;

// A dataset of a learning form: read-only, in the transaction the form was handed.
Dataset *readOnlyDataset(const char *name, fb::Transaction *tr, const QString &sql, const QStringList &keys,
                         QObject *owner);
