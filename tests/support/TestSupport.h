#pragma once

#include <QString>

namespace fb {
class Database;
}

namespace testsupport {

// The base's oldest active transaction and its next transaction number, as its monitoring tables
// give them, read in a transaction of its own on the connected db.
struct TransactionMarks {
    qint64 oldestActive = 0;
    qint64 next = 0;
};
TransactionMarks transactionMarks(fb::Database &db);

// True under CI=true: a test that cannot get what it needs fails instead of skipping.
bool inCi();
// Folder of the source tree (db/ scripts, fixtures).
QString sourceDir();

} // namespace testsupport
