#include "Workspace.h"

#include "common/frame/unique_utils.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace benchframe {

namespace {

const char *const kFolders[] = {"bin", "home", "config", "cache", "data", "runtime", "tmp", "lock"};

bool writeProcFile(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

} // namespace

Workspace::Workspace() = default;
Workspace::~Workspace() = default;

bool Workspace::create(QString *error)
{
    m_temp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velt-bench-frame-XXXXXX"));
    if (!m_temp->isValid()) {
        *error = QStringLiteral("cannot create a temporary folder: %1").arg(m_temp->errorString());
        return false;
    }
    for (const char *name : kFolders) {
        const QString folder = path(QString::fromLatin1(name));
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0) {
            *error = QStringLiteral("cannot create %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    auto set = [this](const char *variable, const char *folder) {
        qputenv(variable, QFile::encodeName(path(QString::fromLatin1(folder))));
    };
    set("HOME", "home");
    set("XDG_CONFIG_HOME", "config");
    set("XDG_CACHE_HOME", "cache");
    set("XDG_DATA_HOME", "data");
    set("XDG_RUNTIME_DIR", "runtime");
    set("TMPDIR", "tmp");
    // The embedded engine keeps its lock files here instead of the machine-wide folder, so the
    // bench neither meets nor disturbs another engine.
    set("FIREBIRD_LOCK", "lock");
    set("FIREBIRD_TMP", "tmp");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only the programs the bench starts load the watch plugin, never the bench itself.
    qunsetenv("QT_QPA_GENERIC_PLUGINS");
    return true;
}

QString Workspace::dir() const
{
    return m_temp ? m_temp->path() : QString();
}

QProcessEnvironment Workspace::childEnvironment() const
{
    return QProcessEnvironment::systemEnvironment();
}

bool isolateModuleIds(QString *how)
{
    how->clear();
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0 && ::unshare(CLONE_NEWNET) == 0) {
        *how = QStringLiteral("private network namespace");
        return true;
    }
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return true; // not allowed here: the ids stay shared
    // Keep the same user and group inside, so files keep their owner as the engine sees it.
    writeProcFile("/proc/self/setgroups", "deny");
    if (!writeProcFile("/proc/self/uid_map", QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1")
        || !writeProcFile("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1"))
        return false;
    *how = QStringLiteral("private user and network namespace");
    return true;
}

QStringList runningModules()
{
    QStringList found;
    for (const char *id : {"VELT_K", "VELT_T", "VELT_O", "VELT_A"}) {
        TUniqueInstance guard(QString::fromLatin1(id));
        if (guard.IsRunning())
            found << QString::fromLatin1(id);
    }
    return found;
}

} // namespace benchframe
