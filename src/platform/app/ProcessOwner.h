#pragma once

#include <QString>

namespace app {

// A file or folder a process leaves for itself carries "<pid>-<start>" in its name, where <start>
// is the process's start time as the kernel counts it, so a reused process id is not taken for
// the owner and a killed process's leftovers can be told from a running one's.

// "<pid>-<start>" of this process (start 0 when the process table cannot be read).
QString ownerTag();
// The process table can be read: only then can an owner be told dead.
bool canTellOwners();
// True when the process pid (decimal) runs and started at start: the owner of a name is alive.
bool ownerRuns(const QString &pid, const QString &start);

} // namespace app
