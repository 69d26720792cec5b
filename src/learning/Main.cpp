#include "learning/Main.h"

#include "app/Application.h"
#include "app/IniFile.h"
#include "app/MessageBox.h"
#include "common/About.h"
#include "common/IdentityProbe.h"
#include "common/LibraryView.h"
#include "common/MainFrame.h"
#include "common/ModuleFrame.h"
#include "common/SetDB_BTZConnect.h"
#include "common/SetLibraryConnect.h"
#include "common/ViewLib.h"
#include "fb/Database.h"
#include "learning/ProgList.h"
#include "learning/QCardSetSel.h"
#include "learning/dmMain.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

QPointer<TfmMain> fmMain;
int MenuFontSize = -1;

TfmMain::TfmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(QStringLiteral("ВЕЛТ - Модуль обучения"));
    resize(800, 600);
    setMinimumSize(800, 600);

    const MainClient mc = buildMainClient(this, QColor(0xee, 0xea, 0xf6), QColor(0xb1, 0xa6, 0xcf));
    lbTitle = mc.lbTitle;
    im = mc.im;

    buildMenu();
    centreOnScreen(this);

    connectionHost = this;
    FormCreate();
}

TfmMain::~TfmMain()
{
    if (connectionHost == this)
        connectionHost = nullptr;
}

void TfmMain::buildMenu()
{
    MainMenu = menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));

    auto menu = [](QWidget *owner, const char *name, const QString &title) {
        return addNamedMenu(owner, name, title);
    };
    auto item = [this](QMenu *m, const char *name, const QString &caption, void (TfmMain::*handler)(),
                       const QKeySequence &shortcut = QKeySequence()) {
        return addNamedItem(m, this, name, caption, [this, handler] { (this->*handler)(); }, shortcut);
    };

    nFile = menu(MainMenu, "nFile", QStringLiteral("Файл"));
    nExit = item(nFile, "nExit", QStringLiteral("Выход"), &TfmMain::nExitClick, QKeySequence(Qt::Key_F10));

    nFunctionModul = menu(MainMenu, "nFunctionModul", QStringLiteral("Функции модуля"));
    nStudyProg = item(nFunctionModul, "nStudyProg", QStringLiteral("Обучение по программам"), &TfmMain::nStudyProgClick);
    nStudyBil = item(nFunctionModul, "nStudyBil", QStringLiteral("Обучение по билетам"), &TfmMain::nStudyBilClick);
    nStudyLib = item(nFunctionModul, "nStudyLib", QStringLiteral("Библиотека"), &TfmMain::nStudyLibClick);

    nSet = menu(MainMenu, "nSet", QStringLiteral("Настройки"));
    nSetDBBTZ = item(nSet, "nSetDBBTZ", QStringLiteral("БД тестовых заданий"), &TfmMain::nSetDBBTZClick);
    nSetLib = item(nSet, "nSetLib", QStringLiteral("Библиотека"), &TfmMain::nSetLibClick);

    nShow = menu(MainMenu, "nShow", QStringLiteral("Вид"));
    nSetDefaultParam = item(nShow, "nSetDefaultParam", QStringLiteral("Восстановить по умолчанию"),
                            &TfmMain::nSetDefaultParamClick);
    nSetFont = menu(nShow, "nSetFont", QStringLiteral("Размер шрифта"));
    nSetFont->menuAction()->setVisible(false);
    fontGroup = new QActionGroup(this);
    fontGroup->setExclusive(true);
    nSystemFont = item(nSetFont, "nSystemFont", QStringLiteral("Системный"), &TfmMain::nSystemFontClick);
    nPlus2Font = item(nSetFont, "nPlus2Font", QStringLiteral("+2 пункта"), &TfmMain::nPlus2FontClick);
    nPlus4Font = item(nSetFont, "nPlus4Font", QStringLiteral("+4 пункта"), &TfmMain::nPlus4FontClick);
    for (QAction *a : {nSystemFont, nPlus2Font, nPlus4Font}) {
        a->setCheckable(true);
        fontGroup->addAction(a);
    }
    nSystemFont->setChecked(true);

    nQuestion = menu(MainMenu, "nQuestion", QStringLiteral("?"));
    nDocCommon = item(nQuestion, "nDocCommon", QStringLiteral("Общее описание"), &TfmMain::nDocCommonClick);
    nDocHowToUse = item(nQuestion, "nDocHowToUse", QStringLiteral("Справка по модулю"), &TfmMain::nDocHowToUseClick,
                        QKeySequence(Qt::Key_F1));
    nAbout = item(nQuestion, "nAbout", QStringLiteral("О программе"), &TfmMain::nAboutClick);
}

void TfmMain::FormCreate()
{
    m_tempDir = setModulePaths();

    lbTitle->setText(QStringLiteral("Программный комплекс для автоматизированного обучения\n"
                                    "и проверки знаний персонала \"ВЕЛТ-Ортива RZ\"\n"
                                    "Модуль обучения"));

    app::IniFile ini(IniFileName);
    ini.load(); // unreadable reads as empty
    if (dm)
        dm->DB_BTZ->setConnectionString(ini.value(QStringLiteral("DB_BTZ"), QStringLiteral("Name")));
    readLibraryKatalog(ini);

    LoadCfgSettings();
    switch (MenuFontSize) {
    case 1: nPlus2Font->trigger(); break;
    case 2: nPlus4Font->trigger(); break;
    default: nSystemFont->trigger();
    }
}

void TfmMain::LoadCfgSettings()
{
    MenuFontSize = loadMenuFontSize();
}

void TfmMain::SaveCfgSettings()
{
    saveMenuFontSize(MenuFontSize, this);
}

void TfmMain::closeEvent(QCloseEvent *e)
{
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    e->accept();
    emit closed();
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
    if (restoreDefaultLook([this] { LoadCfgSettings(); }))
        nSystemFont->trigger();
}

void TfmMain::nSystemFontClick()
{
    nSystemFont->setChecked(true);
    MenuFontSize = 0;
}

void TfmMain::nPlus2FontClick()
{
    nPlus2Font->setChecked(true);
    MenuFontSize = 1;
}

void TfmMain::nPlus4FontClick()
{
    nPlus4Font->setChecked(true);
    MenuFontSize = 2;
}

void TfmMain::nDocCommonClick()
{
    openModuleDocument(QStringLiteral("VELT_C.pdf"));
}

void TfmMain::nDocHowToUseClick()
{
    openModuleDocument(QStringLiteral("VELT_OT.pdf"));
}

void TfmMain::nAboutClick()
{
    showAboutBox(QStringLiteral("Модуль обучения"), this);
}
