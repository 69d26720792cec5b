/*
 * Main window of the learning module: describes itself to the shared ModuleWindow frame, builds
 * the menu and opens the two studies and the library from it. The studies first make sure the base
 * is connected, while the library needs only its catalogue file. Each window is created on first
 * use and reused afterwards.
 */
#include "learning/Main.h"

#include "app/MessageBox.h"
#include "common/frame/MainFrame.h"
#include "common/library/LibraryView.h"
#include "common/library/ViewLib.h"
#include "learning/ProgList.h"
#include "learning/QCardSetSel.h"
#include "learning/dmMain.h"

#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

QPointer<TfmMain> fmMain;

namespace {

ModuleFrame learningFrame()
{
    // Filled by position, so the values must follow the member order of ModuleFrame.
    ModuleFrame f{QStringLiteral("ВЕЛТ - Модуль обучения"),
                  QStringLiteral("Модуль обучения"),
                  QColor(0xee, 0xea, 0xf6),
                  QColor(0xb1, 0xa6, 0xcf),
                  QStringLiteral("VELT_OT.pdf"),
                  {DbKind::BTZ}};
    // No access level, and the messages name the base plainly: it is the only one.
    f.readsLevel = false;
    f.identityTexts = IdentityTexts::Plain;
    f.aboutSeparator = false;
    return f;
}

} // namespace

// Without dm the window still gets built, with an empty set of bases.
TfmMain::TfmMain(QWidget *parent) : ModuleWindow(learningFrame(), dm ? dm->bases() : ModuleBases(), parent)
{
    buildMenu();
    startFrame();
}

void TfmMain::buildMenu()
{
    const auto menu = addNamedMenu;
    const auto item = menuItemAdder(this);

    addFileMenu();

    menu(MainMenu, nFunctionModul, "nFunctionModul", QStringLiteral("Функции модуля"));
    item(nFunctionModul, nStudyProg, "nStudyProg", QStringLiteral("Обучение по программам"), &TfmMain::nStudyProgClick);
    item(nFunctionModul, nStudyBil, "nStudyBil", QStringLiteral("Обучение по билетам"), &TfmMain::nStudyBilClick);
    item(nFunctionModul, nStudyLib, "nStudyLib", QStringLiteral("Библиотека"), &TfmMain::nStudyLibClick);

    addSharedMenus();
}

// The argument selects the overload taking a kind, so this does not call itself.
bool TfmMain::ConnectDB()
{
    return ConnectDB(DbKind::BTZ);
}

// The studies only read; a base that no longer answers is connected again first.
void TfmMain::nStudyProgClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    // A window that still exists is shown again as it is; transaction and choice are passed only
    // when it is built.
    if (!fmProgList)
        fmProgList = new TfmProgList(dm->IBTransaction1, dm->choice, this);
    fmProgList->showModal();
}

void TfmMain::nStudyBilClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    if (!fmQCardSetSel)
        fmQCardSetSel = new TfmQCardSetSel(dm->IBTransaction1, this);
    fmQCardSetSel->showModal();
}

void TfmMain::nStudyLibClick()
{
    // isFile also turns down a path that leads to a folder.
    if (moduleState.LibraryKatalog.isEmpty() || !QFileInfo(moduleState.LibraryKatalog).isFile()) {
        app::messageBox(QStringLiteral("Файл каталога библиотеки не найден"), QStringLiteral("Ошибка"),
                        QMessageBox::Critical);
        return;
    }
    if (!fmViewLib)
        fmViewLib = new TfmViewLib(this);
    // The catalogue is opened on every click, also in a viewer already there.
    fmViewLib->showViewer();
    fmViewLib->openFile(moduleState.LibraryKatalog);
}
