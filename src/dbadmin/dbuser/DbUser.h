#pragma once

#include <QString>

class TfmMain;

namespace fb {
class Database;
}

// The two commands that log in to the server as its administrator SYSDBA with a password the
// user types: creating (or setting again) the system's database account with the right to
// create databases, and changing SYSDBA's own password. Both reach the server named by key
// Name of section [Server] in the module INI file ("localhost" when empty), over TCP.
namespace dbuser {

// The server of the two commands, from the module INI file.
QString serverName();

// A user name that may go into a statement as a quoted identifier unchanged in meaning: an
// ASCII letter, then letters, digits, "_" or "$", at most 31 characters.
bool isPlainIdentifier(const QString &name);

// The base on the commands' server: a plain path is reached through it, "host:path" as it is.
QString throughServer(const QString &connectionString, const QString &server);

// nSetVELTClick and nSetSYSDBAClick of the main window. The right to create bases is granted in
// btz, the test-task base, disconnected from this process first.
void createUser(TfmMain *main, fb::Database *btz);
void changeSysdbaPassword(TfmMain *main);

} // namespace dbuser
