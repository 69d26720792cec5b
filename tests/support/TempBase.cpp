/*
 * Gives each test a private database file and ways to look into it. The constructor has a template
 * base built, or found again, in a process-wide store and copies it into the object's own folder,
 * so changes made through one copy do not reach the next. Connections open that copy by its path,
 * and the free functions query through a transaction the caller supplies.
 */
#include "TempBase.h"

#include "Embedded.h"

#include "common/account/DbAccount.h"
#include "fb/Errors.h"
#include "fb/Query.h"

#include <QFile>
#include <QHash>

namespace testsupport {

namespace {

// A suite makes many bases of the same kind; the schema scripts run once per kind, level and
// owner in a process, later bases are copies of that first file (detached, so the copy is whole).
QString madeBase(DbKind kind, int curLevel, const QString &owner, const QString &password)
{
    static QTemporaryDir store;
    static QHash<QString, QString> made;
    if (!store.isValid())
        throw fb::ClientError(QStringLiteral("Нет временной папки для базы: ") + store.errorString());
    const QString key = QStringLiteral("%1-%2-%3").arg(int(kind)).arg(curLevel).arg(owner);
    auto it = made.constFind(key);
    if (it != made.constEnd())
        return *it;
    // Numbered by the entries so far: base0.fdb, then base1.fdb.
    const QString path = store.filePath(QStringLiteral("base%1.fdb").arg(made.size()));
    createBase(kind, path, owner, password, curLevel);
    // Recorded only once createBase has returned, so a creation that throws leaves no entry
    // pointing at an unfinished file.
    made.insert(key, path);
    return path;
}

} // namespace

TempBase::TempBase(DbKind kind, int curLevel, const QString &owner) : m_kind(kind)
{
    useEmbeddedFirebird();
    if (!m_dir.isValid())
        throw fb::ClientError(QStringLiteral("Нет временной папки для базы: ") + m_dir.errorString());
    m_path = m_dir.filePath(baseTypeName(kind).toLower() + QStringLiteral(".fdb"));
    const DbAccount account = DbAccount::load();
    const QString made = madeBase(kind, curLevel, owner.isEmpty() ? account.userName() : owner, account.password());
    if (!QFile::copy(made, m_path) || !QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner))
        throw fb::ClientError(QStringLiteral("Не удалось скопировать базу в ") + m_path);
}

TempBase::~TempBase() = default;

std::unique_ptr<BaseConnection> TempBase::connect(const QString &user) const
{
    const DbAccount account = DbAccount::load();
    auto c = std::make_unique<BaseConnection>();
    c->db.setConnectionString(m_path);
    // Only the user name changes; the password stays the account's, whoever connects.
    c->db.setUser(user.isEmpty() ? account.userName() : user);
    c->db.setPassword(account.password());
    c->db.connect();
    return c;
}

QVariant scalar(fb::Transaction *tr, const QString &sql)
{
    fb::Query q(tr, sql);
    q.execute();
    // Without a row the result is an invalid QVariant, for which isNull() is true.
    const QVariant v = q.next() ? q.value(0) : QVariant();
    q.close();
    return v;
}

void collectDeleted(BaseConnection &c)
{
    QStringList tables;
    {
        fb::Query q(&c.tr, QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS"
                                          " where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"));
        q.execute();
        while (q.next())
            tables << q.value(0).toString();
    }
    for (const QString &table : std::as_const(tables)) {
        // Counting without a condition makes the engine visit each record, and that visit is what
        // collects old versions.
        fb::Query q(&c.tr, QStringLiteral("select count(*) from \"%1\"").arg(table));
        q.execute();
        // The count is worked out when its row is fetched, so the fetch is needed though the value
        // is dropped.
        q.next();
    }
    c.tr.commit();
}

} // namespace testsupport
