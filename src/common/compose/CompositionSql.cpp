#include "common/compose/CompositionSql.h"

namespace composition {

namespace {

// The program's questions the base holds, counted per theme and document (a QuestProg row naming
// no question is not counted, as the join with Quest never counted it). A function, not a constant:
// other units build their statements from it while they are initialised.
QString programQuestions()
{
    return QStringLiteral("select q.TemaCode, q.TemaLevel, q.DocCode, q.DocLevel, COUNT(q.SYSQUESTCODE) as qCnt"
                          " from QuestProg qp"
                          " join Quest q on q.SysQuestCode = qp.SysQuestCode and q.SysQuestLevel = qp.SysQuestLevel"
                          " where qp.ProgCode = :ProgCode and qp.ProgLevel = :ProgLevel"
                          " group by q.TemaCode, q.TemaLevel, q.DocCode, q.DocLevel");
}

// The rest of a composition statement over x, the program's pairs with qCnt: the names joined in
// and the order.
QString namesAndOrder(Docs docs)
{
    QString linked;
    if (docs == Docs::LinkedToTheme)
        linked = QStringLiteral(" join TemaDoc td on td.TemaCode = x.TemaCode and td.TemaLevel = x.TemaLevel"
                                " and td.DocCode = x.DocCode and td.DocLevel = x.DocLevel");
    return QStringLiteral(") x") + linked
           + QStringLiteral(" join Tema t on t.TemaCode = x.TemaCode and t.TemaLevel = x.TemaLevel"
                            " join Doc d on d.DocCode = x.DocCode and d.DocLevel = x.DocLevel"
                            " ORDER BY x.TemaLevel, x.TemaCode, d.DocLevel, d.DocCode");
}

QString columns()
{
    return QStringLiteral("select x.TemaLevel, x.TemaCode, t.TemaName, d.DocLevel, d.DocCode, d.DocName, x.qCnt");
}

} // namespace

QString compositionSql(Docs docs)
{
    return columns() + QStringLiteral(" from (") + programQuestions() + namesAndOrder(docs);
}

QString countedCompositionSql(Docs docs)
{
    return columns()
           + QStringLiteral(", x.parts from (select c.TemaCode, c.TemaLevel, c.DocCode, c.DocLevel,"
                            " SUM(c.Cnt) as qCnt, COUNT(*) as parts from QuestProgCnt c"
                            " where c.ProgCode = :ProgCode and c.ProgLevel = :ProgLevel"
                            " group by c.TemaCode, c.TemaLevel, c.DocCode, c.DocLevel having SUM(c.Cnt) <> 0")
           + namesAndOrder(docs);
}

QString countsKeptSql()
{
    return QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'QUESTPROGCNT'");
}

QString countSumsSql()
{
    return QStringLiteral("select c.TemaCode, c.TemaLevel, c.DocCode, c.DocLevel, SUM(c.Cnt) from QuestProgCnt c"
                          " where c.ProgCode = :ProgCode and c.ProgLevel = :ProgLevel"
                          " group by c.TemaCode, c.TemaLevel, c.DocCode, c.DocLevel");
}

QString countRowsDeleteSql()
{
    return QStringLiteral("delete from QuestProgCnt where ProgCode = :ProgCode and ProgLevel = :ProgLevel");
}

QString countRowInsertSql()
{
    return QStringLiteral("insert into QuestProgCnt (ProgCode, ProgLevel, TemaCode, TemaLevel, DocCode, DocLevel, Cnt)"
                          " values (:ProgCode, :ProgLevel, :TemaCode, :TemaLevel, :DocCode, :DocLevel, :Cnt)");
}

} // namespace composition
