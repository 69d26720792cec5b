/*
 * Gives main windows their start-up paths, settings access and menu-building steps as free
 * functions that pass results through module-wide variables. setModulePaths runs first, once the
 * application title is set, because openModuleDocument reads ExePath and the font-size and
 * default-look functions read FormSettingsFile. It also clears LibraryDir, so readLibraryKatalog
 * has to follow it.
 */
#include "common/ModuleFrame.h"

#include "app/Application.h"
#include "app/IniFile.h"
#include "app/MessageBox.h"
#include "app/UserSettings.h"
#include "common/About.h"
#include "common/BaseFormUnit.h"
#include "common/SharedState.h"
#include "common/TempFolders.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace {

const QString Attention = QStringLiteral("Внимание");

} // namespace

// A dot counts only after the last slash, so dotted folder names survive: "/opt/a.b/run" (slash at
// 8, dot at 6) gains the suffix, while "/opt/run.exe" is cut at 8 and becomes "/opt/run.INI".
QString withIniExtension(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? path.left(dot) : path) + QStringLiteral(".INI");
}

QString folderOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? path.left(slash + 1) : QString();
}

std::unique_ptr<QTemporaryDir> setModulePaths()
{
    // A private folder (mode 0700, unique name) under the user's temporary folder.
    auto tempDir = std::make_unique<QTemporaryDir>(programTempDirTemplate());
    if (tempDir->isValid()) {
        tempDir->setAutoRemove(false);
        // The trailing slash is part of the value: PictureCacheDir appends "Pict" to it directly.
        TempDir = tempDir->path() + QLatin1Char('/');
    } else {
        // An empty TempDir makes PictureCacheDir return an empty path, which ShowQuestPicture
        // reports as an error.
        TempDir.clear();
    }
    ExePath = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    IniFileName = withIniExtension(QCoreApplication::applicationFilePath());
    const QString title = app::title();
    FormSettingsFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
                       + title + QLatin1Char('/') + title + QStringLiteral(".cfg");
    LibraryDir.clear();
    return tempDir;
}

void readLibraryKatalog(const app::IniFile &ini)
{
    LibraryKatalog = ini.value(QStringLiteral("Library"), QStringLiteral("Katalog"));
    // A Katalog value without a slash leaves LibraryDir empty, and ResolveLibraryLink then refuses
    // every link.
    LibraryDir = folderOf(LibraryKatalog);
}

int loadMenuFontSize()
{
    app::IniFile ini(FormSettingsFile);
    ini.load();
    return ini.intValue(QStringLiteral("fmMain"), QStringLiteral("MenuFontSize"), -1);
}

void saveMenuFontSize(int size, QWidget *parent)
{
    if (!app::UserSettings::writeValue(FormSettingsFile, QStringLiteral("fmMain"), QStringLiteral("MenuFontSize"),
                                       QString::number(size)))
        reportSettingsWriteError(FormSettingsFile, parent);
}

void openModuleDocument(const QString &fileName)
{
    const QString path = ExePath + fileName;
    const QFileInfo info(path);
    // A missing file, an unreadable one and a refusal by the desktop all fall through to the one
    // message below.
    if (info.isFile() && info.isReadable() && QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return;
    app::messageBox(QStringLiteral("Не удалось открыть документ.\nФайл ") + path + QStringLiteral(" не найден."),
                    Attention, QMessageBox::Information);
}

bool restoreDefaultLook(const std::function<void()> &reload)
{
    if (!QFileInfo::exists(FormSettingsFile))
        return false;
    if (!QFile::remove(FormSettingsFile)) {
        app::messageBox(QStringLiteral("Не удалось восстановить внешний вид.\nФайл ") + FormSettingsFile
                            + QStringLiteral(" недоступен."),
                        Attention, QMessageBox::Information);
        return false;
    }
    // Runs only after the deletion, so the callback no longer finds the old settings; when there
    // was no file, neither it nor a message appears.
    reload();
    app::messageBox(QStringLiteral("Установлен внешний вид по умолчанию."), Attention, QMessageBox::Information);
    return true;
}

void showAboutBox(const QString &moduleName, QWidget *owner)
{
    if (!fmAbout)
        fmAbout = new TfmAbout(moduleName, owner);
    // An exception from the dialog still frees the box before it travels on to the caller.
    try {
        fmAbout->exec();
    } catch (...) {
        delete fmAbout;
        throw;
    }
    delete fmAbout;
}

QMenu *addNamedMenu(QWidget *bar, const char *name, const QString &title)
{
    auto *m = new QMenu(title, bar);
    m->setObjectName(QString::fromLatin1(name));
    // A parent of another widget type still owns the new menu, but the menu is attached to
    // nothing.
    if (auto *menuBar = qobject_cast<QMenuBar *>(bar))
        menuBar->addMenu(m);
    else if (auto *menu = qobject_cast<QMenu *>(bar))
        menu->addMenu(m);
    return m;
}

QAction *addNamedItem(QMenu *menu, QObject *owner, const char *name, const QString &caption,
                      const std::function<void()> &handler, const QKeySequence &shortcut)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(shortcut);
    // The lambda keeps its own copy of handler, and owner as the context object ends the
    // connection when owner is destroyed.
    QObject::connect(a, &QAction::triggered, owner, [handler] { handler(); });
    menu->addAction(a);
    return a;
}
