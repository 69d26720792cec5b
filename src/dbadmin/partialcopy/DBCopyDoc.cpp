/*
 * Sets up the partial copy window for documents. docCopyKind describes the list, its keys, columns
 * and texts as data, and the PartialCopyWindow base receives that description; this class adds no
 * behaviour of its own.
 */
#include "dbadmin/partialcopy/DBCopyDoc.h"

QPointer<TfmDBCopyDoc> fmDBCopyDoc;

namespace {

PartialCopyKind docCopyKind()
{
    using F = GridColumn::Footer;
    PartialCopyKind k;
    k.filter = partialcopy::Filter::Doc;
    k.formName = QStringLiteral("fmDBCopyDoc");
    k.gridName = QStringLiteral("ehDocList");
    k.datasetName = QStringLiteral("dstDoc");
    // The subquery matches both code and level, so questions are counted per document level, and a
    // document without questions still appears with 0.
    k.listSql = QStringLiteral("select d.DocCode, d.DocLevel, d.DocName, d.DocFile, (select count(*) from Quest q"
                               " where q.DocCode = d.DocCode and q.DocLevel = d.DocLevel) as qCnt"
                               " from Doc d order by d.DocCode, d.DocLevel");
    // Both fields form the key: code 5 at levels 1 and 2 is two separate rows.
    k.keyFields = {QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")};
    k.columns = {{QStringLiteral("DOCCODE"), QStringLiteral("Код"), 60, F::Count},
                 {QStringLiteral("DOCLEVEL"), QStringLiteral("Ур."), 40, F::None},
                 {QStringLiteral("DOCNAME"), QStringLiteral("Документ"), 560, F::None},
                 {QStringLiteral("QCNT"), QStringLiteral("Заданий"), 80, F::Sum}};
    k.copyHint = QStringLiteral("Выгрузить в БД выбранные документы");
    k.emptyMessage = QStringLiteral("Выберите документы для копирования");
    return k;
}

} // namespace

TfmDBCopyDoc::TfmDBCopyDoc(ConnectionHost *host, fb::Transaction *transaction, QWidget *owner)
    : PartialCopyWindow(docCopyKind(), host, transaction, owner)
{
    // These members are names for what the base class provides, available once its constructor has
    // run.
    ehDocList = grid();
    dstDoc = list();
}
