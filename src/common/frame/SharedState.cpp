/*
 * Holds the state and the connection host that the frame shares, and reconnects or disconnects
 * bases on request.
 */
#include "common/frame/SharedState.h"

#include "fb/Database.h"

ModuleState moduleState;

ConnectionHost *connectionHost = nullptr;

bool ConnectionHost::needBase(DbKind kind)
{
    fb::Database *db = databaseOf(kind);
    // A base marked connected must also answer a ping; otherwise it is connected anew.
    if (db && db->isConnected() && db->ping())
        return true;
    return ConnectDB(kind);
}

void disconnectQuietly(const ModuleBases &bases)
{
    for (fb::Database *db : {bases.btz, bases.person, bases.prot}) {
        try {
            if (db)
                db->disconnect();
        } catch (...) {
            // Disconnected either way.
        }
    }
}
