/*
 * Runs Firebird work straight on the client's object interface, turning an engine error into a
 * std::runtime_error. A caller attaches, starts a transaction and prepares a Statement in it,
 * fills the input message by parameter index, then either executes or opens, fetches and closes a
 * cursor. Values are read out of a single output message, which the next fetch overwrites. Blobs
 * travel beside that message: a row holds an id, and separate calls move the bytes within the same
 * transaction. Session bundles one status, one attachment and one current transaction for callers
 * that need no more.
 */
#include "Bare.h"

#include "fb/Win1251.h"

#include <cstring>
#include <ibase.h>
#include <stdexcept>

namespace bare {

using namespace Firebird;

IMaster *master()
{
    static IMaster *m = fb_get_master_interface();
    return m;
}

static IUtil *util()
{
    static IUtil *u = master()->getUtilInterface();
    return u;
}

// The wrapper is built over m_status, so m_status has to stay declared first: members are built in
// declaration order.
Status::Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}

Status::~Status()
{
    m_status->dispose();
}

bool Status::failed() const
{
    // Warnings have a state bit of their own, so a call that merely warned does not count as
    // failed.
    return (m_status->getState() & IStatus::STATE_ERRORS) != 0;
}

void Status::check()
{
    if (!failed())
        return;
    char text[2048];
    util()->formatStatus(text, sizeof text, m_status);
    // The text is formatted before this line because clearing wipes the errors it comes from. A
    // caller that wants sqlState() must therefore ask for it before check(), not after catching
    // the exception.
    m_wrapper.clearException();
    throw std::runtime_error(text);
}

QByteArray Status::sqlState() const
{
    char state[6] = {};
    fb_sqlstate(state, m_status->getErrors());
    return QByteArray(state, 5);
}

void Status::clear()
{
    m_wrapper.clearException();
}

// forcedWrites: -1 leaves the base's setting, 0 or 1 sets it.
static IAttachment *attachWith(Status &st, const QString &path, const QString &user, int forcedWrites)
{
    IXpbBuilder *dpb = util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    dpb->insertTag(&st, isc_dpb_utf8_filename);
    dpb->insertString(&st, isc_dpb_user_name, user.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, "WIN1251");
    // With -1 the tag is left out altogether, since sending a value would change what the base has
    // stored.
    if (forcedWrites >= 0)
        dpb->insertInt(&st, isc_dpb_force_write, forcedWrites);
    const QByteArray name = path.toUtf8();
    IProvider *prov = master()->getDispatcher();
    IAttachment *att = prov->attachDatabase(&st, name.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    // The builder and the provider are given back before the check, so a refused attachment that
    // throws does not leave them behind.
    dpb->dispose();
    prov->release();
    st.check();
    return att;
}

IAttachment *attach(Status &st, const QString &path, const QString &user)
{
    return attachWith(st, path, user, -1);
}

void setForcedWritesOff(const QString &path, const QString &user)
{
    setForcedWrites(path, user, false);
}

void setForcedWrites(const QString &path, const QString &user, bool on)
{
    // The setting is stored in the database itself, so attaching with the tag and detaching again
    // is enough for later attachments to find it.
    Status st;
    IAttachment *att = attachWith(st, path, user, on ? 1 : 0);
    detach(st, att);
}

void detach(Status &st, IAttachment *att)
{
    // A successful detach also releases the interface, so att must not be used afterwards.
    att->detach(&st);
    st.check();
}

ITransaction *startTransaction(Status &st, IAttachment *att)
{
    // With nowait a clash with another transaction's change comes back as an error at once instead
    // of blocking the run.
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait,
                                        isc_tpb_write};
    ITransaction *tra = att->startTransaction(&st, sizeof tpb, tpb);
    st.check();
    return tra;
}

ITransaction *startReadTransaction(Status &st, IAttachment *att)
{
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait,
                                        isc_tpb_read};
    ITransaction *tra = att->startTransaction(&st, sizeof tpb, tpb);
    st.check();
    return tra;
}

Statement::Statement(Status &st, IAttachment *att, ITransaction *tra, const char *sql)
{
    // Length 0 means the SQL ends at its zero byte; 3 is the dialect.
    m_stmt = att->prepare(&st, tra, 0, sql, 3, IStatement::PREPARE_PREFETCH_METADATA);
    st.check();
    m_inMeta = m_stmt->getInputMetadata(&st);
    st.check();
    m_outMeta = m_stmt->getOutputMetadata(&st);
    st.check();
    const unsigned nIn = m_inMeta->getCount(&st);
    for (unsigned i = 0; i < nIn; ++i) {
        m_inOff.push_back(m_inMeta->getOffset(&st, i));
        m_inNull.push_back(m_inMeta->getNullOffset(&st, i));
        m_inLen.push_back(m_inMeta->getLength(&st, i));
        // The lowest bit marks a nullable column: SQL_LONG is 496, or 497 when nullable. Without
        // it the setters can compare with the plain constants.
        m_inType.push_back(m_inMeta->getType(&st, i) & ~1u);
    }
    // The buffer serves all executions of the statement, so a parameter that is not set again
    // keeps its last value and null flag.
    m_inBuf.assign(m_inMeta->getMessageLength(&st), '\0');
    const unsigned nOut = m_outMeta->getCount(&st);
    for (unsigned i = 0; i < nOut; ++i) {
        m_outOff.push_back(m_outMeta->getOffset(&st, i));
        m_outNull.push_back(m_outMeta->getNullOffset(&st, i));
        m_outType.push_back(m_outMeta->getType(&st, i) & ~1u);
        m_outLen.push_back(m_outMeta->getLength(&st, i));
    }
    m_outBuf.assign(m_outMeta->getMessageLength(&st), '\0');
    m_hasOutput = nOut > 0;
    st.check();
}

Statement::~Statement()
{
    // A status of its own, because the caller's may hold the failure that is unwinding the stack;
    // errors here are dropped, as a destructor must not throw.
    Status st;
    if (m_cursor)
        m_cursor->close(&st);
    if (m_inMeta)
        m_inMeta->release();
    if (m_outMeta)
        m_outMeta->release();
    if (m_stmt)
        m_stmt->free(&st);
}

// The parameter's own type decides how many bytes are written: 2 for SQL_SHORT, 8 for SQL_INT64,
// otherwise 4. A value for a SQL_SHORT parameter must lie within -32768 to 32767.
void Statement::setInt(unsigned i, int v)
{
    setNull(i, false);
    char *p = in() + m_inOff[i];
    if (m_inType[i] == SQL_SHORT) {
        const short s = static_cast<short>(v);
        std::memcpy(p, &s, sizeof s);
    } else if (m_inType[i] == SQL_INT64) {
        const ISC_INT64 x = v;
        std::memcpy(p, &x, sizeof x);
    } else {
        std::memcpy(p, &v, sizeof v);
    }
}

void Statement::setDouble(unsigned i, double v)
{
    setNull(i, false);
    std::memcpy(in() + m_inOff[i], &v, sizeof v);
}

void Statement::setVarchar(unsigned i, const char *data, unsigned size)
{
    if (size > m_inLen[i])
        throw std::runtime_error("text longer than its column");
    setNull(i, false);
    char *p = in() + m_inOff[i];
    const unsigned short len = static_cast<unsigned short>(size);
    // In the message a VARCHAR is a two-byte length followed by the bytes, with no closing zero:
    // "abc" takes 5 bytes.
    std::memcpy(p, &len, sizeof len);
    std::memcpy(p + sizeof len, data, size);
}

void Statement::setQuad(unsigned i, const ISC_QUAD &id)
{
    setNull(i, false);
    std::memcpy(in() + m_inOff[i], &id, sizeof id);
}

void Statement::setString(unsigned i, const QString &text)
{
    if (text.isNull()) {
        setNull(i, true);
        return;
    }
    const QByteArray bytes = fb::toWin1251(text);
    setVarchar(i, bytes.constData(), static_cast<unsigned>(bytes.size()));
}

// Does not look at the null flag, so a caller that may meet NULL asks isNull first.
int Statement::getInt(unsigned i) const
{
    const char *p = out() + m_outOff[i];
    if (m_outType[i] == SQL_SHORT) {
        short s;
        std::memcpy(&s, p, sizeof s);
        return s;
    }
    if (m_outType[i] == SQL_INT64) {
        ISC_INT64 x;
        std::memcpy(&x, p, sizeof x);
        return static_cast<int>(x);
    }
    int v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

double Statement::getDouble(unsigned i) const
{
    double d;
    std::memcpy(&d, out() + m_outOff[i], sizeof d);
    return d;
}

// The pointer leads into m_outBuf and holds until the next fetch. A CHAR comes at its full
// declared length, so in CHAR(10) the text "ab" is reported as 10 bytes, padding included.
const char *Statement::getText(unsigned i, unsigned *size) const
{
    const char *p = out() + m_outOff[i];
    if (m_outType[i] == SQL_VARYING) {
        unsigned short len;
        std::memcpy(&len, p, sizeof len);
        *size = len;
        return p + sizeof len;
    }
    *size = m_outLen[i];
    return p;
}

ISC_QUAD Statement::getQuad(unsigned i) const
{
    ISC_QUAD q;
    std::memcpy(&q, out() + m_outOff[i], sizeof q);
    return q;
}

QString Statement::getString(unsigned i) const
{
    if (isNull(i))
        return QString();
    unsigned size = 0;
    const char *p = getText(i, &size);
    return fb::fromWin1251(p, static_cast<int>(size));
}

void Statement::execute(Status &st, ITransaction *tra)
{
    m_stmt->execute(&st, tra, m_inMeta, in(), m_hasOutput ? m_outMeta : nullptr,
                    m_hasOutput ? m_outBuf.data() : nullptr);
    st.check();
}

void Statement::open(Status &st, ITransaction *tra)
{
    // The old pointer is overwritten, so a cursor already open has to be closed with closeCursor
    // before opening again.
    m_cursor = m_stmt->openCursor(&st, tra, m_inMeta, in(), m_outMeta, 0);
    st.check();
}

bool Statement::fetch(Status &st)
{
    const int r = m_cursor->fetchNext(&st, m_outBuf.data());
    st.check();
    // Errors have been thrown by now, so false means that the rows have run out.
    return r == IStatus::RESULT_OK;
}

void Statement::closeCursor(Status &st)
{
    if (!m_cursor)
        return;
    m_cursor->close(&st);
    // Forgotten before the check, so that if check throws, the destructor does not close the
    // cursor a second time.
    m_cursor = nullptr;
    st.check();
}

ISC_QUAD writeBlob(Status &st, IAttachment *att, ITransaction *tra, const char *data, qsizetype size)
{
    ISC_QUAD id{};
    IBlob *blob = att->createBlob(&st, tra, &id, 0, nullptr);
    st.check();
    // 80000 bytes go as 32768, 32768 and 14464. With size 0 no segment is written and the id names
    // an empty blob.
    while (size > 0) {
        const unsigned chunk = static_cast<unsigned>(size < 32768 ? size : 32768);
        blob->putSegment(&st, chunk, data);
        st.check();
        data += chunk;
        size -= chunk;
    }
    blob->close(&st);
    st.check();
    return id;
}

void readBlob(Status &st, IAttachment *att, ITransaction *tra, const ISC_QUAD &id, QByteArray &out)
{
    ISC_QUAD quad = id;
    IBlob *blob = att->openBlob(&st, tra, &quad, 0, nullptr);
    st.check();
    out.clear();
    char buf[32768];
    for (;;) {
        unsigned got = 0;
        const int r = blob->getSegment(&st, sizeof buf, buf, &got);
        st.check();
        // RESULT_SEGMENT means the segment was longer than buf and its rest comes with the next
        // call, so both results carry bytes to append.
        if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT)
            break;
        out.append(buf, static_cast<qsizetype>(got));
    }
    blob->close(&st);
    st.check();
}

Session::Session(const QString &path, const QString &user, bool started)
{
    att = attach(st, path, user);
    if (started)
        start();
}

void Session::start()
{
    tra = startTransaction(st, att);
}

Session::~Session()
{
    Status end;
    if (tra)
        tra->rollback(&end);
    if (att)
        att->detach(&end);
}

void Session::commit(bool again)
{
    // If the commit fails, check throws while tra is still set, and the destructor rolls it back.
    tra->commit(&st);
    st.check(); // on success the commit released the transaction
    tra = nullptr;
    if (again)
        start();
}

ISC_QUAD Session::writeText(const QString &text)
{
    const QByteArray bytes = fb::toWin1251(text);
    return writeBlob(st, att, tra, bytes.constData(), bytes.size());
}

QString Session::readText(const Statement &s, unsigned i)
{
    if (s.isNull(i))
        return QString();
    readBlob(st, att, tra, s.getQuad(i), m_buf);
    return fb::fromWin1251(m_buf);
}

// A theme is counted whenever its level and code differ from the row before, so sql must return
// the rows of a theme together. Theme 5 with document 10 (count 3) and document 11 (count 2) adds
// 5 + 73 + 79 = 157 to checksum and 3 to rows.
void readComposition(Status &st, Firebird::IAttachment *att, Firebird::ITransaction *tra, const char *sql, int prog,
                     quint64 &checksum, qint64 &rows)
{
    Statement doc(st, att, tra, sql);
    doc.setInt(0, prog);
    doc.setInt(1, 1);
    doc.open(st, tra);
    bool any = false;
    int temaLevel = 0;
    int temaCode = 0;
    while (doc.fetch(st)) {
        unsigned len = 0;
        if (!any || doc.getInt(0) != temaLevel || doc.getInt(1) != temaCode) {
            any = true;
            temaLevel = doc.getInt(0);
            temaCode = doc.getInt(1);
            QString::fromLocal8Bit(doc.getText(2, &len), int(len));
            checksum += quint64(temaCode);
            ++rows;
        }
        QString::fromLocal8Bit(doc.getText(5, &len), int(len));
        checksum += quint64(doc.getInt(4)) * 7 + quint64(doc.getInt(6));
        ++rows;
    }
    doc.closeCursor(st);
}

} // namespace bare
