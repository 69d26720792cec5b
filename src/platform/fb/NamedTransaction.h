#pragma once

#include "fb/Transaction.h"

class QObject;

namespace fb {

// A transaction on db named name (its objectName), owned by owner, with the default options
// (read committed, record versions, no wait) and end as what becomes of it, still active, when
// its database disconnects.
Transaction *namedTransaction(const char *name, Database *db, Transaction::EndAction end, QObject *owner);

} // namespace fb
