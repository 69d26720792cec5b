#pragma once

#include <QString>

// A note of the temporary file a running job writes, kept in the user's private data folder
// while the job runs. A job killed before its end leaves its file wherever it wrote; the next
// start of the program finds the file through the note. A note is named after its owner as the
// file is ("<pid>-<start>-<random>.job"), so a note of a job still running is left alone.
class JobRecord {
public:
    // Notes temp, a name of the jobs' form owned by this process. Without a note the job still
    // runs: only the clean-up at the next start would miss its file.
    explicit JobRecord(const QString &temp);
    // The job has ended and removed or renamed its file: the note goes.
    ~JobRecord();
    JobRecord(const JobRecord &) = delete;
    JobRecord &operator=(const JobRecord &) = delete;

    // The folder of the notes; empty when it cannot be made.
    static QString folder();
    // Removes the files that notes of programs no longer running name, and those notes. Only
    // this user's plain files of the jobs' form carrying the note's owner are removed.
    static void removeKilledJobFiles();

private:
    QString m_note;
};
