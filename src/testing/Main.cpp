#include "testing/Main.h"

#include "app/Application.h"
#include "app/IniFile.h"
#include "common/frame/MainFrame.h"
#include "common/protocols/ProtList.h"
#include "testing/PersList.h"
#include "testing/TestTypeList.h"
#include "testing/composer/Lessons.h"
#include "testing/dmMain.h"
#include "testing/tickets/QCardSet.h"
#include "testing/tickets/TaskList.h"

#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

QPointer<TfmMain> fmMain;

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

namespace {

ModuleFrame testingFrame()
{
    ModuleFrame f{QStringLiteral("ВЕЛТ - Модуль тестирования"),
                  QStringLiteral("Модуль тестирования"),
                  QColor(0xe8, 0xf2, 0xec),
                  QColor(0x9d, 0xc3, 0xb0),
                  QStringLiteral("VELT_OT.pdf"),
                  {DbKind::BTZ, DbKind::Person, DbKind::Prot}};
    // This program reads no access level, so the test-task dialog names none.
    f.readsLevel = false;
    return f;
}

} // namespace

TfmMain::TfmMain(QWidget *parent) : ModuleWindow(testingFrame(), dm ? dm->bases() : ModuleBases(), parent)
{
    buildMenu();
    startFrame();
}

void TfmMain::buildMenu()
{
    const auto menu = addNamedMenu;
    const auto item = menuItemAdder(this);

    addFileMenu();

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

    addSharedMenus();
}

bool TfmMain::readIni(const app::IniFile &ini)
{
    const QString persEdit = ini.value(QStringLiteral("DB_Pers"), QStringLiteral("PersEdit"), QStringLiteral("0"));
    const std::optional<bool> allowed = readBooleanText(persEdit);
    dm->PersEditAllowed = allowed.value_or(false);
    if (allowed)
        return true;
    // As a failed conversion ends the start-up reading: the catalogue and the menu font stay unread.
    app::showError(QLatin1Char('"') + persEdit + QStringLiteral("\" не является логическим значением"));
    return false;
}

// Every gate asks for a base that answers, not only one that is connected: a test runs long and
// ends by writing its protocol, so a connection the server has dropped is made anew before it.
void TfmMain::nDataTestingFreeClick()
{
    if (!needBase(DbKind::BTZ) || !needBase(DbKind::Prot))
        return;
    dm->choice.CurTestCode = 0;
    dm->choice.CurProgCode = 0;
    dm->choice.CurPersCode = 0;
    // A composer still kept from a template start is not the free one.
    if (fmLessons && fmLessons->opening() != TfmLessons::Opening::Free)
        delete fmLessons.data();
    if (!fmLessons)
        fmLessons = new TfmLessons(*dm, dm->choice, this);
    fmLessons->showModal();
}

// As the free test: the protocol base is checked first, so no test runs whose protocol cannot be
// written.
void TfmMain::nDataTestingTemplClick()
{
    if (!needBase(DbKind::BTZ) || !needBase(DbKind::Prot))
        return;
    if (!fmTaskList)
        fmTaskList = new TfmTaskList(*dm, dm->choice, this);
    fmTaskList->showModal();
}

void TfmMain::nDataTestingSetTicketClick()
{
    dm->choice.CurTestCode = 0;
    dm->choice.CurPersCode = 0;
    if (!needBase(DbKind::BTZ) || !needBase(DbKind::Prot))
        return;
    if (!fmQCardSet)
        fmQCardSet = new TfmQCardSet(*dm, dm->choice, this);
    fmQCardSet->showModal();
}

void TfmMain::nDataTestingProtocolClick()
{
    if (!needBase(DbKind::BTZ) || !needBase(DbKind::Prot))
        return;
    if (!fmProtList)
        fmProtList = new TfmProtList(*dm, dm->choice, this, true);
    fmProtList->showModal();
}

void TfmMain::nDataTestingReglamClick()
{
    if (!needBase(DbKind::BTZ))
        return;
    listFor(fmTestTypeList, ListMode::Edit, *dm, dm->choice, this);
    dm->choice.CurTestCode = 0;
    fmTestTypeList->showModal();
}

void TfmMain::nStudentClick()
{
    // Datasets of this layer do not connect their base themselves: the staff base is checked here.
    if (!needBase(DbKind::BTZ) || !needBase(DbKind::Person))
        return;
    listFor(fmPersList, ListMode::Edit, *dm, dm->choice, this)->showModal();
}
