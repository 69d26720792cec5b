#pragma once

// The baseline of the whole-copy benchmark: what a careful hand-written copy on the client's
// object API does for a job of the administration program. It reads the same source rows with
// the same statements and writes the same inserts and picture updates into a new base made
// from the source's stored script, applying the job's column rules straight in the message
// buffers. Nothing here goes through src/platform/fb.
#include "Bare.h"
#include "dbadmin/JobTables.h"

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace bare {

struct CopyPlan {
    jobs::Job job;
    // The source's stored script as statements in WIN1251, split and encoded once outside the
    // timed part: a few hundred lines of text work, of no weight beside the copy.
    std::vector<std::string> statements;
};

// A statement of the jobs with ":Name" parameters: the text with positional ones, in UTF-8, and
// the names in their order.
std::string positional(const QString &sql);
QStringList parameterNames(const QString &sql);

// Makes the new base at target (the job's page size and character set) and copies into it from
// the attached source, reading in a transaction of its own that it commits at the end.
void copyBase(Status &st, Firebird::IAttachment *source, const CopyPlan &plan, const QString &target,
              const QString &user);

} // namespace bare
