#include "dbadmin/Main.h"

#include "app/Application.h"
#include "app/IniFile.h"
#include "app/MessageBox.h"
#include "common/MainFrame.h"
#include "common/About.h"
#include "common/IdentityProbe.h"
#include "common/SetDB_BTZConnect.h"
#include "common/SetDB_PersConnect.h"
#include "common/SetDB_ProtConnect.h"
#include "dbadmin/DBCopyDoc.h"
#include "dbadmin/DBCopyProg.h"
#include "dbadmin/DBCopyTema.h"
#include "dbadmin/DatabaseJob.h"
#include "dbadmin/DbUser.h"
#include "dbadmin/JobTables.h"
#include "dbadmin/UpdatePackage.h"
#include "dbadmin/dmMain.h"
#include "fb/Database.h"
#include "fb/Errors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

QPointer<TfmMain> fmMain;

namespace {

const QString ModuleName = QStringLiteral("Модуль администрирования БД");

} // namespace

TfmMain::TfmMain(QWidget *parent)
    : ModuleWindow(QStringLiteral("ВЕЛТ-Администрирование "),
                   QColor(0xe8, 0xee, 0xf6), QColor(0x9d, 0xb4, 0xd3), parent)
{
    buildMenu();

    centreOnScreen(this);

    job = new DatabaseJob(this, this);
    accept = new UpdateAccept(this, job, this);

    FormCreate();
}

TfmMain::~TfmMain() = default;

void TfmMain::buildMenu()
{
    const auto menu = addNamedMenu;
    const auto item = menuItemAdder(this);
    const QString btz = QStringLiteral("База тестовых заданий");
    const QString pers = QStringLiteral("База сотрудников");
    const QString prot = QStringLiteral("База протоколов");

    menu(MainMenu, nFile, "nFile", QStringLiteral("Файл"));
    item(nFile, nExit, "nExit", QStringLiteral("Выход"), &TfmMain::nExitClick, QKeySequence(Qt::Key_F10));

    menu(MainMenu, nFunctionModul, "nFunctionModul", QStringLiteral("Функции модуля"));
    menu(nFunctionModul, nFullUpdateBTZ, "nFullUpdateBTZ", QStringLiteral("Обновление базы ТЗ"));
    item(nFullUpdateBTZ, nnPrepareUpdateBTZ, "nnPrepareUpdateBTZ", QStringLiteral("Подготовить обновление"),
         &TfmMain::nPrepareUpdateBTZClick);
    item(nFullUpdateBTZ, nnAcceptUpdateBTZ, "nnAcceptUpdateBTZ", QStringLiteral("Принять обновление"),
         &TfmMain::nAcceptingUpdatesBTZClick);
    menu(nFunctionModul, nPartUpdateBTZ, "nPartUpdateBTZ", QStringLiteral("Частичные копии базы ТЗ"));
    item(nPartUpdateBTZ, nnPartialCopyBTZTema, "nnPartialCopyBTZTema", QStringLiteral("Фильтр по темам"),
         &TfmMain::nnPartialCopyBTZTemaClick);
    item(nPartUpdateBTZ, nnPartialCopyBTZDoc, "nnPartialCopyBTZDoc", QStringLiteral("Фильтр по документам"),
         &TfmMain::nnPartialCopyBTZDocClick);
    item(nPartUpdateBTZ, nnPartialCopyBTZProg, "nnPartialCopyBTZProg", QStringLiteral("Фильтр по программам"),
         &TfmMain::nnPartialCopyBTZProgClick);
    menu(nFunctionModul, nCopyDB, "nCopyDB", QStringLiteral("Копии БД"));
    item(nCopyDB, nnCopyDBBTZ, "nnCopyDBBTZ", btz, &TfmMain::nCopyDBBTZAllClick);
    item(nCopyDB, nnCopyDBPers, "nnCopyDBPers", pers, &TfmMain::nCopyDBPersClick);
    item(nCopyDB, nnCopyDBProt, "nnCopyDBProt", prot, &TfmMain::nCopyDBProtClick);
    menu(nFunctionModul, nNewDB, "nNewDB", QStringLiteral("Пустые БД"));
    item(nNewDB, nnNewDBBTZ, "nnNewDBBTZ", btz, &TfmMain::nNewDBBTZClick);
    item(nNewDB, nnNewDBPers, "nnNewDBPers", pers, &TfmMain::nNewDBPersClick);
    item(nNewDB, nnNewDBProt, "nnNewDBProt", prot, &TfmMain::nNewDBProtClick);

    menu(MainMenu, nSet, "nSet", QStringLiteral("Настройки"));
    item(nSet, nSetDBBTZ, "nSetDBBTZ", QStringLiteral("БД тестовых заданий"), &TfmMain::nSetDBBTZClick);
    item(nSet, nSetDBPers, "nSetDBPers", QStringLiteral("БД сотрудников"), &TfmMain::nSetDBPersClick);
    item(nSet, nSetDBProt, "nSetDBProt", QStringLiteral("БД протоколов"), &TfmMain::nSetDBProtClick);
    item(nSet, nSetVELT, "nSetVELT", QStringLiteral("Создание пользователя VELT"), &TfmMain::nSetVELTClick);
    item(nSet, nSetSYSDBA, "nSetSYSDBA", QStringLiteral("Изменение пароля для SYSDBA"), &TfmMain::nSetSYSDBAClick);

    menu(MainMenu, nQuestion, "nQuestion", QStringLiteral("?"));
    item(nQuestion, nDocCommon, "nDocCommon", QStringLiteral("Общее описание"), &TfmMain::nDocCommonClick);
    item(nQuestion, nDocHowToUse, "nDocHowToUse", QStringLiteral("Справка по модулю"), &TfmMain::nDocHowToUseClick,
         QKeySequence(Qt::Key_F1));
    item(nQuestion, nAbout, "nAbout", QStringLiteral("О программе"), &TfmMain::nAboutClick);
}

void TfmMain::FormCreate()
{
    setModulePaths(false, false);
    lbTitle->setText(QStringLiteral("Программный комплекс для автоматизированного обучения\n"
                                    "и проверки знаний персонала \"ВЕЛТ-Ортива RZ\"\n"
                                    "Модуль администрирования БД"));

    app::IniFile ini(IniFileName);
    ini.load(); // unreadable reads as empty
    if (dm)
        readBaseNames(ini, dm->DB_BTZ, dm->DB_Person, dm->DB_Prot);
    // The account itself is read afresh at each connection and each job (common/DbAccount.h).
}

bool TfmMain::busy() const
{
    return job && job->isRunning();
}

void TfmMain::FormClose()
{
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

bool TfmMain::answeringBTZ()
{
    // A base that no longer answers is connected anew before a window lists it.
    return (dm && dm->DB_BTZ->isConnected() && dm->DB_BTZ->ping()) || ConnectDB(DbKind::BTZ);
}

bool TfmMain::needBTZ()
{
    return (dm && dm->DB_BTZ->isConnected()) || ConnectDB(DbKind::BTZ);
}

void TfmMain::nExitClick()
{
    if (busy())
        return;
    close();
}

void TfmMain::nPrepareUpdateBTZClick()
{
    if (!busy())
        job->run(jobs::prepareUpdateBTZ());
}

void TfmMain::nAcceptingUpdatesBTZClick()
{
    if (!busy())
        accept->run();
}

// The partial copies come with their own units; until then their commands stop here without a
// word.

void TfmMain::nnPartialCopyBTZTemaClick()
{
    if (busy() || !answeringBTZ())
        return;
    if (!fmDBCopyTema)
        fmDBCopyTema = new TfmDBCopyTema(this, this);
    fmDBCopyTema->exec();
}

void TfmMain::nnPartialCopyBTZDocClick()
{
    if (busy() || !answeringBTZ())
        return;
    if (!fmDBCopyDoc)
        fmDBCopyDoc = new TfmDBCopyDoc(this, this);
    fmDBCopyDoc->exec();
}

void TfmMain::nnPartialCopyBTZProgClick()
{
    if (busy() || !answeringBTZ())
        return;
    if (!fmDBCopyProg)
        fmDBCopyProg = new TfmDBCopyProg(this, this);
    fmDBCopyProg->exec();
}

void TfmMain::nCopyDBBTZAllClick()
{
    if (!busy())
        job->run(jobs::copyBTZ());
}

void TfmMain::nCopyDBPersClick()
{
    if (!busy())
        job->run(jobs::copyPers());
}

void TfmMain::nCopyDBProtClick()
{
    if (!busy())
        job->run(jobs::copyProt());
}

void TfmMain::nNewDBBTZClick()
{
    if (!busy())
        job->run(jobs::newBTZ());
}

void TfmMain::nNewDBPersClick()
{
    if (!busy())
        job->run(jobs::newPers());
}

void TfmMain::nNewDBProtClick()
{
    if (!busy())
        job->run(jobs::newProt());
}

void TfmMain::nSetDBBTZClick()
{
    if (busy())
        return;
    if (!fmSetDB_BTZConnect)
        fmSetDB_BTZConnect = new TfmSetDB_BTZConnect(this);
    fmSetDB_BTZConnect->exec();
}

void TfmMain::nSetDBPersClick()
{
    if (busy())
        return;
    if (!fmSetDB_PersConnect)
        fmSetDB_PersConnect = new TfmSetDB_PersConnect(this);
    fmSetDB_PersConnect->exec();
}

void TfmMain::nSetDBProtClick()
{
    if (busy())
        return;
    if (!fmSetDB_ProtConnect)
        fmSetDB_ProtConnect = new TfmSetDB_ProtConnect(this);
    fmSetDB_ProtConnect->exec();
}

void TfmMain::nSetVELTClick()
{
    if (!busy())
        dbuser::createUser(this);
}

void TfmMain::nSetSYSDBAClick()
{
    if (!busy())
        dbuser::changeSysdbaPassword(this);
}

void TfmMain::nDocCommonClick()
{
    if (!busy())
        openHelp(QStringLiteral("VELT_C.pdf"));
}

void TfmMain::nDocHowToUseClick()
{
    if (!busy())
        openHelp(QStringLiteral("VELT_A.pdf"));
}

void TfmMain::nAboutClick()
{
    if (busy())
        return;
    // Made once and kept for the next use.
    if (!fmAbout)
        fmAbout = new TfmAbout(ModuleName, this);
    fmAbout->exec();
}
