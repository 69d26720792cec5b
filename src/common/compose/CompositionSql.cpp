#include "common/compose/CompositionSql.h"

namespace composition {

namespace {

// One row per question of the program that the base holds (a QuestProg row naming no question is
// not counted, as the join with Quest never counted it).
QString programQuestions(const QString &groupedBy)
{
    return QStringLiteral("select q.TemaCode, q.TemaLevel%1, COUNT(q.SYSQUESTCODE) as qCnt"
                          " from QuestProg qp"
                          " join Quest q on q.SysQuestCode = qp.SysQuestCode and q.SysQuestLevel = qp.SysQuestLevel"
                          " where qp.ProgCode = :ProgCode and qp.ProgLevel = :ProgLevel"
                          " group by q.TemaCode, q.TemaLevel%1")
        .arg(groupedBy);
}

} // namespace

QString themesSql()
{
    return QStringLiteral("select t.TemaLevel, t.TemaCode, t.TemaName, x.qCnt from (") + programQuestions(QString())
           + QStringLiteral(") x join Tema t on t.TemaCode = x.TemaCode and t.TemaLevel = x.TemaLevel"
                            " ORDER BY t.TemaLevel, t.TemaCode");
}

QString docsSql(Docs docs)
{
    QString linked;
    if (docs == Docs::LinkedToTheme)
        linked = QStringLiteral(" join TemaDoc td on td.TemaCode = x.TemaCode and td.TemaLevel = x.TemaLevel"
                                " and td.DocCode = x.DocCode and td.DocLevel = x.DocLevel");
    return QStringLiteral("select x.TemaLevel, x.TemaCode, d.DocLevel, d.DocCode, d.DocName, x.qCnt from (")
           + programQuestions(QStringLiteral(", q.DocCode, q.DocLevel")) + QStringLiteral(") x") + linked
           + QStringLiteral(" join Doc d on d.DocCode = x.DocCode and d.DocLevel = x.DocLevel"
                            " ORDER BY x.TemaLevel, x.TemaCode, d.DocLevel, d.DocCode");
}

} // namespace composition
