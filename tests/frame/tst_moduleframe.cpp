// The four programs' main windows side by side: what each lists in its menus, which bases it has
// and which help document it opens. The suite is built once per program (its Main and dmMain
// cannot share one executable); each build runs the rows of its own program.
#include "DialogDriver.h"
#include "LegacyCountScript.h"
#include "MenuText.h"
#include "ReadBack.h"
#include "TempBase.h"

#if defined(FRAME_CONTENT)
#include "content/Main.h"
#include "content/dmMain.h"
#elif defined(FRAME_TESTING)
#include "testing/Main.h"
#include "testing/dmMain.h"
#elif defined(FRAME_LEARNING)
#include "learning/Main.h"
#include "learning/dmMain.h"
#elif defined(FRAME_DBADMIN)
#include "dbadmin/Main.h"
#include "dbadmin/dmMain.h"
#endif

#include "app/Application.h"
#include "common/compose/LegacyCountTable.h"
#include "common/frame/SharedState.h"
#include "fb/Database.h"
#include "fb/ScriptRunner.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

using testsupport::DialogDriver;

namespace {

// The desktop's document opener, as QDesktopServices hands it a URL.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

struct Program {
    const char *name;
    const char *title;
    QStringList menu;       // the menu bar as testsupport::describeMenuBar writes it
    QStringList bases;      // objectName of the base of kind 1, 2, 3; empty: the program has none
    const char *helpPdf;    // "Справка по модулю"
    const char *helpName;   // the program as its help document names it
    bool dropsLegacyCounts; // connecting a test-task base drops the count table it still has
};

const QStringList ContentFunctions = {
    "nFunctionModul Функции модуля",
    "  nBTZ База тестовых заданий",
    "    nBTZDocument Документы",
    "    nBTZTema Темы",
    "    nBTZTest Тестовые задания",
    "  nProg Программы обучения",
    "    nTrainingProg Программы обучения",
    "    nTrainingProgCopyTaskSet Копирование наборов заданий между программами",
    "    nTrainingProgEnableProgTask Подключение/отключение программ для задания",
    "    nTrainingProgPrint Печать...",
    "  nDataTesting Данные для тестирования",
    "    nDataTestingReglam Регламенты тестирования",
    "    nDataTestingTempl Шаблоны тестов",
    "    nDataTestingSetTicket Комплекты билетов",
    "    nDataTestingProtocol Протоколы тестирования",
    "  nStudentMain  Обучаемые",
    "    nStudent Обучаемые",
    "    nStudentDepart Подразделения",
    "    nStudentPost Должности",
};

const QStringList TestingFunctions = {
    "nFunctionModul Фукции модуля",
    "  nDataTesting Тестирование",
    "    nDataTestingFree Свободный формат теста",
    "    nDataTestingTempl Шаблоны тестов",
    "    nDataTestingSetTicket Комплекты билетов",
    "    nDataTestingProtocol Протоколы тестирования",
    "  nSprav Справочники",
    "    nDataTestingReglam Регламенты тестирования",
    "    nStudent Обучаемые",
};

const QStringList LearningFunctions = {
    "nFunctionModul Функции модуля",
    "  nStudyProg Обучение по программам",
    "  nStudyBil Обучение по билетам",
    "  nStudyLib Библиотека",
};

const QStringList AdminFunctions = {
    "nFunctionModul Функции модуля",
    "  nFullUpdateBTZ Обновление базы ТЗ",
    "    nnPrepareUpdateBTZ Подготовить обновление",
    "    nnAcceptUpdateBTZ Принять обновление",
    "  nPartUpdateBTZ Частичные копии базы ТЗ",
    "    nnPartialCopyBTZTema Фильтр по темам",
    "    nnPartialCopyBTZDoc Фильтр по документам",
    "    nnPartialCopyBTZProg Фильтр по программам",
    "  nCopyDB Копии БД",
    "    nnCopyDBBTZ База тестовых заданий",
    "    nnCopyDBPers База сотрудников",
    "    nnCopyDBProt База протоколов",
    "  nNewDB Пустые БД",
    "    nnNewDBBTZ База тестовых заданий",
    "    nnNewDBPers База сотрудников",
    "    nnNewDBProt База протоколов",
};

const QStringList File = {"nFile Файл", "  nExit Выход [F10]"};
const QStringList ThreeBases = {"nSet Настройки", "  nSetDBBTZ БД тестовых заданий", "  nSetDBPers БД сотрудников",
                                "  nSetDBProt БД протоколов"};
const QStringList Library = {"  nSetLib Библиотека"};
const QStringList View = {"nShow Вид", "  nSetDefaultParam Восстановить по умолчанию"};
const QStringList FontMenu = {"  nSetFont Размер шрифта (hidden)", "    nSystemFont Системный",
                              "    nPlus2Font +2 пункта", "    nPlus4Font +4 пункта"};
const QStringList Help = {"nQuestion ?", "  nDocCommon Общее описание", "  nDocHowToUse Справка по модулю [F1]"};
const QStringList SeparatedAbout = {"  -", "  nAbout О программе"};
const QStringList About = {"  nAbout О программе"};
const QStringList AllBases = {"DB_BTZ", "DB_Person", "DB_Prot"};

const Program Programs[] = {
    {"content", "ВЕЛТ - Модуль управления контентом",
     File + ContentFunctions + ThreeBases + Library + View + Help + SeparatedAbout, AllBases, "VELT_K.pdf",
     "Модуль управления контентом", true},
    {"testing", "ВЕЛТ - Модуль тестирования",
     File + TestingFunctions + ThreeBases + Library + View + FontMenu + Help + SeparatedAbout, AllBases, "VELT_OT.pdf",
     "Модуль тестирования", false},
    {"learning",
     "ВЕЛТ - Модуль обучения",
     File + LearningFunctions + QStringList{"nSet Настройки", "  nSetDBBTZ БД тестовых заданий"} + Library + View
         + FontMenu + Help + About,
     {"DB_BTZ", "", ""},
     "VELT_OT.pdf",
     "Модуль обучения",
     false},
    {"dbadmin", "ВЕЛТ-Администрирование ",
     File + AdminFunctions + ThreeBases
         + QStringList{"  nSetVELT Создание пользователя VELT", "  nSetSYSDBA Изменение пароля для SYSDBA"} + Help
         + About,
     AllBases, "VELT_A.pdf", "Модуль администрирования БД", true},
};

} // namespace

class TestModuleFrame : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;

    // The data module and the main window as the program's start creates them.
    static void start(int index)
    {
        app::setTitle(QString::fromUtf8(Programs[index].title));
        dm = new Tdm;
        fmMain = new TfmMain;
    }

    // The rows of the program this suite is built for.
    static void programRows()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(Programs)); ++i) {
            if (QLatin1String(Programs[i].name) == QLatin1String(FRAME_PROGRAM))
                QTest::newRow(Programs[i].name) << i;
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }

    void cleanup()
    {
        if (fmMain)
            fmMain->close();
        delete fmMain.data();
        delete dm.data();
    }

    void menus_data() { programRows(); }
    void menus()
    {
        QFETCH(int, index);
        start(index);
        QCOMPARE(fmMain->windowTitle(), QString::fromUtf8(Programs[index].title));
        QCOMPARE(testsupport::describeMenuBar(fmMain->MainMenu), Programs[index].menu);
    }

    void bases_data() { programRows(); }
    void bases()
    {
        QFETCH(int, index);
        start(index);
        const DbKind kinds[] = {DbKind::BTZ, DbKind::Person, DbKind::Prot};
        for (int k = 0; k < 3; ++k) {
            fb::Database *db = fmMain->databaseOf(kinds[k]);
            QCOMPARE(db ? db->objectName() : QString(), Programs[index].bases.at(k));
        }
        // A kind the program has no base of connects nothing and says nothing.
        DialogDriver driver;
        for (int k = 0; k < 3; ++k) {
            if (Programs[index].bases.at(k).isEmpty())
                QVERIFY(!fmMain->ConnectDB(kinds[k]));
        }
        QCOMPARE(driver.count(), 0);
    }

    // The programs that edit the test-task base drop the count table a base made by an earlier
    // script still has; the testing and learning programs only read and leave it.
    void legacyCounts_data() { programRows(); }
    void legacyCounts()
    {
        QFETCH(int, index);
        start(index);
        testsupport::TempBase base(DbKind::BTZ);
        {
            auto c = base.connect();
            fb::ScriptRunner(&c->db, &c->tr).run(QString::fromUtf8(LegacyCountScript));
        }
        fb::Database *db = fmMain->databaseOf(DbKind::BTZ);
        db->setConnectionString(base.path());
        DialogDriver driver;
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        QCOMPARE(driver.count(), 0);
        db->disconnect();
        auto c = base.connect();
        QCOMPARE(LegacyCountTable::isIn(&c->tr), !Programs[index].dropsLegacyCounts);
    }

    // The documents built beside the programs, handed to the desktop's opener: "Общее описание"
    // names every program, the module help (also F1) the program it is opened from.
    void help_data() { programRows(); }
    void help()
    {
        QFETCH(int, index);
        start(index);
        OpenedUrls opener;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
        struct Unset {
            ~Unset() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
        } unset;
        fmMain->show();
        QVERIFY(QTest::qWaitForWindowActive(fmMain));
        DialogDriver driver;
        fmMain->findChild<QAction *>(QStringLiteral("nDocCommon"))->trigger();
        QTest::keyClick(fmMain, Qt::Key_F1);
        QCOMPARE(driver.count(), 0);
        const QString common = moduleState.ExePath + QStringLiteral("VELT_C.pdf");
        const QString module = moduleState.ExePath + QString::fromLatin1(Programs[index].helpPdf);
        QCOMPARE(opener.urls, (QList<QUrl>{QUrl::fromLocalFile(common), QUrl::fromLocalFile(module)}));

        QStringList names;
        for (const Program &p : Programs)
            names << QString::fromUtf8(p.helpName);
        const struct {
            QString file;
            QStringList names;
        } docs[] = {{common, names}, {module, {QString::fromUtf8(Programs[index].helpName)}}};
        for (const auto &doc : docs) {
            QFile file(doc.file);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(doc.file));
            QVERIFY(file.read(5) == "%PDF-");
            const QString text = readback::pdfText(doc.file).simplified();
            for (const QString &name : doc.names)
                QVERIFY2(text.contains(name), qPrintable(doc.file + QStringLiteral(": ") + name));
        }
    }
};

QTEST_MAIN(TestModuleFrame)
#include "tst_moduleframe.moc"
