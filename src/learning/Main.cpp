#include "learning/Main.h"

#include "app/Application.h"
#include "app/IniFile.h"
#include "app/MessageBox.h"
#include "common/About.h"
#include "common/IdentityProbe.h"
#include "common/LibraryView.h"
#include "common/MainFrame.h"
#include "common/SetDB_BTZConnect.h"
#include "common/SetLibraryConnect.h"
#include "common/ViewLib.h"
#include "fb/Database.h"
#include "learning/ProgList.h"
#include "learning/QCardSetSel.h"
#include "learning/dmMain.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

QPointer<TfmMain> fmMain;

TfmMain::TfmMain(QWidget *parent)
    : ModuleWindow(QStringLiteral("ВЕЛТ - Модуль обучения"), QColor(0xee, 0xea, 0xf6), QColor(0xb1, 0xa6, 0xcf),
                   parent)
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
    item(nFunctionModul, nStudyProg, "nStudyProg", QStringLiteral("Обучение по программам"),
         &TfmMain::nStudyProgClick);
    item(nFunctionModul, nStudyBil, "nStudyBil", QStringLiteral("Обучение по билетам"), &TfmMain::nStudyBilClick);
    item(nFunctionModul, nStudyLib, "nStudyLib", QStringLiteral("Библиотека"), &TfmMain::nStudyLibClick);

    menu(MainMenu, nSet, "nSet", QStringLiteral("Настройки"));
    item(nSet, nSetDBBTZ, "nSetDBBTZ", QStringLiteral("БД тестовых заданий"), &TfmMain::nSetDBBTZClick);
    item(nSet, nSetLib, "nSetLib", QStringLiteral("Библиотека"), &TfmMain::nSetLibClick);

    menu(MainMenu, nShow, "nShow", QStringLiteral("Вид"));
    item(nShow, nSetDefaultParam, "nSetDefaultParam", QStringLiteral("Восстановить по умолчанию"),
         &TfmMain::nSetDefaultParamClick);
    addFontMenu(nShow);

    menu(MainMenu, nQuestion, "nQuestion", QStringLiteral("?"));
    item(nQuestion, nDocCommon, "nDocCommon", QStringLiteral("Общее описание"), &TfmMain::nDocCommonClick);
    item(nQuestion, nDocHowToUse, "nDocHowToUse", QStringLiteral("Справка по модулю"), &TfmMain::nDocHowToUseClick,
         QKeySequence(Qt::Key_F1));
    item(nQuestion, nAbout, "nAbout", QStringLiteral("О программе"), &TfmMain::nAboutClick);
}

void TfmMain::FormCreate()
{
    setModulePaths(true, true);

    lbTitle->setText(QStringLiteral("Программный комплекс для автоматизированного обучения\n"
                                    "и проверки знаний персонала \"ВЕЛТ-Ортива RZ\"\n"
                                    "Модуль обучения"));

    app::IniFile ini(IniFileName);
    ini.load(); // unreadable reads as empty
    if (dm)
        readBaseNames(ini, dm->DB_BTZ, nullptr, nullptr);
    readLibraryKatalog(ini);

    LoadCfgSettings();
    applyMenuFontSize();
}

void TfmMain::FormClose()
{
    SaveCfgSettings();
    removePictureFolder();
    if (dm)
        disconnectBases({dm->DB_BTZ});
}

fb::Database *TfmMain::databaseOf(DbKind kind) const
{
    return dm && kind == DbKind::BTZ ? dm->DB_BTZ : nullptr;
}

bool TfmMain::ConnectDB()
{
    return connectIdentified(databaseOf(DbKind::BTZ), DbKind::BTZ, nullptr, IdentityTexts::Plain);
}

bool TfmMain::ConnectDB(DbKind kind)
{
    return kind == DbKind::BTZ && ConnectDB();
}

bool TfmMain::needBase()
{
    if (dm && dm->DB_BTZ->isConnected())
        return true;
    return ConnectDB();
}

void TfmMain::nExitClick()
{
    close();
}

void TfmMain::nStudyProgClick()
{
    if (!needBase())
        return;
    if (!fmProgList)
        fmProgList = new TfmProgList(this);
    fmProgList->setWindowTitle(QStringLiteral("Выбор программы обучения"));
    fmProgList->showModal();
}

void TfmMain::nStudyBilClick()
{
    if (!needBase())
        return;
    if (!fmQCardSetSel)
        fmQCardSetSel = new TfmQCardSetSel(this);
    fmQCardSetSel->showModal();
}

void TfmMain::nStudyLibClick()
{
    if (LibraryKatalog.isEmpty() || !QFileInfo(LibraryKatalog).isFile()) {
        app::messageBox(QStringLiteral("Файл каталога библиотеки не найден"), QStringLiteral("Ошибка"),
                        QMessageBox::Critical);
        return;
    }
    if (!fmViewLib)
        fmViewLib = new TfmViewLib(this);
    fmViewLib->showViewer();
    fmViewLib->HtmlViewer->loadFile(LibraryKatalog);
}

void TfmMain::nSetDBBTZClick()
{
    // This program reads no access level, so the dialog names none.
    TfmSetDB_BTZConnect dialog(nullptr, false);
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
    showAbout(QStringLiteral("Модуль обучения"));
}
