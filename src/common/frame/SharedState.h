#pragma once

#include "common/account/DbKind.h"

#include <QString>

namespace fb {
class Database;
class Transaction;
} // namespace fb

// What the program's frame and the shared units know of the running program: its files and
// folders, the menu font and the access level. One object per program; its main window computes
// the paths when it is created.
struct ModuleState {
    QString IniFileName;      // the module INI file beside the executable
    QString LibraryKatalog;   // the library's table of contents ([Library] Katalog)
    QString LibraryDir;       // its folder, ending in "/"; empty when LibraryKatalog is empty
    QString FormSettingsFile; // the per-user settings file
    QString TempDir;          // the program's private temporary folder, ending in "/"
    QString ExePath;          // folder of the executable, ending in "/"
    int MenuFontSize = -1;    // per-user menu font mode: -1 unset, 0 system font, 1 and 2 larger
    int CurLevel = 0;         // access level of the connected test-task base
};

extern ModuleState moduleState;

// The selection state the shared forms read and write, each in the one its opener hands it. Each
// program's own choice state extends it, and its data module owns that program's one object.
struct SharedChoice {
    int CurTestCode = 0; // chosen testing regulation (TestCode)
    QString CurTestName; // its TestName
    int SelFirmCode = 0; // department chosen in the department list; -1: the list was empty
    QString SelFirmName;
    int SelPostCode = 0; // post chosen in the post list; -1: the list was empty
    QString SelPostName;
    int CurProtCode = 0;    // the protocol the protocol viewer shows
    quint8 ByTicketSet = 0; // 1: that protocol was a test by ticket set
};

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
    // The base of a kind is connected and answers, running ConnectDB when it does not: a
    // connection the server dropped (a restart, a lost network) counts as not connected.
    bool needBase(DbKind kind);

protected:
    ~ConnectionHost() = default;
};

// Set by the main window while it exists.
extern ConnectionHost *connectionHost;

// The program's data module as the shared forms are handed it: the transactions their own
// datasets live in. Both the content and the testing program's data modules offer it.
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
