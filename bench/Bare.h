#pragma once

// The baseline of the timed runs: the client's object API used directly, the way a careful
// hand-written loop would use it. Nothing here goes through src/platform/fb, so the figures
// compare our layer with what the client itself costs.
#include <firebird/Interface.h>

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace bare {

Firebird::IMaster *master();

// One status object for the whole loop; check() throws std::runtime_error with the engine's text.
class Status {
public:
    Status();
    ~Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;
    Firebird::CheckStatusWrapper *operator&() { return &m_wrapper; }
    bool failed() const;
    void check();
    // The SQLSTATE of a failure ("23000" for a repeated key); clear() forgets the failure.
    QByteArray sqlState() const;
    void clear();

private:
    Firebird::IStatus *m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

// Same parameters as fb::Database: user, WIN1251, file name in UTF-8.
Firebird::IAttachment *attach(Status &st, const QString &path, const QString &user);
void detach(Status &st, Firebird::IAttachment *att);
// Turns the base's forced writes off (the owner may): the timed runs measure the client and
// the engine, not the disk's flushes. setForcedWrites sets them either way.
void setForcedWritesOff(const QString &path, const QString &user);
void setForcedWrites(const QString &path, const QString &user, bool on);
// Same parameters as fb::Transaction's default: read committed, record versions, no wait, write.
Firebird::ITransaction *startTransaction(Status &st, Firebird::IAttachment *att);
// The same, read-only, as fb::Transaction's reads apart: its reads neither hold back nor do the
// collection of old record versions, as a write transaction's reads would.
Firebird::ITransaction *startReadTransaction(Status &st, Firebird::IAttachment *att);

// A prepared statement with its message buffers and the offsets read once after prepare.
class Statement {
public:
    Statement(Status &st, Firebird::IAttachment *att, Firebird::ITransaction *tra, const char *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Input message.
    char *in() { return m_inBuf.data(); }
    void setNull(unsigned i, bool null) { *reinterpret_cast<short *>(in() + m_inNull[i]) = null ? -1 : 0; }
    void setInt(unsigned i, int v);
    void setDouble(unsigned i, double v);
    // VARCHAR; the bytes must fit the column.
    void setVarchar(unsigned i, const char *data, unsigned size);
    void setQuad(unsigned i, const ISC_QUAD &id);
    // A VARCHAR of text in WIN1251, as every text crosses the connection; a null text is NULL.
    void setString(unsigned i, const QString &text);
    unsigned inLength(unsigned i) const { return m_inLen[i]; }
    unsigned inCount() const { return static_cast<unsigned>(m_inType.size()); }
    unsigned inType(unsigned i) const { return m_inType[i]; } // SQL_* without the null bit

    // Output message.
    const char *out() const { return m_outBuf.data(); }
    bool isNull(unsigned i) const { return *reinterpret_cast<const short *>(out() + m_outNull[i]) != 0; }
    int getInt(unsigned i) const;
    double getDouble(unsigned i) const;
    // VARCHAR or CHAR, pointer into the message and its length.
    const char *getText(unsigned i, unsigned *size) const;
    ISC_QUAD getQuad(unsigned i) const;
    // VARCHAR or CHAR decoded from WIN1251; NULL reads as a null string.
    QString getString(unsigned i) const;
    unsigned outCount() const { return static_cast<unsigned>(m_outType.size()); }
    unsigned outType(unsigned i) const { return m_outType[i]; }

    void execute(Status &st, Firebird::ITransaction *tra);
    void open(Status &st, Firebird::ITransaction *tra);
    bool fetch(Status &st);
    void closeCursor(Status &st);

private:
    Firebird::IStatement *m_stmt = nullptr;
    Firebird::IResultSet *m_cursor = nullptr;
    Firebird::IMessageMetadata *m_inMeta = nullptr;
    Firebird::IMessageMetadata *m_outMeta = nullptr;
    std::vector<char> m_inBuf, m_outBuf;
    std::vector<unsigned> m_inOff, m_inNull, m_inLen, m_inType;
    std::vector<unsigned> m_outOff, m_outNull, m_outType, m_outLen;
    bool m_hasOutput = false;
};

// Writes bytes into a new blob in segments of at most 32 KB (as the layer does) and returns its id.
ISC_QUAD writeBlob(Status &st, Firebird::IAttachment *att, Firebird::ITransaction *tra, const char *data,
                   qsizetype size);
// Reads a whole blob into out (replaced).
void readBlob(Status &st, Firebird::IAttachment *att, Firebird::ITransaction *tra, const ISC_QUAD &id, QByteArray &out);

// A program's composition through the composers' statement (composition::compositionSql), taking
// the program (code, level 1): TemaLevel, TemaCode, TemaName, DocLevel, DocCode, DocName and a
// count. Each theme adds its code and each document its code and count to checksum, and each
// one to rows, as a composer's model holds them.
void readComposition(Status &st, Firebird::IAttachment *att, Firebird::ITransaction *tra, const char *sql, int prog,
                     quint64 &checksum, qint64 &rows);

// One attachment with one transaction of startTransaction's parameters: the frame of most bare
// runs. The destructor rolls back what was not committed and detaches.
class Session {
public:
    // With started false no transaction runs until start().
    Session(const QString &path, const QString &user, bool started = true);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    void start();
    // Commits the transaction; with again a new one starts.
    void commit(bool again = false);
    Statement *prepare(const char *sql) { return new Statement(st, att, tra, sql); }
    // A text blob: written from text in WIN1251, or read (NULL reads as a null string).
    ISC_QUAD writeText(const QString &text);
    QString readText(const Statement &s, unsigned i);

    Status st;
    Firebird::IAttachment *att = nullptr;
    Firebird::ITransaction *tra = nullptr;

private:
    QByteArray m_buf;
};

} // namespace bare
