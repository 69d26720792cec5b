/*
 * Picks facts out of statement text without a full SQL parser: anchored patterns read the leading
 * verb and table, and a character scan finds the top-level WHERE. The patterns match nothing in a
 * statement that opens with anything else, a comment included.
 */
#include "data/StatementText.h"

#include "fb/SqlText.h"

#include <QRegularExpression>

namespace statementtext {

namespace {

// The table name a statement pattern captures first, as the engine names it (quoted names keep
// their case); empty when the statement does not match.
QString tableMatched(const QRegularExpression &re, const QString &sql)
{
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch())
        return QString();
    const QString name = m.captured(1);
    // Unquoted orders gives ORDERS, while quoted "Orders" loses its quotes and stays Orders.
    return name.startsWith(QLatin1Char('"')) ? name.mid(1, name.size() - 2) : name.toUpper();
}

} // namespace

QString targetTable(const QString &sql)
{
    // The longer form stands before plain update; the other way round, UPDATE OR INSERT INTO T
    // would match with OR as its table.
    static const QRegularExpression re(
        QStringLiteral(
            "^\\s*(?:insert\\s+into|update\\s+or\\s+insert\\s+into|update)\\s+(\"[^\"]+\"|[A-Za-z][A-Za-z0-9_$]*)"),
        QRegularExpression::CaseInsensitiveOption);
    return tableMatched(re, sql);
}

QString writtenTable(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:update|delete\\s+from)\\s+(\"[^\"]+\"|[A-Za-z][A-Za-z0-9_$]*)"),
        QRegularExpression::CaseInsensitiveOption);
    return tableMatched(re, sql);
}

bool affectsRows(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(update|delete)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// In UPDATE T SET A = (SELECT B FROM C WHERE D = 1) WHERE ID = 5 the first WHERE is met at depth 1
// and passed, so the result is ID = 5. The tests of the neighbouring characters keep names such as
// WHERE_USED from counting.
QString whereClause(const QString &sql)
{
    using namespace fb::sqltext;
    const QStringView text(sql);
    int depth = 0;
    for (qsizetype i = 0; i < sql.size();) {
        const qsizetype j = passedEnd(text, i);
        if (j >= 0) {
            i = j;
            continue;
        }
        const QChar c = sql.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && (c == QLatin1Char('w') || c == QLatin1Char('W'))
                 && (i == 0 || !isIdentChar(sql.at(i - 1)))
                 && text.mid(i, 5).compare(QLatin1String("where"), Qt::CaseInsensitive) == 0
                 && (i + 5 >= sql.size() || !isIdentChar(sql.at(i + 5))))
            return sql.mid(i + 5).trimmed();
        ++i;
    }
    return QString();
}

// Inner quotes are doubled, so A"B becomes "A""B".
QString quotedName(const QString &name)
{
    QString n = name;
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace statementtext
