// velt-bench [--size tiny|mid|full] [--only <name>] [--dir <folder>]
//
// Builds synthetic bases with the generator and times our Firebird layer against a bare
// loop on the client's object API, both in the same run. "tiny" only keeps the program
// working (seconds); its figures mean nothing. The bases live in a temporary folder (under
// /dev/shm when there is one) that is removed at the end, or in --dir, where they are kept.

#include "Benches.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

using namespace bench;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Benchmarks of the Firebird layer against the bare client API."));
    cli.addHelpOption();
    QStringList names{QStringLiteral("generate")};
    for (const BenchEntry &b : benches())
        names << QString::fromLatin1(b.name);
    const QCommandLineOption sizeOpt = sizeOption();
    const QCommandLineOption onlyOpt(QStringLiteral("only"),
                                     QStringLiteral("Run one step only: %1.").arg(names.join(QStringLiteral(", "))),
                                     QStringLiteral("name"));
    const QCommandLineOption dirOpt = dirOption();
    cli.addOption(sizeOpt);
    cli.addOption(onlyOpt);
    cli.addOption(dirOpt);
    cli.process(app);

    const QString only = cli.value(onlyOpt);
    if (!only.isEmpty() && !names.contains(only)) {
        print(QStringLiteral("velt-bench: unknown step \"%1\" (%2)").arg(only, names.join(QStringLiteral(", "))));
        return 2;
    }

    Workspace ws;
    std::unique_ptr<QTemporaryDir> temp;
    // In memory when the machine has it: without forced writes the system writes the runs' pages
    // back to a disk later, in the middle of whichever side runs next, and the figures then follow
    // the disk rather than the client (--dir puts the bases on a disk on purpose).
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    if (!openWorkspace(ws, QStringLiteral("velt-bench"), cli.value(sizeOpt), cli.value(dirOpt),
                       shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath(), &temp))
        return 2;

    Settings settings;
    settings.runs = ws.sizes.runs;
    print(
        QStringLiteral(
            "velt-bench: size %1, %2 timed runs per side (twice as many for pictures) after a warm-up, bases in %3%4")
            .arg(ws.sizes.name)
            .arg(settings.runs)
            .arg(ws.dir)
            .arg(ws.sizes.name == QLatin1String("tiny") ? QStringLiteral(" (tiny: figures mean nothing)") : QString()));

    return runWorkspace(ws, QStringLiteral("velt-bench"), cli.isSet(dirOpt), [&] {
        generate(ws);
        bool same = true;
        for (const BenchEntry &b : benches()) {
            if (only.isEmpty() || only == QLatin1String(b.name))
                same = b.run(ws, settings) && same;
        }
        return same;
    });
}
