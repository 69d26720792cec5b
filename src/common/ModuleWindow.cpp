/*
 * Base main window that builds the title area and menu bar, computes the module's paths, and keeps
 * the menu font size between runs. A descendant calls setModulePaths before the methods that read
 * ExePath or FormSettingsFile, and before readLibraryKatalog, whose LibraryDir it would otherwise
 * clear. The font size travels from the settings file through LoadCfgSettings into MenuFontSize,
 * from there through applyMenuFontSize to a menu item, and back to the file through
 * SaveCfgSettings. Closing passes through mayClose and FormClose before closed() is emitted.
 */
#include "common/ModuleWindow.h"

#include "app/Application.h"
#include "app/IniFile.h"
#include "app/MessageBox.h"
#include "app/UserSettings.h"
#include "common/About.h"
#include "common/BaseFormUnit.h"
#include "common/MainFrame.h"
#include "common/TempFolders.h"
#include "fb/Database.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

// Holds a choice, not a size in points: 0 is the system font, 1 is +2 points, 2 is +4 points, and
// -1 means that no choice has been loaded.
int MenuFontSize = -1;

namespace {

// "name.ext" -> "name.INI"; a name without an extension gets one.
QString withIniExtension(const QString &path)
{
    // Comparing the two positions keeps a dot in a folder name from being taken for an extension:
    // in "/a.b/run" the dot at 2 precedes the slash at 4, so the suffix is appended to the whole
    // path.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? path.left(dot) : path) + QStringLiteral(".INI");
}

QString folderOf(const QString &path)
{
    // "/srv/lib/index.htm" has its last slash at 8 and yields "/srv/lib/"; a bare file name yields
    // an empty string.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? path.left(slash + 1) : QString();
}

const QString Attention = QStringLiteral("Внимание");

} // namespace

ModuleWindow::ModuleWindow(const QString &title, const QColor &top, const QColor &bottom, QWidget *parent)
    : QMainWindow(parent)
{
    const MainClient mc = buildMainClient(this, title, top, bottom);
    lbTitle = mc.lbTitle;
    im = mc.im;
    MainMenu = menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    // The window created last becomes the host.
    connectionHost = this;
}

ModuleWindow::~ModuleWindow()
{
    // Cleared only while it still points here, so destroying this window does not unseat another
    // that has since taken the role.
    if (connectionHost == this)
        connectionHost = nullptr;
}

void ModuleWindow::closeEvent(QCloseEvent *e)
{
    // A refusal leaves the window open, with FormClose not run and closed() not emitted.
    if (!mayClose()) {
        e->ignore();
        return;
    }
    if (!m_closed) {
        // Set before the call, so a further close event, even one arriving during FormClose, does
        // not run it again.
        m_closed = true;
        FormClose();
    }
    e->accept();
    // runModule ties this signal to the application's quit through a queued connection, so the
    // handler returns before the event loop is told to end.
    emit closed();
}

// Each flag guards its own variable: with a flag off, TempDir or FormSettingsFile keeps its
// earlier value. The application title must be set beforehand when perUserSettings is on, since it
// names both the folder and the file.
void ModuleWindow::setModulePaths(bool perUserSettings, bool privateTempDir)
{
    if (privateTempDir) {
        m_tempDir = std::make_unique<QTemporaryDir>(programTempDirTemplate());
        if (m_tempDir->isValid()) {
            // The folder outlives m_tempDir, so removing it is left to explicit cleanup such as
            // removePictureFolder.
            m_tempDir->setAutoRemove(false);
            TempDir = m_tempDir->path() + QLatin1Char('/');
        } else {
            TempDir.clear();
        }
    }
    ExePath = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    IniFileName = withIniExtension(QCoreApplication::applicationFilePath());
    if (perUserSettings) {
        const QString title = app::title();
        FormSettingsFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
                           + title + QLatin1Char('/') + title + QStringLiteral(".cfg");
    }
    LibraryDir.clear();
}

void ModuleWindow::readBaseNames(const app::IniFile &ini, fb::Database *btz, fb::Database *person, fb::Database *prot)
{
    const std::pair<fb::Database *, const char *> bases[] = {{btz, "DB_BTZ"}, {person, "DB_Pers"}, {prot, "DB_Prot"}};
    for (const auto &[db, section] : bases) {
        // A module passes null for a base it does not use, and that section is then not read.
        if (db)
            db->setConnectionString(ini.value(QString::fromLatin1(section), QStringLiteral("Name")));
    }
}

void ModuleWindow::readLibraryKatalog(const app::IniFile &ini)
{
    LibraryKatalog = ini.value(QStringLiteral("Library"), QStringLiteral("Katalog"));
    LibraryDir = folderOf(LibraryKatalog);
}

void ModuleWindow::LoadCfgSettings()
{
    app::IniFile ini(FormSettingsFile);
    ini.load();
    // The fallback of -1 keeps "nothing stored" distinct from a stored 0, though applyMenuFontSize
    // treats both as the system font.
    MenuFontSize = ini.intValue(QStringLiteral("fmMain"), QStringLiteral("MenuFontSize"), -1);
}

void ModuleWindow::SaveCfgSettings()
{
    if (!app::UserSettings::writeValue(FormSettingsFile, QStringLiteral("fmMain"), QStringLiteral("MenuFontSize"),
                                       QString::number(MenuFontSize)))
        reportSettingsWriteError(FormSettingsFile, this);
}

bool ModuleWindow::restoreDefaultLook()
{
    if (!QFileInfo::exists(FormSettingsFile))
        return false;
    if (!QFile::remove(FormSettingsFile)) {
        app::messageBox(QStringLiteral("Не удалось восстановить внешний вид.\nФайл ") + FormSettingsFile
                            + QStringLiteral(" недоступен."),
                        Attention, QMessageBox::Information);
        return false;
    }
    // With the file gone this puts MenuFontSize back to its fallback; the menu's check mark is not
    // touched here.
    LoadCfgSettings();
    app::messageBox(QStringLiteral("Установлен внешний вид по умолчанию."), Attention, QMessageBox::Information);
    return true;
}

void ModuleWindow::openHelp(const QString &fileName)
{
    const QString path = ExePath + fileName;
    const QFileInfo info(path);
    if (info.isFile() && info.isReadable() && QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return;
    app::messageBox(QStringLiteral("Не удалось открыть документ.\nФайл ") + path + QStringLiteral(" не найден."),
                    Attention, QMessageBox::Information);
}

void ModuleWindow::showAbout(const QString &moduleName)
{
    if (!fmAbout)
        fmAbout = new TfmAbout(moduleName, this);
    // The box is freed on both paths, and an exception continues to the caller.
    try {
        fmAbout->exec();
    } catch (...) {
        delete fmAbout;
        throw;
    }
    delete fmAbout;
}

void ModuleWindow::addFontMenu(QMenu *parent)
{
    addNamedMenu(parent, nSetFont, "nSetFont", QStringLiteral("Размер шрифта"));
    // Hides the submenu's entry in its parent, while the items inside still exist and can be
    // triggered from code.
    nSetFont->menuAction()->setVisible(false);
    fontGroup = new QActionGroup(this);
    fontGroup->setExclusive(true);
    const auto item = menuItemAdder(this);
    item(nSetFont, nSystemFont, "nSystemFont", QStringLiteral("Системный"), &ModuleWindow::nSystemFontClick);
    item(nSetFont, nPlus2Font, "nPlus2Font", QStringLiteral("+2 пункта"), &ModuleWindow::nPlus2FontClick);
    item(nSetFont, nPlus4Font, "nPlus4Font", QStringLiteral("+4 пункта"), &ModuleWindow::nPlus4FontClick);
    for (QAction *a : {nSystemFont, nPlus2Font, nPlus4Font}) {
        a->setCheckable(true);
        fontGroup->addAction(a);
    }
    // setChecked does not emit triggered, so this marks the initial item without activating it.
    nSystemFont->setChecked(true);
}

// Needs addFontMenu to have run, because it dereferences the items. Any value other than 1 or 2,
// such as -1 or 7, selects the system font.
void ModuleWindow::applyMenuFontSize()
{
    switch (MenuFontSize) {
    case 1: nPlus2Font->trigger(); break;
    case 2: nPlus4Font->trigger(); break;
    default: nSystemFont->trigger();
    }
}

void ModuleWindow::nSystemFontClick()
{
    // The exclusive group unchecks the other two items. The choice stays in memory until
    // SaveCfgSettings writes it.
    nSystemFont->setChecked(true);
    MenuFontSize = 0;
}

void ModuleWindow::nPlus2FontClick()
{
    nPlus2Font->setChecked(true);
    MenuFontSize = 1;
}

void ModuleWindow::nPlus4FontClick()
{
    nPlus4Font->setChecked(true);
    MenuFontSize = 2;
}
