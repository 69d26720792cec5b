/*
 * Builds a Transaction whose name and end action are set before the caller receives it.
 */
#include "fb/NamedTransaction.h"

namespace fb {

Transaction *namedTransaction(const char *name, Database *db, Transaction::EndAction end, QObject *owner)
{
    auto *tr = new Transaction(db, owner);
    tr->setObjectName(QString::fromLatin1(name));
    tr->setEndAction(end);
    return tr;
}

} // namespace fb
