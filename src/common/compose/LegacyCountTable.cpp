#include "common/compose/LegacyCountTable.h"

#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QString>

namespace {

const QString SqlTriggers = QStringLiteral(
    "select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME in ('QUESTPROG_CNT', 'QUEST_QUESTPROGCNT')");
const QString SqlLinkTrigger =
    QStringLiteral("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'QUESTPROG_CNT'");
const QString SqlQuestTrigger =
    QStringLiteral("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'QUEST_QUESTPROGCNT'");
const QString SqlTable = QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'QUESTPROGCNT'");
// The program's clean-up still deleting from the table: made by the same script.
const QString SqlCleanupNamesTable =
    QStringLiteral("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'PROGRAMM_DEPENDENTS'"
                   " and RDB$TRIGGER_SOURCE containing 'QuestProgCnt'");

const QString DropLinkTrigger = QStringLiteral("DROP TRIGGER QuestProg_Cnt");
const QString DropQuestTrigger = QStringLiteral("DROP TRIGGER Quest_QuestProgCnt");
// The clean-up as the schema has it now.
const QString CleanupWithoutTable =
    QStringLiteral("ALTER TRIGGER Programm_Dependents AS\n"
                   "BEGIN\n"
                   "  DELETE FROM QuestProg WHERE ProgCode = OLD.ProgCode AND ProgLevel = OLD.ProgLevel;\n"
                   "  DELETE FROM Task WHERE ProgCode = OLD.ProgCode AND ProgLevel = OLD.ProgLevel;\n"
                   "  DELETE FROM QCardSet WHERE ProgCode = OLD.ProgCode AND ProgLevel = OLD.ProgLevel;\n"
                   "END");
const QString DropTable = QStringLiteral("DROP TABLE QuestProgCnt");

qint64 countOf(fb::Transaction *tr, const QString &sql)
{
    fb::Query q(tr, sql);
    q.execute();
    const qint64 n = q.next() ? q.value(0).toLongLong() : 0;
    q.close();
    return n;
}

// Runs what step() asks for in a transaction of its own, which waits for no lock (the default
// options); false when the base refused it.
template <typename Step>
bool inOwnTransaction(fb::Database &db, Step step)
{
    fb::Transaction tr(&db);
    try {
        tr.start();
        step(&tr);
        tr.commit();
        return true;
    } catch (const fb::Error &) {
        if (tr.isActive())
            tr.rollback();
        return false;
    }
}

} // namespace

bool LegacyCountTable::isIn(fb::Transaction *tr)
{
    return countOf(tr, SqlTable) > 0 || countOf(tr, SqlTriggers) > 0;
}

bool LegacyCountTable::dropFrom(fb::Database &db)
{
    bool present = true;
    if (!inOwnTransaction(db, [&](fb::Transaction *tr) { present = isIn(tr); }))
        return false;
    if (!present)
        return true;
    // First what writes to the table, so nothing adds to it from here on.
    const bool stopped = inOwnTransaction(db, [](fb::Transaction *tr) {
        if (countOf(tr, SqlLinkTrigger) > 0)
            fb::Query(tr, DropLinkTrigger).execute();
        if (countOf(tr, SqlQuestTrigger) > 0)
            fb::Query(tr, DropQuestTrigger).execute();
        if (countOf(tr, SqlCleanupNamesTable) > 0)
            fb::Query(tr, CleanupWithoutTable).execute();
    });
    if (!stopped)
        return false;
    return inOwnTransaction(db, [](fb::Transaction *tr) {
        if (countOf(tr, SqlTable) > 0)
            fb::Query(tr, DropTable).execute();
    });
}
