#pragma once

#include "dbadmin/JobTables.h"

namespace jobs {
// The update package: a whole copy of the test-task base one level up, with only the three
// generators of regulations, tickets and templates copied.
Job prepareUpdateBTZ();
} // namespace jobs
