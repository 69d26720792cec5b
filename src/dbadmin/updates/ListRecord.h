#pragma once

#include <QString>
#include <QStringList>

// A note of a change list waiting beside its name while the accept commits and renames it, kept
// in the jobs' private folder. The list is the only record of what a merge removed: a program
// killed between the commit and the rename leaves it under its visible name, and the next start
// names it to the user through the note instead of anybody deleting it.
class ListRecord {
public:
    // Notes that the list stands at kept and goes to target once the merge is committed.
    ListRecord(const QString &kept, const QString &target);
    // The list has taken its name, or its name has been said to the user: the note goes.
    ~ListRecord();
    ListRecord(const ListRecord &) = delete;
    ListRecord &operator=(const ListRecord &) = delete;

    // The merge the list records is committed.
    void committed();

    // The messages for the lists that notes of programs no longer running name, and those
    // notes removed; a note whose list is gone goes without a message.
    static QStringList keptAfterKill();

private:
    void write(const char *state);

    QString m_note;
    QString m_kept;
    QString m_target;
};
