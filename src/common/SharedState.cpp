/*
 * Holds the variables and host pointers that a program's forms share, and closes its bases.
 */
#include "common/SharedState.h"

#include "fb/Database.h"

QString IniFileName;
QString LibraryKatalog;
QString LibraryDir;
QString FormSettingsFile;
QString TempDir;
QString ExePath;
int CurLevel = 0;

int CurTestCode = 0;
QString CurTestName;
int SelFirmCode = 0;
QString SelFirmName;
int SelPostCode = 0;
QString SelPostName;
int CurProtCode = 0;
quint8 ByTicketSet = 0;

ConnectionHost *connectionHost = nullptr;
DataModuleHost *dataModuleHost = nullptr;

void disconnectQuietly(const ModuleBases &bases)
{
    for (fb::Database *db : {bases.btz, bases.person, bases.prot}) {
        // The try stands inside the loop, so an exception from one base does not keep the next
        // from being disconnected.
        try {
            if (db)
                db->disconnect();
        } catch (...) {
            // Disconnected either way.
        }
    }
}
