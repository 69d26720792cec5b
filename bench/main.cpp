// velt-bench [--size tiny|full] [--only <name>] [--dir <folder>]
//
// Builds synthetic bases with the generator and times our Firebird layer against a bare
// loop on the client's object API, both in the same run. "tiny" only keeps the program
// working (seconds); its figures mean nothing. The bases live in a temporary folder that
// is removed at the end, or in --dir, where they are kept.

#include "Benches.h"

#include "common/DbAccount.h"
#include "fb/Errors.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <exception>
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
    const QCommandLineOption sizeOpt(QStringLiteral("size"), QStringLiteral("tiny or full (default full)."),
                                     QStringLiteral("size"), QStringLiteral("full"));
    const QCommandLineOption onlyOpt(QStringLiteral("only"),
                                     QStringLiteral("Run one step only: %1.").arg(names.join(QStringLiteral(", "))),
                                     QStringLiteral("name"));
    const QCommandLineOption dirOpt(QStringLiteral("dir"),
                                    QStringLiteral("Folder for the bases, kept after the run (must hold none)."),
                                    QStringLiteral("folder"));
    cli.addOption(sizeOpt);
    cli.addOption(onlyOpt);
    cli.addOption(dirOpt);
    cli.process(app);

    bool ok = false;
    Workspace ws;
    ws.sizes = sizesFor(cli.value(sizeOpt), &ok);
    if (!ok) {
        print(QStringLiteral("velt-bench: unknown size \"%1\" (tiny or full)").arg(cli.value(sizeOpt)));
        return 2;
    }
    const QString only = cli.value(onlyOpt);
    if (!only.isEmpty() && !names.contains(only)) {
        print(QStringLiteral("velt-bench: unknown step \"%1\" (%2)").arg(only, names.join(QStringLiteral(", "))));
        return 2;
    }

    std::unique_ptr<QTemporaryDir> temp;
    if (cli.isSet(dirOpt)) {
        ws.dir = QFileInfo(cli.value(dirOpt)).absoluteFilePath();
        if (!QDir().mkpath(ws.dir)) {
            print(QStringLiteral("velt-bench: cannot create %1").arg(ws.dir));
            return 2;
        }
    } else {
        temp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velt-bench-XXXXXX"));
        if (!temp->isValid()) {
            print(QStringLiteral("velt-bench: cannot create a temporary folder"));
            return 2;
        }
        ws.dir = temp->path();
    }
    if (!prepareWorkspace(ws, QStringLiteral("velt-bench")))
        return 2;

    Settings settings;
    settings.runs = ws.sizes.runs;
    print(QStringLiteral("velt-bench: size %1, %2 timed runs per side (twice as many for pictures) after a warm-up, bases in %3%4")
              .arg(ws.sizes.name)
              .arg(settings.runs)
              .arg(ws.dir)
              .arg(ws.sizes.name == QLatin1String("tiny") ? QStringLiteral(" (tiny: figures mean nothing)")
                                                          : QString()));

    bool same = true;
    try {
        generate(ws);
        for (const BenchEntry &b : benches()) {
            if (only.isEmpty() || only == QLatin1String(b.name))
                same = b.run(ws, settings) && same;
        }
    } catch (const fb::Error &e) {
        print(QStringLiteral("velt-bench: %1").arg(e.message()));
        return 1;
    } catch (const std::exception &e) {
        print(QStringLiteral("velt-bench: %1").arg(QString::fromLocal8Bit(e.what())));
        return 1;
    }
    if (cli.isSet(dirOpt))
        print(QStringLiteral("bases kept in %1").arg(ws.dir));
    return same ? 0 : 1;
}
