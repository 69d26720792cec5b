#include "common/SharedState.h"

QString IniFileName;
QString LibraryKatalog;
QString LibraryDir;
QString FormSettingsFile;
QString TempDir;
QString ExePath;
int CurLevel = 0;

int CurTestCode = 0;
QString CurTestName;
int SelFirmCode = 0;
QString SelFirmName;
int SelPostCode = 0;
QString SelPostName;
int CurProtCode = 0;
quint8 ByTicketSet = 0;

ConnectionHost *connectionHost = nullptr;
DataModuleHost *dataModuleHost = nullptr;
