#pragma once

#include "common/frame/SharedState.h"
#include "testing/TestChoice.h"

#include <QObject>
#include <QPointer>
#include <QString>

class Dataset;

namespace fb {
class Database;
class Transaction;
} // namespace fb

// The testing program's data module: the three bases, their transactions and the datasets the
// test runner and the protocol writer share. Nothing is connected when it is created; the main
// window's ConnectDB connects the bases on demand and the datasets connect theirs when they open.
// The protocol of a finished test is written and committed in a transaction of its own
// (ProtocolWrite.h); IBTransaction4 only reads protocols.
class Tdm : public QObject, public DataModuleHost {
    Q_OBJECT
public:
    explicit Tdm(QObject *parent = nullptr);
    ~Tdm() override;

    // The bases by kind, for the main window.
    ModuleBases bases() const { return {DB_BTZ, DB_Person, DB_Prot}; }

    fb::Transaction *testTypeTransaction() const override { return IBTransaction2; }
    fb::Transaction *staffTransaction() const override { return IBTransaction3; }
    fb::Database *protocolDatabase() const override { return DB_Prot; }
    fb::Transaction *protocolTransaction() const override { return IBTransaction4; }

    // What the forms hand each other; a chooser writes into it, the header shows it.
    TestChoice choice;
    bool PersEditAllowed = false; // [DB_Pers] PersEdit, read once at start-up

    fb::Database *DB_BTZ = nullptr;    // default transaction IBTransaction1
    fb::Database *DB_Person = nullptr; // default transaction IBTransaction3
    fb::Database *DB_Prot = nullptr;   // default transaction IBTransaction4

    fb::Transaction *IBTransaction1 = nullptr; // DB_BTZ: composer, choosers, the runner's questions
    fb::Transaction *IBTransaction2 = nullptr; // DB_BTZ: regulation list and card
    fb::Transaction *IBTransaction3 = nullptr; // DB_Person: staff, firm and post lists
    fb::Transaction *IBTransaction4 = nullptr; // DB_Prot: protocol list and viewer

    Dataset *dstProt = nullptr;  // the Protocol row being written (GN_PROTCODE)
    Dataset *dstTema = nullptr;  // every theme, for the theme names of a protocol
    Dataset *dstQuest = nullptr; // the drawn questions; the runner replaces its select
    Dataset *dsQuest = nullptr;  // dstQuest as the master of dstAns
    Dataset *dstAns = nullptr;   // the answers of dstQuest's current row

private:
    void DataModuleCreate();
};

extern QPointer<Tdm> dm;
