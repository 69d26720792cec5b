#include "content/Main.h"

#include "app/Application.h"
#include "app/IniFile.h"
#include "app/MessageBox.h"
#include "app/UserSettings.h"
#include "common/MainFrame.h"
#include "common/About.h"
#include "common/BaseFormUnit.h"
#include "common/IdentityProbe.h"
#include "common/SetDB_BTZConnect.h"
#include "common/SetDB_PersConnect.h"
#include "common/ProtList.h"
#include "common/SetDB_ProtConnect.h"
#include "common/SetLibraryConnect.h"
#include "common/TempFolders.h"
#include "content/themes/DocList.h"
#include "content/setup/FirmList.h"
#include "content/setup/PersList.h"
#include "content/setup/PostList.h"
#include "content/progcopy/ProgCopy.h"
#include "content/programs/ProgList.h"
#include "content/print/ProgPrint.h"
#include "content/tickets/QCardSet.h"
#include "content/quest/Quest.h"
#include "content/progcopy/QuestProg.h"
#include "content/templates/TaskList.h"
#include "content/themes/TemaList.h"
#include "content/setup/TestTypeList.h"
#include "content/dmMain.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

QPointer<TfmMain> fmMain;

namespace {

const QString ModuleName = QStringLiteral("Модуль управления контентом");

} // namespace

TfmMain::TfmMain(QWidget *parent)
    : ModuleWindow(QStringLiteral("ВЕЛТ - Модуль управления контентом"),
                   QColor(0xe8, 0xee, 0xf6), QColor(0x9d, 0xb4, 0xd3), parent)
{
    buildMenu();

    centreOnScreen(this);

    FormCreate();
}

TfmMain::~TfmMain() = default;

void TfmMain::buildMenu()
{
    const auto menu = addNamedMenu;
    const auto item = menuItemAdder(this);

    menu(MainMenu, nFile, "nFile", QStringLiteral("Файл"));
    item(nFile, nExit, "nExit", QStringLiteral("Выход"), &TfmMain::nExitClick, QKeySequence(Qt::Key_F10));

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
    item(nProg, nTrainingProgPrint, "nTrainingProgPrint", QStringLiteral("Печать..."), &TfmMain::nTrainingProgPrintClick);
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
    item(nStudentMain, nStudentDepart, "nStudentDepart", QStringLiteral("Подразделения"), &TfmMain::nStudentDepartClick);
    item(nStudentMain, nStudentPost, "nStudentPost", QStringLiteral("Должности"), &TfmMain::nStudentPostClick);

    menu(MainMenu, nSet, "nSet", QStringLiteral("Настройки"));
    item(nSet, nSetDBBTZ, "nSetDBBTZ", QStringLiteral("БД тестовых заданий"), &TfmMain::nSetDBBTZClick);
    item(nSet, nSetDBPers, "nSetDBPers", QStringLiteral("БД сотрудников"), &TfmMain::nSetDBPersClick);
    item(nSet, nSetDBProt, "nSetDBProt", QStringLiteral("БД протоколов"), &TfmMain::nSetDBProtClick);
    item(nSet, nSetLib, "nSetLib", QStringLiteral("Библиотека"), &TfmMain::nSetLibClick);

    menu(MainMenu, nShow, "nShow", QStringLiteral("Вид"));
    item(nShow, nSetDefaultParam, "nSetDefaultParam", QStringLiteral("Восстановить по умолчанию"),
         &TfmMain::nSetDefaultParamClick);

    menu(MainMenu, nQuestion, "nQuestion", QStringLiteral("?"));
    item(nQuestion, nDocCommon, "nDocCommon", QStringLiteral("Общее описание"), &TfmMain::nDocCommonClick);
    item(nQuestion, nDocHowToUse, "nDocHowToUse", QStringLiteral("Справка по модулю"), &TfmMain::nDocHowToUseClick,
         QKeySequence(Qt::Key_F1));
    N1 = nQuestion->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    item(nQuestion, nAbout, "nAbout", QStringLiteral("О программе"), &TfmMain::nAboutClick);
}

void TfmMain::FormCreate()
{
    setModulePaths(true, true);
    lbTitle->setText(QStringLiteral("Программный комплекс для автоматизированного обучения\n"
                                    "и проверки знаний персонала \"ВЕЛТ-Ортива RZ\"\n"
                                    "Модуль управления контентом"));

    app::IniFile ini(IniFileName);
    ini.load(); // unreadable reads as empty
    if (dm)
        readBaseNames(ini, dm->DB_BTZ, dm->DB_Person, dm->DB_Prot);
    readLibraryKatalog(ini);

    LoadCfgSettings();
    QCoreApplication::processEvents();
}

void TfmMain::FormClose()
{
    SaveCfgSettings();

    removePictureFolder();

    if (!dm)
        return;
    disconnectBases({dm->DB_BTZ, dm->DB_Person, dm->DB_Prot});
}

fb::Database *TfmMain::databaseOf(DbKind kind) const
{
    if (!dm)
        return nullptr;
    switch (kind) {
    case DbKind::BTZ: return dm->DB_BTZ;
    case DbKind::Person: return dm->DB_Person;
    case DbKind::Prot: return dm->DB_Prot;
    }
    return nullptr;
}

bool TfmMain::ConnectDB(DbKind kind)
{
    return connectIdentified(databaseOf(kind), kind, &CurLevel);
}

bool TfmMain::needBase(DbKind kind)
{
    fb::Database *db = databaseOf(kind);
    if (db && db->isConnected())
        return true;
    return ConnectDB(kind);
}

void TfmMain::nExitClick()
{
    close();
}

// The commands below connect their base and then open their form; a form that is not part of
// the program yet is opened at the marked place once its unit is added.

void TfmMain::nBTZDocumentClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    if (!fmDocList)
        fmDocList = new TfmDocList(this);
    dm->dstDoc->open();
    fmDocList->showModal();
}

void TfmMain::nBTZTemaClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    if (!fmTemaList)
        fmTemaList = new TfmTemaList(this);
    dm->dstTema->open();
    fmTemaList->showModal();
}

void TfmMain::nBTZTestClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    openQuestEditor(this);
}

void TfmMain::nTrainingProgClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    CurProgCode = 0;
    EditMode = 1;
    if (!fmProgList)
        fmProgList = new TfmProgList(this);
    fmProgList->showModal();
}

void TfmMain::nTrainingProgCopyTaskSetClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    if (!fmProgCopy)
        fmProgCopy = new TfmProgCopy(this);
    fmProgCopy->showModal();
}

void TfmMain::nTrainingProgEnableProgTaskClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    if (!fmQuestProg)
        fmQuestProg = new TfmQuestProg(this);
    fmQuestProg->showModal();
}

void TfmMain::nTrainingProgPrintClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    if (!fmProgPrint)
        fmProgPrint = new TfmProgPrint(this);
    fmProgPrint->showModal();
}

void TfmMain::nDataTestingReglamClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    EditMode = 1;
    if (!fmTestTypeList)
        fmTestTypeList = new TfmTestTypeList(this);
    CurTestCode = 0;
    fmTestTypeList->showModal();
}

void TfmMain::nDataTestingTemplClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    EditMode = 1;
    if (!fmTaskList)
        fmTaskList = new TfmTaskList(this);
    fmTaskList->showModal();
}

void TfmMain::nDataTestingSetTicketClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    EditMode = 1;
    if (!fmQCardSet)
        fmQCardSet = new TfmQCardSet(this);
    fmQCardSet->showModal();
}

void TfmMain::nDataTestingProtocolClick()
{
    if (!needBase(DbKind::Prot))
        return;
    if (!fmProtList)
        fmProtList = new TfmProtList(this);
    fmProtList->showModal();
}

void TfmMain::nStudentClick()
{
    if (!needBase(DbKind::Person))
        return;
    if (!fmPersList)
        fmPersList = new TfmPersList(this);
    fmPersList->showModal();
}

void TfmMain::nStudentDepartClick()
{
    if (!needBase(DbKind::Person))
        return;
    if (!fmFirmList)
        fmFirmList = new TfmFirmList(this);
    fmFirmList->showModal();
}

void TfmMain::nStudentPostClick()
{
    if (!needBase(DbKind::Person))
        return;
    if (!fmPostList)
        fmPostList = new TfmPostList(this);
    fmPostList->showModal();
}

void TfmMain::nSetDBBTZClick()
{
    // Created with the application as owner and freed when it returns.
    TfmSetDB_BTZConnect dialog;
    dialog.exec();
}

void TfmMain::nSetDBPersClick()
{
    TfmSetDB_PersConnect dialog;
    dialog.exec();
}

void TfmMain::nSetDBProtClick()
{
    TfmSetDB_ProtConnect dialog;
    dialog.exec();
}

void TfmMain::nSetLibClick()
{
    TfmSetLibraryConnect dialog;
    dialog.exec();
}

void TfmMain::nSetDefaultParamClick()
{
    restoreDefaultLook();
}

void TfmMain::nDocCommonClick()
{
    openHelp(QStringLiteral("VELT_C.pdf"));
}

void TfmMain::nDocHowToUseClick()
{
    openHelp(QStringLiteral("VELT_K.pdf"));
}

void TfmMain::nAboutClick()
{
    showAbout(ModuleName);
}
