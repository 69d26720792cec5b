#include "content/dmMain.h"

#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Transaction.h"

QPointer<Tdm> dm;

int MenuFontSize = -1;

int CurTemaCode = 0;
int CurTemaLevel = 0;
bool LocateCurTema = false;
bool LocateCurDoc = false;
int CurDocCode = 0;
int CurDocLevel = 0;
int CurTestCode = 0;
QString CurTestName;
int CurProgCode = 0;
int CurProgLevel = 0;
quint8 EditMode = 0;
int SelFirmCode = 0;
QString SelFirmName;
int SelPostCode = 0;
QString SelPostName;
int CurProtCode = 0;
int CurSysQuestCode = 0;
int CurSysQuestLevel = 0;
int CurQuestType = 0;
int CurQCardSetCode = 0;
quint8 ByTicketSet = 0;
QString LastPictDir;
quint8 DeleteConfirmed = 0;

namespace {

fb::Database *makeBase(const char *name, QObject *parent)
{
    auto *db = new fb::Database(parent);
    db->setObjectName(QString::fromLatin1(name));
    db->setCharset(QStringLiteral("WIN1251"));
    return db;
}

fb::Transaction *makeTransaction(const char *name, fb::Database *db, QObject *parent)
{
    auto *tr = new fb::Transaction(db, parent);
    tr->setObjectName(QString::fromLatin1(name));
    fb::TransactionOptions o;
    o.isolation = fb::TransactionOptions::Isolation::ReadCommitted;
    o.recordVersion = true;
    o.wait = false;
    tr->setOptions(o);
    // Every edit is committed as it is posted; what is still open when a base disconnects is
    // only read work, and is committed with it.
    tr->setEndAction(fb::Transaction::EndAction::Commit);
    return tr;
}

} // namespace

Tdm::Tdm(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dm"));
    DB_BTZ = makeBase("DB_BTZ", this);
    DB_Person = makeBase("DB_Person", this);
    DB_Prot = makeBase("DB_Prot", this);
    IBTransaction1 = makeTransaction("IBTransaction1", DB_BTZ, this);
    IBTransaction2 = makeTransaction("IBTransaction2", DB_BTZ, this);
    IBTransaction3 = makeTransaction("IBTransaction3", DB_Person, this);
    IBTransaction4 = makeTransaction("IBTransaction4", DB_Prot, this);
    IBTransaction5 = makeTransaction("IBTransaction5", DB_BTZ, this);
    DB_BTZ->setDefaultTransaction(IBTransaction1);
    DB_Person->setDefaultTransaction(IBTransaction3);
    DB_Prot->setDefaultTransaction(IBTransaction4);
}

Tdm::~Tdm()
{
    // Normally the main window has disconnected them already.
    for (fb::Database *db : {DB_BTZ, DB_Person, DB_Prot}) {
        try {
            db->disconnect();
        } catch (const fb::Error &) {
            // Disconnected either way; nobody is left to tell at this point.
        }
    }
}
