#pragma once

#include <QString>

// What the dataset reads from the text of its row statements.
namespace statementtext {

// Table an insert or update statement writes (as the engine names it), empty for any other.
QString targetTable(const QString &sql);
// Table an update or delete statement changes, as the engine names it; empty for any other.
QString writtenTable(const QString &sql);
// True for an update or a delete: a statement that must find its row.
bool affectsRows(const QString &sql);
// The condition after a statement's own WHERE (outside literals, comments and parentheses).
QString whereClause(const QString &sql);
QString quotedName(const QString &name);

} // namespace statementtext
