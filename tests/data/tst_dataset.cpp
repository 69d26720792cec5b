// Dataset and DatasetModel against the embedded engine.
#include "DataFixture.h"
#include "TestSupport.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace datatest;

namespace {

// Gives the first column of the first row, or an invalid QVariant when the statement yields no
// row. The value is taken out before the query is closed.
QVariant scalar(fb::Transaction &tr, const QString &sql)
{
    fb::Query q(&tr, sql);
    q.execute();
    const QVariant v = q.next() ? q.value(0) : QVariant();
    q.close();
    return v;
}

// Runs one statement and leaves the transaction open. Callers rely on that: an uncommitted change
// made through a second connection is how the tests below hold a lock, and a test that wants the
// change visible commits it itself.
void exec(fb::Transaction &tr, const QString &sql)
{
    fb::Query q(&tr, sql);
    q.execute();
}

// These names stand in the column order of themeRowsSql(), because rows are compared as text
// joined with '|', such as "1|1|Первая". A different order here would make equal rows look
// different.
const QStringList kThemeFields{QStringLiteral("TemaCode"), QStringLiteral("TemaLevel"), QStringLiteral("TemaName")};

// Notes: a unique code, a name of 500 characters, and a trigger that refuses the name "Отказ".
const char *const kNotesSchema = R"(
create generator GN_NOTE;
create exception E_NOTE 'Запись отклонена';
create table Note (
  Id integer not null primary key,
  Code varchar(10) not null unique,
  Name varchar(500));
set term ^;
create trigger Note_Refuse for Note before insert or update as
begin
  if (new.Name = 'Отказ') then exception E_NOTE;
end^
set term ;^
alter sequence GN_NOTE restart with 100;
commit;
)";
// Puts the table back to two rows before a test row starts, and commits so that other connections
// see them. The generator is not reset, so new Ids keep growing from one test row to the next and
// cannot be compared with fixed numbers.
const char *const kNotesSeed = R"(
delete from Note;
insert into Note values (1, 'A', 'Первая');
insert into Note values (2, 'B', 'Вторая');
commit;
)";
// The order by is part of the comparison: the row lists are compared element by element, so an
// unordered select could fail with equal contents.
const char *const kNoteRows = "select Id, Code, Name from Note order by Id";
const QStringList kNoteFields{QStringLiteral("Id"), QStringLiteral("Code"), QStringLiteral("Name")};

} // namespace

// Qt Test runs initTestCase first, then the test slots, calling a slot once for each row its _data
// slot adds. Most tests build their own TestBase and cannot disturb one another. Those working on
// Note share one base, so the ones that write reseed it first.
class TestDataset : public QObject {
    Q_OBJECT
    std::unique_ptr<TestBase> m_notes; // shared by the rows that take the Note table

private slots:
    void initTestCase();
    void newRow_data();
    void newRow();
    void cancelRollsBack_data();
    void cancelRollsBack();
    void failureShowsTheBase_data();
    void failureShowsTheBase();
    void rollbackElsewhereRereads();
    void refusedPostKeepsTyping_data();
    void refusedPostKeepsTyping();
    void maxLength();
    void insertAfterSelectChanged();
    void deleteProtocol_data();
    void deleteProtocol();
    void moveWhileEditing_data();
    void moveWhileEditing();
    void masterDetail();
    void locate_data();
    void locate();
    void bookmarksSurviveRefresh();
    void refreshRecord();
    void onDemandFetch();
    void openAtEnd_data();
    void openAtEnd();
    void transactionEnd_data();
    void transactionEnd();
    void readsApart_data();
    void readsApart();
    void blobs();
    void sortOrder();
    void modelTester();
};

// Prepares what outlives a single test: the default error handler, which is replaced by an empty
// one for the whole run, and the shared base with the Note table. Tests that count messages
// install a handler on their own dataset.
void TestDataset::initTestCase()
{
    Dataset::setDefaultErrorHandler({});
    m_notes = std::make_unique<TestBase>();
    QVERIFY(m_notes->isValid());
    // The schema script ends in a commit, so connections opened later by the tests find the table.
    // The scripts are kept as UTF-8 bytes and need fromUtf8 for their Cyrillic text.
    fb::ScriptRunner(&m_notes->db, &m_notes->tr).run(QString::fromUtf8(kNotesSchema));
}

// A new row takes the next generator value when it is created; a cancelled one leaves a gap. The
// post is applied and committed at once, visible to another connection, while another dataset
// on the same transaction keeps its cursor.
void TestDataset::newRow_data()
{
    QTest::addColumn<bool>("cancelFirst");
    // The first row created draws 101. When that row is cancelled the number is not given back, so
    // the row posted after it gets 102.
    QTest::addColumn<int>("expectedCode");
    QTest::newRow("post") << false << 101;
    QTest::newRow("cancel, then post") << true << 102;
}

void TestDataset::newRow()
{
    QFETCH(bool, cancelFirst);
    QFETCH(int, expectedCode);
    // The 200 rows are for the Big table, which has to be longer than what opening reads so that
    // its cursor is still under way when the other dataset commits.
    TestBase base(200);
    Dataset themes;
    setUpThemes(themes, &base.tr);
    // Runs inside append(), before control returns to the test, which is why TemaLevel already
    // reads 2 right after the append.
    themes.setHook(Dataset::AfterInsert, [](Dataset &ds) { ds.setValue(QStringLiteral("TemaLevel"), 2); });
    // The save hangs on post() through this hook, so the test body makes no call to apply or
    // commit. QVERIFY in a lambda returns from the lambda alone; the test body goes on after a
    // failure here, though the failure is recorded.
    themes.setHook(Dataset::AfterPost, [](Dataset &ds) { QVERIFY(ds.applyAndCommit()); });
    Dataset big;
    big.setTransaction(&base.tr);
    big.setSelectSql(QStringLiteral("select Id, Name from Big order by Id"));
    big.open();
    themes.open();
    // Opening has read a single row, so 199 are still to come from the cursor when the commit
    // happens.
    QCOMPARE(big.rowCount(), 1);

    if (cancelFirst) {
        themes.append();
        QCOMPARE(themes.value(QStringLiteral("TemaCode")).toInt(), 101);
        themes.cancel();
        // The cancelled row is gone from the rows held, back to the three themes, while the
        // generator keeps its new value.
        QCOMPARE(themes.rowCount(), 3);
    }
    themes.append();
    QCOMPARE(themes.state(), Dataset::State::Insert);
    // Row indexes start at 0: with three themes held, the appended row is number 3.
    QCOMPARE(themes.currentRow(), 3);
    QCOMPARE(themes.value(QStringLiteral("TemaCode")).toInt(), expectedCode);
    QCOMPARE(themes.value(QStringLiteral("TemaLevel")).toInt(), 2);
    themes.setValue(QStringLiteral("TemaName"), QStringLiteral("Новая"));
    themes.post();
    QCOMPARE(themes.state(), Dataset::State::Browse);
    // Nothing is left in the cache because the AfterPost hook has already applied and committed
    // it.
    QVERIFY(!themes.updatesPending());
    QCOMPARE(themes.value(QStringLiteral("qCnt")).toInt(), 0); // the refresh statement ran

    // A separate connection sees committed data alone, so finding the name there proves the commit
    // and not merely the sending of the insert.
    auto other = base.connect();
    QCOMPARE(scalar(other->tr,
                    QStringLiteral("select TemaName from Tema where TemaCode = %1 and TemaLevel = 2").arg(expectedCode))
                 .toString(),
             QStringLiteral("Новая"));
    // The commit in the hook went through the transaction this cursor reads in. The dataset must
    // still be open with rows left to fetch, and the count must still give 200.
    QVERIFY(big.isActive());
    QVERIFY(big.canFetchMore());
    QCOMPARE(big.recordCount(), 200);
}

void TestDataset::cancelRollsBack_data()
{
    QTest::addColumn<bool>("applied");
    // The two rows differ in where the change lives: in the dataset's cache, where dropping the
    // cache is enough, or already in the transaction, where the rollback has to undo it and the
    // row has to be read again.
    QTest::newRow("change only in the cache") << false;
    QTest::newRow("change applied, not committed") << true;
}

void TestDataset::cancelRollsBack()
{
    QFETCH(bool, applied);
    TestBase base;
    Dataset themes;
    setUpThemes(themes, &base.tr);
    themes.open();
    themes.edit();
    themes.setValue(QStringLiteral("TemaName"), QStringLiteral("Изменённая"));
    themes.post();
    QVERIFY(themes.updatesPending());
    if (applied) {
        // Applying empties the cache but leaves the transaction uncommitted, so updatesPending()
        // turns false although the change can still be rolled back.
        themes.applyUpdates();
        QVERIFY(!themes.updatesPending());
    }
    QVERIFY(themes.cancelAndRollback());
    QCOMPARE(themes.value(QStringLiteral("TemaName")).toString(), QStringLiteral("Первая"));
    // Compares the whole list with what the base holds, so a row left over in the dataset, or lost
    // from it, would show as well as a wrong name.
    QCOMPARE(datasetRows(themes, kThemeFields), baseRows(base.db, themeRowsSql()));
}

// When applying or committing fails, the cache is dropped, the rows are read again and the
// engine's message reaches the error handler; a lock conflict never waits. A refused post comes
// back in editing; a refused delete and an edit of a row the base no longer holds do not.
void TestDataset::failureShowsTheBase_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("otherSql"); // run by a second connection first
    QTest::addColumn<bool>("otherCommits");
    QTest::addColumn<qint64>("code"); // expected engine code (0: our own refusal)
    QTest::addColumn<Dataset::State>("stateAfter");

    // Theme 1 has questions 10 and 11 in Quest, so the engine refuses to delete it.
    QTest::newRow("delete refused by a foreign key")
        << "delete1" << QString() << false << qint64(fb::codes::foreign_key) << Dataset::State::Browse;
    // The second connection leaves its update uncommitted and so holds the row. The refused edit
    // comes back in state Edit; the delete in the next row has no typing to keep and ends in
    // Browse.
    QTest::newRow("modify meets a lock") << "rename2"
                                         << "update Tema set TemaName = 'Чужая' where TemaCode = 2" << false
                                         << qint64(fb::codes::update_conflict) << Dataset::State::Edit;
    QTest::newRow("delete meets a lock") << "delete2"
                                         << "update Tema set TemaName = 'Чужая' where TemaCode = 2" << false
                                         << qint64(fb::codes::update_conflict) << Dataset::State::Browse;
    // The key moves from 3 to 30 and is committed, so there is no row 3 left to update. The engine
    // reports no error for that, hence code 0, and with the row gone there is nothing to return to
    // editing.
    QTest::newRow("row changed by another user")
        << "rename3"
        << "update Tema set TemaCode = 30 where TemaCode = 3" << true << qint64(0) << Dataset::State::Browse;
    // Key 3 with level 2 belongs to the third theme. The refused row stays in state Insert with
    // what was typed.
    QTest::newRow("insert of a taken key")
        << "insert3" << QString() << false << qint64(fb::codes::unique_key) << Dataset::State::Insert;
}

// Each row takes the same path: the second connection gets in the way, the dataset posts into its
// cache, applying fails, and the dataset must then show the base and be able to save again.
void TestDataset::failureShowsTheBase()
{
    QFETCH(QString, action);
    QFETCH(QString, otherSql);
    QFETCH(bool, otherCommits);
    QFETCH(qint64, code);
    QFETCH(Dataset::State, stateAfter);
    TestBase base;
    auto other = base.connect();
    Dataset themes;
    setUpThemes(themes, &base.tr);
    QStringList messages;
    // Collects the messages, so the test can check that one failure is reported once and that
    // lastErrorMessage() holds the same text.
    themes.setErrorHandler([&](const QString &m) { messages << m; });
    themes.open();
    if (!otherSql.isEmpty()) {
        // Left open unless otherCommits is set: an open change acts as a lock, a committed one as
        // a row changed behind the dataset's back.
        exec(other->tr, otherSql);
        if (otherCommits)
            other->tr.commit();
    }

    if (action == QLatin1String("delete1") || action == QLatin1String("delete2")) {
        // The last character of the action is the theme's code: "delete2" gives right(1) = "2", so
        // theme 2 is located. The rename actions are read the same way.
        QVERIFY(themes.locate(QStringLiteral("TemaCode"), action.right(1).toInt()));
        themes.remove();
    } else if (action.startsWith(QLatin1String("rename"))) {
        QVERIFY(themes.locate(QStringLiteral("TemaCode"), action.right(1).toInt()));
        themes.edit();
        themes.setValue(QStringLiteral("TemaName"), QStringLiteral("Моя"));
        themes.post();
    } else {
        themes.append();
        // Typed over the value the generator supplied when the row was created, to run into the
        // existing key on purpose.
        themes.setValue(QStringLiteral("TemaCode"), 3);
        themes.setValue(QStringLiteral("TemaLevel"), 2);
        themes.post();
    }
    // Started after the post, which has so far filled just the cache, so the time measured is that
    // of applying and committing.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!themes.applyAndCommit());
    QVERIFY2(timer.elapsed() < 5000, "a conflict must not wait");
    QCOMPARE(messages.size(), 1);
    QVERIFY(!messages.first().isEmpty());
    QCOMPARE(themes.lastErrorMessage(), messages.first());
    // The engine may report a lock under either of two codes, so both are accepted where the table
    // asks for update_conflict.
    if (code == fb::codes::update_conflict)
        QVERIFY(themes.lastErrorCode() == fb::codes::update_conflict
                || themes.lastErrorCode() == fb::codes::lock_conflict);
    else
        QCOMPARE(qint64(themes.lastErrorCode()), code);
    // A failed save leaves the dataset open with an empty cache, even when the refused row has
    // been put back into editing.
    QVERIFY(themes.isActive());
    QVERIFY(!themes.updatesPending());
    QCOMPARE(themes.state(), stateAfter);
    themes.cancel(); // the kept row goes; every other row shows the base

    // Drops the second connection's uncommitted name so that it no longer holds the row. When that
    // connection has committed, there is no active transaction left to end.
    if (other->tr.isActive())
        other->tr.rollback();
    QCOMPARE(datasetRows(themes, kThemeFields), baseRows(base.db, themeRowsSql()));
    // The transaction is usable again.
    themes.first();
    // The first theme is edited because none of the cases above removes or changes it, so this
    // save has to succeed after each of them.
    themes.edit();
    themes.setValue(QStringLiteral("TemaName"), QStringLiteral("После ошибки"));
    themes.post();
    QVERIFY(themes.applyAndCommit());
    QCOMPARE(datasetRows(themes, kThemeFields), baseRows(base.db, themeRowsSql()));
}

// Changes one dataset applied but did not commit are gone when another dataset on the same
// transaction rolls back; the first one shows the base again.
void TestDataset::rollbackElsewhereRereads()
{
    TestBase base;
    Dataset themes, questions;
    setUpThemes(themes, &base.tr);
    setUpQuestions(questions, &base.tr, &themes);
    themes.open();
    questions.open();
    themes.edit();
    themes.setValue(QStringLiteral("TemaName"), QStringLiteral("Не сохранится"));
    themes.post();
    // From here the new name exists in the shared transaction and no longer as a pending change of
    // the cache.
    themes.applyUpdates();
    QCOMPARE(themes.value(QStringLiteral("TemaName")).toString(), QStringLiteral("Не сохранится"));
    // The rollback is asked of the detail dataset, while the rows it makes wrong are those of
    // themes. Themes has to learn of it through the shared transaction and read its rows again.
    QVERIFY(questions.cancelAndRollback());
    QCOMPARE(themes.value(QStringLiteral("TemaName")).toString(), QStringLiteral("Первая"));
    QCOMPARE(datasetRows(themes, kThemeFields), baseRows(base.db, themeRowsSql()));
}

// A post refused before sending (too long, a character WIN1251 lacks) or by the base (a taken
// key, a trigger, a lock held by another connection) keeps the row in editing with what was
// typed, the base unchanged. Post after correcting stores it; cancel gives the base's row back
// or removes the new one.
void TestDataset::refusedPostKeepsTyping_data()
{
    // The columns describe one refusal: which field gets which bad value, what the second
    // connection does meanwhile, and how the refusal is to be recognised.
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");    // a null text: NULL
    QTest::addColumn<QString>("otherSql"); // run by a second connection before the post, not committed
    QTest::addColumn<QString>("messagePart");
    QTest::addColumn<QList<qint64>>("codes"); // engine codes accepted; empty: refused before sending

    // Stays uncommitted when it runs, so row 1 is held and the test's own update of it conflicts.
    const QString lock = QStringLiteral("update Note set Name = 'Чужая' where Id = 1");
    // The second connection's uncommitted row holds the code the new row wants.
    const QString lockCode = QStringLiteral("insert into Note values (50, 'C', 'Чужая')");
    // Either code may be reported for a lock, so a case passes with whichever one arrives.
    const QList<qint64> conflict{fb::codes::update_conflict, fb::codes::lock_conflict};
    // The cases run both for a new row and for an edited one, because the refused row must come
    // back as Insert in one case and as Edit in the other.
    for (const bool inserting : {true, false}) {
        const char *how = inserting ? "insert" : "edit";
        // QChar 0x044F is the letter «я»; 600 of them exceed the varchar(500). The message has to
        // name the limit, and the empty code list says that post() itself must throw.
        QTest::addRow("%s: 600 letters in a 500-character column", how)
            << inserting << "Name" << QString(600, QChar(0x044F)) << QString() << "500" << QList<qint64>();
        QTest::addRow("%s: A ≤ 5", how) << inserting << "Name"
                                        << "A ≤ 5" << QString() << "«≤»" << QList<qint64>();
        // This character takes two UTF-16 units in a QString. The message has to quote it whole,
        // so code that checked and reported one unit at a time would fail here.
        QTest::addRow("%s: emoji", how) << inserting << "Name" << QStringLiteral("Смайл \U0001F600") << QString()
                                        << QStringLiteral("«\U0001F600»") << QList<qint64>();
        // The null QString asks for NULL in Code, also in a new row, where it replaces the "N"
        // typed before it.
        QTest::addRow("%s: required column left empty", how)
            << inserting << "Code" << QString() << QString() << "«CODE» должно иметь значение" << QList<qint64>();
        QTest::addRow("%s: duplicate key", how) << inserting << "Code"
                                                << "B" << QString() << "NOTE" << QList<qint64>{fb::codes::unique_key};
        // The expected text is that of the exception created in the schema, so the message from
        // the trigger must reach the user's handler.
        QTest::addRow("%s: refusing trigger", how)
            << inserting << "Name"
            << "Отказ" << QString() << "Запись отклонена" << QList<qint64>{335544517};
        // An existing row can be locked directly, a new one cannot. For an insert the conflict
        // comes from the unique Code "C", which the second connection has inserted but not
        // committed; the engine may then also answer with the unique-key code.
        if (inserting)
            QTest::addRow("%s: key held by a second connection", how)
                << inserting << "Code"
                << "C" << lockCode << "" << (conflict + QList<qint64>{fb::codes::unique_key});
        else
            QTest::addRow("%s: row locked by a second connection", how) << inserting << "Name"
                                                                        << "Моя правка" << lock << "" << conflict;
    }
}

// Plays each refusal twice: once followed by a cancel, once by a correction and a successful post.
// The start and refusedPost lambdas hold the common steps and read and set the local id.
void TestDataset::refusedPostKeepsTyping()
{
    QFETCH(bool, inserting);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, otherSql);
    QFETCH(QString, messagePart);
    QFETCH(QList<qint64>, codes);
    TestBase &base = *m_notes;
    // Rows stored by the previous test row are still in the shared base, so the table is brought
    // back to A and B before the reference list is read.
    fb::ScriptRunner(&base.db, &base.tr).run(QString::fromUtf8(kNotesSeed));
    const QStringList before = baseRows(base.db, QString::fromUtf8(kNoteRows));
    auto other = base.connect();

    // The content program's protocol: a post is applied and committed, a cancel rolled back.
    Dataset notes;
    notes.setTransaction(&base.tr);
    // With cached updates, post() first stores the row locally and the AfterPost hook sends it.
    // That separates two kinds of refusal: one found before sending is thrown by post(), one from
    // the base goes to the error handler while post() returns normally.
    notes.setCachedUpdates(true);
    notes.setSelectSql(QStringLiteral("select Id, Code, Name from Note order by Id"));
    notes.setInsertSql(QStringLiteral("insert into Note (Id, Code, Name) values (:Id, :Code, :Name)"));
    notes.setModifySql(QStringLiteral("update Note set Code = :Code, Name = :Name where Id = :OLD_Id"));
    notes.setDeleteSql(QStringLiteral("delete from Note where Id = :OLD_Id"));
    notes.setGenerator(QStringLiteral("Id"), QStringLiteral("GN_NOTE"));
    // The result is ignored on purpose of the check that follows: a failed save is recognised by
    // the handler's message, the error code and the row's state.
    notes.setHook(Dataset::AfterPost, [](Dataset &ds) { ds.applyAndCommit(); });
    notes.setHook(Dataset::AfterCancel, [](Dataset &ds) { ds.cancelAndRollback(); });
    QStringList reported;
    notes.setErrorHandler([&](const QString &m) { reported << m; });
    notes.open();

    // Stays 1 for an edit, which works on row 1; an insert replaces it with the number the
    // generator gave.
    int id = 1;
    auto start = [&] {
        if (inserting) {
            notes.append();
            id = notes.value(QStringLiteral("Id")).toInt();
            // The new row is filled with valid values first, so that the one field set afterwards
            // is the sole reason for the refusal.
            notes.setValue(QStringLiteral("Code"), QStringLiteral("N"));
            notes.setValue(QStringLiteral("Name"), QStringLiteral("Новая"));
        } else {
            QVERIFY(notes.locate(QStringLiteral("Id"), 1));
            notes.edit();
        }
        // A null text is turned into an empty QVariant so that the column is set to NULL and not
        // to a text value.
        notes.setValue(field, typed.isNull() ? QVariant() : QVariant(typed));
        if (!otherSql.isEmpty())
            exec(other->tr, otherSql);
    };
    // Posts and expects the refusal: its message, the row in editing with the typed text.
    auto refusedPost = [&] {
        // Emptied so that the message count below belongs to this post alone.
        reported.clear();
        QString thrown;
        try {
            notes.post();
        } catch (const fb::Error &e) {
            thrown = e.message();
        }
        // An empty code list means the refusal came before sending: an exception and no call of
        // the handler. Otherwise the reverse is required: no exception, one message, and an engine
        // code from the list.
        if (codes.isEmpty()) {
            QVERIFY2(thrown.contains(messagePart), qPrintable(thrown));
            QVERIFY(reported.isEmpty());
        } else {
            QVERIFY2(thrown.isEmpty(), qPrintable(thrown));
            QCOMPARE(reported.size(), 1);
            QVERIFY2(reported.first().contains(messagePart), qPrintable(reported.first()));
            QVERIFY2(codes.contains(qint64(notes.lastErrorCode())), qPrintable(QString::number(notes.lastErrorCode())));
        }
        // Whatever the kind of refusal, the row has kept its state, the typed value and its Id,
        // and still counts as modified. Without the last, leaving the row would drop the typing
        // and not post it again.
        QCOMPARE(notes.state(), inserting ? Dataset::State::Insert : Dataset::State::Edit);
        QCOMPARE(notes.value(field).toString(), typed);
        QCOMPARE(notes.value(QStringLiteral("Id")).toInt(), id);
        QVERIFY(notes.isModified());
        // Leaving the row posts it again; refused again, the cursor stays on it.
        const int row = notes.currentRow();
        // Moving away has to be stopped by an exception, since a base refusal in post() alone
        // throws nothing. Both kinds are accepted, Abort and fb::Error, and the cursor must not
        // have moved in either case.
        bool stopped = false;
        try {
            notes.next();
        } catch (const Abort &) {
            stopped = true;
        } catch (const fb::Error &) {
            stopped = true;
        }
        QVERIFY(stopped);
        QCOMPARE(notes.currentRow(), row);
        QCOMPARE(notes.state(), inserting ? Dataset::State::Insert : Dataset::State::Edit);
        QCOMPARE(notes.value(field).toString(), typed);
        QCOMPARE(notes.value(QStringLiteral("Id")).toInt(), id);
        // Must come after the second attempt, which needs the lock still held to be refused again,
        // and before the corrected post, which would otherwise meet the same lock.
        if (other->tr.isActive())
            other->tr.rollback();
        // Two refused attempts have left the table exactly as it was seeded.
        QCOMPARE(baseRows(base.db, QString::fromUtf8(kNoteRows)), before);
    };

    // Refused, then cancelled: the base's row is back, or the new row is gone.
    start();
    refusedPost();
    // Kept to show that the row created in the second pass draws a higher number than this
    // cancelled one.
    const int firstId = id;
    // The AfterCancel hook rolls back as part of this call, so the row given back afterwards is
    // the base's.
    notes.cancel();
    QCOMPARE(notes.state(), Dataset::State::Browse);
    QCOMPARE(datasetRows(notes, kNoteFields), before);
    QCOMPARE(baseRows(base.db, QString::fromUtf8(kNoteRows)), before);

    // Refused, then corrected: the post stores it (a new row with the code it drew, never one
    // drawn before).
    start();
    refusedPost();
    // With a first row of, say, 100 the second must be above it: a cancelled number is not used
    // again.
    if (inserting)
        QVERIFY(id > firstId);
    // Both corrections pass the checks that refused the first value: "Z" is free and fits
    // varchar(10), and the text is short, made of WIN1251 letters and not the name the trigger
    // refuses.
    const QString corrected = field == QLatin1String("Code") ? QStringLiteral("Z") : QStringLiteral("Исправлено");
    notes.setValue(field, corrected);
    reported.clear();
    notes.post();
    QVERIFY2(reported.isEmpty(), qPrintable(reported.join(QLatin1Char('\n'))));
    QCOMPARE(notes.state(), Dataset::State::Browse);
    const QStringList after = baseRows(base.db, QString::fromUtf8(kNoteRows));
    QCOMPARE(datasetRows(notes, kNoteFields), after);
    // Builds the expected row from the corrected field and the untouched ones. Correcting Name in
    // the edited row gives "1|A|Исправлено"; correcting Code in a new row gives its Id followed by
    // "|Z|Новая".
    const QString stored =
        QString::number(id) + QLatin1Char('|')
        + (field == QLatin1String("Code") ? corrected : (inserting ? QStringLiteral("N") : QStringLiteral("A")))
        + QLatin1Char('|')
        + (field == QLatin1String("Name") ? corrected
                                          : (inserting ? QStringLiteral("Новая") : QStringLiteral("Первая")));
    QVERIFY2(after.contains(stored), qPrintable(after.join(QLatin1Char(' '))));
    // An insert makes three rows of the seeded two; an edit leaves two.
    QCOMPARE(after.size(), before.size() + (inserting ? 1 : 0));
}

// A text field's length in characters is its column's, as the engine describes it.
// The statements bind by the fields of the select the dataset was opened with: another select
// over the same table, its columns in another order, still sends each value to its own column.
void TestDataset::insertAfterSelectChanged()
{
    TestBase &base = *m_notes;
    fb::ScriptRunner(&base.db, &base.tr).run(QString::fromUtf8(kNotesSeed));
    Dataset notes;
    notes.setTransaction(&base.tr);
    // The parameter :NAME is written in capitals while the field is set as "Name", so binding has
    // to match names without regard to case.
    notes.setInsertSql(QStringLiteral("insert into Note (Id, Code, Name) values (:Id, :Code, :NAME)"));
    const QStringList selects{QString::fromUtf8(kNoteRows),
                              QStringLiteral("select Name, Code, Id from Note order by Id")};
    // The first pass stores row 10 through a select in the order Id, Code, Name, the second row 11
    // through Name, Code, Id. Column positions remembered from the first open would send the name
    // to Id in the second pass.
    for (int k = 0; k < selects.size(); ++k) {
        notes.setSelectSql(selects.at(k));
        notes.open();
        notes.append();
        notes.setValue(QStringLiteral("Id"), 10 + k);
        notes.setValue(QStringLiteral("Code"), QStringLiteral("C%1").arg(k));
        notes.setValue(QStringLiteral("Name"), QStringLiteral("Имя %1").arg(k));
        // No cached updates are set here, so the post sends the insert without a separate
        // applyUpdates().
        notes.post();
        notes.close();
    }
    // Read in the same transaction, since the two rows have not been committed.
    fb::Query stored(&base.tr, QStringLiteral("select Id, Code, Name from Note where Id >= 10 order by Id"));
    stored.execute();
    QCOMPARE(testsupport::queryRows(stored),
             (QStringList{QStringLiteral("10|C0|Имя 0"), QStringLiteral("11|C1|Имя 1")}));
    // Takes rows 10 and 11 away again, so the shared table stays as seeded.
    base.tr.rollback();
}

void TestDataset::maxLength()
{
    TestBase &base = *m_notes;
    Dataset notes;
    notes.setTransaction(&base.tr);
    notes.setSelectSql(QStringLiteral("select Id, Code, Name, Name || '!' as Shout from Note"));
    notes.open();
    QCOMPARE(notes.maxLength(QStringLiteral("Code")), 10);
    QCOMPARE(notes.maxLength(QStringLiteral("Name")), 500);
    // 0 stands for "no limit known": a number has no text length, and an unknown field name gives
    // 0 as well, where setSortOrder() throws for one.
    QCOMPARE(notes.maxLength(QStringLiteral("Id")), 0);
    QCOMPARE(notes.maxLength(QStringLiteral("Shout")), 0); // an expression: nothing to hold it
    QCOMPARE(notes.maxLength(QStringLiteral("NoSuchField")), 0);
    notes.close();
}

// The content program's delete protocol: the before hook records the decision or stops the
// delete, the row leaves the cache, the after hook keeps the following row, applies or cancels,
// and returns to the kept row.
void TestDataset::deleteProtocol_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("rowsAfter");
    QTest::addColumn<int>("currentCode");
    // With "yes" theme 2 is gone and the cursor is on theme 3. With "no" theme 2 is back, but the
    // cursor is still on 3, because the bookmark was taken after the row had left. With "abort"
    // nothing moved, so it stays on 2.
    QTest::newRow("yes") << "yes" << QStringList{"1|1|Первая", "3|2|Третья"} << 3;
    QTest::newRow("no") << "no" << QStringList{"1|1|Первая", "2|1|Вторая", "3|2|Третья"} << 3;
    QTest::newRow("stopped before") << "abort" << QStringList{"1|1|Первая", "2|1|Вторая", "3|2|Третья"} << 2;
}

void TestDataset::deleteProtocol()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, rowsAfter);
    QFETCH(int, currentCode);
    TestBase base;
    // Theme 2 still has a question, and the foreign key would refuse its deletion. The commit
    // matters too: the "no" case rolls back and would otherwise bring the question back.
    exec(base.tr, QStringLiteral("delete from Quest where TemaCode = 2"));
    base.tr.commit();
    Dataset themes;
    setUpThemes(themes, &base.tr);
    bool confirmed = false;
    Dataset::Bookmark saved = 0;
    int afterDelete = 0;
    // The answer is recorded here and used in the AfterDelete hook. Throwing Abort ends remove()
    // before the row leaves the cache, so the after hook does not run.
    themes.setHook(Dataset::BeforeDelete, [&](Dataset &) {
        if (answer == QLatin1String("abort"))
            throw Abort();
        confirmed = answer == QLatin1String("yes");
    });
    themes.setHook(Dataset::AfterDelete, [&](Dataset &ds) {
        ++afterDelete;
        // By now the deleted row has left the cache and the cursor stands on the one after it, so
        // this bookmark marks theme 3. It has to be taken before saving or rolling back, which
        // read rows again and may move the cursor.
        saved = ds.bookmark();
        if (confirmed)
            ds.applyAndCommit();
        else
            ds.cancelAndRollback();
        // The row may have vanished with the re-read, so the bookmark is checked before it is
        // used.
        if (ds.bookmarkValid(saved))
            ds.gotoBookmark(saved);
        saved = 0;
    });
    themes.open();
    QVERIFY(themes.locate(QStringLiteral("TemaCode;TemaLevel"), {2, 1}));
    // The Abort thrown in the hook is not swallowed: it comes out of remove() to the caller.
    if (answer == QLatin1String("abort"))
        QVERIFY_THROWS_EXCEPTION(Abort, themes.remove());
    else
        themes.remove();
    QCOMPARE(afterDelete, answer == QLatin1String("abort") ? 0 : 1);
    QCOMPARE(themes.value(QStringLiteral("TemaCode")).toInt(), currentCode);
    QCOMPARE(datasetRows(themes, kThemeFields), rowsAfter);
    QCOMPARE(baseRows(base.db, themeRowsSql()), rowsAfter);
}

// Leaving a row that is being edited posts it when it was changed and drops it otherwise.
void TestDataset::moveWhileEditing_data()
{
    QTest::addColumn<bool>("insert");
    QTest::addColumn<bool>("change");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("current");
    // Editing starts on the first theme and next() goes to the second, so "Вторая" is current
    // whether the row was posted or left unchanged.
    QTest::newRow("changed row") << false << true << QStringList{"Правка", "Вторая", "Третья"} << "Вторая";
    QTest::newRow("unchanged row") << false << false << QStringList{"Первая", "Вторая", "Третья"} << "Вторая";
    // The new row goes in before the first theme and is kept, so the row after it is "Первая".
    QTest::newRow("new row, typed") << true << true << QStringList{"Правка", "Первая", "Вторая", "Третья"} << "Первая";
    // The untouched new row is dropped, the cursor falls back to "Первая", and the move then goes
    // on to "Вторая". The level set by the NewRecord hook must not count as typing, or the row
    // would be posted.
    QTest::newRow("new row, untouched") << true << false << QStringList{"Первая", "Вторая", "Третья"} << "Вторая";
}

void TestDataset::moveWhileEditing()
{
    QFETCH(bool, insert);
    QFETCH(bool, change);
    QFETCH(QStringList, names);
    QFETCH(QString, current);
    TestBase base;
    Dataset themes;
    setUpThemes(themes, &base.tr);
    // A new row is complete without typing (the level column refuses NULL).
    themes.setHook(Dataset::NewRecord, [](Dataset &ds) { ds.setValue(QStringLiteral("TemaLevel"), 2); });
    themes.open();
    // Holds all three themes from the start, so the positions do not depend on how many rows
    // opening has read.
    themes.fetchAll();
    if (insert)
        themes.insert();
    else
        themes.edit();
    if (change)
        themes.setValue(QStringLiteral("TemaName"), QStringLiteral("Правка"));
    themes.next();
    QCOMPARE(themes.state(), Dataset::State::Browse);
    QCOMPARE(themes.value(QStringLiteral("TemaName")).toString(), current);
    QCOMPARE(datasetRows(themes, {QStringLiteral("TemaName")}), names);
    // A dropped row must leave no trace in the cache; a posted one waits there, as no hook applies
    // it.
    QCOMPARE(themes.updatesPending(), change);
}

void TestDataset::masterDetail()
{
    TestBase base;
    Dataset themes, questions;
    setUpThemes(themes, &base.tr);
    setUpQuestions(questions, &base.tr, &themes);
    int detailScrolls = 0;
    // Counts how often the detail moves to another row or is read again, which later proves that a
    // step did not re-read it.
    questions.setHook(Dataset::AfterScroll, [&](Dataset &) { ++detailScrolls; });
    themes.open();
    questions.open();
    auto codes = [&] { return datasetRows(questions, {QStringLiteral("SysQuestCode")}); };
    // Opening the detail after its master already limits it to the questions of the current theme.
    QCOMPARE(codes(), (QStringList{"10", "11"}));
    themes.next();
    QCOMPARE(codes(), QStringList{"12"});
    QVERIFY(detailScrolls >= 2);
    themes.next();
    // The third theme has no questions; the detail must show none and not keep those of the theme
    // before.
    QVERIFY(codes().isEmpty());
    themes.first();
    QCOMPARE(codes(), (QStringList{"10", "11"}));

    // A re-read master row re-reads its detail.
    auto other = base.connect();
    // A third question for theme 1, committed elsewhere: the master's count qCnt and the detail's
    // rows are both out of date until the refresh.
    exec(other->tr, QStringLiteral("insert into Quest (SysQuestCode, TemaCode, TemaLevel) values (13, 1, 1)"));
    other->tr.commit();
    themes.refreshRecord();
    QCOMPARE(themes.value(QStringLiteral("qCnt")).toInt(), 3);
    QCOMPARE(codes(), (QStringList{"10", "11", "13"}));

    // A figure worked out from rows just read is shown as read; the detail is not read again.
    const int scrolls = detailScrolls;
    // Changes the value in the row held without opening an edit. It leaves no pending update and,
    // by the unchanged scroll count, causes no re-read of the detail.
    themes.setReadValue(themes.currentRow(), QStringLiteral("qCnt"), 30);
    QCOMPARE(themes.value(QStringLiteral("qCnt")).toInt(), 30);
    QCOMPARE(detailScrolls, scrolls);
    QVERIFY(!themes.updatesPending());

    // A new master row has no detail rows; a closed master leaves the detail open and empty.
    themes.append();
    QVERIFY(codes().isEmpty());
    themes.cancel();
    QVERIFY(codes().isEmpty()); // back on the last theme, which has no questions
    themes.close();
    QVERIFY(questions.isActive());
    QCOMPARE(questions.rowCount(), 0);
    themes.open();
    // Opening the master again fills the detail that stayed open, with no call on the detail
    // itself.
    QCOMPARE(codes(), (QStringList{"10", "11", "13"}));
}

void TestDataset::locate_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("expectedCode"); // 0: not found, the cursor stays on theme 3

    // The options travel through the table as int, because they can be combined, and are turned
    // back into LocateOptions in the test.
    const int ci = Dataset::CaseInsensitive, pk = Dataset::PartialKey;
    QTest::newRow("two key fields") << "TemaCode;TemaLevel" << QVariantList{2, 1} << 0 << 2;
    // Theme 2 has level 1, so both fields must match the same row; finding the code alone is not
    // enough.
    QTest::newRow("code and wrong level") << "TemaCode;TemaLevel" << QVariantList{2, 2} << 0 << 0;
    // Texts are compared with the integer columns by value: "1" finds the code 1.
    QTest::newRow("values as text") << "TemaCode;TemaLevel" << QVariantList{"1", "1"} << 0 << 1;
    QTest::newRow("exact text") << "TemaName" << QVariantList{"Вторая"} << 0 << 2;
    QTest::newRow("case differs") << "TemaName" << QVariantList{"вторая"} << 0 << 0;
    QTest::newRow("case-insensitive") << "TemaName" << QVariantList{"вторая"} << ci << 2;
    QTest::newRow("partial") << "TemaName" << QVariantList{"Пер"} << pk << 1;
    QTest::newRow("partial, case-insensitive") << "TemaName" << QVariantList{"пЕР"} << (ci | pk) << 1;
    // "рвая" is the end of "Первая"; a partial match counts from the start of the text.
    QTest::newRow("partial is not contained") << "TemaName" << QVariantList{"рвая"} << pk << 0;
    // A null value does not match a row that has a name.
    QTest::newRow("null") << "TemaName" << QVariantList{QVariant()} << 0 << 0;
}

void TestDataset::locate()
{
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    QFETCH(int, options);
    QFETCH(int, expectedCode);
    TestBase base;
    Dataset themes;
    setUpThemes(themes, &base.tr);
    themes.open();
    // Starting from the last row shows two things: the search covers rows before the cursor, and a
    // failed search leaves the cursor where it was, on theme 3.
    themes.last();
    const bool found = themes.locate(fields, values, Dataset::LocateOptions(options));
    QCOMPARE(found, expectedCode != 0);
    QCOMPARE(themes.value(QStringLiteral("TemaCode")).toInt(), found ? expectedCode : 3);
}

void TestDataset::bookmarksSurviveRefresh()
{
    TestBase base;
    Dataset themes;
    setUpThemes(themes, &base.tr);
    themes.open();
    themes.last();
    const Dataset::Bookmark third = themes.bookmark();
    themes.first();
    const Dataset::Bookmark first = themes.bookmark();
    QVERIFY(third != first);

    auto other = base.connect();
    // The questions go first, since the foreign key refuses to delete a theme that has some.
    exec(other->tr, QStringLiteral("delete from Quest where TemaCode = 1"));
    exec(other->tr, QStringLiteral("delete from Tema where TemaCode = 1"));
    // The new theme 0 takes the first place, so there are three rows again, 0, 2 and 3. A bookmark
    // that meant a position would now accept theme 0 as the old first row.
    exec(other->tr, QStringLiteral("insert into Tema values (0, 1, 'Нулевая')"));
    other->tr.commit();
    themes.refresh();
    QCOMPARE(themes.rowCount(), 3);
    QVERIFY(!themes.bookmarkValid(first));
    QVERIFY(themes.bookmarkValid(third));
    QVERIFY(themes.gotoBookmark(third));
    QCOMPARE(themes.value(QStringLiteral("TemaName")).toString(), QStringLiteral("Третья"));
    QCOMPARE(themes.recNo(), 3);
    // Going to a bookmark whose row is gone returns false and does not throw.
    QVERIFY(!themes.gotoBookmark(first));
}

void TestDataset::refreshRecord()
{
    TestBase base;
    Dataset themes;
    setUpThemes(themes, &base.tr);
    themes.open();
    QVERIFY(themes.locate(QStringLiteral("TemaCode"), 2));
    auto other = base.connect();
    // Three changes made elsewhere: the current row renamed, its question count raised from 1 to
    // 2, and another row deleted. A refresh of the current row should bring in the first two.
    exec(other->tr, QStringLiteral("update Tema set TemaName = 'Переименована' where TemaCode = 2"));
    exec(other->tr, QStringLiteral("insert into Quest (SysQuestCode, TemaCode, TemaLevel) values (20, 2, 1)"));
    exec(other->tr, QStringLiteral("delete from Tema where TemaCode = 3"));
    other->tr.commit();

    // Set up after the locate, so it counts the signals of the refresh alone.
    QSignalSpy changed(&themes, &Dataset::rowChanged);
    themes.refreshRecord();
    QCOMPARE(themes.value(QStringLiteral("TemaName")).toString(), QStringLiteral("Переименована"));
    QCOMPARE(themes.value(QStringLiteral("qCnt")).toInt(), 2);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(themes.rowCount(), 3); // only the current row is read again

    themes.last();
    // Theme 3 was still held though deleted in the base. Reading it again finds no row, so it is
    // removed and the cursor goes to theme 2 before it.
    themes.refreshRecord();
    QCOMPARE(themes.rowCount(), 2);
    QCOMPARE(themes.value(QStringLiteral("TemaCode")).toInt(), 2);
}

void TestDataset::onDemandFetch()
{
    TestBase base(10000);
    Dataset big;
    big.setTransaction(&base.tr);
    big.setSelectSql(QStringLiteral("select Id, Name from Big order by Id"));
    // The key lets refresh() find the current row again after the rows have been read anew.
    big.setKeyFields({QStringLiteral("Id")});
    big.open();
    QCOMPARE(big.rowCount(), 1);
    // Returns the number of rows read; with the one from opening that makes 51.
    QCOMPARE(big.fetchMore(50), 50);
    QCOMPARE(big.rowCount(), 51);
    // The search reads on until it finds Id 700 and then stops. The upper bound of 1000 leaves
    // room for reading in blocks but not for reading all 10000 rows.
    QVERIFY(big.locate(QStringLiteral("Id"), 700));
    QVERIFY(big.rowCount() >= 700);
    QVERIFY(big.rowCount() < 1000);
    // Record numbers start at 1, so record 800 is the row with Id 800; the rows up to it are
    // fetched on the way.
    big.setRecNo(800);
    QCOMPARE(big.value(QStringLiteral("Id")).toInt(), 800);
    // Has to return to row 800 without reading the table to its end.
    big.refresh();
    QCOMPARE(big.value(QStringLiteral("Id")).toInt(), 800);
    QVERIFY(big.rowCount() < 1000);
    big.last();
    QCOMPARE(big.rowCount(), 10000);
    QCOMPARE(big.value(QStringLiteral("Name")).toString(), QStringLiteral("Строка 10000"));
    QVERIFY(!big.canFetchMore());
}

// Opened at its end through the reverse select, a dataset stands on the last row having read a
// few and reads the rows before them as a move, a search, a sort or a count needs them: the rows,
// their order and their record numbers stay those of the select read from its start.
void TestDataset::openAtEnd_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("id");       // of the current row afterwards (Id is the record number)
    QTest::addColumn<bool>("allRead"); // no row is left before those held
    // Opening holds the last five rows, Ids 296 to 300. The cases below go before 296 in different
    // ways and state whether that has to read the remaining rows.
    QTest::newRow("open") << "open" << 300 << false;
    // Row 0 holds Id 296, so one step back needs a row not read yet: 295.
    QTest::newRow("prior past the first row held") << "prior" << 295 << false;
    // 20 rows back from 300 is 280, past the five held, so the move has to fetch the missing ones
    // first.
    QTest::newRow("back by more than is held") << "moveBy" << 280 << false;
    QTest::newRow("to a record number") << "recNo" << 100 << false;
    QTest::newRow("first") << "first" << 1 << true;
    QTest::newRow("locate from the start") << "locate" << 7 << true;
    QTest::newRow("sort") << "sort" << 300 << true;
    QTest::newRow("refresh keeps the row") << "refresh" << 290 << false;
    // The figures cover all 300 rows, yet allRead stays false: the totals are obtained without
    // taking the earlier rows into the dataset.
    QTest::newRow("count and sum") << "totals" << 300 << false;
}

void TestDataset::openAtEnd()
{
    QFETCH(QString, action);
    QFETCH(int, id);
    QFETCH(bool, allRead);
    TestBase base(300);
    Dataset big;
    big.setTransaction(&base.tr);
    big.setSelectSql(QStringLiteral("select Id, Name from Big order by Id"));
    // Has to be the exact opposite of the select's order, since rows read through it are placed
    // before those already held.
    big.setReverseSelectSql(QStringLiteral("select Id, Name from Big order by Id desc"));
    big.setKeyFields({QStringLiteral("Id")});
    big.setOpenFetch(5);
    DatasetModel model(&big);
    // Listens throughout the test, so rows put in at the front must be announced to views with the
    // right positions.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    big.open();
    QCOMPARE(big.rowCount(), 5);
    const int idField = big.fieldIndex(QStringLiteral("Id"));

    if (action == QLatin1String("prior")) {
        big.setCurrentRow(0);
        big.prior();
    } else if (action == QLatin1String("moveBy")) {
        big.moveBy(-20);
    } else if (action == QLatin1String("recNo")) {
        big.setRecNo(100);
    } else if (action == QLatin1String("first")) {
        big.first();
        QVERIFY(big.isBof());
    } else if (action == QLatin1String("locate")) {
        QVERIFY(big.locate(QStringLiteral("Id"), 7));
    } else if (action == QLatin1String("sort")) {
        big.setSortOrder({{QStringLiteral("Id"), true}});
        // The flag true asks for descending order. Sorting needs every row, so the five held would
        // not do: 300 comes first and 1 last.
        QCOMPARE(big.value(0, idField).toInt(), 300);
        QCOMPARE(big.value(299, idField).toInt(), 1);
    } else if (action == QLatin1String("refresh")) {
        big.setRecNo(290);
        big.refresh();
    } else if (action == QLatin1String("totals")) {
        const Dataset::Totals t = big.totals({idField});
        QCOMPARE(t.rows, 300);
        // The sum of 1 to 300 is 300 * 301 / 2 = 45150.
        QCOMPARE(t.sums.value(0), 300.0 * 301 / 2);
    }

    QCOMPARE(big.value(QStringLiteral("Id")).toInt(), id);
    // Record numbers count from the start of the select, although the rows before are not held: Id
    // 295 is record 295. After the descending sort, Id 300 is record 1.
    QCOMPARE(big.recNo(), action == QLatin1String("sort") ? 1 : id);
    QCOMPARE(!big.canFetchEarlier(), allRead);
    // The end of the select was read at opening; what is missing lies before the rows held, which
    // is canFetchEarlier()'s part.
    QVERIFY(!big.canFetchMore());
    QCOMPARE(big.recordCount(), 300);
    // Checked after recordCount(), so it also shows that counting did not pull the rows in.
    QCOMPARE(big.rowCount() == 300, allRead);
    // With five rows held, row 0 must be 300 - 5 + 1 + 0 = 296 and row 4 must be 300: a block
    // without gaps ending at the last row.
    if (action != QLatin1String("sort")) {
        // The rows held are the select's last ones, in its order.
        for (int r = 0; r < big.rowCount(); ++r)
            QCOMPARE(big.value(r, idField).toInt(), 300 - big.rowCount() + 1 + r);
    }
    big.last();
    QCOMPARE(big.value(QStringLiteral("Id")).toInt(), action == QLatin1String("sort") ? 1 : 300);
    // The model has followed the rows added at the front and agrees with the dataset.
    QCOMPARE(model.rowCount(), big.rowCount());
}

void TestDataset::transactionEnd_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("staysOpen");
    // A retaining end keeps the cursors usable, so the datasets stay open. A plain commit or
    // rollback ends the cursors and closes every dataset on the transaction.
    QTest::newRow("commit retaining") << "commitRetaining" << true;
    QTest::newRow("rollback retaining") << "rollbackRetaining" << true;
    QTest::newRow("commit") << "commit" << false;
    QTest::newRow("rollback") << "rollback" << false;
}

void TestDataset::transactionEnd()
{
    QFETCH(QString, end);
    QFETCH(bool, staysOpen);
    TestBase base(300);
    Dataset big, themes;
    big.setTransaction(&base.tr);
    big.setSelectSql(QStringLiteral("select Id, Name from Big order by Id"));
    setUpThemes(themes, &base.tr);
    big.open();
    themes.open();
    themes.edit();
    themes.setValue(QStringLiteral("TemaName"), QStringLiteral("В кэше"));
    // No AfterPost hook is set, so the change waits in the cache when the transaction ends.
    themes.post();
    if (end == QLatin1String("commitRetaining"))
        base.tr.commitRetaining();
    else if (end == QLatin1String("rollbackRetaining"))
        base.tr.rollbackRetaining();
    else if (end == QLatin1String("commit"))
        base.tr.commit();
    else
        base.tr.rollback();
    QCOMPARE(big.isActive(), staysOpen);
    QCOMPARE(themes.isActive(), staysOpen);
    if (staysOpen) {
        // The cursor opened before the retaining end can still deliver the remaining rows.
        QCOMPARE(big.recordCount(), 300);
        QVERIFY(themes.updatesPending()); // the cache is the dataset's own
    } else {
        QCOMPARE(big.rowCount(), 0);
        big.open(); // starts the transaction again
        QCOMPARE(big.recordCount(), 300);
    }
}

// Reads the engine's transaction counters over a connection opened for this purpose and closed
// again, so asking does not start or prolong the transaction under test.
static testsupport::TransactionMarks oldestAndNext(const TestBase &base)
{
    auto c = base.connect();
    return testsupport::transactionMarks(c->db);
}

// A transaction that reads apart ends for good at every save, cancel and refused save, so the
// base's oldest active transaction follows the saves; the lists keep their rows (also those
// their cursor has not given yet), their current row and their cache.
void TestDataset::readsApart_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("save") << "save";
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("refused save") << "refused";
    QTest::newRow("delete") << "delete";
}

void TestDataset::readsApart()
{
    QFETCH(QString, step);
    TestBase base(300);
    // Set before the datasets open, so both of them read under this mode from their first row.
    base.tr.setReadsApart(true);
    Dataset big, themes;
    big.setTransaction(&base.tr);
    big.setSelectSql(QStringLiteral("select Id, Name from Big order by Id"));
    setUpThemes(themes, &base.tr);
    QStringList messages;
    themes.setErrorHandler([&](const QString &m) { messages << m; });
    big.open();
    themes.open();
    // Both lists are moved off their first row, so that a re-read that lost the position would be
    // noticed.
    big.setCurrentRow(9);
    themes.setCurrentRow(1);
    const int fetched = big.rowCount();
    // The case needs rows the cursor has not given yet; with everything read, the survival of the
    // rest would go untested.
    QVERIFY(fetched < 300);
    const qint64 start = oldestAndNext(base).oldestActive;
    // Several rounds let the engine's transaction numbers move on, so a transaction left open
    // shows as a growing distance.
    const int rounds = 6;
    for (int i = 0; i < rounds; ++i) {
        if (step == QLatin1String("delete")) {
            themes.append();
            themes.setValue(QStringLiteral("TemaLevel"), 5);
            themes.setValue(QStringLiteral("TemaName"), QStringLiteral("Временная"));
            themes.post();
            QVERIFY(themes.applyAndCommit());
            // Removes the row just saved, which is still the current one, so each round leaves the
            // table as it found it. The removal left the cursor elsewhere, hence the return to row
            // 1 at the end.
            themes.remove();
            QVERIFY(themes.applyAndCommit());
            themes.setCurrentRow(1);
        } else {
            themes.edit();
            themes.setValue(QStringLiteral("TemaName"), QStringLiteral("Имя %1").arg(i));
            if (step == QLatin1String("cancel")) {
                // Gives up the typing first; the rollback after it is what ends the transaction.
                themes.cancel();
                QVERIFY(themes.cancelAndRollback());
            } else if (step == QLatin1String("refused")) {
                // The key of the first theme: the engine refuses it, the row stays in editing.
                themes.setValue(QStringLiteral("TemaCode"), 1);
                // The typed name differs in every round, so finding it after the refusal shows
                // that this round's typing was kept.
                themes.setValue(QStringLiteral("TemaName"), QStringLiteral("Дубль %1").arg(i));
                themes.post();
                QVERIFY(!themes.applyAndCommit());
                QCOMPARE(themes.state(), Dataset::State::Edit);
                QCOMPARE(themes.value(QStringLiteral("TemaName")).toString(), QStringLiteral("Дубль %1").arg(i));
                // The refused row came back in editing, and the next round's edit needs a dataset
                // in Browse.
                themes.cancel();
            } else {
                themes.post();
                QVERIFY(themes.applyAndCommit());
            }
        }
        QVERIFY2(!base.tr.isActive(), "nothing stays open after the step");
        QCOMPARE(themes.currentRow(), 1);
        QCOMPARE(big.currentRow(), 9);
        // The long list has not been read again or read to its end just because the other dataset
        // saved.
        QCOMPARE(big.rowCount(), fetched);
    }
    const testsupport::TransactionMarks after = oldestAndNext(base);
    QVERIFY2(after.oldestActive > start, qPrintable(QStringLiteral("%1 -> %2").arg(start).arg(after.oldestActive)));
    // The oldest active transaction may lag a little behind the next number, as the measuring
    // connection has its own. A transaction kept since the first round would lag by more than 3.
    QVERIFY2(after.next - after.oldestActive <= 3,
             qPrintable(QStringLiteral("%1 of %2").arg(after.oldestActive).arg(after.next)));
    // One message for each refused round, and silence in the other cases.
    QCOMPARE(messages.size(), step == QLatin1String("refused") ? rounds : 0);
    QCOMPARE(big.recordCount(), 300);
    QCOMPARE(datasetRows(themes, kThemeFields), baseRows(base.db, themeRowsSql()));

    // A list opened while its transaction holds an uncommitted change reads in it (and sees the
    // change); a save that ends the transaction first reads the rest of it.
    themes.edit();
    themes.setValue(QStringLiteral("TemaName"), QStringLiteral("Ещё не сохранена"));
    themes.post();
    // Sent but not committed: the transaction is now active and holds a change that another
    // transaction could not see.
    themes.applyUpdates();
    Dataset inside;
    inside.setTransaction(&base.tr);
    inside.setSelectSql(QStringLiteral("select TemaName from Tema order by TemaLevel, TemaCode"));
    inside.open();
    inside.fetchAll();
    // Row 1 is the second theme, the one just edited. Seeing its new name proves that this list
    // reads inside the transaction with the change.
    QCOMPARE(inside.value(1, 0).toString(), QStringLiteral("Ещё не сохранена"));
    Dataset insideBig;
    insideBig.setTransaction(&base.tr);
    insideBig.setSelectSql(QStringLiteral("select Id from Big order by Id"));
    insideBig.open();
    QVERIFY(insideBig.canFetchMore());
    // In this mode the retaining commit really ends the transaction, so the rows still waiting in
    // insideBig's cursor have to be read before it.
    base.tr.commitRetaining();
    QVERIFY(!base.tr.isActive());
    QVERIFY(insideBig.isActive());
    QCOMPARE(insideBig.rowCount(), 300);
}

void TestDataset::blobs()
{
    TestBase base;
    {
        fb::Query q(&base.tr, QStringLiteral("update Quest set PictBody = :P where SysQuestCode = 10"));
        // The length 7 is given because the data contains a zero byte; without it the array would
        // end after four bytes.
        q.setParam(QStringLiteral("P"), QByteArray("\x89PNG\0\x01\x02", 7));
        q.execute();
        base.tr.commit();
    }
    Dataset themes, questions;
    setUpThemes(themes, &base.tr);
    setUpQuestions(questions, &base.tr, &themes);
    // The picture is left unread when the rows are fetched, which sets up the save below with a
    // value the dataset does not hold.
    questions.setDeferBlobs(true);
    themes.open();
    questions.open();
    DatasetModel model(&questions);
    const int pict = questions.fieldIndex(QStringLiteral("PictBody"));
    QVERIFY(questions.field(pict).binaryBlob);
    QVERIFY(!model.data(model.index(0, pict)).isValid()); // a list shows no picture bytes
    QCOMPARE(questions.value(QStringLiteral("QuestText")), QVariant(QStringLiteral("Вопрос один")));

    // Changing the text stores the picture unchanged, though it was never read.
    questions.edit();
    questions.setValue(QStringLiteral("QuestText"), QStringLiteral("Новый текст"));
    questions.post();
    // The row is saved while its picture is still unread; that must not store NULL or an empty
    // value in its place.
    QVERIFY(questions.applyAndCommit());
    QCOMPARE(baseRows(base.db,
                      QStringLiteral("select QuestText, octet_length(PictBody) from Quest where SysQuestCode = 10")),
             QStringList{"Новый текст|7"});
    // Asking for the value now reads the picture, byte for byte as stored, the zero byte included.
    QCOMPARE(questions.value(QStringLiteral("PictBody")).toByteArray(), QByteArray("\x89PNG\0\x01\x02", 7));
}

void TestDataset::sortOrder()
{
    TestBase base;
    Dataset themes;
    setUpThemes(themes, &base.tr);
    themes.open();
    QVERIFY(themes.locate(QStringLiteral("TemaCode"), 2));
    // false means ascending: В, П, Т. The current theme 2 stays current but moves to record 1.
    themes.setSortOrder({{QStringLiteral("TemaName"), false}});
    QCOMPARE(datasetRows(themes, {QStringLiteral("TemaName")}), (QStringList{"Вторая", "Первая", "Третья"}));
    QCOMPARE(themes.value(QStringLiteral("TemaCode")).toInt(), 2);
    QCOMPARE(themes.recNo(), 1);
    // Level goes first, descending: theme 3 with level 2 leads. Themes 1 and 2 share level 1 and
    // are ordered by the second key, giving 3, 2, 1.
    themes.setSortOrder({{QStringLiteral("TemaLevel"), true}, {QStringLiteral("TemaCode"), true}});
    QCOMPARE(datasetRows(themes, {QStringLiteral("TemaCode")}), (QStringList{"3", "2", "1"}));
    themes.refresh(); // a re-read keeps the order
    QCOMPARE(datasetRows(themes, {QStringLiteral("TemaCode")}), (QStringList{"3", "2", "1"}));
    QCOMPARE(themes.value(QStringLiteral("TemaCode")).toInt(), 2);
    // An empty list brings back the order of the select, again without losing the current row.
    themes.setSortOrder({});
    QCOMPARE(datasetRows(themes, {QStringLiteral("TemaCode")}), (QStringList{"1", "2", "3"}));
    QCOMPARE(themes.value(QStringLiteral("TemaCode")).toInt(), 2);
    // An unknown field is refused with an exception and not ignored.
    QVERIFY_THROWS_EXCEPTION(fb::ClientError, themes.setSortOrder({{QStringLiteral("NoSuchField"), false}}));
}

void TestDataset::modelTester()
{
    TestBase base(500);
    Dataset themes, questions;
    setUpThemes(themes, &base.tr);
    setUpQuestions(questions, &base.tr, &themes);
    DatasetModel themeModel(&themes), questionModel(&questions);
    // The testers check the model's signals and counts at each change, so many steps below need no
    // comparison of their own. They are declared after the models and so are destroyed before
    // them.
    QAbstractItemModelTester t1(&themeModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester t2(&questionModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    themes.open();
    questions.open();
    // (the testers themselves fetch as they probe)
    while (themeModel.canFetchMore(QModelIndex()))
        themeModel.fetchMore(QModelIndex());
    QCOMPARE(themeModel.rowCount(), 3);
    QCOMPARE(themeModel.columnCount(), 4);
    // The header shows the name as the engine stores it, in capitals, while the dataset finds the
    // same field as "TemaName".
    QCOMPARE(themeModel.headerData(2, Qt::Horizontal).toString(), QStringLiteral("TEMANAME"));

    // Editable only in the row being edited.
    const QModelIndex name = themeModel.index(0, 2);
    QVERIFY(!(themeModel.flags(name) & Qt::ItemIsEditable));
    // Outside editing, setData() refuses and returns false; it does not start an edit by itself.
    QVERIFY(!themeModel.setData(name, QStringLiteral("x")));
    themes.edit();
    QVERIFY(themeModel.flags(name) & Qt::ItemIsEditable);
    QVERIFY(!(themeModel.flags(themeModel.index(1, 2)) & Qt::ItemIsEditable));
    QVERIFY(themeModel.setData(name, QStringLiteral("Через модель")));
    // The value set through the model lands in the dataset's edited row, not in a copy kept by the
    // model.
    QCOMPARE(themes.value(QStringLiteral("TemaName")).toString(), QStringLiteral("Через модель"));
    themes.post();
    QVERIFY(!(themeModel.flags(name) & Qt::ItemIsEditable));

    themes.next();
    // Inserts in the middle of the list, where a wrong position in the row signals would show up
    // in the tester.
    themes.insert();
    QCOMPARE(themeModel.rowCount(), 4);
    themes.cancel();
    QCOMPARE(themeModel.rowCount(), 3);
    themes.remove();
    QCOMPARE(themeModel.rowCount(), 2);
    // The removal existed in the cache alone, so dropping the cache brings the theme back as a
    // third row.
    themes.cancelUpdates();
    QCOMPARE(themeModel.rowCount(), 3);
    // This run of sort, refresh and moves is there for the testers: reordering and re-reading must
    // keep both models consistent, the detail's included.
    themes.setSortOrder({{QStringLiteral("TemaName"), true}});
    themes.refresh();
    themes.first();
    themes.last();
    QVERIFY(questionModel.rowCount() <= 2);
    themes.close();
    QCOMPARE(themeModel.rowCount(), 0);
    // Closing the master empties the detail's model as well, though the detail dataset was not
    // closed.
    QCOMPARE(questionModel.rowCount(), 0);

    Dataset big;
    big.setTransaction(&base.tr);
    big.setSelectSql(QStringLiteral("select Id, Name from Big order by Id"));
    DatasetModel bigModel(&big);
    QAbstractItemModelTester t3(&bigModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    big.open();
    // Reads the way a view does, in portions, until the model says there is no more; the portions
    // must add up to the 500 rows.
    while (bigModel.canFetchMore(QModelIndex()))
        bigModel.fetchMore(QModelIndex());
    QCOMPARE(bigModel.rowCount(), 500);
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
