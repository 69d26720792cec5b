/*
 * Holds the SELECT texts of the editor's lists, joining the document and answer statements from
 * shared fragments so that their variants return the same columns. Each fragment ends inside an
 * open where clause, so a statement can add a condition and then its order. Constants of one file
 * are built top to bottom, so the fragments have to stay above the statements that use them.
 */
#include "content/quest/QuestListSql.h"

namespace {

// The count is a subquery rather than a join, so a document without questions still gets its row,
// with qCnt 0.
const QString TemaDocColumns =
    QStringLiteral("select d.DocCode, d.DocName, d.DocFile, d.DocLevel, td.TemaCode, td.TemaLevel,"
                   " (select count(*) from Quest q where q.TemaCode = td.TemaCode and q.TemaLevel = td.TemaLevel"
                   "   and q.DocCode = d.DocCode and q.DocLevel = d.DocLevel) as qCnt"
                   " from Doc d join TemaDoc td on td.DocCode = d.DocCode and td.DocLevel = d.DocLevel"
                   " where td.TemaCode = :TemaCode and td.TemaLevel = :TemaLevel");
const QString AnswerColumns =
    QStringLiteral("select SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNumber, Prec from Answer"
                   " where SysQuestCode = :SysQuestCode and SysQuestLevel = :SysQuestLevel");
const QString AnswerOrder = QStringLiteral(" order by SysQuestCode, AnsCode");

} // namespace

namespace questsql {

const QString Tema =
    QStringLiteral("select t.TemaCode, t.TemaName, t.TemaLevel,"
                   " (select count(*) from Quest q where q.TemaCode = t.TemaCode and q.TemaLevel = t.TemaLevel) as qCnt"
                   " from Tema t order by t.TemaLevel, t.TemaCode");
// Repeats the columns of Tema as a separate text, so a column added to one has to be added to the
// other.
const QString TemaRefresh =
    QStringLiteral("select t.TemaCode, t.TemaName, t.TemaLevel,"
                   " (select count(*) from Quest q where q.TemaCode = t.TemaCode and q.TemaLevel = t.TemaLevel) as qCnt"
                   " from Tema t where t.TemaCode = :TemaCode and t.TemaLevel = :TemaLevel");
const QString TemaDoc = TemaDocColumns + QStringLiteral(" order by d.DocCode, d.DocLevel");
const QString TemaDocRefresh = TemaDocColumns + QStringLiteral(" and d.DocCode = :DocCode and d.DocLevel = :DocLevel");
// Sorting by the three group codes before QuestCode keeps a numbering group together: question 2
// of paragraph 1 comes before question 1 of paragraph 2.
const QString Quest = QStringLiteral(
    "select SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode,"
    " QuestCode, QuestType, QuestText, HelpFile, PictFile, PictComment, PictBody from Quest"
    " where TemaCode = :TemaCode and DocCode = :DocCode and TemaLevel = :TemaLevel and DocLevel = :DocLevel"
    " order by RazdCode, GlavaCode, ParaCode, QuestCode");
const QString Answer = AnswerColumns + AnswerOrder;
// A row whose AnsType is null or neither 1 nor 2 appears in Answer but in neither of these two.
const QString Statement = AnswerColumns + QStringLiteral(" and AnsType = 1") + AnswerOrder;
const QString Associative = AnswerColumns + QStringLiteral(" and AnsType = 2") + AnswerOrder;

} // namespace questsql
