/*
 * Splits an isql-style script into statements, checks all of them, and only then runs them in
 * order within one Transaction of a Database. run() calls parse(), which calls split() and then
 * refusal() on each statement, so a forbidden statement at the end stops the script before the
 * first one has run. Isql's own commands are recognised by regular expressions and handled here;
 * the rest is prepared and executed by the engine. An engine failure leaves run() as a ScriptError
 * after a rollback. split(), parse() and run() number statements alike, counting SET TERM too.
 */
#include "fb/ScriptRunner.h"

#include "fb/Api.h"
#include "fb/Database.h"
#include "fb/SqlText.h"
#include "fb/Transaction.h"
#include "fb/Win1251.h"

#include <QRegularExpression>
#include <ibase.h>

namespace fb {

using namespace Firebird;

namespace {

// The key is the address of the pattern, not its characters, so pass string literals only: a
// reused buffer would find the expression compiled for its earlier contents. The reference points
// into the hash and should be used before another pattern is inserted, since growth may move the
// entries.
const QRegularExpression &re(const char *pattern)
{
    // Patterns are few and fixed; keep each compiled once.
    static QHash<const char *, QRegularExpression> cache;
    auto it = cache.find(pattern);
    if (it == cache.end())
        it = cache.insert(pattern, QRegularExpression(QString::fromLatin1(pattern),
                                                      QRegularExpression::CaseInsensitiveOption
                                                          | QRegularExpression::DotMatchesEverythingOption));
    return it.value();
}

// Searches anywhere in the text, so a pattern meant to cover a whole statement needs its own ^ and
// $. `m` is written even without a match; its captures are then empty.
bool matches(const char *pattern, const QString &text, QRegularExpressionMatch *m = nullptr)
{
    const QRegularExpressionMatch match = re(pattern).match(text);
    if (m)
        *m = match;
    return match.hasMatch();
}

// Collapses runs of whitespace so that the isql commands can be recognised in any layout.
QString normalized(const QString &text)
{
    return text.simplified();
}

QString failureText(int statement, int line, const QString &why)
{
    return QStringLiteral("Ошибка в операторе %1 сценария (строка %2):\n%3").arg(statement).arg(line).arg(why);
}

// Limited to ASCII, unlike QChar::isLetter(), which would also take Cyrillic letters and glue them
// to a neighbouring keyword. Here "ЖEND" still yields the word END.
bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// What the engine's lexer sees of a statement: its words in upper case, without string literals,
// quoted identifiers and comments, and how deep it nests. Anything that is not an ASCII letter,
// digit, _ or $ separates words, so a word is never hidden inside a longer one.
struct Shape {
    QStringList words;
    bool tooDeep = false;
};

// passedEnd() is asked first at each position, so nothing inside the ranges it passes over counts
// as a word or as nesting. Once the limit is exceeded the scan stops and `words` is incomplete, so
// tooDeep has to be tested before the words are used.
Shape shapeOf(QStringView text)
{
    using namespace sqltext;
    Shape out;
    int depth = 0;
    auto open = [&] {
        // With maxNesting at 64, the 64th open level still passes and the 65th sets the flag.
        if (++depth > ScriptRunner::maxNesting)
            out.tooDeep = true;
    };
    // Held at zero so that a stray END or ")" earns no credit: after "))" the next "(" is level 1,
    // not level -1.
    auto close = [&] { depth = qMax(0, depth - 1); };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && !out.tooDeep) {
        const QChar c = text.at(i);
        qsizetype j = passedEnd(text, i);
        if (j >= 0) {
            i = j;
            continue;
        }
        if (isAsciiLetter(c) || c == QLatin1Char('_') || c == QLatin1Char('$') || isAsciiDigit(c)) {
            j = i + 1;
            // A run of digits stops at the first other character, so "1END" gives 1 and END, and
            // that END still closes a level. A word that starts with a letter takes digits in:
            // "T1" is one word.
            if (isAsciiDigit(c)) {
                while (j < n && isAsciiDigit(text.at(j)))
                    ++j;
            } else {
                while (j < n
                       && (isAsciiLetter(text.at(j)) || isAsciiDigit(text.at(j)) || text.at(j) == QLatin1Char('_')
                           || text.at(j) == QLatin1Char('$')))
                    ++j;
            }
            const QString word = text.mid(i, j - i).toString().toUpper();
            if (word == QLatin1String("BEGIN") || word == QLatin1String("CASE"))
                open();
            else if (word == QLatin1String("END"))
                close();
            out.words.append(word);
            i = j;
            continue;
        }
        if (c == QLatin1Char('('))
            open();
        else if (c == QLatin1Char(')'))
            close();
        ++i;
    }
    return out;
}

// Whether the words hold `sequence` one after another.
bool holds(const QStringList &words, std::initializer_list<const char *> sequence)
{
    const qsizetype len = static_cast<qsizetype>(sequence.size());
    for (qsizetype i = 0; i + len <= words.size(); ++i) {
        qsizetype k = 0;
        for (const char *w : sequence) {
            if (words.at(i + k) != QLatin1String(w))
                break;
            ++k;
        }
        if (k == len)
            return true;
    }
    return false;
}

} // namespace

ScriptError::ScriptError(const QString &message, int statement, int line, const QString &text, intptr_t errorCode)
    : Error(message), m_statement(statement), m_line(line), m_text(text), m_errorCode(errorCode)
{
}

// Both objects are borrowed and must outlive the runner. Null pointers are accepted here and
// rejected by run().
ScriptRunner::ScriptRunner(Database *db, Transaction *tr) : m_db(db), m_tr(tr) {}

// At each position the tests go: comment, terminator, literal, plain character. Comments and
// literals are passed over whole, so a terminator inside one does not end the statement: with ";"
// in force, "VALUES ('a;b')" stays in one piece.
QList<ScriptRunner::Statement> ScriptRunner::split(const QString &script)
{
    using namespace sqltext;
    QList<Statement> out;
    QString term = QStringLiteral(";");
    QString cur;
    int line = 1;
    int startLine = 0;
    const QStringView text(script);
    const qsizetype n = script.size();
    qsizetype i = 0;

    // Moves over [from, to): counts its line breaks and, inside a statement, keeps its text.
    // A comment in front of a statement is dropped.
    auto take = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k)
            if (script.at(k) == QLatin1Char('\n'))
                ++line;
        if (!cur.isEmpty())
            cur += text.mid(from, to - from);
        i = to;
    };
    // Blank statements get no entry and no number, so ";;" adds nothing. SET TERM takes effect
    // only here, so it is itself ended by the old terminator: "SET TERM ^ ;" is cut at ";" to "SET
    // TERM ^", and from then on "^" is looked for.
    auto finish = [&]() {
        const QString stmt = cur.trimmed();
        if (!stmt.isEmpty()) {
            out.append({stmt, startLine});
            QRegularExpressionMatch m;
            if (matches(R"(^SET\s+TERM(?:INATOR)?\s+(\S+)$)", normalized(stmt), &m))
                term = m.captured(1);
        }
        cur.clear();
    };

    while (i < n) {
        const QChar c = script.at(i);
        if (cur.isEmpty() && c.isSpace()) {
            take(i, i + 1);
            continue;
        }
        const qsizetype comment = commentEnd(text, i);
        if (comment >= 0) {
            // An open /* would swallow the rest of the script without a word.
            if (script.at(i) == QLatin1Char('/') && text.indexOf(QLatin1String("*/"), i + 2) < 0) {
                // The statement being collected, or the next one to come, is not in `out` yet,
                // hence the +1. take() has not moved over the comment, so `line` is still the one
                // where it opens.
                const int number = static_cast<int>(out.size()) + 1;
                throw ScriptError(failureText(number, line, QStringLiteral("Комментарий /* не закрыт")), number, line,
                                  cur.trimmed(), 0);
            }
            take(i, comment);
            continue;
        }
        if (text.mid(i, term.size()) == term) {
            // No line breaks to count here: a terminator is ";" or was captured by \S+, which
            // excludes whitespace.
            i += term.size();
            finish();
            continue;
        }
        // `cur` is empty only in front of a statement's first character. Blanks and comments
        // before it have already advanced `line`, so the statement is reported where its own text
        // starts and not where the previous one ended.
        if (cur.isEmpty())
            startLine = line;
        const qsizetype literal = literalEnd(text, i);
        if (literal >= 0) {
            cur += c; // the statement has begun: take() keeps the rest of the literal
            take(i + 1, literal);
            continue;
        }
        if (c == QLatin1Char('\n'))
            ++line;
        cur += c;
        ++i;
    }
    // The last statement of a script may lack its terminator.
    finish();
    return out;
}

// Judges by the words from shapeOf() alone, so EXTERNAL inside a literal or a quoted name is no
// ground for refusal. The first rule that applies supplies the message.
QString ScriptRunner::refusal(const QString &statement)
{
    const Shape shape = shapeOf(statement);
    if (shape.tooDeep)
        return QStringLiteral("Оператор вложен глубже %1 уровней").arg(maxNesting);
    const QStringList &w = shape.words;
    const QString excerpt = QStringLiteral(": ") + statement.left(60);
    auto word = [&w](qsizetype i) { return i < w.size() ? w.at(i) : QString(); };
    // word() gives an empty string past the end, so a statement of one word, such as a bare
    // "CREATE", simply matches none of the names.
    auto is = [&](qsizetype i, std::initializer_list<const char *> any) {
        const QString x = word(i);
        for (const char *a : any)
            if (x == QLatin1String(a))
                return true;
        return false;
    };

    // The verb and the object it acts on, with CREATE OR ALTER and RECREATE read as CREATE.
    qsizetype object = 1;
    // `object` is the index of the word naming the object kind: 1 in "DROP USER X", 3 in "CREATE
    // OR ALTER USER X".
    QString verb = word(0);
    if (verb == QLatin1String("CREATE") && is(1, {"OR"}) && is(2, {"ALTER"}))
        object = 3;
    else if (verb == QLatin1String("RECREATE"))
        verb = QStringLiteral("CREATE");
    const bool ddl = is(0, {"CREATE", "RECREATE", "ALTER", "DROP", "DECLARE"});

    // ALTER DATABASE gets past this test and is caught by the next one, which names files as the
    // reason.
    if (is(0, {"CONNECT", "INPUT", "OUTPUT", "SHELL", "EDIT"})
        || (verb != QLatin1String("ALTER") && ddl && is(object, {"DATABASE", "SCHEMA"})))
        return QStringLiteral("Оператор этого вида в сценарии не допускается") + excerpt;
    // Secondary files, difference files, backup state, encryption plugins: all of ALTER DATABASE.
    // EXTERNAL is a reserved word: external tables, functions, UDR modules, collations from a
    // module and EXECUTE STATEMENT ... ON EXTERNAL all carry it.
    if ((ddl && is(object, {"DATABASE", "SCHEMA", "SHADOW", "FILTER"})) || w.contains(QLatin1String("EXTERNAL")))
        return QStringLiteral("Оператор, размещающий или подключающий файлы, в сценарии не допускается") + excerpt;
    // Users and global mappings live in the server's security database.
    if (ddl
        && (is(object, {"USER"}) || (is(object, {"CURRENT"}) && is(object + 1, {"USER"}))
            || (is(object, {"GLOBAL"}) && is(object + 1, {"MAPPING"}))))
        return QStringLiteral("Оператор, изменяющий базу безопасности сервера, в сценарии не допускается") + excerpt;
    // Work committed by such a transaction would survive the rollback that run() makes when a
    // later statement fails.
    if (holds(w, {"AUTONOMOUS", "TRANSACTION"}))
        return QStringLiteral("Автономная транзакция в сценарии не допускается") + excerpt;
    // Its text is built while it runs, past any check made here.
    if (holds(w, {"EXECUTE", "STATEMENT"}))
        return QStringLiteral("Оператор EXECUTE STATEMENT в сценарии не допускается") + excerpt;
    // Whether the engine even prepares this depends on the transaction's state.
    if (is(0, {"SET"}) && is(1, {"TRANSACTION"}))
        return QStringLiteral("Оператор управления транзакцией в сценарии не допускается") + excerpt;
    // run() prepares everything in dialect 3, so another number could not take effect. A missing
    // number is refused too.
    if (is(0, {"SET"}) && is(1, {"SQL"}) && is(2, {"DIALECT"}) && word(3) != QLatin1String("3"))
        return QStringLiteral("Поддерживается только диалект SQL 3");
    return QString();
}

QList<ScriptRunner::Statement> ScriptRunner::parse(const QString &script)
{
    const QList<Statement> statements = split(script);
    int number = 0;
    for (const Statement &s : statements) {
        ++number;
        const QString why = refusal(s.text);
        if (!why.isEmpty())
            throw ScriptError(failureText(number, s.line, why), number, s.line, s.text, 0);
    }
    return statements;
}

QString ScriptRunner::engineText(const QString &message, const QString &statement)
{
    // `own` matches a line that is nothing but a position, which is dropped whole. `inner` matches
    // a position within a longer line, where only that part is cut out.
    static const QRegularExpression own(QStringLiteral(R"(^-?At line (\d+), column \d+$)"));
    static const QRegularExpression inner(QStringLiteral(R"( - line (\d+), column \d+)"));
    const qsizetype lines = statement.count(QLatin1Char('\n')) + 1;
    auto outside = [lines](const QString &number) {
        bool ok = false;
        const qlonglong n = number.toLongLong(&ok);
        return !ok || n < 1 || n > lines;
    };
    QStringList out;
    for (QString line : message.split(QLatin1Char('\n'))) {
        QRegularExpressionMatch m = own.match(line);
        if (m.hasMatch() && outside(m.captured(1)))
            continue;
        m = inner.match(line);
        if (m.hasMatch() && outside(m.captured(1)))
            line.remove(m.capturedStart(), m.capturedLength());
        out.append(line);
    }
    return out.join(QLatin1Char('\n'));
}

void ScriptRunner::run(const QString &script)
{
    if (!m_db || !m_tr)
        throw ClientError(QStringLiteral("Сценарий не связан с базой данных"));
    if (m_tr->database() != m_db)
        throw ClientError(QStringLiteral("Транзакция сценария принадлежит другой базе данных"));
    // An error from the rollback itself is swallowed, so the caller sees the failure that led to
    // it.
    auto rollback = [this] {
        if (m_tr->isActive()) {
            try {
                m_tr->rollback();
            } catch (const Error &) {
            }
        }
    };
    QList<Statement> statements;
    try {
        statements = parse(script);
    } catch (const ScriptError &) {
        // Nothing of the script has run yet, but a transaction already active on entry is rolled
        // back all the same, together with the caller's uncommitted work in it.
        rollback();
        throw;
    }
    bool autoDdl = true;
    int number = 0;

    // Does not return. The rollback undoes only what followed the last commit; statements
    // committed earlier stay in the database.
    auto fail = [&](const Statement &s, const QString &why, intptr_t code) {
        rollback();
        throw ScriptError(failureText(number, s.line, why), number, s.line, s.text, code);
    };

    // No commit follows the loop: unless the script ends with COMMIT or EXIT, changes pending at
    // its end are left in the transaction for the caller to settle.
    for (const Statement &s : statements) {
        ++number;
        const QString text = normalized(s.text);
        QRegularExpressionMatch m;
        if (matches(R"(^SET\s+TERM(?:INATOR)?\s+\S+$)", text))
            continue;
        try {
            if (matches(R"(^COMMIT(?:\s+WORK)?$)", text)) {
                // Without an active transaction this is a no-op, as for a COMMIT right after a
                // data definition that was committed automatically.
                if (m_tr->isActive())
                    m_tr->commit();
                continue;
            }
            if (matches(R"(^ROLLBACK(?:\s+WORK)?$)", text)) {
                if (m_tr->isActive())
                    m_tr->rollback();
                continue;
            }
            if (matches(R"(^COMMIT(?:\s+WORK)?\s+RETAIN(?:\s+SNAPSHOT)?$)", text)) {
                if (m_tr->isActive())
                    m_tr->commitRetaining();
                continue;
            }
            if (matches(R"(^ROLLBACK(?:\s+WORK)?\s+RETAIN(?:\s+SNAPSHOT)?$)", text)) {
                if (m_tr->isActive())
                    m_tr->rollbackRetaining();
                continue;
            }
            // EXIT commits and QUIT rolls back. Both end the run, so statements after them are
            // checked by parse() but not executed.
            if (matches(R"(^(?:EXIT|QUIT)$)", text)) {
                if (m_tr->isActive()) {
                    if (text.compare(QStringLiteral("EXIT"), Qt::CaseInsensitive) == 0)
                        m_tr->commit();
                    else
                        m_tr->rollback();
                }
                return;
            }
            // Without ON or OFF the setting is flipped; as it starts on, a first bare "SET
            // AUTODDL" turns it off.
            if (matches(R"(^SET\s+AUTO(?:DDL)?(?:\s+(ON|OFF))?$)", text, &m)) {
                autoDdl = m.captured(1).isEmpty()
                              ? !autoDdl
                              : m.captured(1).compare(QStringLiteral("ON"), Qt::CaseInsensitive) == 0;
                continue;
            }
            if (matches(R"(^SET\s+SQL\s+DIALECT\s+3$)", text))
                continue;
            if (matches(
                    R"(^SET\s+(?:NAMES|LIST|ECHO|STATS|COUNT|PLAN|PLANONLY|TIME|BAIL|WARNINGS|WNG|HEADING|BLOBDISPLAY|BLOB|WIDTH|ROWCOUNT|SQLDA_DISPLAY|EXPLAIN|PER_TABLE_STATS|MAXROWS|EXEC_PATH_DISPLAY)\b)",
                    text)
                || matches(R"(^(?:SHOW|HELP)\b)", text))
                continue; // settings of the interactive tool: nothing to do against the engine

            IAttachment *att = m_db->attachment();
            // Asked for again for each statement, since a commit or rollback in an earlier pass
            // may have ended the previous transaction.
            ITransaction *tra = m_tr->handle();
            api::Status st;
            // The engine gets the original text; `text` serves recognition only. Collapsed
            // whitespace would change string literals and make the line numbers in engine messages
            // useless.
            const QByteArray sql = toWin1251(s.text);
            IStatement *stmt = att->prepare(&st, tra, static_cast<unsigned>(sql.size()), sql.constData(), 3, 0);
            st.check();
            const unsigned type = stmt->getType(&st);
            // Transaction control that reached the engine (SET TRANSACTION and the like) would end or
            // replace the runner's transaction behind its back.
            const bool control = type == isc_info_sql_stmt_start_trans || type == isc_info_sql_stmt_commit
                                 || type == isc_info_sql_stmt_rollback;
            if (!st.failed() && !control) {
                if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
                    // The cursor is opened and closed without a fetch, so a SELECT yields no rows
                    // to the caller. A successful close() gives up the reference; after a failed
                    // one release() has to.
                    IResultSet *rs = stmt->openCursor(&st, tra, nullptr, nullptr, nullptr, 0);
                    if (!st.failed()) {
                        rs->close(&st);
                        if (st.failed())
                            rs->release();
                    }
                } else {
                    stmt->execute(&st, tra, nullptr, nullptr, nullptr, nullptr);
                }
            }
            // The statement is freed before st.check() can throw, and with a separate status so
            // that an earlier failure in `st` is not overwritten.
            api::Status st2;
            stmt->free(&st2);
            if (st2.failed())
                stmt->release();
            st.check();
            if (control)
                fail(s, QStringLiteral("Оператор управления транзакцией в сценарии не допускается: ") + s.text.left(60),
                     0);
            // The commit covers all pending work, not just the definition: an INSERT before a
            // CREATE TABLE becomes permanent with it, and a later failure cannot undo it.
            if (autoDdl && (type == isc_info_sql_stmt_ddl || type == isc_info_sql_stmt_set_generator))
                m_tr->commit();
        } catch (const ScriptError &) {
            // fail() called inside the try block arrives here. This handler must stay ahead of the
            // one for Error, which would wrap the finished message a second time.
            throw;
        } catch (const ServerError &e) {
            fail(s, engineText(e.message(), s.text), e.errorCode());
        } catch (const Error &e) {
            fail(s, e.message(), 0);
        }
    }
}

} // namespace fb
