#pragma once

#include <QString>

namespace testsupport {

// Gives the embedded engine of this process a lock folder of its own (FIREBIRD_LOCK in a
// private temporary folder), so tests never share lock files with each other or with a
// server. Call it before the first engine call, e.g. in initTestCase; later calls keep the
// folder chosen by the first.
void useEmbeddedFirebird();
// The lock folder chosen by useEmbeddedFirebird(); empty before the first call.
QString embeddedLockDir();

} // namespace testsupport
