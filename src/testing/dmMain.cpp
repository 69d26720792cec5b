/*
 * Builds the data layer the testing forms share. The order of construction follows the
 * dependencies: bases first, then the transactions that run on them, then the datasets that read
 * through those transactions, and last the answers, which take the question dataset as their
 * master. The protocol dataset is the one that gets insert, update and delete statements; themes,
 * questions and answers are read-only.
 */
#include "testing/dmMain.h"

#include "app/Application.h"
#include "data/Dataset.h"
#include "data/NamedDataset.h"
#include "fb/Database.h"
#include "fb/NamedDatabase.h"
#include "fb/NamedTransaction.h"

QPointer<Tdm> dm;

namespace {

const QString SqlProtSelect = QStringLiteral("select * from Protocol\nwhere ProtCode=:ProtCode");
const QString SqlProtRefresh = QStringLiteral("Select *\nfrom Protocol \nwhere\n  PROTCODE = :PROTCODE");
// Feeds both the insert and the update, so a column added here reaches both. Each name also serves
// as its parameter name.
const QStringList ProtColumns = {"CORRECT",    "CURDATE",      "EX",       "EXAMINER", "FIO",          "FIRMNAME",
                                 "GOOD",       "KEEPQUEST",    "MARK",     "MISSED",   "NEXTDATE",     "POSTNAME",
                                 "flQCardSet", "PROGNAME",     "PROTCODE", "QUESTCNT", "SATISF",       "SHOWANSCNT",
                                 "TESTNAME",   "TESTTIME",     "TESTTYPE", "WRONG",    "SHOWNEXTDATE", "TESTBEGIN",
                                 "TESTEND",    "TESTINTERVAL", "QCARDNAME"};
const QString SqlProtDelete = QStringLiteral("delete from Protocol\nwhere\n  PROTCODE = :OLD_PROTCODE");
const QString SqlTemaSelect = QStringLiteral("select * from TEMA \nORDER BY TemaCode, TemaLevel");
const QString SqlQuestSelect =
    QStringLiteral("select QuestText, SysQuestCode, HelpFile, PictFile from QUEST \nwhere SysQuestCode IN (1)");
const QString SqlAnsSelect = QStringLiteral(
    "select * from Answer\nwhere SysQuestCode= :SysQuestCode AND SysQuestLevel= :SysQuestLevel\nORDER BY AnsCode");

// Names and parameters come from the same list in the same order, so each value meets its column:
// CORRECT, CURDATE gives "(CORRECT, CURDATE)" and "(:CORRECT, :CURDATE)".
QString protInsert()
{
    QStringList params;
    for (const QString &c : ProtColumns)
        params << QLatin1Char(':') + c;
    return QStringLiteral("insert into Protocol\n  (") + ProtColumns.join(QStringLiteral(", "))
           + QStringLiteral(")\nvalues\n  (") + params.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// PROTCODE is itself among the columns set, so the row is found by the separate parameter
// :OLD_PROTCODE; with :PROTCODE in the where clause a changed key would look for the wrong row.
QString protModify()
{
    QStringList sets;
    for (const QString &c : ProtColumns)
        sets << QStringLiteral("  ") + c + QStringLiteral(" = :") + c;
    return QStringLiteral("update Protocol\nset\n") + sets.join(QStringLiteral(",\n"))
           + QStringLiteral("\nwhere\n  PROTCODE = :OLD_PROTCODE");
}

} // namespace

Tdm::Tdm(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dm"));
    DB_BTZ = fb::namedDatabase("DB_BTZ", this);
    DB_Person = fb::namedDatabase("DB_Person", this);
    DB_Prot = fb::namedDatabase("DB_Prot", this);
    const auto commit = fb::Transaction::EndAction::Commit;
    IBTransaction1 = fb::namedTransaction("IBTransaction1", DB_BTZ, commit, this);
    IBTransaction2 = fb::namedTransaction("IBTransaction2", DB_BTZ, commit, this);
    IBTransaction3 = fb::namedTransaction("IBTransaction3", DB_Person, commit, this);
    IBTransaction4 = fb::namedTransaction("IBTransaction4", DB_Prot, commit, this);
    // Lists read in a read-only transaction beside them and a save ends them for good, so neither
    // an open form nor an idle program holds back the engine's collection of old record versions.
    for (fb::Transaction *tr : {IBTransaction1, IBTransaction2, IBTransaction3, IBTransaction4})
        tr->setReadsApart(true);
    DB_BTZ->setDefaultTransaction(IBTransaction1);
    DB_Person->setDefaultTransaction(IBTransaction3);
    DB_Prot->setDefaultTransaction(IBTransaction4);

    // The handler is set on the class, not on one dataset, and captures nothing, so it does not
    // depend on this module staying alive.
    Dataset::setDefaultErrorHandler(
        [](const QString &message, const QString &caption) { app::showError(message, caption); });

    dstProt = namedDataset("dstProt", IBTransaction4, this);
    dstProt->setCachedUpdates(true);
    dstProt->setSelectSql(SqlProtSelect);
    dstProt->setRefreshSql(SqlProtRefresh);
    dstProt->setInsertSql(protInsert());
    dstProt->setModifySql(protModify());
    dstProt->setDeleteSql(SqlProtDelete);
    dstProt->setGenerator(QStringLiteral("PROTCODE"), QStringLiteral("GN_PROTCODE"));

    dstTema = namedDataset("dstTema", IBTransaction1, this);
    dstTema->setSelectSql(SqlTemaSelect);
    dstTema->setReadOnly(true);

    dstQuest = namedDataset("dstQuest", IBTransaction1, this);
    dstQuest->setSelectSql(SqlQuestSelect);
    dstQuest->setReadOnly(true);
    // A second name for the same object, not a separate source. It has to be assigned before
    // setMaster below, which would otherwise be handed a null pointer.
    dsQuest = dstQuest;

    dstAns = namedDataset("dstAns", IBTransaction1, this);
    dstAns->setSelectSql(SqlAnsSelect);
    dstAns->setReadOnly(true);
    dstAns->setMaster(dsQuest);

    DataModuleCreate();
}

// This body runs before QObject's destructor deletes the children, so the bases still exist when
// they are disconnected.
Tdm::~Tdm()
{
    // Normally the main window has disconnected them already.
    disconnectQuietly(bases());
}

void Tdm::DataModuleCreate()
{
    choice.reset();
}
