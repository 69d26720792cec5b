/*
 * Merges one attached Firebird base into another through prepared statements bound by hand.
 * acceptPackage opens a transaction on each side and takes a Merger through its phases: the
 * package's rows are inserted or rewritten table by table, the questions that hang on vanished
 * rows are read, and those rows are deleted in reverse table order. The first phase records the
 * package's keys, and both later phases compare against them, so it has to be complete before they
 * start. The new level goes in last, under the same transaction as the rows.
 */
#include "BareAccept.h"

#include "BareCopy.h"
#include "dbadmin/updates/QuestNumbers.h"
#include "dbadmin/updates/UpdateAccept.h"

#include <ibase.h>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace bare {

using namespace Firebird;

namespace {

// A value as the merge carries it: an empty number is 0, an empty text "".
struct Cell {
    // Tells which member holds the value: d for the floating types, text for SQL_TEXT, SQL_VARYING
    // and SQL_BLOB, i for the rest.
    unsigned type = SQL_LONG;
    qint64 i = 0;
    double d = 0.0;
    QByteArray text; // WIN1251 bytes of a text or text blob
};
using Row = std::vector<Cell>;
using Key = std::vector<qint64>;

// A statement of the feature with its parameter names.
struct Named {
    QStringList names;
    Statement stmt;
    // Both members come from the same sql, so names.at(p) belongs to parameter p of stmt; bindRow
    // and question rely on that match.
    Named(Status &st, IAttachment *att, ITransaction *tra, const QString &sql)
        : names(parameterNames(sql)), stmt(st, att, tra, positional(sql).c_str())
    {
    }
};

// State shared by the phases of one merge. recv goes with tr and pkg with imp: a statement or blob
// needs the transaction of its own base. acceptPackage fills the members by position, so
// reordering them means changing its initializer too.
struct Merger {
    Status &st;
    IAttachment *recv, *pkg;
    ITransaction *tr, *imp;
    int L;
    // Scratch space for readBlob, reused from one blob to the next.
    QByteArray blob;
    // By table name, the keys found in the package; filled by insertAndRewrite and read by missing
    // to decide what gets deleted.
    std::map<QString, std::set<Key>> packageKeys;
    // What the change list would be written from.
    qint64 listed = 0;

    // att and tra must be the ones s was opened on, since a blob id is resolved there.
    Cell read(Statement &s, IAttachment *att, ITransaction *tra, unsigned i)
    {
        Cell c;
        c.type = s.outType(i);
        const bool null = s.isNull(i);
        switch (c.type) {
        case SQL_DOUBLE:
        case SQL_FLOAT: c.d = null ? 0.0 : s.getDouble(i); break;
        case SQL_VARYING:
        case SQL_TEXT:
            if (!null) {
                unsigned size = 0;
                const char *p = s.getText(i, &size);
                // Copied with its length, because the next fetch reuses the statement's buffer.
                c.text = QByteArray(p, size);
            }
            break;
        case SQL_BLOB:
            if (!null) {
                readBlob(st, att, tra, s.getQuad(i), blob);
                c.text = blob;
            }
            break;
        default: c.i = null ? 0 : s.getInt(i);
        }
        return c;
    }

    // Fetches the whole result and closes the cursor before returning, so callers can write to the
    // same table while walking the rows. Cells stand in the order of cols.
    std::vector<Row> rowsOf(IAttachment *att, ITransaction *tra, const updates::MergeTable &t, const QStringList &cols)
    {
        Statement s(st, att, tra, positional(updates::selectSql(t, cols)).c_str());
        for (unsigned i = 0; i < s.inCount(); ++i)
            s.setInt(i, L); // every parameter of a scope is the level
        s.open(st, tra);
        std::vector<Row> rows;
        while (s.fetch(st)) {
            Row r;
            for (unsigned i = 0; i < s.outCount(); ++i)
                r.push_back(read(s, att, tra, i));
            rows.push_back(std::move(r));
        }
        s.closeCursor(st);
        return rows;
    }

    // Takes the integer member of the first n cells, so the key columns must be integers and lead
    // the column list the row was read with.
    static Key keyOf(const Row &r, size_t n)
    {
        Key k;
        for (size_t i = 0; i < n; ++i)
            k.push_back(r[i].i);
        return k;
    }

    // The parameter's type picks the setter, not the cell's: an integer cell 7 bound to a double
    // parameter goes in as 7.0.
    void set(Statement &s, unsigned i, const Cell &c)
    {
        switch (s.inType(i)) {
        case SQL_DOUBLE:
        case SQL_FLOAT: s.setDouble(i, c.type == SQL_DOUBLE || c.type == SQL_FLOAT ? c.d : double(c.i)); break;
        case SQL_VARYING:
        case SQL_TEXT: s.setVarchar(i, c.text.constData(), static_cast<unsigned>(c.text.size())); break;
        // A blob id has no meaning in another base, so the bytes are written as a new blob in the
        // receiving one.
        case SQL_BLOB: s.setQuad(i, writeBlob(st, recv, tr, c.text.constData(), c.text.size())); break;
        default: s.setInt(i, static_cast<int>(c.i));
        }
    }

    // Binds each parameter from the row's column of that name.
    void bindRow(Named &n, const QStringList &cols, const Row &r)
    {
        // Matching by name lets one row serve statements that use its columns in another order, or
        // only some of them.
        for (int p = 0; p < n.names.size(); ++p) {
            const qsizetype c = cols.indexOf(n.names.at(p));
            if (c < 0)
                throw std::runtime_error("a parameter without a column");
            set(n.stmt, static_cast<unsigned>(p), r[static_cast<size_t>(c)]);
        }
    }

    // The change list's reads of one question: with its document, then its programs.
    void question(Named &q, Named &programs, qint64 level, qint64 code)
    {
        for (Named *n : {&q, &programs}) {
            for (int p = 0; p < n->names.size(); ++p)
                n->stmt.setInt(static_cast<unsigned>(p),
                               static_cast<int>(n->names.at(p) == QLatin1String("SysQuestCode") ? code : level));
            n->stmt.open(st, tr);
            while (n->stmt.fetch(st)) {
                // Reading each cell also pulls in the blob contents; texts of 10 and 5 bytes add
                // 15 to listed, a number adds 0.
                for (unsigned i = 0; i < n->stmt.outCount(); ++i)
                    listed += read(n->stmt, recv, tr, i).text.size();
            }
            // Both statements are opened again for the next question, so the cursor can't stay
            // open.
            n->stmt.closeCursor(st);
        }
    }

    // The receiving base's numbers by place, read once as the accept reads them.
    updates::QuestNumbers questNumbers()
    {
        updates::QuestNumbers numbers;
        Statement s(st, recv, tr, positional(updates::questNumbersSql()).c_str());
        s.open(st, tr);
        while (s.fetch(st)) {
            bool empty = false;
            QVector<qint64> place;
            // Columns 0 and 1 are the key and the last is the number; with six columns, 2 to 4 are
            // the place and 5 the number, which takeLast splits off below.
            for (unsigned i = 2; i < s.outCount(); ++i) {
                empty = empty || s.isNull(i);
                place << s.getInt(i);
            }
            // A row with a null in its place or number takes no part in the numbering.
            if (empty)
                continue;
            const qint64 code = place.takeLast();
            numbers.write({s.getInt(0), s.getInt(1)}, place, code);
        }
        s.closeCursor(st);
        return numbers;
    }

    // Rows whose key the receiving base lacks are inserted; the others are rewritten, or left
    // alone when the table has no rewritten columns. For Quest, a number may change on the way and
    // the picture follows separately.
    void insertAndRewrite(const updates::MergeTable &t, Named &q, Named &programs)
    {
        const std::vector<Row> rows = rowsOf(pkg, imp, t, t.inserted);
        const size_t keyCount = static_cast<size_t>(t.key.size());
        std::set<Key> &pk = packageKeys[t.table];
        for (const Row &r : rows)
            pk.insert(keyOf(r, keyCount));
        // Gathered before the first insert, so it describes the receiving base as this table's
        // merge found it.
        std::set<Key> present;
        for (const Row &r : rowsOf(recv, tr, t, t.key))
            present.insert(keyOf(r, keyCount));

        Named insert(st, recv, tr, updates::insertSql(t));
        std::unique_ptr<Named> rewrite;
        if (!t.rewritten.isEmpty())
            rewrite = std::make_unique<Named>(st, recv, tr, updates::rewriteSql(t));
        const bool quest = t.table == QLatin1String("Quest");
        std::unique_ptr<Named> picture, packagePicture;
        updates::QuestNumbers numbers;
        std::vector<qsizetype> placeAt;
        if (quest) {
            numbers = questNumbers();
            for (const QString &c : updates::questPlace())
                placeAt.push_back(t.inserted.indexOf(c));
            picture = std::make_unique<Named>(st, recv, tr, updates::pictureSql);
            packagePicture = std::make_unique<Named>(st, pkg, imp, updates::packagePictureSql);
        }
        // Both are -1 for a table without these columns; they are used only when quest is set.
        const qsizetype codeAt = t.inserted.indexOf(QStringLiteral("QuestCode"));
        const qsizetype pictAt = t.inserted.indexOf(QStringLiteral("PictFile"));
        for (Row r : rows) {
            if (quest) {
                const QVector<qint64> key{r[0].i, r[1].i};
                QVector<qint64> place;
                for (qsizetype c : placeAt)
                    place << r[static_cast<size_t>(c)].i;
                // A reference into the row's copy, so a changed number reaches the insert or
                // rewrite below.
                qint64 &code = r[static_cast<size_t>(codeAt)].i;
                // If another question holds number 5 in this place and the highest there is 12,
                // the incoming 5 becomes 13.
                if (numbers.takenByOther(key, place, code))
                    code = numbers.highest(place) + 1;
                // Recorded at once, so that later rows of the package are checked against this
                // number too.
                numbers.write(key, place, code);
            }
            const bool inserted = present.count(keyOf(r, keyCount)) == 0;
            if (inserted) {
                bindRow(insert, t.inserted, r);
                insert.stmt.execute(st, tr);
            } else if (rewrite) {
                bindRow(*rewrite, t.inserted, r);
                rewrite->stmt.execute(st, tr);
            }
            if (quest) {
                // PictBody, then the key.
                bool body = false;
                if (!r[static_cast<size_t>(pictAt)].text.isEmpty()) {
                    packagePicture->stmt.setInt(0, static_cast<int>(r[0].i));
                    packagePicture->stmt.setInt(1, static_cast<int>(r[1].i));
                    packagePicture->stmt.open(st, imp);
                    if (packagePicture->stmt.fetch(st) && !packagePicture->stmt.isNull(0)) {
                        readBlob(st, pkg, imp, packagePicture->stmt.getQuad(0), blob);
                        picture->stmt.setQuad(0, writeBlob(st, recv, tr, blob.constData(), blob.size()));
                        body = true;
                    }
                    packagePicture->stmt.closeCursor(st);
                }
                // Written as null rather than skipped, so a picture the receiving base had before
                // doesn't outlive the one the package dropped.
                if (!body)
                    picture->stmt.setNull(0, true);
                picture->stmt.setInt(1, static_cast<int>(r[0].i));
                picture->stmt.setInt(2, static_cast<int>(r[1].i));
                picture->stmt.execute(st, tr);
                // Comes after the row and picture are written, since the reads go through tr and
                // must find the new question.
                if (inserted)
                    question(q, programs, r[0].i, r[1].i);
            } else if (inserted) {
                listed += r.back().text.size();
            }
        }
    }

    // cols must begin with the table's key. The rows are collected in full, so remove can delete
    // while walking them.
    std::vector<Row> missing(const updates::MergeTable &t, const QStringList &cols)
    {
        std::vector<Row> out;
        const std::set<Key> &pk = packageKeys[t.table];
        for (Row &r : rowsOf(recv, tr, t, cols))
            if (pk.count(keyOf(r, static_cast<size_t>(t.key.size()))) == 0)
                out.push_back(std::move(r));
        return out;
    }

    // The change list's removal reads; with nothing removed, the scans of the receiving rows.
    void removals(const QList<updates::MergeTable> &all, Named &q, Named &programs)
    {
        // A question can be reached through several removed rows; the set has it read once.
        std::set<Key> listedQuests;
        // Binds the first n cells of r in order, so they must match the order of the conditions in
        // sql. The keys are collected and the cursor closed before question opens its own
        // statements.
        auto questionsOf = [&](const char *sql, const Row &r, unsigned n) {
            Statement s(st, recv, tr, sql);
            for (unsigned i = 0; i < n; ++i)
                s.setInt(i, static_cast<int>(r[i].i));
            s.open(st, tr);
            std::vector<Key> keys;
            while (s.fetch(st))
                keys.push_back({s.getInt(0), s.getInt(1)});
            s.closeCursor(st);
            for (const Key &k : keys)
                if (listedQuests.insert(k).second)
                    question(q, programs, k[0], k[1]);
        };
        // The fixed positions tie this method to the order of updates::specs(): entry 3 holds the
        // questions themselves, and 0, 1 and 2 the rows whose leading cells select questions. It
        // has to run before remove, after which missing would find nothing.
        for (const Row &r : missing(all.at(0), all.at(0).inserted))
            questionsOf("Select SysQuestLevel, SysQuestCode from Quest  where TemaLevel= ? AND TemaCode= ? "
                        "ORDER BY SysQuestLevel, SysQuestCode",
                        r, 2);
        for (const Row &r : missing(all.at(1), all.at(1).inserted))
            questionsOf("Select SysQuestLevel, SysQuestCode from Quest  where DocLevel= ? AND DocCode= ? "
                        "ORDER BY SysQuestLevel, SysQuestCode",
                        r, 2);
        for (const Row &r : missing(all.at(3), all.at(3).key))
            if (listedQuests.insert(keyOf(r, 2)).second)
                question(q, programs, r[0].i, r[1].i);
        for (const Row &r : missing(all.at(2), all.at(2).key))
            questionsOf("Select SysQuestLevel, SysQuestCode from Quest  where TemaLevel= ? AND TemaCode= ? AND "
                        "DocLevel= ? AND DocCode= ? ORDER BY SysQuestLevel, SysQuestCode",
                        r, 4);
    }

    void remove(const updates::MergeTable &t)
    {
        Named del(st, recv, tr, updates::deleteSql(t));
        for (const Row &r : missing(t, t.key)) {
            bindRow(del, t.key, r);
            del.stmt.execute(st, tr);
        }
    }
};

} // namespace

void acceptPackage(Status &st, IAttachment *receiving, IAttachment *package, int L, const QByteArray &packageLevel)
{
    ITransaction *tr = startTransaction(st, receiving);
    ITransaction *imp = startTransaction(st, package);
    {
        // The block ends before the commits, so the statements are destroyed while their
        // transactions still exist.
        Merger m{st, receiving, package, tr, imp, L, QByteArray(), {}, 0};
        Named q(st, receiving, tr, updates::questionSql);
        Named programs(st, receiving, tr, updates::questionProgramsSql);
        const QList<updates::MergeTable> all = updates::specs();
        for (const updates::MergeTable &t : all)
            m.insertAndRewrite(t, q, programs);
        m.removals(all, q, programs);
        // Reverse order deletes from the later tables before the earlier ones. The index is
        // signed, so the loop can end by passing below 0.
        for (qsizetype i = all.size() - 1; i >= 0; --i)
            m.remove(all.at(i));
        Statement level(st, receiving, tr, positional(updates::levelSql).c_str());
        level.setVarchar(0, packageLevel.constData(), static_cast<unsigned>(packageLevel.size()));
        level.execute(st, tr);
    }
    // Rows, deletions and level become visible together here; an exception earlier leaves the
    // function before this commit.
    tr->commit(&st);
    st.check();
    // The package was only read, so this just ends its transaction.
    imp->commit(&st);
    st.check();
}

} // namespace bare
