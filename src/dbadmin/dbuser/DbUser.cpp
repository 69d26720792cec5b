#include "dbadmin/dbuser/DbUser.h"

#include "app/Application.h"
#include "app/IniFile.h"
#include "app/MessageBox.h"
#include "common/account/DbAccount.h"
#include "common/frame/FormKit.h"
#include "common/frame/SharedState.h"
#include "dbadmin/Main.h"
#include "dbadmin/dbuser/ChangePass.h"
#include "dbadmin/dbuser/Pass.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/ScriptRunner.h"
#include "fb/Services.h"
#include "fb/Transaction.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>

namespace dbuser {

namespace {

const QString Sysdba = QStringLiteral("SYSDBA");

void information(const QString &text)
{
    app::messageBox(text, AttentionCaption, QMessageBox::Information);
}

// On a connection of its own, closed right after, so the bases of the program keep the
// system's account.
void grantCreateDatabase(const QString &connectionString, const QString &adminPassword, const QString &user)
{
    fb::Database db;
    db.setConnectionString(connectionString);
    db.setUser(Sysdba);
    db.setPassword(adminPassword);
    db.setCharset(QString());
    db.connect();
    fb::Transaction tr(&db);
    tr.setEndAction(fb::Transaction::EndAction::Rollback);
    tr.start();
    // The name is a checked plain identifier; quoted upper-case it names the same user as the
    // server's unquoted form.
    fb::ScriptRunner(&db, &tr).run(QStringLiteral("grant create database to user \"") + user.toUpper()
                                   + QStringLiteral("\";"));
    if (tr.isActive())
        tr.commit();
    db.disconnect();
}

// The grant on a base the user picks, after the test-task base could not take it.
void grantOnChosenFile(TfmMain *main, const QString &btzName, const QString &server, const QString &adminPassword,
                       const QString &user)
{
    const QString btzPath = fb::pathOf(btzName);
    QFileDialog dlgOpen(main);
    dlgOpen.setObjectName(QStringLiteral("dlgOpen"));
    dlgOpen.setOption(QFileDialog::DontUseNativeDialog);
    dlgOpen.setAcceptMode(QFileDialog::AcceptOpen);
    dlgOpen.setFileMode(QFileDialog::ExistingFile);
    dlgOpen.setDefaultSuffix(QStringLiteral("fdb"));
    dlgOpen.setNameFilter(QStringLiteral("Файлы БД (*.fdb *.FDB)"));
    dlgOpen.setWindowTitle(QStringLiteral("Выберите любую базу данных для настройки прав пользователя ВЕЛТ"));
    dlgOpen.setDirectory(QFileInfo(btzPath).absolutePath());
    if (dlgOpen.exec() != QDialog::Accepted || dlgOpen.selectedFiles().isEmpty())
        return;
    const QString file = dlgOpen.selectedFiles().first();
    if (!QFileInfo(file).isFile())
        return;
    try {
        grantCreateDatabase(throughServer(file, server), adminPassword, user);
    } catch (const fb::Error &) {
        app::messageBox(QStringLiteral("Права пользователю ВЕЛТ добавить не удалось.\nПридется повторить"),
                        QStringLiteral("Ошибка"), QMessageBox::Critical);
        return;
    }
    information(QStringLiteral("Права пользователю ВЕЛТ успешно выданы."));
}

// The default password is public: it goes to a server only when the administrator, told so,
// answers yes. The password itself is never shown.
bool defaultPasswordAccepted(const DbAccount &account, const QString &server)
{
    QString text = QStringLiteral("Пользователю VELT на сервере %1 будет установлен общеизвестный пароль по "
                                  "умолчанию: любой, кто его знает, сможет подключиться к базам данных.\n"
                                  "Свой пароль задаётся в файле %2 (права 600) или в переменной окружения "
                                  "VELT_DB_PASSWORD.")
                       .arg(server, DbAccount::settingsFilePath());
    if (!account.fileError().isEmpty())
        text += QLatin1Char('\n') + account.fileError() + QLatin1Char('.');
    text += QStringLiteral("\nУстановить пароль по умолчанию?");
    // Enter keeps the server as it is.
    return app::messageBox(text, QStringLiteral("Внимание!"), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::No)
           == app::mrYes;
}

} // namespace

QString serverName()
{
    app::IniFile ini(moduleState.IniFileName);
    ini.load(); // unreadable reads as empty
    const QString name = ini.value(QStringLiteral("Server"), QStringLiteral("Name")).trimmed();
    return name.isEmpty() ? QStringLiteral("localhost") : name;
}

bool isPlainIdentifier(const QString &name)
{
    if (name.isEmpty() || name.size() > 31)
        return false;
    auto letter = [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    };
    if (!letter(name.at(0)))
        return false;
    for (QChar c : name)
        if (!letter(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('_')
            && c != QLatin1Char('$'))
            return false;
    return true;
}

QString throughServer(const QString &connectionString, const QString &server)
{
    return fb::isLocalPath(connectionString) ? server + QLatin1Char(':') + connectionString : connectionString;
}

void createUser(TfmMain *main, fb::Database *btz)
{
    if (!fmPass)
        fmPass = new TfmPass(main);
    // The typed password goes with the prompt when the command ends, however it ends.
    const auto freePass = qScopeGuard([] { delete fmPass; });
    fmPass->PassAccepted = false;
    fmPass->exec();
    if (!fmPass->PassAccepted)
        return;
    const QString adminPassword = fmPass->password();

    const DbAccount account = DbAccount::load();
    const QString user = account.userName();
    if (!isPlainIdentifier(user)) {
        app::messageBox(QStringLiteral("Недопустимое имя пользователя базы данных: ") + user, QStringLiteral("Ошибка"),
                        QMessageBox::Critical);
        return;
    }

    const QString server = serverName();
    if (account.password() == DbAccount::defaultPassword() && !defaultPasswordAccepted(account, server))
        return;
    {
        fb::Services ssCrtVELT;
        ssCrtVELT.setServerName(server);
        ssCrtVELT.setUser(Sysdba);
        ssCrtVELT.setPassword(adminPassword);
        ssCrtVELT.setRole(QStringLiteral("RDB$ADMIN"));
        try {
            ssCrtVELT.attach();
            const std::optional<fb::UserEntry> found = ssCrtVELT.displayUser(user);
            ssCrtVELT.detach();
            // The server compares unquoted names without regard to case.
            const bool exists = found && found->userName.compare(user, Qt::CaseInsensitive) == 0;
            ssCrtVELT.attach();
            if (exists)
                ssCrtVELT.modifyUserPassword(user, account.password());
            else
                ssCrtVELT.addUser(user, account.password(), 0, 0, false);
            ssCrtVELT.detach();
        } catch (...) {
            // Nothing was changed on the server; the window stays open.
            app::showCurrentException();
            return;
        }
    }
    information(QStringLiteral("Создан пользователь VELT."));

    const QString btzName = btz ? btz->connectionString() : QString();
    bool granted = false;
    try {
        // One file must not be open in this process's engine and on the server at once.
        if (btz)
            btz->disconnect();
        grantCreateDatabase(throughServer(btzName, server), adminPassword, user);
        granted = true;
    } catch (const fb::Error &) {
        // Offered on another file below.
    }
    if (granted)
        information(QStringLiteral("Права пользователю ВЕЛТ успешно выданы."));
    else
        grantOnChosenFile(main, btzName, server, adminPassword, user);

    // The command ends the program, whatever became of the grant.
    main->close();
}

void changeSysdbaPassword(TfmMain *main)
{
    if (!fmChangePass)
        fmChangePass = new TfmChangePass(serverName(), main);
    const auto freeForm = qScopeGuard([] { delete fmChangePass; });
    fmChangePass->exec();
}

} // namespace dbuser
