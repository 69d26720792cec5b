#pragma once

// A private server of a suite's own, in a temporary folder, driven through fbserver.sh as the
// cases need it: start, stop, restart, pause (the server stops answering) and resume. A case
// that ends early with the server paused leaves it paused; backToRunning() in cleanup() resumes
// it, so the next case and the suite's end do not wait on a server that cannot answer.

#include "TestSupport.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class ServerControl {
public:
    bool valid() const { return m_dir.isValid(); }
    QString dir() const { return m_dir.path(); }

    // True when the script ran the command and succeeded; its output in *output.
    bool run(const QString &command, QString *output = nullptr)
    {
        m_paused = command == QLatin1String("pause");
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"), {sourceDir() + QStringLiteral("/tests/support/fbserver.sh"), command, dir()});
        const bool done = p.waitForFinished(120000);
        if (output)
            *output = QString::fromLocal8Bit(p.readAll());
        return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    void backToRunning()
    {
        if (m_paused)
            run(QStringLiteral("resume"));
    }

private:
    QTemporaryDir m_dir;
    bool m_paused = false;
};

} // namespace testsupport
