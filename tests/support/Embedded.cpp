#include "Embedded.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <cstdlib>
#include <ibase.h>

namespace testsupport {

namespace {

QString &lockPath()
{
    static QString path;
    return path;
}

// At exit: the engine stops first, so none of its threads writes into the folder again,
// then the folder goes.
void removeLockDir()
{
    fb_shutdown(0, fb_shutrsn_exit_called);
    QDir(lockPath()).removeRecursively();
}

} // namespace

void useEmbeddedFirebird()
{
    if (!lockPath().isEmpty())
        return;
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/velt-fblock-XXXXXX"));
    if (!::mkdtemp(pattern.data())) // mode 0700
        qFatal("no temporary folder for the Firebird lock files");
    lockPath() = QFile::decodeName(pattern);
    qputenv("FIREBIRD_LOCK", pattern);
    std::atexit(removeLockDir);
}

QString embeddedLockDir()
{
    return lockPath();
}

} // namespace testsupport
