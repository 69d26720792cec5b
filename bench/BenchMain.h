#pragma once

#include "Harness.h"

#include "common/account/DbAccount.h"
#include "common/account/DbKind.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <exception>

namespace fb {
class Database;
}

// The start of a benchmark program over the embedded engine.
namespace bench {

// A private lock folder for the embedded engine (FIREBIRD_LOCK), removed at exit after the engine
// is shut down; offscreen Qt unless a platform is set. False when no folder can be made.
bool useEmbeddedEngine();

// What the benchmarks of the daily screens take besides size and runs: "--size huge" (a base a
// site reaches after years), "--base PATH" (an existing base instead of a generated one) and
// "--dump FILE" (what the screen shows, written out once, for comparing two builds; "--screen
// NAME" picks the screen of a benchmark that has several).
struct Growth {
    bool huge = false;
    QString base;
    QString dump;
    QString screen;
};

// Reads "--size tiny|mid|full" (tiny or mid set true for those; mid is a quarter of full) and
// "--runs N" into settings, and with growth also its options; prints usage and returns false for
// anything else.
bool parseSizeAndRuns(Settings &settings, bool *tiny, bool *mid, const char *usage, Growth *growth = nullptr);

// The engine's folder, the application (App: QApplication or QCoreApplication) and the command
// line of one program, in that order. ok false: exit with 2, the message is out.
template <class App>
struct Program {
    Program(int &argc, char **argv, const char *usage, const Settings &defaults = {}, bool withGrowth = false)
        : ok(useEmbeddedEngine()), app(argc, argv), settings(defaults)
    {
        ok = ok && parseSizeAndRuns(settings, &tiny, &mid, usage, withGrowth ? &growth : nullptr);
    }
    bool ok;
    App app;
    Settings settings;
    bool tiny = false;
    bool mid = false;
    Growth growth;
};

// Whether the engine flushes every page write of a base to the disk.
enum class Writes { Unforced, Forced };

// A new base of kind at path, opened by account.
QString createBaseFile(const QString &path, DbKind kind, int level, const DbAccount &account, Writes writes);
// The account set on db, opened on path.
void connectAs(fb::Database *db, const QString &path, const DbAccount &account);

// A temporary folder of the run's own with a new base in it, and the account that opens it.
// Throws when no folder can be made.
class FreshBase {
    QTemporaryDir m_dir; // first: the bases go in it

public:
    FreshBase(DbKind kind, const QString &fileName, int level, Writes writes = Writes::Unforced);

    // Another new base in the same folder; returns its path.
    QString add(DbKind kind, const QString &fileName, int level, Writes writes = Writes::Unforced) const;
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    const QString &user() const { return account.userName(); }
    // The account set on db, opened on at (the first base unless given).
    void connect(fb::Database *db, const QString &at = QString()) const;

    const DbAccount account = DbAccount::load();
    const QString path;
};

// A statement of ours with its named parameters (:Name) as the bare client takes them (?), in
// their order.
QByteArray positional(const QString &sql);

// The message of an error that ended the run, on stderr; returns the exit code 1.
int failed(const std::exception &e);

} // namespace bench
