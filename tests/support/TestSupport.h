#pragma once

#include <QString>

namespace testsupport {

// True under CI=true: a test that cannot get what it needs fails instead of skipping.
bool inCi();
// Folder of the source tree (db/ scripts, fixtures).
QString sourceDir();

} // namespace testsupport
