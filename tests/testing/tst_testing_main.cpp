// The testing program's main window on real bases: its menu, the INI file's PersEdit, the
// connection routine and the gates of the menu commands, the default-look command and closing.
#include "TestingFixture.h"

#include "MenuText.h"

#include "ReadOnlyFolder.h"
#include "TestChoiceBuilder.h"
#include "common/connect/SetDB_BTZConnect.h"
#include "common/protocols/ProtList.h"
#include "fb/Database.h"
#include "fb/Transaction.h"
#include "testing/TestTypeList.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTest>

using namespace testingtest;
using testsupport::DialogDriver;
using testsupport::TempBase;
using testsupport::TestChoiceBuilder;

// Each test starts the program through the fixture, triggers the main window's actions and checks
// messages, windows, connections and the shared state in dm and moduleState. A DialogDriver is
// created before the action that may open something, since it has to answer modal windows while
// the action is still running. The bases are shared by all tests, so a test that alters one has to
// put it back; cleanup() only stops the program.
class TestTestingMain : public QObject {
    Q_OBJECT

private:
    // Kept for the whole class: it owns the bases, writes the INI lines passed to start() and
    // names the settings file that some tests write before or after starting.
    TestingFixture m_fx;

private slots:
    void initTestCase() { QVERIFY(m_fx.setUp()); }
    void cleanup() { m_fx.stop(); }

    // Checks the window just after the start, before any command has run.
    void window()
    {
        m_fx.start();
        QCOMPARE(fmMain->windowTitle(), QStringLiteral("ВЕЛТ - Модуль тестирования"));
        QCOMPARE(fmMain->minimumSize(), QSize(800, 600));
        QCOMPARE(fmMain->size(), QSize(800, 600));
        QCOMPARE(fmMain->lbTitle->text(),
                 QStringLiteral("Программный комплекс для автоматизированного обучения\n"
                                "и проверки знаний персонала \"ВЕЛТ-Ортива RZ\"\nМодуль тестирования"));
        QCOMPARE(fmMain->lbTitle->height(), 105);
        QCOMPARE(fmMain->lbTitle->font().family(), QStringLiteral("Times New Roman"));
        QCOMPARE(fmMain->lbTitle->font().pixelSize(), 24);
        QVERIFY(fmMain->lbTitle->font().bold());

        // The menu is flattened into lines of object name, caption and shortcut, indented by two
        // spaces per level, with "-" for a separator. One comparison thus covers names, order,
        // nesting, shortcuts and hidden items.
        const QStringList menu = testsupport::describeMenuBar(fmMain->MainMenu);
        const QStringList expected = QStringList{
            "nFile Файл",
            "  nExit Выход [F10]",
            "nFunctionModul Фукции модуля",
            "  nDataTesting Тестирование",
            "    nDataTestingFree Свободный формат теста",
            "    nDataTestingTempl Шаблоны тестов",
            "    nDataTestingSetTicket Комплекты билетов",
            "    nDataTestingProtocol Протоколы тестирования",
            "  nSprav Справочники",
            "    nDataTestingReglam Регламенты тестирования",
            "    nStudent Обучаемые",
            "nSet Настройки",
            "  nSetDBBTZ БД тестовых заданий",
            "  nSetDBPers БД сотрудников",
            "  nSetDBProt БД протоколов",
            "  nSetLib Библиотека",
            "nShow Вид",
            "  nSetDefaultParam Восстановить по умолчанию",
            "  nSetFont Размер шрифта (hidden)",
            "    nSystemFont Системный",
            "    nPlus2Font +2 пункта",
            "    nPlus4Font +4 пункта",
            "nQuestion ?",
            "  nDocCommon Общее описание",
            "  nDocHowToUse Справка по модулю [F1]",
            "  -",
            "  nAbout О программе",
        };
        QCOMPARE(menu, expected);
        QVERIFY(fmMain->nSystemFont->isChecked());
        // Starting connects to nothing; a base is opened only when a command or a test asks for
        // it.
        QVERIFY(!dm->DB_BTZ->isConnected() && !dm->DB_Person->isConnected() && !dm->DB_Prot->isConnected());
    }

    // Besides 0 and 1, any nonzero number such as -3 counts as true, and the words true and false
    // are accepted. A missing line means not allowed and is no error, while any other word is
    // reported.
    void persEdit_data()
    {
        QTest::addColumn<QString>("line"); // the PersEdit line of [DB_Pers]; empty: none
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("error"); // text of the default error box, empty: none

        QTest::newRow("0") << "PersEdit=0" << false << QString();
        QTest::newRow("1") << "PersEdit=1" << true << QString();
        QTest::newRow("-3") << "PersEdit=-3" << true << QString();
        QTest::newRow("True") << "PersEdit=True" << true << QString();
        QTest::newRow("false") << "PersEdit=false" << false << QString();
        QTest::newRow("missing") << QString() << false << QString();
        QTest::newRow("yes") << "PersEdit=yes" << false << "\"yes\" не является логическим значением";
        QTest::newRow("abc") << "PersEdit=abc" << false << "\"abc\" не является логическим значением";
    }

    // A value that is no Boolean text is reported, allows nothing and ends the reading there: the
    // catalogue and the menu font are then not read.
    void persEdit()
    {
        QFETCH(QString, line);
        QFETCH(bool, allowed);
        QFETCH(QString, error);
        // Both values are set to something the INI and settings files of this test do not contain.
        // Afterwards an empty catalogue or a -1 proves that the reading stopped before reaching
        // them.
        moduleState.LibraryKatalog.clear();
        moduleState.MenuFontSize = -1;
        {
            // The inner block closes the file, so its content is on disk before the program reads
            // it. Size 2 corresponds to the "+4 пункта" item checked below.
            QFile f(m_fx.settingsFile());
            QDir().mkpath(QFileInfo(f).path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[fmMain]\nMenuFontSize=2\n");
        }
        // Created before the start because the error box appears while the program is still
        // starting.
        DialogDriver driver;
        // The catalogue is placed after the PersEdit line, so one call supplies both. An empty
        // line leaves the PersEdit key out altogether.
        m_fx.start(line + QStringLiteral("\n[Library]\nKatalog=/lib/Книги/k.htm"));
        QCOMPARE(dm->PersEditAllowed, allowed);
        const bool read = error.isEmpty();
        QCOMPARE(moduleState.LibraryKatalog, read ? QStringLiteral("/lib/Книги/k.htm") : QString());
        // The folder is the catalogue's path up to and including its last slash:
        // "/lib/Книги/k.htm" gives "/lib/Книги/".
        QCOMPARE(moduleState.LibraryDir, read ? QStringLiteral("/lib/Книги/") : QString());
        QCOMPARE(fmMain->nPlus4Font->isChecked(), read);
        QCOMPARE(fmMain->nSystemFont->isChecked(), !read);
        // After a reported error the font size is still the -1 set above, and the menu shows the
        // system font.
        QCOMPARE(moduleState.MenuFontSize, read ? 2 : -1);
        if (error.isEmpty()) {
            QCOMPARE(driver.count(), 0);
        } else {
            QCOMPARE(driver.count(), 1);
            QCOMPARE(driver.last().text, error);
            QCOMPARE(driver.last().caption, TestingFixture::title());
            QCOMPARE(driver.last().icon, QMessageBox::Critical);
        }
    }

    // "kind" is cast to DbKind, where 1 is the test-task base and 3 the protocol base. "base"
    // selects the file that this connection is pointed at, so a kind can be tried on a missing or
    // broken file. The message texts are compared in full, including trailing spaces and line
    // breaks.
    void connectDb_data()
    {
        QTest::addColumn<QString>("base");   // btz, prot, person, missing, junk, norights
        QTest::addColumn<QString>("script"); // run on the base first, undone afterwards
        QTest::addColumn<QString>("undo");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text"); // empty: connects without a message

        const QString none;
        QTest::newRow("test-task base") << "btz" << none << none << 1 << none;
        // Version and type are both wrong here, yet just the version is reported, so the version
        // check has to come first and end the routine.
        QTest::newRow("version 3.0.1.2, type row not read")
            << "btz"
            << "update Sys set Content = '3.0.1.2' where Param = 'VersionDB';\n"
               "update Sys set Content = 'Prot' where Param = 'DBType';\ncommit;"
            << "update Sys set Content = '3.0.1.3' where Param = 'VersionDB';\n"
               "update Sys set Content = 'BTZ' where Param = 'DBType';\ncommit;"
            << 1 << "Версия базы данных тестовых заданий = 3.0.1.2\nТребуется база данных версии 3.0.1.3";
        // Text in place of a number would break a conversion; connecting without a message shows
        // that the value is left alone.
        QTest::newRow("a CurLevel that is no number is not read")
            << "btz"
            << "update Sys set Content = 'x' where Param = 'CurLevel';\ncommit;"
            << "update Sys set Content = '1' where Param = 'CurLevel';\ncommit;" << 1 << none;
        // Here the version is right and only the type differs, so the routine gets as far as the
        // type check. The expected text ends in a space.
        QTest::newRow("protocol base whose DBType is BTZ")
            << "prot"
            << "update Sys set Content = 'BTZ' where Param = 'DBType';\ncommit;"
            << "update Sys set Content = 'Prot' where Param = 'DBType';\ncommit;" << 3
            << "Попытка подключить БД тестовых заданий.\nТребуется БД протоколов ";
        QTest::newRow("missing file")
            << "missing" << none << none << 2
            << "Ошибка подключения к файлу базы данных.\nВозможно, выбранный файл не является "
               "базой данных ВЕЛТ.\nКод ошибки: 335544344\n";
        QTest::newRow("a file that is no base")
            << "junk" << none << none << 3
            << "Ошибка подключения к файлу базы данных.\nВозможно, выбранный файл не "
               "является базой данных ВЕЛТ.\nКод ошибки: 335544323\n";
        // Has a second line of its own and, unlike the two file errors above, no line break at the
        // end.
        QTest::newRow("no privilege") << "norights" << none << none << 1
                                      << "Ошибка подключения к файлу базы данных.\nНе хватает прав для доступа к базе "
                                         "данных ВЕЛТ.\nКод ошибки: 335544352";
    }

    // Prepares a file according to "base", points the program's connection at it and calls
    // ConnectDB(). A connection must result exactly when no message is expected.
    void connectDb()
    {
        QFETCH(QString, base);
        QFETCH(QString, script);
        QFETCH(QString, undo);
        QFETCH(int, kind);
        QFETCH(QString, text);
        m_fx.start();
        const DbKind k = DbKind(kind);
        QTemporaryDir dir;
        // Holds the separate base of the "norights" case until the test ends, so the file behind
        // its path stays available during the connection.
        std::unique_ptr<TempBase> own;
        QString path = m_fx.base(k).path();
        if (base == QLatin1String("prot") || base == QLatin1String("btz")) {
            path = m_fx.base(base == QLatin1String("prot") ? DbKind::Prot : DbKind::BTZ).path();
            if (!script.isEmpty())
                m_fx.run(base == QLatin1String("prot") ? DbKind::Prot : DbKind::BTZ, script);
        } else if (base == QLatin1String("missing")) {
            path = dir.filePath(QStringLiteral("none.fdb"));
        } else if (base == QLatin1String("junk")) {
            path = dir.filePath(QStringLiteral("junk.fdb"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray bytes(65536, '\0');
            // The fixed seed gives the same junk bytes in every run, so the reported error code
            // does not vary.
            QRandomGenerator rnd(3);
            for (char &b : bytes)
                b = char(rnd.bounded(256));
            f.write(bytes);
        } else if (base == QLatin1String("norights")) {
            // The right is revoked in a base made for this case, so the shared test-task base
            // keeps its privileges and needs no undo script.
            own = std::make_unique<TempBase>(DbKind::BTZ, 1, QStringLiteral("SYSDBA"));
            auto c = own->connect(QStringLiteral("SYSDBA"));
            fb::Query(&c->tr, QStringLiteral("revoke select on Sys from VELT")).execute();
            // Without the commit the program's connection would not see the revoke and would still
            // be allowed to read Sys.
            c->tr.commit();
            path = own->path();
        }
        fb::Database *db = fmMain->databaseOf(k);
        // Set after start(), so it replaces the path that the connection was given there.
        db->setConnectionString(path);
        // A marker: the base stores '1' or 'x' as its level, so a 7 that is still there afterwards
        // shows that the level was not taken over.
        moduleState.CurLevel = 7;

        DialogDriver driver;
        const bool ok = fmMain->ConnectDB(k);
        // Undone before the first comparison, because a failing QCOMPARE leaves the function at
        // once and the shared base would stay altered for the following data rows.
        if (!undo.isEmpty())
            m_fx.run(base == QLatin1String("prot") ? DbKind::Prot : DbKind::BTZ, undo);
        QCOMPARE(ok, text.isEmpty());
        QCOMPARE(db->isConnected(), ok);
        QCOMPARE(moduleState.CurLevel, 7); // this program reads no level
        // The wait cursor has to be taken back after failures as well as successes.
        QVERIFY(!QApplication::overrideCursor());
        if (text.isEmpty()) {
            QCOMPARE(driver.count(), 0);
        } else {
            QCOMPARE(driver.count(), 1);
            QCOMPARE(driver.last().text, text);
            QCOMPARE(driver.last().caption, QStringLiteral("Внимание!"));
            QCOMPARE(driver.last().icon, QMessageBox::Information);
        }
        // Disconnected while dir and own still exist, since leaving the function destroys both.
        db->disconnect();
    }

    // A protocol written but not yet committed stays in IBTransaction4 while the other bases are
    // checked.
    void protocolTransactionSurvives()
    {
        m_fx.start();
        QVERIFY(fmMain->ConnectDB(DbKind::Prot));
        // Left uncommitted on purpose: the row exists only inside IBTransaction4 while the other
        // two bases are being connected.
        fb::Query(dm->IBTransaction4, QStringLiteral("insert into Sys (Param, Content) values ('Written', 'x')"))
            .execute();
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        QVERIFY(fmMain->ConnectDB(DbKind::Person));
        QVERIFY(dm->IBTransaction4->isActive());
        // Counted through the same transaction, the only one that can see the uncommitted row.
        // isActive() alone would also accept a transaction that had been rolled back and started
        // again; the count of 1 would not.
        fb::Query q(dm->IBTransaction4, QStringLiteral("select count(*) as n from Sys where Param = 'Written'"));
        q.execute();
        QVERIFY(q.next());
        QCOMPARE(q.toInt(QStringLiteral("n")), 1);
        // The query is closed before the rollback ends the transaction it reads in, and the
        // rollback keeps the row out of the shared protocol base.
        q.close();
        dm->IBTransaction4->rollback();
    }

    // The test-task dialog of this program names no access level.
    void testTaskDialog()
    {
        m_fx.start();
        DialogDriver driver;
        QString shown;
        driver.handleNext([&](QWidget *w) {
            auto *d = qobject_cast<TfmSetDB_BTZConnect *>(w);
            if (!d) {
                w->close();
                return;
            }
            d->DBConnString->setText(m_fx.base(DbKind::BTZ).path());
            // A second driver is needed because the test button opens its message while this
            // dialog is still open and its handler is still running. The text is taken from the
            // inner driver before the dialog closes.
            DialogDriver inner;
            QTest::mouseClick(d->btnTest, Qt::LeftButton);
            shown = inner.last().text;
            d->close();
        });
        fmMain->nSetDBBTZ->trigger();
        QCOMPARE(shown, QStringLiteral("База данных подключена."));
        // The connection made by the test button outlives the dialog.
        QVERIFY(dm->DB_BTZ->isConnected());
    }

    // One data row per command and unreachable base. "messages" and "opens" exclude each other: a
    // command either reports a base and stops, or shows its window.
    void gates_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("unreachable"); // the base given a missing file: btz, prot
        QTest::addColumn<int>("messages");
        QTest::addColumn<bool>("reset");    // CurTestCode and CurPersCode are 0 afterwards
        QTest::addColumn<QString>("opens"); // the window shown past the gate, closed by the driver
        // No reset here, although the plain "free test" row expects one: this command clears the
        // choice only after its gate has been passed.
        QTest::newRow("free test, protocol base unreachable") << "nDataTestingFree"
                                                              << "prot" << 1 << false << QString();
        QTest::newRow("free test") << "nDataTestingFree" << QString() << 0 << true << "TfmLessons";
        // The reset is expected despite the failure, so this command clears the choice before its
        // gate; the template command below does not clear it at all.
        QTest::newRow("ticket sets, test-task base unreachable") << "nDataTestingSetTicket"
                                                                 << "btz" << 1 << true << QString();
        QTest::newRow("templates, test-task base unreachable") << "nDataTestingTempl"
                                                               << "btz" << 1 << false << QString();
        QTest::newRow("ticket sets, protocol base unreachable") << "nDataTestingSetTicket"
                                                                << "prot" << 1 << true << QString();
        QTest::newRow("templates, protocol base unreachable") << "nDataTestingTempl"
                                                              << "prot" << 1 << false << QString();
        QTest::newRow("ticket sets") << "nDataTestingSetTicket" << QString() << 0 << true << "TfmQCardSet";
        QTest::newRow("templates") << "nDataTestingTempl" << QString() << 0 << false << "TfmTaskList";
        QTest::newRow("protocols, test-task base unreachable") << "nDataTestingProtocol"
                                                               << "btz" << 1 << false << QString();
        QTest::newRow("protocols, protocol base unreachable") << "nDataTestingProtocol"
                                                              << "prot" << 1 << false << QString();
        QTest::newRow("staff, test-task base unreachable") << "nStudent"
                                                           << "btz" << 1 << false << QString();
    }

    // A command stops at a base that does not connect, after its message; the choice state is
    // reset only where the command resets it before its gate.
    void gates()
    {
        QFETCH(QString, action);
        QFETCH(QString, unreachable);
        QFETCH(int, messages);
        QFETCH(bool, reset);
        QFETCH(QString, opens);
        m_fx.start();
        QTemporaryDir dir;
        // A path in a fresh temporary folder is certain to have no file, so connecting fails. The
        // other bases keep the paths given by the fixture.
        if (unreachable == QLatin1String("prot"))
            dm->DB_Prot->setConnectionString(dir.filePath(QStringLiteral("none.fdb")));
        else if (unreachable == QLatin1String("btz"))
            dm->DB_BTZ->setConnectionString(dir.filePath(QStringLiteral("none.fdb")));
        // Three different nonzero codes, so a reset to 0 can be told from a value left alone, and
        // one field from another.
        dm->choice = TestChoiceBuilder().regulation(5).person(6).program(7, 0);
        DialogDriver driver;
        fmMain->findChild<QAction *>(action)->trigger();
        // One window or message is expected either way: the open gate gives 0 + 1 and the failing
        // one 1 + 0. The class name or the text below tells which of the two it was.
        QCOMPARE(driver.count(), messages + (opens.isEmpty() ? 0 : 1));
        if (!opens.isEmpty())
            QCOMPARE(driver.last().className, opens);
        else if (messages)
            QVERIFY(driver.last().text.startsWith(QStringLiteral("Ошибка подключения к файлу базы данных.")));
        QCOMPARE(dm->choice.CurTestCode, reset ? 0 : 5);
        QCOMPARE(dm->choice.CurPersCode, reset ? 0 : 6);
        // The program code is cleared just by the free test; the ticket sets reset the other two
        // codes and leave this one at 7.
        QCOMPARE(dm->choice.CurProgCode, reset && action == QLatin1String("nDataTestingFree") ? 0 : 7);
        // With an unreachable protocol base the test-task base is still connected, so it is tried
        // first and the protocol base second.
        QCOMPARE(dm->DB_BTZ->isConnected(), unreachable != QLatin1String("btz"));
    }

    // The protocol list opens view-only: no row marks, nothing to delete.
    void protocolsFromTheMenu()
    {
        m_fx.start();
        DialogDriver driver;
        // Each flag starts at the opposite of what is expected, so the test fails if the window
        // was not a protocol list.
        bool viewOnly = false, marks = true, readOnly = false;
        driver.handleNext([&](QWidget *w) {
            if (auto *list = qobject_cast<TfmProtList *>(w)) {
                viewOnly = list->isViewOnly();
                marks = list->ehProt->rowMarksEnabled();
                readOnly = list->ehProt->isReadOnly();
            }
            w->close();
        });
        fmMain->nDataTestingProtocol->trigger();
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().objectName, QStringLiteral("fmProtList"));
        QVERIFY(viewOnly && !marks && readOnly);
        // The closed window's deletion is deferred, so it is carried out here before the pointer
        // is checked for null.
        flushDeletes();
        QVERIFY(fmProtList.isNull());
    }

    // A chooser not yet freed (its grid read-only, "Выбрать" shown) is not what the menu opens.
    void regulationsFromTheMenu_data()
    {
        QTest::addColumn<bool>("chooserLeft");
        QTest::newRow("none") << false;
        QTest::newRow("chooser left") << true;
    }

    // Opens the regulations from the menu, with or without a chooser still held by fmTestTypeList,
    // and checks that a list for editing appears in both cases.
    void regulationsFromTheMenu()
    {
        QFETCH(bool, chooserLeft);
        m_fx.start(QStringLiteral("PersEdit=1"));
        dm->choice = TestChoiceBuilder().regulation(3);
        if (chooserLeft) {
            // The base has to be connected before the chooser is built on it.
            QVERIFY(connectionHost->needBase(DbKind::BTZ));
            fmTestTypeList = new TfmTestTypeList(*dm, dm->choice, fmMain, ListMode::Choose);
        }
        DialogDriver driver;
        bool selectHidden = false, editable = false;
        // Neither the 3 set before nor the 0 expected later, so it also reveals a handler that did
        // not reach the list.
        int code = -5;
        driver.handleNext([&](QWidget *w) {
            auto *list = qobject_cast<TfmTestTypeList *>(w);
            if (list) {
                selectHidden = list->bSelect->isHidden();
                editable = !list->ehTestType->isReadOnly();
                // Taken while the list is open: the command must have cleared the earlier 3 by the
                // time the window is shown.
                code = dm->choice.CurTestCode;
            }
            w->close();
        });
        fmMain->nDataTestingReglam->trigger();
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().objectName, QStringLiteral("fmTestTypeList"));
        QVERIFY(selectHidden);
        QVERIFY(editable);
        QCOMPARE(code, 0);
        flushDeletes();
        QVERIFY(fmTestTypeList.isNull());
    }

    // The protocol list's grid as this program shows it.
    void protocolGridViewOnly()
    {
        DataGrid grid;
        // Row marks and multiple selection are switched on first, so the function has to turn them
        // off itself and cannot pass on the grid's defaults.
        grid.setRowMarksEnabled(true);
        grid.view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
        makeProtocolGridViewOnly(&grid);
        QVERIFY(grid.isReadOnly());
        QVERIFY(!grid.rowMarksEnabled());
        QCOMPARE(grid.view()->selectionMode(), QAbstractItemView::SingleSelection);
    }

    // The %1 in the failure text stands for the settings file's path, which is known only once the
    // fixture has been set up.
    void defaultLook_data()
    {
        QTest::addColumn<QString>("file"); // none, present, locked
        QTest::addColumn<QString>("text");
        QTest::newRow("no file") << "none" << QString();
        QTest::newRow("a file") << "present"
                                << "Установлен внешний вид по умолчанию.";
        QTest::newRow("undeletable") << "locked"
                                     << "Не удалось восстановить внешний вид.\nФайл %1 недоступен.";
    }

    // Chooses a larger menu font, prepares the settings file as the data row says and runs the
    // command that restores the default look. The font returns to the system one only if the file
    // could be deleted.
    void defaultLook()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        m_fx.start();
        fmMain->nPlus2Font->trigger();
        const QString path = m_fx.settingsFile();
        // Removed after the font change, so that each case begins without a file whether or not
        // the change wrote one.
        QFile::remove(path);
        if (file != QLatin1String("none")) {
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[fmMain]\nMenuFontSize=1\n");
        }
        std::unique_ptr<ReadOnlyFolder> lock;
        if (file == QLatin1String("locked")) {
            // The folder is locked rather than the file, because on Unix systems the right to
            // delete a file depends on its folder.
            lock = std::make_unique<ReadOnlyFolder>(QFileInfo(path).path());
            if (!lock->ok())
                QSKIP("the file system cannot make a folder read-only");
        }
        DialogDriver driver;
        fmMain->nSetDefaultParam->trigger();
        // The folder becomes writable again before the checks, so a failing one does not leave it
        // locked for longer.
        lock.reset();
        // Without a file the command does nothing: no message appears and the "+2 пункта" choice
        // stays.
        if (text.isEmpty()) {
            QCOMPARE(driver.count(), 0);
            QVERIFY(fmMain->nPlus2Font->isChecked());
            return;
        }
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().text, text.contains(QLatin1String("%1")) ? text.arg(path) : text);
        QCOMPARE(driver.last().caption, QStringLiteral("Внимание"));
        QCOMPARE(driver.last().icon, QMessageBox::Information);
        const bool deleted = file == QLatin1String("present");
        QCOMPARE(QFile::exists(path), !deleted);
        QCOMPARE(fmMain->nSystemFont->isChecked(), deleted);
        // Size 0 is the system font. Where the deletion failed, the 1 set by choosing "+2 пункта"
        // has to remain.
        QCOMPARE(moduleState.MenuFontSize, deleted ? 0 : 1);
    }

    // Closing the window must disconnect the three bases in a fixed order and remove the program's
    // temporary folder with everything in it.
    void closing()
    {
        m_fx.start();
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        QVERIFY(fmMain->ConnectDB(DbKind::Person));
        QVERIFY(fmMain->ConnectDB(DbKind::Prot));
        QStringList order;
        // db is captured by value because the loop variable moves on, while order is shared by
        // reference and collects the names as the signals arrive.
        for (fb::Database *db : {dm->DB_Prot, dm->DB_Person, dm->DB_BTZ})
            connect(db, &fb::Database::disconnected, fmMain, [&order, db] { order << db->objectName(); });
        const QString pict = moduleState.TempDir + QStringLiteral("Pict");
        // A nested folder and a file inside Pict mean that removing it has to be recursive;
        // deleting an empty folder would not be enough.
        QVERIFY(QDir().mkpath(pict + QStringLiteral("/inner")));
        QFile f(pict + QStringLiteral("/12_1pic.png"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // Copied before closing, so the last check does not depend on what moduleState holds
        // afterwards.
        const QString temp = moduleState.TempDir;
        fmMain->close();
        // The test-task base goes first and the protocol base last, the reverse of the order in
        // which the signals were connected above.
        QCOMPARE(order, (QStringList{"DB_BTZ", "DB_Person", "DB_Prot"}));
        QVERIFY(!QFileInfo::exists(pict));
        QVERIFY(!QFileInfo::exists(temp));
    }
};

// Supplies main() with the QApplication that the windows and menus need; the moc output has to
// follow because the test class is declared in this source file.
QTEST_MAIN(TestTestingMain)
#include "tst_testing_main.moc"
