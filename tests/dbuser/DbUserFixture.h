#pragma once

#include "AdminFixture.h"
#include "FbServer.h"
#include "common/frame/SharedState.h"
#include "dbadmin/dbuser/ChangePass.h"
#include "dbadmin/dbuser/Pass.h"
#include "fb/Database.h"
#include "fb/Errors.h"

#include <QDir>
#include <QTimer>

#include <sys/stat.h>

namespace dbusertest {

// The module INI file of the test: section [Server] naming the given server.
inline void pointIniAt(const QString &folder, const QString &server)
{
    moduleState.IniFileName = QDir(folder).filePath(QStringLiteral("velt-dbadmin.INI"));
    QFile f(moduleState.IniFileName);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("[Server]\nName=%1\n").arg(server).toUtf8());
}

// The account settings file of XDG_CONFIG_HOME with the given DefaultSysdbaPassword; an empty
// content removes the file.
inline void writeAccountFile(const QByteArray &content, mode_t mode = 0600)
{
    const QString path = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/velt/dbaccount.ini");
    QFile::remove(path);
    if (content.isEmpty())
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Whether user logs in to the server with password; other failures pass on.
inline bool logsIn(const testsupport::FbServer &server, const QString &file, const QString &user,
                   const QString &password)
{
    auto db = server.database(file, user, password);
    try {
        db->connect();
        db->disconnect();
        return true;
    } catch (const fb::ServerError &e) {
        if (!e.hasCode(fb::codes::login) && !e.hasCode(fb::codes::login_error))
            throw;
        return false;
    }
}

// Whether user may create a database on the server; the new file is dropped again.
inline bool canCreateDatabase(const testsupport::FbServer &server, const QString &user, const QString &password)
{
    const QString file = QStringLiteral("created_by_%1.fdb").arg(user);
    QFile::remove(QDir(server.databaseDir()).filePath(file));
    auto db = server.database(file, user, password);
    try {
        db->create();
    } catch (const fb::ServerError &) {
        return false;
    }
    db->drop();
    return true;
}

// Message boxes only, in the order they came.
inline QList<testsupport::SeenDialog> boxes(const testsupport::DialogDriver &driver)
{
    QList<testsupport::SeenDialog> out;
    for (const testsupport::SeenDialog &d : driver.seen())
        if (d.className == QLatin1String("QMessageBox"))
            out << d;
    return out;
}

} // namespace dbusertest
