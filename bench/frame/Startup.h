#pragma once

#include "Figures.h"

namespace benchframe {

class Workspace;

struct Settings {
    QString name;          // size: tiny or full
    QString contentExe;    // the content program to start (default: the one built with the bench)
    QString testingExe;    // the testing program, likewise
    int startRuns = 3;     // timed start-ups per program
    int connectRuns = 3;   // timed runs per side of the connection figure
    int connectCycles = 5; // connections per run
};

// Start-up of the content program to its shown main window against the minimal program's
// window, whole processes under the offscreen platform. Copies both programs into the
// workspace (the content program reads its INI file next to itself) and starts them there.
// module: "content" or "testing".
TimeResult benchStartup(const Workspace &ws, const Settings &settings, const QString &module = QStringLiteral("content"));

} // namespace benchframe
