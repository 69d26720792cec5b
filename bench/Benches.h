#pragma once

#include "Harness.h"
#include "Synthetic.h"

#include <QCommandLineOption>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QTemporaryDir;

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

// The options every workspace program takes: "--size tiny|mid|full" and "--dir <folder>".
QCommandLineOption sizeOption();
QCommandLineOption dirOption();

// ws.sizes from size, ws.dir at dir (made when missing, kept after the run) or, without one, in a
// new temporary folder under root held by *temp; then the workspace prepared. False after a
// message from program: the exit code is 2.
bool openWorkspace(Workspace &ws, const QString &program, const QString &size, const QString &dir, const QString &root,
                   std::unique_ptr<QTemporaryDir> *temp);

// Runs the timed part over the workspace; an error ends it with a message from program. Returns
// the exit code: 0, or 1 for an error or sides that disagreed. Names the folder when it is kept.
int runWorkspace(const Workspace &ws, const QString &program, bool kept, const std::function<bool()> &run);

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
