#pragma once

namespace bench {

class FreshBase;

// The content program's data module (dm) opened on base, with CurLevel and FormSettingsFile
// (in base's folder, not the user's) set.
void openContentBase(const FreshBase &base, int curLevel);
// Disconnects and deletes dm.
void closeContentBase();

} // namespace bench
