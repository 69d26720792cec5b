#pragma once

#include "Harness.h"

// The start of a benchmark program over the embedded engine.
namespace bench {

// A private lock folder for the embedded engine (FIREBIRD_LOCK), removed at exit after the engine
// is shut down; offscreen Qt unless a platform is set. False when no folder can be made.
bool useEmbeddedEngine();

// Reads "--size tiny|full" (tiny set true for tiny) and "--runs N" into settings; prints usage
// and returns false for anything else.
bool parseSizeAndRuns(Settings &settings, bool *tiny, const char *usage);

} // namespace bench
