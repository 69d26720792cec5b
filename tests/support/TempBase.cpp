#include "TempBase.h"

#include "Embedded.h"

#include "common/DbAccount.h"
#include "fb/Errors.h"

namespace testsupport {

TempBase::TempBase(DbKind kind, int curLevel, const QString &owner) : m_kind(kind)
{
    useEmbeddedFirebird();
    if (!m_dir.isValid())
        throw fb::ClientError(QStringLiteral("Нет временной папки для базы: ") + m_dir.errorString());
    m_path = m_dir.filePath(baseTypeName(kind).toLower() + QStringLiteral(".fdb"));
    const DbAccount account = DbAccount::load();
    createBase(kind, m_path, owner.isEmpty() ? account.userName() : owner, account.password(), curLevel);
}

TempBase::~TempBase() = default;

std::unique_ptr<BaseConnection> TempBase::connect(const QString &user) const
{
    const DbAccount account = DbAccount::load();
    auto c = std::make_unique<BaseConnection>();
    c->db.setConnectionString(m_path);
    c->db.setUser(user.isEmpty() ? account.userName() : user);
    c->db.setPassword(account.password());
    c->db.connect();
    return c;
}

} // namespace testsupport
