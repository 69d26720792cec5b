/*
 * Prepares a benchmark process and the bases it works on. The engine's private lock folder and the
 * environment come first, because the Qt platform is read when the application object is built and
 * the lock folder when the engine starts; the command line is parsed once the application exists.
 * Bases are then created in a temporary folder owned by FreshBase, or at a given path, and opened
 * through one shared connect routine. At exit the engine is stopped and the lock folder removed.
 */
#include "BenchMain.h"

#include "Bare.h"

#include "common/dbcreate/DbCreator.h"
#include "fb/Database.h"
#include "fb/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <ibase.h>

namespace {

// Set by useEmbeddedEngine and read at exit. It is constructed before main, so a handler
// registered from main runs before its destructor.
QString lockDir;

void stopEngine()
{
    // The engine goes down first, while its lock files are still in place.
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
    // mkdtemp replaces the X characters in pattern itself, so from here on pattern holds the real
    // folder name.
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "no temporary folder for the Firebird lock files\n");
        return false;
    }
    lockDir = QFile::decodeName(pattern);
    qputenv("FIREBIRD_LOCK", pattern);
    std::atexit(stopEngine);
    return true;
}

// Options that are absent leave settings as the caller filled them. An option without its value,
// as the last word, falls through to the usage message, and a later --size replaces an earlier
// one.
bool parseSizeAndRuns(Settings &settings, bool *tiny, bool *mid, const char *usage, Growth *growth)
{
    *tiny = false;
    *mid = false;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--size") && i + 1 < args.size()) {
            const QString v = args.at(++i);
            *tiny = v == QLatin1String("tiny");
            *mid = v == QLatin1String("mid");
            const bool huge = growth && v == QLatin1String("huge");
            if (growth)
                growth->huge = huge;
            if (!*tiny && !*mid && !huge && v != QLatin1String("full")) {
                std::fprintf(stderr,
                             growth ? "--size takes tiny, mid, full or huge\n" : "--size takes tiny, mid or full\n");
                return false;
            }
        } else if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size()) {
            // Text that is no number reads as 0, so "--runs 0" and "--runs abc" both give 1 run.
            settings.runs = qMax(1, args.at(++i).toInt());
        } else if (growth && args.at(i) == QLatin1String("--base") && i + 1 < args.size()) {
            growth->base = args.at(++i);
        } else if (growth && args.at(i) == QLatin1String("--dump") && i + 1 < args.size()) {
            growth->dump = args.at(++i);
        } else if (growth && args.at(i) == QLatin1String("--screen") && i + 1 < args.size()) {
            growth->screen = args.at(++i);
        } else {
            std::fprintf(stderr, "usage: %s\n", usage);
            return false;
        }
    }
    return true;
}

namespace {

// The folder is checked before the first base goes in.
const QTemporaryDir &checked(const QTemporaryDir &dir)
{
    if (!dir.isValid())
        throw fb::ClientError(QStringLiteral("no temporary folder for the base"));
    return dir;
}

} // namespace

// Members are built in declaration order, so m_dir and account are ready when path is worked out
// and add runs.
FreshBase::FreshBase(DbKind kind, const QString &fileName, int level, Writes writes)
    : path(checked(m_dir).filePath(fileName))
{
    add(kind, fileName, level, writes);
}

QString createBaseFile(const QString &path, DbKind kind, int level, const DbAccount &account, Writes writes)
{
    createBase(kind, path, account.userName(), account.password(), level);
    if (writes == Writes::Unforced)
        bare::setForcedWritesOff(path, account.userName());
    return path;
}

void connectAs(fb::Database *db, const QString &path, const DbAccount &account)
{
    db->setConnectionString(path);
    db->setUser(account.userName());
    db->setPassword(account.password());
    db->connect();
}

QString FreshBase::add(DbKind kind, const QString &fileName, int level, Writes writes) const
{
    return createBaseFile(m_dir.filePath(fileName), kind, level, account, writes);
}

void FreshBase::connect(fb::Database *db, const QString &at) const
{
    connectAs(db, at.isEmpty() ? path : at, account);
}

// Every occurrence gets a marker of its own: "a = :X or b = :X" becomes "a = ? or b = ?", and the
// value has to be set at both positions.
QByteArray positional(const QString &sql)
{
    QString out = sql;
    out.replace(QRegularExpression(QStringLiteral(":[A-Za-z_][A-Za-z0-9_]*")), QStringLiteral("?"));
    return out.toUtf8();
}

int failed(const std::exception &e)
{
    std::fprintf(stderr, "%s\n", fb::userMessage(e).toLocal8Bit().constData());
    return 1;
}

} // namespace bench
