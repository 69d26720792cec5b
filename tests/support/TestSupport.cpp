/*
 * Answers questions about the test environment and reads a base's transaction counters.
 */
#include "TestSupport.h"

#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QtGlobal>

namespace testsupport {

bool inCi()
{
    // An unset CI reads as empty and gives false; "TRUE" matches, "1" does not.
    return qEnvironmentVariable("CI").compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

QString sourceDir()
{
    // The compiled-in path serves only when the variable is unset.
    return qEnvironmentVariable("VELT_SOURCE_DIR", QStringLiteral(VELT_TEST_SOURCE_DIR));
}

TransactionMarks transactionMarks(fb::Database &db)
{
    fb::Transaction tr(&db);
    tr.setEndAction(fb::Transaction::EndAction::Rollback);
    fb::Query q(&tr, QStringLiteral("select MON$OLDEST_ACTIVE, MON$NEXT_TRANSACTION from MON$DATABASE"));
    q.execute();
    TransactionMarks m;
    // Without a row both marks stay 0.
    if (q.next()) {
        m.oldestActive = q.value(0).toLongLong();
        m.next = q.value(1).toLongLong();
    }
    q.close();
    tr.commit();
    return m;
}

} // namespace testsupport
