#include "common/library/TempFolders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Field 22 of /proc/<pid>/stat: when the process started, in clock ticks since boot. Empty
// when there is no such process.
QByteArray startTime(const QByteArray &pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray stat = f.readAll();
    // The command name in parentheses may hold spaces and parentheses: count after the last ")".
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return QByteArray();
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // fields[0] is field 3 (the state), so field 22 is fields[19].
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

} // namespace

QString ownerTag()
{
    const QByteArray pid = QByteArray::number(::getpid());
    QByteArray start = startTime(pid);
    if (start.isEmpty())
        start = "0";
    return QString::fromLatin1(pid + '-' + start);
}

bool canTellOwners()
{
    return !startTime(QByteArray::number(::getpid())).isEmpty();
}

bool ownerRuns(const QString &pid, const QString &start)
{
    const QByteArray now = startTime(pid.toLatin1());
    return !now.isEmpty() && now == start.toLatin1();
}

QString programTempDirTemplate()
{
    return QDir::tempPath() + QStringLiteral("/velt-%1-XXXXXX").arg(ownerTag());
}

void removeDeadTempDirs()
{
    // Without the process table nothing can be told dead.
    if (!canTellOwners())
        return;
    static const QRegularExpression name(QStringLiteral("\\Avelt-([0-9]{1,10})-([0-9]{1,20})-[A-Za-z0-9]{6}\\z"));
    const QDir temp(QDir::tempPath());
    const QStringList entries = temp.entryList(QStringList{QStringLiteral("velt-*")},
                                               QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        const QRegularExpressionMatch m = name.match(entry);
        if (!m.hasMatch())
            continue;
        const QString path = temp.filePath(entry);
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (ownerRuns(m.captured(1), m.captured(2)))
            continue; // its program still runs
        QDir(path).removeRecursively();
    }
}
