#include "DbAccount.h"

#include "app/FileRead.h"
#include "app/FileReplace.h"
#include "app/MessageBox.h"
#include "fb/SystemError.h"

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
    return fb::systemErrorText(code);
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

// Reads the settings file when it may be used. false with a reason when it exists but
// must be ignored; true with an empty text when there is no file.
bool readSettingsFile(const QString &path, QString *text, QString *error)
{
    app::FileReadRules rules;
    rules.maxBytes = kMaxFileSize;
    // No following of links: the file itself must be a private regular file.
    rules.followLinks = false;
    // Checked on the opened file itself: a hard link of ours to someone else's private file
    // must not lend it our name, nor a file of another owner stand for ours.
    rules.check = [](const app::FileFacts &f) {
        if (f.uid != ::geteuid())
            return QStringLiteral("он принадлежит другому пользователю");
        if (f.links > 1)
            return QStringLiteral("у него есть другие имена (жёсткие ссылки)");
        if ((f.mode & (S_IRWXG | S_IRWXO)) != 0)
            return QStringLiteral("доступ к нему есть не только у владельца (права %1, нужны 600)")
                .arg(f.mode, 3, 8, QLatin1Char('0'));
        return QString();
    };
    QByteArray bytes;
    QString reason;
    switch (app::readRegularFile(path, rules, &bytes, &reason)) {
    case app::FileRead::Missing: return true;
    case app::FileRead::Refused:
        *error = QStringLiteral("Файл учётной записи БД %1 не используется: %2").arg(path, reason);
        return false;
    case app::FileRead::Read: break;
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

void DbAccount::reportIgnoredFileOnce(QWidget *parent) const
{
    static bool reported = false;
    const QString note = ignoredFileNote();
    if (reported || note.isEmpty())
        return;
    reported = true;
    app::messageBox(note
                        + QStringLiteral(".\nПодключение выполняется с учётной записью по умолчанию или из переменных "
                                         "окружения VELT_DB_USER и VELT_DB_PASSWORD."),
                    QStringLiteral("Внимание"), QMessageBox::Warning, QMessageBox::Ok, parent);
}

bool DbAccount::save(const QString &userName, const QString &password, QString *error)
{
    QString reason;
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    auto hasBreak = [](const QString &s) { return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')); };
    if (hasBreak(userName) || hasBreak(password))
        return fail(QStringLiteral("Имя пользователя и пароль БД не могут содержать перевод строки"));

    const QString path = settingsFilePath();
    const QString dir = QFileInfo(path).absolutePath();
    if (!makePrivateFolders(dir, &reason))
        return fail(reason);

    QByteArray content =
        QStringLiteral("[%1]\n%2=%3\n%4=%5\n")
            .arg(QLatin1String(kSection), QLatin1String(kUserKey), userName, QLatin1String(kPasswordKey), password)
            .toUtf8();
    // The administrator's default password lives in the same file; a new account keeps it.
    QString oldText;
    QString ignored;
    if (readSettingsFile(path, &oldText, &ignored)) {
        const QString sysdba = lookup(oldText, QLatin1String(kSysdbaKey));
        if (!sysdba.isEmpty() && !hasBreak(sysdba))
            content += QStringLiteral("%1=%2\n").arg(QLatin1String(kSysdbaKey), sysdba).toUtf8();
    }

    // Private whatever the old file's mode and the umask; a link in its place is replaced, not followed.
    if (!app::replaceFile(path, content, app::LinkMode::ReplaceLink, &reason, 0600, app::ModeRule::Exactly))
        return fail(QStringLiteral("Не удалось записать файл %1: %2").arg(path, reason));
    return true;
}
