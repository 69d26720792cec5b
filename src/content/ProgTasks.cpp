/*
 * Drops a theme-document pair from a program's templates once the program holds no question of
 * that pair, and clears the rows that depend on a program being deleted. The clean-up counts first
 * and goes on to the delete only when the count shows the pair is used up. The count dataset and
 * the delete query belong to the data module and are reused between calls, so all six key
 * parameters are set again before each run.
 */
#include "content/ProgTasks.h"

#include "content/dmMain.h"
#include "data/Dataset.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

namespace {

// Ticket rows and template rows go with their set and template by key.
const char *const kProgDependents[] = {
    "delete from QuestProg where ProgCode = :ProgCode AND ProgLevel = :ProgLevel",
    "delete from Task where ProgCode = :ProgCode AND ProgLevel = :ProgLevel",
    "delete from QCardSet where ProgCode = :ProgCode AND ProgLevel = :ProgLevel",
};

void bindPair(fb::Query &q, int progCode, int progLevel, int temaCode, int temaLevel, int docCode, int docLevel)
{
    q.setParam(QStringLiteral("ProgCode"), progCode);
    q.setParam(QStringLiteral("ProgLevel"), progLevel);
    q.setParam(QStringLiteral("TemaCode"), temaCode);
    q.setParam(QStringLiteral("TemaLevel"), temaLevel);
    q.setParam(QStringLiteral("DocCode"), docCode);
    q.setParam(QStringLiteral("DocLevel"), docLevel);
}

// The count runs in a different transaction from the writes, so a removal not yet committed in
// IBTransaction2 still counts as present. The dataset is closed on success and on error alike, so
// a failed count does not leave it open.
int questionsLeft(Tdm &dataModule, int progCode, int progLevel, int temaCode, int temaLevel, int docCode, int docLevel)
{
    Dataset *cnt = dataModule.dstQuestProgCnt;
    cnt->close();
    cnt->setParam(QStringLiteral("ProgCode"), progCode);
    cnt->setParam(QStringLiteral("ProgLevel"), progLevel);
    cnt->setParam(QStringLiteral("TemaCode"), temaCode);
    cnt->setParam(QStringLiteral("TemaLevel"), temaLevel);
    cnt->setParam(QStringLiteral("DocCode"), docCode);
    cnt->setParam(QStringLiteral("DocLevel"), docLevel);
    int n = 0;
    try {
        cnt->open();
        n = cnt->value(QStringLiteral("qCnt")).toInt();
    } catch (...) {
        cnt->close();
        throw;
    }
    cnt->close();
    return n;
}

} // namespace

void deleteTemaDocTasks(Tdm &dataModule, int progCode, int progLevel, int temaCode, int temaLevel, int docCode,
                        int docLevel)
{
    dataModule.IBTransaction2->ensureStarted();
    fb::Query &q = *dataModule.qTaskListDel;
    bindPair(q, progCode, progLevel, temaCode, temaLevel, docCode, docLevel);
    q.execute();
}

void DelTemaDocFromTasks(Tdm &dataModule, int progCode, int progLevel, int temaCode, int temaLevel, int docCode,
                         int docLevel, TaskCleanUp form)
{
    const int left = questionsLeft(dataModule, progCode, progLevel, temaCode, temaLevel, docCode, docLevel);
    // After a commit the last question is already gone, so an empty pair counts 0. Before it the
    // pending question is still counted, so an empty pair counts 1; a count of 2 means another
    // question keeps the pair and nothing is deleted.
    if (left != (form == TaskCleanUp::AfterCommit ? 0 : 1))
        return;
    if (form == TaskCleanUp::BeforeApply) {
        deleteTemaDocTasks(dataModule, progCode, progLevel, temaCode, temaLevel, docCode, docLevel);
        return;
    }
    fb::Transaction *tr = dataModule.IBTransaction2;
    try {
        deleteTemaDocTasks(dataModule, progCode, progLevel, temaCode, temaLevel, docCode, docLevel);
        tr->commit();
    } catch (...) {
        // The transaction may already have ended when the error arrives, so it is rolled back only
        // while active; the original error then goes on to the caller.
        if (tr->isActive())
            tr->rollback();
        throw;
    }
}

void deleteProgramDependents(fb::Transaction *tr, int progCode, int progLevel)
{
    tr->ensureStarted();
    for (const char *text : kProgDependents) {
        fb::Query q(tr, QString::fromUtf8(text));
        q.setParam(QStringLiteral("ProgCode"), progCode);
        q.setParam(QStringLiteral("ProgLevel"), progLevel);
        q.execute();
    }
}
