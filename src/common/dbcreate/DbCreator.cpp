/*
 * Creates a base file and fills it from a schema script built into the program as a Qt resource.
 * createBase() collects the script and type name first, creates the file, runs the script,
 * commits, then adds the Sys rows and commits again. Once the file exists, an exception from a
 * later step goes through discard(), which tries to remove the half-made base before the error is
 * passed on.
 */
#include "common/dbcreate/DbCreator.h"

#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"

#include <QFile>
#include <QtGlobal>

namespace {

const char *const kInsertSys = "insert into Sys (Param, Content, Script) values (:Param, :Content, :Script)";

QString resourceName(DbKind kind)
{
    switch (kind) {
    case DbKind::BTZ: return QStringLiteral(":/db/btz.sql");
    case DbKind::Person: return QStringLiteral(":/db/person.sql");
    case DbKind::Prot: return QStringLiteral(":/db/prot.sql");
    }
    // Reached when an integer outside the enum was cast to DbKind.
    throw fb::ClientError(QStringLiteral("Неизвестный вид базы данных: %1").arg(static_cast<int>(kind)));
}

// Removes a base that was created but not finished. Failures here are not reported: the
// error that got us here is the one the caller must see.
void discard(fb::Database &db, const QString &connectionString)
{
    bool dropped = false;
    if (db.isConnected()) {
        try {
            // Dropping needs a live connection and removes the base through the engine.
            db.drop();
            dropped = true;
        } catch (const fb::Error &) {
        }
    }
    if (dropped)
        return;
    try {
        db.disconnect();
    } catch (const fb::Error &) {
    }
    // Fallback when the drop was impossible or failed. A string with a server part names a file on
    // another machine, so only a local path is deleted.
    if (fb::isLocalPath(connectionString))
        QFile::remove(connectionString);
}

} // namespace

QString baseVersion()
{
    return QStringLiteral("3.0.1.3");
}

QString baseTypeName(DbKind kind)
{
    switch (kind) {
    case DbKind::BTZ: return QStringLiteral("BTZ");
    case DbKind::Person: return QStringLiteral("Person");
    case DbKind::Prot: return QStringLiteral("Prot");
    }
    throw fb::ClientError(QStringLiteral("Неизвестный вид базы данных: %1").arg(static_cast<int>(kind)));
}

QString schemaScript(DbKind kind)
{
    QFile file(resourceName(kind));
    if (!file.open(QIODevice::ReadOnly))
        throw fb::ClientError(QStringLiteral("Не найден сценарий схемы %1").arg(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

void createBase(DbKind kind, const QString &connectionString, const QString &user, const QString &password,
                int curLevel)
{
    // Both are fetched before the create, so a missing resource or unknown kind fails with no file
    // made.
    const QString script = schemaScript(kind);
    const QString typeName = baseTypeName(kind);

    fb::Database db;
    db.setConnectionString(connectionString);
    db.setUser(user);
    db.setPassword(password);
    db.setCharset(QStringLiteral("WIN1251"));
    db.create(8192, QStringLiteral("WIN1251")); // a failure here leaves no file of ours

    try {
        fb::Transaction tr(&db);
        tr.setEndAction(fb::Transaction::EndAction::Rollback);
        fb::ScriptRunner(&db, &tr).run(script);
        // The script may have ended the transaction itself. The schema has to be committed before
        // the inserts: Firebird makes a new table usable only after that.
        if (tr.isActive())
            tr.commit();
        {
            fb::Query q(&tr, QString::fromLatin1(kInsertSys));
            // One query serves all rows; setting all three parameters each time keeps a value from
            // the previous row from slipping in.
            auto put = [&q](const QString &param, const QString &content, const QVariant &text) {
                q.setParam(QStringLiteral("Param"), param);
                q.setParam(QStringLiteral("Content"), content);
                q.setParam(QStringLiteral("Script"), text);
                q.execute();
            };
            put(QStringLiteral("VersionDB"), baseVersion(), script);
            put(QStringLiteral("DBType"), typeName, QVariant());
            if (kind == DbKind::BTZ)
                put(QStringLiteral("CurLevel"), QString::number(curLevel), QVariant());
        }
        tr.commit();
        db.disconnect();
    } catch (...) {
        // Unwinding has already destroyed tr, so the base is dropped without that transaction in
        // the way. discard() swallows fb errors, and the bare throw passes on the original
        // exception.
        discard(db, connectionString);
        throw;
    }
}
