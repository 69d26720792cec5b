// Two users of one base on the private server: a save never silently overwrites the other's change.
#include "FbServer.h"
#include "Rows.h"

#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kFile = QStringLiteral("dataset_users.fdb");
const QStringList kFields{QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Body")};

const char *const kSeed[] = {
    "delete from Note",
    "insert into Note (Id, Name, Body) values (1, 'Первая', 'Текст один')",
    "insert into Note (Id, Name, Body) values (2, 'Вторая', 'Текст два')",
};

// One user: a connection with a transaction set up as the programs set theirs.
struct User {
    std::unique_ptr<fb::Database> db;
    std::unique_ptr<fb::Transaction> tr;
};

} // namespace

class TestDatasetServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void anotherUsersChange_data();
    void anotherUsersChange();

private:
    User user() const;
    QStringList baseRows() const;

    testsupport::FbServer m_server;
    std::unique_ptr<fb::Database> m_admin;
};

User TestDatasetServer::user() const
{
    User u;
    u.db = m_server.database(kFile, QStringLiteral("SYSDBA"), m_server.sysdbaPassword());
    u.db->connect();
    u.tr = std::make_unique<fb::Transaction>(u.db.get());
    u.tr->setEndAction(fb::Transaction::EndAction::Rollback);
    u.tr->setReadsApart(true);
    return u;
}

QStringList TestDatasetServer::baseRows() const
{
    fb::Transaction tr(m_admin.get());
    tr.setEndAction(fb::Transaction::EndAction::Rollback);
    fb::Query q(&tr, QStringLiteral("select Id, Name, Body from Note order by Id"));
    q.execute();
    const QStringList rows = testsupport::queryRows(q);
    tr.commit();
    return rows;
}

void TestDatasetServer::initTestCase()
{
    VELT_REQUIRE_FBSERVER(m_server);
    m_admin = m_server.createDatabase(kFile);
    fb::Transaction tr(m_admin.get());
    fb::Query q(&tr, QStringLiteral("create table Note (Id integer not null primary key, Name varchar(40), "
                                    "Body blob sub_type text)"));
    q.execute();
    tr.commit();
}

void TestDatasetServer::cleanupTestCase()
{
    if (m_admin)
        m_admin->disconnect();
}

// B reads the rows, A changes or deletes row 1 and commits, then B saves row 1: refused with its
// own message, B's typing kept, A's change in the base. A row nobody changed saves as before.
void TestDatasetServer::anotherUsersChange_data()
{
    QTest::addColumn<QString>("otherSql"); // A's change, committed; empty: none
    QTest::addColumn<bool>("deleting");    // B deletes row 1 instead of renaming it
    QTest::addColumn<QString>("message");  // the start of B's message; empty: saved

    const QString changed = QStringLiteral("Запись изменена другим пользователем. ");
    const QString vanished = QStringLiteral("Запись не найдена в базе данных");
    const QString rename = QStringLiteral("update Note set Name = 'Чужое имя' where Id = 1");
    const QString body = QStringLiteral("update Note set Body = 'Чужой текст' where Id = 1");
    const QString gone = QStringLiteral("delete from Note where Id = 1");
    QTest::newRow("modify after a rename") << rename << false << changed;
    QTest::newRow("modify after a text change") << body << false << changed;
    QTest::newRow("modify after a delete") << gone << false << vanished;
    QTest::newRow("delete after a rename") << rename << true << changed;
    QTest::newRow("delete after a delete") << gone << true << vanished;
    QTest::newRow("modify, nobody else") << QString() << false << QString();
    QTest::newRow("delete, nobody else") << QString() << true << QString();
    QTest::newRow("modify after a change of another row")
        << QStringLiteral("update Note set Name = 'Другая' where Id = 2") << false << QString();
}

void TestDatasetServer::anotherUsersChange()
{
    VELT_REQUIRE_FBSERVER(m_server);
    QFETCH(QString, otherSql);
    QFETCH(bool, deleting);
    QFETCH(QString, message);
    {
        fb::Transaction tr(m_admin.get());
        for (const char *sql : kSeed) {
            fb::Query q(&tr, QString::fromUtf8(sql));
            q.execute();
        }
        tr.commit();
    }
    User a = user();
    User b = user();

    Dataset notes;
    notes.setTransaction(b.tr.get());
    notes.setCachedUpdates(true);
    notes.setSelectSql(QStringLiteral("select Id, Name, Body from Note order by Id"));
    notes.setModifySql(QStringLiteral("update Note set Name = :Name, Body = :Body where Id = :OLD_Id"));
    notes.setDeleteSql(QStringLiteral("delete from Note where Id = :OLD_Id"));
    notes.setRefreshSql(QStringLiteral("select Id, Name, Body from Note where Id = :Id"));
    QStringList messages;
    notes.setErrorHandler([&](const QString &m) { messages << m; });
    notes.open();
    QCOMPARE(notes.recordCount(), 2);
    notes.first();

    if (!otherSql.isEmpty()) {
        fb::Query q(a.tr.get(), otherSql);
        q.execute();
        a.tr->commit();
    }
    const QStringList othersBase = baseRows();

    if (deleting) {
        notes.remove();
    } else {
        notes.edit();
        notes.setValue(QStringLiteral("Name"), QStringLiteral("Моё имя"));
        notes.post();
    }
    const bool saved = notes.applyAndCommit();
    QCOMPARE(saved, message.isEmpty());
    QVERIFY(!b.tr->isActive());
    if (saved) {
        QVERIFY(messages.isEmpty());
        // The row saved is as the base holds it (the other rows stay as they were read).
        QCOMPARE(testsupport::datasetRows(notes, kFields).first(), baseRows().first());
        QCOMPARE(baseRows().size(), deleting ? 1 : 2);
        if (!deleting)
            QCOMPARE(notes.value(QStringLiteral("Name")).toString(), QStringLiteral("Моё имя"));
    } else {
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(message), qPrintable(messages.first()));
        QCOMPARE(baseRows(), othersBase); // nothing of B's is written
        if (!deleting && otherSql != QLatin1String("delete from Note where Id = 1")) {
            // The typed row is kept in editing; cancel shows the other's change.
            QCOMPARE(notes.state(), Dataset::State::Edit);
            QCOMPARE(notes.value(QStringLiteral("Name")).toString(), QStringLiteral("Моё имя"));
            notes.cancel();
        }
        // A row the other deleted cannot come back; every row shows the base.
        QCOMPARE(notes.isEditing(), false);
        QCOMPARE(testsupport::datasetRows(notes, kFields), baseRows());
    }
    notes.close();
    a.db->disconnect();
    b.db->disconnect();
}

QTEST_GUILESS_MAIN(TestDatasetServer)
#include "tst_dataset_server.moc"
