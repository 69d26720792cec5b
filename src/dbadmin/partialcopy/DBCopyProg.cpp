/*
 * Describes the list of training programs in a PartialCopyKind and leaves the window, the choice
 * and the copy to PartialCopyWindow. The constructor then publishes the base's grid and dataset
 * under this window's own names.
 */
#include "dbadmin/partialcopy/DBCopyProg.h"

QPointer<TfmDBCopyProg> fmDBCopyProg;

namespace {

PartialCopyKind progCopyKind()
{
    using F = GridColumn::Footer;
    PartialCopyKind k;
    k.filter = partialcopy::Filter::Prog;
    k.formName = QStringLiteral("fmDBCopyProg");
    k.gridName = QStringLiteral("ehProgList");
    k.datasetName = QStringLiteral("dstProgramm");
    // The count is a subquery, so a program without questions still gets a row, with 0 in qCnt.
    k.listSql =
        QStringLiteral("select p.ProgCode, p.ProgLevel, p.ProgNum, p.ProgName, (select count(*) from QuestProg qp"
                       " where qp.ProgCode = p.ProgCode and qp.ProgLevel = p.ProgLevel) as qCnt"
                       " from Programm p order by p.ProgNum");
    // The order is fixed: the window reads the first field as the code and the second as the level
    // of a copy key.
    k.keyFields = {QStringLiteral("PROGCODE"), QStringLiteral("PROGLEVEL")};
    k.columns = {{QStringLiteral("PROGCODE"), QStringLiteral("Код"), 60, F::Count},
                 {QStringLiteral("PROGLEVEL"), QStringLiteral("Ур."), 40, F::None},
                 {QStringLiteral("PROGNUM"), QStringLiteral("Номер"), 60, F::None},
                 {QStringLiteral("PROGNAME"), QStringLiteral("Программа"), 500, F::None},
                 {QStringLiteral("QCNT"), QStringLiteral("Заданий"), 80, F::None}};
    k.copyHint = QStringLiteral("Выгрузить в БД выбранные программы");
    k.emptyMessage = QStringLiteral("Выберите программы для копирования");
    k.fetchAll = true;
    return k;
}

} // namespace

TfmDBCopyProg::TfmDBCopyProg(ConnectionHost *host, fb::Transaction *transaction, QWidget *owner)
    : PartialCopyWindow(progCopyKind(), host, transaction, owner)
{
    ehProgList = grid();
    dstProgramm = list();
}
