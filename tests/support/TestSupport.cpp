#include "TestSupport.h"

#include <QtGlobal>

namespace testsupport {

bool inCi()
{
    return qEnvironmentVariable("CI").compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

QString sourceDir()
{
    return qEnvironmentVariable("VELT_SOURCE_DIR", QStringLiteral(VELT_TEST_SOURCE_DIR));
}

} // namespace testsupport
