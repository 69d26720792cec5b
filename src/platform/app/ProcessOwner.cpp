#include "app/ProcessOwner.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <unistd.h>

namespace app {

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

} // namespace app
