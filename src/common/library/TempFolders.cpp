/*
 * Builds the name pattern of a per-process temporary folder and sweeps the temporary folder for
 * directories whose recorded process is gone; the regular expression in the sweep has to keep
 * matching the names that the template yields.
 */
#include "common/library/TempFolders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

QString programTempDirTemplate()
{
    return QDir::tempPath() + QStringLiteral("/velt-%1-XXXXXX").arg(app::ownerTag());
}

void removeDeadTempDirs()
{
    // Without the process table nothing can be told dead.
    if (!app::canTellOwners())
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
        // lstat does not follow a symbolic link, so a link with a matching name fails the
        // directory test instead of leading the removal elsewhere.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (app::ownerRuns(m.captured(1), m.captured(2)))
            continue; // its program still runs
        QDir(path).removeRecursively();
    }
}
