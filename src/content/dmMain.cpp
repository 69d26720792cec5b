/*
 * Builds the databases, transactions and datasets of the content module and decides how an edit or
 * a delete reaches the base. Themes, documents and programs use cached updates: a post is applied
 * and committed by its after-post hook, and a cancel is rolled back by its after-cancel hook. A
 * delete takes two steps: the before-delete hook records the user's answer in DeleteConfirmed, and
 * the after-delete hook commits or undoes the delete by that answer. The SQL texts rely on
 * parameter names matching the column names, with OLD_ marking the key as it was before the edit.
 */
#include "content/dmMain.h"

#include "app/Application.h"
#include "app/MessageBox.h"
#include "common/frame/FormKit.h"
#include "content/ProgTasks.h"
#include "data/NamedDataset.h"
#include "fb/Database.h"
#include "fb/NamedDatabase.h"
#include "fb/NamedTransaction.h"
#include "fb/Query.h"

QPointer<Tdm> dm;

namespace {

// Key of the program a confirmed delete removes, from its before-delete to its after-delete.
std::pair<int, int> deletedProgram;

// --- dstTema
const char *const kTemaSelect =
    "select t.TemaCode, t.TemaName, t.TemaLevel,\n"
    "  (select COUNT(*) from Quest q where q.TemaCode = t.TemaCode AND q.TemaLevel = t.TemaLevel) as qCnt\n"
    "from Tema t\n"
    "ORDER BY t.TemaLevel, t.TemaCode";
// Same columns as the list query, narrowed to one key, so a single row can be re-read with a fresh
// question count without reopening the list. The two column lists must stay alike.
const char *const kTemaRefresh =
    "select t.TemaCode, t.TemaName, t.TemaLevel,\n"
    "  (select COUNT(*) from Quest q where q.TemaCode = t.TemaCode AND q.TemaLevel = t.TemaLevel) as qCnt\n"
    "from Tema t\n"
    "where t.TemaCode = :TemaCode AND t.TemaLevel = :TemaLevel";
const char *const kTemaInsert =
    "insert into Tema (TemaName, TemaCode, TemaLevel) values (:TemaName, :TemaCode, :TemaLevel)";
// The key itself may change, so the row is found by its old key: changing code 5 to 8 sets
// TemaCode to 8 where TemaCode is 5.
const char *const kTemaModify = "update Tema set TemaName = :TemaName, TemaCode = :TemaCode, TemaLevel = :TemaLevel\n"
                                "where TemaCode = :OLD_TemaCode AND TemaLevel = :OLD_TemaLevel";
const char *const kTemaDelete = "delete from Tema where TemaCode = :OLD_TemaCode AND TemaLevel = :OLD_TemaLevel";

// --- dstTemaDoc
const char *const kTemaDocSelect = "select TemaCode, TemaLevel, DocCode, DocLevel from TemaDoc\n"
                                   "where TemaCode = :TemaCode AND TemaLevel = :TemaLevel";
const char *const kTemaDocInsert =
    "insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (:TemaCode, :TemaLevel, :DocCode, :DocLevel)";
const char *const kTemaDocModify =
    "update TemaDoc set TemaCode = :TemaCode, TemaLevel = :TemaLevel, DocCode = :DocCode, DocLevel = :DocLevel\n"
    "where TemaCode = :OLD_TemaCode AND TemaLevel = :OLD_TemaLevel AND DocCode = :OLD_DocCode AND DocLevel = :OLD_DocLevel";
const char *const kTemaDocDelete =
    "delete from TemaDoc\n"
    "where TemaCode = :OLD_TemaCode AND TemaLevel = :OLD_TemaLevel AND DocCode = :OLD_DocCode AND DocLevel = :OLD_DocLevel";

// --- dstDoc
const char *const kDocSelect =
    "select d.DocCode, d.DocName, d.DocFile, d.DocLevel,\n"
    "  (select COUNT(*) from Quest q where q.DocCode = d.DocCode AND q.DocLevel = d.DocLevel) as qCnt\n"
    "from Doc d\n"
    "ORDER BY d.DocLevel, d.DocCode";
const char *const kDocRefresh =
    "select d.DocCode, d.DocName, d.DocFile, d.DocLevel,\n"
    "  (select COUNT(*) from Quest q where q.DocCode = d.DocCode AND q.DocLevel = d.DocLevel) as qCnt\n"
    "from Doc d\n"
    "where d.DocCode = :DocCode AND d.DocLevel = :DocLevel";
const char *const kDocInsert =
    "insert into Doc (DocCode, DocFile, DocLevel, DocName) values (:DocCode, :DocFile, :DocLevel, :DocName)";
const char *const kDocModify =
    "update Doc set DocCode = :DocCode, DocFile = :DocFile, DocLevel = :DocLevel, DocName = :DocName\n"
    "where DocCode = :OLD_DocCode AND DocLevel = :OLD_DocLevel";
const char *const kDocDelete = "delete from Doc where DocCode = :OLD_DocCode AND DocLevel = :OLD_DocLevel";

// --- dstProg
const char *const kProgSelect =
    "select p.ProgCode, p.ProgNum, p.ProgName, p.ProgLevel,\n"
    "  (select COUNT(*) from QuestProg qp where qp.ProgCode = p.ProgCode AND qp.ProgLevel = p.ProgLevel) as qCnt\n"
    "from Programm p\n"
    "ORDER BY p.ProgNum";
const char *const kProgRefresh =
    "select p.ProgCode, p.ProgNum, p.ProgName, p.ProgLevel,\n"
    "  (select COUNT(*) from QuestProg qp where qp.ProgCode = p.ProgCode AND qp.ProgLevel = p.ProgLevel) as qCnt\n"
    "from Programm p\n"
    "where p.ProgCode = :ProgCode AND p.ProgLevel = :ProgLevel";
const char *const kProgInsert =
    "insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (:ProgCode, :ProgLevel, :ProgNum, :ProgName)";
const char *const kProgModify =
    "update Programm set ProgCode = :ProgCode, ProgLevel = :ProgLevel, ProgNum = :ProgNum, ProgName = :ProgName\n"
    "where ProgCode = :OLD_ProgCode AND ProgLevel = :OLD_ProgLevel";
const char *const kProgDelete = "delete from Programm where ProgCode = :OLD_ProgCode AND ProgLevel = :OLD_ProgLevel";

// --- dstPQ: no update; the delete takes the row's own SysQuestLevel (it never changes here).
const char *const kPQSelect = "select ProgCode, ProgLevel, SysQuestCode, SysQuestLevel from QuestProg\n"
                              "where ProgCode = :ProgCode AND ProgLevel = :ProgLevel";
// Shared by dstPQ and dstQP, which reach the same table from the program's side and from the
// question's side.
const char *const kQuestProgInsert = "insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel)\n"
                                     "values (:ProgCode, :ProgLevel, :SysQuestCode, :SysQuestLevel)";
const char *const kPQDelete =
    "delete from QuestProg\n"
    "where ProgCode = :OLD_ProgCode AND ProgLevel = :OLD_ProgLevel AND SysQuestCode = :OLD_SysQuestCode\n"
    "  AND SysQuestLevel = :SysQuestLevel";

// --- dstQP
const char *const kQPSelect = "select ProgCode, ProgLevel, SysQuestCode, SysQuestLevel from QuestProg\n"
                              "where SysQuestCode = :SysQuestCode AND SysQuestLevel = :SysQuestLevel";
const char *const kQPModify =
    "update QuestProg set ProgCode = :ProgCode, ProgLevel = :ProgLevel, SysQuestCode = :SysQuestCode,\n"
    "  SysQuestLevel = :SysQuestLevel\n"
    "where ProgCode = :OLD_ProgCode AND ProgLevel = :OLD_ProgLevel AND SysQuestCode = :OLD_SysQuestCode\n"
    "  AND SysQuestLevel = :OLD_SysQuestLevel";
const char *const kQPDelete =
    "delete from QuestProg\n"
    "where ProgCode = :OLD_ProgCode AND ProgLevel = :OLD_ProgLevel AND SysQuestCode = :OLD_SysQuestCode\n"
    "  AND SysQuestLevel = :OLD_SysQuestLevel";

// --- dstDel: the count queries of the delete confirmations.
const char *const kDelTemaCount =
    "Select COUNT(*) as qCnt from Quest where TemaCode= :TemaCode AND TemaLevel= :TemaLevel";
// countQuestions uses one string as both the field name and the parameter name and reads the
// result as qCnt, so these names must stay the same in both count queries.
const char *const kDelDocCount = "Select COUNT(*) as qCnt from Quest where DocCode= :DocCode AND DocLevel= :DocLevel";

// --- dstQuestProgCnt and qTaskListDel: the template clean-up.
const char *const kQuestProgCnt =
    "Select COUNT(*) as qCnt from QuestProg qp\n"
    "where qp.ProgCode = :ProgCode AND qp.ProgLevel = :ProgLevel AND\n"
    "  EXISTS (Select * from Quest q where q.SysQuestCode = qp.SysQuestCode AND q.SysQuestLevel = qp.SysQuestLevel\n"
    "    AND q.DocCode = :DocCode AND q.DocLevel = :DocLevel AND q.TemaCode = :TemaCode AND q.TemaLevel = :TemaLevel)";
// The pair alone would match templates of other programs, so the subquery limits the delete to
// this program's. If templates 3 and 4 are its own and 9 belongs to another, the pair leaves 3 and
// 4 and stays in 9.
const char *const kTaskListDel =
    "Delete from TaskList where DocCode = :DocCode AND DocLevel = :DocLevel AND TemaCode = :TemaCode\n"
    "  AND TemaLevel = :TemaLevel\n"
    "  AND TaskCode IN (Select ts.TaskCode from Task ts where ts.ProgCode = :ProgCode AND ts.ProgLevel = :ProgLevel)";

QString sql(const char *text)
{
    return QString::fromUtf8(text);
}

QString quoted(const QVariant &name)
{
    return QLatin1Char('"') + name.toString() + QLatin1Char('"');
}

// Any result other than Yes counts as a refusal.
bool askYes(const QString &text, QMessageBox::Icon icon)
{
    return app::messageBox(text, AttentionMarkCaption, icon, QMessageBox::Yes | QMessageBox::No) == app::mrYes;
}

} // namespace

// The order matters: transactions need their databases, and defineDatasets needs the transactions,
// so it comes last.
Tdm::Tdm(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dm"));
    DB_BTZ = fb::namedDatabase("DB_BTZ", this);
    DB_Person = fb::namedDatabase("DB_Person", this);
    DB_Prot = fb::namedDatabase("DB_Prot", this);
    // Every edit is committed as it is posted; what is still open when a base disconnects is
    // only read work, and is committed with it.
    const auto commit = fb::Transaction::EndAction::Commit;
    // Three of the transactions work on DB_BTZ, so that work pending in one is separate from the
    // others. The template clean-up relies on this: it counts in IBTransaction1 while a removal
    // may still be uncommitted in IBTransaction2.
    IBTransaction1 = fb::namedTransaction("IBTransaction1", DB_BTZ, commit, this);
    IBTransaction2 = fb::namedTransaction("IBTransaction2", DB_BTZ, commit, this);
    IBTransaction3 = fb::namedTransaction("IBTransaction3", DB_Person, commit, this);
    IBTransaction4 = fb::namedTransaction("IBTransaction4", DB_Prot, commit, this);
    IBTransaction5 = fb::namedTransaction("IBTransaction5", DB_BTZ, commit, this);
    // Lists read in a read-only transaction beside them and a save ends them for good, so neither
    // an open form nor an idle program holds back the engine's collection of old record versions.
    for (fb::Transaction *tr : {IBTransaction1, IBTransaction2, IBTransaction3, IBTransaction4, IBTransaction5})
        tr->setReadsApart(true);
    DB_BTZ->setDefaultTransaction(IBTransaction1);
    DB_Person->setDefaultTransaction(IBTransaction3);
    DB_Prot->setDefaultTransaction(IBTransaction4);

    // A failed apply or commit that the datasets recover from themselves is shown in the
    // program's error box.
    Dataset::setDefaultErrorHandler(
        [](const QString &message, const QString &caption) { app::showError(message, caption); });

    defineDatasets();
}

// This body runs before qTaskListDel and the QObject children are destroyed, so the bases can
// still be disconnected here.
Tdm::~Tdm()
{
    // Normally the main window has disconnected them already.
    disconnectQuietly(bases());
}

// Gives each dataset its transaction, SQL and hooks. The lists with their own hooks run in
// IBTransaction1, while the link tables run in IBTransaction2 and get no hooks here, so posting to
// them does not by itself apply or commit anything.
void Tdm::defineDatasets()
{
    // Turns a member function into a dataset callback. The inner lambda copies this and the
    // handler, so it stays valid after the local helper is gone.
    auto hook = [this](void (Tdm::*handler)(Dataset &)) {
        return [this, handler](Dataset &ds) { (this->*handler)(ds); };
    };

    dstTema = namedDataset("dstTema", IBTransaction1, this);
    // With cached updates a post or delete stays in memory until it is applied, which lets the
    // after-delete hook still undo a delete the user refused.
    dstTema->setCachedUpdates(true);
    dstTema->setSelectSql(sql(kTemaSelect));
    dstTema->setInsertSql(sql(kTemaInsert));
    dstTema->setModifySql(sql(kTemaModify));
    dstTema->setDeleteSql(sql(kTemaDelete));
    dstTema->setRefreshSql(sql(kTemaRefresh));
    // The new theme's code comes from a database generator; its level, the other half of the key,
    // is filled in by the after-insert hook.
    dstTema->setGenerator(QStringLiteral("TemaCode"), QStringLiteral("GN_TEMACODE"));
    dstTema->setHook(Dataset::AfterInsert, hook(&Tdm::dstTemaAfterInsert));
    dstTema->setHook(Dataset::AfterScroll, hook(&Tdm::dstTemaAfterScroll));
    dstTema->setHook(Dataset::BeforeDelete, hook(&Tdm::dstTemaBeforeDelete));
    dstTema->setHook(Dataset::AfterDelete, hook(&Tdm::dstTemaAfterDelete));
    dstTema->setHook(Dataset::AfterPost, hook(&Tdm::dstTemaAfterPost));
    dstTema->setHook(Dataset::AfterCancel, hook(&Tdm::dstTemaAfterCancel));
    dsTema = dstTema;

    dstTemaDoc = namedDataset("dstTemaDoc", IBTransaction2, this);
    dstTemaDoc->setCachedUpdates(true);
    dstTemaDoc->setSelectSql(sql(kTemaDocSelect));
    dstTemaDoc->setInsertSql(sql(kTemaDocInsert));
    dstTemaDoc->setModifySql(sql(kTemaDocModify));
    dstTemaDoc->setDeleteSql(sql(kTemaDocDelete));
    // The theme list is the master: TemaCode and TemaLevel in the select come from its current
    // row, so the links shown are those of the current theme.
    dstTemaDoc->setMaster(dsTema);

    dstDoc = namedDataset("dstDoc", IBTransaction1, this);
    dstDoc->setCachedUpdates(true);
    dstDoc->setSelectSql(sql(kDocSelect));
    dstDoc->setInsertSql(sql(kDocInsert));
    dstDoc->setModifySql(sql(kDocModify));
    dstDoc->setDeleteSql(sql(kDocDelete));
    dstDoc->setRefreshSql(sql(kDocRefresh));
    dstDoc->setGenerator(QStringLiteral("DocCode"), QStringLiteral("GN_DOCCODE"));
    dstDoc->setHook(Dataset::AfterInsert, hook(&Tdm::dstDocAfterInsert));
    dstDoc->setHook(Dataset::AfterScroll, hook(&Tdm::dstDocAfterScroll));
    dstDoc->setHook(Dataset::BeforeDelete, hook(&Tdm::dstDoc_BeforeDelete));
    dstDoc->setHook(Dataset::AfterDelete, hook(&Tdm::dstDoc_AfterDelete));
    dstDoc->setHook(Dataset::AfterPost, hook(&Tdm::dstDoc_AfterPost));
    dstDoc->setHook(Dataset::AfterCancel, hook(&Tdm::dstDoc_AfterCancel));

    dstProg = namedDataset("dstProg", IBTransaction1, this);
    dstProg->setCachedUpdates(true);
    dstProg->setSelectSql(sql(kProgSelect));
    dstProg->setInsertSql(sql(kProgInsert));
    dstProg->setModifySql(sql(kProgModify));
    dstProg->setDeleteSql(sql(kProgDelete));
    dstProg->setRefreshSql(sql(kProgRefresh));
    dstProg->setGenerator(QStringLiteral("ProgCode"), QStringLiteral("GN_PROGCODE"));
    dstProg->setHook(Dataset::AfterInsert, hook(&Tdm::dstProgAfterInsert));
    dstProg->setHook(Dataset::BeforeDelete, hook(&Tdm::dstProgBeforeDelete));
    dstProg->setHook(Dataset::AfterDelete, hook(&Tdm::dstProgAfterDelete));
    dstProg->setHook(Dataset::AfterPost, hook(&Tdm::dstProgAfterPost));
    dstProg->setHook(Dataset::AfterCancel, hook(&Tdm::dstProgAfterCancel));

    // The questions of one program: the select is bound by ProgCode and ProgLevel. Rows are added
    // or removed here, never updated, so there is no modify statement.
    dstPQ = namedDataset("dstPQ", IBTransaction2, this);
    dstPQ->setCachedUpdates(true);
    dstPQ->setSelectSql(sql(kPQSelect));
    dstPQ->setInsertSql(sql(kQuestProgInsert));
    dstPQ->setDeleteSql(sql(kPQDelete));
    dstPQ->setKeyFields({QStringLiteral("ProgCode"), QStringLiteral("ProgLevel"), QStringLiteral("SysQuestCode"),
                         QStringLiteral("SysQuestLevel")});

    // The programs of one question, the reverse of dstPQ: the select is bound by SysQuestCode and
    // SysQuestLevel.
    dstQP = namedDataset("dstQP", IBTransaction2, this);
    dstQP->setCachedUpdates(true);
    dstQP->setSelectSql(sql(kQPSelect));
    dstQP->setInsertSql(sql(kQuestProgInsert));
    dstQP->setModifySql(sql(kQPModify));
    dstQP->setDeleteSql(sql(kQPDelete));

    // It gets no select here because countQuestions sets the text before each use.
    dstDel = namedDataset("dstDel", IBTransaction2, this);
    dstDel->setCachedUpdates(true);
    dstDel->setReadOnly(true);

    // It must stay out of IBTransaction2. DelTemaDocFromTasks in its BeforeApply form expects the
    // question pending there to be counted still; inside the same transaction an emptied pair
    // would count 0 instead of 1 and its template rows would be kept.
    dstQuestProgCnt = namedDataset("dstQuestProgCnt", IBTransaction1, this);
    dstQuestProgCnt->setSelectSql(sql(kQuestProgCnt));
    dstQuestProgCnt->setReadOnly(true);

    // Bound to IBTransaction2 so that the template rows can be deleted together with a pending
    // question removal and committed with it.
    qTaskListDel = std::make_unique<fb::Query>(IBTransaction2, sql(kTaskListDel));
}

// ---------------------------------------------------------------- protocol

void Tdm::applyPosted(Dataset &ds)
{
    // A failure is rolled back, re-read and shown by the dataset itself.
    ds.applyAndCommit();
}

// Drops the cached change and ends the transaction's work, so a cancelled edit leaves nothing
// pending in IBTransaction1.
void Tdm::cancelPosted(Dataset &ds)
{
    ds.cancelAndRollback();
}

// Second half of a delete. By now the row has left the dataset but the base is untouched, so
// DeleteConfirmed decides: 1 applies and commits, any other value cancels the cached delete and
// brings the row back. The before-delete hook must have set the flag for this very row.
void Tdm::completeDelete(Dataset &ds)
{
    // Taken before the apply or cancel, since either may move the cursor.
    SavedBookmark = ds.bookmark();
    if (DeleteConfirmed == 1)
        ds.applyAndCommit();
    else
        ds.cancelAndRollback();
    // The apply or cancel can leave the dataset closed or the bookmarked row gone, so the position
    // is restored only when both checks pass.
    if (ds.isActive() && ds.bookmarkValid(SavedBookmark))
        ds.gotoBookmark(SavedBookmark);
    SavedBookmark = 0;
}

// Counts the questions tied to the key of the given row. dstDel is shared by the theme and
// document checks, so it is closed before its SQL is replaced and closed again on both success and
// error. An error goes on to the caller, which then never reaches its confirmation.
int Tdm::countQuestions(const QString &countSql, const QString &codeField, const QString &levelField, Dataset &row)
{
    dstDel->close();
    dstDel->setSelectSql(countSql);
    dstDel->setParam(codeField, row.value(codeField).toInt());
    dstDel->setParam(levelField, row.value(levelField).toInt());
    int count = 0;
    try {
        dstDel->open();
        count = dstDel->value(QStringLiteral("qCnt")).toInt();
    } catch (...) {
        dstDel->close();
        throw;
    }
    dstDel->close();
    return count;
}

// ---------------------------------------------------------------- dstTema

void Tdm::dstTemaAfterInsert(Dataset &ds)
{
    // Rows are keyed by code and level together, so a new theme takes the level the module is
    // working at.
    ds.setValue(QStringLiteral("TemaLevel"), moduleState.CurLevel);
}

void Tdm::dstTemaAfterScroll(Dataset &ds)
{
    // The level is not copied: the lists that set CurTemaCode set CurTemaLevel themselves.
    choice.CurTemaCode = ds.value(QStringLiteral("TemaCode")).toInt();
}

// A theme that still has questions cannot be deleted. With 3 questions the flag becomes 0, a
// notice is shown and the confirmation is skipped; with none the user is asked. The hook does not
// stop the delete itself: dstTemaAfterDelete undoes it when the flag is 0.
void Tdm::dstTemaBeforeDelete(Dataset &ds)
{
    if (countQuestions(sql(kDelTemaCount), QStringLiteral("TemaCode"), QStringLiteral("TemaLevel"), ds) > 0) {
        DeleteConfirmed = 0;
        app::messageBox(QStringLiteral("Нельзя удалить тему, так как она содержит несколько вопросов"),
                        AttentionMarkCaption, QMessageBox::Information, QMessageBox::Ok);
    } else {
        DeleteConfirmed = 1;
    }
    if (DeleteConfirmed == 1)
        DeleteConfirmed =
            askYes(QStringLiteral("Удалить ") + quoted(ds.value(QStringLiteral("TemaName"))) + QLatin1Char('?'),
                   QMessageBox::Question)
                ? 1
                : 0;
}

void Tdm::dstTemaAfterDelete(Dataset &ds)
{
    completeDelete(ds);
}

// Runs after each post, so an edited theme is committed row by row and does not wait for the list
// to close.
void Tdm::dstTemaAfterPost(Dataset &ds)
{
    applyPosted(ds);
}

void Tdm::dstTemaAfterCancel(Dataset &ds)
{
    cancelPosted(ds);
}

// ---------------------------------------------------------------- dstDoc

void Tdm::dstDocAfterInsert(Dataset &ds)
{
    ds.setValue(QStringLiteral("DocLevel"), moduleState.CurLevel);
}

// Keeps the shared choice on the current document; as with themes, the level is not set here.
void Tdm::dstDocAfterScroll(Dataset &ds)
{
    choice.CurDocCode = ds.value(QStringLiteral("DocCode")).toInt();
}

// Unlike a theme, a document with questions may be deleted, but after two confirmations. With 2
// questions the warning comes first: No sets the flag to 0 and skips the second box, Yes leads to
// the question by name, whose answer is final. Without questions only the second box appears.
void Tdm::dstDoc_BeforeDelete(Dataset &ds)
{
    if (countQuestions(sql(kDelDocCount), QStringLiteral("DocCode"), QStringLiteral("DocLevel"), ds) > 0)
        DeleteConfirmed =
            askYes(QStringLiteral("Документ содержит тестовые задания.\nВсе тестовые задания будут удалены.\n"
                                  "Все равно удалить?"),
                   QMessageBox::Critical)
                ? 1
                : 0;
    else
        DeleteConfirmed = 1;
    // The questions of the document go with it in the base.
    if (DeleteConfirmed == 1)
        DeleteConfirmed =
            askYes(QStringLiteral("Удалить\n") + quoted(ds.value(QStringLiteral("DocName"))) + QLatin1Char('?'),
                   QMessageBox::Question)
                ? 1
                : 0;
}

void Tdm::dstDoc_AfterDelete(Dataset &ds)
{
    completeDelete(ds);
}

void Tdm::dstDoc_AfterPost(Dataset &ds)
{
    applyPosted(ds);
}

void Tdm::dstDoc_AfterCancel(Dataset &ds)
{
    cancelPosted(ds);
}

// ---------------------------------------------------------------- dstProg

void Tdm::dstProgAfterInsert(Dataset &ds)
{
    ds.setValue(QStringLiteral("ProgLevel"), moduleState.CurLevel);
}

// The key is saved now because after the delete the dataset no longer stands on this row, and
// dstProgAfterDelete needs it to find the dependents. It is saved even when the user refuses, but
// is then not used.
void Tdm::dstProgBeforeDelete(Dataset &ds)
{
    deletedProgram = {ds.value(QStringLiteral("ProgCode")).toInt(), ds.value(QStringLiteral("ProgLevel")).toInt()};
    DeleteConfirmed =
        askYes(QStringLiteral("Удалить\n") + quoted(ds.value(QStringLiteral("ProgName"))) + QLatin1Char('?'),
               QMessageBox::Question)
            ? 1
            : 0;
}

// The dependents are deleted first and left uncommitted; completeDelete then applies the program's
// own delete and commits both, so the base never keeps one without the other.
void Tdm::dstProgAfterDelete(Dataset &ds)
{
    // The program's memberships, templates and ticket sets go in the same transaction.
    if (DeleteConfirmed == 1) {
        // The three dependent deletes can fail partway. If the second one fails, the first has
        // already removed the QuestProg rows, and the rollback below brings them back.
        try {
            deleteProgramDependents(IBTransaction1, deletedProgram.first, deletedProgram.second);
        } catch (const std::exception &e) {
            // Clearing the flag turns completeDelete into a cancel, which restores the program row
            // and rolls back the dependents. The error is shown after that, so the transaction is
            // not held open while the message waits for the user.
            DeleteConfirmed = 0;
            completeDelete(ds);
            app::showError(e);
            return;
        }
    }
    // Reached both after a successful clean-up and after a refusal; in the second case no
    // dependent was touched and the program row is brought back.
    completeDelete(ds);
}

void Tdm::dstProgAfterPost(Dataset &ds)
{
    applyPosted(ds);
}

void Tdm::dstProgAfterCancel(Dataset &ds)
{
    cancelPosted(ds);
}
