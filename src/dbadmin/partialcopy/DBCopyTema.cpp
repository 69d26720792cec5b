/*
 * Describes the list of themes, with the number of questions in each, in a PartialCopyKind and
 * passes it to PartialCopyWindow, which does the rest.
 */
#include "dbadmin/partialcopy/DBCopyTema.h"

QPointer<TfmDBCopyTema> fmDBCopyTema;

namespace {

PartialCopyKind temaCopyKind()
{
    using F = GridColumn::Footer;
    PartialCopyKind k;
    k.filter = partialcopy::Filter::Tema;
    k.formName = QStringLiteral("fmDBCopyTema");
    k.gridName = QStringLiteral("ehTemaList");
    k.datasetName = QStringLiteral("dstTema");
    // Questions are counted by code and level together: those of theme 5/1 do not add to theme
    // 5/2. A theme with none is listed with 0.
    k.listSql = QStringLiteral("select t.TemaCode, t.TemaLevel, t.TemaName, (select count(*) from Quest q"
                               " where q.TemaCode = t.TemaCode and q.TemaLevel = t.TemaLevel) as qCnt"
                               " from Tema t order by t.TemaCode, t.TemaLevel");
    k.keyFields = {QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL")};
    k.columns = {{QStringLiteral("TEMACODE"), QStringLiteral("Код"), 60, F::Count},
                 {QStringLiteral("TEMALEVEL"), QStringLiteral("Ур."), 40, F::None},
                 {QStringLiteral("TEMANAME"), QStringLiteral("Тема"), 560, F::None},
                 {QStringLiteral("QCNT"), QStringLiteral("Заданий"), 80, F::Sum}};
    k.copyHint = QStringLiteral("Выгрузить в БД выбранные темы");
    k.emptyMessage = QStringLiteral("Выберите темы для копирования");
    // fetchAll keeps its default of false, so the window opens this list without asking for all
    // its rows at once.
    return k;
}

} // namespace

TfmDBCopyTema::TfmDBCopyTema(ConnectionHost *host, fb::Transaction *transaction, QWidget *owner)
    : PartialCopyWindow(temaCopyKind(), host, transaction, owner)
{
    ehTemaList = grid();
    dstTema = list();
}
