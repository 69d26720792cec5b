#include "BenchMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <ibase.h>

namespace {

QString lockDir;

void stopEngine()
{
    fb_shutdown(0, fb_shutrsn_exit_called);
    if (!lockDir.isEmpty())
        QDir(lockDir).removeRecursively();
}

} // namespace

namespace bench {

bool useEmbeddedEngine()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/velt-bench-fblock-XXXXXX"));
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "no temporary folder for the Firebird lock files\n");
        return false;
    }
    lockDir = QFile::decodeName(pattern);
    qputenv("FIREBIRD_LOCK", pattern);
    std::atexit(stopEngine);
    return true;
}

bool parseSizeAndRuns(Settings &settings, bool *tiny, const char *usage)
{
    *tiny = false;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--size") && i + 1 < args.size()) {
            const QString v = args.at(++i);
            if (v == QLatin1String("tiny")) {
                *tiny = true;
            } else if (v != QLatin1String("full")) {
                std::fprintf(stderr, "--size takes tiny or full\n");
                return false;
            }
        } else if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size()) {
            settings.runs = qMax(1, args.at(++i).toInt());
        } else {
            std::fprintf(stderr, "usage: %s\n", usage);
            return false;
        }
    }
    return true;
}

} // namespace bench
