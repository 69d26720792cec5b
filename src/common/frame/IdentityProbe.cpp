#include "common/frame/IdentityProbe.h"

#include "app/MessageBox.h"
#include "app/WaitCursor.h"
#include "common/account/DbAccount.h"
#include "common/frame/FormKit.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/ObjectNames.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

namespace {

const QString RequiredVersion = QStringLiteral("3.0.1.3");
const QString SqlVersionDB = QStringLiteral("Select * from Sys where Param= 'VersionDB'");
const QString SqlDBType = QStringLiteral("Select * from Sys where Param= 'DBType'");
const QString SqlCurLevel = QStringLiteral("Select * from Sys where Param= 'CurLevel'");

// Content of the probe's one row; empty (and *found false) when there is no row.
QString readContent(fb::Query &q, const QString &sql, bool *found = nullptr)
{
    q.setSql(sql);
    q.execute();
    const bool row = q.next();
    if (found)
        *found = row;
    const QString content = row ? q.toString(QStringLiteral("Content")) : QString();
    q.close();
    return content;
}

void dropConnection(fb::Database *db)
{
    try {
        db->disconnect();
    } catch (const fb::Error &) {
        // The layer has let the connection go either way; the failure was reported already.
    }
}

// note: why the account file was not used, the message's last line; the server can only say
// that the login failed, not that the account it was given was not the one the user set.
void showConnectError(const fb::Error &e, const QString &note, const QString &host)
{
    auto show = [&note](const QString &text, const QString &caption, QMessageBox::Icon icon) {
        const bool onNewLine = note.isEmpty() || text.endsWith(QLatin1Char('\n'));
        app::messageBox(text + (onNewLine ? QString() : QStringLiteral("\n")) + note, caption, icon);
    };
    const auto *server = dynamic_cast<const fb::ServerError *>(&e);
    if (!server) {
        show(QStringLiteral("В результате попытки подключения к БД\n  получено сообщение об ошибке:\n") + e.message(),
             QStringLiteral("Ошибка клиента базы данных"), QMessageBox::Critical);
        return;
    }
    const intptr_t code = server->errorCode();
    const QString number = QString::number(qint64(code));
    switch (code) {
    case fb::codes::login:
        show(QStringLiteral("Не зарегистрирован пользователь \"VELT\" или неверный пароль.\n"
                            "Обратитесь к Администратору БД.\nКод ошибки: ")
                 + number,
             AttentionMarkCaption, QMessageBox::Information);
        break;
    case fb::codes::io_error:
    case fb::codes::bad_db_format:
        show(QStringLiteral("Ошибка подключения к файлу базы данных.\n"
                            "Возможно, выбранный файл не является базой данных ВЕЛТ.\nКод ошибки: ")
                 + number + QStringLiteral("\n"),
             AttentionMarkCaption, QMessageBox::Information);
        break;
    case fb::codes::no_priv:
        show(QStringLiteral("Ошибка подключения к файлу базы данных.\n"
                            "Не хватает прав для доступа к базе данных ВЕЛТ.\nКод ошибки: ")
                 + number,
             AttentionMarkCaption, QMessageBox::Information);
        break;
    default: {
        // The engine's own words only where no Russian ones say what happened.
        // A server stopping or starting names no host of its own.
        const QString said = fb::isServerNotAnswering(*server) && !server->hasCode(fb::codes::network_error)
                                 ? fb::serverNotAnsweringText(host)
                                 : fb::serverErrorText(*server, fb::ObjectNames::current());
        show(QStringLiteral("В результате попытки подключения к серверу\n  получено сообщение об ошибке:\n")
                 + (said.isEmpty() ? server->message() : said) + QStringLiteral("\nКод ошибки: ") + number,
             QStringLiteral("Ошибка сервера"), QMessageBox::Critical);
    }
    }
}

// Reads the rows and disconnects the base when one of them is wrong; false after a wrong row.
bool checkRows(fb::Database *db, fb::Query &q, DbKind kind, int *curLevel, IdentityTexts texts)
{
    QString word;
    QString expected;
    switch (kind) {
    case DbKind::BTZ:
        word = QStringLiteral("тестовых заданий ");
        expected = QStringLiteral("BTZ");
        break;
    case DbKind::Person:
        word = QStringLiteral("сотрудников ");
        expected = QStringLiteral("Person");
        break;
    case DbKind::Prot: word = QStringLiteral("протоколов "); expected = QStringLiteral("Prot");
    }

    const QString version = readContent(q, SqlVersionDB);
    if (version != RequiredVersion) {
        const QString named = texts == IdentityTexts::Plain ? QString() : word;
        app::messageBox(QStringLiteral("Версия базы данных ") + named + QStringLiteral("= ") + version
                            + QStringLiteral("\nТребуется база данных версии ") + RequiredVersion,
                        AttentionMarkCaption, QMessageBox::Information);
        dropConnection(db);
        return false;
    }

    const QString type = readContent(q, SqlDBType);
    if (type != expected) {
        const QString found = type == QLatin1String("BTZ")    ? QStringLiteral("тестовых заданий.")
                              : type == QLatin1String("Prot") ? QStringLiteral("протоколов.")
                                                              : QStringLiteral("сотрудников.");
        const QString required = texts == IdentityTexts::Plain ? word.trimmed() : word;
        app::messageBox(QStringLiteral("Попытка подключить БД ") + found + QStringLiteral("\nТребуется БД ") + required,
                        AttentionMarkCaption, QMessageBox::Information);
        dropConnection(db);
        return false;
    }

    if (kind == DbKind::BTZ && curLevel) {
        bool found = false;
        const QString content = readContent(q, SqlCurLevel, &found);
        int level = 0;
        if (found) {
            bool ok = false;
            level = content.toInt(&ok, 10);
            if (!ok) {
                // A base whose level cannot be read is not used: new rows would get a wrong level.
                app::messageBox(QStringLiteral("Уровень доступа базы данных ") + word + QStringLiteral("= ") + content
                                    + QStringLiteral("\nТребуется целое число"),
                                AttentionMarkCaption, QMessageBox::Information);
                dropConnection(db);
                return false;
            }
        }
        *curLevel = level;
    }
    return true;
}

} // namespace

namespace {

void connectWith(fb::Database *db, const DbAccount &account)
{
    if (db->isConnected())
        return;
    db->setUser(account.userName());
    db->setPassword(account.password());
    db->setCharset(QStringLiteral("WIN1251"));
    db->connect();
}

} // namespace

void connectPlainly(fb::Database *db)
{
    if (db->isConnected() && db->ping())
        return;
    connectWith(db, DbAccount::load());
}

bool connectIdentified(fb::Database *db, DbKind kind, int *curLevel, IdentityTexts texts)
{
    app::WaitCursor wait;
    if (!db)
        return false;
    db->disconnect();
    const DbAccount account = DbAccount::load();
    account.reportIgnoredFileOnce();
    try {
        connectWith(db, account);

        // Its own read-only transaction: the base's default one may hold someone's unwritten work.
        fb::Transaction tr(db);
        fb::TransactionOptions options;
        options.readOnly = true;
        tr.setOptions(options);
        tr.setEndAction(fb::Transaction::EndAction::Rollback);
        fb::Query q(&tr);
        // The Script column of VersionDB holds a whole schema: never fetched here.
        q.setDeferBlobs(true);
        if (!checkRows(db, q, kind, curLevel, texts))
            return false;
        tr.rollback();
    } catch (const fb::Error &e) {
        // Whatever failed, a base that has not passed its check is not kept.
        showConnectError(e, account.ignoredFileNote(), fb::serverHostOf(db->connectionString()));
        dropConnection(db);
        return false;
    }
    return db->isConnected();
}
