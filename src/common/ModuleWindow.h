#pragma once

#include "common/SharedState.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QActionGroup;
class QColor;
class QLabel;
class QMenu;
class QMenuBar;
class QTemporaryDir;

namespace app {
class IniFile;
}
namespace fb {
class Database;
}

// What the programs' main windows share: the frame (title over its gradient), the module's paths
// and INI names, the menu font mode kept per user, the help documents, and a closing that runs
// FormClose once and then ends the program through closed. The window is the connection host of
// the shared dialogs while it lives.
class ModuleWindow : public QMainWindow, public ConnectionHost {
    Q_OBJECT
public:
    ModuleWindow(const QString &title, const QColor &top, const QColor &bottom, QWidget *parent);
    ~ModuleWindow() override;

    // The menu font mode (MenuFontSize) from and to the per-user settings file.
    void LoadCfgSettings();
    void SaveCfgSettings();

    QLabel *im = nullptr;
    QLabel *lbTitle = nullptr;
    QMenuBar *MainMenu = nullptr; // the window's menu bar, named "MainMenu"
    // The menu font items, where the window has them (addFontMenu).
    QMenu *nSetFont = nullptr;
    QActionGroup *fontGroup = nullptr;
    QAction *nSystemFont = nullptr;
    QAction *nPlus2Font = nullptr;
    QAction *nPlus4Font = nullptr;

public slots:
    void nSystemFontClick();
    void nPlus2FontClick();
    void nPlus4FontClick();

signals:
    // The window has closed: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *e) override;
    // False keeps the window open.
    virtual bool mayClose() const { return true; }
    // Runs on the first closing only.
    virtual void FormClose() = 0;

    // ExePath and IniFileName from the executable; with perUserSettings FormSettingsFile under the
    // user's configuration folder; with privateTempDir TempDir, a folder of mode 0700 with a
    // unique name under the user's temporary folder, left in place for the next run to clean.
    void setModulePaths(bool perUserSettings, bool privateTempDir);
    // The three bases' connection strings ([DB_BTZ], [DB_Pers], [DB_Prot] Name); a null base is
    // skipped.
    static void readBaseNames(const app::IniFile &ini, fb::Database *btz, fb::Database *person, fb::Database *prot);
    // [Library] Katalog and its folder.
    static void readLibraryKatalog(const app::IniFile &ini);
    // "Восстановить по умолчанию": removes the settings file and reads the settings again; true
    // when it was removed. Either way the outcome is shown.
    bool restoreDefaultLook();
    // Opens a document beside the executable, or says it is missing.
    void openHelp(const QString &fileName);
    // "О программе": the module's about box (fmAbout), shown modally and freed when it returns.
    void showAbout(const QString &moduleName);
    // "Размер шрифта" under parent, hidden, with its three exclusive items setting MenuFontSize.
    void addFontMenu(QMenu *parent);
    // Triggers the font item of MenuFontSize; the system font when it is unset.
    void applyMenuFontSize();

private:
    std::unique_ptr<QTemporaryDir> m_tempDir;
    bool m_closed = false;
};
