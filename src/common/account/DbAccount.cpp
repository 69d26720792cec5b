#include "DbAccount.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kSection = "Account";
const char *const kUserKey = "DbUserName";
const char *const kPasswordKey = "DbPassword";
const char *const kSysdbaKey = "DefaultSysdbaPassword";
// A settings file is a few lines; anything much larger is not ours.
constexpr qint64 kMaxFileSize = 64 * 1024;

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The value of key in section [Account], in file order; empty when absent.
QString lookup(const QString &text, const QString &key)
{
    bool inSection = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            inSection =
                trimmed.mid(1, trimmed.size() - 2).trimmed().compare(QLatin1String(kSection), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

QString unreadable(const QString &path, int code)
{
    return QStringLiteral("Файл учётной записи БД %1 не используется: его не удалось прочитать (%2)")
        .arg(path, systemError(code));
}

// Reads the settings file when it may be used. false with a reason when it exists but
// must be ignored; true with an empty text when there is no file.
bool readSettingsFile(const QString &path, QString *text, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    // No following of links: the file itself must be a private regular file.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int code = errno;
        if (code == ENOENT || code == ENOTDIR)
            return true;
        if (code == ELOOP)
            *error = QStringLiteral("Файл учётной записи БД %1 не используется: это символическая ссылка").arg(path);
        else
            *error = unreadable(path, code);
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st;
    if (::fstat(fd, &st) != 0) {
        *error = unreadable(path, errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = QStringLiteral("Файл учётной записи БД %1 не используется: это не обычный файл").arg(path);
        return false;
    }
    // Checked on the opened file itself: a hard link of ours to someone else's private file
    // must not lend it our name, nor a file of another owner stand for ours.
    if (st.st_uid != ::geteuid()) {
        *error =
            QStringLiteral("Файл учётной записи БД %1 не используется: он принадлежит другому пользователю").arg(path);
        return false;
    }
    if (st.st_nlink > 1) {
        *error = QStringLiteral("Файл учётной записи БД %1 не используется: у него есть другие имена (жёсткие ссылки)")
                     .arg(path);
        return false;
    }
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        *error = QStringLiteral("Файл учётной записи БД %1 не используется: доступ к нему есть не только у владельца "
                                "(права %2, нужны 600)")
                     .arg(path)
                     .arg(st.st_mode & 07777, 3, 8, QLatin1Char('0'));
        return false;
    }
    if (st.st_size > kMaxFileSize) {
        *error = QStringLiteral("Файл учётной записи БД %1 не используется: он слишком велик").arg(path);
        return false;
    }

    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = unreadable(path, errno);
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<qsizetype>(n));
        if (bytes.size() > kMaxFileSize) {
            *error = QStringLiteral("Файл учётной записи БД %1 не используется: он слишком велик").arg(path);
            return false;
        }
    }
    *text = QString::fromUtf8(bytes);
    return true;
}

// Makes the missing folders of dir, each private to the user.
bool makePrivateFolders(const QString &dir, QString *error)
{
    if (QFileInfo(dir).isDir())
        return true;
    const QString parent = QFileInfo(dir).absolutePath();
    if (parent != dir && !makePrivateFolders(parent, error))
        return false;
    if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST) {
        *error = QStringLiteral("Не удалось создать папку %1: %2").arg(dir, systemError(errno));
        return false;
    }
    return true;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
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

QString DbAccount::defaultUserName()
{
    return QStringLiteral("VELT");
}

QString DbAccount::defaultPassword()
{
    return QStringLiteral("Velt3013");
}

QString DbAccount::shippedSysdbaPassword()
{
    return QStringLiteral("plumtrove");
}

QString DbAccount::settingsFilePath()
{
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/velt/dbaccount.ini"));
}

DbAccount DbAccount::load()
{
    DbAccount account;
    QString text;
    const QString path = settingsFilePath();
    if (!readSettingsFile(path, &text, &account.m_fileError))
        text.clear();

    auto pick = [&](const char *variable, const char *key, const QString &fallback) {
        const QString fromEnv = qEnvironmentVariable(variable);
        if (!fromEnv.isEmpty())
            return fromEnv;
        const QString fromFile = lookup(text, QLatin1String(key));
        if (!fromFile.isEmpty())
            return fromFile;
        return fallback;
    };
    account.m_fileNeeded =
        qEnvironmentVariable("VELT_DB_USER").isEmpty() || qEnvironmentVariable("VELT_DB_PASSWORD").isEmpty();
    account.m_userName = pick("VELT_DB_USER", kUserKey, defaultUserName());
    account.m_password = pick("VELT_DB_PASSWORD", kPasswordKey, defaultPassword());
    const QString sysdba = lookup(text, QLatin1String(kSysdbaKey));
    account.m_defaultSysdbaPassword = sysdba.isEmpty() ? shippedSysdbaPassword() : sysdba;
    return account;
}

bool DbAccount::save(const QString &userName, const QString &password, QString *error)
{
    QString reason;
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    auto hasBreak = [](const QString &s) {
        return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
    };
    if (hasBreak(userName) || hasBreak(password))
        return fail(QStringLiteral("Имя пользователя и пароль БД не могут содержать перевод строки"));

    const QString path = settingsFilePath();
    const QString dir = QFileInfo(path).absolutePath();
    if (!makePrivateFolders(dir, &reason))
        return fail(reason);

    QByteArray content = QStringLiteral("[%1]\n%2=%3\n%4=%5\n")
                             .arg(QLatin1String(kSection), QLatin1String(kUserKey), userName,
                                  QLatin1String(kPasswordKey), password)
                             .toUtf8();
    // The administrator's default password lives in the same file; a new account keeps it.
    QString oldText;
    QString ignored;
    if (readSettingsFile(path, &oldText, &ignored)) {
        const QString sysdba = lookup(oldText, QLatin1String(kSysdbaKey));
        if (!sysdba.isEmpty() && !hasBreak(sysdba))
            content += QStringLiteral("%1=%2\n").arg(QLatin1String(kSysdbaKey), sysdba).toUtf8();
    }

    // mkstemp creates the file with mode 0600 whatever the umask; it is renamed into place
    // only when complete.
    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return fail(QStringLiteral("Не удалось записать файл %1: %2").arg(path, systemError(errno)));
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, content) && ::fsync(fd) == 0;
    int code = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return fail(QStringLiteral("Не удалось записать файл %1: %2").arg(path, systemError(code)));
    }
    return true;
}
