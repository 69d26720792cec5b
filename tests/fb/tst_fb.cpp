// The Firebird access layer against the embedded engine: databases in a private temporary folder.
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"
#include "fb/Win1251.h"

#include "Embedded.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <limits>
#include <memory>

using namespace fb;

namespace {

// Drives the data layer against real attachments and checks both what comes back and which error
// refuses the rest. initTestCase picks the engine, makes the folder and builds the shared
// database; init then empties its data tables before each case, so a case can insert id 1 without
// a clash. Cases that need another schema, or that destroy their database, build one with freshDb.
// Conn and scalar carry much of the traffic: an attachment with one transaction, and a one-value
// query run in it. Uncommitted work is lost when a Conn goes, so a case that reads through a
// second attachment commits first.
const QString kUser = QStringLiteral("VELT");

// First column of the first row of a select (an invalid QVariant for other statements).
QVariant scalar(Transaction &tr, const QString &sql, const QVariantMap &params = {})
{
    Query q(&tr, sql);
    // Binding goes by name, so the map's alphabetical order need not match the order of the
    // parameters in the text.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.execute();
    // Inserts, updates and deletes leave here, before next(), which needs a result set.
    if (!q.isSelect())
        return QVariant();
    // A select without rows also gives an invalid QVariant, and numberRange relies on that to see
    // that a refused insert left nothing. The value is taken before close() ends the cursor;
    // further rows are ignored.
    const QVariant v = q.next() ? q.value(0) : QVariant();
    q.close();
    return v;
}

// Used for its effect: the result is dropped and errors reach the caller as exceptions. Nothing is
// committed here, so the change stays pending in tr.
void exec(Transaction &tr, const QString &sql, const QVariantMap &params = {})
{
    scalar(tr, sql, params);
}

// One attachment with one transaction of the default options.
struct Conn {
    // Declared before tr because tr takes its address. Members are destroyed in reverse order, so
    // an active transaction goes first and rolls back while the attachment still exists.
    Database db;
    Transaction tr{&db};
    explicit Conn(const QString &path, const QString &user = kUser)
    {
        // The transaction is not started here. The first statement run in tr starts it, and the
        // same happens again after a commit or rollback.
        db.setConnectionString(path);
        db.setUser(user);
        db.connect();
    }
};

// In T, Vals and Nums every column but id accepts NULL, so a case can write the one column it is
// about and leave the others out. The script goes through ScriptRunner like the scripts under
// test, so a runner that cannot handle it stops the whole suite in initTestCase.
const char *kMainSchema = R"(
create table T (
  id integer not null primary key,
  txt varchar(200),
  memo blob sub_type text,
  bin blob sub_type binary
);
create table Vals (
  id integer not null primary key,
  d date, t time, ts timestamp, f double precision, n bigint, s smallint, b boolean
);
create table Nums (
  id integer not null primary key,
  n18 numeric(18, 4), n9 numeric(9, 2), fl float, db double precision, i integer, s smallint, big bigint
);
create sequence G;
-- the owner's table: nobody else has been granted anything on it
create table Owned (id integer);
)";

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data fills the
// table for the slot of the same name, which then runs once a row, with init() before each row.
// The _data slots run after initTestCase, which is why connectErrors_data may already use path()
// and m_main.
class TestFb : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_dir;  // the databases' folder, with a Cyrillic name
    QString m_main; // the database most cases share
    // Number of the last file name handed out. freshDb and scriptFailure both raise it before use,
    // so no two cases share a database file.
    int m_fresh = 0;

    QString path(const QString &file) const { return m_dir + QLatin1Char('/') + file; }

    // A new database built by a script of its own.
    QString freshDb(const QString &script)
    {
        // The name mixes Cyrillic, a space and the № sign, so each database opened through here
        // also tests how such paths reach the engine.
        const QString file = path(QStringLiteral("база №%1.fdb").arg(++m_fresh));
        Database db;
        db.setConnectionString(file);
        db.setUser(kUser);
        // create() leaves the object attached to the new file, so no connect() follows.
        db.create();
        Transaction tr(&db);
        ScriptRunner(&db, &tr).run(script);
        // A script may end with its own COMMIT or ROLLBACK, which leaves no transaction to commit.
        // Otherwise the rows it left pending are made permanent here.
        if (tr.isActive())
            tr.commit();
        // The file is handed over with no attachment left on it, so the caller can open or drop it
        // as its sole user.
        db.disconnect();
        return file;
    }

private slots:
    void initTestCase()
    {
        testsupport::useEmbeddedFirebird(); // before the first engine call
        QVERIFY(m_tmp.isValid());
        m_dir = m_tmp.filePath(QStringLiteral("Базы «тест» — Ёлка"));
        QVERIFY(QDir().mkpath(m_dir));
        // This needs m_dir, which path() reads, so the folder has to be set and made first.
        m_main = freshDb(QString::fromUtf8(kMainSchema));

        // An existing file that is no database, for the "junk bytes" row of connectErrors. It is
        // closed when junk leaves scope, before a case opens it.
        QFile junk(path(QStringLiteral("мусор.fdb")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        QByteArray bytes(64 * 1024, '\0');
        // The fixed seed gives the same bytes on each run, so the engine's verdict on the file
        // does not vary.
        QRandomGenerator gen(7);
        for (char &b : bytes)
            b = static_cast<char>(gen.bounded(256));
        junk.write(bytes);
    }

    void init()
    {
        // Runs before each data row as well as before each plain case. Owned is left alone, and so
        // is the sequence G, whose value carries on from case to case.
        Conn c(m_main);
        exec(c.tr, QStringLiteral("delete from T"));
        exec(c.tr, QStringLiteral("delete from Vals"));
        exec(c.tr, QStringLiteral("delete from Nums"));
        // Without the commit the deletes would be rolled back when c is destroyed, and the next
        // insert of id 1 would hit the primary key.
        c.tr.commit();
    }

    // The host a login message names and the file a job compares are cut from the same string.
    void connectionStringParts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("file");
        // An empty host stands for a local name.
        QTest::newRow("plain file") << "base.fdb"
                                    << ""
                                    << "base.fdb";
        // The colon here belongs to a folder name. As the port row also has a slash before its
        // first colon, the mere presence of a slash cannot decide between path and server.
        QTest::newRow("absolute path") << "/srv/b:t/base.fdb"
                                       << ""
                                       << "/srv/b:t/base.fdb";
        QTest::newRow("server") << "class-1:/srv/base.fdb"
                                << "class-1"
                                << "/srv/base.fdb";
        QTest::newRow("server and port") << "10.0.0.5/3051:/srv/base.fdb"
                                         << "10.0.0.5"
                                         << "/srv/base.fdb";
        // What follows the server need not look like a path; an alias is passed on as it stands.
        QTest::newRow("alias") << "localhost:btz"
                               << "localhost"
                               << "btz";
    }

    void connectionStringParts()
    {
        QFETCH(QString, name);
        QFETCH(QString, host);
        QFETCH(QString, file);
        // Local and "has no host" must agree, so the expected answer is derived from the host
        // column rather than stored in one of its own.
        QCOMPARE(fb::isLocalPath(name), host.isEmpty());
        QCOMPARE(fb::serverHostOf(name), host);
        QCOMPARE(fb::pathOf(name), file);
    }

    void createdDatabase()
    {
        QVERIFY(QFileInfo::exists(m_main));
        Conn c(m_main);
        // The schema script sets neither page size nor character set, so these values come from
        // create() itself.
        QCOMPARE(scalar(c.tr, QStringLiteral("select mon$page_size from mon$database")).toInt(), 8192);
        // The system column is a padded CHAR, hence the trim.
        QCOMPARE(scalar(c.tr, QStringLiteral("select trim(rdb$character_set_name) from rdb$database")).toString(),
                 QStringLiteral("WIN1251"));
        // The attachment has a character set of its own, apart from the database default. If the
        // two differed, the engine would transliterate text on its way in and out.
        QCOMPARE(scalar(c.tr,
                        QStringLiteral("select trim(cs.rdb$character_set_name) from mon$attachments a "
                                       "join rdb$character_sets cs on cs.rdb$character_set_id = a.mon$character_set_id "
                                       "where a.mon$attachment_id = current_connection"))
                     .toString(),
                 QStringLiteral("WIN1251"));
        // The name given to setUser() is what the engine sees, with no password set. Ownership and
        // rights in these databases follow from it.
        QCOMPARE(scalar(c.tr, QStringLiteral("select current_user from rdb$database")).toString(), kUser);
    }

    void connectErrors_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("user");
        QTest::addColumn<qint64>("code"); // 0: the layer's own error

        QTest::newRow("missing file") << path(QStringLiteral("нет такой.fdb")) << kUser << qint64(codes::io_error);
        QTest::newRow("junk bytes") << path(QStringLiteral("мусор.fdb")) << kUser << qint64(codes::bad_db_format);
        // An empty or blank name is refused by the layer as a ClientError, before an engine code
        // can exist.
        QTest::newRow("empty name") << QString() << kUser << qint64(0);
        QTest::newRow("blank name") << QStringLiteral("  ") << kUser << qint64(0);
        // This one connects without trouble and fails at the select on Owned, because STRANGER has
        // no grant there.
        QTest::newRow("no right on a table") << m_main << QStringLiteral("STRANGER") << qint64(codes::no_priv);
    }

    void connectErrors()
    {
        QFETCH(QString, file);
        QFETCH(QString, user);
        QFETCH(qint64, code);
        Database db;
        db.setConnectionString(file);
        db.setUser(user);
        Transaction tr(&db);
        // Connecting and selecting share one try block because the rows fail at different points:
        // the file and name rows in connect(), the rights row in scalar().
        try {
            db.connect();
            scalar(tr, QStringLiteral("select count(*) from Owned"));
            QFAIL("no error");
        } catch (const ServerError &e) {
            // Code 0 marks the rows where the layer itself must refuse, so an engine error there
            // is a failure even if its text would fit.
            QVERIFY2(code != 0, qPrintable(e.message()));
            QCOMPARE(qint64(e.errorCode()), code);
            // errorCode() has to be the first entry of the engine's code list; codes() keeps the
            // ones that follow it.
            QCOMPARE(qint64(e.codes().value(0)), code);
            QVERIFY(!e.message().isEmpty());
            // Each server error carries the three classic forms together: the engine code above, a
            // negative SQLCODE and a five-character SQLSTATE.
            QVERIFY(e.sqlCode() < 0);
            QCOMPARE(e.sqlState().size(), 5);
        } catch (const ClientError &e) {
            QVERIFY2(code == 0, qPrintable(e.message()));
            QVERIFY(!db.isConnected());
        }
        // A failed connect() must leave the object disconnected. The rights row is exempt, since
        // its attachment is good and a refused select does not close it.
        if (code != codes::no_priv)
            QVERIFY(!db.isConnected());
    }

    void connectionLifecycle()
    {
        Conn c(m_main);
        c.db.connect(); // a connected base stays as it is
        QVERIFY(c.db.ping());
        // The Transaction object stays alive across the disconnect. It cannot start while the base
        // is closed, and works again after connect() without being rebuilt.
        c.db.disconnect();
        QVERIFY(!c.db.isConnected());
        QVERIFY(!c.db.ping());
        QVERIFY_THROWS_EXCEPTION(ClientError, c.tr.start());
        c.db.connect();
        QCOMPARE(scalar(c.tr, QStringLiteral("select count(*) from T")).toInt(), 0);

        // Dropping a base with an active transaction removes the file.
        const QString file = freshDb(QStringLiteral("create table D (id integer);"));
        Conn d(file);
        // Left uncommitted on purpose of the case: together with the open cursor below it gives
        // drop() something to wind up.
        exec(d.tr, QStringLiteral("insert into D values (1)"));
        Query open(&d.tr, QStringLiteral("select id from D"));
        open.execute();
        // drop() has to end the transaction and close the query before the engine will delete the
        // file. The checks below confirm that each object knows it.
        d.db.drop();
        QVERIFY(!d.tr.isActive());
        QVERIFY(!open.isActive());
        QVERIFY(!d.db.isConnected());
        QVERIFY(!QFileInfo::exists(file));
    }

    void textRoundTrip_data()
    {
        // Each select returns the text and its octet_length, so one fetch shows both the decoded
        // value and the size actually stored.
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("text");
        // Every character here exists in WIN1251, including ones outside the Russian alphabet and
        // outside Latin-1: №, €, the dash and the letters Ђђ ЎЈ. A plain Latin-1 conversion would
        // lose them.
        const QString sample = QStringLiteral("«Ёлка» — № 5, ёжик; Ђђ ЎЈ €");
        QTest::newRow("varchar") << QStringLiteral("insert into T (id, txt) values (1, :V)")
                                 << QStringLiteral("select txt, octet_length(txt) from T") << sample;
        QTest::newRow("text blob") << QStringLiteral("insert into T (id, memo) values (1, :V)")
                                   << QStringLiteral("select memo, octet_length(memo) from T") << sample;
        // The sample has 27 characters, so 5000 copies make 135,000 bytes. That is more than one
        // blob segment can hold (65,535 bytes), so writing and reading must work in several
        // pieces.
        QTest::newRow("long text blob") << QStringLiteral("insert into T (id, memo) values (1, :V)")
                                        << QStringLiteral("select memo, octet_length(memo) from T")
                                        << sample.repeated(5000);
    }

    void textRoundTrip()
    {
        QFETCH(QString, insert);
        QFETCH(QString, select);
        QFETCH(QString, text);
        {
            // Written through one attachment and read through another, so the value has really
            // been to the database. The braces end the first attachment before the second opens.
            Conn c(m_main);
            exec(c.tr, insert, {{QStringLiteral("V"), text}});
            c.tr.commit();
        }
        Conn c(m_main);
        Query q(&c.tr, select);
        q.execute();
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), text);
        // One byte a character: the base holds WIN1251, not some wider form.
        QCOMPARE(q.value(1).toLongLong(), qint64(text.size()));
    }

    void codePageAgreesWithEngine()
    {
        // The engine's own WIN1251 -> UTF8 transliteration of every byte above 0x7F (0x98 is unassigned).
        QByteArray high;
        // 0x80 to 0xFF is 128 values; leaving out 0x98 makes 127 bytes, which is where
        // varchar(127) in the query comes from.
        for (int b = 0x80; b <= 0xFF; ++b)
            if (b != 0x98)
                high.append(static_cast<char>(b));
        Conn c(m_main);
        // Read the casts from the inside. OCTETS to WIN1251 only relabels the bytes, WIN1251 to
        // UTF8 is the real conversion, and the outer OCTETS hands back the raw result, so it is
        // not turned into the attachment's WIN1251 again. UTF8 takes up to 4 bytes a character, so
        // 127 characters need 508.
        const QVariant utf8 = scalar(
            c.tr,
            QStringLiteral(
                "select cast(cast(cast(cast(:B as varchar(127) character set octets) as varchar(127) character set win1251) "
                "as varchar(127) character set utf8) as varchar(508) character set octets) from rdb$database"),
            {{QStringLiteral("B"), high}});
        // The engine serves as the reference table, and the line below then checks the way back,
        // byte for byte.
        QCOMPARE(fromWin1251(high), QString::fromUtf8(utf8.toByteArray()));
        QCOMPARE(toWin1251(fromWin1251(high)), high);
    }

    void refusedCharacter_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("txt");
        QTest::addColumn<QString>("shown");
        // The memo can be encoded, so the refusal comes from the second parameter. The row must
        // still be missing as a whole.
        QTest::newRow("≤ in a varchar after a text blob")
            << QStringLiteral("ёлка") << QStringLiteral("a ≤ b") << QStringLiteral("«≤» (U+2264)");
        QTest::newRow("Greek letter in a text blob")
            << QStringLiteral("угол α") << QStringLiteral("—") << QStringLiteral("«α» (U+03B1)");
        // The emoji takes two UTF-16 units in a QString. The message must show it as one character
        // with its full code point, not as two surrogates.
        QTest::newRow("character outside the BMP")
            << QStringLiteral("да") << QStringLiteral("ok 🙂") << QStringLiteral("«🙂» (U+1F642)");
    }

    void refusedCharacter()
    {
        QFETCH(QString, memo);
        QFETCH(QString, txt);
        QFETCH(QString, shown);
        Conn c(m_main);
        Query q(&c.tr, QStringLiteral("insert into T (id, memo, txt) values (1, :Memo, :Txt)"));
        q.setParam(QStringLiteral("Memo"), memo);
        q.setParam(QStringLiteral("Txt"), txt);
        // Only a ClientError is caught, so the refusal has to come from the layer. An engine error
        // would escape and fail the row, and so would a silent replacement such as "?".
        try {
            q.execute();
            QFAIL("the text was accepted");
        } catch (const ClientError &e) {
            QVERIFY2(e.message().contains(shown), qPrintable(e.message()));
        }
        // Committing makes anything the refused insert might have left behind permanent, so the
        // count of 0 below is a real proof. It also shows that the transaction outlives the
        // refusal.
        c.tr.commit();
        QCOMPARE(scalar(c.tr, QStringLiteral("select count(*) from T")).toInt(), 0);
    }

    void binaryBlobRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Three rounds give 768 bytes with zeros in the middle, so code that stopped at a zero
        // byte would return too little.
        QByteArray all;
        for (int round = 0; round < 3; ++round)
            for (int b = 0; b < 256; ++b)
                all.append(static_cast<char>(b));
        QTest::newRow("every byte value") << all;
        // 5,242,897 bytes: the extra 17 keep the length from being a multiple of a round buffer
        // size, so the last piece is a partial one.
        QByteArray large(5 * 1024 * 1024 + 17, '\0');
        QRandomGenerator gen(42);
        for (char &b : large)
            b = static_cast<char>(gen.bounded(256));
        QTest::newRow("a few megabytes") << large;
        // An empty array must be stored as an empty blob, not as NULL. binaryBlobRoundTrip tells
        // them apart by isNull() and a length of 0.
        QTest::newRow("empty") << QByteArray();
    }

    void binaryBlobRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        {
            Conn c(m_main);
            exec(c.tr, QStringLiteral("insert into T (id, bin) values (1, :Bin)"), {{QStringLiteral("Bin"), bytes}});
            c.tr.commit();
        }
        Conn c(m_main);
        Query q(&c.tr, QStringLiteral("select bin, octet_length(bin) as len from T"));
        q.execute();
        QVERIFY(q.next());
        QVERIFY(!q.isNull(QStringLiteral("bin")));
        // The engine's own count is checked before the bytes are read, which separates a fault in
        // writing from one in reading.
        QCOMPARE(q.toInt64(QStringLiteral("len")), qint64(bytes.size()));
        const QByteArray got = q.toBytes(QStringLiteral("bin"));
        QCOMPARE(got.size(), bytes.size());
        QVERIFY(got == bytes);
        q.close();

        // Set while the query is closed; the next execution then delivers blob columns as a
        // BlobId, and the content is fetched only when readBlob() is called.
        q.setDeferBlobs(true);
        q.execute();
        QVERIFY(q.next());
        // The id is read and used while its row and transaction are still current.
        const QVariant id = q.value(QStringLiteral("BIN"));
        QVERIFY(id.canConvert<BlobId>());
        QVERIFY(q.readBlob(id.value<BlobId>()) == bytes);
    }

    void valueRoundTrip_data()
    {
        // bound and expected are separate columns because some values change type on the way: text
        // becomes a date, a date becomes a timestamp.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("bound");
        QTest::addColumn<QVariant>("expected");
        const QDate d(2024, 2, 29);
        const QTime t(23, 59, 58, 123);
        // The last millisecond of a year. Any rounding up would move the result to 1 January 2000
        // and change every field.
        const QDateTime ts(QDate(1999, 12, 31), QTime(23, 59, 59, 999));
        QTest::newRow("date") << "d" << QVariant(d) << QVariant(d);
        QTest::newRow("date given as text") << "d" << QVariant(QStringLiteral("2024-02-29")) << QVariant(d);
        QTest::newRow("time with milliseconds") << "t" << QVariant(t) << QVariant(t);
        QTest::newRow("timestamp") << "ts" << QVariant(ts) << QVariant(ts);
        // A date without a time of day becomes midnight of that day.
        QTest::newRow("date into a timestamp") << "ts" << QVariant(d) << QVariant(QDateTime(d, QTime(0, 0)));
        QTest::newRow("double 0.3") << "f" << QVariant(0.3) << QVariant(0.3);
        // The smallest positive double. A detour through decimal text with too few digits, or a
        // flush to zero, would show at once.
        QTest::newRow("smallest double") << "f" << QVariant(4.9406564584124654e-324)
                                         << QVariant(4.9406564584124654e-324);
        // This is 2^53 + 1, the first whole number a double cannot hold. Passing through one would
        // give 9007199254740992.
        QTest::newRow("bigint beyond double")
            << "n" << QVariant(qlonglong(9007199254740993LL)) << QVariant(qlonglong(9007199254740993LL));
        // Bound and expected as int: a smallint comes back in the wider type, and its lowest value
        // must keep its sign.
        QTest::newRow("smallint minimum") << "s" << QVariant(-32768) << QVariant(-32768);
        QTest::newRow("boolean") << "b" << QVariant(true) << QVariant(true);
        // An invalid QVariant binds NULL.
        QTest::newRow("NULL") << "ts" << QVariant() << QVariant();
    }

    void valueRoundTrip()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, bound);
        QFETCH(QVariant, expected);
        Conn c(m_main);
        Query ins(&c.tr, QStringLiteral("insert into Vals (id, d, t, ts, f, n, s, b) "
                                        "values (1, :d, :t, :ts, :f, :n, :s, :b)"));
        // One of the seven parameters is set; the others are left unset and go in as NULL.
        ins.setParam(column, bound);
        ins.execute();
        QCOMPARE(ins.rowsAffected(), qint64(1));
        c.tr.commit();
        Query q(&c.tr, QStringLiteral("select * from Vals"));
        q.execute();
        QVERIFY(q.next());
        const QVariant got = q.value(column);
        // For NULL only nullness is checked, since an invalid expectation has no type to compare.
        if (!expected.isValid()) {
            QVERIFY(got.isNull());
            return;
        }
        // The type is part of the contract and is compared by itself first, because a value of
        // another type could still convert to an equal one.
        QCOMPARE(got.typeId(), expected.typeId());
        // Doubles must match exactly, without tolerance. On failure 17 significant digits are
        // printed, enough to tell any two doubles apart.
        if (expected.typeId() == QMetaType::Double)
            QVERIFY2(got.toDouble() == expected.toDouble(), qPrintable(QString::number(got.toDouble(), 'g', 17)));
        else
            QCOMPARE(got, expected);
    }

    void numberRange_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("bound");
        QTest::addColumn<bool>("accepted");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // numeric(18,4) is a 64-bit integer counting ten-thousandths. 1e15 becomes 1e19, past the
        // limit of about 9.22e18, while 9e14 in the row near the limit becomes 9e18 and fits.
        QTest::newRow("numeric(18,4) above its range") << "n18" << QVariant(1e15) << false;
        QTest::newRow("numeric(18,4) below its range") << "n18" << QVariant(-1e15) << false;
        QTest::newRow("numeric(18,4) given as text") << "n18" << QVariant(QStringLiteral("1e300")) << false;
        QTest::newRow("numeric(18,4) near its limit") << "n18" << QVariant(9e14) << true;
        QTest::newRow("numeric(18,4) fraction") << "n18" << QVariant(12345678901.2345) << true;
        // numeric(9,2) is kept in 32 bits as hundredths: 3e7 itself would fit, but scaled it is
        // 3e9, above 2,147,483,647. The check therefore has to follow the scaling.
        QTest::newRow("numeric(9,2) beyond 32 bits once scaled") << "n9" << QVariant(3e7) << false;
        QTest::newRow("float 1e300") << "fl" << QVariant(1e300) << false;
        QTest::newRow("float -1e300") << "fl" << QVariant(-1e300) << false;
        QTest::newRow("float NaN") << "fl" << QVariant(nan) << false;
        // Just below the largest float, about 3.4e38, so a range check must not be too strict
        // either.
        QTest::newRow("float near its maximum") << "fl" << QVariant(3e38) << true;
        // NaN and the infinities are refused even for a double column, whose format could hold
        // them. NaN fails every comparison, so a test of the form "below minimum or above maximum"
        // lets it through.
        QTest::newRow("double NaN") << "db" << QVariant(nan) << false;
        QTest::newRow("double infinity") << "db" << QVariant(inf) << false;
        QTest::newRow("double minus infinity") << "db" << QVariant(-inf) << false;
        QTest::newRow("double 1e300") << "db" << QVariant(1e300) << true;
        // One past the largest integer, as 32768 in the next row is one past the largest smallint.
        QTest::newRow("integer 2^31") << "i" << QVariant(qlonglong(2147483648LL)) << false;
        QTest::newRow("smallint 32768") << "s" << QVariant(32768) << false;
        QTest::newRow("bigint 1e19") << "big" << QVariant(1e19) << false;
        // Exactly 2^63, one more than a bigint holds. As a double it equals the rounded limit, so
        // text needs an exact check.
        QTest::newRow("bigint text past 2^63") << "big" << QVariant(QStringLiteral("9223372036854775808")) << false;
    }

    void numberRange()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, bound);
        QFETCH(bool, accepted);
        Conn c(m_main);
        // arg() replaces both %1, so the parameter is named after its column and the error message
        // can be searched for that name.
        Query ins(&c.tr, QStringLiteral("insert into Nums (id, %1) values (1, :%1)").arg(column));
        ins.setParam(column, bound);
        // An overflow has to be caught by the layer. If it reached the engine, the ServerError
        // would pass this handler and fail the row.
        try {
            ins.execute();
            QVERIFY2(accepted, "the value was stored");
        } catch (const ClientError &e) {
            QVERIFY2(!accepted, qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("«%1»").arg(column)), qPrintable(e.message()));
        }
        c.tr.commit();
        // For a refused value the table is empty, so scalar() yields an invalid QVariant. This
        // also exposes a value that was stored in spite of the error.
        const QVariant got = scalar(c.tr, QStringLiteral("select %1 from Nums").arg(column));
        if (!accepted) {
            QVERIFY2(!got.isValid(), qPrintable(got.toString()));
            return;
        }
        // What comes back is what was meant, in the column's own precision.
        const double expected = column == QLatin1String("fl") ? double(float(bound.toDouble())) : bound.toDouble();
        // A float column is compared with the value narrowed to float first, because 3e38 as a
        // float is not the same number as 3e38 as a double. The comparison is exact, so
        // 12345678901.2345 must come back as the very double that was bound.
        QVERIFY2(got.toDouble() == expected, qPrintable(QString::number(got.toDouble(), 'g', 17)));
    }

    void parameters_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");
        const QVariantMap one{{QStringLiteral("One"), 1}};
        const QStringList oneName{QStringLiteral("One")};
        // rdb$database has one row and the filter "1 = :One" holds for the bound 1, so each such
        // query gives one row. The colon text must come through untouched and must not appear
        // among the names.
        QTest::newRow("colon in a string")
            << "select ':Name' from rdb$database where 1 = :One" << one << oneName << ":Name";
        QTest::newRow("colon in a quoted identifier")
            << R"(select "a:b" from (select 5 as "a:b" from rdb$database) where 1 = :One)" << one << oneName << "5";
        // The comment ends at the line break, so :One on the next line is still a parameter.
        // Skipping to the end of the text would lose it.
        QTest::newRow("line comment") << "select 7 -- :Gone here\nfrom rdb$database where 1 = :One" << one << oneName
                                      << "7";
        QTest::newRow("block comment") << "select /* :Gone\n :Also */ 8 from rdb$database where 1 = :One" << one
                                       << oneName << "8";
        // In q'{...}' the literal ends at }' and not at the first quote. A scanner that stopped at
        // the quote in "it's" would take :Gone for a parameter.
        QTest::newRow("q-string") << "select q'{it's :Gone}' from rdb$database where 1 = :One" << one << oneName
                                  << "it's :Gone";
        // V and v are one parameter, listed once as first spelled. One setParam() has to fill both
        // places: 21 + 21 = 42.
        QTest::newRow("one name in two places")
            << "select cast(:V as integer) + cast(:v as integer) from rdb$database"
            << QVariantMap{{QStringLiteral("V"), 21}} << QStringList{QStringLiteral("V")} << "42";
        QTest::newRow("NULL bound") << "select coalesce(cast(:V as integer), -1) from rdb$database"
                                    << QVariantMap{{QStringLiteral("V"), QVariant()}}
                                    << QStringList{QStringLiteral("V")} << "-1";
        // With 2 bound both halves are false and the count is 0; with NULL the first half is true
        // and the count is 1. The value must reach both places, even though ":V is null" gives the
        // parameter no type of its own.
        QTest::newRow("optional filter given")
            << "select count(*) from rdb$database where (:V is null or 1 = :V)" << QVariantMap{{QStringLiteral("V"), 2}}
            << QStringList{QStringLiteral("V")} << "0";
        QTest::newRow("optional filter left NULL")
            << "select count(*) from rdb$database where (:V is null or 1 = :V)"
            << QVariantMap{{QStringLiteral("V"), QVariant()}} << QStringList{QStringLiteral("V")} << "1";
    }

    void parameters()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        Conn c(m_main);
        Query q(&c.tr, sql);
        // The names are known before the query is executed, so a caller can learn from them what
        // to bind.
        QCOMPARE(q.paramNames(), names);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.setParam(it.key(), it.value());
        q.execute();
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString().trimmed(), expected);
        QVERIFY(!q.next());
    }

    void parameterErrors()
    {
        Conn c(m_main);
        Query q(&c.tr, QStringLiteral("select 1 from rdb$database where 1 = :One"));
        // An unknown name is refused at once instead of being ignored, so a misspelt parameter
        // cannot quietly stay NULL.
        QVERIFY_THROWS_EXCEPTION(ClientError, q.setParam(QStringLiteral("Two"), 2));
        // A refused text leaves the query as it was.
        QVERIFY_THROWS_EXCEPTION(ClientError, q.setSql(QStringLiteral("select ? from rdb$database")));
        QCOMPARE(q.sql(), QStringLiteral("select 1 from rdb$database where 1 = :One"));
        // Binding in another case and running the query shows that the old text and its parameters
        // still work after the refused setSql().
        q.setParam(QStringLiteral("one"), 1);
        q.execute();
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // There is one column, so index 1 is the first one out of range.
        QVERIFY_THROWS_EXCEPTION(ClientError, q.value(1));
        QVERIFY_THROWS_EXCEPTION(ClientError, q.value(QStringLiteral("Nothing")));

        Query longText(&c.tr, QStringLiteral("insert into T (id, txt) values (1, :V)"));
        // One character more than varchar(200) takes. The layer refuses it rather than cutting it
        // to fit.
        longText.setParam(QStringLiteral("V"), QString(201, QLatin1Char('x')));
        QVERIFY_THROWS_EXCEPTION(ClientError, longText.execute());
    }

    void columnsByName()
    {
        Conn c(m_main);
        exec(c.tr, QStringLiteral("insert into T (id, txt) values (1, NULL)"));
        // A quoted alias keeps its case in the engine while an unquoted name is turned to upper
        // case. Lookup ignores case, so callers need not know which kind they have.
        Query q(&c.tr, QStringLiteral(R"(select id as "MixedCase", txt, memo from T)"));
        q.execute();
        QVERIFY(q.next());
        QCOMPARE(q.columnIndex(QStringLiteral("mixedcase")), 0);
        QCOMPARE(q.columnIndex(QStringLiteral("Txt")), 1);
        // columnIndex() answers -1 for an unknown name, whereas value() with such a name throws,
        // as parameterErrors shows.
        QCOMPARE(q.columnIndex(QStringLiteral("none")), -1);
        QCOMPARE(q.toInt(QStringLiteral("MIXEDCASE")), 1);
        QVERIFY(q.isNull(QStringLiteral("txt")));
        QVERIFY(q.isNull(QStringLiteral("Memo")));
        // NULL reads as an empty string or 0 through the typed getters, so isNull() is needed to
        // tell it from a stored empty value.
        QCOMPARE(q.toString(QStringLiteral("txt")), QString());
        QCOMPARE(q.toInt(QStringLiteral("txt")), 0);
    }

    void readCommittedSeesOtherCommit()
    {
        Conn a(m_main), b(m_main);
        // This first read starts b's transaction, which then stays open over a's commit. Under
        // snapshot isolation the last count would still be 0.
        QCOMPARE(scalar(b.tr, QStringLiteral("select count(*) from T")).toInt(), 0);
        exec(a.tr, QStringLiteral("insert into T (id, txt) values (1, 'x')"));
        // The pending row is neither visible nor waited for.
        QCOMPARE(scalar(b.tr, QStringLiteral("select count(*) from T")).toInt(), 0);
        a.tr.commit();
        QVERIFY(b.tr.isActive()); // the same transaction of b now sees the row
        QCOMPARE(scalar(b.tr, QStringLiteral("select count(*) from T")).toInt(), 1);
    }

    void lockConflictFailsAtOnce()
    {
        {
            // The old version must be committed before a and b start, so that both can see a row
            // to fight over.
            Conn s(m_main);
            exec(s.tr, QStringLiteral("insert into T (id, txt) values (1, 'old')"));
            s.tr.commit();
        }
        Conn a(m_main), b(m_main);
        exec(a.tr, QStringLiteral("update T set txt = 'a' where id = 1"));
        // A reader is not held up by the pending update: it sees the committed version.
        QCOMPARE(scalar(b.tr, QStringLiteral("select txt from T where id = 1")).toString(), QStringLiteral("old"));

        // The second writer runs aside, so that a transaction that waits shows as a failure, not a hang.
        std::exception_ptr failure;
        QElapsedTimer timer;
        timer.start();
        // The lambda works on the case's own variables by reference. That holds because b.tr is
        // left alone here until wait() has returned. An exception must not leave a thread's
        // function, so it is stored and rethrown later on the test's thread.
        std::unique_ptr<QThread> writer(QThread::create([&] {
            try {
                exec(b.tr, QStringLiteral("update T set txt = 'b' where id = 1"));
            } catch (...) {
                failure = std::current_exception();
            }
        }));
        writer->start();
        // If the writer does hang, a's rollback frees the row so that it can finish. It has to be
        // joined before the function returns, because destroying a running QThread aborts the
        // process.
        if (!writer->wait(QDeadlineTimer(60000))) {
            a.tr.rollback();
            writer->wait();
            QFAIL("the second update waited for the lock");
        }
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(failure, "the second update went through");
        try {
            // Rethrowing restores the original type for the handler; anything but a ServerError
            // escapes and fails the case.
            std::rethrow_exception(failure);
        } catch (const ServerError &e) {
            // The engine reports a no-wait conflict as isc_deadlock followed by isc_update_conflict.
            QVERIFY2(e.errorCode() == codes::update_conflict || e.hasCode(codes::lock_conflict),
                     qPrintable(e.message()));
            QVERIFY(e.hasCode(codes::concurrent_update) || e.hasCode(codes::lock_conflict));
            // The user reads what happened and what to do, in Russian alone.
            QCOMPARE(userMessage(e),
                     QStringLiteral("Запись изменяется другим пользователем. Повторите попытку позже."));
        }
        // The first writer is unharmed by the conflict and can commit. After b's rollback the last
        // read runs in a new transaction and must find 'a', with no trace of 'b'.
        a.tr.commit();
        b.tr.rollback();
        QCOMPARE(scalar(b.tr, QStringLiteral("select txt from T where id = 1")).toString(), QStringLiteral("a"));
    }

    void commitRetainingKeepsCursor()
    {
        Conn c(m_main);
        for (int id = 1; id <= 4; ++id)
            exec(c.tr, QStringLiteral("insert into T (id) values (:Id)"), {{QStringLiteral("Id"), id}});
        Query q(&c.tr, QStringLiteral("select id from T order by id"));
        q.execute();
        QVERIFY(q.next());
        QCOMPARE(q.toInt(QStringLiteral("id")), 1);
        // One row has been fetched when the commit comes, so the cursor must go on with 2, 3 and 4
        // instead of closing or starting over.
        c.tr.commitRetaining();
        QVERIFY(c.tr.isActive());
        QVERIFY(q.isActive());
        QList<int> rest;
        while (q.next())
            rest.append(q.toInt(QStringLiteral("id")));
        QCOMPARE(rest, (QList<int>{2, 3, 4}));

        // A separate attachment sees the four rows although c's transaction is still active, which
        // proves that the work was really committed.
        Conn other(m_main);
        QCOMPARE(scalar(other.tr, QStringLiteral("select count(*) from T")).toInt(), 4);

        // Rollback retaining drops the work since, keeps the transaction and its cursors.
        exec(c.tr, QStringLiteral("insert into T (id) values (5)"));
        // Executing the query again opens a new cursor, whose rows are still being read when the
        // rollback comes. Row 5 is dropped, and the count falls back to the four rows already
        // committed.
        q.execute();
        QVERIFY(q.next());
        c.tr.rollbackRetaining();
        QVERIFY(c.tr.isActive());
        QVERIFY(q.isActive());
        QVERIFY(q.next());
        QCOMPARE(scalar(c.tr, QStringLiteral("select count(*) from T")).toInt(), 4);
    }

    void independentTransactions()
    {
        Conn c(m_main);
        // Two transactions on one attachment. Ending one must leave the other active with its own
        // pending work.
        Transaction second(&c.db);
        exec(c.tr, QStringLiteral("insert into T (id) values (1)"));
        exec(second, QStringLiteral("insert into T (id) values (2)"));
        QVERIFY(c.tr.isActive() && second.isActive());
        c.tr.commit();
        QVERIFY(second.isActive());
        second.rollback();
        // second starts again for this read. Its own row 2 is gone and the committed row 1 is
        // left, so the list is just "1".
        QCOMPARE(scalar(second, QStringLiteral("select list(id) from T")).toString(), QStringLiteral("1"));
    }

    void disconnectEndAction_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<int>("kept");
        QTest::newRow("commit keeps the row") << int(Transaction::EndAction::Commit) << false << 1;
        QTest::newRow("rollback drops it") << int(Transaction::EndAction::Rollback) << false << 0;
        // The commit is attempted first and fails, so nothing is kept although the action asks for
        // it.
        QTest::newRow("a refused commit is rolled back") << int(Transaction::EndAction::Commit) << true << 0;
    }

    void disconnectEndAction()
    {
        QFETCH(int, action);
        QFETCH(bool, refuse);
        QFETCH(int, kept);
        // The trigger fires at each commit and raises the exception while Refuse holds a row. The
        // table is empty while the script itself is committed, so the build succeeds. SET TERM is
        // needed because the body contains semicolons.
        const QString file = freshDb(QStringLiteral(R"(
create exception E_Refused 'Фиксация отклонена';
create table R (id integer);
create table Refuse (id integer);
set term ^ ;
create trigger Refuse_Commit on transaction commit as
begin
  if (exists(select 1 from Refuse)) then exception E_Refused;
end^
set term ; ^
)"));
        Database db;
        db.setConnectionString(file);
        db.setUser(kUser);
        db.connect();
        Transaction tr(&db);
        QCOMPARE(tr.endAction(), Transaction::EndAction::Commit);
        tr.setEndAction(Transaction::EndAction(action));
        exec(tr, QStringLiteral("insert into R (id) values (1)"));
        // The trigger runs inside the committing transaction, so it sees this row although it was
        // never committed.
        if (refuse)
            exec(tr, QStringLiteral("insert into Refuse (id) values (1)"));
        // A cursor with a fetched row is left open, so disconnect() has a query to close as well.
        Query open(&tr, QStringLiteral("select id from R"));
        open.execute();
        QVERIFY(open.next());

        bool reported = false;
        try {
            // On a refused commit, disconnect() still rolls back and closes everything, and only
            // then reports the error. The state checks below therefore hold in all three rows.
            db.disconnect();
        } catch (const ServerError &e) {
            reported = true;
            QVERIFY2(e.message().contains(QStringLiteral("Фиксация отклонена")), qPrintable(e.message()));
        }
        QCOMPARE(reported, refuse);
        QVERIFY(!db.isConnected());
        QVERIFY(!tr.isActive());
        QVERIFY(!open.isActive());
        QVERIFY(!open.isPrepared());

        Conn check(file);
        QCOMPARE(scalar(check.tr, QStringLiteral("select count(*) from R")).toInt(), kept);
        // Zero in each row: either nothing was inserted here, or the refused commit took it away
        // along with the row in R.
        QCOMPARE(scalar(check.tr, QStringLiteral("select count(*) from Refuse")).toInt(), 0);
    }

    void objectsOutliveTheirDatabase()
    {
        auto db = std::make_unique<Database>();
        db->setConnectionString(m_main);
        db->setUser(kUser);
        db->connect();
        // The second argument makes db the parent, so the database deletes this transaction and
        // the case must not. The one called outside only refers to db and lives on.
        auto *child = new Transaction(db.get(), db.get());
        Transaction outside(db.get());
        exec(outside, QStringLiteral("insert into T (id) values (1)"));
        Query q(&outside, QStringLiteral("select id from T"));
        q.execute();
        QVERIFY(q.next());
        Query qc(child, QStringLiteral("select count(*) from T"));
        qc.execute();
        db.reset(); // disconnects: the default end action commits
        QVERIFY(!outside.isActive());
        // The survivors must drop their pointers: outside forgets the database, and qc forgets the
        // deleted child transaction. Using q afterwards is an ordinary ClientError, not an access
        // to freed memory.
        QCOMPARE(outside.database(), nullptr);
        QVERIFY(!q.isActive());
        QCOMPARE(qc.transaction(), nullptr);
        QVERIFY_THROWS_EXCEPTION(ClientError, q.execute());

        Conn c(m_main);
        // The one row was written by outside and committed by the default end action when the
        // database went.
        QCOMPARE(scalar(c.tr, QStringLiteral("select count(*) from T")).toInt(), 1);
        // A transaction deleted while active rolls back and lets its queries go.
        auto *gone = new Transaction(&c.db);
        exec(*gone, QStringLiteral("insert into T (id) values (2)"));
        Query left(gone, QStringLiteral("select id from T"));
        left.execute();
        delete gone;
        QCOMPARE(left.transaction(), nullptr);
        QVERIFY(!left.isActive());
        // c.tr reads committed data, so a commit of row 2 by the deleted transaction would show
        // here as 2.
        QCOMPARE(scalar(c.tr, QStringLiteral("select count(*) from T")).toInt(), 1);
    }

    void generatorGap()
    {
        Conn c(m_main);
        // The first value is not compared with a number, because G is never reset. What counts is
        // the distance to the next one.
        const qint64 drawn = Query::generatorValue(&c.tr, QStringLiteral("G"));
        c.tr.rollback();
        // The lower-case name reaches the same sequence, and the default step is 1.
        const qint64 next = Query::generatorValue(&c.tr, QStringLiteral("g"));
        QCOMPARE(next, drawn + 1); // the rolled-back value is not handed out again
        c.tr.commit();
        Conn other(m_main);
        // A step of 0 reads the current value without drawing a new one.
        QCOMPARE(Query::generatorValue(&other.tr, QStringLiteral("G"), 0), next);
        // The name becomes part of the statement and cannot be bound as a parameter, so text that
        // is not a plain name is refused.
        QVERIFY_THROWS_EXCEPTION(ClientError,
                                 Query::generatorValue(&other.tr, QStringLiteral("G, 1) from rdb$database --")));
    }

    void scriptRuns_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        // Neither insert gives an id, so the trigger must have fired twice for the maximum to be
        // 2. The script ends in COMMIT WORK, which leaves freshDb nothing to commit.
        QTest::newRow("trigger under SET TERM") << R"(
create table Q (id integer not null primary key, name varchar(20));
create generator GN_Q;
set term ^ ;
create trigger Q_BI for Q active before insert position 0 as
begin
  if (new.id is null) then new.id = gen_id(GN_Q, 1); -- a ; in a comment
end^
set term ; ^
insert into Q (name) values ('первая');
insert into Q (name) values ('вторая');
commit work;
)"
                                                << "select max(id) || ' ' || list(name) from Q"
                                                << "2 первая,вторая";
        // The terminator may be longer than one character. The closing SET TERM is itself ended by
        // the old one, "!!". Here :A and :X belong to the procedure and must not be taken for
        // query parameters.
        QTest::newRow("procedure body with variables") << R"(
SET TERM !! ;
CREATE PROCEDURE P (A INTEGER) RETURNS (B INTEGER) AS
  DECLARE VARIABLE X INTEGER;
BEGIN
  X = :A * 2;
  B = :X;
  SUSPEND;
END !!
SET TERM ; !!
)"
                                                       << "select b from P(21)"
                                                       << "42";
        QTest::newRow("; inside a string") << "create table S (v varchar(20));\ninsert into S values ('a;b');"
                                           << "select v from S"
                                           << "a;b";
        // The quote in "it's" does not end the literal, so the semicolon after it does not end the
        // statement.
        QTest::newRow("; inside a q-string") << "create table S (v varchar(20));\ninsert into S values (q'{it's; ok}');"
                                             << "select v from S"
                                             << "it's; ok";
        QTest::newRow("; inside identifiers") << R"(create table "semi;colon" ("x;y" integer);
insert into "semi;colon" values (5);)"
                                              << R"(select "x;y" from "semi;colon")"
                                              << "5";
        // The closing "-- ;" must not count as one more, empty statement.
        QTest::newRow("; inside comments")
            << "create table C (v integer); /* ; */\ninsert into C -- ; here\nvalues (1); -- ;"
            << "select count(*) from C"
            << "1";
        // The table outlives ROLLBACK because AUTODDL commits DDL as it runs. Of the rows, 1 is
        // rolled back and 2 is committed, so the sum is 2.
        QTest::newRow("isql settings, ROLLBACK") << R"(SET SQL DIALECT 3;
SET NAMES WIN1251;
SET AUTODDL ON;
create table W (v integer);
insert into W values (1);
ROLLBACK;
insert into W values (2);
COMMIT;)"
                                                 << "select sum(v) from W"
                                                 << "2";
        // COMMIT RETAIN fixes row 1 and keeps the transaction going; the final rollback takes only
        // row 2.
        QTest::newRow("COMMIT RETAIN") << "create table W (v integer);\ninsert into W values (1);\ncommit retain;\n"
                                          "insert into W values (2);\nrollback;"
                                       << "select sum(v) from W"
                                       << "1";
        QTest::newRow("procedure with outputs run as a statement") << R"(
create table L (v integer);
set term ^ ;
create procedure Put (A integer) returns (B integer) as
begin
  insert into L values (:A);
  B = :A + 1;
end^
set term ; ^
execute procedure Put(6);
)"
                                                                   << "select v from L"
                                                                   << "6";
        // With AUTODDL off the CREATE TABLE belongs to the open transaction, so the rollback
        // removes the table as well.
        QTest::newRow("AUTODDL OFF leaves DDL to the transaction")
            << "SET AUTODDL OFF;\ncreate table X (v integer);\nrollback work;"
            << "select count(*) from rdb$relations where rdb$relation_name = 'X'"
            << "0";
        // The sequence is set to 41, and the check draws the next value, 42.
        QTest::newRow("set generator") << "create sequence GS;\nset generator GS to 41;"
                                       << "select gen_id(GS, 1) from rdb$database"
                                       << "42";
        // The same words as in scriptFailure, but where they are data, comments or quoted names.
        // The check for refused statements has to look at real keywords and not search the raw
        // text.
        QTest::newRow("refused words in literals, comments, quoted identifiers")
            << R"(
create table "EXTERNAL" ("in autonomous transaction" varchar(80));
-- alter database add file '/tmp/x';
/* create shadow 1 '/tmp/y'; */
insert into "EXTERNAL" values ('ALTER DATABASE /* EXECUTE STATEMENT */ ADD FILE');
)"
            << R"(select "in autonomous transaction" from "EXTERNAL")"
            << "ALTER DATABASE /* EXECUTE STATEMENT */ ADD FILE";
        // Words count only when whole: DatabaseFiles and externally merely begin with them.
        QTest::newRow("names that only look like refused words")
            << "create table DatabaseFiles (shadow integer, externally integer, autonomous integer);\n"
               "insert into DatabaseFiles values (1, 2, 3);"
            << "select shadow + externally + autonomous from DatabaseFiles"
            << "6";
        // VALUES opens one parenthesis of its own, so maxNesting - 1 more reach exactly
        // maxNesting, which is still accepted.
        QTest::newRow("nesting at the bound")
            << QStringLiteral("create table N (v integer);\ninsert into N values (%1 1 %2);")
                   .arg(QString(ScriptRunner::maxNesting - 1, QLatin1Char('(')),
                        QString(ScriptRunner::maxNesting - 1, QLatin1Char(')')))
            << "select v from N"
            << "1";
    }

    void scriptRuns()
    {
        QFETCH(QString, script);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        // The check runs on a new attachment, so it sees what the script left committed and
        // nothing else.
        Conn c(freshDb(script));
        QCOMPARE(scalar(c.tr, check).toString().trimmed(), expected);
    }

    void scriptFailure_data()
    {
        QTest::addColumn<QString>("failing"); // %M: a path that must stay untouched
        QTest::addColumn<qint64>("code");     // 0: refused by the runner
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("line");
        QTest::newRow("duplicate key") << "insert into A values (1, 'again');" << qint64(codes::unique_key) << 3 << 8;
        QTest::newRow("bad procedure body") << R"(set term ^ ;
create procedure Bad returns (x integer) as
begin
  x = :nosuch;
  suspend;
end^
set term ; ^)" << qint64(-1) << 4 << 9;
        QTest::newRow("CREATE DATABASE") << "create database '%M';" << qint64(0) << 3 << 8;
        QTest::newRow("DROP DATABASE") << "Drop  Database;" << qint64(0) << 3 << 8;
        // Blank lines move the line on but do not change the number. The same goes for the comment
        // line before CREATE SHADOW.
        QTest::newRow("CONNECT") << "\n  connect '%M';" << qint64(0) << 3 << 9;
        QTest::newRow("INPUT") << "INPUT '%M';" << qint64(0) << 3 << 8;
        QTest::newRow("OUTPUT") << "output '%M';" << qint64(0) << 3 << 8;
        QTest::newRow("SHELL") << "shell touch '%M';" << qint64(0) << 3 << 8;
        QTest::newRow("SET TRANSACTION") << "set transaction read only;" << qint64(0) << 3 << 8;
        QTest::newRow("another dialect") << "set sql dialect 1;" << qint64(0) << 3 << 8;
        QTest::newRow("ADD FILE") << "alter database add file '%M' starting at page 10000;" << qint64(0) << 3 << 8;
        QTest::newRow("ADD DIFFERENCE FILE") << "ALTER DATABASE ADD DIFFERENCE FILE '%M';" << qint64(0) << 3 << 8;
        QTest::newRow("ALTER DATABASE of another kind") << "alter database begin backup;" << qint64(0) << 3 << 8;
        QTest::newRow("ALTER SCHEMA") << "Alter Schema Add File '%M';" << qint64(0) << 3 << 8;
        // A comment separates words just as a space does, so the pair must still be recognised.
        QTest::newRow("comment between the words") << "alter/* */database add file '%M';" << qint64(0) << 3 << 8;
        QTest::newRow("CREATE SHADOW after a comment") << "-- a copy\ncreate   shadow 1 '%M';" << qint64(0) << 3 << 9;
        QTest::newRow("DROP SHADOW") << "drop shadow 1 delete file;" << qint64(0) << 3 << 8;
        QTest::newRow("external table") << "create table Ext external file '%M' (v char(10));" << qint64(0) << 3 << 8;
        QTest::newRow("RECREATE external table")
            << "recreate table Ext external '%M' (v char(10));" << qint64(0) << 3 << 8;
        QTest::newRow("external function")
            << "declare external function F integer returns integer entry_point 'f' module_name '%M';" << qint64(0) << 3
            << 8;
        QTest::newRow("UDR procedure") << "create or alter procedure U external name '%M!p' engine udr;" << qint64(0)
                                       << 3 << 8;
        QTest::newRow("blob filter")
            << "declare filter Fl input_type 1 output_type -4 entry_point 'f' module_name '%M';" << qint64(0) << 3 << 8;
        QTest::newRow("CREATE USER") << "create or alter user Intruder password 'x';" << qint64(0) << 3 << 8;
        // The body has no semicolon inside, so it stays one statement without SET TERM.
        QTest::newRow("autonomous transaction in EXECUTE BLOCK")
            << "execute block as begin in autonomous transaction do begin end end;" << qint64(0) << 3 << 8;
        QTest::newRow("autonomous transaction in a procedure") << R"(set term ^ ;
create procedure Au as
begin
  in autonomous transaction do
    insert into A values (9, 'x');
end^
set term ; ^)" << qint64(0) << 4 << 9;
        // Mixed case, comments and a line break stand between the three words, so they must be
        // matched as tokens.
        QTest::newRow("autonomous transaction in a trigger, case and comments") << R"(set term ^ ;
CREATE TRIGGER A_AI FOR A AFTER INSERT AS BEGIN In /* */ AutoNomous -- x
  Transaction DO BEGIN END END^
set term ; ^)" << qint64(0) << 4 << 9;
        QTest::newRow("EXECUTE STATEMENT") << R"(set term ^ ;
execute block as begin
  execute statement 'alter database add file ''%M''';
end^
set term ; ^)" << qint64(0) << 4 << 9;
        QTest::newRow("EXECUTE STATEMENT ON EXTERNAL") << R"(set term ^ ;
execute block returns (v integer) as begin
  execute statement 'select 1 from rdb$database' on external '%M' into :v;
  suspend;
end^
set term ; ^)" << qint64(0) << 4 << 9;
        // One level more than the bound allows; the scriptRuns row sits exactly on it. BEGIN and
        // END are counted as nesting too, as the row below shows.
        QTest::newRow("parentheses past the bound") << QStringLiteral("select %1 1 %2 from rdb$database;")
                                                           .arg(QString(ScriptRunner::maxNesting + 1, QLatin1Char('(')),
                                                                QString(ScriptRunner::maxNesting + 1, QLatin1Char(')')))
                                                    << qint64(0) << 3 << 8;
        QTest::newRow("BEGIN ... END past the bound")
            << QStringLiteral("set term ^ ;\nexecute block as\n%1%2^\nset term ; ^")
                   .arg(QStringLiteral("begin ").repeated(ScriptRunner::maxNesting + 1),
                        QStringLiteral("end ").repeated(ScriptRunner::maxNesting + 1))
            << qint64(0) << 4 << 9;
        QTest::newRow("comment left open") << "/* the rest\ninsert into A values (2, 'x');" << qint64(0) << 3 << 8;
        QTest::newRow("comment left open in a statement")
            << "insert into A\n  values (2, 'x') /* the rest" << qint64(0) << 3 << 9;
    }

    void scriptFailure()
    {
        QFETCH(QString, failing);
        QFETCH(qint64, code);
        QFETCH(int, number);
        QFETCH(int, line);
        // A path that exists only if a refused statement took effect. It shares its number with
        // the database file below.
        const QString marker = path(QStringLiteral("метка %1").arg(++m_fresh));
        // The quoted text holds both a semicolon and a line break, so wrong splitting or line
        // counting here would shift each expected number. The insert after the failing part must
        // never run.
        const QString script = QStringLiteral("-- a table committed as it runs, then a row of the open transaction\n"
                                              "create table A (\n"
                                              "  id integer not null primary key,\n"
                                              "  txt varchar(20)\n"
                                              ");\n"
                                              "insert into A values (1, 'one;\n"
                                              "two');\n")
                               + QString(failing).replace(QStringLiteral("%M"), marker)
                               + QStringLiteral("\ninsert into A values (3, 'after');\n");
        const QString file = path(QStringLiteral("сбой %1.fdb").arg(m_fresh));
        Database db;
        db.setConnectionString(file);
        db.setUser(kUser);
        // The database is made here and not by freshDb, because the object and its transaction are
        // examined after the failure.
        db.create();
        Transaction tr(&db);
        try {
            ScriptRunner(&db, &tr).run(script);
            QFAIL("the script ran through");
        } catch (const ScriptError &e) {
            QCOMPARE(e.statementNumber(), number);
            QCOMPARE(e.line(), line);
            // Negative means any engine error. Otherwise the code must match exactly, and 0 says
            // that the runner refused the statement without asking the engine.
            if (code < 0)
                QVERIFY2(e.errorCode() != 0, qPrintable(e.message()));
            else
                QCOMPARE(qint64(e.errorCode()), code);
            QVERIFY2(e.message().contains(QStringLiteral("строка %1").arg(line)), qPrintable(e.message()));
        }
        // After a failure the runner leaves no transaction open but keeps the attachment, so the
        // caller can go on with it.
        QVERIFY(!tr.isActive());
        QVERIFY(db.isConnected());
        QVERIFY(!QFileInfo::exists(marker));
        if (code == 0) {
            // Refused by the runner: the script is checked whole before its first statement runs.
            QCOMPARE(
                scalar(tr, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'A'")).toInt(),
                0);
            // No extra database files may have been registered either, which is what ADD FILE
            // would leave behind.
            QCOMPARE(scalar(tr, QStringLiteral("select count(*) from rdb$files")).toInt(), 0);
        } else {
            // A failure in the engine comes while the script is running: table A was committed as
            // it ran and is there, but its row was rolled back with the open transaction.
            QCOMPARE(scalar(tr, QStringLiteral("select count(*) from A")).toInt(), 0);
        }
    }

    void engineLinePositions_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        const QString head = QStringLiteral("Dynamic SQL Error\n-SQL error code = -104\n");
        QTest::newRow("token inside the statement")
            << head + "-Token unknown - line 2, column 3\n-x" << head + "-Token unknown - line 2, column 3\n-x";
        // Only the position is cut from such a line; what the engine said about the token stays.
        QTest::newRow("token past its last line")
            << head + "-Token unknown - line 7, column 3\n-x" << head + "-Token unknown\n-x";
        QTest::newRow("own position line inside")
            << head + "-Column unknown\n-At line 1, column 9" << head + "-Column unknown\n-At line 1, column 9";
        // Here the line holds nothing but the position, so it goes entirely, along with the line
        // break before it.
        QTest::newRow("own position line past the end")
            << head + "-Column unknown\n-At line 40, column 9" << head + "-Column unknown";
        // Lines count from 1, so 0 is out of range as well. head ends in a line break, and
        // chopped(1) takes it off for the same reason as above.
        QTest::newRow("line 0") << head + "-At line 0, column 1" << head.chopped(1);
        QTest::newRow("a routine's own position stays") << "Integer divide by zero.\n-At trigger 'TA' line: 5, col: 3"
                                                        << "Integer divide by zero.\n-At trigger 'TA' line: 5, col: 3";
    }

    void engineLinePositions()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(ScriptRunner::engineText(message, QStringLiteral("insert into A\nvalues (1)")), expected);
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The .moc include below belongs
// to it: a Q_OBJECT class defined in a .cpp file gets its meta-object code from there.
QTEST_GUILESS_MAIN(TestFb)
#include "tst_fb.moc"
