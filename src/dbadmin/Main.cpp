/*
 * Builds the main window of the database administration program and turns its menu commands into
 * jobs on whole bases, filter dialogs for partial copies, the accepting of an update or changes to
 * server accounts. The constructor makes the menu first, then one DatabaseJob and the UpdateAccept
 * that shares it, and after that starts the frame. The handlers are thin: each asks busy() and
 * then hands over, so a single running job holds back all of them. The whole-base commands differ
 * only in the job description they pass to job->run().
 */
#include "dbadmin/Main.h"

#include "app/MessageBox.h"
#include "common/frame/FormKit.h"
#include "common/frame/MainFrame.h"
#include "dbadmin/DatabaseJob.h"
#include "dbadmin/JobRecord.h"
#include "dbadmin/JobTables.h"
#include "dbadmin/dbuser/DbUser.h"
#include "dbadmin/dmMain.h"
#include "dbadmin/partialcopy/DBCopyDoc.h"
#include "dbadmin/partialcopy/DBCopyProg.h"
#include "dbadmin/partialcopy/DBCopyTema.h"
#include "dbadmin/updates/ListRecord.h"
#include "dbadmin/updates/UpdateAccept.h"
#include "dbadmin/updates/UpdatePrepare.h"

#include <QMenu>
#include <QMenuBar>
#include <QTimer>

// A QPointer turns null by itself when the window is destroyed, so users of this global can test
// it instead of meeting a dangling address.
QPointer<TfmMain> fmMain;

namespace {

// No per-user settings, library or pictures; the dialogs are kept between uses.
ModuleFrame adminFrame()
{
    ModuleFrame f{QStringLiteral("ВЕЛТ-Администрирование "),
                  QStringLiteral("Модуль администрирования БД"),
                  QColor(0xe8, 0xee, 0xf6),
                  QColor(0x9d, 0xb4, 0xd3),
                  QStringLiteral("VELT_A.pdf"),
                  {DbKind::BTZ, DbKind::Person, DbKind::Prot}};
    f.library = false;
    f.perUserSettings = false;
    f.fontMenu = false;
    f.aboutSeparator = false;
    f.keepDialogs = true;
    f.dropsLegacyCounts = true;
    return f;
}

} // namespace

// dm may be null here; the frame then gets an empty ModuleBases.
TfmMain::TfmMain(QWidget *parent) : ModuleWindow(adminFrame(), dm ? dm->bases() : ModuleBases(), parent)
{
    buildMenu();
    // Files of jobs killed in an earlier run, wherever they were written.
    JobRecord::removeKilledJobFiles();
    // accept keeps the pointer to job and runs its merge through it, so job has to be made first.
    job = new DatabaseJob(this, this);
    accept = new UpdateAccept(this, job, this);
    // The account itself is read afresh at each connection and each job (common/DbAccount.h).
    startFrame();
    // A zero timer fires from the event loop, after this constructor has returned, so the boxes do
    // not hold up construction. With the window as receiver, nothing is called if it is gone by
    // then.
    QTimer::singleShot(0, this, &TfmMain::reportKeptLists);
}

void TfmMain::reportKeptLists()
{
    for (const QString &text : ListRecord::keptAfterKill())
        app::messageBox(text, AttentionCaption, QMessageBox::Warning, QMessageBox::Ok, this);
}

void TfmMain::buildMenu()
{
    // Parents come before children: a menu() call fills the member that later calls name as their
    // parent. A line moved above its parent's would hang on a null menu.
    const auto menu = addNamedMenu;
    const auto item = menuItemAdder(this);
    const QString btz = QStringLiteral("База тестовых заданий");
    const QString pers = QStringLiteral("База сотрудников");
    const QString prot = QStringLiteral("База протоколов");

    addFileMenu();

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

    addSharedMenus();
    // Nothing earlier in this method sets up nSet itself, so keep addSharedMenus() ahead of these
    // two items.
    item(nSet, nSetVELT, "nSetVELT", QStringLiteral("Создание пользователя VELT"), &TfmMain::nSetVELTClick);
    item(nSet, nSetSYSDBA, "nSetSYSDBA", QStringLiteral("Изменение пароля для SYSDBA"), &TfmMain::nSetSYSDBAClick);
}

bool TfmMain::busy() const
{
    // job is null until the constructor has made it; a call before that counts as idle.
    return job && job->isRunning();
}

void TfmMain::nPrepareUpdateBTZClick()
{
    // An accept processes events while it merges, so a command can arrive in the middle of a run;
    // this test drops it.
    if (!busy())
        job->run(jobs::prepareUpdateBTZ());
}

void TfmMain::nAcceptingUpdatesBTZClick()
{
    if (!busy())
        accept->run();
}

// A copy reads the whole base through this connection: one the server has dropped is made anew
// first, as the jobs do with their source.

void TfmMain::nnPartialCopyBTZTemaClick()
{
    // busy() is asked first so that needBase() leaves the connection alone while a job runs.
    // Without the base no dialog is made.
    if (busy() || !needBase(DbKind::BTZ))
        return;
    if (!fmDBCopyTema)
        fmDBCopyTema = new TfmDBCopyTema(this, dm->IBTransaction1, this);
    fmDBCopyTema->exec();
}

void TfmMain::nnPartialCopyBTZDocClick()
{
    if (busy() || !needBase(DbKind::BTZ))
        return;
    if (!fmDBCopyDoc)
        fmDBCopyDoc = new TfmDBCopyDoc(this, dm->IBTransaction1, this);
    fmDBCopyDoc->exec();
}

void TfmMain::nnPartialCopyBTZProgClick()
{
    if (busy() || !needBase(DbKind::BTZ))
        return;
    if (!fmDBCopyProg)
        fmDBCopyProg = new TfmDBCopyProg(this, dm->IBTransaction1, this);
    fmDBCopyProg->exec();
}

void TfmMain::nCopyDBBTZAllClick()
{
    // copyBTZ() only describes the work; the same description is the starting point of
    // prepareUpdateBTZ().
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

void TfmMain::nSetVELTClick()
{
    // Without a data module a null base is passed on rather than dm being dereferenced.
    if (!busy())
        dbuser::createUser(this, dm ? dm->DB_BTZ : nullptr);
}

void TfmMain::nSetSYSDBAClick()
{
    if (!busy())
        dbuser::changeSysdbaPassword(this);
}
