/*
 * Copies a Firebird base through the client library's own interfaces, moving column values from
 * the select's message buffer to the insert's by byte offset. copyBase drives it: it creates the
 * target, runs the plan's statements, sets the generators, switches the load indexes off, lets
 * Copier bring over the tables, and switches the indexes on again. One source transaction serves
 * the whole copy, while the target's is committed and replaced between phases, so the order of the
 * phases matters. Errors gather in a shared Status, and its check() turns them into exceptions,
 * which end the copy.
 */
#include "BareCopy.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

#include <cstring>
#include <fcntl.h>
#include <ibase.h>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace bare {

using namespace Firebird;
using jobs::ColumnType;

namespace {

std::string text(const QString &s)
{
    return s.toUtf8().toStdString();
}

// No overwrite tag is given, so the call fails if the file already exists. The attachment returned
// belongs to the caller, who has to detach it.
IAttachment *createTarget(Status &st, const QString &path, const QString &user)
{
    IXpbBuilder *dpb = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    // Tells the engine that the file name and the strings of this block are UTF-8, which is how
    // path and user are encoded here.
    dpb->insertTag(&st, isc_dpb_utf8_filename);
    dpb->insertString(&st, isc_dpb_user_name, user.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, "WIN1251");
    dpb->insertInt(&st, isc_dpb_page_size, 8192);
    dpb->insertString(&st, isc_dpb_set_db_charset, "WIN1251");
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    // As the job: written without forced writes, made durable at the end.
    dpb->insertInt(&st, isc_dpb_force_write, 0);
    const QByteArray name = path.toUtf8();
    IProvider *prov = master()->getDispatcher();
    IAttachment *att = prov->createDatabase(&st, name.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    // Both are let go before the status is checked, so a failed creation does not leave them
    // behind.
    dpb->dispose();
    prov->release();
    st.check();
    return att;
}

// A prepared statement with the buffer of its output (select) or input (insert, update) message.
struct Prepared {
    IStatement *stmt = nullptr;
    IMessageMetadata *meta = nullptr;
    std::vector<char> buf;

    Prepared(Status &st, IAttachment *att, ITransaction *tra, const std::string &sql, bool output)
    {
        // Length 0 means that the text ends at its null byte; 3 is the SQL dialect, the same one
        // the target is created with.
        stmt = att->prepare(&st, tra, 0, sql.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        st.check();
        // One object describes one direction only, so a select with parameters needs two of them,
        // as in copyTable.
        meta = output ? stmt->getOutputMetadata(&st) : stmt->getInputMetadata(&st);
        st.check();
        buf.assign(meta->getMessageLength(&st), '\0');
        st.check();
    }
    // Uses a status of its own, so that clean-up during an exception cannot overwrite the error
    // the caller is about to report.
    ~Prepared()
    {
        Status st;
        meta->release();
        stmt->free(&st);
    }
    // Not copyable, since two objects would free the same statement and metadata.
    Prepared(const Prepared &) = delete;
    Prepared &operator=(const Prepared &) = delete;

    unsigned count(Status &st) const { return meta->getCount(&st); }
    unsigned offset(Status &st, unsigned i) const { return meta->getOffset(&st, i); }
    unsigned nullOffset(Status &st, unsigned i) const { return meta->getNullOffset(&st, i); }
    // The lowest bit of a type code only says that the column may be NULL. Masking it lets 449 and
    // 448 both compare equal to SQL_VARYING.
    unsigned type(Status &st, unsigned i) const { return meta->getType(&st, i) & ~1u; }
    unsigned length(Status &st, unsigned i) const { return meta->getLength(&st, i); }
    char *at(unsigned off) { return buf.data() + off; }
    // The indicator is a short apart from the value: 0 means a value, -1 means NULL. setNull
    // leaves the value bytes as they were.
    bool isNull(unsigned nullOff) const { return *reinterpret_cast<const short *>(buf.data() + nullOff) != 0; }
    void setNull(unsigned nullOff, bool null) { *reinterpret_cast<short *>(buf.data() + nullOff) = null ? -1 : 0; }
};

// Goes by the field's name, ignoring case, and throws when the select does not return it, so
// callers can use the index unchecked.
int sourceIndex(Status &st, const Prepared &select, const QString &table, const QString &column)
{
    const unsigned n = select.count(st);
    for (unsigned i = 0; i < n; ++i) {
        if (QString::fromUtf8(select.meta->getField(&st, i)).compare(column, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    throw std::runtime_error(text(table + QStringLiteral(" has no column ") + column));
}

// One column of an insert: where its value stands in the source row and in the insert message.
struct Slot {
    // The four positions are byte offsets into the two message buffers. One type and one length
    // serve for both ends, which holds for table columns because copyTable rejects a column where
    // they differ.
    unsigned from, fromNull, to, toNull, type, length;
    ColumnType rule;
};

// Copies the bytes out, so the address need not be aligned. Any type other than SQL_SHORT and
// SQL_INT64 is read as a 32-bit integer, so callers pass integer columns only.
qint64 integerAt(const char *p, unsigned type)
{
    switch (type) {
    case SQL_SHORT: {
        short v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case SQL_INT64: {
        ISC_INT64 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    default: {
        ISC_LONG v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    }
}

// Holds the connections and transactions but does not own them; copyBase starts and ends them.
// Both transactions must stay active while tables are copied.
struct Copier {
    Status &st;
    IAttachment *src;
    ITransaction *srcTra;
    IAttachment *dst;
    ITransaction *dstTra;
    // Reused for each blob, which passes through memory whole.
    QByteArray blob;
    ISC_DATE zeroDate;

    // A blob id has meaning only in the base it came from, so the content is read from the source
    // and stored again, and the target's new id is returned for the message.
    ISC_QUAD copyBlob(const char *idAt)
    {
        ISC_QUAD id;
        std::memcpy(&id, idAt, sizeof id);
        readBlob(st, src, srcTra, id, blob);
        return writeBlob(st, dst, dstTra, blob.constData(), blob.size());
    }

    // The job's rule for a NULL in the source: the value written instead, or NULL.
    void writeNull(Prepared &ins, const Slot &s)
    {
        char *p = ins.at(s.to);
        switch (s.rule) {
        case ColumnType::Int:
        case ColumnType::ProgLevel:
        case ColumnType::Float:
            // Zero bytes are both the integer 0 and the floating-point 0.0, so one memset serves
            // these types at any width.
            ins.setNull(s.toNull, false);
            std::memset(p, 0, s.length);
            return;
        case ColumnType::Text:
        case ColumnType::LevelUp: // NULL: an empty text, as any text
            ins.setNull(s.toNull, false);
            // A text blob gets a real blob of length zero; its id goes into the message just as
            // for a filled one.
            if (s.type == SQL_BLOB) {
                const ISC_QUAD id = writeBlob(st, dst, dstTra, nullptr, 0);
                std::memcpy(p, &id, sizeof id);
            } else {
                // For a VARCHAR a length of 0 is enough, and the bytes after it are ignored. A
                // CHAR has no length field, so its empty value is blanks over the full width.
                std::memset(p, 0, s.type == SQL_VARYING ? sizeof(short) : s.length);
                if (s.type == SQL_TEXT)
                    std::memset(p, ' ', s.length);
            }
            return;
        case ColumnType::DateTime:
            ins.setNull(s.toNull, false);
            // A timestamp holds the date first and the time after it. Writing zeroDate over the
            // first four bytes therefore leaves 1899-12-30 00:00, and a plain date gets just the
            // day. A time column has no date part and stays at zero.
            std::memset(p, 0, s.length); // 00:00
            if (s.type != SQL_TYPE_TIME)
                std::memcpy(p, &zeroDate, sizeof zeroDate);
            return;
        case ColumnType::AsIs:
        case ColumnType::NullIfZero:
        case ColumnType::ProgCode: ins.setNull(s.toNull, true); return;
        }
    }

    // The select's parameters, bound by name from one run of the table.
    static void bind(Status &st, Prepared &in, const QStringList &names, const QVariantMap &params)
    {
        // Goes by position, so a name that occurs twice in the SQL stands twice in names and is
        // bound twice. A name without an entry in params leaves v invalid, which is bound as NULL.
        // Values pass through toLongLong, so parameters are integers.
        for (int i = 0; i < names.size(); ++i) {
            QVariant v;
            for (auto p = params.cbegin(); p != params.cend(); ++p)
                if (p.key().compare(names.at(i), Qt::CaseInsensitive) == 0)
                    v = p.value();
            const unsigned u = static_cast<unsigned>(i);
            in.setNull(in.nullOffset(st, u), v.isNull());
            const qint64 n = v.toLongLong();
            char *at = in.at(in.offset(st, u));
            switch (in.type(st, u)) {
            case SQL_SHORT: {
                const short x = static_cast<short>(n);
                std::memcpy(at, &x, sizeof x);
                break;
            }
            case SQL_INT64: {
                const ISC_INT64 x = n;
                std::memcpy(at, &x, sizeof x);
                break;
            }
            default: {
                const ISC_LONG x = static_cast<ISC_LONG>(n);
                std::memcpy(at, &x, sizeof x);
            }
            }
        }
    }

    // Works out the offsets once per table and then handles each row with copies between the two
    // buffers. Rows of all the table's runs go through the same prepared statements.
    void copyTable(const jobs::Table &table)
    {
        const QString selectSql = table.selectSql();
        Prepared sel(st, src, srcTra, positional(selectSql), true);
        // The same select prepared a second time, for its input message. Only sel's statement is
        // opened as a cursor; this one lends its buffer and metadata for the parameters.
        Prepared selIn(st, src, srcTra, positional(selectSql), false);
        const QStringList paramNames = parameterNames(selectSql);
        Prepared ins(st, dst, dstTra, positional(table.insertSql()), false);
        std::vector<Slot> columnSlots;
        for (int c = 0; c < table.columns.size(); ++c) {
            const jobs::Column &col = table.columns.at(c);
            // Two different positions: i is where the select returns the column, which may return
            // further ones, and o is the insert's parameter, so insertSql must name its parameters
            // in the order of table.columns.
            const unsigned i = static_cast<unsigned>(sourceIndex(st, sel, table.name, col.name));
            const unsigned o = static_cast<unsigned>(c);
            Slot s{sel.offset(st, i), sel.nullOffset(st, i), ins.offset(st, o), ins.nullOffset(st, o),
                   ins.type(st, o),   ins.length(st, o),     col.type};
            // The new base is made from the source's own script: a column has the same type in both.
            if (sel.type(st, i) != s.type || sel.length(st, i) != s.length)
                throw std::runtime_error(
                    text(table.name + QStringLiteral(".") + col.name + QStringLiteral(" differs")));
            columnSlots.push_back(s);
        }
        // Holds indexes into table.columns, which are valid for columnSlots too, as that was
        // filled in the same order.
        std::vector<size_t> distinct;
        for (const QString &d : table.distinctBy)
            for (int c = 0; c < table.columns.size(); ++c)
                if (table.columns.at(c).name.compare(d, Qt::CaseInsensitive) == 0)
                    distinct.push_back(static_cast<size_t>(c));
        // Lives outside the loop over the runs, so a row already written by an earlier run is
        // recognised in a later one.
        std::set<std::string> written;
        bool levelUp = false;
        for (const jobs::Column &col : table.columns)
            levelUp = levelUp || col.type == ColumnType::LevelUp;
        unsigned param = 0, paramNull = 0;
        // A table with a LevelUp column must also select Param, or sourceIndex throws here before
        // any row is copied.
        if (levelUp) {
            const unsigned i = static_cast<unsigned>(sourceIndex(st, sel, table.name, QStringLiteral("Param")));
            param = sel.offset(st, i);
            paramNull = sel.nullOffset(st, i);
        }
        // The offset and type calls above only record an error in st. It has to surface here,
        // before the offsets are used on a row.
        st.check();

        const bool pictures = !table.pictureUpdate.isEmpty();
        std::unique_ptr<Prepared> upd;
        std::vector<Slot> keys;
        unsigned pictFile = 0, pictFileNull = 0, pictBody = 0, pictBodyNull = 0;
        if (pictures) {
            upd = std::make_unique<Prepared>(st, dst, dstTra, positional(table.pictureUpdate), false);
            const unsigned f = static_cast<unsigned>(sourceIndex(st, sel, table.name, QStringLiteral("PictFile")));
            const unsigned b = static_cast<unsigned>(sourceIndex(st, sel, table.name, QStringLiteral("PictBody")));
            pictFile = sel.offset(st, f);
            pictFileNull = sel.nullOffset(st, f);
            pictBody = sel.offset(st, b);
            pictBodyNull = sel.nullOffset(st, b);
            for (int k = 0; k < table.pictureKeys.size(); ++k) {
                const unsigned i = static_cast<unsigned>(sourceIndex(st, sel, table.name, table.pictureKeys.at(k)));
                // Parameter 0 of the update is the picture itself, so the keys start at 1. The
                // rule Int in these slots is just a filler, as the key loop below copies bytes
                // without looking at it.
                const unsigned o = static_cast<unsigned>(k + 1);
                keys.push_back({sel.offset(st, i), sel.nullOffset(st, i), upd->offset(st, o), upd->nullOffset(st, o),
                                upd->type(st, o), upd->length(st, o), ColumnType::Int});
            }
            st.check();
        }

        // Asked for only now, when the earlier tables are finished, so the runs can build on rows
        // handed to rowWritten before. No function means one run without parameters; an empty list
        // means that nothing is copied.
        const QList<QVariantMap> runs = table.runs ? table.runs() : QList<QVariantMap>{QVariantMap()};
        for (const QVariantMap &params : runs) {
            bind(st, selIn, paramNames, params);
            IResultSet *rs = sel.stmt->openCursor(&st, srcTra, selIn.meta, selIn.buf.data(), sel.meta, 0);
            st.check();
            while (rs->fetchNext(&st, sel.buf.data()) == IStatus::RESULT_OK) {
                if (!distinct.empty()) {
                    std::string key;
                    for (size_t c : distinct) {
                        const Slot &s = columnSlots[c];
                        // The letter keeps a NULL apart from a zero value. Each column adds a
                        // fixed number of bytes, so no separator is needed: two 4-byte integers
                        // make a key of 10 bytes.
                        key.append(sel.isNull(s.fromNull) ? "N" : "V");
                        key.append(sel.at(s.from), s.length);
                    }
                    // insert reports false when the key is already there, so the first row with a
                    // key is written and later ones are passed over.
                    if (!written.insert(key).second)
                        continue;
                }
                copyRow(table, ins, columnSlots, sel, levelUp && !sel.isNull(paramNull) ? sel.at(param) : nullptr);
                ins.stmt->execute(&st, dstTra, ins.meta, ins.buf.data(), nullptr, nullptr);
                // SQLSTATE class 23 stands for a broken constraint, such as a duplicate key. Only
                // guarded tables may pass over it; elsewhere the check below throws. The row
                // passed over gets no picture and is not given to rowWritten, and clearing st
                // keeps the old error out of the next check.
                if (table.guarded && st.failed() && st.sqlState().startsWith("23")) {
                    st.clear(); // reached twice: the new base's rules keep the first
                    continue;
                }
                st.check();

                // As the job: the picture goes in by its own update, only for a row that names one.
                if (pictures && !sel.isNull(pictFileNull) && !sel.isNull(pictBodyNull)) {
                    unsigned short len;
                    std::memcpy(&len, sel.at(pictFile), sizeof len);
                    // An empty PictFile counts as naming no picture, the same as NULL, and the
                    // blob is then not read at all.
                    if (len > 0) {
                        const ISC_QUAD id = copyBlob(sel.at(pictBody));
                        upd->setNull(upd->nullOffset(st, 0), false);
                        std::memcpy(upd->at(upd->offset(st, 0)), &id, sizeof id);
                        for (const Slot &k : keys) {
                            upd->setNull(k.toNull, false);
                            std::memcpy(upd->at(k.to), sel.at(k.from), k.length);
                        }
                        upd->stmt->execute(&st, dstTra, upd->meta, upd->buf.data(), nullptr, nullptr);
                        st.check();
                    }
                }
                // Called after the row and its picture are in. The values come from the insert
                // message, so they show the rules' outcome: a zero turned into NULL arrives as
                // NULL.
                if (table.rowWritten)
                    table.rowWritten(rowValues(ins, columnSlots));
            }
            // The loop stops at the end of the data and on a failed fetch alike; this check tells
            // them apart.
            st.check();
            // The cursor must be closed before the next run opens the same statement again.
            rs->close(&st);
            st.check();
        }
    }

    // One source row into the insert message by the columns' rules. paramAt: the row's Param,
    // for the level one up in its "CurLevel" row.
    void copyRow(const jobs::Table &table, Prepared &ins, const std::vector<Slot> &columnSlots, Prepared &sel,
                 const char *paramAt)
    {
        Q_UNUSED(table);
        // Ties the two columns together: with ProgCode NULL or 0, ProgLevel becomes NULL as well,
        // so ProgCode must stand before it in the table's columns. Code 0 with level 3 gives NULL
        // and NULL, while code 5 with a NULL level gives 5 and 0.
        bool progNull = false;
        for (const Slot &s : columnSlots) {
            if (s.rule == ColumnType::ProgLevel && progNull) {
                ins.setNull(s.toNull, true);
                continue;
            }
            if (sel.isNull(s.fromNull)) {
                writeNull(ins, s);
                if (s.rule == ColumnType::ProgCode)
                    progNull = true;
                continue;
            }
            const char *from = sel.at(s.from);
            if ((s.rule == ColumnType::NullIfZero || s.rule == ColumnType::ProgCode) && integerAt(from, s.type) == 0) {
                ins.setNull(s.toNull, true);
                if (s.rule == ColumnType::ProgCode)
                    progNull = true;
                continue;
            }
            // The insert buffer is reused for each row, so the flag must be reset or a NULL from
            // the row before would stick.
            ins.setNull(s.toNull, false);
            // Only the row whose Param is CurLevel is raised; other rows of the table go on to the
            // plain copies below.
            if (s.rule == ColumnType::LevelUp && paramAt && s.type == SQL_VARYING && isCurLevel(paramAt)) {
                unsigned short len;
                std::memcpy(&len, from, sizeof len);
                bool ok = false;
                const long long level = QByteArray(from + sizeof len, len).trimmed().toLongLong(&ok);
                if (!ok)
                    throw std::runtime_error("CurLevel is not an integer");
                // The text may grow, so its length is written anew: "9" becomes "10" and the
                // length goes from 1 to 2.
                const QByteArray up = QByteArray::number(level + 1);
                const unsigned short upLen = static_cast<unsigned short>(up.size());
                std::memcpy(ins.at(s.to), &upLen, sizeof upLen);
                std::memcpy(ins.at(s.to) + sizeof upLen, up.constData(), upLen);
            } else if (s.type == SQL_BLOB) {
                const ISC_QUAD id = copyBlob(from);
                std::memcpy(ins.at(s.to), &id, sizeof id);
            } else if (s.type == SQL_VARYING) {
                unsigned short len;
                std::memcpy(&len, from, sizeof len);
                // Moves the two length bytes and the used characters only, so "abc" takes 5 bytes.
                // What an earlier, longer value left behind lies past the length and is ignored.
                std::memcpy(ins.at(s.to), from, sizeof len + len);
            } else {
                std::memcpy(ins.at(s.to), from, s.length);
            }
        }
    }

    // Expects a VARCHAR as it stands in a message, two bytes of length and then the characters.
    // The match is exact, including case.
    static bool isCurLevel(const char *varying)
    {
        unsigned short len;
        std::memcpy(&len, varying, sizeof len);
        return len == 8 && std::memcmp(varying + sizeof len, "CurLevel", 8) == 0;
    }

    // The written row's integers (and NULLs) for a table that hands its rows on.
    static QVariantList rowValues(Prepared &ins, const std::vector<Slot> &columnSlots)
    {
        // Gives one entry per column, in column order, so positions stay usable. Columns that are
        // not integers come out as a null QVariant, just like a real NULL.
        QVariantList values;
        for (const Slot &s : columnSlots) {
            if (ins.isNull(s.toNull))
                values << QVariant();
            else if (s.type == SQL_SHORT || s.type == SQL_LONG || s.type == SQL_INT64)
                values << QVariant(integerAt(ins.at(s.to), s.type));
            else
                values << QVariant();
        }
        return values;
    }
};

// Ignores leading space and letter case in the statement; word itself has to be given in capitals.
bool startsWith(const std::string &statement, const char *word)
{
    return QByteArray::fromStdString(statement).trimmed().toUpper().startsWith(word);
}

} // namespace

namespace {
// Shared by positional and parameterNames, so the question marks and the names agree in number and
// order. A name cannot start with a digit, so "12:30" holds none.
const QRegularExpression &parameterName()
{
    static const QRegularExpression name(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    return name;
}
} // namespace

// "Id = :id or Up = :id" becomes "Id = ? or Up = ?", and parameterNames gives id twice for it, one
// entry for each question mark.
std::string positional(const QString &sql)
{
    return QString(sql).replace(parameterName(), QStringLiteral("?")).toUtf8().toStdString();
}

QStringList parameterNames(const QString &sql)
{
    QStringList names;
    for (auto m = parameterName().globalMatch(sql); m.hasNext();)
        names << m.next().captured(1);
    return names;
}

void copyBase(Status &st, IAttachment *source, const CopyPlan &plan, const QString &target, const QString &user)
{
    // Stays open until the end, so the script, the generators and all the rows are read in this
    // one transaction.
    ITransaction *srcTra = startTransaction(st, source);

    // The stored script is read as the job reads it.
    {
        Prepared q(st, source, srcTra, text(jobs::scriptSql()), true);
        IResultSet *rs = q.stmt->openCursor(&st, srcTra, nullptr, nullptr, q.meta, 0);
        st.check();
        if (rs->fetchNext(&st, q.buf.data()) != IStatus::RESULT_OK)
            throw std::runtime_error("the source keeps no script");
        ISC_QUAD id;
        std::memcpy(&id, q.at(q.meta->getOffset(&st, 0)), sizeof id);
        // The text read here is dropped at the end of the block; the statements run below come
        // from the plan, already split.
        QByteArray script;
        readBlob(st, source, srcTra, id, script);
        rs->close(&st);
        st.check();
    }

    // Created, then attached anew, as the job's connection does.
    IAttachment *dst = createTarget(st, target, user);
    detach(st, dst);
    dst = attach(st, target, user);

    ITransaction *tra = startTransaction(st, dst);
    // Captures tra by reference, so run and the later steps pick up the new transaction. A pointer
    // copied earlier is no longer usable after this call.
    auto commitAndStart = [&] {
        tra->commit(&st);
        st.check();
        tra = startTransaction(st, dst);
    };
    // Each statement prepared and run; definitions committed as they run.
    auto run = [&](const std::string &sql) {
        IStatement *stmt = dst->prepare(&st, tra, 0, sql.c_str(), 3, 0);
        st.check();
        // Asked for before the statement is freed, as the decision to commit below depends on it.
        const unsigned type = stmt->getType(&st);
        stmt->execute(&st, tra, nullptr, nullptr, nullptr, nullptr);
        st.check();
        stmt->free(&st);
        st.check();
        // A new table or index can be relied on by the next statement only once its definition is
        // committed. Other statements stay in the open transaction until the next commit.
        if (type == isc_info_sql_stmt_ddl || type == isc_info_sql_stmt_set_generator)
            commitAndStart();
    };
    for (const std::string &s : plan.statements) {
        // These are commands for a script tool, not statements for the engine. The splitting is
        // already done and the dialect was fixed when the base was created.
        if (startsWith(s, "SET TERM") || startsWith(s, "SET SQL DIALECT"))
            continue;
        // Done through the interface and not sent as SQL, so that tra is replaced by a fresh
        // transaction.
        if (startsWith(s, "COMMIT")) {
            commitAndStart();
            continue;
        }
        run(s);
    }
    commitAndStart();

    // Comes after the script, which has to have created the generators. A source value of 41 is
    // carried over as SET GENERATOR ... TO 41, and run commits each one.
    for (const QString &g : plan.job.generators) {
        Prepared q(st, source, srcTra, text(jobs::generatorSql(g)), true);
        IResultSet *rs = q.stmt->openCursor(&st, srcTra, nullptr, nullptr, q.meta, 0);
        st.check();
        if (rs->fetchNext(&st, q.buf.data()) != IStatus::RESULT_OK)
            throw std::runtime_error("a generator gave no value");
        const qint64 value = integerAt(q.at(q.meta->getOffset(&st, 0)), q.type(st, 0));
        rs->close(&st);
        st.check();
        run(text(QStringLiteral("SET GENERATOR ") + g + QStringLiteral(" TO ") + QString::number(value)));
    }

    // The job's load indexes, off while the rows go in and built after, as the job does.
    std::vector<std::string> loadIndexes;
    {
        // The names are gathered first and the cursor closed, so the indexes are not altered while
        // the query that lists them is still open.
        Prepared q(st, dst, tra, text(jobs::loadIndexesSql()), true);
        IResultSet *rs = q.stmt->openCursor(&st, tra, nullptr, nullptr, q.meta, 0);
        st.check();
        while (rs->fetchNext(&st, q.buf.data()) == IStatus::RESULT_OK) {
            const char *p = q.at(q.meta->getOffset(&st, 0));
            unsigned short len = 0;
            std::memcpy(&len, p, sizeof len);
            loadIndexes.emplace_back(p + sizeof len, len);
        }
        rs->close(&st);
        st.check();
    }
    for (const std::string &name : loadIndexes) {
        IStatement *stmt =
            dst->prepare(&st, tra, 0, text(jobs::indexStateSql(QString::fromStdString(name), false)).c_str(), 3, 0);
        st.check();
        stmt->execute(&st, tra, nullptr, nullptr, nullptr, nullptr);
        st.check();
        stmt->free(&st);
        st.check();
    }
    // The switch-off takes effect with this commit, so it has to come before the first row.
    commitAndStart();

    // Takes the value of tra at this point, so commitAndStart must not be called until the last
    // table is done.
    Copier copier{st, source, srcTra, dst, tra, QByteArray(), 0};
    copier.zeroDate = master()->getUtilInterface()->encodeDate(1899, 12, 30);
    // Keeps the plan's order, on which foreign keys and jobs that derive runs from earlier rows
    // can depend.
    for (const jobs::Table &table : plan.job.tables)
        copier.copyTable(table);

    // The rows are committed before the indexes come back on, so each index is built over the
    // finished data. The copier must not be used after this.
    commitAndStart();
    for (const std::string &name : loadIndexes) {
        IStatement *stmt =
            dst->prepare(&st, tra, 0, text(jobs::indexStateSql(QString::fromStdString(name), true)).c_str(), 3, 0);
        st.check();
        stmt->execute(&st, tra, nullptr, nullptr, nullptr, nullptr);
        st.check();
        stmt->free(&st);
        st.check();
    }
    // Firebird builds the indexes as this transaction commits, so a duplicate in a unique one is
    // reported by the check below.
    tra->commit(&st);
    st.check();
    // The connection is closed first; setForcedWrites works on the file by its path, and the sync
    // after it then covers that change too.
    detach(st, dst);
    setForcedWrites(target, user, true);
    // A read-only descriptor will do, since fsync flushes the file's pending pages whichever
    // descriptor wrote them.
    const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    // Closed before the result is looked at, so a failed sync does not leave the descriptor open.
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        throw std::runtime_error("cannot sync the new base");
    srcTra->commit(&st);
    st.check();
}

} // namespace bare
