#pragma once

// What the administration program's benchmarks share: the workspace with the synthetic bases,
// a job's build against the bare copy of the same tables, and the read-back that shows both
// sides wrote the same rows.
#include "BareCopy.h"
#include "Benches.h"
#include "Harness.h"

#include "dbadmin/JobTables.h"

#include <QString>

#include <chrono>
#include <functional>
#include <vector>

class DatabaseJob;
class QWidget;

namespace fb {
class Database;
}

namespace bench {

using Clock = std::chrono::steady_clock;

qint64 since(Clock::time_point t0);
double medianSeconds(const std::vector<qint64> &nanos);

// The workspace's account and WIN1251 on db, at path.
void setUp(fb::Database &db, const Workspace &ws, const QString &path);

// What a build left in the base at path, read after the timed part: per table of job the rows
// and, per column, how many are not NULL and the sum of the engine's hash of their values
// (pictures included), and the job's generators.
RunResult contents(const Workspace &ws, const jobs::Job &job, const QString &path);

// The source's stored script, split as the job's runner splits it, in the bytes the engine gets.
std::vector<std::string> storedScript(const Workspace &ws, const QString &source);

// The job's build of what from source into a new file named name in the workspace, and the bare
// copy of the same plan; each removes its file after reading it back.
RunResult jobCopy(const Workspace &ws, DatabaseJob &job, const jobs::Job &what, const QString &source,
                  const QString &name = QStringLiteral("copy-job.fdb"));
// The job's build of what alone, timed, into a file named name that is removed after.
qint64 timedBuild(const Workspace &ws, DatabaseJob &job, const jobs::Job &what, const QString &source,
                  const QString &name);
RunResult bareCopy(const Workspace &ws, const bare::CopyPlan &plan, const QString &source,
                   const QString &name = QStringLiteral("copy-bare.fdb"));

// Other work timed in the same run as a comparison, once right after each run of its bare side
// (the warm-up's too), and set against the layer's time of that run: gbak beside a whole copy,
// the whole copy beside a partial one, the package's preparation beside its accept.
struct Beside {
    QString name;
    std::function<qint64()> run; // its time in nanoseconds
    double goal = 0.0;           // the layer takes at most this many times as long; 0: no goal
    bool ofBare = false;         // set against the bare side instead of the layer
};

// The paired figures of a comparison whose sides pushed their times into layer and bare (the
// warm-up first): the medians and the median of the runs' ratios against the goal; then each
// work beside against the layer.
void printTimes(std::vector<qint64> layer, std::vector<qint64> bare, const QString &layerName, double goal,
                const std::vector<Beside> &beside = {}, std::vector<std::vector<qint64>> besideTimes = {});

// c's two sides compared under s with the work beside, and their times printed against goal
// (layerName names the layer's side). False when the sides disagreed.
bool compareTimed(Comparison c, const Settings &s, const QString &layerName, double goal,
                  const std::vector<Beside> &beside = {});

// The job's build of make()'s job from source against the bare copy of the same plan, one
// fresh job per run (a job's runs may depend on the rows it wrote), times printed against goal.
bool compareBuilds(const QString &name, const QString &rowsText, const Workspace &ws, const Settings &s, QWidget *owner,
                   const std::function<jobs::Job()> &make, const QString &source, double goal,
                   const std::vector<Beside> &beside = {});

// The command line, workspace and generator of every administration benchmark; run does the
// timed part and returns false when the sides disagreed.
using AdminRun = std::function<bool(const Workspace &ws, const Settings &s, QWidget *owner)>;
int adminBenchMain(int argc, char *argv[], const QString &program, const QString &description, double goal,
                   const AdminRun &run);

} // namespace bench
