#pragma once

// The baseline of the accept benchmark: the accept's merge written by hand on the client's
// object API. The same statements (the feature's own texts) on the same rows: the package's rows
// fetched whole, the receiving keys, the numbers by place, inserts or rewrites, pictures, the
// change list's reads, the deletions bottom-up, the level, one commit. Nothing here goes
// through src/platform/fb.
#include "Bare.h"

namespace bare {

// Merges the attached package into the attached receiving base at level L and commits; the
// rows the change list names are read as the accept reads them, not formatted.
void acceptPackage(Status &st, Firebird::IAttachment *receiving, Firebird::IAttachment *package, int L,
                   const QByteArray &packageLevel);

} // namespace bare
