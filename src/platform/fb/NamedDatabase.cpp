/*
 * Builds a Database that QObject::findChild can locate under owner by name.
 */
#include "fb/NamedDatabase.h"

#include "fb/Database.h"

namespace fb {

Database *namedDatabase(const char *name, QObject *owner)
{
    auto *db = new Database(owner);
    db->setObjectName(QString::fromLatin1(name));
    return db;
}

} // namespace fb
