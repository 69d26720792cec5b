#pragma once

#include "Harness.h"
#include "Synthetic.h"

#include <QString>

#include <vector>

namespace bench {

// Where the bases of one run of velt-bench live and who opens them.
struct Workspace {
    QString dir;
    QString user;
    QString password; // the embedded engine ignores it; kept only in memory
    QString skeleton; // themes, documents, links, programs: the start of every insert run
    QString btz;      // the whole generated test-task base
    QString prot;     // the generated protocol base
    Sizes sizes;
};

// The bases' names in ws.dir (false, after a message from program, when one of them exists),
// the engine's lock and temporary folders inside ws.dir, and the account. Before the client loads.
bool prepareWorkspace(Workspace &ws, const QString &program);

// Builds the three bases of the workspace with the generator and prints what it made.
void generate(Workspace &ws);

struct BenchEntry {
    const char *name;
    const char *what;
    bool (*run)(const Workspace &ws, const Settings &s);
};

// The timed comparisons, in the order they run.
const std::vector<BenchEntry> &benches();

} // namespace bench
