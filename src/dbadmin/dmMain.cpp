#include "dbadmin/dmMain.h"

#include "fb/Database.h"
#include "fb/NamedDatabase.h"
#include "fb/NamedTransaction.h"

QPointer<Tdm> dm;

Tdm::Tdm(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dm"));
    DB_BTZ = fb::namedDatabase("DB_BTZ", this);
    DB_Person = fb::namedDatabase("DB_Person", this);
    DB_Prot = fb::namedDatabase("DB_Prot", this);
    // The program only reads through these: nothing of theirs is worth committing on the way out.
    const auto rollback = fb::Transaction::EndAction::Rollback;
    IBTransaction1 = fb::namedTransaction("IBTransaction1", DB_BTZ, rollback, this);
    IBTransaction2 = fb::namedTransaction("IBTransaction2", DB_BTZ, rollback, this);
    IBTransaction3 = fb::namedTransaction("IBTransaction3", DB_Person, rollback, this);
    IBTransaction4 = fb::namedTransaction("IBTransaction4", DB_Prot, rollback, this);
    // What it reads (the identity rows, the lists of the partial copies) is read in a read-only
    // transaction beside them, so the program left open holds back no collection of old versions.
    for (fb::Transaction *tr : {IBTransaction1, IBTransaction2, IBTransaction3, IBTransaction4})
        tr->setReadsApart(true);
    DB_BTZ->setDefaultTransaction(IBTransaction1);
    DB_Person->setDefaultTransaction(IBTransaction3);
    DB_Prot->setDefaultTransaction(IBTransaction4);
}

Tdm::~Tdm()
{
    // Normally the main window has disconnected them already.
    disconnectQuietly(bases());
}
