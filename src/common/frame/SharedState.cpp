#include "common/frame/SharedState.h"

#include "fb/Database.h"

ModuleState moduleState;

ConnectionHost *connectionHost = nullptr;
DataModuleHost *dataModuleHost = nullptr;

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
