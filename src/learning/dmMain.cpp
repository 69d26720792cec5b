#include "learning/dmMain.h"

#include "app/Application.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Transaction.h"

QPointer<Tdm> dm;

int CurProgCode = 0;
int CurProgLevel = 0;
QString CurProgName;

Tdm::Tdm(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dm"));
    DB_BTZ = new fb::Database(this);
    DB_BTZ->setObjectName(QStringLiteral("DB_BTZ"));
    DB_BTZ->setCharset(QStringLiteral("WIN1251"));

    IBTransaction1 = new fb::Transaction(DB_BTZ, this);
    IBTransaction1->setObjectName(QStringLiteral("IBTransaction1"));
    fb::TransactionOptions o;
    o.isolation = fb::TransactionOptions::Isolation::ReadCommitted;
    o.recordVersion = true;
    o.wait = false;
    // Read-only: the engine counts it committed from its start, so a study form left open holds
    // back no collection of old record versions.
    o.readOnly = true;
    IBTransaction1->setOptions(o);
    // Nothing is written here: whatever ends the transaction has nothing to keep.
    IBTransaction1->setEndAction(fb::Transaction::EndAction::Rollback);
    DB_BTZ->setDefaultTransaction(IBTransaction1);

    Dataset::setDefaultErrorHandler([](const QString &message) { app::showError(message); });
}

Tdm::~Tdm()
{
    try {
        DB_BTZ->disconnect();
    } catch (const fb::Error &) {
        // Disconnected either way; nobody is left to tell at this point.
    }
}

Dataset *readOnlyDataset(const char *name, const QString &sql, const QStringList &keys, QObject *owner)
{
    auto *ds = new Dataset(owner);
    ds->setObjectName(QString::fromLatin1(name));
    ds->setTransaction(dm->IBTransaction1);
    ds->setSelectSql(sql);
    ds->setKeyFields(keys);
    ds->setReadOnly(true);
    return ds;
}
