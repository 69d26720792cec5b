#pragma once

#include <QString>

class QTemporaryDir;

namespace bench {

class FreshBase;

// The content program's data module (dm) opened on base, with CurLevel and FormSettingsFile
// (in base's folder, not the user's) set.
void openContentBase(const FreshBase &base, int curLevel);
// The same over a new test-task base at curLevel in a folder the caller holds, forced writes
// off. Returns the base's path.
QString openContentBase(const QTemporaryDir &dir, const QString &fileName, int curLevel);
// Disconnects and deletes dm.
void closeContentBase();

} // namespace bench
