#pragma once

#include "common/ModuleWindow.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class DataGrid;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QTemporaryDir;

namespace fb {
class Database;
}

// The testing program's main window: its menu opens every function of the module. It computes
// the program's paths and reads the module INI file when it is created, connects no base until a
// command needs it, and on closing saves the menu setting, removes the picture cache and
// disconnects the three bases.
class TfmMain : public ModuleWindow {
    Q_OBJECT
public:
    explicit TfmMain(QWidget *parent = nullptr);
    ~TfmMain() override;

    // (Re)connects the base of a kind and checks its identity rows; reads no access level.
    bool ConnectDB(DbKind kind) override;
    fb::Database *databaseOf(DbKind kind) const override;

    QMenu *nFile = nullptr;
    QAction *nExit = nullptr;
    QMenu *nFunctionModul = nullptr;
    QMenu *nDataTesting = nullptr;
    QAction *nDataTestingFree = nullptr;
    QAction *nDataTestingTempl = nullptr;
    QAction *nDataTestingSetTicket = nullptr;
    QAction *nDataTestingProtocol = nullptr;
    QMenu *nSprav = nullptr;
    QAction *nDataTestingReglam = nullptr;
    QAction *nStudent = nullptr;
    QMenu *nSet = nullptr;
    QAction *nSetDBBTZ = nullptr;
    QAction *nSetDBPers = nullptr;
    QAction *nSetDBProt = nullptr;
    QAction *nSetLib = nullptr;
    QMenu *nShow = nullptr;
    QAction *nSetDefaultParam = nullptr;
    QMenu *nQuestion = nullptr;
    QAction *nDocCommon = nullptr;
    QAction *nDocHowToUse = nullptr;
    QAction *N1 = nullptr;
    QAction *nAbout = nullptr;

public slots:
    void nExitClick();
    void nDataTestingFreeClick();
    void nDataTestingTemplClick();
    void nDataTestingSetTicketClick();
    void nDataTestingProtocolClick();
    void nDataTestingReglamClick();
    void nStudentClick();
    void nSetDBBTZClick();
    void nSetDBPersClick();
    void nSetDBProtClick();
    void nSetLibClick();
    void nSetDefaultParamClick();
    void nDocCommonClick();
    void nDocHowToUseClick();
    void nAboutClick();

private:
    void buildMenu();
    void FormCreate();
    void FormClose() override;
    // The base of a kind is connected and answering, connecting it first when it is not.
    bool needBase(DbKind kind);

};

extern QPointer<TfmMain> fmMain;

// A Boolean text of the INI file: a number (any but 0 is true) or True/False in any letter case.
// Anything else gives no value.
std::optional<bool> readBooleanText(const QString &text);

// The protocol list as this program shows it: no editing, one row at a time, no row marks.
void makeProtocolGridViewOnly(DataGrid *grid);
