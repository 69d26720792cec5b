#pragma once

#include "common/DbKind.h"

#include <QString>

namespace fb {
class Database;
}

// Module variables of the program's data-module unit that the shared units use. Each program's
// dmMain brings them in; its main window computes the paths when it is created.
extern QString IniFileName;      // the module INI file beside the executable
extern QString LibraryKatalog;   // the library's table of contents ([Library] Katalog)
extern QString LibraryDir;       // its folder, ending in "/"; empty when LibraryKatalog is empty
extern QString FormSettingsFile; // the per-user settings file
extern QString TempDir;          // the program's private temporary folder, ending in "/"
extern QString ExePath;          // folder of the executable, ending in "/"
extern int CurLevel;             // access level of the connected test-task base

// The program's main window as the shared connection dialogs reach it: its connection routine
// and the database component of each kind (1 test-task, 2 staff, 3 protocol base).
class ConnectionHost {
public:
    virtual bool ConnectDB(DbKind kind) = 0;
    virtual fb::Database *databaseOf(DbKind kind) const = 0;

protected:
    ~ConnectionHost() = default;
};

// Set by the main window while it exists.
extern ConnectionHost *connectionHost;
