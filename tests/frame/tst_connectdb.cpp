// The connection routine on real bases: identity rows, engine errors and their messages.
#include "DialogDriver.h"
#include "MainFixture.h"
#include "TempBase.h"
#include "common/account/DbAccount.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using testsupport::DialogDriver;
using testsupport::TempBase;

namespace {

const QString SqlSetContent = QStringLiteral("update Sys set Content = :Content where Param = :Param");
const QString SqlDeleteRow = QStringLiteral("delete from Sys where Param = :Param");
const QString SqlRevokeSys = QStringLiteral("revoke select on Sys from VELT");

// A base prepared for one case; owns what it made.
struct Case {
    // Null for missing, junk, nosys and empty. A row that changes Sys has to name one of the other
    // bases, because identity() dereferences this pointer for it.
    std::unique_ptr<TempBase> base;
    QTemporaryDir dir;
    // The path of the prepared base, or a path inside dir. It stays empty for the case "empty".
    QString connectionString;
};

// Changes one Sys row over a connection of its own, apart from the one under test. The action
// "delete" removes the row; other actions set its Content to the value.
void changeSys(const TempBase &base, const QString &param, const QString &action, const QString &value)
{
    auto c = base.connect();
    fb::Query q(&c->tr);
    if (action == QLatin1String("delete")) {
        q.setSql(SqlDeleteRow);
    } else {
        q.setSql(SqlSetContent);
        q.setParam(QStringLiteral("Content"), value);
    }
    // Both statements name the row through this parameter, while Content exists in the update
    // alone and is bound there.
    q.setParam(QStringLiteral("Param"), param);
    q.execute();
    // A misspelt or absent row fails here. Otherwise the test would go on with an unchanged base
    // and blame the connection routine.
    QCOMPARE(q.rowsAffected(), qint64(1));
    // Other connections see the change only after the commit.
    c->tr.commit();
}

} // namespace

class TestConnectDB : public QObject {
    Q_OBJECT

private:
    MainFixture m_fx;

    // Builds the starting state for a data row by name. btz, person, prot and norights are full
    // bases made by TempBase; the others are made from a path in the case's own folder. The level
    // is used for btz and norights alone.
    std::unique_ptr<Case> prepare(const QString &base, int curLevel)
    {
        auto c = std::make_unique<Case>();
        if (base == QLatin1String("btz"))
            c->base = std::make_unique<TempBase>(DbKind::BTZ, curLevel);
        else if (base == QLatin1String("person"))
            c->base = std::make_unique<TempBase>(DbKind::Person);
        else if (base == QLatin1String("prot"))
            c->base = std::make_unique<TempBase>(DbKind::Prot);
        else if (base == QLatin1String("norights")) {
            // Made by another owner, then the account loses the right to read Sys.
            c->base = std::make_unique<TempBase>(DbKind::BTZ, curLevel, QStringLiteral("SYSDBA"));
            auto conn = c->base->connect(QStringLiteral("SYSDBA"));
            fb::Query q(&conn->tr, SqlRevokeSys);
            q.execute();
            // The revoked right takes effect with the commit, before the program's own account
            // connects.
            conn->tr.commit();
        }
        if (c->base) {
            c->connectionString = c->base->path();
            return c;
        }
        if (base == QLatin1String("empty"))
            return c;
        // The path is handed out before anything exists there. "missing" matches neither branch
        // below, so no file is ever made for it.
        const QString path = c->dir.filePath(QStringLiteral("base.fdb"));
        c->connectionString = path;
        if (base == QLatin1String("junk")) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            // The fixed seed gives the same 65536 bytes on every run, so the engine meets the same
            // junk each time and its error code can be compared exactly.
            QRandomGenerator rnd(7);
            QByteArray bytes(65536, '\0');
            for (char &b : bytes)
                b = char(rnd.bounded(256));
            f.write(bytes);
        } else if (base == QLatin1String("nosys")) {
            fb::Database db;
            db.setConnectionString(path);
            // The owner is the account that DbAccount supplies, so what this case is about is the
            // absent Sys table and not a missing right.
            db.setUser(DbAccount::load().userName());
            db.create();
            fb::Transaction tr(&db);
            // The script ends with its own COMMIT, so the table is stored before the base is
            // disconnected.
            fb::ScriptRunner(&db, &tr).run(QStringLiteral("CREATE TABLE Other (Id INTEGER);\nCOMMIT;\n"));
            db.disconnect();
        }
        return c;
    }

private slots:
    void initTestCase() { QVERIFY(m_fx.setUp()); }
    void init() { m_fx.create(); }
    void cleanup() { m_fx.destroy(); }

    void identity_data()
    {
        QTest::addColumn<QString>("base");   // btz, person, prot, norights, missing, junk, nosys, empty
        QTest::addColumn<QString>("param");  // Sys row changed before connecting
        QTest::addColumn<QString>("action"); // "set" or "delete"
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("caption"); // empty: no message
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text"); // a regular expression for "Ошибка сервера"
        QTest::addColumn<int>("curLevel");

        const int info = int(QMessageBox::Information);
        const int error = int(QMessageBox::Critical);
        const QString att = QStringLiteral("Внимание!");
        // Bases of kind 1 are made with level 4, so the value afterwards shows what happened: 4
        // means it was read from the base, 9 that the routine left it alone.
        const int kept = 9; // CurLevel before every case
        const QString none;

        QTest::newRow("test-task base") << "btz" << none << none << none << 1 << true << none << 0 << none << 4;
        QTest::newRow("staff base") << "person" << none << none << none << 2 << true << none << 0 << none << kept;
        QTest::newRow("protocol base") << "prot" << none << none << none << 3 << true << none << 0 << none << kept;

        QTest::newRow("version 3.0.1.2")
            << "btz"
            << "VersionDB"
            << "set"
            << "3.0.1.2" << 1 << false << att << info
            << "Версия базы данных тестовых заданий = 3.0.1.2\nТребуется база данных версии 3.0.1.3" << kept;
        // A missing row is shown as an empty value, which leaves nothing after the equals sign in
        // the message.
        QTest::newRow("no VersionDB row")
            << "btz"
            << "VersionDB"
            << "delete" << none << 1 << false << att << info
            << "Версия базы данных тестовых заданий = \nТребуется база данных версии 3.0.1.3" << kept;
        // The stored version has a trailing space and is refused, so versions are compared
        // untrimmed, unlike CurLevel below. The space also appears in the expected message.
        QTest::newRow("version of a staff base")
            << "person"
            << "VersionDB"
            << "set"
            << "3.0.1.3 " << 2 << false << att << info
            << "Версия базы данных сотрудников = 3.0.1.3 \nТребуется база данных версии 3.0.1.3" << kept;

        // Here and in the next two rows the base itself is sound but of another kind. The message
        // names the kind found first, then the one required.
        QTest::newRow("protocol base connected as kind 1")
            << "prot" << none << none << none << 1 << false << att << info
            << "Попытка подключить БД протоколов.\nТребуется БД тестовых заданий " << kept;
        QTest::newRow("test-task base connected as kind 3")
            << "btz" << none << none << none << 3 << false << att << info
            << "Попытка подключить БД тестовых заданий.\nТребуется БД протоколов " << kept;
        QTest::newRow("staff base connected as kind 1")
            << "person" << none << none << none << 1 << false << att << info
            << "Попытка подключить БД сотрудников.\nТребуется БД тестовых заданий " << kept;
        // A DBType that is empty, unknown or missing is reported as a staff base; this row and the
        // next two cover one case each.
        QTest::newRow("empty DBType") << "btz"
                                      << "DBType"
                                      << "set"
                                      << "" << 1 << false << att << info
                                      << "Попытка подключить БД сотрудников.\nТребуется БД тестовых заданий " << kept;
        QTest::newRow("unknown DBType") << "prot"
                                        << "DBType"
                                        << "set"
                                        << "prot" << 3 << false << att << info
                                        << "Попытка подключить БД сотрудников.\nТребуется БД протоколов " << kept;
        QTest::newRow("no DBType row") << "btz"
                                       << "DBType"
                                       << "delete" << none << 1 << false << att << info
                                       << "Попытка подключить БД сотрудников.\nТребуется БД тестовых заданий " << kept;

        // The engine's code is part of the expected text: a missing file and a junk file share
        // their wording and differ in the code alone.
        QTest::newRow("missing file")
            << "missing" << none << none << none << 2 << false << att << info
            << "Ошибка подключения к файлу базы данных.\nВозможно, выбранный файл не является базой данных ВЕЛТ.\n"
               "Код ошибки: 335544344\n"
            << kept;
        QTest::newRow("junk file")
            << "junk" << none << none << none << 1 << false << att << info
            << "Ошибка подключения к файлу базы данных.\nВозможно, выбранный файл не является базой данных ВЕЛТ.\n"
               "Код ошибки: 335544323\n"
            << kept;
        // This text ends without a line break, unlike the two before it. identity() compares it
        // exactly, so the difference matters.
        QTest::newRow("no right to read Sys")
            << "norights" << none << none << none << 1 << false << att << info
            << "Ошибка подключения к файлу базы данных.\nНе хватает прав для доступа к базе данных ВЕЛТ.\n"
               "Код ошибки: 335544352"
            << kept;
        // The leading ^ makes identity() treat the text as a pattern, since the middle carries the
        // engine's own wording. The pattern insists just on the table name and the code at the
        // end.
        QTest::newRow("base without Sys")
            << "nosys" << none << none << none << 1 << false << "Ошибка сервера" << error
            << "^В результате попытки подключения к серверу\\n  получено сообщение об ошибке:\\n.*SYS.*\\nКод ошибки: 335544569$"
            << kept;
        // No base is named, so the failure is reported as a client error, under another caption
        // and without an engine code.
        QTest::newRow("empty connection string")
            << "empty" << none << none << none << 3 << false << "Ошибка клиента базы данных" << error
            << "В результате попытки подключения к БД\n  получено сообщение об ошибке:\nНе задано имя базы данных"
            << kept;

        // A missing row means level 0 and the connection succeeds, whereas the empty value further
        // down is refused.
        QTest::newRow("no CurLevel row") << "btz"
                                         << "CurLevel"
                                         << "delete" << none << 1 << true << none << 0 << none << 0;
        // Spaces around the number are ignored: " 12 " is read as 12.
        QTest::newRow("CurLevel with spaces") << "btz"
                                              << "CurLevel"
                                              << "set"
                                              << " 12 " << 1 << true << none << 0 << none << 12;
        // The leading digit is not enough: "2a" is refused as a whole and the previous level 9
        // stays.
        QTest::newRow("CurLevel that is no integer")
            << "btz"
            << "CurLevel"
            << "set"
            << "2a" << 1 << false << att << info
            << "Уровень доступа базы данных тестовых заданий = 2a\nТребуется целое число" << kept;
        QTest::newRow("empty CurLevel") << "btz"
                                        << "CurLevel"
                                        << "set"
                                        << "" << 1 << false << att << info
                                        << "Уровень доступа базы данных тестовых заданий = \nТребуется целое число"
                                        << kept;
        QTest::newRow("CurLevel of a staff base is not read") << "person"
                                                              << "DBType"
                                                              << "set"
                                                              << "Person" << 2 << true << none << 0 << none << kept;
    }

    void identity()
    {
        QFETCH(QString, base);
        QFETCH(QString, param);
        QFETCH(QString, action);
        QFETCH(QString, value);
        QFETCH(int, kind);
        QFETCH(bool, result);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QFETCH(QString, text);
        QFETCH(int, curLevel);

        // Level 4 differs from the 9 set below, so a level read from the base cannot be mistaken
        // for one left alone.
        std::unique_ptr<Case> c = prepare(base, 4);
        // The row is changed and committed before the connection under test is opened.
        if (!param.isEmpty())
            changeSys(*c->base, param, action, value);
        fb::Database *db = fmMain->databaseOf(DbKind(kind));
        db->setConnectionString(c->connectionString);
        moduleState.CurLevel = 9;

        DialogDriver driver;
        QCOMPARE(fmMain->ConnectDB(DbKind(kind)), result);
        // A base that opens but fails its identity check must be disconnected again, so the state
        // has to match the result in both directions.
        QCOMPARE(db->isConnected(), result);
        QCOMPARE(moduleState.CurLevel, curLevel);
        // Qt returns null here when no override cursor is left, so a wait cursor still set after a
        // success or a failure would be caught.
        QVERIFY(!QApplication::overrideCursor());
        if (caption.isEmpty()) {
            QCOMPARE(driver.count(), 0);
        } else {
            QCOMPARE(driver.count(), 1);
            QCOMPARE(driver.last().caption, caption);
            QCOMPARE(int(driver.last().icon), icon);
            QCOMPARE(driver.last().buttons, QStringList{"Ok"});
            if (text.startsWith(QLatin1Char('^')))
                QVERIFY2(QRegularExpression(text, QRegularExpression::DotMatchesEverythingOption)
                             .match(driver.last().text)
                             .hasMatch(),
                         qPrintable(driver.last().text));
            else
                QCOMPARE(driver.last().text, text);
        }
        // The other bases were not touched.
        for (int other = 1; other <= 3; ++other)
            if (other != kind)
                QVERIFY(!fmMain->databaseOf(DbKind(other))->isConnected());
        // Releases the base before c is destroyed together with the files it owns.
        db->disconnect();
    }

    // A connected base is connected anew; when it then fails its check it ends disconnected.
    void reconnecting()
    {
        TempBase btz(DbKind::BTZ, 2);
        dm->DB_BTZ->setConnectionString(btz.path());
        QSignalSpy connected(dm->DB_BTZ, &fb::Database::connected);
        QSignalSpy disconnected(dm->DB_BTZ, &fb::Database::disconnected);
        // Lives through the whole test, so the final count of 1 also proves that the successful
        // connections showed no message.
        DialogDriver driver;
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        // The second call first drops the existing connection and then opens a new one, hence two
        // connects and one disconnect.
        QCOMPARE(connected.count(), 2);
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(moduleState.CurLevel, 2);

        // Committed from another connection while the base is still connected here. The next call
        // connects anew and must find 5, not the earlier 2.
        changeSys(btz, QStringLiteral("CurLevel"), QStringLiteral("set"), QStringLiteral("5"));
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        QCOMPARE(moduleState.CurLevel, 5);

        changeSys(btz, QStringLiteral("VersionDB"), QStringLiteral("set"), QStringLiteral("3.0.1.4"));
        QVERIFY(!fmMain->ConnectDB(DbKind::BTZ));
        QVERIFY(!dm->DB_BTZ->isConnected());
        // A failed check leaves the level from the last successful connection in place, although
        // the base is now disconnected.
        QCOMPARE(moduleState.CurLevel, 5);
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().text,
                 QStringLiteral("Версия базы данных тестовых заданий = 3.0.1.4\nТребуется база данных версии 3.0.1.3"));
    }

    // The probe reads through a transaction of its own: work pending in another base's
    // transaction survives checking the other bases.
    void probeLeavesOtherTransactions()
    {
        TempBase btz(DbKind::BTZ, 2);
        TempBase person(DbKind::Person);
        TempBase prot(DbKind::Prot);
        dm->DB_BTZ->setConnectionString(btz.path());
        dm->DB_Person->setConnectionString(person.path());
        dm->DB_Prot->setConnectionString(prot.path());
        QVERIFY(fmMain->ConnectDB(DbKind::Prot));
        // The base has just been checked and this transaction is still idle, so the check did not
        // borrow it.
        QVERIFY(!dm->IBTransaction4->isActive());

        // Left uncommitted on purpose: the row exists within this transaction alone, so it would
        // vanish if checking another base ended the transaction.
        fb::Query insert(dm->IBTransaction4, QStringLiteral("insert into Sys (Param, Content) values ('Probe', 'x')"));
        insert.execute();
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        QVERIFY(fmMain->ConnectDB(DbKind::Person));
        QVERIFY(dm->IBTransaction4->isActive());
        // Read through the same transaction, which sees its own uncommitted row. After a rollback
        // in between, the count would be 0.
        fb::Query q(dm->IBTransaction4, QStringLiteral("select count(*) as qCnt from Sys where Param = 'Probe'"));
        q.execute();
        QVERIFY(q.next());
        QCOMPARE(q.toInt(QStringLiteral("qCnt")), 1);
        // Ends the pending work before the temporary bases go out of scope, without keeping the
        // probe row.
        dm->IBTransaction4->rollback();
    }
};

QTEST_MAIN(TestConnectDB)
#include "tst_connectdb.moc"
