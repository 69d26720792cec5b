#include "dbadmin/dmMain.h"

#include "fb/Database.h"
#include "fb/Transaction.h"

QPointer<Tdm> dm;

namespace {

fb::Transaction *makeTransaction(fb::Database *db, const char *name, QObject *owner)
{
    auto *tr = new fb::Transaction(db, owner);
    tr->setObjectName(QString::fromLatin1(name));
    // The program only reads through these: nothing of theirs is worth committing on the way out.
    tr->setEndAction(fb::Transaction::EndAction::Rollback);
    // What it reads (the identity rows, the lists of the partial copies) is read in a read-only
    // transaction beside it, so the program left open holds back no collection of old versions.
    tr->setReadsApart(true);
    return tr;
}

fb::Database *makeDatabase(const char *name, QObject *owner)
{
    auto *db = new fb::Database(owner);
    db->setObjectName(QString::fromLatin1(name));
    db->setCharset(QStringLiteral("WIN1251"));
    return db;
}

} // namespace

Tdm::Tdm(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dm"));
    DB_BTZ = makeDatabase("DB_BTZ", this);
    DB_Person = makeDatabase("DB_Person", this);
    DB_Prot = makeDatabase("DB_Prot", this);
    IBTransaction1 = makeTransaction(DB_BTZ, "IBTransaction1", this);
    IBTransaction2 = makeTransaction(DB_BTZ, "IBTransaction2", this);
    IBTransaction3 = makeTransaction(DB_Person, "IBTransaction3", this);
    IBTransaction4 = makeTransaction(DB_Prot, "IBTransaction4", this);
    DB_BTZ->setDefaultTransaction(IBTransaction1);
    DB_Person->setDefaultTransaction(IBTransaction3);
    DB_Prot->setDefaultTransaction(IBTransaction4);
}

Tdm::~Tdm()
{
    for (fb::Database *db : {DB_BTZ, DB_Person, DB_Prot}) {
        try {
            db->disconnect();
        } catch (...) {
            // Going away: the connection is released either way.
        }
    }
}
