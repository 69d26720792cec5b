#include "common/SharedState.h"

QString IniFileName;
QString LibraryKatalog;
QString LibraryDir;
QString FormSettingsFile;
QString TempDir;
QString ExePath;
int CurLevel = 0;

ConnectionHost *connectionHost = nullptr;
