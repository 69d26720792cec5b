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

// The rest of the composition statement over x, the program's pairs with qCnt: the names joined
// in and the order.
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

} // namespace composition
