#include "learning/dmMain.h"

#include "app/Application.h"
#include "data/Dataset.h"
#include "data/NamedDataset.h"
#include "fb/Database.h"
#include "fb/NamedDatabase.h"
#include "fb/NamedTransaction.h"

QPointer<Tdm> dm;

Tdm::Tdm(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dm"));
    DB_BTZ = fb::namedDatabase("DB_BTZ", this);
    // Nothing is written here: whatever ends the transaction has nothing to keep.
    IBTransaction1 = fb::namedTransaction("IBTransaction1", DB_BTZ, fb::Transaction::EndAction::Rollback, this);
    fb::TransactionOptions o;
    // Read-only: the engine counts it committed from its start, so a study form left open holds
    // back no collection of old record versions.
    o.readOnly = true;
    IBTransaction1->setOptions(o);
    DB_BTZ->setDefaultTransaction(IBTransaction1);

    Dataset::setDefaultErrorHandler(
        [](const QString &message, const QString &caption) { app::showError(message, caption); });
}

Tdm::~Tdm()
{
    // Normally the main window has disconnected them already.
    disconnectQuietly(bases());
}

Dataset *readOnlyDataset(const char *name, fb::Transaction *tr, const QString &sql, const QStringList &keys,
                         QObject *owner)
{
    Dataset *ds = namedDataset(name, tr, owner);
    ds->setSelectSql(sql);
    ds->setKeyFields(keys);
    ds->setReadOnly(true);
    return ds;
}
