/*
 * Replaces files whole: the new bytes go to a hidden file in the same folder, are synced and then
 * renamed over the name. StagedFile keeps both paths between the steps; after write(), one of
 * commit(), moveToVisibleName(), keep() and discard() decides what becomes of the written file. An
 * empty m_temp means that nothing is waiting, and the destructor removes whatever still is. The
 * hidden names carry an owner tag, by which the sweep at the end finds files of processes that no
 * longer run.
 */
#include "app/FileReplace.h"

#include "app/ProcessOwner.h"
#include "fb/SystemError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

// Process-wide test switches: 0 turns a failure off, and the rename failure also needs its target
// to match.
int injectedWriteError = 0;
int injectedRenameError = 0;
QString injectedRenameTarget;

QString systemError(int code)
{
    return fb::systemErrorText(code);
}

// The name the bytes finally go to: with FollowLink, the end of a chain of links, as a
// settings file reached through a link stays a link.
QString finalName(const QString &path, LinkMode linkMode)
{
    if (linkMode != LinkMode::FollowLink)
        return path;
    QFileInfo info(path);
    // The limit ends a cycle of links. If a link remains after 128 steps the original path is
    // returned, and write() then refuses it as a non-regular file.
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

QString candidateBeside(const QString &target)
{
    // Staying in the target's folder keeps the later rename within one file system. The random
    // number is padded to eight hex digits, 0x1a2b becoming 00001a2b, because
    // removeDeadTemporaries matches exactly eight.
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + ownerTag()
           + QStringLiteral("-%1.new").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// A new file beside target, created exclusively (never through an existing name or link).
int createBeside(const QString &target, int mode, QString *tempName)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = candidateBeside(target);
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              static_cast<mode_t>(mode));
        // Only a taken name is worth another try with a new random number; any other error goes
        // back to the caller through errno.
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
        // write() may take fewer bytes than asked: if 4 of 10 are taken, the pointer moves by 4
        // and the loop asks for the remaining 6.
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

// The rename itself reaches the disk only with its folder.
void syncFolder(const QString &file)
{
    const int fd =
        ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void failFileWritesForTest(int errorCode)
{
    injectedWriteError = errorCode;
}

void failRenamesOntoForTest(const QString &target, int errorCode)
{
    // Stored as an absolute path because commit() compares it with the absolute form of its own
    // target.
    injectedRenameTarget = QFileInfo(target).absoluteFilePath();
    injectedRenameError = errorCode;
}

StagedFile::~StagedFile()
{
    discard();
}

bool StagedFile::write(const QString &path, const QByteArray &bytes, LinkMode linkMode, QString *error, int newFileMode,
                       ModeRule modeRule)
{
    // One object holds at most one staged file, so an uncommitted one from an earlier write() is
    // removed first.
    discard();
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
    // A missing target makes lstat() fail and passes. A link passes only with ReplaceLink, where
    // the rename replaces the link itself.
    if (::lstat(targetName.constData(), &existing) == 0 && !S_ISREG(existing.st_mode)
        && !(S_ISLNK(existing.st_mode) && linkMode == LinkMode::ReplaceLink)) {
        if (S_ISDIR(existing.st_mode))
            return fail(EISDIR);
        if (error)
            *error = QStringLiteral("Не является обычным файлом");
        return false;
    }

    QString temp;
    const int fd = createBeside(target, newFileMode, &temp);
    if (fd < 0)
        return fail(errno);
    bool ok = true;
    struct stat old;
    // fchmod() ignores the umask, so Exactly gives the mode as asked and KeepOld copies the old
    // bits. A new file under KeepOld skips both branches and keeps what open() gave: 0666 with a
    // umask of 022 becomes 0644. This happens before the first byte is written, so the contents
    // never sit under a different mode.
    if (modeRule == ModeRule::Exactly)
        ok = ::fchmod(fd, static_cast<mode_t>(newFileMode)) == 0;
    else if (::lstat(targetName.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    // Without a buffer in between, a full disk shows in write() or fsync(), before the rename.
    ok = ok && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is saved before close() and unlink() can overwrite it.
    int code = ok ? 0 : errno;
    // close() can report a late write error. It counts only if nothing failed earlier, so the
    // first cause is the one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(QFile::encodeName(temp).constData());
        return fail(code);
    }
    // The members are set only after full success; after a failed write m_temp is empty and
    // commit() answers ENOENT.
    m_target = target;
    m_temp = temp;
    return true;
}

bool StagedFile::commit(QString *error)
{
    if (m_temp.isEmpty()) {
        if (error)
            *error = systemError(ENOENT);
        return false;
    }
    // Checked before the real rename, so the staged file stays in place just as it does when
    // rename() fails.
    if (injectedRenameError != 0 && QFileInfo(m_target).absoluteFilePath() == injectedRenameTarget) {
        if (error)
            *error = systemError(injectedRenameError);
        return false;
    }
    if (::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target).constData()) != 0) {
        if (error)
            *error = systemError(errno);
        return false;
    }
    // Forgetting the name keeps discard() and the destructor from acting on it; m_target remains
    // for targetName().
    m_temp.clear();
    syncFolder(m_target);
    return true;
}

bool StagedFile::moveToVisibleName(QString *error)
{
    if (m_temp.isEmpty()) {
        if (error)
            *error = systemError(ENOENT);
        return false;
    }
    const QFileInfo target(m_target);
    const QString suffix = target.suffix();
    // Only the last suffix is split off, so the stamp for "a.tar.gz" goes in as
    // "a.tar-<date>-<time>.gz". A name without a suffix gets the stamp at its end.
    const QString stem = target.absolutePath() + QLatin1Char('/')
                         + (suffix.isEmpty() ? target.fileName() : target.completeBaseName()) + QLatin1Char('-')
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    const QByteArray from = QFile::encodeName(m_temp);
    for (int n = 1; n < 1000; ++n) {
        const QString name = stem + (n > 1 ? QStringLiteral("-%1").arg(n) : QString())
                             + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        const QByteArray to = QFile::encodeName(name);
        // A link never takes a name that exists, so no file of the user's is replaced.
        int code = ::link(from.constData(), to.constData()) == 0 ? 0 : errno;
        if (code == EPERM || code == EOPNOTSUPP || code == EMLINK) {
            // A file system without hard links: the name is looked at first.
            struct stat st;
            if (::lstat(to.constData(), &st) == 0)
                code = EEXIST;
            else
                code = ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
        } else if (code == 0) {
            ::unlink(from.constData());
        }
        // A taken name leads to the next number: the first try has none, the second ends in "-2",
        // the last in "-999".
        if (code == EEXIST)
            continue;
        if (code != 0) {
            if (error)
                *error = systemError(code);
            return false;
        }
        // The visible file is still the staged one: unless commit() or keep() follows, the
        // destructor removes it.
        m_temp = name;
        syncFolder(name);
        return true;
    }
    if (error)
        *error = systemError(EEXIST);
    return false;
}

void StagedFile::discard()
{
    // With m_temp empty this does nothing, so it may be called repeatedly and after commit() or
    // keep().
    if (!m_temp.isEmpty())
        ::unlink(QFile::encodeName(m_temp).constData());
    m_temp.clear();
}

bool replaceFile(const QString &path, const QByteArray &bytes, LinkMode linkMode, QString *error, int newFileMode,
                 ModeRule modeRule)
{
    StagedFile staged;
    if (!staged.write(path, bytes, linkMode, error, newFileMode, modeRule))
        return false;
    if (!staged.commit(error)) {
        staged.discard();
        return false;
    }
    return true;
}

QString temporaryNameBeside(const QString &target)
{
    for (;;) {
        const QString name = candidateBeside(target);
        // exists() follows links and is false for a dangling one, hence the second test. No file
        // is created, so the name is not reserved.
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
}

void removeDeadTemporaries(const QString &folder, const QString &ofName)
{
    if (!canTellOwners())
        return;
    // The greedy first group lets the name itself hold dots: ".a.b.ini.120-4567-0000beef.new"
    // gives "a.b.ini", "120" and "4567".
    static const QRegularExpression form(
        QStringLiteral("\\A\\.(.+)\\.([0-9]{1,10})-([0-9]{1,20})-[0-9a-f]{8}\\.new\\z"));
    const QDir dir(folder);
    // The names begin with a dot, so without QDir::Hidden none would be listed. The wildcard is
    // only a coarse filter before the pattern.
    const QStringList entries =
        dir.entryList(QStringList{QStringLiteral(".*.new")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        const QRegularExpressionMatch m = form.match(entry);
        if (!m.hasMatch() || (!ofName.isEmpty() && m.captured(1) != ofName) || ownerRuns(m.captured(2), m.captured(3)))
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(entry));
        struct stat st;
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(path.constData());
    }
}

void removeDeadTemporariesOf(const QString &file)
{
    if (file.isEmpty())
        return;
    // A rewrite that follows links leaves its temporary beside the end of the chain, so the folder
    // and name must be resolved the same way here.
    const QFileInfo target(finalName(file, LinkMode::FollowLink));
    removeDeadTemporaries(target.absolutePath(), target.fileName());
}

} // namespace app
