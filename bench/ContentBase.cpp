/*
 * Sets up and tears down the globals moduleState and dm around a base; both ways of opening end in
 * openModule. Each open needs its closeContentBase before the next, because opening reassigns dm
 * without deleting the earlier Tdm.
 */
#include "ContentBase.h"

#include "BenchMain.h"

#include "common/frame/SharedState.h"
#include "content/dmMain.h"
#include "fb/Database.h"
#include "fb/Errors.h"

#include <QTemporaryDir>

namespace bench {

namespace {

void openModule(const QString &settingsFile, const QString &path, const DbAccount &account, int curLevel)
{
    // Set before Tdm is constructed, so whatever its constructor runs already finds this path.
    moduleState.FormSettingsFile = settingsFile;
    dm = new Tdm;
    connectAs(dm->DB_BTZ, path, account);
    moduleState.CurLevel = curLevel;
}

} // namespace

void openContentBase(const FreshBase &base, int curLevel)
{
    openModule(base.filePath(QStringLiteral("bench.cfg")), base.path, base.account, curLevel);
}

QString openContentBase(const QTemporaryDir &dir, const QString &fileName, int curLevel)
{
    if (!dir.isValid())
        throw fb::ClientError(QStringLiteral("no temporary folder for the base"));
    const DbAccount account = DbAccount::load();
    const QString path = createBaseFile(dir.filePath(fileName), DbKind::BTZ, curLevel, account, Writes::Unforced);
    openModule(dir.filePath(QStringLiteral("bench.cfg")), path, account, curLevel);
    return path;
}

void closeContentBase()
{
    // Disconnecting comes first because DB_BTZ is reached through dm.
    dm->DB_BTZ->disconnect();
    delete dm.data();
}

} // namespace bench
