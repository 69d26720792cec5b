#pragma once

#include "common/dbcreate/DbCreator.h"
#include "fb/Database.h"
#include "fb/Transaction.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

namespace testsupport {

// A connected database with one transaction on it, for looking into a base. The
// transaction keeps the layer's defaults; whatever it has not committed is rolled back
// when the connection is destroyed.
struct BaseConnection {
    BaseConnection() { tr.setEndAction(fb::Transaction::EndAction::Rollback); }
    fb::Database db;
    fb::Transaction tr{&db};
};

// The first column of the query's first row; null when there is no row.
QVariant scalar(fb::Transaction *tr, const QString &sql);

// Reads every table of the base once and commits, so the versions that committed deletes left
// behind are collected now. Left to the engine's own collector they can go while the next rows
// are written, and rows a form reads in the base's order then come back in another order.
void collectDeleted(BaseConnection &c);

// A new base of one kind in a temporary folder of its own, made from the schema scripts by
// createBase under the system's database account (DbAccount) or, when owner is given,
// under that user name. The folder and the file go when the object is destroyed; close
// the connections to it first. Creation failures raise fb::Error.
class TempBase {
public:
    explicit TempBase(DbKind kind, int curLevel = 1, const QString &owner = QString());
    ~TempBase();
    TempBase(const TempBase &) = delete;
    TempBase &operator=(const TempBase &) = delete;

    DbKind kind() const { return m_kind; }
    // The base file; also its connection string for the embedded engine.
    const QString &path() const { return m_path; }
    // A connection as user (the account's user when empty), connected, transaction not yet started.
    std::unique_ptr<BaseConnection> connect(const QString &user = QString()) const;

private:
    DbKind m_kind;
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace testsupport
