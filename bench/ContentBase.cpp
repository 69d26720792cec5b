#include "ContentBase.h"

#include "Bare.h"

#include "common/DbAccount.h"
#include "common/DbCreator.h"
#include "common/SharedState.h"
#include "content/dmMain.h"
#include "fb/Database.h"
#include "fb/Errors.h"

#include <QTemporaryDir>

namespace bench {

QString openContentBase(const QTemporaryDir &dir, const QString &fileName, int curLevel)
{
    if (!dir.isValid())
        throw fb::ClientError(QStringLiteral("no temporary folder for the base"));
    const QString path = dir.filePath(fileName);
    const DbAccount account = DbAccount::load();
    createBase(DbKind::BTZ, path, account.userName(), account.password(), curLevel);
    bare::setForcedWritesOff(path, account.userName());
    FormSettingsFile = dir.filePath(QStringLiteral("bench.cfg"));
    dm = new Tdm;
    dm->DB_BTZ->setConnectionString(path);
    dm->DB_BTZ->setUser(account.userName());
    dm->DB_BTZ->setPassword(account.password());
    dm->DB_BTZ->connect();
    CurLevel = curLevel;
    return path;
}

void closeContentBase()
{
    dm->DB_BTZ->disconnect();
    delete dm.data();
}

} // namespace bench
