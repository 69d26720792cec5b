#include "common/unique_utils.h"

#include "app/MessageBox.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace {

constexpr int ProbeTimeoutMs = 1000;

} // namespace

TUniqueInstance::TUniqueInstance(const QString &id) : m_id(id) {}

TUniqueInstance::~TUniqueInstance()
{
    StopServer();
}

void TUniqueInstance::NeedClient()
{
    if (!m_client) {
        m_client = std::make_unique<QLocalSocket>();
        m_client->setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    }
}

void TUniqueInstance::NeedServer()
{
    if (!m_server) {
        m_server = std::make_unique<QLocalServer>();
        m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
        // The server only marks the module as running: every probe is let go at once, so
        // probes never pile up in the queue.
        QLocalServer *server = m_server.get();
        QObject::connect(server, &QLocalServer::newConnection, server, [server] {
            while (QLocalSocket *s = server->nextPendingConnection()) {
                s->abort();
                s->deleteLater();
            }
        });
    }
    m_client.reset();
}

bool TUniqueInstance::IsRunning()
{
    NeedClient();
    m_client->abort();
    m_client->setServerName(m_id);
    m_client->connectToServer(QIODevice::ReadWrite);
    const bool found = m_client->waitForConnected(ProbeTimeoutMs);
    m_client->abort();
    return found;
}

bool TUniqueInstance::StartServer()
{
    NeedServer();
    if (m_server->isListening())
        return true;
    return m_server->listen(m_id);
}

void TUniqueInstance::StopServer()
{
    if (m_server)
        m_server->close();
}

bool TUniqueInstance::nameInUse() const
{
    return m_server && m_server->serverError() == QAbstractSocket::AddressInUseError;
}

bool TUniqueInstance::isServing() const
{
    return m_server && m_server->isListening();
}

QString AlreadyRunningText(const QString &moduleName)
{
    return QStringLiteral("Уже запущен ") + moduleName + QStringLiteral(".\nВторой модуль запустить нельзя.");
}

std::unique_ptr<TUniqueInstance> StartUniqueGuard(const QList<GuardStep> &steps)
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
    // the name is the second module. Any other failure leaves the module unmarked but running.
    if (!guard->StartServer() && guard->nameInUse()) {
        app::messageBox(steps.last().warning, caption, QMessageBox::Warning, QMessageBox::Ok);
        return nullptr;
    }
    return guard;
}
