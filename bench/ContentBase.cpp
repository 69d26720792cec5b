#include "ContentBase.h"

#include "BenchBase.h"

#include "common/DbAccount.h"
#include "common/SharedState.h"
#include "content/dmMain.h"
#include "fb/Database.h"

#include <QTemporaryDir>

namespace bench {

QString openContentBase(const QTemporaryDir &dir, const QString &fileName, int curLevel)
{
    const QString path = createBenchBase(dir, fileName, curLevel);
    const DbAccount account = DbAccount::load();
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
