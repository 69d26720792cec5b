#pragma once

#include "common/frame/ModuleWindow.h"

#include <QPointer>
#include <QString>

#include <initializer_list>
#include <optional>

class QAction;
class QMenu;

// The testing program's main window: its menu opens every function of the module. It computes
// the program's paths and reads the module INI file when it is created, connects no base until a
// command needs it, and on closing saves the menu setting, removes the picture cache and
// disconnects the three bases.
class TfmMain : public ModuleWindow {
    Q_OBJECT
public:
    explicit TfmMain(QWidget *parent = nullptr);

    QMenu *nFunctionModul = nullptr;
    QMenu *nDataTesting = nullptr;
    QAction *nDataTestingFree = nullptr;
    QAction *nDataTestingTempl = nullptr;
    QAction *nDataTestingSetTicket = nullptr;
    QAction *nDataTestingProtocol = nullptr;
    QMenu *nSprav = nullptr;
    QAction *nDataTestingReglam = nullptr;
    QAction *nStudent = nullptr;

public slots:
    void nDataTestingFreeClick();
    void nDataTestingTemplClick();
    void nDataTestingSetTicketClick();
    void nDataTestingProtocolClick();
    void nDataTestingReglamClick();
    void nStudentClick();

private:
    void buildMenu();
    // [DB_Pers] PersEdit.
    bool readIni(const app::IniFile &ini) override;
};

extern QPointer<TfmMain> fmMain;

// A Boolean text of the INI file: a number (any but 0 is true) or True/False in any letter case.
// Anything else gives no value.
std::optional<bool> readBooleanText(const QString &text);
