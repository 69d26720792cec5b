#pragma once

#include <QString>

#include <functional>
#include <memory>

class QAction;
class QKeySequence;
class QMenu;
class QObject;
class QTemporaryDir;
class QWidget;

namespace app {
class IniFile;
}

// What the content, testing and learning main windows do alike when they are created and from
// their "Вид" and "?" menus.

// "name.ext" -> "name.INI"; a name without an extension gets one.
QString withIniExtension(const QString &path);
// The folder part of a path with its trailing "/"; empty when it has none.
QString folderOf(const QString &path);

// Sets the module variables every main window computes at creation: TempDir (a new private
// folder, kept after the returned object goes; empty when none could be made), ExePath,
// IniFileName and FormSettingsFile (named after the application's title); LibraryDir is cleared.
std::unique_ptr<QTemporaryDir> setModulePaths();
// LibraryKatalog := [Library] Katalog, LibraryDir := its folder.
void readLibraryKatalog(const app::IniFile &ini);

// MenuFontSize of section fmMain in FormSettingsFile; -1 when it has none.
int loadMenuFontSize();
// Writes it back; a failure is reported and what the file held stays.
void saveMenuFontSize(int size, QWidget *parent);

// Opens ExePath + fileName with the desktop's document opener, or says it could not.
void openModuleDocument(const QString &fileName);

// "Восстановить по умолчанию": deletes FormSettingsFile when it exists; after a deletion reload
// runs and the default look is announced; a file that cannot be deleted is reported.
// True when the file was deleted.
bool restoreDefaultLook(const std::function<void()> &reload);

// "О программе": the module's about box (fmAbout), owned by owner, shown modally and freed when it
// returns.
void showAboutBox(const QString &moduleName, QWidget *owner);

// A menu named name under a menu bar or another menu.
QMenu *addNamedMenu(QWidget *bar, const char *name, const QString &title);
// An item named name at the end of the menu, owned by owner, running handler when triggered.
QAction *addNamedItem(QMenu *menu, QObject *owner, const char *name, const QString &caption,
                      const std::function<void()> &handler, const QKeySequence &shortcut);
