#pragma once

#include <QString>

class QTemporaryDir;

namespace bench {

// A new test-task base at curLevel in dir with forced writes off, for whichever program's data
// module opens it; FormSettingsFile points into dir. Returns the base's path.
QString createBenchBase(const QTemporaryDir &dir, const QString &fileName, int curLevel);

} // namespace bench
