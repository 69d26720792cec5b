#pragma once

#include "common/frame/IdentityProbe.h"
#include "common/frame/SharedState.h"

#include <QColor>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QTemporaryDir;
class TfmSetDB_BTZConnect;
class TfmSetDB_PersConnect;
class TfmSetDB_ProtConnect;

namespace app {
class IniFile;
}
namespace fb {
class Database;
}

// What sets one program's frame apart from the others'; everything else of the frame is the same
// in every program.
struct ModuleFrame {
    QString caption;    // the window title
    QString moduleName; // the last line of lbTitle and the about box's name
    QColor top, bottom; // the background gradient
    QString moduleHelp; // "Справка по модулю", beside the executable
    // "Настройки": a connection dialog for each kind, in this order, and "Библиотека".
    QList<DbKind> settingsBases;
    bool library = true;
    // The per-user settings file, "Вид" with "Восстановить по умолчанию", the private temporary
    // folder and its pictures; with fontMenu also "Вид --> Размер шрифта".
    bool perUserSettings = true;
    bool fontMenu = true;
    // ConnectDB reads CurLevel of the test-task base, and that dialog names it.
    bool readsLevel = true;
    IdentityTexts identityTexts = IdentityTexts::ByKind;
    bool aboutSeparator = true; // a separator N1 before "О программе"
    // The connection dialogs and the about box are made once and kept, instead of made and freed
    // at each use.
    bool keepDialogs = false;
    // A program that edits the test-task base drops the count table an earlier script kept beside
    // its rows (common/compose/LegacyCountTable.h) when it connects one that still has it.
    bool dropsLegacyCounts = false;
};

// What the programs' main windows share: the frame (title over its gradient), the module's paths
// and INI names, the bases and their connection routine, the menus "Настройки", "Вид" and "?"
// with their commands, the menu font mode kept per user, and a closing that runs FormClose once
// and then ends the program through closed. The window is the connection host of the shared
// dialogs while it lives. Each program adds "Файл" (addFileMenu) and "Функции модуля" before the shared menus.
class ModuleWindow : public QMainWindow, public ConnectionHost {
    Q_OBJECT
public:
    ModuleWindow(const ModuleFrame &frame, const ModuleBases &bases, QWidget *parent);
    ~ModuleWindow() override;

    // (Re)connects the base of a kind and checks its identity rows (common/IdentityProbe.h); true
    // when it is connected and identified. A kind the program has no base of gives false.
    bool ConnectDB(DbKind kind) override;
    fb::Database *databaseOf(DbKind kind) const override;

    // The menu font mode (MenuFontSize) from and to the per-user settings file.
    void LoadCfgSettings();
    void SaveCfgSettings();

    QLabel *im = nullptr;
    QLabel *lbTitle = nullptr;
    QMenuBar *MainMenu = nullptr; // the window's menu bar, named "MainMenu"
    QMenu *nFile = nullptr;
    QAction *nExit = nullptr;
    // The shared menus; an item the program does not list stays null.
    QMenu *nSet = nullptr;
    QAction *nSetDBBTZ = nullptr;
    QAction *nSetDBPers = nullptr;
    QAction *nSetDBProt = nullptr;
    QAction *nSetLib = nullptr;
    QMenu *nShow = nullptr;
    QAction *nSetDefaultParam = nullptr;
    QMenu *nSetFont = nullptr;
    QActionGroup *fontGroup = nullptr;
    QAction *nSystemFont = nullptr;
    QAction *nPlus2Font = nullptr;
    QAction *nPlus4Font = nullptr;
    QMenu *nQuestion = nullptr;
    QAction *nDocCommon = nullptr;
    QAction *nDocHowToUse = nullptr;
    QAction *N1 = nullptr;
    QAction *nAbout = nullptr;

    // The kept connection dialogs (keepDialogs), made on first use.
    QPointer<TfmSetDB_BTZConnect> fmSetDB_BTZConnect;
    QPointer<TfmSetDB_PersConnect> fmSetDB_PersConnect;
    QPointer<TfmSetDB_ProtConnect> fmSetDB_ProtConnect;

public slots:
    // "Выход": closes the window unless a command of the program is running.
    void nExitClick();
    void nSetDBBTZClick();
    void nSetDBPersClick();
    void nSetDBProtClick();
    void nSetLibClick();
    void nSetDefaultParamClick();
    void nSystemFontClick();
    void nPlus2FontClick();
    void nPlus4FontClick();
    void nDocCommonClick();
    void nDocHowToUseClick();
    void nAboutClick();

signals:
    // The window has closed: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *e) override;
    // A command of the program is running: the shared commands do nothing and the window stays
    // open.
    virtual bool busy() const { return false; }
    // Runs on the first closing only: the menu setting saved, the picture folder removed (with
    // per-user settings), the bases disconnected.
    virtual void FormClose();

    // Appends "Файл" with its "Выход" (F10) to the menu bar.
    void addFileMenu();
    // Appends "Настройки", "Вид" and "?" to the menu bar as the frame lists them.
    void addSharedMenus();
    // Centres the window and runs FormCreate.
    void startFrame();
    // What a program reads of its INI file beyond the bases and the library. False stops the
    // reading there: the library catalogue and the menu font size are then not read.
    virtual bool readIni(const app::IniFile &ini)
    {
        (void)ini;
        return true;
    }

    // "Восстановить по умолчанию": removes the settings file and reads the settings again; true
    // when it was removed. Either way the outcome is shown.
    bool restoreDefaultLook();
    // Opens a document beside the executable, or says it is missing.
    void openHelp(const QString &fileName);

private:
    // The module's paths, lbTitle, the INI file's bases, library and extras, the menu font mode.
    void FormCreate();
    // ExePath and IniFileName from the executable; with per-user settings FormSettingsFile under
    // the user's configuration folder and TempDir, a folder of mode 0700 with a unique name under
    // the user's temporary folder, left in place for the next run to clean.
    void setModulePaths();
    void addFontMenu();
    // Triggers the font item of MenuFontSize; the system font when it is unset.
    void applyMenuFontSize();

    const ModuleFrame m_frame;
    std::array<QPointer<fb::Database>, 3> m_bases; // by DbKind - 1
    std::unique_ptr<QTemporaryDir> m_tempDir;
    bool m_closed = false;
};
