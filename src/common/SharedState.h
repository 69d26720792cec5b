#pragma once

#include "common/DbKind.h"

#include <QString>

namespace fb {
class Database;
class Transaction;
} // namespace fb

// Module variables of the program's data-module unit that the shared units use. Each program's
// dmMain brings them in; its main window computes the paths when it is created.
extern QString IniFileName;      // the module INI file beside the executable
extern QString LibraryKatalog;   // the library's table of contents ([Library] Katalog)
extern QString LibraryDir;       // its folder, ending in "/"; empty when LibraryKatalog is empty
extern QString FormSettingsFile; // the per-user settings file
extern QString TempDir;          // the program's private temporary folder, ending in "/"
extern QString ExePath;          // folder of the executable, ending in "/"
extern int MenuFontSize;         // per-user menu font mode: -1 unset, 0 system font, 1 and 2 larger
extern int CurLevel;             // access level of the connected test-task base

// The selection state the shared forms read and write.
extern int CurTestCode;     // chosen testing regulation (TestCode)
extern QString CurTestName; // its TestName
extern int SelFirmCode;     // department chosen in the department list; -1: the list was empty
extern QString SelFirmName;
extern int SelPostCode;     // post chosen in the post list; -1: the list was empty
extern QString SelPostName;
extern int CurProtCode;     // the protocol the protocol viewer shows
extern quint8 ByTicketSet;  // 1: that protocol was a test by ticket set

// The program's bases by kind, as its data module hands them in: a null entry where the program
// has no base of that kind.
struct ModuleBases {
    fb::Database *btz = nullptr;
    fb::Database *person = nullptr;
    fb::Database *prot = nullptr;
};

// Disconnects each of them as a data module goes away; a failure is not shown, since nobody is
// left to tell, and the next base is still closed.
void disconnectQuietly(const ModuleBases &bases);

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

// The program's data module as the shared forms reach it: the transactions their own datasets
// live in. Both the content and the testing program's data modules offer it.
class DataModuleHost {
public:
    // On DB_BTZ: the regulation card and lists (IBTransaction2).
    virtual fb::Transaction *testTypeTransaction() const = 0;
    // On DB_Person: the staff, department and post lists (IBTransaction3).
    virtual fb::Transaction *staffTransaction() const = 0;
    // The protocol base (DB_Prot) and the transaction its list and viewer read in (IBTransaction4).
    virtual fb::Database *protocolDatabase() const = 0;
    virtual fb::Transaction *protocolTransaction() const = 0;

protected:
    ~DataModuleHost() = default;
};

// Set by the data module while it exists.
extern DataModuleHost *dataModuleHost;
