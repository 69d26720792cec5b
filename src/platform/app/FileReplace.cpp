#include "app/FileReplace.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

int injectedWriteError = 0;

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The name the bytes finally go to: with FollowLink, the end of a chain of links, as a
// settings file reached through a link stays a link.
QString finalName(const QString &path, LinkMode linkMode)
{
    if (linkMode != LinkMode::FollowLink)
        return path;
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

// A new file beside target, created exclusively (never through an existing name or link).
int createBeside(const QByteArray &target, int mode, QByteArray *tempName)
{
    static const char chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = target + '.';
        for (int i = 0; i < 6; ++i)
            name += chars[QRandomGenerator::global()->bounded(int(sizeof chars - 1))];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              static_cast<mode_t>(mode));
        if (fd >= 0 || errno != EEXIST) {
            *tempName = name;
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        if (injectedWriteError != 0) {
            errno = injectedWriteError;
            return false;
        }
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

void failFileWritesForTest(int errorCode)
{
    injectedWriteError = errorCode;
}

bool replaceFile(const QString &path, const QByteArray &bytes, LinkMode linkMode, QString *error, int newFileMode)
{
    const QString target = finalName(path, linkMode);
    const QByteArray targetName = QFile::encodeName(target);
    auto fail = [&](int code) {
        if (error)
            *error = systemError(code);
        return false;
    };

    // Only a file takes the bytes: a rename over a device, a pipe or a folder would put a plain
    // file in its place (or fail only after the write).
    struct stat existing;
    if (::lstat(targetName.constData(), &existing) == 0 && !S_ISREG(existing.st_mode)
        && !(S_ISLNK(existing.st_mode) && linkMode == LinkMode::ReplaceLink)) {
        if (S_ISDIR(existing.st_mode))
            return fail(EISDIR);
        if (error)
            *error = QStringLiteral("Не является обычным файлом");
        return false;
    }

    QByteArray temp;
    const int fd = createBeside(targetName, newFileMode, &temp);
    if (fd < 0)
        return fail(errno);
    bool ok = true;
    struct stat old;
    if (::lstat(targetName.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    // Without a buffer in between, a full disk shows in write() or fsync(), before the rename.
    ok = ok && writeAll(fd, bytes) && ::fsync(fd) == 0;
    int code = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && ::rename(temp.constData(), targetName.constData()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return fail(code);
    }
    return true;
}

} // namespace app
