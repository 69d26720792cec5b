/*
 * Keeps a small note on disk for as long as a change list waits under a temporary name to be
 * renamed to its target. The constructor writes the note as pending, committed() rewrites it, and
 * the destructor removes it, so a note outlives its object when the process is killed.
 * keptAfterKill() collects such notes at a later start and turns them into messages about the
 * lists left behind.
 */
#include "dbadmin/updates/ListRecord.h"

#include "app/FileRead.h"
#include "app/FileReplace.h"
#include "app/ProcessOwner.h"
#include "dbadmin/JobRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const Pending = "pending";
const char *const Committed = "committed";

} // namespace

ListRecord::ListRecord(const QString &kept, const QString &target)
    : m_kept(QFileInfo(kept).absoluteFilePath()), m_target(QFileInfo(target).absoluteFilePath())
{
    // Without a folder m_note stays empty, which makes write() and the destructor do nothing.
    const QString dir = JobRecord::folder();
    if (dir.isEmpty())
        return;
    // The name must keep the form that noteForm in keptAfterKill() accepts. The random part is
    // padded to eight hex digits: 0x1a2b gives 00001a2b.
    m_note = dir + QLatin1Char('/') + app::ownerTag()
             + QStringLiteral("-%1.list").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    write(Pending);
}

ListRecord::~ListRecord()
{
    if (!m_note.isEmpty())
        ::unlink(QFile::encodeName(m_note).constData());
}

void ListRecord::committed()
{
    write(Committed);
}

void ListRecord::write(const char *state)
{
    if (m_note.isEmpty())
        return;
    const QByteArray text = QByteArray(state) + '\n' + m_kept.toUtf8() + '\n' + m_target.toUtf8() + '\n';
    // Without a note only the next start's message would be missed: the list itself is kept.
    app::replaceFile(m_note, text, app::LinkMode::ReplaceLink, nullptr, 0600, app::ModeRule::Exactly);
}

QStringList ListRecord::keptAfterKill()
{
    QStringList messages;
    const QString dirPath = JobRecord::folder();
    // If owners cannot be told apart, the notes are left alone, as one may belong to a running
    // program.
    if (dirPath.isEmpty() || !app::canTellOwners())
        return messages;
    static const QRegularExpression noteForm(QStringLiteral("\\A([0-9]{1,10})-([0-9]{1,20})-[0-9a-f]{8}\\.list\\z"));
    const QDir dir(dirPath);
    for (const QString &entry : dir.entryList(QStringList{QStringLiteral("*.list")}, QDir::Files | QDir::System)) {
        const QRegularExpressionMatch m = noteForm.match(entry);
        // Skips files with other names and notes whose owner is still running.
        if (!m.hasMatch() || app::ownerRuns(m.captured(1), m.captured(2)))
            continue;
        const QString notePath = dir.filePath(entry);
        QByteArray bytes;
        QString reason;
        // The note is removed whether or not it could be read, so its message is given at most
        // once.
        const bool read = app::readRegularFile(notePath, app::FileReadRules{65536, false, {}}, &bytes, &reason)
                          == app::FileRead::Read;
        ::unlink(QFile::encodeName(notePath).constData());
        // A full note splits into four pieces, the last one empty after the final line feed; fewer
        // than three means it was cut short.
        const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        if (!read || lines.size() < 3)
            continue;
        const QString &state = lines.at(0), &kept = lines.at(1), &target = lines.at(2);
        struct stat st;
        // Reports just a list that still exists as a regular file. lstat() does not follow a
        // symbolic link, so a link at that path is passed over.
        if (!QDir::isAbsolutePath(kept) || ::lstat(QFile::encodeName(kept).constData(), &st) != 0
            || !S_ISREG(st.st_mode))
            continue;
        // A state other than committed gets the more cautious message, which leaves open whether
        // the update was accepted.
        if (state == QLatin1String(Committed))
            messages << QStringLiteral("Обновление БД было выполнено, но программа завершилась до переименования "
                                       "списка изменений: он остался в файле ")
                            + kept + QStringLiteral(" и не переименован в ") + target + QLatin1Char('.');
        else
            messages << QStringLiteral("Прием обновления БД был прерван при подтверждении изменений базы. Список "
                                       "изменений остался в файле ")
                            + kept + QStringLiteral(" и не переименован в ") + target
                            + QStringLiteral(".\nЕсли обновление не было принято, список не соответствует базе.");
    }
    return messages;
}
