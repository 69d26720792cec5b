/*
 * Stores parsed questions with their answers in one transaction and returns the outcome as a
 * value, showing nothing itself. The constructor prepares three datasets on the transaction it is
 * given. A write starts that transaction afresh, reads the largest stored numbers into a map, then
 * inserts question by question, the answers after their question, and commits. A caught exception
 * leads to abandon, which undoes the work and closes the insert datasets. Other datasets on the
 * same transaction are left for the caller to reopen.
 */
#include "content/import/QuestImportWriter.h"

#include "content/import/QuestText.h"
#include "content/quest/QuestListSql.h"
#include "data/Dataset.h"
#include "data/NamedDataset.h"
#include "fb/Transaction.h"

#include <QHash>

namespace {

// The largest number of every section, chapter and paragraph of the place, read once: the import
// runs in one transaction, and a query per group was a fifth of its time.
const QString SqlAutoQuestCodeList =
    QStringLiteral("select RazdCode, GlavaCode, ParaCode, max(QuestCode) as mQCode from Quest"
                   " where TemaCode = :TemaCode and DocCode = :DocCode group by RazdCode, GlavaCode, ParaCode");
// SYSQUESTCODE has to stay among the selected fields: write reads it back from the posted row to
// link the answers.
const QString SqlAutoQuest = QStringLiteral(
    "select SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode,"
    " QuestCode, QuestType, QuestText, HelpFile from Quest"
    " where SysQuestCode = :SysQuestCode and SysQuestLevel = :SysQuestLevel");
// The dataset's fields feed these parameters, so a new column has to be added to the select and to
// the index list in write as well.
const QString SqlAutoQuestInsert = QStringLiteral(
    "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,"
    " ParaCode, QuestCode, QuestType, QuestText, HelpFile)"
    " values (:SysQuestCode, :SysQuestLevel, :TemaCode, :TemaLevel, :DocCode, :DocLevel, :RazdCode, :GlavaCode,"
    " :ParaCode, :QuestCode, :QuestType, :QuestText, :HelpFile)");
const QString SqlAutoAnswerInsert = QStringLiteral(
    "insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNumber, Prec)"
    " values (:SysQuestCode, :SysQuestLevel, :AnsCode, :AnsText, :Correct, :AnsType, :AnsNumber, :Prec)");

// A section, chapter and paragraph of the place.
struct QuestGroup {
    int razd;
    int glava;
    int para;
    // Has to agree with qHash below: a field added to one belongs in the other, or a group could
    // get two counters.
    bool operator==(const QuestGroup &o) const { return razd == o.razd && glava == o.glava && para == o.para; }
};

size_t qHash(const QuestGroup &g, size_t seed = 0)
{
    return qHashMulti(seed, g.razd, g.glava, g.para);
}

// Fields by index: a name lookup for every value of 50,000 rows is the import's largest cost.
QVector<int> fieldIndexes(const Dataset *ds, const QStringList &names)
{
    QVector<int> out;
    for (const QString &n : names)
        out << ds->fieldIndex(n);
    return out;
}

} // namespace

// The bare pointer to tr is kept, so the transaction has to outlive the writer. The datasets
// belong to owner, so the writer does not delete them.
QuestImportWriter::QuestImportWriter(fb::Transaction *tr, QObject *owner) : m_tr(tr)
{
    dstAutoQuestCodeList = namedDataset("dstAutoQuestCodeList", tr, owner);
    dstAutoQuestCodeList->setSelectSql(SqlAutoQuestCodeList);
    dstAutoQuestCodeList->setReadOnly(true);
    dstAutoQuest = namedDataset("dstAutoQuest", tr, owner);
    dstAutoQuest->setSelectSql(SqlAutoQuest);
    dstAutoQuest->setInsertSql(SqlAutoQuestInsert);
    dstAutoQuest->setKeyFields({QStringLiteral("SYSQUESTCODE"), QStringLiteral("SYSQUESTLEVEL")});
    // Supplies the question code, the one key part that write does not set.
    dstAutoQuest->setGenerator(QStringLiteral("SYSQUESTCODE"), QStringLiteral("GN_SYSQUESTCODE"));
    dstAutoAnswer = namedDataset("dstAutoAnswer", tr, owner);
    // The editor's statement: the editor reads a question's answers through it too.
    dstAutoAnswer->setSelectSql(questsql::Answer);
    dstAutoAnswer->setInsertSql(SqlAutoAnswerInsert);
}

// pair is read by position and needs four entries. An empty question list still starts and commits
// a transaction and gives ok with zero counts. Failures derived from std::exception come back in
// the Outcome instead of being thrown.
QuestImportWriter::Outcome QuestImportWriter::write(const QVariantList &pair, int level,
                                                    const QVector<questtext::Question> &questions)
{
    Outcome out;
    int line = 0;
    try {
        // Ending the former transaction keeps its pending changes out of the import's commit.
        if (m_tr->isActive())
            m_tr->rollback();
        m_tr->start();
        dstAutoQuest->close();
        dstAutoQuest->open();
        dstAutoAnswer->close();
        // No question is being read here, so the key is set to null before opening; the rows come
        // from append.
        dstAutoAnswer->setParam(QStringLiteral("SysQuestCode"), QVariant());
        dstAutoAnswer->setParam(QStringLiteral("SysQuestLevel"), QVariant());
        dstAutoAnswer->open();
        const QVector<int> qf = fieldIndexes(
            dstAutoQuest, {QStringLiteral("SYSQUESTLEVEL"), QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL"),
                           QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL"), QStringLiteral("RAZDCODE"),
                           QStringLiteral("GLAVACODE"), QStringLiteral("PARACODE"), QStringLiteral("QUESTCODE"),
                           QStringLiteral("QUESTTYPE"), QStringLiteral("QUESTTEXT"), QStringLiteral("HELPFILE")});
        const QVector<int> af = fieldIndexes(
            dstAutoAnswer, {QStringLiteral("SYSQUESTCODE"), QStringLiteral("SYSQUESTLEVEL"), QStringLiteral("ANSCODE"),
                            QStringLiteral("ANSTEXT"), QStringLiteral("CORRECT"), QStringLiteral("ANSTYPE"),
                            QStringLiteral("ANSNUMBER"), QStringLiteral("PREC")});
        const int sysField = dstAutoQuest->fieldIndex(QStringLiteral("SYSQUESTCODE"));
        // Next number of each section, chapter and paragraph, counting this import's questions.
        QHash<QuestGroup, int> next;
        dstAutoQuestCodeList->close();
        // Just the two codes are used, at positions 0 and 2, so rows of another level count
        // towards the largest number too.
        dstAutoQuestCodeList->setParam(QStringLiteral("TemaCode"), pair.at(0));
        dstAutoQuestCodeList->setParam(QStringLiteral("DocCode"), pair.at(2));
        dstAutoQuestCodeList->open();
        dstAutoQuestCodeList->fetchAll();
        {
            const int fr = dstAutoQuestCodeList->fieldIndex(QStringLiteral("RAZDCODE"));
            const int fg = dstAutoQuestCodeList->fieldIndex(QStringLiteral("GLAVACODE"));
            const int fp = dstAutoQuestCodeList->fieldIndex(QStringLiteral("PARACODE"));
            const int fm = dstAutoQuestCodeList->fieldIndex(QStringLiteral("MQCODE"));
            // A stored maximum of 12 enters the map as 13, the next number to give. A null maximum
            // converts to 0 and gives 1.
            for (int r = 0; r < dstAutoQuestCodeList->rowCount(); ++r)
                next.insert({dstAutoQuestCodeList->value(r, fr).toInt(), dstAutoQuestCodeList->value(r, fg).toInt(),
                             dstAutoQuestCodeList->value(r, fp).toInt()},
                            dstAutoQuestCodeList->value(r, fm).toInt() + 1);
        }
        dstAutoQuestCodeList->close();
        for (const questtext::Question &q : questions) {
            line = q.line;
            auto it = next.find({q.razdCode, q.glavaCode, q.paraCode});
            if (it == next.end())
                it = next.insert({q.razdCode, q.glavaCode, q.paraCode}, 1);
            // Takes the number and moves the counter on in one step, so the next question of the
            // group, wherever it stands in the text, gets the following one.
            const int questCode = (*it)++;

            dstAutoQuest->append();
            dstAutoQuest->setValue(qf[0], level);
            dstAutoQuest->setValue(qf[1], pair.at(0));
            dstAutoQuest->setValue(qf[2], pair.at(1));
            dstAutoQuest->setValue(qf[3], pair.at(2));
            dstAutoQuest->setValue(qf[4], pair.at(3));
            dstAutoQuest->setValue(qf[5], q.razdCode);
            dstAutoQuest->setValue(qf[6], q.glavaCode);
            dstAutoQuest->setValue(qf[7], q.paraCode);
            dstAutoQuest->setValue(qf[8], questCode);
            dstAutoQuest->setValue(qf[9], q.questType);
            dstAutoQuest->setValue(qf[10], q.questText);
            dstAutoQuest->setValue(qf[11], q.helpFile.isEmpty() ? QVariant() : QVariant(q.helpFile));
            dstAutoQuest->post();
            // Taken after the post and before the answers, which carry it as the first part of
            // their key.
            const QVariant sys = dstAutoQuest->value(sysField);
            out.lastSys = sys;
            // Counts posted rows, not committed ones; the failure path sets both counts back to
            // zero.
            ++out.questions;

            for (const questtext::Answer &a : q.answers) {
                line = a.line;
                dstAutoAnswer->append();
                dstAutoAnswer->setValue(af[0], sys);
                dstAutoAnswer->setValue(af[1], level);
                dstAutoAnswer->setValue(af[2], a.ansCode);
                dstAutoAnswer->setValue(af[3], a.ansText);
                dstAutoAnswer->setValue(af[4], a.correct);
                dstAutoAnswer->setValue(af[5], a.ansType);
                dstAutoAnswer->setValue(af[6], a.ansNumber);
                dstAutoAnswer->setValue(af[7], a.prec);
                dstAutoAnswer->post();
                ++out.answers;
            }
        }
        // The rows are all posted by now, so a failing commit is reported with no line.
        line = 0;
        // Reported as done only once it is committed.
        m_tr->commit();
        // Set after the commit has returned; if it throws, ok keeps its initial false.
        out.ok = true;
        return out;
    } catch (const std::exception &e) {
        out.message = QStringLiteral("Неизвестная ошибка") + QStringLiteral("\n") + Dataset::errorMessage(e);
        out.errorLine = line;
    }
    // The message is already built, so nothing that happens during the cleanup can replace the
    // first error.
    abandon();
    // Nothing of a rolled-back import is stored.
    out.lastSys = QVariant();
    out.questions = 0;
    out.answers = 0;
    return out;
}

// Leaves both insert datasets closed and without an open edit, so that write can be called again.
// dstAutoQuestCodeList is not touched, since write closes it before each use.
void QuestImportWriter::abandon()
{
    try {
        if (m_tr->isActive())
            m_tr->rollback();
    } catch (const std::exception &) {
        // The engine drops the transaction in any case; the first error is the one to show.
    }
    // The failure may have come between append and post; that unfinished row has to be cancelled
    // before the close.
    for (Dataset *ds : {dstAutoQuest, dstAutoAnswer})
        if (ds->isEditing())
            ds->cancel();
    dstAutoQuest->close();
    dstAutoAnswer->close();
}
