// The administration program's ConnectDB on real bases, and its connection dialogs.
#include "AdminFixture.h"
#include "TempBase.h"
#include "common/connect/SetDB_BTZConnect.h"
#include "fb/Database.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

using testsupport::DialogDriver;
using testsupport::TempBase;

// Runs the program's own ConnectDB and its connection dialogs against temporary bases. The init
// and cleanup slots give each test function, and each data row of connectDB, a new data module and
// main window, while the private configuration folder from initTestCase serves the whole run. The
// globals dm and fmMain carry the state between the fixture and the tests. A DialogDriver is
// created before the action under test and records the boxes it brings up, so the tests can
// compare the number, caption and text of what the user would see.
class TestAdminConnect : public QObject {
    Q_OBJECT

private:
    AdminFixture m_fx;

private slots:
    // A failure here makes Qt Test skip the remaining functions, so no window is built without the
    // private configuration folder.
    void initTestCase() { QVERIFY(m_fx.setUp()); }
    void init() { m_fx.create(); }
    void cleanup() { m_fx.destroy(); }

    void connectDB_data()
    {
        QTest::addColumn<int>("base");      // kind of the base file
        QTest::addColumn<int>("kind");      // kind it is connected as
        QTest::addColumn<QString>("param"); // Sys row set before connecting
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("text"); // empty: no message
        QTest::addColumn<int>("curLevel");
        const QString none;
        QTest::newRow("staff base as test-task base")
            << 2 << 1 << none << none << false << "Попытка подключить БД сотрудников.\nТребуется БД тестовых заданий "
            << 9;
        QTest::newRow("protocol base as staff base")
            << 3 << 2 << none << none << false << "Попытка подключить БД протоколов.\nТребуется БД сотрудников " << 9;
        QTest::newRow("older version")
            << 1 << 1 << "VersionDB"
            << "3.0.1.2" << false
            << "Версия базы данных тестовых заданий = 3.0.1.2\nТребуется база данных версии 3.0.1.3" << 9;
        // The 2 differs both from level 4, which the base is made with, and from the 9 put in
        // before connecting, so it can only come from the changed Sys row.
        QTest::newRow("CurLevel 2") << 1 << 1 << "CurLevel"
                                    << "2" << true << none << 2;
        QTest::newRow("CurLevel that is no integer")
            << 1 << 1 << "CurLevel"
            << "2.5" << false << "Уровень доступа базы данных тестовых заданий = 2.5\nТребуется целое число" << 9;
    }

    void connectDB()
    {
        QFETCH(int, base);
        QFETCH(int, kind);
        QFETCH(QString, param);
        QFETCH(QString, value);
        QFETCH(bool, result);
        QFETCH(QString, text);
        QFETCH(int, curLevel);

        TempBase file(DbKind(base), 4);
        if (!param.isEmpty()) {
            auto c = file.connect();
            fb::Query q(&c->tr, QStringLiteral("update Sys set Content = :Content where Param = :Param"));
            q.setParam(QStringLiteral("Content"), value);
            q.setParam(QStringLiteral("Param"), param);
            q.execute();
            // Committed before the program connects, because another transaction would not see the
            // new content otherwise.
            c->tr.commit();
        }
        fb::Database *db = fmMain->databaseOf(DbKind(kind));
        db->setConnectionString(file.path());
        // A marker value: the rows that expect 9 say that a refused connection leaves the level as
        // it was.
        moduleState.CurLevel = 9;
        DialogDriver driver;
        QCOMPARE(fmMain->ConnectDB(DbKind(kind)), result);
        QCOMPARE(db->isConnected(), result);
        QCOMPARE(moduleState.CurLevel, curLevel);
        if (text.isEmpty()) {
            QCOMPARE(driver.count(), 0);
        } else {
            QCOMPARE(driver.count(), 1);
            QCOMPARE(driver.last().caption, QStringLiteral("Внимание!"));
            QCOMPARE(driver.last().text, text);
        }
        db->disconnect();
    }

    // The test-task dialog names the level; the dialog and the about box are kept between uses.
    // An account file that is refused is not passed over in silence: the first connection says
    // which file was ignored and why, once per run, without a value of the file.
    void refusedAccountFileSaidOnce()
    {
        const QString file = DbAccount::settingsFilePath();
        QDir().mkpath(QFileInfo(file).absolutePath());
        {
            // The inner scope closes the file, which writes its buffered text out before the
            // program reads it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Account]\nDbUserName=ALICE\nDbPassword=s3cret\n");
        }
        // Runs on every way out, also on the early return of a failed check, so later tests do not
        // meet the refused file.
        const auto removeIt = qScopeGuard([&] { QFile::remove(file); });
        // Owner read 4 and write 2 make 6, read for others makes the final 4: mode 604, which the
        // message has to quote.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        TempBase base(DbKind::BTZ, 2);
        dm->DB_BTZ->setConnectionString(base.path());
        DialogDriver driver;
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().caption, QStringLiteral("Внимание"));
        QCOMPARE(driver.last().icon, QMessageBox::Warning);
        QVERIFY2(driver.last().text.startsWith(
                     QStringLiteral("Файл учётной записи БД %1 не используется: доступ к нему есть не только у "
                                    "владельца (права 604, нужны 600).\n")
                         .arg(file)),
                 qPrintable(driver.last().text));
        QVERIFY(!driver.last().text.contains(QLatin1String("s3cret")));
        dm->DB_BTZ->disconnect();
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        // The same driver is still counting, so 1 means that the second connection added no box.
        QCOMPARE(driver.count(), 1);
        dm->DB_BTZ->disconnect();
    }

    void dialogsKept()
    {
        TempBase btz(DbKind::BTZ, 3);
        DialogDriver driver;
        // A QPointer turns null when its object is deleted, so the checks after each use show that
        // closing the dialog did not destroy it.
        QPointer<QDialog> first;
        driver.handleNext([&](QWidget *w) {
            first = qobject_cast<TfmSetDB_BTZConnect *>(w);
            w->close();
        });
        fmMain->nSetDBBTZ->trigger();
        QVERIFY(first);
        QCOMPARE(first.data(), fmMain->fmSetDB_BTZConnect.data());
        driver.handleNext([&](QWidget *w) {
            QCOMPARE(w, first.data());
            w->close();
        });
        fmMain->nSetDBBTZ->trigger();
        QVERIFY(first);
        QCOMPARE(driver.count(), 2);

        // Works on the kept dialog without opening it again; the 3 in the answer is the level the
        // base was made with.
        fmMain->fmSetDB_BTZConnect->DBConnString->setText(btz.path());
        fmMain->fmSetDB_BTZConnect->btnTestClick();
        QCOMPARE(driver.count(), 3);
        QCOMPARE(driver.last().text, QStringLiteral("База данных подключена.\nУровень доступа 3"));

        fmMain->nAbout->trigger();
        QPointer<QDialog> about = fmMain->findChild<QDialog *>(QStringLiteral("fmAbout"));
        QVERIFY(about);
        fmMain->nAbout->trigger();
        // One box after two uses, and the pointer taken after the first use is still valid: the
        // same object served twice.
        QCOMPARE(fmMain->findChildren<QDialog *>(QStringLiteral("fmAbout")).size(), 1);
        QVERIFY(about);
        dm->DB_BTZ->disconnect();
    }
};

QTEST_MAIN(TestAdminConnect)
#include "tst_admin_connect.moc"
