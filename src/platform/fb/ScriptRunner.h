#pragma once

#include "fb/Errors.h"

#include <QList>
#include <QString>

namespace fb {

class Database;
class Transaction;

// The first failing statement of a script: its number (from 1), the line it starts on, the
// engine's code when the engine refused it (0 for a statement kind the runner refuses).
class ScriptError : public Error {
public:
    ScriptError(const QString &message, int statement, int line, const QString &text, intptr_t errorCode);
    int statementNumber() const { return m_statement; }
    int line() const { return m_line; }
    const QString &statementText() const { return m_text; }
    intptr_t errorCode() const { return m_errorCode; }

private:
    int m_statement;
    int m_line;
    QString m_text;
    intptr_t m_errorCode;
};

// Runs scripts in isql syntax: comments, string and identifier literals, SET TERM, COMMIT [WORK],
// ROLLBACK [WORK], SET AUTODDL, SET SQL DIALECT. Data definition is committed as it runs, so later
// statements can use it. The first failure rolls the transaction back and raises ScriptError.
// A script may come from a base the user picked, so it is checked whole before its first statement
// runs: statements that place or load files, reach beyond the connected database, run in a
// transaction of their own or nest deeper than maxNesting are refused.
class ScriptRunner {
public:
    struct Statement {
        QString text; // without the terminator
        int line = 0; // where the statement's first character stands
    };

    // Parentheses and BEGIN/CASE ... END levels a statement may hold; the schema scripts nest 2 deep.
    static constexpr int maxNesting = 64;

    ScriptRunner(Database *db, Transaction *tr);
    void run(const QString &script);
    // Statements of a script in order, each without its terminator; SET TERM statements are
    // listed too and change the terminator of the statements that follow them. A comment left
    // open raises ScriptError with its line. Needs no engine.
    static QList<Statement> split(const QString &script);
    // Why the runner refuses a statement; empty when it does not. Needs no engine.
    static QString refusal(const QString &statement);
    // split() and refusal() of every statement: the statements, or ScriptError for the first
    // refused one. Needs no engine.
    static QList<Statement> parse(const QString &script);
    // The engine's message with the statement positions ("line N, column M") that lie outside
    // the statement removed.
    static QString engineText(const QString &message, const QString &statement);

private:
    Database *m_db;
    Transaction *m_tr;
};

} // namespace fb
