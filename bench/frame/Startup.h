#pragma once

#include "Figures.h"

namespace benchframe {

class Workspace;

struct Settings {
    QString name;          // size: tiny, mid or full
    QString contentExe;    // the content program to start (default: the one built with the bench)
    QString testingExe;    // the testing program, likewise
    QString learningExe;   // the learning program, likewise
    int startRuns = 3;     // timed start-ups per program
    int connectRuns = 3;   // timed runs per side of the connection figure
    int connectCycles = 5; // connections per run
};

// Start-up of a module to its shown main window against its bare Qt twin (the same splash and
// window), and for information against an empty window, whole processes under the offscreen
// platform, in the same rounds. Copies the programs into the workspace (the module reads its INI
// file next to itself) and starts them there. module: "content", "testing" or "learning".
TimeResult benchStartup(const Workspace &ws, const Settings &settings,
                        const QString &module = QStringLiteral("content"));

} // namespace benchframe
