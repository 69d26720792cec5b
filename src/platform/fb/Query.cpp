/*
 * Runs one SQL statement through the Firebird client interfaces and moves values between QVariant
 * and the engine's raw message buffers. setSql turns :Name parameters into ? marks and records
 * which name each mark stands for; prepare gets the statement and its metadata; execute encodes
 * the bound values into m_inBuf and either opens a cursor or runs at once; next fetches into
 * m_outBuf and decodeRow turns that into m_row, which the value getters read. The query registers
 * itself as a client of its transaction, and of the separate reader when a select runs there, so
 * their callbacks can close cursors and release handles in time. Text, parameter values and
 * settings outlive the prepared statement, so a released query is prepared again at its next
 * execute.
 */
#include "fb/Query.h"

#include "fb/Api.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/SqlText.h"
#include "fb/Win1251.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <ibase.h>
#include <limits>

namespace fb {

using namespace Firebird;

namespace {

// Firebird's character set number for OCTETS, that is, raw bytes. Such columns skip WIN1251
// conversion in both directions and are padded with zeros instead of spaces.
constexpr unsigned kOctets = 1;

// Copies the engine's metadata into plain structs once per prepare, so encoding and decoding need
// no interface call for each field.
QVector<ColumnInfo> describe(IMessageMetadata *meta)
{
    api::Status st;
    QVector<ColumnInfo> out;
    const unsigned n = meta->getCount(&st);
    st.check();
    out.reserve(static_cast<int>(n));
    for (unsigned i = 0; i < n; ++i) {
        ColumnInfo c;
        c.name = QString::fromUtf8(meta->getAlias(&st, i));
        c.field = QString::fromUtf8(meta->getField(&st, i));
        c.relation = QString::fromUtf8(meta->getRelation(&st, i));
        // The lowest bit of an SQL type code is the "may be null" flag. Clearing it turns 449 into
        // 448 (SQL_VARYING), so the switches below compare against one constant for each type.
        c.type = meta->getType(&st, i) & ~1u;
        c.nullable = meta->isNullable(&st, i);
        c.subType = meta->getSubType(&st, i);
        c.scale = meta->getScale(&st, i);
        c.length = meta->getLength(&st, i);
        // The low byte is the character set, the rest the collation: 0x0134 gives 0x34, or 52.
        c.charset = meta->getCharSet(&st, i) & 0xFF;
        st.check();
        // A column that comes without an alias is still reachable by its field name.
        if (c.name.isEmpty())
            c.name = c.field;
        out.append(c);
    }
    return out;
}

// Gives 1 for zero or a negative n. The result fits 64 bits up to n = 18. Engine scales are zero
// or negative, so callers pass the negated scale.
qint64 pow10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// For a value that cannot be converted at all. Both texts go into one arg() call: with chained
// calls a "%2" inside the user's value would be taken for a placeholder.
[[noreturn]] void badValue(const QString &what, const QVariant &v)
{
    throw ClientError(QStringLiteral("Значение «%1» не подходит для параметра «%2»").arg(v.toString(), what));
}

// For a value that converts well but does not fit the column, so the user sees a different reason
// than from badValue.
[[noreturn]] void outOfRange(const QString &what, const QVariant &v)
{
    throw ClientError(QStringLiteral("Значение «%1» вне допустимого диапазона параметра «%2»").arg(v.toString(), what));
}

// 2^63 is exact as a double; a scaled value must stay below it to fit a 64-bit column.
constexpr double kInt64Limit = 9223372036854775808.0;

// Gives the integer the engine stores for an exact numeric: the value times 10^-scale, rounded
// half away from zero. With scale -2, 12.34 becomes 1234; with scale 0, 2.5 becomes 3. The result
// is only checked against 64 bits; encodeParams narrows it further for smaller columns.
qint64 toInteger(const QVariant &v, int scale, const QString &what)
{
    bool ok = false;
    if (scale == 0) {
        // The common cases, without the generic conversion.
        if (v.typeId() == QMetaType::Int)
            return v.value<int>();
        if (v.typeId() == QMetaType::LongLong)
            return v.value<qlonglong>();
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            const double d = std::round(v.toDouble());
            if (!std::isfinite(d))
                badValue(what, v);
            // The range is half open: -2^63 fits a qint64, 2^63 does not, and casting a double
            // outside the range is undefined behaviour.
            if (!(d >= -kInt64Limit && d < kInt64Limit))
                outOfRange(what, v);
            return static_cast<qint64>(d);
        }
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? 1 : 0;
        const qint64 x = v.toLongLong(&ok);
        if (!ok)
            badValue(what, v);
        return x;
    }
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        badValue(what, v);
    // Beyond the 64-bit range llround gives nothing usable: the engine stored its minimum.
    const double scaled = std::round(d * static_cast<double>(pow10(-scale)));
    if (!(scaled >= -kInt64Limit && scaled < kInt64Limit))
        outOfRange(what, v);
    return static_cast<qint64>(scaled);
}

// Gives the bytes sent for a CHAR or VARCHAR parameter. A byte array goes unchanged into OCTETS or
// NONE (0) columns; for other character sets it is read as text first and converted to WIN1251
// like any string.
QByteArray textBytes(const QVariant &v, unsigned charset)
{
    if (v.typeId() == QMetaType::QByteArray && (charset == kOctets || charset == 0))
        return v.toByteArray();
    // The shortest digits that read back as the same double, with a point whatever the locale: 0.1
    // is sent as "0.1".
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toLatin1();
    return toWin1251(v.toString());
}

// Drops the time of a QDateTime and reads text as ISO, such as "2024-03-05". Anything unreadable
// gives an invalid date, which encodeParams refuses through badValue.
QDate asDate(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString)
        return QDate::fromString(v.toString(), Qt::ISODate);
    return v.toDate();
}

// A bare date becomes midnight of that day. Text must be ISO, with or without milliseconds; a
// failure shows as an invalid result, as in asDate.
QDateTime asDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QString)
        return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return v.toDateTime();
}

// Keeps only the time of a QDateTime; the caller checks validity here too.
QTime asTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    if (v.typeId() == QMetaType::QString)
        return QTime::fromString(v.toString(), Qt::ISODateWithMs);
    return v.toTime();
}

// The date must be valid: the parts are cast to unsigned without a check.
ISC_DATE encodeDate(const QDate &d)
{
    return api::util()->encodeDate(static_cast<unsigned>(d.year()), static_cast<unsigned>(d.month()),
                                   static_cast<unsigned>(d.day()));
}

// The engine counts fractions in ten-thousandths of a second, so milliseconds are multiplied by
// 10: 250 ms is passed as 2500.
ISC_TIME encodeTime(const QTime &t)
{
    return api::util()->encodeTime(static_cast<unsigned>(t.hour()), static_cast<unsigned>(t.minute()),
                                   static_cast<unsigned>(t.second()), static_cast<unsigned>(t.msec()) * 10);
}

QDate decodeDate(ISC_DATE d)
{
    unsigned y, m, day;
    api::util()->decodeDate(d, &y, &m, &day);
    return QDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(day));
}

// The reverse of encodeTime. QTime holds whole milliseconds, so a finer digit is cut off: a
// fraction of 2507 becomes 250 ms.
QTime decodeTime(ISC_TIME t)
{
    unsigned h, m, s, frac;
    api::util()->decodeTime(t, &h, &m, &s, &frac);
    return QTime(static_cast<int>(h), static_cast<int>(m), static_cast<int>(s), static_cast<int>(frac / 10));
}

} // namespace

Query::Query(Transaction *tr, const QString &sql)
{
    setTransaction(tr);
    if (!sql.isEmpty())
        setSql(sql);
}

// Handles go first, while the transaction is still known; then the query leaves both client lists,
// so neither transaction calls back into a destroyed object.
Query::~Query()
{
    releaseStatement();
    useReader(nullptr);
    if (m_tr)
        m_tr->removeClient(this);
}

// Setting the same transaction again keeps the prepared statement. A different one may belong to
// another database, so the statement and the reader are given up; the SQL text and bound values
// stay.
void Query::setTransaction(Transaction *tr)
{
    if (tr == m_tr)
        return;
    releaseStatement();
    useReader(nullptr);
    if (m_tr)
        m_tr->removeClient(this);
    m_tr = tr;
    m_runTr = nullptr;
    if (m_tr)
        m_tr->addClient(this);
}

// Keeps the query registered with at most one reader; null only leaves the present one.
// Registration lets transactionEnding and transactionDestroyed arrive for a cursor that runs
// there.
void Query::useReader(Transaction *reader)
{
    if (reader == m_readerOf)
        return;
    if (m_readerOf)
        m_readerOf->removeClient(this);
    m_readerOf = reader;
    if (m_readerOf)
        m_readerOf->addClient(this);
}

// Prefers the transaction the row came from, so the blob is read in the same view of the data as
// its row. Once that one has ended, the transaction's current choice for selects is used.
Transaction *Query::blobTransaction()
{
    if (m_runTr && m_runTr->isActive())
        return m_runTr;
    return m_tr->forSelect();
}

// Replacing the text drops the prepared statement and all bound values. The same text again
// changes nothing, so the values bound earlier stay too.
void Query::setSql(const QString &sql)
{
    if (sql == m_sql && !m_translated.isEmpty())
        return;
    // Translate first: a text that is refused leaves the query as it was.
    QStringList positions;
    QString translated = translate(sql, &positions);
    releaseStatement();
    m_sql = sql;
    m_translated = std::move(translated);
    m_paramNames.clear();
    m_paramIndex.clear();
    m_paramExact.clear();
    m_positionParam.clear();
    // Names that differ only in case share one parameter. For ":Id, :ID, :Name" the distinct names
    // are Id and Name, m_positionParam is 0, 0, 1, and m_paramExact holds all three spellings.
    for (const QString &name : std::as_const(positions)) {
        const QString key = name.toUpper();
        auto it = m_paramIndex.find(key);
        if (it == m_paramIndex.end()) {
            it = m_paramIndex.insert(key, static_cast<int>(m_paramNames.size()));
            m_paramNames.append(name);
        }
        // Each spelling found in the text is kept, so setParam finds it without making an
        // upper-case copy.
        if (!m_paramExact.contains(name))
            m_paramExact.insert(name, it.value());
        m_positionParam.append(it.value());
    }
    m_params = QVector<QVariant>(m_paramNames.size());
}

// Goes through the text once, copying everything but parameters. "where A = :Id and B = ':x'"
// becomes "where A = ? and B = ':x'", and names receives "Id" without its colon. A repeated name
// is appended at each appearance; setSql merges them. names may be null.
QString Query::translate(const QString &sql, QStringList *names)
{
    using namespace sqltext;
    QString out;
    out.reserve(sql.size());
    const QStringView text(sql);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // A result of zero or more is the end of a stretch to copy untouched, which is what keeps
        // colons and question marks inside literals and comments.
        qsizetype j = passedEnd(text, i);
        if (j >= 0) {
            out += text.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isIdentChar(sql.at(i + 1)) && !sql.at(i + 1).isDigit()
                   && (i == 0 || !isIdentChar(sql.at(i - 1)))) {
            j = i + 1;
            while (j < n && isIdentChar(sql.at(j)))
                ++j;
            if (names)
                names->append(sql.mid(i + 1, j - i - 1));
            out += QLatin1Char('?');
            i = j;
        } else if (c == QLatin1Char('?')) {
            // A bare ? would have no entry among the names, so the values after it would be bound
            // one place off.
            throw ClientError(QStringLiteral("Параметры запроса задаются только по имени (:Имя)"));
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Does nothing when a statement is already held, so execute can call it every time. On failure the
// query is left unprepared, with its text and values kept.
void Query::prepare()
{
    if (m_stmt)
        return;
    if (!m_tr)
        throw ClientError(QStringLiteral("Запрос не связан с транзакцией"));
    if (!m_tr->database())
        throw ClientError(QStringLiteral("Транзакция не связана с базой данных"));
    if (m_sql.trimmed().isEmpty())
        throw ClientError(QStringLiteral("Текст запроса пуст"));
    // Comes before attachment() is read, because the check may connect again and so replace the
    // attachment.
    m_tr->database()->checkConnection();
    IAttachment *att = m_tr->database()->attachment();
    // Preparing writes nothing: it needs no write transaction started for it.
    ITransaction *tra = m_tr->forSelect()->handle();

    api::Status st;
    const QByteArray text = toWin1251(m_translated);
    // The 3 is the SQL dialect. Prefetching brings the type and both descriptions along with the
    // prepare itself.
    IStatement *stmt = att->prepare(&st, tra, static_cast<unsigned>(text.size()), text.constData(), 3,
                                    IStatement::PREPARE_PREFETCH_METADATA);
    st.check();
    m_stmt = stmt;
    // m_stmt is already set, so any failure from here on must release it; otherwise isPrepared()
    // would be true for a statement without complete metadata.
    try {
        m_type = m_stmt->getType(&st);
        st.check();
        m_inMeta = m_stmt->getInputMetadata(&st);
        st.check();
        m_outMeta = m_stmt->getOutputMetadata(&st);
        st.check();
        m_inputs = describe(m_inMeta);
        m_columns = describe(m_outMeta);
        // encodeParams uses the same index for m_inputs and m_positionParam, so unequal sizes
        // would read past the end of one of them.
        if (m_inputs.size() != m_positionParam.size())
            throw ClientError(QStringLiteral("Число параметров запроса не совпадает с описанием сервера"));
        // Offsets are fixed for the life of the statement; keeping them spares interface calls for
        // each row and each execute.
        m_inOff.resize(m_inputs.size());
        m_inNullOff.resize(m_inputs.size());
        for (int i = 0; i < m_inputs.size(); ++i) {
            m_inOff[i] = m_inMeta->getOffset(&st, static_cast<unsigned>(i));
            m_inNullOff[i] = m_inMeta->getNullOffset(&st, static_cast<unsigned>(i));
        }
        m_outOff.resize(m_columns.size());
        m_outNullOff.resize(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i) {
            m_outOff[i] = m_outMeta->getOffset(&st, static_cast<unsigned>(i));
            m_outNullOff[i] = m_outMeta->getNullOffset(&st, static_cast<unsigned>(i));
        }
        m_paramBytes = QVector<QByteArray>(m_inputs.size());
        m_inBuf = QByteArray(static_cast<int>(m_inMeta->getMessageLength(&st)), '\0');
        m_outBuf = QByteArray(static_cast<int>(m_outMeta->getMessageLength(&st)), '\0');
        st.check();
        m_columnIndex.clear();
        // When two columns share a name the first wins: for "select A.ID, B.ID" the name ID finds
        // column 0, and the second is reachable only by its index.
        for (int i = 0; i < m_columns.size(); ++i) {
            const QString key = m_columns.at(i).name.toUpper();
            if (!m_columnIndex.contains(key))
                m_columnIndex.insert(key, i);
        }
        m_row = QVector<QVariant>(m_columns.size());
    } catch (...) {
        releaseStatement();
        throw;
    }
}

bool Query::hasParam(const QString &name) const
{
    return m_paramIndex.contains(name.toUpper());
}

// Only stores the value. Conversion waits for encodeParams, so a value of the wrong type is
// reported by execute, not here. The spelling used in the SQL is tried first, then the name
// regardless of case.
void Query::setParam(const QString &name, const QVariant &value)
{
    auto exact = m_paramExact.constFind(name);
    if (exact != m_paramExact.constEnd()) {
        m_params[exact.value()] = value;
        return;
    }
    const auto it = m_paramIndex.constFind(name.toUpper());
    if (it == m_paramIndex.constEnd())
        throw ClientError(QStringLiteral("В запросе нет параметра «%1»").arg(name));
    m_params[it.value()] = value;
}

// The index counts distinct names, not ? marks: in ":A, :B, :A" index 1 is B and index 0 fills
// both places of A.
void Query::setParam(int index, const QVariant &value)
{
    if (index < 0 || index >= m_params.size())
        throw ClientError(QStringLiteral("В запросе нет параметра номер %1").arg(index));
    m_params[index] = value;
}

// Values become NULL; the names and the prepared statement stay.
void Query::clearParams()
{
    for (QVariant &v : m_params)
        v = QVariant();
}

// Relies on the type read by prepare, so it is false until the first prepare, even for a select.
bool Query::isSelect() const
{
    return m_type == isc_info_sql_stmt_select || m_type == isc_info_sql_stmt_select_for_upd;
}

// Creates the blob in the query's own transaction, never in the reader; execute therefore keeps a
// statement with blob parameters in that transaction. Empty bytes give an empty blob, not NULL.
BlobId Query::writeBlob(const QByteArray &bytes, bool)
{
    api::Status &st = status();
    ISC_QUAD id{};
    IBlob *blob = m_tr->database()->attachment()->createBlob(&st, m_tr->handle(), &id, 0, nullptr);
    st.check();
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0 && !st.failed()) {
        // Segment lengths are limited to 16 bits, so the data goes in pieces: 100000 bytes make
        // three of 32768 and one of 1696.
        const unsigned chunk = static_cast<unsigned>(qMin<qsizetype>(left, 32768));
        blob->putSegment(&st, chunk, p);
        p += chunk;
        left -= chunk;
    }
    if (st.failed()) {
        // A second status keeps the first error in st for the check below. A successful cancel
        // also frees the interface; only after a failed one does it have to be released by hand.
        api::Status st2;
        blob->cancel(&st2);
        if (st2.failed())
            blob->release();
        st.check();
    }
    // Like cancel, a successful close gives up the interface, so release is called only on
    // failure.
    blob->close(&st);
    if (st.failed()) {
        blob->release();
        st.check();
    }
    BlobId out;
    out.high = static_cast<quint32>(id.gds_quad_high);
    out.low = id.gds_quad_low;
    return out;
}

// Returns the whole blob with its segments joined. The id is copied out of the message instead of
// being read through a cast pointer, so its alignment does not matter.
QByteArray Query::readBlob(const unsigned char *quad)
{
    api::Status &st = status();
    ISC_QUAD id;
    std::memcpy(&id, quad, sizeof id);
    IBlob *blob = m_tr->database()->attachment()->openBlob(&st, blobTransaction()->handle(), &id, 0, nullptr);
    st.check();
    QByteArray out;
    char buf[32768];
    for (;;) {
        unsigned got = 0;
        // RESULT_SEGMENT means the segment was longer than the buffer and the next call continues
        // it; its bytes count just as those of RESULT_OK do. Any other result ends the loop.
        const int r = blob->getSegment(&st, sizeof buf, buf, &got);
        if (st.failed()) {
            blob->release();
            st.check();
        }
        if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
            out.append(buf, got);
        else
            break;
    }
    blob->close(&st);
    if (st.failed()) {
        blob->release();
        st.check();
    }
    return out;
}

QByteArray Query::readBlob(const BlobId &id)
{
    // A null id, which is also what a default BlobId holds, gives empty bytes without a call to
    // the engine.
    if (id.isNull())
        return QByteArray();
    ISC_QUAD quad;
    quad.gds_quad_high = static_cast<ISC_LONG>(id.high);
    quad.gds_quad_low = id.low;
    return readBlob(reinterpret_cast<const unsigned char *>(&quad));
}

// Fills m_inBuf from the bound values in two passes over the ? marks: the first converts and
// measures texts and blob contents, the second writes the message and creates the blobs.
void Query::encodeParams()
{
    // Texts are converted before anything reaches the engine: a character WIN1251 cannot hold, or
    // a text too long, then leaves no blob behind.
    QVector<QByteArray> &bytesOf = m_paramBytes;
    for (int i = 0; i < m_inputs.size(); ++i) {
        // Clears what an earlier execute left, since the next line may skip this parameter as
        // NULL.
        bytesOf[i] = QByteArray();
        const ColumnInfo &c = m_inputs.at(i);
        const QVariant &v = m_params.at(m_positionParam.at(i));
        if (v.isNull())
            continue;
        const QString &what = m_paramNames.at(m_positionParam.at(i));
        if (c.type == SQL_TEXT || c.type == SQL_VARYING) {
            bytesOf[i] = textBytes(v, c.charset);
            // The limit is in bytes after conversion. A longer text is refused rather than cut.
            if (static_cast<unsigned>(bytesOf[i].size()) > c.length)
                throw ClientError(QStringLiteral("Текст параметра «%1» длиннее %2 байт").arg(what).arg(c.length));
        } else if (c.type == SQL_BLOB) {
            bytesOf[i] = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : toWin1251(v.toString());
        }
    }

    char *buf = m_inBuf.data();
    for (int i = 0; i < m_inputs.size(); ++i) {
        const ColumnInfo &c = m_inputs.at(i);
        const QVariant &v = m_params.at(m_positionParam.at(i));
        const unsigned off = m_inOff.at(i);
        const unsigned nullOff = m_inNullOff.at(i);
        // Each parameter has a 16-bit indicator beside its data: -1 means NULL, 0 means the data
        // counts.
        short *ind = reinterpret_cast<short *>(buf + nullOff);
        // A parameter of type NULL (":P is null") carries only its indicator.
        if (v.isNull() || c.type == SQL_NULL) {
            *ind = v.isNull() ? -1 : 0;
            continue;
        }
        *ind = 0;
        char *p = buf + off;
        const QString &what = m_paramNames.at(m_positionParam.at(i));
        switch (c.type) {
        case SQL_SHORT: {
            const qint64 x = toInteger(v, c.scale, what);
            // The limit applies to the scaled number: with scale -2, 327.67 is stored as 32767 and
            // fits, while 327.68 is refused.
            if (x < std::numeric_limits<short>::min() || x > std::numeric_limits<short>::max())
                outOfRange(what, v);
            const short s = static_cast<short>(x);
            std::memcpy(p, &s, sizeof s);
            break;
        }
        case SQL_LONG: {
            const qint64 x = toInteger(v, c.scale, what);
            if (x < std::numeric_limits<qint32>::min() || x > std::numeric_limits<qint32>::max())
                outOfRange(what, v);
            const qint32 l = static_cast<qint32>(x);
            std::memcpy(p, &l, sizeof l);
            break;
        }
        case SQL_INT64: {
            // toInteger has already held the value to 64 bits, so no narrower check follows.
            const qint64 x = toInteger(v, c.scale, what);
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_FLOAT: {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok || !std::isfinite(d))
                badValue(what, v);
            // A double beyond float's range would be stored as infinity.
            if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
                outOfRange(what, v);
            const float f = static_cast<float>(d);
            std::memcpy(p, &f, sizeof f);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok || !std::isfinite(d))
                badValue(what, v);
            std::memcpy(p, &d, sizeof d);
            break;
        }
        case SQL_BOOLEAN: {
            // Conversion follows QVariant and does not fail: text is false when empty, "0" or
            // "false", and true otherwise.
            const char b = v.toBool() ? 1 : 0;
            *p = b;
            break;
        }
        case SQL_TEXT: {
            const QByteArray &bytes = bytesOf.at(i);
            // The field has a fixed width, so the whole of it is filled before the text is laid
            // over its start; bytes of an earlier execute would otherwise show behind a shorter
            // text.
            std::memset(p, c.charset == kOctets ? 0 : ' ', c.length);
            std::memcpy(p, bytes.constData(), static_cast<size_t>(bytes.size()));
            break;
        }
        case SQL_VARYING: {
            const QByteArray &bytes = bytesOf.at(i);
            // The layout is a 16-bit length followed by the bytes, with no terminator; bytes after
            // them are ignored.
            const unsigned short len = static_cast<unsigned short>(bytes.size());
            std::memcpy(p, &len, sizeof len);
            std::memcpy(p + sizeof len, bytes.constData(), len);
            break;
        }
        case SQL_BLOB: {
            // The message carries only the blob's id, so the blob must be written and closed
            // before the statement runs.
            const BlobId id = writeBlob(bytesOf.at(i), c.subType == 1);
            ISC_QUAD quad;
            quad.gds_quad_high = static_cast<ISC_LONG>(id.high);
            quad.gds_quad_low = id.low;
            std::memcpy(p, &quad, sizeof quad);
            break;
        }
        case SQL_TYPE_DATE: {
            const QDate d = asDate(v);
            if (!d.isValid())
                badValue(what, v);
            const ISC_DATE x = encodeDate(d);
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TYPE_TIME: {
            const QTime t = asTime(v);
            if (!t.isValid())
                badValue(what, v);
            const ISC_TIME x = encodeTime(t);
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = asDateTime(v);
            if (!dt.isValid())
                badValue(what, v);
            ISC_TIMESTAMP ts;
            ts.timestamp_date = encodeDate(dt.date());
            ts.timestamp_time = encodeTime(dt.time());
            std::memcpy(p, &ts, sizeof ts);
            break;
        }
        default: throw ClientError(QStringLiteral("Тип параметра «%1» не поддерживается").arg(what));
        }
    }
}

// Turns the message in m_outBuf into m_row, replacing every value. Blob columns are read here at
// once unless setDeferBlobs is on, so a row may cost further calls to the engine.
void Query::decodeRow()
{
    const char *buf = m_outBuf.constData();
    for (int i = 0; i < m_columns.size(); ++i) {
        const ColumnInfo &c = m_columns.at(i);
        const unsigned off = m_outOff.at(i);
        const unsigned nullOff = m_outNullOff.at(i);
        const short ind = *reinterpret_cast<const short *>(buf + nullOff);
        QVariant &out = m_row[i];
        if (ind == -1) {
            out = QVariant();
            continue;
        }
        const char *p = buf + off;
        switch (c.type) {
        case SQL_SHORT: {
            short s;
            std::memcpy(&s, p, sizeof s);
            // A scaled column gives a double, an unscaled one an int: 1234 with scale -2 reads as
            // 12.34.
            out = c.scale ? QVariant(s / static_cast<double>(pow10(-c.scale))) : QVariant(int(s));
            break;
        }
        case SQL_LONG: {
            qint32 l;
            std::memcpy(&l, p, sizeof l);
            out = c.scale ? QVariant(l / static_cast<double>(pow10(-c.scale))) : QVariant(int(l));
            break;
        }
        case SQL_INT64: {
            qint64 x;
            std::memcpy(&x, p, sizeof x);
            out = c.scale ? QVariant(static_cast<double>(x) / static_cast<double>(pow10(-c.scale)))
                          : QVariant(qlonglong(x));
            break;
        }
        case SQL_FLOAT: {
            float f;
            std::memcpy(&f, p, sizeof f);
            out = QVariant(double(f));
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double d;
            std::memcpy(&d, p, sizeof d);
            out = QVariant(d);
            break;
        }
        case SQL_BOOLEAN: out = QVariant(*p != 0); break;
        case SQL_TEXT:
            // A CHAR is handed over at its full declared length, padding included.
            out = c.charset == kOctets ? QVariant(QByteArray(p, static_cast<int>(c.length)))
                                       : QVariant(fromWin1251(p, static_cast<int>(c.length)));
            break;
        case SQL_VARYING: {
            unsigned short len;
            std::memcpy(&len, p, sizeof len);
            out = c.charset == kOctets ? QVariant(QByteArray(p + sizeof len, len))
                                       : QVariant(fromWin1251(p + sizeof len, len));
            break;
        }
        case SQL_BLOB: {
            // Only the id is kept; the caller passes it to readBlob while a transaction that can
            // see it is there.
            if (m_deferBlobs) {
                ISC_QUAD quad;
                std::memcpy(&quad, p, sizeof quad);
                BlobId id;
                id.high = static_cast<quint32>(quad.gds_quad_high);
                id.low = quad.gds_quad_low;
                out = QVariant::fromValue(id);
            } else {
                const QByteArray bytes = readBlob(reinterpret_cast<const unsigned char *>(p));
                // Subtype 1 is text and comes back as a QString; other subtypes stay bytes.
                out = c.subType == 1 ? QVariant(fromWin1251(bytes)) : QVariant(bytes);
            }
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, p, sizeof d);
            out = QVariant(decodeDate(d));
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            std::memcpy(&t, p, sizeof t);
            out = QVariant(decodeTime(t));
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, p, sizeof ts);
            out = QVariant(QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time)));
            break;
        }
        // A type not handled above reads as null, while encodeParams throws for one.
        default: out = QVariant();
        }
    }
}

// Values are encoded afresh on every call, so a prepared query can be run again after setParam
// alone. A select leaves its first row to next(); any other statement is finished on return.
void Query::execute()
{
    // First, while nothing of this statement is held: a check that connects again makes every
    // client of the old connection let go of its handles.
    if (m_tr && m_tr->database())
        m_tr->database()->checkConnection();
    // The cursor of the previous run must be gone before its statement is executed again.
    close();
    prepare();
    encodeParams();
    // Taken after encodeParams, because writeBlob clears and uses the same shared status.
    api::Status &st = status();
    // A select that locks, or takes a blob written in this transaction, stays in it.
    bool apart = m_type == isc_info_sql_stmt_select;
    for (int i = 0; apart && i < m_inputs.size(); ++i)
        apart = !m_inputs.at(i).isBlob();
    Transaction *run = apart ? m_tr->forSelect() : m_tr;
    // Registers with the reader before the cursor opens there, so its ending or destruction is
    // heard of in time.
    if (run != m_tr)
        useReader(run);
    ITransaction *tra = run->handle();
    m_runTr = run;
    m_rowsAffected = 0;
    m_affectedPending = false;
    if (isSelect()) {
        m_cursor = m_stmt->openCursor(&st, tra, m_inMeta, m_inBuf.data(), m_outMeta, 0);
        st.check();
        return;
    }
    // A procedure call or a RETURNING clause delivers its one row straight into m_outBuf. It is
    // readable right after execute; next() returns false, as no cursor exists.
    const bool hasOutput = !m_columns.isEmpty();
    m_stmt->execute(&st, tra, m_inMeta, m_inBuf.data(), hasOutput ? m_outMeta : nullptr,
                    hasOutput ? m_outBuf.data() : nullptr);
    // Even a failed statement may have left work (a procedure's): selects follow it here.
    m_tr->noteWrite();
    st.check();
    // The count is only marked as wanted. rowsAffected asks the engine when someone calls it,
    // which spares the call for those who never do.
    m_affectedPending =
        m_type == isc_info_sql_stmt_insert || m_type == isc_info_sql_stmt_update || m_type == isc_info_sql_stmt_delete;
    if (hasOutput)
        decodeRow();
}

// Returns false without an error when no cursor is open, so calling it again after the end is
// harmless. m_row then still holds the last row read.
bool Query::next()
{
    if (!m_cursor)
        return false;
    api::Status &st = status();
    const int r = m_cursor->fetchNext(&st, m_outBuf.data());
    if (st.failed()) {
        // close() works with a status of its own, so the fetch error in st is still there to be
        // thrown.
        close();
        st.check();
    }
    if (r != IStatus::RESULT_OK) {
        close();
        return false;
    }
    decodeRow();
    return true;
}

// Closes only the cursor; the statement stays prepared. Errors are swallowed, since the destructor
// and error paths come through here, and the interface is then released directly.
void Query::close()
{
    if (!m_cursor)
        return;
    api::Status st;
    m_cursor->close(&st);
    if (st.failed())
        m_cursor->release();
    m_cursor = nullptr;
}

QVariant Query::value(int i) const
{
    if (i < 0 || i >= m_row.size())
        throw ClientError(QStringLiteral("В результате запроса нет поля номер %1").arg(i));
    return m_row.at(i);
}

// Asks the engine once and caches the answer, hence the mutable fields. Once the statement is
// released an unasked count can no longer be fetched, and 0 is returned.
qint64 Query::rowsAffected() const
{
    if (m_affectedPending && m_stmt) {
        api::Status st;
        m_rowsAffected = static_cast<qint64>(m_stmt->getAffectedRecords(&st));
        st.check();
        m_affectedPending = false;
    }
    return m_rowsAffected;
}

int Query::columnIndex(const QString &name) const
{
    // Names are mostly written upper-case already: no upper-case copy for them.
    const auto it = m_columnIndex.constFind(name);
    if (it != m_columnIndex.constEnd())
        return it.value();
    return m_columnIndex.value(name.toUpper(), -1);
}

// One status is created on first need and reused. Every call clears it, so an earlier error must
// be checked before anything that calls this again, such as readBlob.
api::Status &Query::status()
{
    if (!m_status)
        m_status = std::make_unique<api::Status>();
    m_status->clear();
    return *m_status;
}

int Query::indexOrThrow(const QString &name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw ClientError(QStringLiteral("В результате запроса нет поля «%1»").arg(name));
    return i;
}

// Bytes, such as those of an OCTETS column or a binary blob, are read as WIN1251 text.
QString Query::toString(const QString &name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::QByteArray)
        return fromWin1251(v.toByteArray());
    return v.toString();
}

// The mirror of toString: text columns are given back as WIN1251 bytes.
QByteArray Query::toBytes(const QString &name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::QString)
        return toWin1251(v.toString());
    return v.toByteArray();
}

// The generator's name cannot be a parameter, so it is put into the text itself; the pattern
// allows a Latin letter and up to 62 letters, digits, _ or $. An increment of 0 reads the current
// value without moving it.
QString Query::generatorSql(const QString &generator, int increment)
{
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    if (!ident.match(generator).hasMatch())
        throw ClientError(QStringLiteral("Недопустимое имя генератора «%1»").arg(generator));
    return QStringLiteral("select gen_id(%1, %2) from rdb$database").arg(generator).arg(increment);
}

// With the generator at 100, an increment of 10 returns 110. Generators stand outside
// transactions: a rollback does not give the numbers back.
qint64 Query::generatorValue(Transaction *tr, const QString &generator, int increment)
{
    Query q(tr, generatorSql(generator, increment));
    q.execute();
    if (!q.next())
        throw ClientError(QStringLiteral("Генератор «%1» не вернул значения").arg(generator));
    const qint64 v = q.value(0).toLongLong();
    q.close();
    return v;
}

// The statement stays prepared for the next execute; only the cursor goes, and only when it ran in
// the ending transaction or no run is recorded.
void Query::transactionEnding(Transaction *tr, bool)
{
    // A cursor open in the reader outlives the end of the transaction it reads apart from.
    if (!m_runTr || m_runTr == tr)
        close();
}

// Handles must go while the attachment still exists. The text and values remain, so execute can
// prepare again on a new connection.
void Query::databaseDetaching()
{
    releaseStatement();
}

// Losing the reader costs only a cursor open in it, and the statement survives. removeClient is
// not called on tr itself, as it is already going away.
void Query::transactionDestroyed(Transaction *tr)
{
    if (tr == m_readerOf) {
        if (m_runTr == tr) {
            close();
            m_runTr = nullptr;
        }
        m_readerOf = nullptr;
        return;
    }
    // Here the query's own transaction is going: the statement is released, and the reader, which
    // may live on, must forget this query.
    releaseStatement();
    useReader(nullptr);
    m_tr = nullptr;
    m_runTr = nullptr;
}

// May be called at any time, also on a half-finished prepare: each handle is tested and set to
// null. The cursor goes first because it depends on the statement.
void Query::releaseStatement()
{
    close();
    if (m_inMeta) {
        m_inMeta->release();
        m_inMeta = nullptr;
    }
    if (m_outMeta) {
        m_outMeta->release();
        m_outMeta = nullptr;
    }
    if (m_stmt) {
        // Only a prepared statement needs the client: a query that never ran leaves it unloaded.
        api::Status st;
        // A successful free also gives up the interface, so release is left for the failed case.
        m_stmt->free(&st);
        if (st.failed())
            m_stmt->release();
        m_stmt = nullptr;
    }
    m_inputs.clear();
    m_columns.clear();
    m_columnIndex.clear();
}

} // namespace fb
