#pragma once

#include "common/SharedState.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace fb {
class Database;
class Transaction;
} // namespace fb

// The content program's data module: the three bases and their transactions. No base is
// connected when it is created; the main window's ConnectDB connects them on demand.
class Tdm : public QObject {
    Q_OBJECT
public:
    explicit Tdm(QObject *parent = nullptr);
    ~Tdm() override;

    fb::Database *DB_BTZ = nullptr;    // test-task base, default transaction IBTransaction1
    fb::Database *DB_Person = nullptr; // staff base, default transaction IBTransaction3
    fb::Database *DB_Prot = nullptr;   // protocol base, default transaction IBTransaction4

    fb::Transaction *IBTransaction1 = nullptr; // DB_BTZ
    fb::Transaction *IBTransaction2 = nullptr; // DB_BTZ
    fb::Transaction *IBTransaction3 = nullptr; // DB_Person
    fb::Transaction *IBTransaction4 = nullptr; // DB_Prot
    fb::Transaction *IBTransaction5 = nullptr; // DB_BTZ
};

extern QPointer<Tdm> dm;

// Module variables of the unit. The program paths, IniFileName, LibraryKatalog, LibraryDir,
// FormSettingsFile, TempDir, ExePath and CurLevel come from common/SharedState.h.
extern int MenuFontSize; // per-user menu font mode: -1 unset, 0 system font, 1 and 2 larger

// The shared selection state through which forms hand choices to each other.
extern int CurTemaCode;
extern int CurTemaLevel;
extern bool LocateCurTema;
extern bool LocateCurDoc;
extern int CurDocCode;
extern int CurDocLevel;
extern int CurTestCode;
extern QString CurTestName;
extern int CurProgCode;
extern int CurProgLevel;
extern quint8 EditMode; // 1: opened for changing; 0: to choose, or for viewing
extern int SelFirmCode;
extern QString SelFirmName;
extern int SelPostCode;
extern QString SelPostName;
extern int CurProtCode;
extern int CurSysQuestCode;
extern int CurSysQuestLevel;
extern int CurQuestType;
extern int CurQCardSetCode;
extern quint8 ByTicketSet;
extern QString LastPictDir;
extern quint8 DeleteConfirmed;
