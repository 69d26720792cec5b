/*
 * Keeps a small note of a job's temporary file while the job runs, so that a later start can
 * delete what a killed job left behind. The constructor stores the file's absolute path under the
 * owner part of its name, and the destructor unlinks that note. removeKilledJobFiles goes through
 * the notes whose owner no longer runs and unlinks first the noted file, then the note.
 */
#include "dbadmin/JobRecord.h"

#include "app/Application.h"
#include "app/FileReplace.h"
#include "common/library/TempFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// ".<name>.<pid>-<start>-<random>.new", as DatabaseJob names its temporary files.
const QRegularExpression &tempForm()
{
    static const QRegularExpression form(QStringLiteral("\\A\\..+\\.([0-9]{1,10}-[0-9]{1,20}-[0-9a-f]{8})\\.new\\z"));
    return form;
}

// lstat looks at the link itself, so a symbolic link fails S_ISREG and is refused, as is a file of
// another user.
bool isOwnPlainFile(const QString &path, struct stat *st)
{
    return ::lstat(QFile::encodeName(path).constData(), st) == 0 && S_ISREG(st->st_mode) && st->st_uid == ::geteuid();
}

} // namespace

JobRecord::JobRecord(const QString &temp)
{
    // A file named .a.fdb.12-345-0a1b2c3d.new gets the note 12-345-0a1b2c3d.job; a name of another
    // form leaves m_note empty, and the destructor then does nothing.
    const QRegularExpressionMatch m = tempForm().match(QFileInfo(temp).fileName());
    const QString dir = m.hasMatch() ? folder() : QString();
    if (dir.isEmpty())
        return;
    const QString note = dir + QLatin1Char('/') + m.captured(1) + QStringLiteral(".job");
    if (app::replaceFile(note, QFile::encodeName(QFileInfo(temp).absoluteFilePath()), app::LinkMode::ReplaceLink,
                         nullptr, 0600))
        m_note = note;
}

JobRecord::~JobRecord()
{
    if (!m_note.isEmpty())
        ::unlink(QFile::encodeName(m_note).constData());
}

QString JobRecord::folder()
{
    return app::privateDataFolder(QStringLiteral("jobs"));
}

void JobRecord::removeKilledJobFiles()
{
    // Without the process table nothing can be told dead.
    if (!app::canTellOwners())
        return;
    const QString dirPath = folder();
    if (dirPath.isEmpty())
        return;
    // A note whose own rewrite was killed left its temporary file here.
    app::removeDeadTemporaries(dirPath);
    static const QRegularExpression noteForm(QStringLiteral("\\A(([0-9]{1,10})-([0-9]{1,20})-[0-9a-f]{8})\\.job\\z"));
    const QDir dir(dirPath);
    for (const QString &entry : dir.entryList(QStringList{QStringLiteral("*.job")}, QDir::Files | QDir::System)) {
        const QRegularExpressionMatch m = noteForm.match(entry);
        if (!m.hasMatch() || app::ownerRuns(m.captured(2), m.captured(3)))
            continue;
        const QString notePath = dir.filePath(entry);
        struct stat st;
        // Checked before the read, so an oversized note is not loaded; it stays in the folder.
        if (!isOwnPlainFile(notePath, &st) || st.st_size > 65536)
            continue;
        QFile note(notePath);
        if (!note.open(QIODevice::ReadOnly))
            continue;
        const QString temp = QFile::decodeName(note.readAll());
        note.close();
        // The note is outside input: only a file that carries the note's own owner is taken.
        const QRegularExpressionMatch t = tempForm().match(QFileInfo(temp).fileName());
        // st is reused for the noted file. The note goes even when that file fails these checks or
        // is already gone.
        if (QDir::isAbsolutePath(temp) && t.hasMatch() && t.captured(1) == m.captured(1) && isOwnPlainFile(temp, &st))
            ::unlink(QFile::encodeName(temp).constData());
        ::unlink(QFile::encodeName(notePath).constData());
    }
}
