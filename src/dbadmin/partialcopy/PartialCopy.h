#pragma once

#include "dbadmin/JobTables.h"

#include <QList>
#include <QPair>

// The jobs that write a part of the test-task base: what a choice of themes, documents or
// programs reaches, with every regulation and Sys row of the source, codes and levels unchanged.
// They run in the frame of the whole copy, with its fourteen inserts and picture update; what
// differs is the query of each table on the source and which refusals a table drops.
namespace partialcopy {

enum class Filter { Tema, Doc, Prog };

// (code, level) of a chosen theme, document or program, in the order of the choice.
using Key = QPair<int, int>;

jobs::Job job(Filter filter, const QList<Key> &keys);

} // namespace partialcopy
