/*
 * Holds what the two-list forms share: the prompts, the queries on one link, the reopening of the
 * lists and the handling of a failed command. A derived form first hands over its datasets and
 * names through setLists; its commands then ask with confirmAdd or confirmReduce and pass their
 * steps to runLinked. Forms adapt this through virtual methods such as openList, cancelCommand and
 * chooseQuestPair. Link checks run in IBTransaction1 and link changes in IBTransaction2, the
 * transaction that runLinked rolls back.
 */
#include "content/themes/TwoListLinker.h"

#include "app/Application.h"
#include "app/MessageBox.h"
#include "common/frame/FormKit.h"
#include "content/dmMain.h"
#include "data/Abort.h"
#include "data/Dataset.h"
#include "fb/Errors.h"
#include "fb/Transaction.h"
#include "widgets/DataGrid.h"

#include <QCloseEvent>

// The question editor joins the program here: create fmQuest with owner when it is not set,
// show it modally and return true.
std::function<bool(Tdm &dataModule, ContentChoice &choice, QWidget *owner)> showQuestEditor =
    [](Tdm &, ContentChoice &, QWidget *) { return false; };

namespace {

const QString SqlCheckLink =
    QStringLiteral("Select * from TemaDoc where TemaCode = :TemaCode AND TemaLevel = :TemaLevel"
                   " AND DocCode = :DocCode AND DocLevel = :DocLevel");

const QString SqlInsertLink = QStringLiteral(
    "insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (:TemaCode, :TemaLevel, :DocCode, :DocLevel)");

const QString SqlDeleteLink = QStringLiteral("Delete from TemaDoc where TemaCode = :TemaCode AND TemaLevel = :TemaLevel"
                                             " AND DocCode = :DocCode AND DocLevel = :DocLevel");

} // namespace

TwoListLinker::TwoListLinker(Tdm &dataModule, ContentChoice &choice, QWidget *owner)
    : TBaseForm(owner), dstChek(dataModule.IBTransaction1), sqlUpdQuest(dataModule.IBTransaction2), m_dm(dataModule),
      m_choice(choice)
{
}

TwoListLinker::~TwoListLinker() = default;

// All three link statements use the same four parameter names, so one binder fits them; a renamed
// parameter must change here too.
void TwoListLinker::bindLink(fb::Query &q, const Link &link)
{
    q.setParam(QStringLiteral("TemaCode"), link.temaCode);
    q.setParam(QStringLiteral("TemaLevel"), link.temaLevel);
    q.setParam(QStringLiteral("DocCode"), link.docCode);
    q.setParam(QStringLiteral("DocLevel"), link.docLevel);
}

void TwoListLinker::setLists(const Lists &lists)
{
    m_lists = lists;
    keepDatasets({lists.linked, lists.unlinked});
}

// The hook for forms whose query needs more than a plain open, such as parameters set beforehand.
void TwoListLinker::openList(Dataset *ds)
{
    ds->open();
}

void TwoListLinker::reopenLists(const QVariantList &linkedKey, const QVariantList &unlinkedKey)
{
    // Gives a list such as "DOCCODE;DOCLEVEL", whose order must match the values in the row keys.
    const QString key = m_lists.keyFields.join(QLatin1Char(';'));
    const std::pair<Dataset *, const QVariantList *> lists[] = {{m_lists.linked, &linkedKey},
                                                                {m_lists.unlinked, &unlinkedKey}};
    for (const auto &[ds, rowKey] : lists) {
        // Closing first makes the query run again, so the list shows the changed links. An empty
        // key skips the search and leaves the row where opening put it.
        ds->close();
        openList(ds);
        if (!rowKey->isEmpty())
            ds->locate(key, *rowKey);
    }
    updateButtons();
}

bool TwoListLinker::confirmAdd()
{
    Dataset *ds = m_lists.unlinked;
    return ds->hasCurrentRow()
           && ask(QStringLiteral("Добавить ") + m_lists.noun + QStringLiteral(" \"")
                      + ds->value(m_lists.nameField).toString() + QStringLiteral("\"?"),
                  QMessageBox::Question, this);
}

// A pair with questions needs two confirmations: with QCNT 3 the warning about the questions comes
// first, then the usual prompt; with QCNT 0 only the second appears.
bool TwoListLinker::confirmReduce()
{
    Dataset *ds = m_lists.linked;
    if (!ds->hasCurrentRow())
        return false;
    if (ds->value(QStringLiteral("QCNT")).toInt() >= 1
        && !ask(
            QStringLiteral("Пара \"Тема-Документ\" содержит тестовые задания.\nВсе тестовые задания будут удалены.\n"
                           "Все равно убрать ")
                + m_lists.noun + QStringLiteral("?"),
            QMessageBox::Critical, this))
        return false;
    return ask(QStringLiteral("Убрать ") + m_lists.noun + QStringLiteral(" \"")
                   + ds->value(m_lists.nameField).toString() + QStringLiteral("\"?"),
               QMessageBox::Question, this);
}

// The steps must commit for themselves; returning normally does nothing more. An Abort leaves the
// failure text empty, so the command is undone without a message. Steps that throw after their own
// commit keep that change, as only pending work can be rolled back.
void TwoListLinker::runLinked(const std::function<void()> &steps)
{
    fb::Transaction *tr = m_dm.IBTransaction2;
    QString failure;
    QString caption;
    try {
        steps();
        return;
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        failure = Dataset::errorMessage(e);
        caption = fb::userCaption(e);
    }
    // Nothing of the command stays: a half-made change cannot remain. The rows are taken first:
    // a list in IBTransaction2 closes with the rollback.
    const QVariantList linkedKey = keyOf(m_lists.linked, m_lists.keyFields);
    const QVariantList unlinkedKey = keyOf(m_lists.unlinked, m_lists.keyFields);
    // Pending rows and open queries are let go before the rollback, so none of them still hangs on
    // the transaction when it ends.
    cancelCommand();
    sqlUpdQuest.close();
    dstChek.close();
    try {
        if (tr->isActive())
            tr->rollback();
    } catch (const std::exception &) {
        // A connection that cannot roll back has lost the work anyway.
    }
    // The message waits until the rollback is done, so the transaction is not held open while the
    // user reads it.
    releaseCommand();
    if (!failure.isEmpty())
        app::showError(failure, caption);
    // What the lists show is what the base holds.
    try {
        reopenLists(linkedKey, unlinkedKey);
    } catch (const std::exception &e) {
        app::showError(e);
    }
    // Repeated because reopenLists gets to its own call only if both lists opened.
    updateButtons();
}

bool TwoListLinker::linkExists(const Link &link)
{
    dstChek.setSql(SqlCheckLink);
    bindLink(dstChek, link);
    dstChek.execute();
    // One fetched row is enough: the four values name a single pair.
    const bool exists = dstChek.next();
    dstChek.close();
    return exists;
}

void TwoListLinker::insertLink(const Link &link)
{
    sqlUpdQuest.setSql(SqlInsertLink);
    bindLink(sqlUpdQuest, link);
    sqlUpdQuest.execute();
}

void TwoListLinker::deleteLink(const Link &link)
{
    sqlUpdQuest.setSql(SqlDeleteLink);
    bindLink(sqlUpdQuest, link);
    sqlUpdQuest.execute();
}

// Passes the linked row's key to the form's chooseQuestPair, then opens the editor on the shared
// choice. The choice must be complete before the call, as the editor is given nothing else to find
// the pair by.
void TwoListLinker::bQuestClick()
{
    Dataset *ds = m_lists.linked;
    if (!ds->hasCurrentRow())
        return;
    m_choice.LocateCurTema = true;
    m_choice.LocateCurDoc = true;
    chooseQuestPair(ds->value(m_lists.keyFields.value(0)).toInt(), ds->value(m_lists.keyFields.value(1)).toInt());
    // An empty std::function would throw when called, hence the first test. The default function
    // returns false, so the lists are then left as they are.
    if (!showQuestEditor || !showQuestEditor(m_dm, m_choice, this))
        return;
    // The editor may have added or removed questions of the pair.
    if (ds->isActive())
        ds->refresh();
    m_lists.linkedGrid->updateFooters();
}
