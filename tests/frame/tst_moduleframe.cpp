// The four programs' main windows side by side: what each lists in its menus, which bases it has
// and which help document it opens. The suite is built once per program (its Main and dmMain
// cannot share one executable); each build runs the rows of its own program.
#include "DialogDriver.h"
#include "LegacyCountScript.h"
#include "MenuText.h"
#include "ReadBack.h"
#include "TempBase.h"
#include "TestSupport.h"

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
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStandardPaths>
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

// The pages of a help document as pdftoppm draws them: grey, at Dpi dots an inch.
constexpr int Dpi = 100;
constexpr double mm(double v)
{
    return v * Dpi / 25.4;
}

bool dark(const QImage &page, int x, int y)
{
    return qGray(page.pixel(x, y)) < 100;
}

// The box of everything drawn on a page above the bottom margin, where the page number stands.
QRect inkAbove(const QImage &page, int bottomLimit)
{
    QRect box;
    for (int y = 0; y < bottomLimit; ++y)
        for (int x = 0; x < page.width(); ++x)
            if (dark(page, x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// A table rule: a thin black line at least minLength long. Drawn thinner than a pixel, it may
// fall on two rows, which together hold most of its black; a screenshot's grey lines hold less.
bool hasRule(const QImage &page, int minLength)
{
    const auto black = [&page](int x, int y) { return 255 - qGray(page.pixel(x, y)); };
    for (int y = 3; y < page.height() - 4; ++y) {
        int run = 0;
        for (int x = 0; x < page.width(); ++x) {
            const bool line = black(x, y) + black(x, y + 1) >= 180 && black(x, y - 3) < 96 && black(x, y + 4) < 96;
            run = line ? run + 1 : 0;
            if (run >= minLength)
                return true;
        }
    }
    return false;
}

QList<QImage> renderPages(const QString &pdf, const QString &dir)
{
    QList<QImage> pages;
    // pdftoppm writes nothing to its output: the pages are its files.
    readback::run(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(Dpi), pdf,
                                               dir + QStringLiteral("/page")});
    const QStringList files = QDir(dir).entryList({QStringLiteral("page-*.pgm")}, QDir::Files, QDir::Name);
    for (const QString &f : files)
        pages << QImage(dir + QLatin1Char('/') + f);
    return pages;
}

// The page (from 1) each picture stands on, in the order of the document.
QList<int> picturePages(const QString &pdf)
{
    QList<int> pages;
    const QStringList lines = readback::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split('\n');
    for (const QString &line : lines.mid(2)) {
        const QStringList cells = line.simplified().split(QLatin1Char(' '));
        if (cells.size() > 2 && cells.at(2) == QLatin1String("image"))
            pages << cells.at(0).toInt();
    }
    return pages;
}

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
    // The module's help (and, from the content program, the general one) as a reader sees its
    // pages: the text within the page's margins (20 mm left, 15 mm at the other sides) and
    // starting at them, no page but the last left half empty, each picture on the page of the
    // paragraph before it, a table's rules drawn, and every path of the source copied whole from the
    // text.
    void helpPages_data()
    {
        QTest::addColumn<QString>("name");
        const QString program = QString::fromLatin1(FRAME_PROGRAM);
        for (int i = 0; i < int(std::size(Programs)); ++i)
            if (QLatin1String(Programs[i].name) == program)
                QTest::newRow(Programs[i].helpPdf) << QString::fromLatin1(Programs[i].helpPdf);
        if (program == QLatin1String("content"))
            QTest::newRow("VELT_C.pdf") << QStringLiteral("VELT_C.pdf");
    }
    void helpPages()
    {
        QFETCH(QString, name);
        for (const char *tool : {"pdftoppm", "pdfimages", "pdftotext"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
                if (testsupport::inCi())
                    QFAIL("poppler-utils is missing");
                QSKIP("poppler-utils is missing");
            }
        }
        const QString pdf = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
        QFile sourceFile(testsupport::sourceDir() + QStringLiteral("/doc/") + QFileInfo(name).completeBaseName()
                         + QStringLiteral(".md"));
        QVERIFY2(sourceFile.open(QIODevice::ReadOnly), qPrintable(sourceFile.fileName()));
        const QString source = QString::fromUtf8(sourceFile.readAll());
        QTemporaryDir dir;
        const QList<QImage> pages = renderPages(pdf, dir.path());
        QVERIFY2(!pages.isEmpty(), qPrintable(pdf));

        const int bottomLimit = int(pages.first().height() - mm(15));
        int left = INT_MAX, top = INT_MAX;
        bool ruled = false;
        for (int i = 0; i < pages.size(); ++i) {
            const QImage &page = pages.at(i);
            const QRect ink = inkAbove(page, bottomLimit);
            const QString where = QStringLiteral("%1 page %2: ink %3,%4 to %5,%6 px at %7 dpi")
                                      .arg(name)
                                      .arg(i + 1)
                                      .arg(ink.left())
                                      .arg(ink.top())
                                      .arg(ink.right())
                                      .arg(ink.bottom())
                                      .arg(Dpi);
            QVERIFY2(!ink.isEmpty(), qPrintable(where));
            left = qMin(left, ink.left());
            top = qMin(top, ink.top());
            QVERIFY2(ink.left() >= mm(19.5) && ink.top() >= mm(14.5), qPrintable(where));
            QVERIFY2(ink.right() <= page.width() - mm(14.5), qPrintable(where));
            if (i + 1 < pages.size())
                QVERIFY2(ink.bottom() >= mm(15) + (bottomLimit - mm(15)) / 2,
                         qPrintable(where + QStringLiteral(": half empty")));
            // The page number stands in the bottom margin.
            QVERIFY2(!inkAbove(page, page.height()).adjusted(0, 0, 0, -bottomLimit).isNull(), qPrintable(where));
            ruled = ruled || hasRule(page, int(mm(100)));
        }
        QVERIFY2(left <= mm(20.5),
                 qPrintable(QStringLiteral("text starts %1 mm from the left").arg(left * 25.4 / Dpi)));
        QVERIFY2(top <= mm(17.5), qPrintable(QStringLiteral("text starts %1 mm from the top").arg(top * 25.4 / Dpi)));
        if (source.contains(QStringLiteral("|---")))
            QVERIFY2(ruled, qPrintable(name + QStringLiteral(": no table rule")));

        // Each picture on the page of the last words of the paragraph it follows.
        const QStringList lines = source.split(QLatin1Char('\n'));
        QStringList before;
        for (int i = 0; i < lines.size(); ++i) {
            if (!lines.at(i).trimmed().startsWith(QStringLiteral("![")))
                continue;
            int j = i - 1;
            while (j > 0 && lines.at(j).trimmed().isEmpty())
                --j;
            QString last = lines.at(j);
            last.remove(QRegularExpression(QStringLiteral("[`*]")));
            before << last.simplified().section(QLatin1Char(' '), -2);
        }
        const QList<int> onPage = picturePages(pdf);
        QCOMPARE(onPage.size(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            const QString text = readback::run(QStringLiteral("pdftotext"),
                                               {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"),
                                                QString::number(onPage.at(i)), QStringLiteral("-l"),
                                                QString::number(onPage.at(i)), pdf, QStringLiteral("-")})
                                     .simplified();
            QVERIFY2(text.contains(before.at(i)), qPrintable(QStringLiteral("%1: picture %2 on page %3 without \"%4\"")
                                                                 .arg(name)
                                                                 .arg(i + 1)
                                                                 .arg(onPage.at(i))
                                                                 .arg(before.at(i))));
        }

        // A path is copied as it is written: never broken across lines.
        const QString text = readback::pdfText(pdf);
        // The code spans: every second piece between backticks.
        const QStringList pieces = source.split(QLatin1Char('`'));
        int paths = 0;
        for (int k = 1; k < pieces.size(); k += 2) {
            if (!pieces.at(k).contains(QLatin1Char('/')))
                continue;
            ++paths;
            QVERIFY2(text.contains(pieces.at(k)), qPrintable(name + QStringLiteral(": ") + pieces.at(k)));
        }
        QVERIFY(paths > 0 || name == QLatin1String("VELT_OT.pdf"));
    }
};

QTEST_MAIN(TestModuleFrame)
#include "tst_moduleframe.moc"
