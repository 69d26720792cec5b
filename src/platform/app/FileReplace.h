#pragma once

#include <QByteArray>
#include <QString>

namespace app {

// How replaceFile treats a name that is a symbolic link.
enum class LinkMode {
    FollowLink,  // the file the link points to is replaced and the link stays (settings files)
    ReplaceLink, // the link itself is replaced by the new file; its target is never written
};

// The mode the written file gets.
enum class ModeRule {
    KeepOld, // an existing file's mode stays; a new file gets newFileMode, narrowed by the umask
    Exactly, // newFileMode whatever the old file's mode and the umask (a private file stays private)
};

// The bytes of a file written beside its name and synced, waiting to be put in its place: what
// replaceFile does in two steps, for a writer that must know the file complete on disk before
// something else happens and put it in place only after. The file is written under a hidden
// name that tells its owner (".<name>.<pid>-<start>-<random>.new"); one left by a killed process
// is removed by removeDeadTemporaries. Dropped without commit(), the written file is removed.
class StagedFile {
public:
    StagedFile() = default;
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // Writes bytes beside path without buffering and syncs them, with the mode modeRule gives. A
    // name that is a folder, a device or any other non-file is refused. False with the system's
    // reason in *error; nothing is left behind.
    bool write(const QString &path, const QByteArray &bytes, LinkMode linkMode, QString *error = nullptr,
               int newFileMode = 0666, ModeRule modeRule = ModeRule::KeepOld);
    // Renames the written file over its name and syncs the folder. False with the reason; the
    // written file then stays under temporaryName().
    bool commit(QString *error = nullptr);
    // Removes the written file when it was not committed.
    void discard();
    // Moves the written file from its hidden temporary name to a free visible one beside its
    // name ("<base>-<date>-<time>[-n].<suffix>"), for a file that must outlive a kill: nothing
    // sweeps such a name. temporaryName() is that name afterwards; commit() and discard() act on
    // it. False with the reason; the file then stays where it was.
    bool moveToVisibleName(QString *error = nullptr);
    // Leaves the written file under temporaryName() for good (a commit that failed after the
    // change it records was made, its name said to the user); the name is forgotten.
    void keep() { m_temp.clear(); }

    // The name the bytes wait under; empty before write() and after commit() or discard().
    QString temporaryName() const { return m_temp; }
    // The name the bytes go to (with FollowLink, the end of a chain of links).
    QString targetName() const { return m_target; }

private:
    QString m_target;
    QString m_temp;
};

// Replaces the file with bytes: a new file beside it is written without buffering, synced and
// renamed over the name only when every byte has reached the disk, so a full disk or any other
// failure leaves the old file as it was and no temporary file behind. The mode is as modeRule
// says (by default an existing file's mode is kept, a new file gets newFileMode narrowed by the
// umask). A name that is a folder, a device or any other non-file is left alone. False with the
// system's reason in *error.
bool replaceFile(const QString &path, const QByteArray &bytes, LinkMode linkMode, QString *error = nullptr,
                 int newFileMode = 0666, ModeRule modeRule = ModeRule::KeepOld);

// A free hidden name beside target of the form the rewrites and the database jobs use,
// ".<name>.<pid>-<start>-<8 hex digits>.new": it tells its owner.
QString temporaryNameBeside(const QString &target);

// Removes from folder the temporary files of rewrites and jobs whose owner no longer runs: only
// this user's plain files of the form above, and when ofName is given only those of that name.
// Without the process table nothing can be told dead and nothing is removed.
void removeDeadTemporaries(const QString &folder, const QString &ofName = QString());
// The same for the folder of a file the program rewrites (its settings, its INI), for its own name.
void removeDeadTemporariesOf(const QString &file);

// For tests where no small file system can be filled: while errorCode is not 0, every write
// of replaceFile fails with it (ENOSPC stands for a full disk).
void failFileWritesForTest(int errorCode);
// For tests where no mount can be made: while errorCode is not 0, a commit onto the name target
// fails with it (EPERM, EBUSY).
void failRenamesOntoForTest(const QString &target, int errorCode);

} // namespace app
