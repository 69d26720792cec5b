// A server that restarts under the content program: the connection it dropped counts as not
// connected, so the next menu command runs the connection routine again and the lists come
// back; a row being edited when the connection went stays in editing with the message. The
// server is a private one of this test (tests/support/fbserver.sh), restarted on its own port.
#include "DialogDriver.h"
#include "FbServer.h"
#include "MainFixture.h"
#include "ServerControl.h"
#include "TestSupport.h"
#include "common/dbcreate/DbCreator.h"
#include "content/themes/TemaList.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <memory>

using testsupport::DialogDriver;
using testsupport::FbServer;

namespace {

const QString Lost = QStringLiteral("Потеряна связь с сервером базы данных. Подключитесь заново.");
const QString NoAnswer = QStringLiteral("Сервер базы данных «127.0.0.1» не отвечает.");

const QString Seed = QStringLiteral(R"(
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 1, 'Первая');
insert into Tema (TemaCode, TemaLevel, TemaName) values (2, 1, 'Вторая');
insert into Tema (TemaCode, TemaLevel, TemaName) values (3, 1, 'Третья');
commit;
)");

QStringList texts(const DialogDriver &driver)
{
    QStringList out;
    for (const testsupport::SeenDialog &d : driver.seen())
        out << d.text.section(QLatin1Char('\n'), 0, 0);
    return out;
}

QToolButton *navButton(QWidget *form, const char *name)
{
    return form->findChild<QToolButton *>(QString::fromLatin1(name));
}

// A press as the user makes it: the command starts with a mouse button going down.
void press(QWidget *form, const char *name)
{
    QTest::mouseClick(navButton(form, name), Qt::LeftButton);
}

} // namespace

class TestLostConnection : public QObject {
    Q_OBJECT

    MainFixture m_fx;
    testsupport::ServerControl m_control;
    std::unique_ptr<FbServer> m_server;
    QString m_base;

    bool server(const QString &command, QString *output = nullptr) { return m_control.run(command, output); }

    // The theme list from the menu, handed to check while it is shown; then it is closed. The
    // check runs from the list's own loop, where the driver answers the boxes it brings up.
    void withThemeList(DialogDriver &driver, const std::function<void(TfmTemaList *)> &check)
    {
        driver.handleNext([check](QWidget *w) {
            QTimer::singleShot(0, w, [check, w] {
                if (auto *form = qobject_cast<TfmTemaList *>(w))
                    check(form);
                w->close();
            });
        });
        fmMain->findChild<QAction *>(QStringLiteral("nBTZTema"))->trigger();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void listsComeBack();
    void rowInEditingKept();
    void savedOnceBack_data();
    void savedOnceBack();
    void cachedChangesKept();
    void unfinishedWritesNotCarriedOver();
    void loginServerCannotTake_data();
    void loginServerCannotTake();
};

void TestLostConnection::initTestCase()
{
    QVERIFY(m_fx.setUp());
    QVERIFY(m_control.valid());
    QString output;
    if (!server(QStringLiteral("start"), &output)) {
        if (testsupport::inCi())
            QFAIL(qPrintable(output));
        QSKIP(qPrintable(QStringLiteral("no private server: ") + output));
    }
    m_server = std::make_unique<FbServer>(m_control.dir());
    QVERIFY2(m_server->available(), qPrintable(m_server->problem()));
    m_base = m_server->connectionString(QStringLiteral("btz.fdb"));
    try {
        m_server->createBase(DbKind::BTZ, QStringLiteral("btz.fdb"), Seed);
    } catch (const fb::Error &e) {
        QFAIL(qPrintable(e.message()));
    }
}

void TestLostConnection::cleanupTestCase()
{
    if (m_server)
        server(QStringLiteral("stop"));
}

void TestLostConnection::init()
{
    QVERIFY(MainFixture::writeIni("[DB_BTZ]\nName=" + m_base.toUtf8() + "\n"));
    m_fx.create();
}

void TestLostConnection::cleanup()
{
    m_control.backToRunning();
    m_fx.destroy();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The list is open when the server restarts: the refresh connects again and shows the rows,
// without a message; a refresh while the server is down says so once, and the next menu command
// once it is back shows the list again.
void TestLostConnection::listsComeBack()
{
    DialogDriver driver;
    int before = -1;
    int refreshed = -1;
    bool restarted = false;
    withThemeList(driver, [&](TfmTemaList *form) {
        before = dm->dstTema->recordCount();
        restarted = server(QStringLiteral("restart"));
        press(form, "navRefresh");
        refreshed = dm->dstTema->recordCount();
    });
    QCOMPARE(before, 3);
    QVERIFY(restarted);
    QCOMPARE(refreshed, 3);
    QCOMPARE(texts(driver), QStringList{QString()}); // the list alone

    driver.clear();
    withThemeList(driver, [&](TfmTemaList *form) {
        restarted = server(QStringLiteral("pause"));
        press(form, "navRefresh");
        restarted = restarted && server(QStringLiteral("resume"));
    });
    QVERIFY(restarted);
    QCOMPARE(texts(driver), (QStringList{QString(), NoAnswer}));

    driver.clear();
    int after = -1;
    withThemeList(driver, [&](TfmTemaList *) { after = dm->dstTema->recordCount(); });
    QVERIFY2(after == 3, qPrintable(texts(driver).join(QLatin1Char('|'))));
    QCOMPARE(driver.count(), 1); // only the list: no message
    QVERIFY(dm->DB_BTZ->isConnected() && dm->DB_BTZ->ping());
}

// A row being edited while the server is down: saving says so once, and the row stays in
// editing with what was typed; nothing reached the base.
void TestLostConnection::rowInEditingKept()
{
    DialogDriver driver;
    bool editing = false;
    QString kept;
    withThemeList(driver, [&](TfmTemaList *form) {
        Dataset *ds = dm->dstTema;
        QVERIFY(ds->locate(QStringLiteral("TEMACODE"), QVariantList{2}));
        ds->edit();
        ds->setValue(QStringLiteral("TEMANAME"), QStringLiteral("Изменённая"));
        QVERIFY(server(QStringLiteral("pause")));
        press(form, "navPost");
        editing = ds->isEditing();
        kept = ds->value(QStringLiteral("TEMANAME")).toString();
        ds->cancel();
        QVERIFY(server(QStringLiteral("resume")));
    });
    // The list, then the message over it.
    QCOMPARE(texts(driver), (QStringList{QString(), NoAnswer}));
    QVERIFY(editing);
    QCOMPARE(kept, QStringLiteral("Изменённая"));

    driver.clear();
    QString stored;
    withThemeList(driver, [&](TfmTemaList *) {
        if (dm->dstTema->locate(QStringLiteral("TEMACODE"), QVariantList{2}))
            stored = dm->dstTema->value(QStringLiteral("TEMANAME")).toString();
    });
    QCOMPARE(driver.count(), 1);
    QCOMPARE(stored, QStringLiteral("Вторая"));
}

// A row changed before the server restarted, or while it is down: each save the server cannot
// take is refused with one message and the row stays in editing with what was typed; the first
// save once it answers connects again and stores the row.
void TestLostConnection::savedOnceBack_data()
{
    QTest::addColumn<QStringList>("steps"); // "restart", "pause", "resume", "save"
    QTest::addColumn<int>("refused");       // saves refused before the one that stores
    QTest::addColumn<QStringList>("said");  // the message of each refused save

    QTest::newRow("restarted") << QStringList{"restart", "save"} << 0 << QStringList{};
    QTest::newRow("down, then back") << QStringList{"pause", "save", "save", "resume", "save"} << 2
                                     << QStringList{NoAnswer, NoAnswer};
}

void TestLostConnection::savedOnceBack()
{
    QFETCH(QStringList, steps);
    QFETCH(int, refused);
    const QString typed = QStringLiteral("Сохранённая ") + QString::fromLatin1(QTest::currentDataTag());
    DialogDriver driver;
    QStringList states; // after each save: editing and the value shown
    bool serverSteps = true;
    withThemeList(driver, [&](TfmTemaList *form) {
        Dataset *ds = dm->dstTema;
        QVERIFY(ds->locate(QStringLiteral("TEMACODE"), QVariantList{1}));
        ds->edit();
        ds->setValue(QStringLiteral("TEMANAME"), typed);
        for (const QString &step : std::as_const(steps)) {
            if (step != QLatin1String("save")) {
                serverSteps = serverSteps && server(step);
                continue;
            }
            press(form, "navPost");
            states << (ds->isEditing() ? QStringLiteral("editing ") : QStringLiteral("saved "))
                          + ds->value(QStringLiteral("TEMANAME")).toString();
        }
        if (ds->isEditing())
            ds->cancel();
    });
    QVERIFY(serverSteps);
    QStringList expected;
    for (int i = 0; i < refused; ++i)
        expected << QStringLiteral("editing ") + typed;
    expected << QStringLiteral("saved ") + typed;
    QCOMPARE(states, expected);
    // The list, then one message over it for each refused save.
    QStringList messages = texts(driver);
    QCOMPARE(messages.size(), 1 + refused);
    QTEST(messages.mid(1), "said");

    auto db = m_server->database(QStringLiteral("btz.fdb"), QStringLiteral("SYSDBA"), m_server->sysdbaPassword());
    db->connect();
    fb::Transaction tr(db.get());
    fb::Query q(&tr, QStringLiteral("select TemaName from Tema where TemaCode = 1"));
    q.execute();
    QVERIFY(q.next());
    QCOMPARE(q.toString(QStringLiteral("TemaName")), typed);
    q.close();
    tr.commit();
    db->disconnect();
}

// Two changes cached in one dataset when the connection goes: the refused save keeps both, the
// next one stores both, each checked against the row as it was read.
void TestLostConnection::cachedChangesKept()
{
    auto db = m_server->database(QStringLiteral("btz.fdb"), QStringLiteral("SYSDBA"), m_server->sysdbaPassword());
    db->connect();
    fb::Transaction tr(db.get());
    tr.setReadsApart(true);
    Dataset themes;
    themes.setTransaction(&tr);
    themes.setCachedUpdates(true);
    themes.setSelectSql(QStringLiteral("select TemaCode, TemaLevel, TemaName from Tema order by TemaCode"));
    themes.setModifySql(QStringLiteral("update Tema set TemaName = :TemaName where TemaCode = :OLD_TemaCode"
                                       " and TemaLevel = :OLD_TemaLevel"));
    themes.setRefreshSql(QStringLiteral("select TemaCode, TemaLevel, TemaName from Tema where TemaCode = :TemaCode"
                                        " and TemaLevel = :TemaLevel"));
    QStringList messages;
    themes.setErrorHandler([&](const QString &m) { messages << m.section(QLatin1Char('\n'), 0, 0); });
    themes.open();
    const QString names[] = {QStringLiteral("Кэш два"), QStringLiteral("Кэш три")};
    for (int code : {2, 3}) {
        QVERIFY(themes.locate(QStringLiteral("TEMACODE"), QVariantList{code}));
        themes.edit();
        themes.setValue(QStringLiteral("TEMANAME"), names[code - 2]);
        themes.post();
    }
    QVERIFY(server(QStringLiteral("restart")));
    QVERIFY(!themes.applyAndCommit());
    QCOMPARE(messages, QStringList{Lost});
    QVERIFY(themes.updatesPending());
    QVERIFY(themes.isEditing()); // the last row posted
    QVERIFY(themes.applyAndCommit());
    QVERIFY(!themes.updatesPending());

    fb::Transaction check(db.get());
    fb::Query q(&check, QStringLiteral("select TemaName from Tema where TemaCode in (2, 3) order by TemaCode"));
    q.execute();
    QStringList stored;
    while (q.next())
        stored << q.toString(QStringLiteral("TemaName"));
    q.close();
    check.commit();
    QCOMPARE(stored, (QStringList{names[0], names[1]}));
    themes.close();
    db->disconnect();
}

// A command that finds the connection gone while its transaction holds a write not committed:
// that write went with the connection, so the command stops with the loss instead of going on
// in a new transaction without it. The next statement connects again.
void TestLostConnection::unfinishedWritesNotCarriedOver()
{
    auto db = m_server->database(QStringLiteral("btz.fdb"), QStringLiteral("SYSDBA"), m_server->sysdbaPassword());
    db->connect();
    fb::Transaction tr(db.get());
    fb::Query(&tr, QStringLiteral("insert into Tema (TemaCode, TemaLevel, TemaName) values (7, 1, 'Седьмая')"))
        .execute();
    QVERIFY(server(QStringLiteral("restart")));
    QWidget pressed;
    QTest::keyClick(&pressed, Qt::Key_Space); // the user's next command
    bool lost = false;
    try {
        fb::Query(&tr, QStringLiteral("insert into Tema (TemaCode, TemaLevel, TemaName) values (8, 1, 'Восьмая')"))
            .execute();
    } catch (const fb::Error &e) {
        lost = fb::isConnectionLost(e);
    }
    QVERIFY(lost);
    QVERIFY(!tr.isActive());

    fb::Transaction check(db.get());
    fb::Query q(&check, QStringLiteral("select count(*) from Tema where TemaCode in (7, 8)"));
    q.execute();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    q.close();
    check.commit();
    db->disconnect();
}

// A login the server cannot take: down, or without the security database it checks logins
// against as while it stops or starts (it then says only that the login failed). Either way the
// connection routine says the server does not answer, not that the account is wrong.
void TestLostConnection::loginServerCannotTake_data()
{
    QTest::addColumn<QString>("how"); // "down": paused; "no logins": its security database away
    QTest::addColumn<qint64>("code");
    QTest::newRow("down") << "down" << qint64(fb::codes::network_error);
    QTest::newRow("taking no logins") << "no logins" << qint64(fb::codes::login_error);
}

void TestLostConnection::loginServerCannotTake()
{
    QFETCH(QString, how);
    QFETCH(qint64, code);
    QFile aliases(m_control.dir() + QStringLiteral("/root/databases.conf"));
    QVERIFY(aliases.open(QIODevice::ReadOnly));
    const QByteArray kept = aliases.readAll();
    aliases.close();
    dm->DB_BTZ->disconnect();
    if (how == QLatin1String("down")) {
        QVERIFY(server(QStringLiteral("pause")));
    } else {
        // The base under a name whose logins are checked against a security database that is not there.
        QVERIFY(aliases.open(QIODevice::Append));
        aliases.write("\nnologins = " + m_server->databaseDir().toUtf8()
                      + "/btz.fdb\n{\n    SecurityDatabase = " + m_control.dir().toUtf8() + "/root/none.fdb\n}\n");
        aliases.close();
        const QString name = m_server->connectionString(QStringLiteral("btz.fdb"));
        dm->DB_BTZ->setConnectionString(name.left(name.indexOf(QLatin1Char(':')) + 1) + QStringLiteral("nologins"));
    }
    DialogDriver driver;
    const bool connected = fmMain->ConnectDB(DbKind::BTZ);
    QVERIFY(aliases.open(QIODevice::WriteOnly | QIODevice::Truncate));
    aliases.write(kept);
    aliases.close();
    QVERIFY(!connected);
    QCOMPARE(driver.count(), 1);
    QCOMPARE(driver.last().caption, QStringLiteral("Ошибка сервера"));
    QCOMPARE(driver.last().text,
             QStringLiteral("В результате попытки подключения к серверу\n  получено сообщение об "
                            "ошибке:\n")
                 + NoAnswer + QStringLiteral("\nПроверьте, что сервер запущен и доступен по сети.\nКод ошибки: ")
                 + QString::number(code));
}

QTEST_MAIN(TestLostConnection)
#include "tst_lostconnection_server.moc"
