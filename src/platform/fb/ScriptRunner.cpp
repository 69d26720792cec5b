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

} // namespace

ScriptError::ScriptError(const QString &message, int statement, int line, const QString &text,
                         intptr_t errorCode)
    : Error(message), m_statement(statement), m_line(line), m_text(text), m_errorCode(errorCode)
{
}

ScriptRunner::ScriptRunner(Database *db, Transaction *tr) : m_db(db), m_tr(tr) {}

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
            take(i, comment);
            continue;
        }
        if (text.mid(i, term.size()) == term) {
            i += term.size();
            finish();
            continue;
        }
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
    finish();
    return out;
}

void ScriptRunner::run(const QString &script)
{
    if (!m_db || !m_tr)
        throw ClientError(QStringLiteral("Сценарий не связан с базой данных"));
    if (m_tr->database() != m_db)
        throw ClientError(QStringLiteral("Транзакция сценария принадлежит другой базе данных"));
    const QList<Statement> statements = split(script);
    bool autoDdl = true;
    int number = 0;

    auto fail = [&](const Statement &s, const QString &why, intptr_t code) {
        if (m_tr->isActive()) {
            try {
                m_tr->rollback();
            } catch (const Error &) {
            }
        }
        throw ScriptError(QStringLiteral("Ошибка в операторе %1 сценария (строка %2):\n%3")
                              .arg(number)
                              .arg(s.line)
                              .arg(why),
                          number, s.line, s.text, code);
    };

    for (const Statement &s : statements) {
        ++number;
        const QString text = normalized(s.text);
        QRegularExpressionMatch m;
        if (matches(R"(^SET\s+TERM(?:INATOR)?\s+\S+$)", text))
            continue;
        if (matches(R"(^(?:CREATE|DROP)\s+(?:DATABASE|SCHEMA)\b)", text)
            || matches(R"(^(?:CONNECT|INPUT|OUTPUT|SHELL|EDIT)\b)", text))
            fail(s, QStringLiteral("Оператор этого вида в сценарии не допускается: ") + s.text.left(60), 0);
        try {
            if (matches(R"(^COMMIT(?:\s+WORK)?$)", text)) {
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
            if (matches(R"(^(?:EXIT|QUIT)$)", text)) {
                if (m_tr->isActive()) {
                    if (text.compare(QStringLiteral("EXIT"), Qt::CaseInsensitive) == 0)
                        m_tr->commit();
                    else
                        m_tr->rollback();
                }
                return;
            }
            if (matches(R"(^SET\s+AUTO(?:DDL)?(?:\s+(ON|OFF))?$)", text, &m)) {
                autoDdl = m.captured(1).isEmpty() ? !autoDdl
                                                  : m.captured(1).compare(QStringLiteral("ON"), Qt::CaseInsensitive) == 0;
                continue;
            }
            if (matches(R"(^SET\s+SQL\s+DIALECT\s+(\d+)$)", text, &m)) {
                if (m.captured(1) != QStringLiteral("3"))
                    fail(s, QStringLiteral("Поддерживается только диалект SQL 3"), 0);
                continue;
            }
            if (matches(R"(^SET\s+(?:NAMES|LIST|ECHO|STATS|COUNT|PLAN|PLANONLY|TIME|BAIL|WARNINGS|WNG|HEADING|BLOBDISPLAY|BLOB|WIDTH|ROWCOUNT|SQLDA_DISPLAY|EXPLAIN|PER_TABLE_STATS|MAXROWS|EXEC_PATH_DISPLAY)\b)", text)
                || matches(R"(^(?:SHOW|HELP)\b)", text))
                continue; // settings of the interactive tool: nothing to do against the engine

            // Whether the engine even prepares this depends on the transaction's state; refuse it here.
            if (matches(R"(^SET\s+TRANSACTION\b)", text))
                fail(s, QStringLiteral("Оператор управления транзакцией в сценарии не допускается: ") + s.text.left(60), 0);

            IAttachment *att = m_db->attachment();
            ITransaction *tra = m_tr->handle();
            api::Status st;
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
            api::Status st2;
            stmt->free(&st2);
            if (st2.failed())
                stmt->release();
            st.check();
            if (control)
                fail(s, QStringLiteral("Оператор управления транзакцией в сценарии не допускается: ") + s.text.left(60), 0);
            if (autoDdl && (type == isc_info_sql_stmt_ddl || type == isc_info_sql_stmt_set_generator))
                m_tr->commit();
        } catch (const ScriptError &) {
            throw;
        } catch (const ServerError &e) {
            fail(s, e.message(), e.errorCode());
        } catch (const Error &e) {
            fail(s, e.message(), 0);
        }
    }
}

} // namespace fb
