#include "common/frame/unique_utils.h"

#include "app/MessageBox.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

socklen_t abstractAddress(const QString &id, sockaddr_un *addr)
{
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    const QByteArray name = guardSocketName(id, ::geteuid()).toUtf8().left(int(sizeof addr->sun_path) - 1);
    std::memcpy(addr->sun_path + 1, name.constData(), size_t(name.size()));
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

} // namespace

QString guardSocketName(const QString &id, unsigned uid)
{
    // A scope keeps a set of processes (the programs a test starts) apart from the same user's
    // real modules; a user can only narrow their own guard with it.
    const QString scope = qEnvironmentVariable("VELT_GUARD_SCOPE");
    QString name = id + QLatin1Char('-') + QString::number(uid);
    if (!scope.isEmpty())
        name += QLatin1Char('-') + scope;
    return name;
}

TUniqueInstance::TUniqueInstance(const QString &id) : m_id(id) {}

TUniqueInstance::~TUniqueInstance()
{
    StopServer();
}

bool TUniqueInstance::IsRunning()
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr;
    const socklen_t len = abstractAddress(m_id, &addr);
    bool found = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), len) == 0;
    if (found) {
        // Anyone may bind any abstract name: a holder of another user is not a module of ours.
        ucred peer{};
        socklen_t size = sizeof peer;
        found = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer
                && peer.uid == ::geteuid();
    }
    ::close(fd);
    return found;
}

bool TUniqueInstance::StartServer()
{
    if (m_fd >= 0)
        return true;
    m_heldByUser = false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr;
    const socklen_t len = abstractAddress(m_id, &addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), len) != 0 || ::listen(fd, 16) != 0) {
        const int code = errno;
        ::close(fd);
        // The name is taken: by a module of ours, or by someone else squatting on it.
        m_heldByUser = code == EADDRINUSE && IsRunning();
        return false;
    }
    m_fd = fd;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [fd] {
        for (;;) {
            const int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                break;
            ::close(c);
        }
    });
    return true;
}

void TUniqueInstance::StopServer()
{
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool TUniqueInstance::nameInUse() const
{
    return m_heldByUser;
}

bool TUniqueInstance::isServing() const
{
    return m_fd >= 0;
}

QString alreadyRunningText(const QString &moduleName)
{
    return QStringLiteral("Уже запущен ") + moduleName + QStringLiteral(".\nВторой модуль запустить нельзя.");
}

std::unique_ptr<TUniqueInstance> startUniqueGuard(const QList<GuardStep> &steps)
{
    const QString caption = QStringLiteral("Предупреждение");
    std::unique_ptr<TUniqueInstance> guard;
    for (const GuardStep &step : steps) {
        guard = std::make_unique<TUniqueInstance>(step.id);
        if (guard->IsRunning()) {
            guard.reset();
            app::messageBox(step.warning, caption, QMessageBox::Warning, QMessageBox::Ok);
            return nullptr;
        }
    }
    if (!guard)
        return nullptr;
    // Two modules started at the same moment can both find the name free; the one that loses
    // the name is the second module. Any other failure (another user's process holding our
    // name among them) leaves the module unmarked but running.
    if (!guard->StartServer() && guard->nameInUse()) {
        app::messageBox(steps.last().warning, caption, QMessageBox::Warning, QMessageBox::Ok);
        return nullptr;
    }
    return guard;
}
