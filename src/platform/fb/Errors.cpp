/*
 * Turns exceptions of the engine and the access layer into the Russian text and the box caption a
 * user sees. Small predicates sort a ServerError's codes into kinds, and formatters build
 * sentences from the arguments stored beside those codes. serverErrorText takes the first kind
 * that matches, so the order of its tests decides which code wins when a vector holds several.
 * userMessage adds fallbacks for unrecognised codes and for other exceptions. userCaption sorts
 * the same codes in an order of its own, so a new code may need a place in both.
 */
#include "fb/Errors.h"

#include "fb/ObjectNames.h"
#include "fb/SystemError.h"

#include <QHash>
#include <QRegularExpression>

#include <cerrno>
#include <new>

#include <initializer_list>
#include <utility>

namespace fb {

// toStdString gives UTF-8, so what() carries the same text as message() and reads back with
// fromUtf8.
Error::Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

ServerError::ServerError(const QString &message, intptr_t errorCode, int sqlCode, const QString &sqlState,
                         QVector<intptr_t> codes, QVector<StatusEntry> entries, int osError)
    : Error(message), m_errorCode(errorCode), m_sqlCode(sqlCode), m_sqlState(sqlState), m_codes(std::move(codes)),
      m_entries(std::move(entries)), m_osError(osError)
{
}

// Searches m_entries, while hasCode searches m_codes. An error built without entries is still
// recognised by its codes but yields no arguments, so the formatters must cope with an empty list.
QStringList ServerError::argsOf(intptr_t code) const
{
    for (const StatusEntry &entry : m_entries)
        if (entry.code == code)
            return entry.args;
    return QStringList();
}

namespace {

// The position of a code in the vector does not matter: one match anywhere is enough.
bool hasAny(const ServerError &e, std::initializer_list<intptr_t> any)
{
    for (intptr_t code : any)
        if (e.hasCode(code))
            return true;
    return false;
}

// Overlaps with notAnswering on network_error, so a caller with different words for the two must
// test notAnswering first.
bool lostConnection(const ServerError &e)
{
    // network_error: a connection made again while the server is still down.
    return hasAny(e, {codes::net_read_err, codes::net_write_err, codes::conn_lost, codes::att_shutdown, codes::shutdown,
                      codes::network_error});
}

bool isConflict(const ServerError &e)
{
    return hasAny(e, {codes::update_conflict, codes::lock_conflict, codes::concurrent_update, codes::lock_timeout});
}

// Looks for login alone, not login_error, which without login means a server that takes no logins.
bool isLogin(const ServerError &e)
{
    return e.hasCode(codes::login);
}

// A server that does not answer, or one stopping or starting: it takes no login then and says
// only that the login failed (login_error without the refused name or password).
bool notAnswering(const ServerError &e)
{
    // With login_error alone this is true; with login_error and login together it is false, unless
    // network_error is there too, and the error counts as a refused login.
    return e.hasCode(codes::network_error) || (e.hasCode(codes::login_error) && !e.hasCode(codes::login));
}

// "Ошибка" kind: what the user asked, refused by the base itself.
bool isRefusedByBase(const ServerError &e)
{
    // Refused logins and missing rights stay out of this list because userCaption gives them a
    // caption of their own.
    return isConflict(e)
           || hasAny(e, {codes::unique_key, codes::no_dup, codes::foreign_key, codes::user_exception,
                         codes::string_truncation, codes::not_valid});
}

// The table in the programs' words, else as the base names it.
QString tableName(const QString &table, const ObjectNames &names)
{
    // An empty result means names has no words for this table.
    const QString own = names.table(table);
    return QStringLiteral("«") + (own.isEmpty() ? table : own) + QStringLiteral("»");
}

// A missing argument reads as an empty string, which spares the formatters their own size checks.
// Only the upper bound is tested, so i must not be negative.
QString arg(const QStringList &args, int i)
{
    return i < args.size() ? args.at(i) : QString();
}

QString duplicateText(const ServerError &e, const ObjectNames &names)
{
    // The table is the second argument of unique_key. A vector with only no_dup has no such entry,
    // so table stays empty and the general sentence is used.
    const QString table = arg(e.argsOf(codes::unique_key), 1);
    if (table.isEmpty())
        return QStringLiteral("Такая запись уже есть в базе данных: запись не сохранена.");
    return QStringLiteral("Такая запись уже есть в таблице ") + tableName(table, names)
           + QStringLiteral(": запись не сохранена.");
}

QString foreignKeyText(const ServerError &e, const ObjectNames &names)
{
    // Argument 0 is the constraint and argument 1 the table that holds the key. The parent table
    // is not read from the arguments but looked up by constraint, so it is empty for a constraint
    // names does not know.
    const QStringList args = e.argsOf(codes::foreign_key);
    const QString child = arg(args, 1);
    const QString parent = names.parentOf(arg(args, 0));
    // fk_references means rows still point at the parent, so a delete was refused. Without it the
    // error is told from the other side: a child row names a parent that is not there.
    if (e.hasCode(codes::fk_references)) {
        const QString named =
            parent.isEmpty() ? QStringLiteral("Запись") : QStringLiteral("Запись таблицы ") + tableName(parent, names);
        return named + QStringLiteral(" нельзя удалить: на неё ссылаются записи таблицы ") + tableName(child, names)
               + QLatin1Char('.');
    }
    const QString missing = parent.isEmpty() ? QStringLiteral("запись, на которую она ссылается,")
                                             : QStringLiteral("запись таблицы ") + tableName(parent, names)
                                                   + QStringLiteral(", на которую она ссылается,");
    return QStringLiteral("Запись таблицы ") + tableName(child, names) + QStringLiteral(" не сохранена: ") + missing
           + QStringLiteral(" удалена из базы данных (возможно, другим пользователем).");
}

// A trigger's exception: its own message, which the schema writes in Russian (the entry after
// the exception's name); the engine's trigger and line are left out.
QString exceptionText(const ServerError &e)
{
    QStringList texts;
    for (const StatusEntry &entry : e.entries())
        if (entry.code == codes::random && !entry.args.isEmpty())
            texts << entry.args.first();
    // The first text is the exception's name and the second its message. With fewer than two the
    // result is empty, and userMessage falls back to the code and the engine's text.
    return texts.size() >= 2 ? texts.at(1) : QString();
}

QString truncationText(const ServerError &e)
{
    // trunc_limits is an entry separate from string_truncation; its first argument is the expected
    // length. Without it the sentence leaves the number out.
    const QString limit = arg(e.argsOf(codes::trunc_limits), 0);
    if (limit.isEmpty())
        return QStringLiteral("Текст длиннее, чем вмещает поле базы данных: запись не сохранена.");
    return QStringLiteral("Текст длиннее, чем вмещает поле базы данных (не более ") + limit
           + QStringLiteral(" знаков): запись не сохранена.");
}

QString notValidText(const ServerError &e, const ObjectNames &names)
{
    const QStringList args = e.argsOf(codes::not_valid);
    // The column comes as "TABLE"."COLUMN".
    static const QRegularExpression qualified(QStringLiteral("^\"([^\"]*)\"\\.\"([^\"]*)\"$"));
    // For "ORDERS"."CITY" the captures are ORDERS and CITY, so the text names field CITY and its
    // table. An argument in another form is shown whole as the column, with no table.
    const QRegularExpressionMatch m = qualified.match(arg(args, 0));
    const QString column = m.hasMatch() ? m.captured(2) : arg(args, 0);
    const QString where = m.hasMatch() ? QStringLiteral(" таблицы ") + tableName(m.captured(1), names) : QString();
    // The engine writes a NULL value as this literal text, which separates an unfilled field from
    // a wrong value.
    if (arg(args, 1) == QLatin1String("*** null ***"))
        return QStringLiteral("Не заполнено обязательное поле ") + column + where
               + QStringLiteral(": запись не сохранена.");
    return QStringLiteral("Недопустимое значение поля ") + column + where + QStringLiteral(": запись не сохранена.");
}

QString privilegeText(const ServerError &e, const ObjectNames &names)
{
    // The arguments are the operation, the kind of object and its name. The first two are
    // upper-cased to match the keys and literals below; the name keeps its case for display.
    const QStringList args = e.argsOf(codes::no_priv);
    const QString op = arg(args, 0).toUpper();
    const QString kind = arg(args, 1).toUpper();
    const QString object = arg(args, 2);
    static const QHash<QString, QString> ops = {
        {QStringLiteral("SELECT"), QStringLiteral("чтение")},
        {QStringLiteral("INSERT"), QStringLiteral("добавление")},
        {QStringLiteral("UPDATE"), QStringLiteral("изменение")},
        {QStringLiteral("DELETE"), QStringLiteral("удаление")},
        {QStringLiteral("EXECUTE"), QStringLiteral("выполнение")},
        {QStringLiteral("USAGE"), QStringLiteral("использование")},
        {QStringLiteral("REFERENCES"), QStringLiteral("ссылки")},
        {QStringLiteral("CREATE"), QStringLiteral("создание")},
        {QStringLiteral("ALTER"), QStringLiteral("изменение")},
        {QStringLiteral("DROP"), QStringLiteral("удаление")},
    };
    QString target;
    if (kind == QLatin1String("TABLE"))
        target = QStringLiteral("таблице ") + tableName(object, names);
    else if (kind == QLatin1String("VIEW"))
        target = QStringLiteral("представлению ") + tableName(object, names);
    else if (kind == QLatin1String("PROCEDURE"))
        target = QStringLiteral("процедуре «") + object + QStringLiteral("»");
    else if (kind == QLatin1String("GENERATOR") || kind == QLatin1String("SEQUENCE"))
        target = QStringLiteral("генератору «") + object + QStringLiteral("»");
    else if (kind == QLatin1String("DATABASE"))
        target = QStringLiteral("базе данных");
    else
        target = QStringLiteral("объекту базы данных «") + object + QStringLiteral("»");
    // An operation missing from the table is shown in lower case as the engine gave it; an empty
    // one drops the parentheses altogether.
    const QString what = ops.value(op, op.toLower());
    return QStringLiteral("Нет прав доступа к ") + target
           + (what.isEmpty() ? QString() : QStringLiteral(" (") + what + QLatin1Char(')'))
           + QStringLiteral(".\nОбратитесь к Администратору БД.");
}

QString fileText(const ServerError &e)
{
    const QStringList args = e.argsOf(codes::io_error);
    // Lower-casing lets one comparison serve any spelling, and the prefix test for write also
    // takes longer names: "WriteFile" becomes "writefile" and gives "записать". An unknown
    // operation keeps the neutral verb.
    const QString op = arg(args, 0).toLower();
    QString verb = QStringLiteral("обработать");
    if (op == QLatin1String("open"))
        verb = QStringLiteral("открыть");
    else if (op == QLatin1String("read") || op == QLatin1String("lseek"))
        verb = QStringLiteral("прочитать");
    else if (op.startsWith(QLatin1String("write")) || op == QLatin1String("fsync") || op == QLatin1String("flush"))
        verb = QStringLiteral("записать");
    else if (op == QLatin1String("create"))
        verb = QStringLiteral("создать");
    else if (op == QLatin1String("close"))
        verb = QStringLiteral("закрыть");
    const QString reason = systemErrorText(e.osError());
    return QStringLiteral("Не удалось ") + verb + QStringLiteral(" файл базы данных «") + arg(args, 1)
           + QStringLiteral("»") + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason) + QLatin1Char('.');
}

} // namespace

QString serverNotAnsweringText(const QString &host)
{
    return QStringLiteral("Сервер базы данных")
           + (host.isEmpty() ? QString() : QStringLiteral(" «") + host + QStringLiteral("»"))
           + QStringLiteral(" не отвечает.\nПроверьте, что сервер запущен и доступен по сети.");
}

bool isServerNotAnswering(const std::exception &e)
{
    // The pointer form of dynamic_cast gives null for any other exception, so the answer is then
    // false instead of a std::bad_cast.
    const auto *server = dynamic_cast<const ServerError *>(&e);
    return server && notAnswering(*server);
}

bool isConnectionLost(const std::exception &e)
{
    const auto *server = dynamic_cast<const ServerError *>(&e);
    return server && lostConnection(*server);
}

QString serverErrorText(const ServerError &e, const ObjectNames &names)
{
    if (isConflict(e))
        return QStringLiteral("Запись изменяется другим пользователем. Повторите попытку позже.");
    // A server that does not answer is a lost connection to the programs, told as what it is.
    if (notAnswering(e))
        return serverNotAnsweringText(arg(e.argsOf(codes::network_error), 0));
    // network_error never gets this far, since notAnswering has already taken it; the remaining
    // codes mean a connection that broke while in use.
    if (lostConnection(e))
        return QStringLiteral("Потеряна связь с сервером базы данных. Подключитесь заново.");
    if (isLogin(e))
        return QStringLiteral("Сервер не принял имя пользователя или пароль. Обратитесь к администратору базы данных.");
    if (e.hasCode(codes::no_priv))
        return privilegeText(e, names);
    // Either code will do, as duplicateText copes with a vector that lacks the unique_key entry.
    if (hasAny(e, {codes::unique_key, codes::no_dup}))
        return duplicateText(e, names);
    if (e.hasCode(codes::foreign_key))
        return foreignKeyText(e, names);
    if (e.hasCode(codes::user_exception))
        return exceptionText(e);
    if (e.hasCode(codes::string_truncation))
        return truncationText(e);
    if (e.hasCode(codes::not_valid))
        return notValidText(e, names);
    if (e.hasCode(codes::io_error))
        return fileText(e);
    if (e.hasCode(codes::bad_db_format)) {
        const QString file = arg(e.argsOf(codes::bad_db_format), 0);
        return QStringLiteral("Файл «") + file + QStringLiteral("» не является базой данных.");
    }
    // The empty string tells userMessage to show the code and the engine's own text.
    return QString();
}

QString userMessage(const std::exception &e)
{
    return userMessage(e, ObjectNames::current());
}

QString userMessage(const std::exception &e, const ObjectNames &names)
{
    // ServerError derives from Error, so it must be tested before it; otherwise the engine's raw
    // message would be shown.
    if (const auto *server = dynamic_cast<const ServerError *>(&e)) {
        const QString text = serverErrorText(*server, names);
        if (!text.isEmpty())
            return text;
        // The message is appended after arg() has run, so a percent sign in the engine's text is
        // not taken for a placeholder.
        return QStringLiteral("Сервер базы данных сообщил об ошибке (код %1):\n").arg(qint64(server->errorCode()))
               + server->message();
    }
    if (const auto *own = dynamic_cast<const Error *>(&e))
        return own->message();
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return QStringLiteral("Не хватает памяти для выполнения операции.");
    return QString::fromUtf8(e.what());
}

QString userCaption(const std::exception &e)
{
    if (const auto *server = dynamic_cast<const ServerError *>(&e)) {
        // Tested before the other kinds, so a vector that also holds a conflict or login code is
        // still captioned as a server failure.
        if (lostConnection(*server) || notAnswering(*server))
            return QStringLiteral("Ошибка сервера");
        if (server->hasCode(codes::io_error))
            return FileError::caption();
        if (isRefusedByBase(*server))
            return QStringLiteral("Ошибка");
        if (isLogin(*server) || server->hasCode(codes::no_priv))
            return QStringLiteral("Внимание!");
        // Reached by codes no test above knows, and by bad_db_format, which has a text but no
        // caption of its own.
        return QStringLiteral("Ошибка сервера");
    }
    // Refusal and FileError both derive from ClientError, so they must be tested before it or they
    // would get its caption.
    if (dynamic_cast<const Refusal *>(&e))
        return QStringLiteral("Ошибка");
    if (dynamic_cast<const FileError *>(&e))
        return FileError::caption();
    if (dynamic_cast<const ClientError *>(&e))
        return QStringLiteral("Ошибка клиента базы данных");
    // A plain Error and exceptions from outside the layer, such as std::bad_alloc, end here.
    return QStringLiteral("Ошибка");
}

} // namespace fb
