/*
 * Builds the main window of the content program and turns the commands of its function menu into
 * modal forms. The constructor fills the menu and then starts the common frame. A command first
 * asks needBase for its base and stops when that fails, then sets its starting values in
 * dm->choice where it has some, creates its form unless one is still alive, and shows it. The
 * forms are held in global QPointers, which turn null when a form is destroyed, so the next
 * command creates a new one.
 */
#include "content/Main.h"

#include "common/frame/MainFrame.h"
#include "common/protocols/ProtList.h"
#include "content/dmMain.h"
#include "content/print/ProgPrint.h"
#include "content/progcopy/ProgCopy.h"
#include "content/progcopy/QuestProg.h"
#include "content/programs/ProgList.h"
#include "content/quest/Quest.h"
#include "content/setup/FirmList.h"
#include "content/setup/PersList.h"
#include "content/setup/PostList.h"
#include "content/setup/TestTypeList.h"
#include "content/templates/TaskList.h"
#include "content/themes/DocList.h"
#include "content/themes/TemaList.h"
#include "content/tickets/QCardSet.h"

#include <QMenu>
#include <QMenuBar>

QPointer<TfmMain> fmMain;

namespace {

// Describes this module to the shared window. The braces fill the fields of ModuleFrame by
// position, so their order must follow the declaration; the two flags are set by name afterwards.
ModuleFrame contentFrame()
{
    ModuleFrame f{QStringLiteral("ВЕЛТ - Модуль управления контентом"),
                  QStringLiteral("Модуль управления контентом"),
                  QColor(0xe8, 0xee, 0xf6),
                  QColor(0x9d, 0xb4, 0xd3),
                  QStringLiteral("VELT_K.pdf"),
                  {DbKind::BTZ, DbKind::Person, DbKind::Prot}};
    f.fontMenu = false;
    f.dropsLegacyCounts = true;
    return f;
}

} // namespace

// Without a data module the frame gets an empty ModuleBases. The command handlers use dm directly,
// so it must exist by the time a command runs.
TfmMain::TfmMain(QWidget *parent) : ModuleWindow(contentFrame(), dm ? dm->bases() : ModuleBases(), parent)
{
    // The menu is complete before startFrame runs.
    buildMenu();
    startFrame();
}

void TfmMain::buildMenu()
{
    // The menu members start as null and are filled by these calls, so a parent must be created
    // before anything placed in it: nFunctionModul before nBTZ, nBTZ before nBTZDocument.
    const auto menu = addNamedMenu;
    const auto item = menuItemAdder(this);

    addFileMenu();

    menu(MainMenu, nFunctionModul, "nFunctionModul", QStringLiteral("Функции модуля"));
    menu(nFunctionModul, nBTZ, "nBTZ", QStringLiteral("База тестовых заданий"));
    item(nBTZ, nBTZDocument, "nBTZDocument", QStringLiteral("Документы"), &TfmMain::nBTZDocumentClick);
    item(nBTZ, nBTZTema, "nBTZTema", QStringLiteral("Темы"), &TfmMain::nBTZTemaClick);
    item(nBTZ, nBTZTest, "nBTZTest", QStringLiteral("Тестовые задания"), &TfmMain::nBTZTestClick);
    menu(nFunctionModul, nProg, "nProg", QStringLiteral("Программы обучения"));
    item(nProg, nTrainingProg, "nTrainingProg", QStringLiteral("Программы обучения"), &TfmMain::nTrainingProgClick);
    item(nProg, nTrainingProgCopyTaskSet, "nTrainingProgCopyTaskSet",
         QStringLiteral("Копирование наборов заданий между программами"), &TfmMain::nTrainingProgCopyTaskSetClick);
    item(nProg, nTrainingProgEnableProgTask, "nTrainingProgEnableProgTask",
         QStringLiteral("Подключение/отключение программ для задания"), &TfmMain::nTrainingProgEnableProgTaskClick);
    item(nProg, nTrainingProgPrint, "nTrainingProgPrint", QStringLiteral("Печать..."),
         &TfmMain::nTrainingProgPrintClick);
    menu(nFunctionModul, nDataTesting, "nDataTesting", QStringLiteral("Данные для тестирования"));
    item(nDataTesting, nDataTestingReglam, "nDataTestingReglam", QStringLiteral("Регламенты тестирования"),
         &TfmMain::nDataTestingReglamClick);
    item(nDataTesting, nDataTestingTempl, "nDataTestingTempl", QStringLiteral("Шаблоны тестов"),
         &TfmMain::nDataTestingTemplClick);
    item(nDataTesting, nDataTestingSetTicket, "nDataTestingSetTicket", QStringLiteral("Комплекты билетов"),
         &TfmMain::nDataTestingSetTicketClick);
    item(nDataTesting, nDataTestingProtocol, "nDataTestingProtocol", QStringLiteral("Протоколы тестирования"),
         &TfmMain::nDataTestingProtocolClick);
    menu(nFunctionModul, nStudentMain, "nStudentMain", QStringLiteral(" Обучаемые"));
    item(nStudentMain, nStudent, "nStudent", QStringLiteral("Обучаемые"), &TfmMain::nStudentClick);
    item(nStudentMain, nStudentDepart, "nStudentDepart", QStringLiteral("Подразделения"),
         &TfmMain::nStudentDepartClick);
    item(nStudentMain, nStudentPost, "nStudentPost", QStringLiteral("Должности"), &TfmMain::nStudentPostClick);

    addSharedMenus();
}

// The commands below connect their base and then open their form; a base whose connection was
// lost is connected again first.

void TfmMain::nBTZDocumentClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    if (!fmDocList)
        fmDocList = new TfmDocList(*dm, dm->choice, this);
    // The list belongs to the data module and not to the form, so it is opened on every call, also
    // when the form already exists.
    dm->dstDoc->open();
    fmDocList->showModal();
}

void TfmMain::nBTZTemaClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    if (!fmTemaList)
        fmTemaList = new TfmTemaList(*dm, dm->choice, this);
    // Opened here for the same reason as the document list: the form uses a dataset it does not
    // own.
    dm->dstTema->open();
    fmTemaList->showModal();
}

void TfmMain::nBTZTestClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    openQuestEditor(*dm, dm->choice, this);
}

void TfmMain::nTrainingProgClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    // Code 0 means no program is chosen yet, and EditMode 1 opens the list for changing. Both are
    // set before the form is created, so they replace what an earlier choice left in the shared
    // state.
    dm->choice.CurProgCode = 0;
    dm->choice.EditMode = 1;
    if (!fmProgList)
        fmProgList = new TfmProgList(*dm, dm->choice, this);
    fmProgList->showModal();
}

void TfmMain::nTrainingProgCopyTaskSetClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    if (!fmProgCopy)
        fmProgCopy = new TfmProgCopy(*dm, this);
    fmProgCopy->showModal();
}

void TfmMain::nTrainingProgEnableProgTaskClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    if (!fmQuestProg)
        fmQuestProg = new TfmQuestProg(*dm, dm->choice, this);
    fmQuestProg->showModal();
}

void TfmMain::nTrainingProgPrintClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    if (!fmProgPrint)
        fmProgPrint = new TfmProgPrint(*dm, this);
    fmProgPrint->showModal();
}

void TfmMain::nDataTestingReglamClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    // Set on every call, because the state is shared and a form opened as a chooser uses 0.
    dm->choice.EditMode = 1;
    if (!fmTestTypeList)
        fmTestTypeList = new TfmTestTypeList(*dm, dm->choice, this);
    // Cleared on every call, also when the form already exists, so a regulation chosen earlier is
    // not carried into this showing.
    dm->choice.CurTestCode = 0;
    fmTestTypeList->showModal();
}

void TfmMain::nDataTestingTemplClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    dm->choice.EditMode = 1;
    if (!fmTaskList)
        fmTaskList = new TfmTaskList(*dm, dm->choice, this);
    fmTaskList->showModal();
}

void TfmMain::nDataTestingSetTicketClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    dm->choice.EditMode = 1;
    if (!fmQCardSet)
        fmQCardSet = new TfmQCardSet(*dm, dm->choice, this);
    fmQCardSet->showModal();
}

void TfmMain::nDataTestingProtocolClick()
{
    // The protocols are in a base of their own, so this command does not ask for the question
    // base.
    if (!needBase(DbKind::Prot))
        return;
    if (!fmProtList)
        fmProtList = new TfmProtList(*dm, dm->choice, this);
    fmProtList->showModal();
}

void TfmMain::nStudentClick()
{
    // The three staff commands ask for the Person base and not for the question base.
    if (!needBase(DbKind::Person))
        return;
    if (!fmPersList)
        fmPersList = new TfmPersList(*dm, dm->choice, this);
    fmPersList->showModal();
}

void TfmMain::nStudentDepartClick()
{
    if (!needBase(DbKind::Person))
        return;
    // A chooser of the staff list not yet freed is not the menu's list.
    listFor(fmFirmList, ListMode::Edit, *dm, dm->choice, this)->showModal();
}

void TfmMain::nStudentPostClick()
{
    if (!needBase(DbKind::Person))
        return;
    // A chooser of the staff list not yet freed is not the menu's list.
    listFor(fmPostList, ListMode::Edit, *dm, dm->choice, this)->showModal();
}
