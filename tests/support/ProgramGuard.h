#pragma once

// Start-up guard runs of a program with real processes holding the module ids: the helper
// velt-guard-holder, and the program itself, run as a user runs it. The dialog-driver plugin
// answers the warning and, where the program starts, closes its main window. Each test program
// sets VELT_GUARD_SCOPE first, so its names stay apart from any other run's.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace testsupport {

struct GuardRun {
    int exitCode = -1;
    bool finished = false;
    QList<QJsonObject> dialogs;
    QList<QJsonObject> windows; // main windows the plugin closed
};

class ProgramGuard {
public:
    ProgramGuard(const QString &holderExe, const QString &pluginDir) : m_holderExe(holderExe), m_pluginDir(pluginDir)
    {
        qputenv("VELT_GUARD_SCOPE", QByteArray::number(QCoreApplication::applicationPid()));
    }
    ~ProgramGuard() { releaseHolders(); }

    bool isValid() const { return m_dir.isValid(); }

    // A holder process of the ids, released with the others; null when it did not come up.
    QProcess *hold(const QStringList &ids)
    {
        auto p = std::make_unique<QProcess>();
        p->start(m_holderExe, ids);
        if (!p->waitForStarted(10000))
            return nullptr;
        QDeadlineTimer deadline(10000);
        while (!p->canReadLine() && !deadline.hasExpired())
            p->waitForReadyRead(100);
        if (p->readLine().trimmed() != "ready")
            return nullptr;
        m_holders.push_back(std::move(p));
        return m_holders.back().get();
    }

    void releaseHolders()
    {
        for (auto &p : m_holders) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->write("quit\n");
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(5000);
        }
        m_holders.clear();
    }

    // Runs the program to its end.
    GuardRun run(const QString &exe)
    {
        const QString log = m_dir.filePath(QStringLiteral("run%1.log").arg(++m_runs));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), m_pluginDir);
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("veltdialogdriver"));
        env.insert(QStringLiteral("VELT_DIALOG_LOG"), log);
        env.insert(QStringLiteral("VELT_DIALOG_CLOSE_MAIN"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(exe, QStringList());
        GuardRun r;
        r.finished = program.waitForFinished(30000) && program.exitStatus() == QProcess::NormalExit;
        r.exitCode = program.exitCode();
        QFile f(log);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n'))
                if (!line.trimmed().isEmpty()) {
                    const QJsonObject o = QJsonDocument::fromJson(line).object();
                    (o.contains(QStringLiteral("mainWindow")) ? r.windows : r.dialogs) << o;
                }
        return r;
    }

private:
    QTemporaryDir m_dir;
    QString m_holderExe;
    QString m_pluginDir;
    std::vector<std::unique_ptr<QProcess>> m_holders;
    int m_runs = 0;
};

// A refused start: one warning under "Предупреждение" with OK only, no window, exit code 1.
// An empty refusal: the program started, showed no message and opened its main window titled title.
inline void verifyGuardRun(const GuardRun &r, const QString &refusal, const QString &title)
{
    QVERIFY(r.finished);
    if (refusal.isEmpty()) {
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.dialogs.size(), 0);
        QCOMPARE(r.windows.size(), 1);
        QCOMPARE(r.windows.first().value("mainWindow").toString(), title);
        return;
    }
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.windows.size(), 0);
    QCOMPARE(r.dialogs.size(), 1);
    QCOMPARE(r.dialogs.first().value("caption").toString(), QStringLiteral("Предупреждение"));
    QCOMPARE(r.dialogs.first().value("text").toString(), refusal);
    QCOMPARE(r.dialogs.first().value("icon").toInt(), int(QMessageBox::Warning));
    QCOMPARE(r.dialogs.first().value("buttons").toArray(), QJsonArray{QStringLiteral("Ok")});
}

} // namespace testsupport
