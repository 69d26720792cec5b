/*
 * Creates a base in the caller's temporary folder, turns its forced writes off once it exists, and
 * points the global FormSettingsFile into the same folder. The folder must therefore outlive
 * whatever uses the base or those settings.
 */
#include "BenchBase.h"

#include "Bare.h"

#include "common/DbAccount.h"
#include "common/DbCreator.h"
#include "common/SharedState.h"
#include "fb/Errors.h"

#include <QTemporaryDir>

namespace bench {

QString createBenchBase(const QTemporaryDir &dir, const QString &fileName, int curLevel)
{
    if (!dir.isValid())
        throw fb::ClientError(QStringLiteral("no temporary folder for the base"));
    const QString path = dir.filePath(fileName);
    const DbAccount account = DbAccount::load();
    createBase(DbKind::BTZ, path, account.userName(), account.password(), curLevel);
    bare::setForcedWritesOff(path, account.userName());
    FormSettingsFile = dir.filePath(QStringLiteral("bench.cfg"));
    return path;
}

} // namespace bench
