#pragma once

#include "Figures.h"
#include "Startup.h"

namespace benchframe {

class Workspace;

// The content program's ConnectDB(1) on an embedded test-task base against a bare attach, one
// select of the VersionDB row and a detach through the client API, in this process: the data
// module and the main window are made as the program makes them (offscreen), and each call
// disconnects the base and connects it again.
TimeResult benchConnect(const Workspace &ws, const Settings &settings);

// The testing program's ConnectDB(1), which is the shared identity probe without the level
// (its main window cannot live in this process beside the content program's), on the same kind
// of base against the same bare baseline.
TimeResult benchConnectTesting(const Workspace &ws, const Settings &settings);

} // namespace benchframe
