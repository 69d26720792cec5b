#include "app/TerminationSignals.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

namespace app {

namespace {

// A closed terminal or a logout hangs up as a shutdown terminates.
const int Signals[] = {SIGTERM, SIGINT, SIGHUP};
// Long enough for a closing that saves settings and ends transactions, short enough for a
// logout that waits for the program.
constexpr int CutShortMs = 5000;
constexpr int RetryMs = 100;

int pipeRead = -1;
int pipeWrite = -1;
bool bySignal = false;
// The signals taken over; one ignored at the start (SIGHUP under nohup) stays ignored.
bool handled[std::size(Signals)] = {};

extern "C" void onTerminationSignal(int sig)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    // Full socket: a byte is already waiting, which is all the loop needs to know.
    [[maybe_unused]] const ssize_t n = ::write(pipeWrite, &byte, 1);
    errno = saved;
}

bool isOurs(int sig)
{
    struct sigaction current {};
    if (::sigaction(sig, nullptr, &current) != 0)
        return true;
    return !(current.sa_flags & SA_SIGINFO) && current.sa_handler == onTerminationSignal;
}

void install(int sig)
{
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(sig, &action, nullptr);
}

void restoreDefault(int sig)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QWidget *mainWindow, QObject *parent) : QObject(parent), m_window(mainWindow)
{
    Q_ASSERT(pipeRead < 0);
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0)
        return;
    pipeRead = fds[0];
    pipeWrite = fds[1];
    m_notifier = new QSocketNotifier(pipeRead, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::received);
    m_retry = new QTimer(this);
    m_retry->setInterval(RetryMs);
    connect(m_retry, &QTimer::timeout, this, &TerminationSignals::step);
    for (size_t i = 0; i < std::size(Signals); ++i) {
        struct sigaction current {};
        handled[i] =
            Signals[i] != SIGHUP || ::sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler != SIG_IGN;
        if (handled[i])
            install(Signals[i]);
    }
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TerminationSignals::reinstall);
}

TerminationSignals::~TerminationSignals()
{
    stopCutShort();
    bySignal = false;
    if (pipeRead < 0)
        return;
    for (size_t i = 0; i < std::size(Signals); ++i)
        if (handled[i])
            restoreDefault(Signals[i]);
    ::close(pipeRead);
    ::close(pipeWrite);
    pipeRead = pipeWrite = -1;
}

void TerminationSignals::reinstall()
{
    // Two system calls per wait: nothing beside the waiting itself.
    for (size_t i = 0; i < std::size(Signals); ++i)
        if (handled[i] && !isOurs(Signals[i]))
            install(Signals[i]);
}

void TerminationSignals::received()
{
    unsigned char bytes[64];
    ssize_t n;
    while ((n = ::read(pipeRead, bytes, sizeof bytes)) > 0)
        if (!m_signal)
            m_signal = bytes[0];
    if (!m_signal)
        return;
    if (!m_retry->isActive()) {
        bySignal = true;
        startCutShort();
        m_retry->start();
    }
    step();
}

bool TerminationSignals::closingBySignal()
{
    return bySignal;
}

void TerminationSignals::startCutShort()
{
    const int sig = m_signal;
    m_cutShort = std::thread([this, sig] {
        std::unique_lock<std::mutex> lock(m_cutShortMutex);
        if (m_cutShortWake.wait_for(lock, std::chrono::milliseconds(CutShortMs),
                                    [this] { return m_cutShortCancelled; }))
            return;
        restoreDefault(sig);
        ::kill(::getpid(), sig);
    });
}

void TerminationSignals::stopCutShort()
{
    if (!m_cutShort.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_cutShortMutex);
        m_cutShortCancelled = true;
    }
    m_cutShortWake.notify_all();
    m_cutShort.join();
}

void TerminationSignals::step()
{
    // One window per step, the innermost first: when its loop has returned, what its opener does
    // next (another box, the rest of a closing) is met by a later step.
    if (QWidget *popup = QApplication::activePopupWidget()) {
        QMetaObject::invokeMethod(popup, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    if (QWidget *modal = QApplication::activeModalWidget()) {
        // A message box or dialog is left as Escape leaves it; a box without such a button
        // is rejected.
        QMetaObject::invokeMethod(
            modal,
            [modal] {
                modal->close();
                if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && dialog->isVisible())
                    dialog->reject();
            },
            Qt::QueuedConnection);
        return;
    }
    if (m_window && m_window->isVisible())
        QMetaObject::invokeMethod(m_window.data(), &QWidget::close, Qt::QueuedConnection);
}

} // namespace app
