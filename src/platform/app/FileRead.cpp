/*
 * Opens a file only if it is a regular one, within its size bound and acceptable to the caller's
 * own rule, then reads it whole or merely reports the verdict. Both entry points go through
 * openChecked, which examines the name, opens it, examines the open descriptor again and hands
 * that descriptor over. The reader drains it into the caller's array; the checker closes it at
 * once. Refusal reasons are lower-case fragments, which the last function sets into a sentence
 * with the file's name.
 */
#include "app/FileRead.h"

#include "fb/SystemError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

QString readFailure(int code)
{
    return QStringLiteral("его не удалось прочитать (%1)").arg(fb::systemErrorText(code));
}

// A bound as people read it: whole kilo-, mega- or gigabytes.
QString boundText(qint64 bytes)
{
    // The shifts round down: 8 * 1024 * 1024 gives "8 МБ", and so does one byte more.
    if (bytes >= qint64(1) << 30)
        return QString::number(bytes >> 30) + QStringLiteral(" ГБ");
    if (bytes >= qint64(1) << 20)
        return QString::number(bytes >> 20) + QStringLiteral(" МБ");
    return QString::number(bytes >> 10) + QStringLiteral(" КБ");
}

// Why a name that is not a regular file is refused.
QString kindReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("это папка, а не файл");
    if (S_ISFIFO(mode))
        return QStringLiteral("это канал (FIFO), а не обычный файл");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("это устройство, а не обычный файл");
    if (S_ISSOCK(mode))
        return QStringLiteral("это сокет, а не обычный файл");
    // stat() resolves links, so this answer comes from lstat() or from the ELOOP branch of
    // openChecked, which passes S_IFLNK itself.
    if (S_ISLNK(mode))
        return QStringLiteral("это символическая ссылка");
    return QStringLiteral("это не обычный файл");
}

QString tooLarge(qint64 bound)
{
    return QStringLiteral("он слишком велик (больше %1)").arg(boundText(bound));
}

// Opens path for reading after its checks; -1 with outcome and reason otherwise.
int openChecked(const QString &path, const FileReadRules &rules, FileRead *outcome, QString *reason)
{
    const QByteArray name = QFile::encodeName(path);
    auto refuse = [&](const QString &why) {
        *outcome = FileRead::Refused;
        *reason = why;
        return -1;
    };
    // Looked at before opening: opening a pipe waits for a writer, opening a device may act.
    struct stat st;
    if ((rules.followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0) {
        const int code = errno;
        // ENOTDIR means that an earlier part of the path is not a folder, so no such file can
        // exist. The reason stays empty for Missing.
        if (code == ENOENT || code == ENOTDIR) {
            *outcome = FileRead::Missing;
            return -1;
        }
        return refuse(readFailure(code));
    }
    if (!S_ISREG(st.st_mode))
        return refuse(kindReason(st.st_mode));
    // O_NONBLOCK keeps open() from waiting should a FIFO have taken the name since the look above,
    // and O_NOCTTY keeps a terminal from becoming the controlling one.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (!rules.followLinks)
        flags |= O_NOFOLLOW;
    const int fd = ::open(name.constData(), flags);
    if (fd < 0) {
        const int code = errno;
        if (code == ENOENT) {
            *outcome = FileRead::Missing;
            return -1;
        }
        return refuse(code == ELOOP ? kindReason(S_IFLNK) : readFailure(code));
    }
    // The name may have been swapped in between: the opened file itself is what counts.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // When fstat() fails, st still holds the regular file seen earlier, so the errno text is
        // chosen. It is built before close(), which may change errno.
        const QString why = S_ISREG(st.st_mode) ? readFailure(errno) : kindReason(st.st_mode);
        ::close(fd);
        return refuse(why);
    }
    if (rules.check) {
        // The facts come from the descriptor, not the name, so the rule judges the very file that
        // will be read.
        const FileFacts facts{unsigned(st.st_uid), static_cast<unsigned long>(st.st_nlink),
                              unsigned(st.st_mode & 07777), qint64(st.st_size)};
        const QString why = rules.check(facts);
        if (!why.isEmpty()) {
            ::close(fd);
            return refuse(why);
        }
    }
    // A bound of 0 means no limit, and a file of exactly maxBytes passes.
    if (rules.maxBytes > 0 && st.st_size > rules.maxBytes) {
        ::close(fd);
        return refuse(tooLarge(rules.maxBytes));
    }
    *outcome = FileRead::Read;
    return fd;
}

} // namespace

FileRead readRegularFile(const QString &path, const FileReadRules &rules, QByteArray *bytes, QString *reason)
{
    bytes->clear();
    reason->clear();
    FileRead outcome = FileRead::Refused;
    const int fd = openChecked(path, rules, &outcome, reason);
    if (fd < 0)
        return outcome;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *reason = readFailure(errno);
            break;
        }
        if (n == 0) {
            ::close(fd);
            return FileRead::Read;
        }
        bytes->append(buffer, static_cast<qsizetype>(n));
        // A file that grows while it is read is held to the same bound.
        if (rules.maxBytes > 0 && bytes->size() > rules.maxBytes) {
            *reason = tooLarge(rules.maxBytes);
            break;
        }
    }
    ::close(fd);
    // A failed or overgrown read drops what it had collected, so Refused never comes with partial
    // bytes.
    bytes->clear();
    return FileRead::Refused;
}

FileRead checkRegularFile(const QString &path, const FileReadRules &rules, QString *reason)
{
    reason->clear();
    FileRead outcome = FileRead::Refused;
    const int fd = openChecked(path, rules, &outcome, reason);
    if (fd >= 0)
        ::close(fd);
    return outcome;
}

QString refusedFileText(const QString &path, const QString &reason)
{
    return QStringLiteral("Файл %1 не прочитан: %2.").arg(path, reason);
}

} // namespace app
