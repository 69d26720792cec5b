#pragma once

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <mutex>
#include <thread>

class QSocketNotifier;
class QTimer;
class QWidget;

namespace app {

// SIGTERM, SIGINT and SIGHUP (a shutdown, Ctrl+C in the terminal, a logout or a closed terminal)
// end the program as closing its main window does: the open modal forms, message boxes and menus
// are closed first, the innermost first, then the main window, so what its closing saves and
// commits is kept. A SIGHUP ignored when the program starts (nohup) stays ignored.
//
// The handler only writes a byte into a socket pair; the rest runs in the event loop. The
// embedded engine puts its own handler in at its first attachment, which would shut the
// connections down under the program: ours is put back whenever the event loop is about to
// wait and finds it gone.
//
// Each window is closed from a posted call, never from inside the step: a closing that asks
// a question runs the question's loop outside the step, so the next step still comes and
// answers it. A form that would ask before closing asks closingBySignal() and does not.
//
// A closing that does not come to an end (a form that keeps refusing, a job that must not be
// left, an event loop that no longer runs) is cut short after a few seconds by a thread of its
// own: the signal's default action ends the process, and nothing committed is lost by that
// either. One instance at a time; the destructor puts the default actions back.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QWidget *mainWindow, QObject *parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // False when the socket pair could not be made: the signals keep their former actions.
    bool isActive() const { return m_notifier != nullptr; }
    // A signal has been received and the program is closing because of it.
    static bool closingBySignal();

private:
    void reinstall();
    void received();
    void step();
    void startCutShort();
    void stopCutShort();

    QPointer<QWidget> m_window;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_retry = nullptr;
    int m_signal = 0; // the first signal received; 0 before
    std::thread m_cutShort;
    std::mutex m_cutShortMutex;
    std::condition_variable m_cutShortWake;
    bool m_cutShortCancelled = false;
};

} // namespace app
