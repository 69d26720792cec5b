// velt-bench-frame [--size tiny|mid|full] [--only startup|connect|testing|learning] [--content <program>]
//
// The modules' frames against their baselines, side by side in one run:
//  - start-up: velt-content to its shown main window against its bare Qt twin (a program with
//    none of our code showing the same splash, window and menus), and for information against
//    an empty window, whole processes under the offscreen platform (goal: 1.1 times the twin);
//  - connect: TfmMain::ConnectDB on an embedded test-task base against a bare attach with one
//    select (goal: 1.2 times);
//  - testing: the same two figures for velt-testing and the testing program's ConnectDB(1);
//  - learning: the start-up figure for velt-learning.
// Everything runs in a private temporary folder (home, settings, engine locks), removed at the
// end. "tiny" only keeps the program working; its figures mean little.
#include "Connect.h"
#include "Harness.h"
#include "Startup.h"
#include "Workspace.h"

#include "app/Application.h"

#include <QCommandLineParser>

using namespace benchframe;
using bench::print;

namespace {

bool settingsFor(const QString &name, Settings *s)
{
    s->name = name;
    if (name == QLatin1String("tiny")) {
        s->startRuns = 3;
        s->connectRuns = 3;
        s->connectCycles = 5;
        return true;
    }
    // Start-up and connections hold no rows: mid only takes fewer runs than full.
    if (name == QLatin1String("mid")) {
        s->startRuns = 11;
        s->connectRuns = 7;
        s->connectCycles = 20;
        return true;
    }
    if (name == QLatin1String("full")) {
        s->startRuns = 21;
        s->connectRuns = 15;
        s->connectCycles = 20;
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // While the process still has one thread.
    QString isolation;
    if (!isolateModuleIds(&isolation)) {
        print(QStringLiteral("velt-bench-frame: cannot map the user into a namespace of its own"));
        return 2;
    }

    // Before the application object: it reads the platform and the folders from the environment.
    Workspace ws;
    QString error;
    if (!ws.create(&error)) {
        print(QStringLiteral("velt-bench-frame: %1").arg(error));
        return 2;
    }

    app::Application application(argc, argv);
    app::setTitle(QStringLiteral("velt-bench-frame"));
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("The content program's start-up and connection against baselines."));
    const QCommandLineOption helpOpt = cli.addHelpOption();
    const QCommandLineOption sizeOpt(QStringLiteral("size"), QStringLiteral("tiny, mid or full (default full)."),
                                     QStringLiteral("size"), QStringLiteral("full"));
    const QCommandLineOption onlyOpt(QStringLiteral("only"),
                                     QStringLiteral("Run one figure only: startup, connect, testing or learning."),
                                     QStringLiteral("name"));
    const QCommandLineOption contentOpt(
        QStringLiteral("content"),
        QStringLiteral("The content program to start (default: %1).").arg(QStringLiteral(VELT_CONTENT_EXE)),
        QStringLiteral("program"), QStringLiteral(VELT_CONTENT_EXE));
    cli.addOption(sizeOpt);
    cli.addOption(onlyOpt);
    cli.addOption(contentOpt);
    // Parsed here rather than by process(), which ends the program without removing the workspace.
    if (!cli.parse(application.arguments())) {
        print(QStringLiteral("velt-bench-frame: %1").arg(cli.errorText()));
        return 2;
    }
    if (cli.isSet(helpOpt)) {
        print(cli.helpText());
        return 0;
    }

    Settings settings;
    if (!settingsFor(cli.value(sizeOpt), &settings)) {
        print(QStringLiteral("velt-bench-frame: unknown size \"%1\" (tiny, mid or full)").arg(cli.value(sizeOpt)));
        return 2;
    }
    settings.contentExe = cli.value(contentOpt);
    settings.testingExe = QStringLiteral(VELT_TESTING_EXE);
    settings.learningExe = QStringLiteral(VELT_LEARNING_EXE);
    const QString only = cli.value(onlyOpt);
    if (!only.isEmpty() && only != QLatin1String("startup") && only != QLatin1String("connect")
        && only != QLatin1String("testing") && only != QLatin1String("learning")) {
        print(QStringLiteral("velt-bench-frame: unknown figure \"%1\" (startup, connect, testing or learning)")
                  .arg(only));
        return 2;
    }

    print(
        QStringLiteral("velt-bench-frame: size %1, %2 start-ups and %3 x %4 connections per side after a warm-up; "
                       "workspace %5; module ids: %6%7")
            .arg(settings.name)
            .arg(settings.startRuns)
            .arg(settings.connectRuns)
            .arg(settings.connectCycles)
            .arg(ws.dir())
            .arg(isolation.isEmpty() ? QStringLiteral("shared with the machine (checked before each start)")
                                     : isolation)
            .arg(settings.name == QLatin1String("tiny") ? QStringLiteral(" (tiny: figures mean little)") : QString()));

    if (settings.contentExe != QLatin1String(VELT_CONTENT_EXE))
        print(QStringLiteral("content program: %1").arg(settings.contentExe));

    bool ok = true;
    if (only.isEmpty() || only == QLatin1String("startup"))
        ok = benchStartup(ws, settings).ok && ok;
    if (only.isEmpty() || only == QLatin1String("connect"))
        ok = benchConnect(ws, settings).ok && ok;
    if (only.isEmpty() || only == QLatin1String("testing")) {
        ok = benchStartup(ws, settings, QStringLiteral("testing")).ok && ok;
        ok = benchConnectTesting(ws, settings).ok && ok;
    }
    if (only.isEmpty() || only == QLatin1String("learning"))
        ok = benchStartup(ws, settings, QStringLiteral("learning")).ok && ok;
    return ok ? 0 : 1;
}
