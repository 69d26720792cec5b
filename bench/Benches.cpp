/*
 * Times the same inserts and fetches through the fb layer and through the bare client, and has
 * each side fold what it handled into a checksum. A program calls openWorkspace, then generate,
 * then the entries of benches(), normally inside runWorkspace, which turns errors and differing
 * results into an exit code. Insert runs work on throwaway copies of the skeleton base, whereas
 * fetch runs read the generated test-task base in place. Workspace carries the paths, sizes and
 * account between these steps. Where the two sides mirror each other, a change to columns or order
 * on one side has to be made on the other as well.
 */
#include "Benches.h"

#include "Bare.h"

#include "common/account/DbAccount.h"
#include "common/dbcreate/DbCreator.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "fb/Win1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <stdexcept>

// What each side of a comparison does, so that the two do the same work:
//
// Inserts. Both sides start from a fresh copy of the skeleton base (themes, documents,
// links, programs; no questions), take the same pre-made rows (QString texts, ints, picture
// bytes), run the same statements (the layer's ":Name" text and the bare side's "?" text
// are the same statement for the engine) in one transaction started and committed inside
// the timed part. Every text is turned into WIN1251 bytes with fb::toWin1251 on both sides,
// since any Qt client must do that; text blobs and the picture blob are written through
// IAttachment::createBlob and putSegment in segments of up to 32 KB on both sides. The
// layer side binds every value by name through QVariant (fb::Query::setParam), as the
// programs do; the bare side writes each value straight into the message buffer at the
// offset read once after prepare.
//
// Fetches. Both sides open the same select with the same parameter value in one read
// committed transaction, fetch every row and turn every column into a value a Qt program
// can use: ints as ints, VARCHAR columns and text blobs as QString (through fb::fromWin1251
// on both sides), binary blobs as QByteArray, each blob read with openBlob and getSegment.
// The layer side takes each value from fb::Query::value(i) as a QVariant, the bare side
// from the message buffer. Both fold every value into the same checksum, which must agree.
//
// Attaching, detaching and copying the base stay outside the timed part.

namespace bench {

using Clock = std::chrono::steady_clock;

namespace {

// The clock is steady, so a change of the system time during a run cannot distort the figure.
qint64 since(Clock::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
}

// The product depends on what came before, so both sides must fold the same values in the same
// order. The added constant makes a zero count too: mix on a checksum of 0 with the value 0 leaves
// 0x9E37, not 0.
inline void mix(quint64 &cs, quint64 v)
{
    cs = (cs ^ v) * 0x100000001B3ull + 0x9E37ull;
}

// Takes just the length and the last character, which keeps the checksum cheap inside the timed
// part: "ab" folds in 2 and then 98. A null text and an empty one give the same result, a single
// 0.
inline void mixText(quint64 &cs, const QString &s)
{
    mix(cs, static_cast<quint64>(s.size()));
    if (!s.isEmpty())
        mix(cs, s.back().unicode());
}

// Folds in the length, then the last byte with the middle byte above it: for the bytes 10 20 30 40
// in hex that is 4 and then 0x3040. With one byte both indexes are 0, and an empty array adds its
// length alone.
inline void mixBytes(quint64 &cs, const QByteArray &b)
{
    mix(cs, static_cast<quint64>(b.size()));
    if (!b.isEmpty())
        mix(cs, static_cast<uchar>(b.back()) | (static_cast<uchar>(b.at(b.size() / 2)) << 8));
}

// The file is copied as it lies on the disk, so the source should be detached by then. QFile::copy
// refuses to overwrite, hence the removal of what an interrupted run may have left at the target.
void copyBase(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error("cannot copy " + from.toStdString() + " to " + to.toStdString());
}

// Sets what connect needs but does not connect, so that callers can keep attaching out of the
// timed part. The character set is the one bare::attach asks for, which keeps the engine's text
// handling equal on both sides.
void setUp(fb::Database &db, const Workspace &ws, const QString &path)
{
    db.setConnectionString(path);
    db.setUser(ws.user);
    db.setPassword(ws.password);
    db.setCharset(QStringLiteral("WIN1251"));
}

// Counts and sums over what an insert run left in the base, read after the timed part.
quint64 contentChecksum(const Workspace &ws, const QString &path)
{
    fb::Database db;
    setUp(db, ws, path);
    db.connect();
    fb::Transaction tr(&db);
    quint64 cs = 0;
    {
        // Counts and sums do not depend on the order in which the engine returns rows, so two
        // bases with the same content agree even if their rows are stored differently.
        fb::Query q(&tr,
                    QStringLiteral(
                        "select count(*), sum(QuestCode), sum(char_length(QuestText)), sum(char_length(PictComment)), "
                        "sum(octet_length(PictBody)) from Quest"));
        q.execute();
        q.next();
        for (int i = 0; i < q.columnCount(); ++i)
            mix(cs, static_cast<quint64>(q.value(i).toLongLong()));
        q.close();
    }
    {
        fb::Query q(
            &tr,
            QStringLiteral(
                "select count(*), sum(AnsCode), sum(char_length(AnsText)), sum(Correct), sum(AnsType) from Answer"));
        q.execute();
        q.next();
        for (int i = 0; i < q.columnCount(); ++i)
            mix(cs, static_cast<quint64>(q.value(i).toLongLong()));
        q.close();
    }
    // Both queries have ended with their blocks, before the transaction they read in is committed.
    tr.commit();
    db.disconnect();
    return cs;
}

// --- inserts --------------------------------------------------------------------------

// The layer's statements (Synthetic.cpp) with their parameters in place: what the engine gets.
const char *const kBareInsertQuest =
    "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, "
    "GlavaCode, ParaCode, QuestCode, QuestType, QuestText, HelpFile, PictFile, PictComment, PictBody) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// bareInsertWork fills these markers by position, so a column added or moved here shifts the
// indexes there.
const char *const kBareInsertAnswer =
    "insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNumber, Prec) "
    "values (?, ?, ?, ?, ?, ?, ?, ?)";

// Made once before the comparison and passed to the runs as const, so both sides insert identical
// rows and making them costs no timed work.
struct InsertData {
    std::vector<QuestRow> quests;
    std::vector<AnswerRow> answers;
};

// The timed parts are functions of their own, so that a profiler can take them apart
// (valgrind --tool=callgrind --toggle-collect='*Work*').
[[gnu::noinline]] void layerInsertWork(fb::Database &db, const InsertData &data)
{
    fb::Transaction tr(&db);
    LayerWriter w(&tr);
    // Questions go in before the answers that carry their SysQuestCode, in the same order as in
    // bareInsertWork.
    w.insertQuestions(data.quests);
    w.insertAnswers(data.answers);
    tr.commit();
}

// One run on a fresh copy, so rows left by an earlier run can neither collide with these nor slow
// them down. The checksum comes from reading the base again rather than from data, so it shows
// what was really stored.
RunResult layerInsert(const Workspace &ws, const InsertData &data)
{
    const QString path = ws.dir + QStringLiteral("/run-layer.fdb");
    copyBase(ws.skeleton, path);
    RunResult r;
    {
        // The block closes the database before contentChecksum opens the same file and before the
        // file is removed.
        fb::Database db;
        setUp(db, ws, path);
        db.connect();
        const auto t0 = Clock::now();
        layerInsertWork(db, data);
        r.nanos = since(t0);
        db.disconnect();
    }
    r.rows = static_cast<qint64>(data.quests.size() + data.answers.size());
    r.checksum = contentChecksum(ws, path);
    QFile::remove(path);
    return r;
}

// The parameter is set as not null whatever the text, unlike Statement::setString, which turns a
// null text into NULL. setVarchar throws if the converted bytes are longer than the column.
void setText(bare::Statement &s, unsigned i, const QString &text)
{
    const QByteArray bytes = fb::toWin1251(text);
    s.setVarchar(i, bytes.constData(), static_cast<unsigned>(bytes.size()));
}

// The blob is written first because the message takes nothing but its id. It has to be written in
// the transaction that then executes the insert, so tra must be the one later given to execute.
void setTextBlob(bare::Statement &s, unsigned i, bare::Status &st, Firebird::IAttachment *att,
                 Firebird::ITransaction *tra, const QString &text)
{
    const QByteArray bytes = fb::toWin1251(text);
    s.setQuad(i, bare::writeBlob(st, att, tra, bytes.constData(), bytes.size()));
}

[[gnu::noinline]] void bareInsertWork(bare::Status &st, Firebird::IAttachment *att, const InsertData &data)
{
    Firebird::ITransaction *tra = bare::startTransaction(st, att);
    {
        // Prepared once and executed for each row. The message buffer keeps its content between
        // executions, so the loop sets every parameter again, null flags included.
        bare::Statement q(st, att, tra, kBareInsertQuest);
        for (const QuestRow &row : data.quests) {
            q.setInt(0, row.sysCode);
            q.setInt(1, kLevel);
            q.setInt(2, row.tema);
            q.setInt(3, kLevel);
            q.setInt(4, row.doc);
            q.setInt(5, kLevel);
            q.setInt(6, row.razd);
            q.setInt(7, row.glava);
            q.setInt(8, row.para);
            q.setInt(9, row.questCode);
            q.setInt(10, row.type);
            setTextBlob(q, 11, st, att, tra, row.text);
            setText(q, 12, row.helpFile);
            setText(q, 13, row.pictFile);
            setText(q, 14, row.pictComment);
            // A null array is stored as NULL, but an array that is empty without being null still
            // gets a blob of length 0.
            if (row.pictBody.isNull())
                q.setNull(15, true);
            else
                q.setQuad(15, bare::writeBlob(st, att, tra, row.pictBody.constData(), row.pictBody.size()));
            q.execute(st, tra);
        }
        bare::Statement a(st, att, tra, kBareInsertAnswer);
        for (const AnswerRow &row : data.answers) {
            a.setInt(0, row.sysCode);
            a.setInt(1, kLevel);
            a.setInt(2, row.ansCode);
            setTextBlob(a, 3, st, att, tra, row.text);
            a.setInt(4, row.correct);
            // An ansType of 0 means that the row has none, and it is stored as NULL.
            if (row.ansType)
                a.setInt(5, row.ansType);
            else
                a.setNull(5, true);
            // Parameters 6 and 7 are AnsNumber and Prec, which these rows leave NULL.
            a.setNull(6, true);
            a.setNull(7, true);
            a.execute(st, tra);
        }
    }
    // Both statements were freed at the end of the block, so none is left when the transaction
    // ends. The commit belongs to the timed work, as it does in layerInsertWork.
    tra->commit(&st);
    st.check();
}

// Mirrors layerInsert step by step under a file name of its own. Only the attachment and the timed
// call differ; the checksum is read through the layer here too, so both bases are judged by the
// same code.
RunResult bareInsert(const Workspace &ws, const InsertData &data)
{
    const QString path = ws.dir + QStringLiteral("/run-bare.fdb");
    copyBase(ws.skeleton, path);
    RunResult r;
    {
        bare::Status st;
        Firebird::IAttachment *att = bare::attach(st, path, ws.user);
        const auto t0 = Clock::now();
        bareInsertWork(st, att, data);
        r.nanos = since(t0);
        // Detaching comes after the clock is read and before contentChecksum opens the file.
        bare::detach(st, att);
    }
    r.rows = static_cast<qint64>(data.quests.size() + data.answers.size());
    r.checksum = contentChecksum(ws, path);
    QFile::remove(path);
    return r;
}

// Ties the two insert runs to one data set and hands them to compare, whose verdict it returns.
// The lambdas hold references to ws and data, so c must not outlive this call.
bool runInsert(const QString &name, const QString &what, const Workspace &ws, const Settings &s, const InsertData &data,
               int runsFactor)
{
    Comparison c;
    c.name = name;
    c.rowsText = what;
    c.layer = [&] { return layerInsert(ws, data); };
    c.bare = [&] { return bareInsert(ws, data); };
    c.runsFactor = runsFactor;
    return compare(c, s);
}

bool questInsert(const Workspace &ws, const Settings &s)
{
    InsertData data;
    // The skeleton is worked out from the same sizes that generate uses, so the themes and
    // documents named by the rows match those in the copied base. The seed differs from the one in
    // generate and from the one in pictInsert, which gives each data set a sequence of its own.
    makeQuestions(skeletonFor(ws.sizes), 1, ws.sizes.questions, ws.sizes.answers, 0, 0, kSeed + 1, &data.quests,
                  &data.answers);
    return runInsert(QStringLiteral("quest-insert"),
                     QStringLiteral("%1 questions + %2 answers, each with a text blob; rows/s counts both")
                         .arg(data.quests.size())
                         .arg(data.answers.size()),
                     ws, s, data, 1);
}

bool pictInsert(const Workspace &ws, const Settings &s)
{
    InsertData data;
    // No answers are asked for and none are collected, so data.answers stays empty and the row
    // count is that of the questions alone. The 1 stands where generate passes questions divided
    // by pictures, which gives every question a picture.
    makeQuestions(skeletonFor(ws.sizes), 1, ws.sizes.pictures, 0, 1, ws.sizes.pictureBytes, kSeed + 2, &data.quests,
                  nullptr);
    return runInsert(QStringLiteral("pict-insert"),
                     QStringLiteral("%1 questions, each with a picture of %2 bytes; rows/s counts questions")
                         .arg(data.quests.size())
                         .arg(ws.sizes.pictureBytes),
                     ws, s, data, 2);
}

// --- fetches --------------------------------------------------------------------------

const QString kSelectQuest = QStringLiteral(
    "select SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, "
    "QuestCode, QuestType, QuestText, HelpFile, PictFile, PictComment from Quest where SysQuestLevel = :Level");
// Must list the same columns in the same order as kSelectQuest, because both fetch loops address
// them by number and the checksum depends on the order.
const char *const kBareSelectQuest =
    "select SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, "
    "QuestCode, QuestType, QuestText, HelpFile, PictFile, PictComment from Quest where SysQuestLevel = ?";
const QString kSelectAnswer = QStringLiteral(
    "select SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNumber, Prec from Answer "
    "where SysQuestLevel = :Level");
const char *const kBareSelectAnswer =
    "select SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNumber, Prec from Answer "
    "where SysQuestLevel = ?";
// Rows without a picture are left out by the engine, so the row count is the number of pictures
// read.
const QString kSelectPict = QStringLiteral("select SysQuestCode, SysQuestLevel, PictFile, PictBody from Quest "
                                           "where SysQuestLevel = :Level and PictBody is not null");
const char *const kBareSelectPict = "select SysQuestCode, SysQuestLevel, PictFile, PictBody from Quest "
                                    "where SysQuestLevel = ? and PictBody is not null";

// Gives the bit pattern, so that doubles are compared exactly and without rounding: 1.0 becomes
// 0x3FF0000000000000. Copying the bytes avoids reading a double through a pointer to another type,
// which the language does not allow.
inline quint64 doubleBits(double d)
{
    quint64 x;
    std::memcpy(&x, &d, sizeof x);
    return x;
}

// Columns 0 to 10 are folded in as ints and 11 to 14 as texts, of which 11 is a blob. Answers
// follow in the same transaction and the same checksum. bareFetchQuestWork has to visit rows and
// columns in exactly this order, or the checksums differ although the data agree.
[[gnu::noinline]] void layerFetchQuestWork(fb::Database &db, RunResult &r)
{
    fb::Transaction tr(&db);
    fb::Query q(&tr, kSelectQuest);
    q.setParam(QStringLiteral("Level"), kLevel);
    q.execute();
    while (q.next()) {
        for (int i = 0; i <= 10; ++i)
            mix(r.checksum, static_cast<quint64>(q.value(i).toInt()));
        for (int i = 11; i <= 14; ++i)
            mixText(r.checksum, q.value(i).toString());
        ++r.rows;
    }
    fb::Query a(&tr, kSelectAnswer);
    a.setParam(QStringLiteral("Level"), kLevel);
    a.execute();
    while (a.next()) {
        for (int i = 0; i <= 2; ++i)
            mix(r.checksum, static_cast<quint64>(a.value(i).toInt()));
        mixText(r.checksum, a.value(3).toString());
        mix(r.checksum, static_cast<quint64>(a.value(4).toInt()));
        mix(r.checksum, static_cast<quint64>(a.value(5).toInt()));
        mix(r.checksum, doubleBits(a.value(6).toDouble()));
        mix(r.checksum, doubleBits(a.value(7).toDouble()));
        ++r.rows;
    }
    tr.commit();
}

// Reads whole pictures, so the blob transfer outweighs the handling of the three small columns.
// mixBytes looks at two bytes of each picture, which keeps the checksum's share of the time small.
[[gnu::noinline]] void layerFetchPictWork(fb::Database &db, RunResult &r)
{
    fb::Transaction tr(&db);
    fb::Query q(&tr, kSelectPict);
    q.setParam(QStringLiteral("Level"), kLevel);
    q.execute();
    while (q.next()) {
        mix(r.checksum, static_cast<quint64>(q.value(0).toInt()));
        mix(r.checksum, static_cast<quint64>(q.value(1).toInt()));
        mixText(r.checksum, q.value(2).toString());
        mixBytes(r.checksum, q.value(3).toByteArray());
        ++r.rows;
    }
    tr.commit();
}

// The frame shared by the layer's fetch runs: work gets a connected database and adds to the rows
// and checksum of r. It reads ws.btz itself without copying it, as the work only selects; generate
// must have made that base before.
RunResult layerFetch(const Workspace &ws, void (*work)(fb::Database &, RunResult &))
{
    fb::Database db;
    setUp(db, ws, ws.btz);
    db.connect();
    RunResult r;
    const auto t0 = Clock::now();
    work(db, r);
    r.nanos = since(t0);
    db.disconnect();
    return r;
}

// The null flag is asked first, because the message holds no meaningful length for a NULL column.
// The null string returned then counts like an empty one in mixText.
QString bareText(const bare::Statement &s, unsigned i)
{
    if (s.isNull(i))
        return QString();
    unsigned n = 0;
    const char *p = s.getText(i, &n);
    return fb::fromWin1251(p, static_cast<int>(n));
}

// The row gives just the blob's id, and the content takes an open, a read loop and a close of its
// own. att and tra must be the ones the row was fetched with.
QString bareTextBlob(const bare::Statement &s, unsigned i, bare::Status &st, Firebird::IAttachment *att,
                     Firebird::ITransaction *tra)
{
    if (s.isNull(i))
        return QString();
    QByteArray bytes;
    bare::readBlob(st, att, tra, s.getQuad(i), bytes);
    return fb::fromWin1251(bytes);
}

[[gnu::noinline]] void bareFetchQuestWork(bare::Status &st, Firebird::IAttachment *att, RunResult &r)
{
    Firebird::ITransaction *tra = bare::startTransaction(st, att);
    {
        bare::Statement q(st, att, tra, kBareSelectQuest);
        q.setInt(0, kLevel);
        q.open(st, tra);
        while (q.fetch(st)) {
            // The message has no usable number for a NULL, so 0 is folded in its place; the value
            // has to equal what toInt() yields on the layer side.
            for (unsigned i = 0; i <= 10; ++i)
                mix(r.checksum, static_cast<quint64>(q.isNull(i) ? 0 : q.getInt(i)));
            // Column 11 is a blob and needs extra calls to the engine, while 12 to 14 already lie
            // in the fetched message. The layer hides this difference behind value(i).
            mixText(r.checksum, bareTextBlob(q, 11, st, att, tra));
            for (unsigned i = 12; i <= 14; ++i)
                mixText(r.checksum, bareText(q, i));
            ++r.rows;
        }
        // The questions' cursor is closed before the answers are opened, though its statement
        // lives on to the end of the block.
        q.closeCursor(st);
        bare::Statement a(st, att, tra, kBareSelectAnswer);
        a.setInt(0, kLevel);
        a.open(st, tra);
        while (a.fetch(st)) {
            for (unsigned i = 0; i <= 2; ++i)
                mix(r.checksum, static_cast<quint64>(a.isNull(i) ? 0 : a.getInt(i)));
            mixText(r.checksum, bareTextBlob(a, 3, st, att, tra));
            mix(r.checksum, static_cast<quint64>(a.isNull(4) ? 0 : a.getInt(4)));
            mix(r.checksum, static_cast<quint64>(a.isNull(5) ? 0 : a.getInt(5)));
            mix(r.checksum, doubleBits(a.isNull(6) ? 0.0 : a.getDouble(6)));
            mix(r.checksum, doubleBits(a.isNull(7) ? 0.0 : a.getDouble(7)));
            ++r.rows;
        }
        a.closeCursor(st);
    }
    // Cursors are closed and statements freed by now. The commit is timed here as on the layer
    // side, although nothing was written.
    tra->commit(&st);
    st.check();
}

[[gnu::noinline]] void bareFetchPictWork(bare::Status &st, Firebird::IAttachment *att, RunResult &r)
{
    Firebird::ITransaction *tra = bare::startTransaction(st, att);
    {
        bare::Statement q(st, att, tra, kBareSelectPict);
        q.setInt(0, kLevel);
        q.open(st, tra);
        while (q.fetch(st)) {
            mix(r.checksum, static_cast<quint64>(q.getInt(0)));
            mix(r.checksum, static_cast<quint64>(q.getInt(1)));
            mixText(r.checksum, bareText(q, 2));
            // A new array for each row, so a row without a picture could not fold in the bytes of
            // the row before.
            QByteArray bytes;
            if (!q.isNull(3))
                bare::readBlob(st, att, tra, q.getQuad(3), bytes);
            mixBytes(r.checksum, bytes);
            ++r.rows;
        }
        q.closeCursor(st);
    }
    tra->commit(&st);
    st.check();
}

// The counterpart of layerFetch, with attaching and detaching outside the clock as well. st is
// used for the whole run, so a failure inside work arrives here as an exception and not as a state
// to ask for.
RunResult bareFetch(const Workspace &ws, void (*work)(bare::Status &, Firebird::IAttachment *, RunResult &))
{
    bare::Status st;
    Firebird::IAttachment *att = bare::attach(st, ws.btz, ws.user);
    RunResult r;
    const auto t0 = Clock::now();
    work(st, att, r);
    r.nanos = since(t0);
    bare::detach(st, att);
    return r;
}

bool questFetch(const Workspace &ws, const Settings &s)
{
    Comparison c;
    c.name = QStringLiteral("quest-fetch");
    c.rowsText = QStringLiteral("every question (without its picture) and every answer of the generated base; "
                                "rows/s counts both");
    // Both lambdas read the same base with the same level, so any difference in rows or checksum
    // comes from the code and not from the data.
    c.layer = [&] { return layerFetch(ws, layerFetchQuestWork); };
    c.bare = [&] { return bareFetch(ws, bareFetchQuestWork); };
    return compare(c, s);
}

bool pictFetch(const Workspace &ws, const Settings &s)
{
    Comparison c;
    c.name = QStringLiteral("pict-fetch");
    c.rowsText = QStringLiteral("every question with a picture (%1 bytes each) of the generated base; "
                                "rows/s counts questions")
                     .arg(ws.sizes.pictureBytes);
    c.layer = [&] { return layerFetch(ws, layerFetchPictWork); };
    c.bare = [&] { return bareFetch(ws, bareFetchPictWork); };
    c.runsFactor = 2;
    return compare(c, s);
}

// Meant for a select whose first column is a number and which yields a row even for an empty
// table, as count(*) does; the result of next() is not looked at.
qint64 countRows(fb::Transaction *tr, const QString &sql)
{
    fb::Query q(tr, sql);
    q.execute();
    q.next();
    const qint64 n = q.value(0).toLongLong();
    q.close();
    return n;
}

} // namespace

// --- generator ------------------------------------------------------------------------

QCommandLineOption sizeOption()
{
    return QCommandLineOption(QStringLiteral("size"),
                              QStringLiteral("tiny, mid (a quarter of full) or full (default full)."),
                              QStringLiteral("size"), QStringLiteral("full"));
}

QCommandLineOption dirOption()
{
    // Has no default value, so a run without the option passes an empty folder name, which
    // openWorkspace takes as a request for a temporary one.
    return QCommandLineOption(QStringLiteral("dir"),
                              QStringLiteral("Folder for the bases, kept after the run (must hold none)."),
                              QStringLiteral("folder"));
}

// Settles the sizes, then the folder, then the paths in it. On false the reason has already been
// printed and ws may be half filled. When dir is empty the folder belongs to temp, and the caller
// must keep that object until the last base is closed, since its destructor deletes the folder.
bool openWorkspace(Workspace &ws, const QString &program, const QString &size, const QString &dir, const QString &root,
                   std::unique_ptr<QTemporaryDir> *temp)
{
    bool ok = false;
    ws.sizes = sizesFor(size, &ok);
    if (!ok) {
        print(program + QStringLiteral(": unknown size \"%1\" (tiny, mid or full)").arg(size));
        return false;
    }
    if (!dir.isEmpty()) {
        // The paths of the bases and the engine's lock folder are built from this, so it is made
        // absolute and no longer depends on the current directory.
        ws.dir = QFileInfo(dir).absoluteFilePath();
        if (!QDir().mkpath(ws.dir)) {
            print(program + QStringLiteral(": cannot create %1").arg(ws.dir));
            return false;
        }
    } else {
        *temp = std::make_unique<QTemporaryDir>(root + QLatin1Char('/') + program + QStringLiteral("-XXXXXX"));
        if (!(*temp)->isValid()) {
            print(program + QStringLiteral(": cannot create a temporary folder"));
            return false;
        }
        ws.dir = (*temp)->path();
    }
    return prepareWorkspace(ws, program);
}

// Returns 0 when run reports equal results, and 1 when it reports a difference or throws. Catching
// here lets a main function return the value directly.
int runWorkspace(const Workspace &ws, const QString &program, bool kept, const std::function<bool()> &run)
{
    bool same = true;
    try {
        same = run();
    } catch (const fb::Error &e) {
        // fb::Error hands over its message as a QString, so it is caught ahead of the general
        // case, where what() has to be decoded from the local encoding.
        print(program + QStringLiteral(": %1").arg(e.message()));
        return 1;
    } catch (const std::exception &e) {
        print(program + QStringLiteral(": %1").arg(QString::fromLocal8Bit(e.what())));
        return 1;
    }
    if (kept)
        print(QStringLiteral("bases kept in %1").arg(ws.dir));
    return same ? 0 : 1;
}

// Names the three bases and sets up the engine's folders and the account, but creates no base;
// that is left to generate. It has to run before the process first uses the engine, which takes
// the two environment variables from there.
bool prepareWorkspace(Workspace &ws, const QString &program)
{
    ws.skeleton = ws.dir + QStringLiteral("/skeleton.fdb");
    ws.btz = ws.dir + QStringLiteral("/btz.fdb");
    ws.prot = ws.dir + QStringLiteral("/prot.fdb");
    for (const QString &f : {ws.skeleton, ws.btz, ws.prot}) {
        // exists() follows links and says no for one that points nowhere, so links are tested
        // separately. An existing base stops the run instead of being overwritten.
        if (QFileInfo::exists(f) || QFileInfo(f).isSymLink()) {
            print(program + QStringLiteral(": %1 already exists").arg(f));
            return false;
        }
    }

    // The embedded engine keeps its lock files here instead of the machine-wide folder,
    // so the bench neither meets nor disturbs another engine.
    const QString lockDir = ws.dir + QStringLiteral("/lock");
    const QString tmpDir = ws.dir + QStringLiteral("/tmp");
    QDir().mkpath(lockDir);
    QDir().mkpath(tmpDir);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir));
    qputenv("FIREBIRD_TMP", QFile::encodeName(tmpDir));

    const DbAccount account = DbAccount::load();
    ws.user = account.userName();
    ws.password = account.password();
    return true;
}

// Builds the skeleton, the test-task base and the protocol base in that order, timing each, then
// prints what they hold. ws must have come through prepareWorkspace, and both the insert and the
// fetch runs depend on the files made here.
void generate(Workspace &ws)
{
    const Sizes &s = ws.sizes;
    const Skeleton sk = skeletonFor(s);

    const qint64 tSkel = timeNanos([&] {
        createBase(DbKind::BTZ, ws.skeleton, ws.user, ws.password, kLevel);
        // Forced writes are a property stored in the file, so the copies made of the skeleton,
        // here and in each insert run, have them off as well.
        bare::setForcedWritesOff(ws.skeleton, ws.user);
        fb::Database db;
        setUp(db, ws, ws.skeleton);
        db.connect();
        fb::Transaction tr(&db);
        fillSkeleton(&tr, s, sk);
        tr.commit();
        // Disconnected inside the step, because the next one copies this file.
        db.disconnect();
    });

    // The same rows fill both bases below, so the protocols are built from questions that the
    // test-task base really has. Making them is in none of the printed times.
    std::vector<QuestRow> quests;
    std::vector<AnswerRow> answers;
    // The ratio spreads the pictures over the questions: 1000 questions with 100 pictures give 10,
    // and 1000 with 300 give 3, as the division drops the rest. Sizes without pictures pass 0 and
    // avoid dividing by zero.
    makeQuestions(sk, 1, s.questions, s.answers, s.pictures > 0 ? s.questions / s.pictures : 0, s.pictureBytes, kSeed,
                  &quests, &answers);

    const qint64 tBtz = timeNanos([&] {
        copyBase(ws.skeleton, ws.btz);
        fb::Database db;
        setUp(db, ws, ws.btz);
        db.connect();
        fb::Transaction tr(&db);
        fillQuestions(&tr, s, quests, answers);
        tr.commit();
        db.disconnect();
    });

    const qint64 tProt = timeNanos([&] {
        createBase(DbKind::Prot, ws.prot, ws.user, ws.password);
        // This base is created anew and not copied from the skeleton, so its forced writes have to
        // be turned off separately.
        bare::setForcedWritesOff(ws.prot, ws.user);
        fb::Database db;
        setUp(db, ws, ws.prot);
        db.connect();
        fb::Transaction tr(&db);
        fillProtocols(&tr, s, quests, answers);
        tr.commit();
        db.disconnect();
    });

    // What the bases hold, read back rather than assumed.
    fb::Database btz;
    setUp(btz, ws, ws.btz);
    btz.connect();
    fb::Transaction t1(&btz);
    const QString made =
        QStringLiteral(
            "  test-task base: %1 themes, %2 documents, %3 links, %4 questions (%5 with pictures), %6 answers, "
            "%7 programs holding %8 questions")
            .arg(countRows(&t1, QStringLiteral("select count(*) from Tema")))
            .arg(countRows(&t1, QStringLiteral("select count(*) from Doc")))
            .arg(countRows(&t1, QStringLiteral("select count(*) from TemaDoc")))
            .arg(countRows(&t1, QStringLiteral("select count(*) from Quest")))
            .arg(countRows(&t1, QStringLiteral("select count(*) from Quest where PictBody is not null")))
            .arg(countRows(&t1, QStringLiteral("select count(*) from Answer")))
            .arg(countRows(&t1, QStringLiteral("select count(*) from Programm")))
            .arg(countRows(&t1, QStringLiteral("select count(*) from QuestProg")));
    t1.commit();
    btz.disconnect();
    fb::Database prot;
    setUp(prot, ws, ws.prot);
    prot.connect();
    fb::Transaction t2(&prot);
    const QString protMade = QStringLiteral("  protocol base: %1 protocols, %2 themes, %3 documents, %4 questions, "
                                            "%5 answers")
                                 .arg(countRows(&t2, QStringLiteral("select count(*) from Protocol")))
                                 .arg(countRows(&t2, QStringLiteral("select count(*) from ProtTema")))
                                 .arg(countRows(&t2, QStringLiteral("select count(*) from ProtDoc")))
                                 .arg(countRows(&t2, QStringLiteral("select count(*) from ProtQuest")))
                                 .arg(countRows(&t2, QStringLiteral("select count(*) from ProtAns")));
    t2.commit();
    prot.disconnect();

    // The times are in nanoseconds, so 2340000000 is printed as 2.34.
    print(QStringLiteral("generate (%1, seed %2): skeleton %3 s, questions %4 s, protocols %5 s")
              .arg(s.name)
              .arg(kSeed)
              .arg(tSkel / 1e9, 0, 'f', 2)
              .arg(tBtz / 1e9, 0, 'f', 2)
              .arg(tProt / 1e9, 0, 'f', 2));
    print(made);
    print(protMade);
}

// The list is built on the first call and lives until the program ends, so the reference may be
// kept. The names repeat those each benchmark puts into its Comparison, so the two must be changed
// together.
const std::vector<BenchEntry> &benches()
{
    static const std::vector<BenchEntry> list = {
        {"quest-insert", "questions with answers, inserted", questInsert},
        {"quest-fetch", "questions with answers, fetched", questFetch},
        {"pict-insert", "questions with pictures, inserted", pictInsert},
        {"pict-fetch", "pictures, fetched", pictFetch},
    };
    return list;
}

} // namespace bench
