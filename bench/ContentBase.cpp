#include "ContentBase.h"

#include "BenchMain.h"

#include "common/SharedState.h"
#include "content/dmMain.h"
#include "fb/Database.h"

namespace bench {

void openContentBase(const FreshBase &base, int curLevel)
{
    FormSettingsFile = base.filePath(QStringLiteral("bench.cfg"));
    dm = new Tdm;
    base.connect(dm->DB_BTZ);
    CurLevel = curLevel;
}

void closeContentBase()
{
    dm->DB_BTZ->disconnect();
    delete dm.data();
}

} // namespace bench
