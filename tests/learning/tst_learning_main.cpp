// The learning program's main window on a real base: its menu, the menu font setting, the
// default-look, help and library commands, the connection routine with its messages, the
// connection dialog and closing.
#include "LearningFixture.h"

#include "MenuText.h"

#include "common/connect/SetDB_BTZConnect.h"
#include "fb/Database.h"
#include "learning/ProgList.h"
#include "learning/QCardSetSel.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace learningtest;
using testsupport::DialogDriver;

// Starts the learning program's data module and main window anew for each case and drives them
// through menu actions, with a DialogDriver answering the dialogs that appear. A case first
// prepares what start-up reads, such as the settings file or the Sys table, then calls start and
// checks the window, the messages and the connection. cleanup stops the program and removes its
// files after each row. The base itself is shared by all cases, so one that changes it has to put
// it back.
class TestLearningMain : public QObject {
    Q_OBJECT

private:
    LearningFixture m_fx;

    // Replaces the whole settings file. Its folder is created first, as it may not exist before
    // the program has saved anything.
    void writeSettings(const QByteArray &text)
    {
        QFile f(m_fx.settingsFile());
        QDir().mkpath(QFileInfo(f).path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private slots:
    void initTestCase() { QVERIFY(m_fx.setUp()); }
    // Also runs after a failed case, so the next one does not find a window or settings left over.
    void cleanup() { m_fx.stop(); }

    void window()
    {
        m_fx.start();
        QCOMPARE(fmMain->windowTitle(), QStringLiteral("ВЕЛТ - Модуль обучения"));
        QCOMPARE(fmMain->minimumSize(), QSize(800, 600));
        QCOMPARE(fmMain->lbTitle->text(),
                 QStringLiteral("Программный комплекс для автоматизированного обучения\n"
                                "и проверки знаний персонала \"ВЕЛТ-Ортива RZ\"\nМодуль обучения"));
        QCOMPARE(fmMain->lbTitle->font().family(), QStringLiteral("Times New Roman"));
        QVERIFY(fmMain->lbTitle->font().bold());
        // One string per entry: two spaces for each level, the object name, the text, then the
        // shortcut in brackets or a mark for a hidden entry. A change of order or nesting fails
        // too.
        const QStringList expected = {
            "nFile Файл",
            "  nExit Выход [F10]",
            "nFunctionModul Функции модуля",
            "  nStudyProg Обучение по программам",
            "  nStudyBil Обучение по билетам",
            "  nStudyLib Библиотека",
            "nSet Настройки",
            "  nSetDBBTZ БД тестовых заданий",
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
            "  nAbout О программе",
        };
        QCOMPARE(testsupport::describeMenuBar(fmMain->MainMenu), expected);
        QVERIFY(fmMain->nSystemFont->isChecked());
        // Start-up alone does not connect to the base, although the INI file names it.
        QVERIFY(!dm->DB_BTZ->isConnected());
    }

    void menuFontSize_data()
    {
        QTest::addColumn<QByteArray>("stored"); // the settings file before the start
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QString>("saved");
        // The stored number selects the action: 0 is nSystemFont and 2 is nPlus4Font. -1 matches
        // none of them and ends up as the system font.
        QTest::newRow("-1 is saved back as 0") << QByteArray("[fmMain]\nMenuFontSize=-1\n") << "nSystemFont"
                                               << "0";
        QTest::newRow("none") << QByteArray() << "nSystemFont"
                              << "0";
        QTest::newRow("2") << QByteArray("[fmMain]\nMenuFontSize=2\n") << "nPlus4Font"
                           << "2";
    }

    void menuFontSize()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, checked);
        QFETCH(QString, saved);
        QFile::remove(m_fx.settingsFile());
        // The "none" row writes nothing, so the program starts without a settings file.
        if (!stored.isEmpty())
            writeSettings(stored);
        m_fx.start();
        QVERIFY(fmMain->findChild<QAction *>(checked)->isChecked());
        // Closing writes the settings, so the file is read only after this.
        fmMain->close();
        QFile f(m_fx.settingsFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The line end belongs to the check: without it a saved 20 would pass for 2.
        QVERIFY(f.readAll().contains("MenuFontSize=" + saved.toLatin1() + "\n"));
    }

    // The default look: the file goes, the message says so and the system font is checked again.
    void defaultLook()
    {
        m_fx.start();
        // Moves the check mark away from the system font, so that its return below is due to the
        // command.
        fmMain->nPlus2Font->trigger();
        // Makes sure that there is a file for the command to remove.
        writeSettings("[fmMain]\nMenuFontSize=1\n");
        DialogDriver driver;
        fmMain->nSetDefaultParam->trigger();
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().text, QStringLiteral("Установлен внешний вид по умолчанию."));
        QCOMPARE(driver.last().caption, QStringLiteral("Внимание"));
        QVERIFY(!QFile::exists(m_fx.settingsFile()));
        QVERIFY(fmMain->nSystemFont->isChecked());
        QCOMPARE(moduleState.MenuFontSize, 0);
    }

    void missingFiles_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text"); // %1: ExePath
        QTest::newRow("help") << "nDocHowToUse"
                              << "Внимание"
                              << "Не удалось открыть документ.\nФайл %1VELT_OT.pdf не найден.";
        QTest::newRow("general description") << "nDocCommon"
                                             << "Внимание"
                                             << "Не удалось открыть документ.\nФайл %1VELT_C.pdf не найден.";
        // The fixture's INI file has only the DB_BTZ section, so the library command finds no
        // catalogue to open.
        QTest::newRow("no Library section") << "nStudyLib"
                                            << "Ошибка"
                                            << "Файл каталога библиотеки не найден";
    }

    void missingFiles()
    {
        QFETCH(QString, action);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        m_fx.start();
        // The build puts the real help documents beside the test program; look in an empty folder.
        QTemporaryDir exeDir;
        QVERIFY(exeDir.isValid());
        // Set after start, so that start-up cannot replace it. The closing slash is needed because
        // the expected text puts the file name directly after %1.
        moduleState.ExePath = exeDir.path() + QLatin1Char('/');
        DialogDriver driver;
        fmMain->findChild<QAction *>(action)->trigger();
        QCOMPARE(driver.count(), 1);
        // arg warns about a string without a placeholder, so the library text is used as it is.
        QCOMPARE(driver.last().text, text.contains(QLatin1String("%1")) ? text.arg(moduleState.ExePath) : text);
        QCOMPARE(driver.last().caption, caption);
        QVERIFY(!dm->DB_BTZ->isConnected());
    }

    void connectDb_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text"); // empty: connects without a message

        QTest::newRow("test-task base") << "3.0.1.3"
                                        << "BTZ" << QString();
        QTest::newRow("protocol base") << "3.0.1.3"
                                       << "Prot"
                                       << "Попытка подключить БД протоколов.\nТребуется БД тестовых заданий";
        QTest::newRow("staff base") << "3.0.1.3"
                                    << "Person"
                                    << "Попытка подключить БД сотрудников.\nТребуется БД тестовых заданий";
        // A kind that is not known gets the same text as the staff base.
        QTest::newRow("unknown kind") << "3.0.1.3"
                                      << "Other"
                                      << "Попытка подключить БД сотрудников.\nТребуется БД тестовых заданий";
        // With the right version, Prot would give the protocol message; the version text shows
        // that the version is compared first.
        QTest::newRow("version 3.0.1.2, kind not checked")
            << "3.0.1.2"
            << "Prot"
            << "Версия базы данных = 3.0.1.2\nТребуется база данных версии 3.0.1.3";
    }

    // A base that is not the test-task base of this version is left disconnected, and the study
    // commands do not open.
    void connectDb()
    {
        QFETCH(QString, version);
        QFETCH(QString, type);
        QFETCH(QString, text);
        // The version and kind are changed in the base itself, before the program starts and reads
        // them.
        m_fx.run(QStringLiteral("update Sys set Content = '%1' where Param = 'VersionDB';\n"
                                "update Sys set Content = '%2' where Param = 'DBType';\ncommit;")
                     .arg(version, type));
        m_fx.start();
        DialogDriver driver;
        // Results go into local variables and are compared only after the base is restored. A
        // failed check returns at once, and would otherwise leave the changed version and kind to
        // the cases that follow.
        const bool ok = fmMain->ConnectDB();
        const bool connected = dm->DB_BTZ->isConnected();
        int messages = driver.count();
        QString shown = driver.last().text;
        QString caption = driver.last().caption;
        QString opened;
        // After a refusal both study commands are tried. Their message boxes are allowed; the
        // class name of another window is added to opened, which must stay empty.
        if (!ok) {
            driver.clear();
            fmMain->nStudyProg->trigger();
            fmMain->nStudyBil->trigger();
            for (const auto &seen : driver.seen())
                if (seen.className != QLatin1String("QMessageBox"))
                    opened += seen.className;
        }
        // The rows that connected are disconnected too, before another connection restores the
        // base.
        dm->DB_BTZ->disconnect();
        m_fx.run(QStringLiteral("update Sys set Content = '3.0.1.3' where Param = 'VersionDB';\n"
                                "update Sys set Content = 'BTZ' where Param = 'DBType';\ncommit;"));
        QCOMPARE(ok, text.isEmpty());
        QCOMPARE(connected, ok);
        // The pointer is null when no override cursor is set, so a busy cursor must be gone after
        // success and after refusal alike.
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(messages, text.isEmpty() ? 0 : 1);
        if (!text.isEmpty()) {
            QCOMPARE(shown, text);
            QCOMPARE(caption, QStringLiteral("Внимание!"));
            QCOMPARE(opened, QString());
            QVERIFY(fmProgList.isNull() && fmQCardSetSel.isNull());
        }
    }

    // The test-task dialog of this program names no access level.
    void connectionDialog()
    {
        m_fx.start();
        DialogDriver driver;
        QString shown;
        // Runs while the connection dialog is open. The test button raises a message of its own,
        // which the inner driver answers before the dialog is closed.
        driver.handleNext([&](QWidget *w) {
            auto *d = qobject_cast<TfmSetDB_BTZConnect *>(w);
            // An unexpected window is closed so that the command can return; shown then stays
            // empty and the comparison below fails.
            if (!d) {
                w->close();
                return;
            }
            d->DBConnString->setText(m_fx.base().path());
            DialogDriver inner;
            QTest::mouseClick(d->btnTest, Qt::LeftButton);
            shown = inner.last().text;
            d->close();
        });
        fmMain->nSetDBBTZ->trigger();
        QCOMPARE(shown, QStringLiteral("База данных подключена."));
        // The connection made by the test button remains after the dialog has closed.
        QVERIFY(dm->DB_BTZ->isConnected());
    }

    void closing()
    {
        m_fx.start();
        QVERIFY(fmMain->ConnectDB());
        // TempDir is joined without a separator, so it has to end in one.
        const QString pict = moduleState.TempDir + QStringLiteral("Pict");
        QVERIFY(QDir().mkpath(pict));
        // The picture makes the folder non-empty, so closing must remove its content as well.
        QFile f(pict + QStringLiteral("/12.png"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        fmMain->close();
        QVERIFY(!QFileInfo::exists(pict));
        QVERIFY(!dm->DB_BTZ->isConnected());
    }
};

QTEST_MAIN(TestLearningMain)
#include "tst_learning_main.moc"
