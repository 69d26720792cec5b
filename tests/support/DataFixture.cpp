/*
 * Creates a small Firebird base in a temporary folder and sets up datasets over it. The
 * constructor makes the file, runs the schema script and fills Big when asked; connect() then
 * opens further connections to the same file through m_path. The two setUp functions only hand a
 * Dataset its SQL, transaction and links, so opening it is left to the caller. baseRows reads
 * through a transaction of its own and so shows what has been committed, not what a dataset still
 * holds in its cache.
 */
#include "DataFixture.h"

#include "fb/Query.h"
#include "fb/ScriptRunner.h"

#include "Embedded.h"
#include "Rows.h"

namespace datatest {

namespace {

// The tables are committed before the inserts because Firebird cannot use a new table in the
// transaction that creates it. The foreign key makes theme 3/2 the one theme that can be deleted
// at once; 1/1 and 2/1 have questions. Restarting the generator at 100 keeps generated codes clear
// of 1 to 3.
const char *kSchema = R"(
create generator GN_TEMACODE;
create table Tema (
  TemaCode integer not null,
  TemaLevel integer not null,
  TemaName varchar(100),
  constraint PK_Tema primary key (TemaCode, TemaLevel));
create table Quest (
  SysQuestCode integer not null primary key,
  TemaCode integer not null,
  TemaLevel integer not null,
  QuestText blob sub_type text,
  PictBody blob sub_type binary,
  constraint FK_Quest_Tema foreign key (TemaCode, TemaLevel) references Tema (TemaCode, TemaLevel));
create table Big (
  Id integer not null primary key,
  Name varchar(60));
commit;
insert into Tema values (1, 1, 'Первая');
insert into Tema values (2, 1, 'Вторая');
insert into Tema values (3, 2, 'Третья');
insert into Quest values (10, 1, 1, 'Вопрос один', null);
insert into Quest values (11, 1, 1, 'Вопрос два', null);
insert into Quest values (12, 2, 1, 'Вопрос три', null);
alter sequence GN_TEMACODE restart with 100;
commit;
)";

} // namespace

TestBase::TestBase(int bigRows)
{
    // Has to precede db.create(), since the engine takes its lock folder from the environment when
    // it starts.
    testsupport::useEmbeddedFirebird();
    if (!m_dir.isValid())
        return;
    m_path = m_dir.filePath(QStringLiteral("data.fdb"));
    db.setConnectionString(m_path);
    db.setUser(QStringLiteral("SYSDBA"));
    db.create();
    fb::ScriptRunner(&db, &tr).run(QString::fromUtf8(kSchema));
    if (bigRows > 0) {
        fb::Query q(&tr, QStringLiteral("insert into Big (Id, Name) values (:Id, :Name)"));
        for (int i = 1; i <= bigRows; ++i) {
            q.setParam(QStringLiteral("Id"), i);
            q.setParam(QStringLiteral("Name"), QStringLiteral("Строка %1").arg(i));
            q.execute();
        }
        tr.commit();
    }
    // The loop above has already committed when bigRows is positive; otherwise this ends whatever
    // the script left open.
    if (tr.isActive())
        tr.commit();
    // A constructed object keeps m_ok false only through the early return for a missing temporary
    // folder.
    m_ok = true;
}

// The caller owns the connection and must release it before the TestBase, whose folder holds the
// file.
std::unique_ptr<TestBase::Connection> TestBase::connect() const
{
    auto c = std::make_unique<Connection>();
    c->db.setConnectionString(m_path);
    c->db.setUser(QStringLiteral("SYSDBA"));
    c->db.connect();
    c->tr.setEndAction(fb::Transaction::EndAction::Rollback);
    return c;
}

QString themeRowsSql()
{
    return QStringLiteral("select TemaCode, TemaLevel, TemaName from Tema order by TemaLevel, TemaCode");
}

void setUpThemes(Dataset &ds, fb::Transaction *tr)
{
    ds.setTransaction(tr);
    ds.setCachedUpdates(true);
    // qCnt is counted by the server and is absent from the insert and update below; the starting
    // rows give 2, 1 and 0.
    ds.setSelectSql(QStringLiteral(
        "select t.TemaCode, t.TemaLevel, t.TemaName, "
        "(select count(*) from Quest q where q.TemaCode = t.TemaCode and q.TemaLevel = t.TemaLevel) as qCnt "
        "from Tema t order by t.TemaLevel, t.TemaCode"));
    ds.setInsertSql(
        QStringLiteral("insert into Tema (TemaCode, TemaLevel, TemaName) values (:TemaCode, :TemaLevel, :TemaName)"));
    // The OLD_ parameters carry the key as it was fetched, so an edit may change the key itself:
    // turning 3/2 into 4/2 still finds the row by 3 and 2.
    ds.setModifySql(QStringLiteral("update Tema set TemaCode = :TemaCode, TemaLevel = :TemaLevel, TemaName = :TemaName "
                                   "where TemaCode = :OLD_TemaCode and TemaLevel = :OLD_TemaLevel"));
    ds.setDeleteSql(QStringLiteral("delete from Tema where TemaCode = :OLD_TemaCode and TemaLevel = :OLD_TemaLevel"));
    ds.setRefreshSql(QStringLiteral(
        "select t.TemaCode, t.TemaLevel, t.TemaName, "
        "(select count(*) from Quest q where q.TemaCode = t.TemaCode and q.TemaLevel = t.TemaLevel) as qCnt "
        "from Tema t where t.TemaCode = :TemaCode and t.TemaLevel = :TemaLevel"));
    ds.setGenerator(QStringLiteral("TemaCode"), QStringLiteral("GN_TEMACODE"));
}

void setUpQuestions(Dataset &ds, fb::Transaction *tr, Dataset *master)
{
    ds.setTransaction(tr);
    ds.setCachedUpdates(true);
    // The parameters bear the names of the master's key fields; on theme 1/1 the select gives
    // questions 10 and 11.
    ds.setSelectSql(QStringLiteral("select SysQuestCode, TemaCode, TemaLevel, QuestText, PictBody from Quest "
                                   "where TemaCode = :TemaCode and TemaLevel = :TemaLevel order by SysQuestCode"));
    ds.setModifySql(QStringLiteral(
        "update Quest set QuestText = :QuestText, PictBody = :PictBody where SysQuestCode = :OLD_SysQuestCode"));
    ds.setDeleteSql(QStringLiteral("delete from Quest where SysQuestCode = :OLD_SysQuestCode"));
    ds.setMaster(master);
}

QStringList baseRows(fb::Database &db, const QString &sql)
{
    fb::Transaction tr(&db);
    tr.setEndAction(fb::Transaction::EndAction::Rollback);
    fb::Query q(&tr, sql);
    q.execute();
    // The rows are copied out as text before the rollback ends the transaction the query reads in.
    const QStringList out = testsupport::queryRows(q);
    tr.rollback();
    return out;
}

} // namespace datatest
