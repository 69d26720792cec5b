#include "testing/Main.h"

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
#include "fb/Database.h"
#include "fb/Errors.h"
#include "testing/Lessons.h"
#include "testing/QCardSet.h"
#include "testing/TaskList.h"
#include "testing/PersList.h"
#include "testing/TestTypeList.h"
#include "testing/dmMain.h"
#include "widgets/DataGrid.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>

QPointer<TfmMain> fmMain;

namespace {

const QString ModuleName = QStringLiteral("Модуль тестирования");
const QString Attention = QStringLiteral("Внимание");

} // namespace

std::optional<bool> readBooleanText(const QString &text)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    return number != 0.0;
}

void makeProtocolGridViewOnly(DataGrid *grid)
{
    grid->setReadOnly(true);
    grid->setRowMarksEnabled(false);
    grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
}

TfmMain::TfmMain(QWidget *parent)
    : ModuleWindow(QStringLiteral("ВЕЛТ - Модуль тестирования"),
                   QColor(0xe8, 0xf2, 0xec), QColor(0x9d, 0xc3, 0xb0), parent)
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

    menu(MainMenu, nFunctionModul, "nFunctionModul", QStringLiteral("Фукции модуля"));
    menu(nFunctionModul, nDataTesting, "nDataTesting", QStringLiteral("Тестирование"));
    item(nDataTesting, nDataTestingFree, "nDataTestingFree", QStringLiteral("Свободный формат теста"),
         &TfmMain::nDataTestingFreeClick);
    item(nDataTesting, nDataTestingTempl, "nDataTestingTempl", QStringLiteral("Шаблоны тестов"),
         &TfmMain::nDataTestingTemplClick);
    item(nDataTesting, nDataTestingSetTicket, "nDataTestingSetTicket", QStringLiteral("Комплекты билетов"),
         &TfmMain::nDataTestingSetTicketClick);
    item(nDataTesting, nDataTestingProtocol, "nDataTestingProtocol", QStringLiteral("Протоколы тестирования"),
         &TfmMain::nDataTestingProtocolClick);
    menu(nFunctionModul, nSprav, "nSprav", QStringLiteral("Справочники"));
    item(nSprav, nDataTestingReglam, "nDataTestingReglam", QStringLiteral("Регламенты тестирования"),
         &TfmMain::nDataTestingReglamClick);
    item(nSprav, nStudent, "nStudent", QStringLiteral("Обучаемые"), &TfmMain::nStudentClick);

    menu(MainMenu, nSet, "nSet", QStringLiteral("Настройки"));
    item(nSet, nSetDBBTZ, "nSetDBBTZ", QStringLiteral("БД тестовых заданий"), &TfmMain::nSetDBBTZClick);
    item(nSet, nSetDBPers, "nSetDBPers", QStringLiteral("БД сотрудников"), &TfmMain::nSetDBPersClick);
    item(nSet, nSetDBProt, "nSetDBProt", QStringLiteral("БД протоколов"), &TfmMain::nSetDBProtClick);
    item(nSet, nSetLib, "nSetLib", QStringLiteral("Библиотека"), &TfmMain::nSetLibClick);

    menu(MainMenu, nShow, "nShow", QStringLiteral("Вид"));
    item(nShow, nSetDefaultParam, "nSetDefaultParam", QStringLiteral("Восстановить по умолчанию"),
         &TfmMain::nSetDefaultParamClick);
    addFontMenu(nShow);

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
                                    "Модуль тестирования"));

    app::IniFile ini(IniFileName);
    ini.load(); // unreadable reads as empty
    if (dm)
        readBaseNames(ini, dm->DB_BTZ, dm->DB_Person, dm->DB_Prot);
    const QString persEdit = ini.value(QStringLiteral("DB_Pers"), QStringLiteral("PersEdit"), QStringLiteral("0"));
    const std::optional<bool> allowed = readBooleanText(persEdit);
    PersEditAllowed = allowed.value_or(false);
    // A wrong value is reported and the rest of the file still read.
    if (!allowed)
        app::showError(QLatin1Char('"') + persEdit + QStringLiteral("\" не является логическим значением"));
    readLibraryKatalog(ini);

    LoadCfgSettings();
    QCoreApplication::processEvents();
    applyMenuFontSize();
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
    return connectIdentified(databaseOf(kind), kind);
}

bool TfmMain::needBase(DbKind kind)
{
    fb::Database *db = databaseOf(kind);
    if (db && db->isConnected() && db->ping())
        return true;
    return ConnectDB(kind);
}

void TfmMain::nExitClick()
{
    close();
}

void TfmMain::nDataTestingFreeClick()
{
    if (!needBase(DbKind::BTZ) || !needBase(DbKind::Prot))
        return;
    CurTestCode = 0;
    CurProgCode = 0;
    CurPersCode = 0;
    if (!fmLessons)
        fmLessons = new TfmLessons(this);
    fmLessons->setWindowTitle(QStringLiteral("Формирование теста"));
    fmLessons->showModal();
}

// As the free test: the protocol base is checked first, so no test runs whose protocol cannot be
// written.
void TfmMain::nDataTestingTemplClick()
{
    if (!needBase(DbKind::BTZ) || !needBase(DbKind::Prot))
        return;
    if (!fmTaskList)
        fmTaskList = new TfmTaskList(this);
    fmTaskList->showModal();
}

void TfmMain::nDataTestingSetTicketClick()
{
    CurTestCode = 0;
    CurPersCode = 0;
    if (!needBase(DbKind::BTZ) || !needBase(DbKind::Prot))
        return;
    if (!fmQCardSet)
        fmQCardSet = new TfmQCardSet(this);
    fmQCardSet->showModal();
}

void TfmMain::nDataTestingProtocolClick()
{
    if (!needBase(DbKind::BTZ) || !needBase(DbKind::Prot))
        return;
    if (!fmProtList)
        fmProtList = new TfmProtList(this);
    fmProtList->setViewOnly(true);
    makeProtocolGridViewOnly(fmProtList->ehProt);
    fmProtList->showModal();
}

void TfmMain::nDataTestingReglamClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    if (!fmTestTypeList)
        fmTestTypeList = new TfmTestTypeList(this);
    CurTestCode = 0;
    fmTestTypeList->bSelect->hide();
    fmTestTypeList->showModal();
}

void TfmMain::nStudentClick()
{
    // Datasets of this layer do not connect their base themselves: the staff base is checked here.
    if (!needBase(DbKind::BTZ) || !needBase(DbKind::Person))
        return;
    if (!fmPersList)
        fmPersList = new TfmPersList(this);
    fmPersList->bSelect->hide();
    fmPersList->showModal();
}

void TfmMain::nSetDBBTZClick()
{
    // This program reads no access level, so the dialog names none.
    TfmSetDB_BTZConnect dialog(nullptr, false);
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
    if (restoreDefaultLook())
        nSystemFont->trigger();
}

void TfmMain::nDocCommonClick()
{
    openHelp(QStringLiteral("VELT_C.pdf"));
}

void TfmMain::nDocHowToUseClick()
{
    openHelp(QStringLiteral("VELT_OT.pdf"));
}

void TfmMain::nAboutClick()
{
    showAbout(ModuleName);
}
