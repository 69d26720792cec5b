#pragma once

#include <QString>

// The program's private temporary folder (the picture cache lives in it) is named after its
// owner: "velt-<pid>-<start>-XXXXXX" under the temporary folder, where <start> is the process's
// start time as the kernel counts it, so a reused process id is not taken for the owner.
// A killed program leaves its folder behind; the next start removes it.

// The template of a new private folder (for QTemporaryDir, which makes it with mode 0700).
QString programTempDirTemplate();

// "<pid>-<start>" of this process: what a name carries to tell its owner (start 0 when the
// process table cannot be read).
QString ownerTag();
// The process table can be read: only then can an owner be told dead.
bool canTellOwners();
// True when the process pid (decimal) runs and started at start: the owner of a name is alive.
bool ownerRuns(const QString &pid, const QString &start);

// Removes the private folders of this user whose owner process no longer runs. Folders of other
// users, links, folders whose owner still runs and names of another form are left alone.
void removeDeadTempDirs();
