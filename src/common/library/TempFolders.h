#pragma once

#include "app/ProcessOwner.h"

#include <QString>

// The program's private temporary folder (the picture cache lives in it) is named after its
// owner: "velt-<pid>-<start>-XXXXXX" under the temporary folder, where <start> is the process's
// start time as the kernel counts it, so a reused process id is not taken for the owner.
// A killed program leaves its folder behind; the next start removes it.

// The template of a new private folder (for QTemporaryDir, which makes it with mode 0700).
QString programTempDirTemplate();

// Removes the private folders of this user whose owner process no longer runs. Folders of other
// users, links, folders whose owner still runs and names of another form are left alone.
void removeDeadTempDirs();
