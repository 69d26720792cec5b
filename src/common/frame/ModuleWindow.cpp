/*
 * Runs the main window frame that the programs share, steered by the switches in ModuleFrame. The
 * constructor builds the client area and registers the window as connection host; a program then
 * adds its menus and calls startFrame, which fills moduleState with the paths, the INI values and
 * the per-user settings. With fontMenu set, addSharedMenus has to come before startFrame, because
 * applying the stored font mode triggers actions that addFontMenu creates. Commands ask busy()
 * before they open a dialog or close the window. Closing passes through closeEvent, which saves
 * the settings and disconnects the bases through FormClose and then emits closed.
 */
#include "common/frame/ModuleWindow.h"

#include "app/Application.h"
#include "app/FileReplace.h"
#include "app/IniFile.h"
#include "app/MessageBox.h"
#include "app/UserSettings.h"
#include "common/compose/LegacyCountTable.h"
#include "common/connect/SetDB_BTZConnect.h"
#include "common/connect/SetDB_PersConnect.h"
#include "common/connect/SetDB_ProtConnect.h"
#include "common/connect/SetLibraryConnect.h"
#include "common/frame/About.h"
#include "common/frame/BaseFormUnit.h"
#include "common/frame/BaseNames.h"
#include "common/frame/FormKit.h"
#include "common/frame/MainFrame.h"
#include "common/library/TempFolders.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/ObjectNames.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// "name.ext" -> "name.INI"; a name without an extension gets one.
QString withIniExtension(const QString &path)
{
    // The dot counts only when it stands after the last slash, so a dot in a folder name is not
    // taken for an extension: in "/opt/v1.2/tests" the dot is at 7 and the slash at 9, giving
    // "/opt/v1.2/tests.INI".
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? path.left(dot) : path) + QStringLiteral(".INI");
}

QString folderOf(const QString &path)
{
    // The slash is kept so that a file name can be appended directly: "/lib/list.txt" gives
    // "/lib/". A bare file name gives an empty string.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? path.left(slash + 1) : QString();
}

} // namespace

ModuleWindow::ModuleWindow(const ModuleFrame &frame, const ModuleBases &bases, QWidget *parent)
    : QMainWindow(parent), m_frame(frame), m_bases{bases.btz, bases.person, bases.prot}
{
    const MainClient mc = buildMainClient(this, frame.caption, frame.top, frame.bottom);
    lbTitle = mc.lbTitle;
    im = mc.im;
    MainMenu = menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    connectionHost = this;
    // Before any base is reached: the engine's errors name the tables in the programs' words.
    fb::ObjectNames::use(baseObjectNames());
}

ModuleWindow::~ModuleWindow()
{
    // Another window may have registered itself since; its registration must survive this one's
    // end.
    if (connectionHost == this)
        connectionHost = nullptr;
}

fb::Database *ModuleWindow::databaseOf(DbKind kind) const
{
    // Kinds count from 1 and the array from 0, so the constructor's order of the bases must match
    // DbKind. at() throws std::out_of_range for a value outside the three. A base deleted
    // elsewhere reads as null through its QPointer.
    return m_bases.at(static_cast<std::size_t>(kind) - 1);
}

bool ModuleWindow::ConnectDB(DbKind kind)
{
    if (!connectIdentified(databaseOf(kind), kind, m_frame.readsLevel ? &moduleState.CurLevel : nullptr,
                           m_frame.identityTexts))
        return false;
    // Reached only after the identity check succeeded, so the table is dropped from a base known
    // to be the test-task base and not from whatever the INI file happened to name.
    if (kind == DbKind::BTZ && m_frame.dropsLegacyCounts)
        LegacyCountTable::dropFrom(*databaseOf(kind));
    return true;
}

void ModuleWindow::closeEvent(QCloseEvent *e)
{
    if (busy()) {
        e->ignore();
        return;
    }
    // The flag is set before FormClose because that can show messages, whose own event loop may
    // deliver another close event; the second one then skips FormClose. The closed signal is still
    // emitted for each accepted close.
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    e->accept();
    emit closed();
}

void ModuleWindow::startFrame()
{
    // Kept out of the constructor: FormCreate calls the virtual readIni, and during construction a
    // derived program's override would not be reached.
    centreOnScreen(this);
    FormCreate();
}

void ModuleWindow::FormCreate()
{
    // Must come first: the INI file name, the settings file name and TempDir used from here on are
    // set by it.
    setModulePaths();
    lbTitle->setText(QStringLiteral("Программный комплекс для автоматизированного обучения\n"
                                    "и проверки знаний персонала \"ВЕЛТ-Ортива RZ\"\n")
                     + m_frame.moduleName);

    app::IniFile ini(moduleState.IniFileName);
    QString iniProblem;
    if (!ini.load(&iniProblem)) // read as empty, and said so
        app::messageBox(iniProblem, AttentionCaption, QMessageBox::Warning, QMessageBox::Ok, this);
    const char *const sections[] = {"DB_BTZ", "DB_Pers", "DB_Prot"};
    for (std::size_t i = 0; i < m_bases.size(); ++i) {
        // Only the connection string is stored here; nothing connects yet. A program without this
        // base has a null entry, which is skipped.
        if (m_bases[i])
            m_bases[i]->setConnectionString(ini.value(QString::fromLatin1(sections[i]), QStringLiteral("Name")));
    }
    if (!readIni(ini))
        return;
    if (m_frame.library) {
        moduleState.LibraryKatalog = ini.value(QStringLiteral("Library"), QStringLiteral("Katalog"));
        moduleState.LibraryDir = folderOf(moduleState.LibraryKatalog);
    }
    if (!m_frame.perUserSettings)
        return;
    LoadCfgSettings();
    QCoreApplication::processEvents();
    if (m_frame.fontMenu)
        applyMenuFontSize();
}

void ModuleWindow::FormClose()
{
    // Settings and pictures are dealt with before the bases, so an exception from a disconnect
    // cannot keep them from being handled.
    if (m_frame.perUserSettings) {
        SaveCfgSettings();
        removePictureFolder();
    }
    // A failure is shown and the next base is still closed.
    for (fb::Database *db : m_bases) {
        try {
            if (db)
                db->disconnect();
        } catch (const fb::Error &e) {
            app::showError(e);
        }
    }
}

void ModuleWindow::setModulePaths()
{
    if (m_frame.perUserSettings) {
        m_tempDir = std::make_unique<QTemporaryDir>(programTempDirTemplate());
        if (m_tempDir->isValid()) {
            // Without this the QTemporaryDir destructor would delete the folder with everything in
            // it. At closing, removePictureFolder takes away only "Pict" and then the folder
            // itself if it is empty.
            m_tempDir->setAutoRemove(false);
            moduleState.TempDir = m_tempDir->path() + QLatin1Char('/');
        } else {
            // An empty TempDir marks that no folder could be made; removePictureFolder then does
            // nothing.
            moduleState.TempDir.clear();
        }
    }
    moduleState.ExePath = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    moduleState.IniFileName = withIniExtension(QCoreApplication::applicationFilePath());
    if (m_frame.perUserSettings) {
        // The title names both the folder and the file, so a title "Tests" ends in
        // "Tests/Tests.cfg". It therefore has to be set before startFrame runs, as runModule does
        // by calling app::setTitle before make.
        const QString title = app::title();
        moduleState.FormSettingsFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                       + QLatin1Char('/') + title + QLatin1Char('/') + title + QStringLiteral(".cfg");
    }
    moduleState.LibraryDir.clear();
    // A rewrite killed before its rename leaves its file beside the name.
    app::removeDeadTemporariesOf(moduleState.IniFileName);
    app::removeDeadTemporariesOf(moduleState.FormSettingsFile);
}

void ModuleWindow::addFileMenu()
{
    addNamedMenu(MainMenu, nFile, "nFile", QStringLiteral("Файл"));
    menuItemAdder(this)(nFile, nExit, "nExit", QStringLiteral("Выход"), &ModuleWindow::nExitClick,
                        QKeySequence(Qt::Key_F10));
}

void ModuleWindow::nExitClick()
{
    if (busy())
        return;
    // close() leads to closeEvent, which asks busy() again, since the window can also be closed
    // without this command.
    close();
}

void ModuleWindow::addSharedMenus()
{
    const auto item = menuItemAdder(this);
    addNamedMenu(MainMenu, nSet, "nSet", QStringLiteral("Настройки"));
    // The menu follows the order of the list. A kind listed twice would give two items, with the
    // member pointing to the last.
    for (DbKind kind : m_frame.settingsBases) {
        switch (kind) {
        case DbKind::BTZ:
            item(nSet, nSetDBBTZ, "nSetDBBTZ", QStringLiteral("БД тестовых заданий"), &ModuleWindow::nSetDBBTZClick);
            break;
        case DbKind::Person:
            item(nSet, nSetDBPers, "nSetDBPers", QStringLiteral("БД сотрудников"), &ModuleWindow::nSetDBPersClick);
            break;
        case DbKind::Prot:
            item(nSet, nSetDBProt, "nSetDBProt", QStringLiteral("БД протоколов"), &ModuleWindow::nSetDBProtClick);
            break;
        }
    }
    if (m_frame.library)
        item(nSet, nSetLib, "nSetLib", QStringLiteral("Библиотека"), &ModuleWindow::nSetLibClick);

    if (m_frame.perUserSettings) {
        addNamedMenu(MainMenu, nShow, "nShow", QStringLiteral("Вид"));
        item(nShow, nSetDefaultParam, "nSetDefaultParam", QStringLiteral("Восстановить по умолчанию"),
             &ModuleWindow::nSetDefaultParamClick);
        // The font submenu is placed inside nShow, so it can only be added once that menu exists;
        // without per-user settings fontMenu adds nothing.
        if (m_frame.fontMenu)
            addFontMenu();
    }

    addNamedMenu(MainMenu, nQuestion, "nQuestion", QStringLiteral("?"));
    item(nQuestion, nDocCommon, "nDocCommon", QStringLiteral("Общее описание"), &ModuleWindow::nDocCommonClick);
    item(nQuestion, nDocHowToUse, "nDocHowToUse", QStringLiteral("Справка по модулю"), &ModuleWindow::nDocHowToUseClick,
         QKeySequence(Qt::Key_F1));
    if (m_frame.aboutSeparator) {
        N1 = nQuestion->addSeparator();
        N1->setObjectName(QStringLiteral("N1"));
    }
    item(nQuestion, nAbout, "nAbout", QStringLiteral("О программе"), &ModuleWindow::nAboutClick);
}

namespace {

// A connection dialog: kept in slot and made on first use, or made for this use and freed.
template <class Dialog, class... Args>
void runDialog(bool keep, QPointer<Dialog> &slot, QWidget *owner, Args... args)
{
    if (!keep) {
        // Created with the application as owner and freed when it returns.
        Dialog dialog(nullptr, args...);
        dialog.exec();
        return;
    }
    // The QPointer turns null if the dialog is deleted, for example with its owner, and the next
    // use then makes a new one. A kept dialog retains its state between uses.
    if (!slot)
        slot = new Dialog(owner, args...);
    slot->exec();
}

} // namespace

void ModuleWindow::nSetDBBTZClick()
{
    if (!busy())
        runDialog(m_frame.keepDialogs, fmSetDB_BTZConnect, this, m_frame.readsLevel);
}

void ModuleWindow::nSetDBPersClick()
{
    if (!busy())
        runDialog(m_frame.keepDialogs, fmSetDB_PersConnect, this);
}

void ModuleWindow::nSetDBProtClick()
{
    if (!busy())
        runDialog(m_frame.keepDialogs, fmSetDB_ProtConnect, this);
}

void ModuleWindow::nSetLibClick()
{
    if (busy())
        return;
    TfmSetLibraryConnect dialog;
    dialog.exec();
}

void ModuleWindow::nSetDefaultParamClick()
{
    // After the file is removed LoadCfgSettings leaves MenuFontSize at -1; triggering the system
    // item ticks it and sets the mode to 0. The item is null in a program without the font menu,
    // hence the test.
    if (restoreDefaultLook() && nSystemFont)
        nSystemFont->trigger();
}

void ModuleWindow::nDocCommonClick()
{
    if (!busy())
        openHelp(QStringLiteral("VELT_C.pdf"));
}

void ModuleWindow::nDocHowToUseClick()
{
    if (!busy())
        openHelp(m_frame.moduleHelp);
}

void ModuleWindow::nAboutClick()
{
    if (busy())
        return;
    if (!fmAbout)
        fmAbout = new TfmAbout(m_frame.moduleName, this);
    if (m_frame.keepDialogs) {
        fmAbout->exec();
        return;
    }
    // Shown modally and freed when it returns, also when showing it fails.
    try {
        fmAbout->exec();
    } catch (...) {
        delete fmAbout;
        throw;
    }
    delete fmAbout;
}

void ModuleWindow::LoadCfgSettings()
{
    app::IniFile ini(moduleState.FormSettingsFile);
    QString problem;
    if (!ini.load(&problem))
        app::messageBox(problem, AttentionCaption, QMessageBox::Warning, QMessageBox::Ok, this);
    // -1 stands for no stored value; applyMenuFontSize treats it as the system font.
    moduleState.MenuFontSize = ini.intValue(QStringLiteral("fmMain"), QStringLiteral("MenuFontSize"), -1);
}

void ModuleWindow::SaveCfgSettings()
{
    // A failed write is reported and the closing goes on. In a program without the font menu the
    // value read at the start is written back unchanged, -1 included.
    if (!app::UserSettings::writeValue(moduleState.FormSettingsFile, QStringLiteral("fmMain"),
                                       QStringLiteral("MenuFontSize"), QString::number(moduleState.MenuFontSize)))
        reportSettingsWriteError(moduleState.FormSettingsFile, this);
}

bool ModuleWindow::restoreDefaultLook()
{
    // With no settings file there is nothing to restore: false is returned without a message, and
    // the caller leaves the font mode as it is.
    if (!QFileInfo::exists(moduleState.FormSettingsFile))
        return false;
    if (!QFile::remove(moduleState.FormSettingsFile)) {
        app::messageBox(QStringLiteral("Не удалось восстановить внешний вид.\nФайл ") + moduleState.FormSettingsFile
                            + QStringLiteral(" недоступен."),
                        AttentionCaption, QMessageBox::Information);
        return false;
    }
    LoadCfgSettings();
    app::messageBox(QStringLiteral("Установлен внешний вид по умолчанию."), AttentionCaption, QMessageBox::Information);
    return true;
}

void ModuleWindow::openHelp(const QString &fileName)
{
    const QString path = moduleState.ExePath + fileName;
    const QFileInfo info(path);
    // The checks run left to right, so the viewer is asked only for a readable regular file. The
    // message below also appears when the system cannot open the document.
    if (info.isFile() && info.isReadable() && QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return;
    app::messageBox(QStringLiteral("Не удалось открыть документ.\nФайл ") + path + QStringLiteral(" не найден."),
                    AttentionCaption, QMessageBox::Information);
}

void ModuleWindow::addFontMenu()
{
    addNamedMenu(nShow, nSetFont, "nSetFont", QStringLiteral("Размер шрифта"));
    // Hides the submenu's entry in nShow. Its actions still exist and still respond to trigger(),
    // which applyMenuFontSize and nSetDefaultParamClick rely on.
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
    // setChecked does not emit triggered, so MenuFontSize is left untouched until the settings
    // have been read.
    nSystemFont->setChecked(true);
}

void ModuleWindow::applyMenuFontSize()
{
    // Triggering runs the item's handler, which ticks it and writes the mode back. A stored 2
    // selects nPlus4Font and stays 2; a value such as 7 or -1 falls to the system item and becomes
    // 0, which the closing then saves.
    switch (moduleState.MenuFontSize) {
    case 1: nPlus2Font->trigger(); break;
    case 2: nPlus4Font->trigger(); break;
    default: nSystemFont->trigger();
    }
}

void ModuleWindow::nSystemFontClick()
{
    // This handler and the two below only tick their item and record the mode, without changing a
    // font here. The explicit tick matters when the slot is called directly and not through its
    // action.
    nSystemFont->setChecked(true);
    moduleState.MenuFontSize = 0;
}

void ModuleWindow::nPlus2FontClick()
{
    nPlus2Font->setChecked(true);
    moduleState.MenuFontSize = 1;
}

void ModuleWindow::nPlus4FontClick()
{
    nPlus4Font->setChecked(true);
    moduleState.MenuFontSize = 2;
}
