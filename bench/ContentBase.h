#pragma once

#include <QString>

class QTemporaryDir;

namespace bench {

// A new test-task base at curLevel in dir, forced writes off, opened through the content
// program's data module (dm, with CurLevel and FormSettingsFile set). Returns the base's path.
QString openContentBase(const QTemporaryDir &dir, const QString &fileName, int curLevel);
// Disconnects and deletes dm.
void closeContentBase();

} // namespace bench
