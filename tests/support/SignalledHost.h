#pragma once
// A program started as a child for a signal test: its own settings and temporary folders, no
// display, a guard scope of its own; it prints "ready" once it waits for the signal.
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/types.h>

namespace testsupport {

class SignalledHost {
public:
    // Starts exe with args; home holds its settings and temporary files. False when it did not
    // start or never said "ready" within a minute (output() tells what it said).
    bool start(const QString &exe, const QStringList &args, const QString &home, const QString &guardScope)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("TMPDIR"), home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VELT_GUARD_SCOPE"),
                   QStringLiteral("%1-%2").arg(guardScope).arg(QCoreApplication::applicationPid()));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(exe, args);
        if (!m_process.waitForStarted())
            return false;
        const QDeadlineTimer ready(60000);
        while (!m_out.contains("ready\n") && m_process.state() == QProcess::Running && !ready.hasExpired())
            if (m_process.waitForReadyRead(1000))
                m_out += m_process.readAllStandardOutput();
        return m_out.contains("ready\n");
    }

    // Sends sig and waits up to ms for the end; a child still running then is killed.
    bool signalAndWait(int sig, int ms)
    {
        if (::kill(pid_t(m_process.processId()), sig) != 0)
            return false;
        const bool ended = m_process.waitForFinished(ms);
        m_out += m_process.readAllStandardOutput();
        if (!ended) {
            m_process.kill();
            m_process.waitForFinished();
        }
        return ended;
    }

    const QProcess &process() const { return m_process; }
    const QByteArray &output() const { return m_out; }

    // What it printed, a trimmed line each, blank lines left out.
    QStringList lines() const
    {
        QStringList out;
        for (const QByteArray &line : m_out.split('\n'))
            if (!line.trimmed().isEmpty())
                out << QString::fromUtf8(line.trimmed());
        return out;
    }

private:
    QProcess m_process;
    QByteArray m_out;
};

} // namespace testsupport
