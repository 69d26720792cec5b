#pragma once

#include "common/frame/SharedState.h"

#include <QObject>
#include <QPointer>

namespace fb {
class Database;
class Transaction;
} // namespace fb

// The administration program's data module: the three bases and their four transactions, all
// read committed, record versions, no wait. No base is connected when it is created; the main
// window connects them on demand. It has no datasets: the jobs read with their own reader.
class Tdm : public QObject {
    Q_OBJECT
public:
    explicit Tdm(QObject *parent = nullptr);
    ~Tdm() override;

    // The bases by kind, for the main window.
    ModuleBases bases() const { return {DB_BTZ, DB_Person, DB_Prot}; }

    fb::Database *DB_BTZ = nullptr;    // test-task base, default transaction IBTransaction1
    fb::Database *DB_Person = nullptr; // staff base, default transaction IBTransaction3
    fb::Database *DB_Prot = nullptr;   // protocol base, default transaction IBTransaction4

    fb::Transaction *IBTransaction1 = nullptr; // DB_BTZ
    fb::Transaction *IBTransaction2 = nullptr; // DB_BTZ
    fb::Transaction *IBTransaction3 = nullptr; // DB_Person
    fb::Transaction *IBTransaction4 = nullptr; // DB_Prot
};

extern QPointer<Tdm> dm;

// CurLevel, ExePath and IniFileName are the module variables of common/SharedState.h.
