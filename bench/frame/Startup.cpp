#include "Startup.h"

#include "Harness.h"
#include "Workspace.h"

#include <QFile>
#include <QProcess>

#include <chrono>
#include <vector>

namespace benchframe {

using bench::print;

namespace {

constexpr int kTimeoutMs = 30000;

qint64 steadyNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool copyProgram(const QString &from, const QString &to)
{
    // QFile::copy keeps the permissions, so the copy stays executable; it never overwrites,
    // and the minimal program is copied once per module measured.
    QFile::remove(to);
    return QFile::copy(from, to);
}

struct Program {
    QString label;
    QString exe;                // the copy in the workspace
    QString window;             // objectName of the window that counts as shown
    std::vector<double> exitMs; // spawn to the end of the process, per timed run
    QStringList arguments;
};

// One start: spawn to the watch plugin's "shown" stamp. The program then closes its window and
// ends; its exit code must be 0.
qint64 startOnce(const Workspace &ws, Program &program, bool counted)
{
    // In a shared namespace a running module would refuse the start (or be disturbed by it).
    const QStringList running = runningModules();
    if (!running.isEmpty()) {
        print(QStringLiteral("  a velt module runs here (%1): stop it first").arg(running.join(QStringLiteral(", "))));
        return -1;
    }

    QProcessEnvironment env = ws.childEnvironment();
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(VELT_BENCH_PLUGIN_DIR));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("veltbenchshown"));
    env.insert(QStringLiteral("VELT_BENCH_WINDOW"), program.window);

    QProcess p;
    p.setProgram(program.exe);
    p.setArguments(program.arguments);
    p.setWorkingDirectory(ws.binDir());
    p.setProcessEnvironment(env);
    p.setStandardErrorFile(ws.path(QStringLiteral("stderr.log")), QIODevice::Append);

    const qint64 t0 = steadyNanos();
    p.start();
    if (!p.waitForStarted(kTimeoutMs)) {
        print(QStringLiteral("  %1 did not start: %2").arg(program.label, p.errorString()));
        return -1;
    }
    QByteArray out;
    qint64 shown = -1;
    QString failure;
    while (shown < 0 && failure.isEmpty()) {
        const bool more = p.waitForReadyRead(kTimeoutMs);
        out += p.readAllStandardOutput();
        for (const QByteArray &line : out.split('\n')) {
            if (line.startsWith("shown "))
                shown = line.mid(6).trimmed().toLongLong();
            else if (line.startsWith("dialog "))
                failure = QString::fromUtf8(line);
        }
        if (!more && shown < 0 && failure.isEmpty())
            failure = p.state() == QProcess::NotRunning
                          ? QStringLiteral("ended before its window was shown")
                          : QStringLiteral("no window within %1 s").arg(kTimeoutMs / 1000);
    }
    if (!p.waitForFinished(kTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        if (failure.isEmpty())
            failure = QStringLiteral("did not end after its window was closed");
    }
    const qint64 t2 = steadyNanos();
    if (failure.isEmpty() && (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0))
        failure = QStringLiteral("ended with exit code %1").arg(p.exitCode());
    if (!failure.isEmpty()) {
        print(QStringLiteral("  %1: %2 (its errors: %3)")
                  .arg(program.label, failure, ws.path(QStringLiteral("stderr.log"))));
        return -1;
    }
    if (counted)
        program.exitMs.push_back((t2 - t0) / 1e6);
    return shown - t0;
}

} // namespace

TimeResult benchStartup(const Workspace &ws, const Settings &settings, const QString &module)
{
    const QString name = QStringLiteral("velt-") + module;
    Program ours{name, ws.binDir() + QLatin1Char('/') + name, QStringLiteral("fmMain"), {}, {}};
    Program twin{QStringLiteral("bare Qt twin"),
                 ws.binDir() + QStringLiteral("/velt-bench-frame-twin"),
                 QStringLiteral("fmMain"),
                 {},
                 {module}};
    Program minimal{QStringLiteral("minimal program"),
                    ws.binDir() + QStringLiteral("/velt-bench-frame-minimal"),
                    QStringLiteral("window"),
                    {},
                    {}};
    const QString exe = module == QLatin1String("testing")    ? settings.testingExe
                        : module == QLatin1String("learning") ? settings.learningExe
                                                              : settings.contentExe;
    if (!copyProgram(exe, ours.exe) || !copyProgram(QStringLiteral(VELT_TWIN_EXE), twin.exe)
        || !copyProgram(QStringLiteral(VELT_MINIMAL_EXE), minimal.exe)) {
        print(QStringLiteral("start-up: cannot copy the programs into %1").arg(ws.binDir()));
        return {};
    }
    // The module INI file next to the program, as an installation has it. Start-up reads it and
    // connects nothing.
    QFile ini(ours.exe + QStringLiteral(".INI"));
    if (!ini.open(QIODevice::WriteOnly)) {
        print(QStringLiteral("start-up: cannot write %1").arg(ini.fileName()));
        return {};
    }
    ini.write("[DB_BTZ]\nName=" + ws.btzBase().toUtf8()
              + "\n[DB_Pers]\nName=\n[DB_Prot]\nName=\n[Library]\nKatalog=\n");
    ini.close();

    // The first call of each side is the warm-up: its exit time is not kept.
    int warm = 0;
    TimeComparison c;
    c.name = module == QLatin1String("content") ? QStringLiteral("start-up") : QStringLiteral("start-up ") + module;
    c.unit = QStringLiteral("spawn to the main window shown (offscreen), whole processes");
    c.ours = name + QStringLiteral(" (fmMain)");
    c.baseline = QStringLiteral("its bare Qt twin (the same splash, window and menus, none of our code)");
    c.otherLabel = QStringLiteral("an empty window");
    c.runs = settings.startRuns;
    c.goal = 1.1;
    c.measured = [&] { return startOnce(ws, ours, warm++ >= 3); };
    c.bare = [&] { return startOnce(ws, twin, warm++ >= 3); };
    c.other = [&] { return startOnce(ws, minimal, warm++ >= 3); };
    const TimeResult r = compareTimes(c);
    if (r.ok)
        print(QStringLiteral("  to the end of the process (window closed by the watch): ours median %1  twin median %2"
                             "  empty window median %3")
                  .arg(ms(median(ours.exitMs)), ms(median(twin.exitMs)), ms(median(minimal.exitMs))));
    return r;
}

} // namespace benchframe
