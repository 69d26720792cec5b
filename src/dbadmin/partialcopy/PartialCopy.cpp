/*
 * Builds the job for a partial copy by taking the whole copy from jobs::copyBTZ() and changing,
 * table by table, the source query, the parameter sets it runs with and the handling of repeats.
 * job() gets the query texts from selectByItem() for themes and documents and from
 * selectByProgram() for programs; the parameter names in those texts must match the names given to
 * keyRuns(). Task and TaskList share a list of template codes that fills up while the job runs, so
 * Task has to be written before TaskList is read. Nothing is queried while the job is being built.
 */
#include "dbadmin/partialcopy/PartialCopy.h"

#include <memory>

namespace partialcopy {

namespace {

using jobs::ColumnType;
using jobs::Table;

// Joins from a question to the link of its own theme and document.
const char *const QuestToTemaDoc =
    "inner join temadoc td on (q.temacode = td.temacode) and (q.temalevel = td.temalevel)"
    " and (q.doccode = td.doccode) and (q.doclevel = td.doclevel) ";

// The end of every statement from a link to the chosen item.
QString toChosen(Filter filter)
{
    // Counts on temadoc being joined already as td. It declares the alias t or d itself, so the
    // statement before it must not use that alias.
    if (filter == Filter::Tema)
        return QStringLiteral("inner join tema t on (td.temacode = t.temacode) and (td.temalevel = t.temalevel)"
                              " where (t.temacode = :temacode) and (t.temalevel = :temalevel) ");
    // Any filter but Tema ends here. Programs do not come this way, since job() sends them to
    // selectByProgram().
    return QStringLiteral("inner join doc d on (td.doccode = d.doccode) and (td.doclevel = d.doclevel)"
                          " where (d.doccode = :doccode) and (d.doclevel = :doclevel) ");
}

// From the chosen item down to its questions by outer joins, which the engine runs in the order
// written, each table reached by the index of its keys. Left to the optimizer, a source whose
// index statistics were never computed (so every base these jobs make) has its answers and
// program links read whole for every chosen item. Each statement tests the key of its last
// table, so only the rows inner joins would give are read.
QString downFromChosen(Filter filter)
{
    // This part opens the from clause, so a caller puts just its select list before it.
    const QString chosen = filter == Filter::Tema
                               ? QStringLiteral("from tema t left join temadoc td on (td.temacode = t.temacode)"
                                                " and (td.temalevel = t.temalevel) ")
                               : QStringLiteral("from doc d left join temadoc td on (td.doccode = d.doccode)"
                                                " and (td.doclevel = d.doclevel) ");
    // All four columns are compared, because a theme may be linked to several documents. With
    // theme 5/1 linked to 7/1 and 8/1, a question of 5/1 and 8/1 joins the second link and not the
    // first.
    return chosen
           + QStringLiteral("left join quest q on (q.temacode = td.temacode) and (q.temalevel = td.temalevel)"
                            " and (q.doccode = td.doccode) and (q.doclevel = td.doclevel) ");
}

// Separate from downFromChosen() because the callers add further left joins between the from part
// and the where. The aliases t and d are the ones declared there.
QString whereChosen(Filter filter)
{
    if (filter == Filter::Tema)
        return QStringLiteral("where (t.temacode = :temacode) and (t.temalevel = :temalevel) ");
    return QStringLiteral("where (d.doccode = :doccode) and (d.doclevel = :doclevel) ");
}

// The queries by themes or by documents, one per table; each ends in the chosen item.
QString selectByItem(Filter filter, const QString &table)
{
    const QString chosen = toChosen(filter);
    // The path for statements that have a question as q: from it to its link, then to the chosen
    // item.
    const QString viaQuest = QLatin1String(QuestToTemaDoc) + chosen;
    if (table == QLatin1String("Tema")) {
        // A chosen theme is read straight from its own table, so it is copied even when no
        // document is linked to it. With documents chosen, a theme is reached through temadoc and
        // needs a link.
        if (filter == Filter::Tema)
            return QStringLiteral("select distinct t.TemaCode, t.TemaLevel, t.TemaName from tema t"
                                  " where (t.temacode = :temacode) and (t.temalevel = :temalevel) ");
        return QStringLiteral("select distinct t.TemaCode, t.TemaLevel, t.TemaName from tema t inner join temadoc td"
                              " on (t.temacode = td.temacode) and (t.temalevel = td.temalevel) ")
               + chosen;
    }
    if (table == QLatin1String("Doc")) {
        // The mirror of the theme case: a chosen document needs no link, while one reached from a
        // chosen theme does.
        if (filter == Filter::Doc)
            return QStringLiteral("select distinct d.DocCode, d.DocLevel, d.DocName, d.DocFile from doc d"
                                  " where (d.doccode = :doccode) and (d.doclevel = :doclevel) ");
        return QStringLiteral(
                   "select distinct d.DocCode, d.DocLevel, d.DocName, d.DocFile from doc d inner join temadoc td"
                   " on (d.doccode = td.doccode) and (d.doclevel = td.doclevel) ")
               + chosen;
    }
    if (table == QLatin1String("TemaDoc"))
        return QStringLiteral("select distinct td.TemaCode, td.TemaLevel, td.DocCode, td.DocLevel from temadoc td ")
               + chosen;
    // The inner join on temadoc leaves out a question whose theme and document pair has no link
    // row.
    if (table == QLatin1String("Quest"))
        return QStringLiteral("select q.* from quest q ") + viaQuest;
    // Needs q from downFromChosen() and must follow it. Both Programm and QuestProg are reached
    // through these links.
    const QString questProgs = QStringLiteral("left join questprog qp on (qp.sysquestcode = q.sysquestcode)"
                                              " and (qp.sysquestlevel = q.sysquestlevel) ");
    // Take a link with two questions, one with four answers and one with none: the left joins give
    // five rows, and the null test at the end leaves the four real ones.
    if (table == QLatin1String("Answer"))
        return QStringLiteral("select a.* ") + downFromChosen(filter)
               + QStringLiteral("left join answer a on (a.sysquestcode = q.sysquestcode)"
                                " and (a.sysquestlevel = q.sysquestlevel) ")
               + whereChosen(filter) + QStringLiteral("and (a.sysquestcode is not null) ");
    // Distinct is needed because a program comes up once for each of its questions under the
    // chosen item. The null test drops questions that are in no program.
    if (table == QLatin1String("Programm"))
        return QStringLiteral("select distinct p.ProgCode, p.ProgLevel, p.ProgNum, p.ProgName ")
               + downFromChosen(filter) + questProgs
               + QStringLiteral("left join programm p on (p.progcode = qp.progcode) and (p.proglevel = qp.proglevel) ")
               + whereChosen(filter) + QStringLiteral("and (p.progcode is not null) ");
    if (table == QLatin1String("QuestProg"))
        return QStringLiteral("select distinct qp.ProgCode, qp.ProgLevel, qp.SysQuestCode, qp.SysQuestLevel ")
               + downFromChosen(filter) + questProgs + whereChosen(filter)
               + QStringLiteral("and (qp.progcode is not null) ");
    // Leads from a ticket to its questions. It starts from the alias qc, which the QCardSet and
    // QCard statements have to declare first.
    const QString ticketRows = QStringLiteral(
        "inner join qcardlist qcl on (qc.qcardsetcode = qcl.qcardsetcode) and (qc.qcardcode = qcl.qcardcode)"
        " inner join quest q on (qcl.sysquestcode = q.sysquestcode) and (qcl.sysquestlevel = q.sysquestlevel) ");
    // One reached question is enough to bring in its ticket and the ticket's set.
    if (table == QLatin1String("QCardSet"))
        return QStringLiteral(
                   "select distinct qcs.QCardSetCode, qcs.QCardSetName, qcs.ProgCode, qcs.ProgLevel from qcardset qcs"
                   " inner join qcard qc on (qcs.qcardsetcode = qc.qcardsetcode) ")
               + ticketRows + viaQuest;
    if (table == QLatin1String("QCard"))
        return QStringLiteral("select distinct qc.QCardSetCode, qc.QCardCode, qc.QCardName from qcard qc ") + ticketRows
               + viaQuest;
    // Lists just the reached questions, not the full ticket: if three of a ticket's ten questions
    // are under the chosen item, three rows are read.
    if (table == QLatin1String("QCardList"))
        return QStringLiteral("select distinct qcl.QCardSetCode, qcl.QCardCode, qcl.SysQuestCode, qcl.SysQuestLevel"
                              " from qcardlist qcl inner join quest q on (qcl.sysquestcode = q.sysquestcode)"
                              " and (qcl.sysquestlevel = q.sysquestlevel) ")
               + viaQuest;
    // A template row names a theme and a document. It is matched to their link by all four
    // columns, so here too a pair without a temadoc row is left out.
    const QString templateRows =
        QStringLiteral("inner join temadoc td on (tl.temacode = td.temacode) and (tl.temalevel = td.temalevel)"
                       " and (tl.doccode = td.doccode) and (tl.doclevel = td.doclevel) ");
    if (table == QLatin1String("Task"))
        return QStringLiteral(
                   "select distinct tk.TaskCode, tk.TestCode, tk.ProgCode, tk.ProgLevel, tk.TaskName from task tk"
                   " inner join tasklist tl on (tk.taskcode = tl.taskcode) ")
               + templateRows + chosen;
    // As with tickets, a template brings the rows that lead to the chosen item, while its other
    // rows stay behind.
    if (table == QLatin1String("TaskList"))
        return QStringLiteral(
                   "select distinct tl.TaskCode, tl.TemaCode, tl.TemaLevel, tl.DocCode, tl.DocLevel, tl.QuestCnt,"
                   " tl.Grp from tasklist tl ")
               + templateRows + chosen;
    // job() skips these two tables before asking for a query. The names are compared with case,
    // and a table added to the whole copy needs a branch here and in selectByProgram(), or a place
    // in isWhole(); otherwise its query becomes empty.
    return QString(); // Sys and TestOpt: whole
}

// By programs: the themes, documents and links under which a question of the program is filed.
const char *const ProgramLinks = "inner join temadoc td on (t.temacode = td.temacode) and (t.temalevel = td.temalevel)"
                                 " inner join quest q on (td.temacode = q.temacode) and (td.temalevel = q.temalevel)"
                                 " and (td.doccode = q.doccode) and (td.doclevel = q.doclevel)"
                                 " inner join questprog qp on (q.sysquestcode = qp.sysquestcode)"
                                 " and (q.sysquestlevel = qp.sysquestlevel) ";
// Relies on the alias qp, which ProgramLinks declares last.
const char *const ChosenProgram = "where (qp.progcode = :progcode) and (qp.proglevel = :proglevel) ";

QString selectByProgram(const QString &table)
{
    // The links text continues from "tema t", so each statement that uses it starts from that
    // table, even the one that selects documents.
    const QString links = QLatin1String(ProgramLinks);
    const QString chosen = QLatin1String(ChosenProgram);
    if (table == QLatin1String("Tema"))
        return QStringLiteral("select distinct t.TemaCode, t.TemaLevel, t.TemaName from tema t ") + links + chosen;
    // The join to doc has to stand between the links, which declare td, and the where clause.
    if (table == QLatin1String("Doc"))
        return QStringLiteral("select distinct d.DocCode, d.DocLevel, d.DocName, d.DocFile from tema t ") + links
               + QStringLiteral("inner join doc d on (td.doccode = d.doccode) and (td.doclevel = d.doclevel) ")
               + chosen;
    if (table == QLatin1String("TemaDoc"))
        return QStringLiteral("select distinct td.TemaCode, td.TemaLevel, td.DocCode, td.DocLevel from tema t ") + links
               + chosen;
    // One run per program: a question or answer of two chosen programs is written once. Read
    // from the program's links down, as downFromChosen does (a link names its question once).
    if (table == QLatin1String("Quest"))
        return QStringLiteral("Select q.* from QuestProg qp left join Quest q on q.SysQuestCode= qp.SysQuestCode AND"
                              " q.SysQuestLevel= qp.SysQuestLevel where qp.ProgCode= :ProgCode AND"
                              " qp.ProgLevel= :ProgLevel AND q.SysQuestCode is not null");
    // Goes from the program's links straight to the answers by question code and level, without
    // passing through Quest.
    if (table == QLatin1String("Answer"))
        return QStringLiteral("Select a.* from QuestProg qp left join Answer a on a.SysQuestCode= qp.SysQuestCode AND"
                              " a.SysQuestLevel= qp.SysQuestLevel where qp.ProgCode= :ProgCode AND"
                              " qp.ProgLevel= :ProgLevel AND a.SysQuestCode is not null");
    if (table == QLatin1String("Programm"))
        return QStringLiteral("Select * from Programm where ProgCode= :ProgCode AND ProgLevel= :ProgLevel");
    if (table == QLatin1String("QuestProg"))
        return QStringLiteral("Select * from QuestProg where ProgCode= :ProgCode AND ProgLevel= :ProgLevel");
    // Ticket sets are taken by the program they name themselves, not through their questions as in
    // selectByItem().
    if (table == QLatin1String("QCardSet"))
        return QStringLiteral("Select * from QCardSet where ProgCode= :ProgCode AND ProgLevel= :ProgLevel");
    if (table == QLatin1String("QCard"))
        return QStringLiteral(
            "Select * from QCard  qc where EXISTS (Select * from QCardSet qcs where ProgCode= :ProgCode"
            " AND ProgLevel= :ProgLevel and qcs.QCardSetCode=qc.QCardSetCode)");
    // The program is tested on the ticket set, so the condition climbs from the row to its ticket
    // and from there to the set. EXISTS gives each row once, where a join could repeat it.
    if (table == QLatin1String("QCardList"))
        return QStringLiteral("Select * from QCardList qcl where EXISTS (Select * from QCard qc where"
                              " qcl.QCardSetCode=qc.QCardSetCode and qcl.QCardCode=qc.QCardCode and EXISTS (Select *"
                              " from QCardSet qcs where ProgCode= :ProgCode AND ProgLevel= :ProgLevel and"
                              " qcs.QCardSetCode=qc.QCardSetCode))");
    if (table == QLatin1String("Task"))
        return QStringLiteral("Select * from Task where ProgCode= :ProgCode AND ProgLevel= :ProgLevel");
    // Read per template code of the chosen programs.
    if (table == QLatin1String("TaskList"))
        return QStringLiteral("Select * from TaskList where TaskCode= :TaskCode");
    return QString();
}

// Makes one parameter set per chosen key, in the order of the choice. Keys (5, 1) and (7, 2) with
// the names temacode and temalevel give {temacode 5, temalevel 1} and {temacode 7, temalevel 2}.
// No keys give no runs.
QList<QVariantMap> keyRuns(const QList<Key> &keys, const QString &code, const QString &level)
{
    QList<QVariantMap> runs;
    for (const Key &k : keys)
        runs << QVariantMap{{code, k.first}, {level, k.second}};
    return runs;
}

// Tables that keep the query and runs they have in the whole copy.
bool isWhole(const QString &table)
{
    return table == QLatin1String("Sys") || table == QLatin1String("TestOpt");
}

} // namespace

jobs::Job job(Filter filter, const QList<Key> &keys)
{
    jobs::Job j = jobs::copyBTZ();
    // The names follow the spelling of the parameters in the query texts: lower case in
    // selectByItem(), mixed case in selectByProgram().
    const QList<QVariantMap> byItem =
        filter == Filter::Tema  ? keyRuns(keys, QStringLiteral("temacode"), QStringLiteral("temalevel"))
        : filter == Filter::Doc ? keyRuns(keys, QStringLiteral("doccode"), QStringLiteral("doclevel"))
                                : keyRuns(keys, QStringLiteral("ProgCode"), QStringLiteral("ProgLevel"));
    // The template codes the Task step writes, in the order it reads them.
    auto taskCodes = std::make_shared<QList<QVariant>>();

    for (Table &t : j.tables) {
        // Done ahead of the split by filter, so it holds for all three kinds of choice. Text
        // columns keep their type.
        if (t.name == QLatin1String("Task")) {
            // A template's regulation and program go over as plain integers: empty arrives as 0.
            for (jobs::Column &c : t.columns)
                if (c.type != ColumnType::Text)
                    c.type = ColumnType::Int;
        }
        if (isWhole(t.name))
            continue;
        if (filter == Filter::Prog) {
            t.select = selectByProgram(t.name);
            // Distinct works within one run, so a theme, document or link shared by two chosen
            // programs is read again in the second run.
            t.guarded =
                t.name == QLatin1String("Tema") || t.name == QLatin1String("Doc") || t.name == QLatin1String("TemaDoc");
            // If question 12/1 is in two chosen programs, both runs read it, and these columns
            // identify the second row as a repeat. Answers need AnsCode as well, or the answers of
            // one question would count as the same row.
            if (t.name == QLatin1String("Quest"))
                t.distinctBy = {QStringLiteral("SysQuestCode"), QStringLiteral("SysQuestLevel")};
            else if (t.name == QLatin1String("Answer"))
                t.distinctBy = {QStringLiteral("SysQuestCode"), QStringLiteral("SysQuestLevel"),
                                QStringLiteral("AnsCode")};
            if (t.name == QLatin1String("Task")) {
                // Takes the first value of the row as the template code, so TaskCode has to stay
                // the first column of Task. The lambda holds the list by shared pointer, which
                // keeps it alive after job() returns.
                t.rowWritten = [taskCodes](const QVariantList &values) { taskCodes->append(values.value(0)); };
            }
            if (t.name == QLatin1String("TaskList")) {
                // The list is still empty when job() returns, so the runs are worked out when this
                // function is called. After templates 11 and 14 are written it gives two runs,
                // TaskCode 11 and TaskCode 14; called before Task, it would give none.
                t.runs = [taskCodes] {
                    QList<QVariantMap> runs;
                    for (const QVariant &code : *taskCodes)
                        runs << QVariantMap{{QStringLiteral("TaskCode"), code}};
                    return runs;
                };
                // Skips the assignment below, which would replace these runs with the program
                // keys.
                continue;
            }
        } else {
            t.select = selectByItem(filter, t.name);
            // Chosen items can reach the same rows: a document linked to themes 5/1 and 6/1 is
            // read in the runs of both.
            t.guarded = true;
        }
        // The parameter sets are captured by value, because the function is called after job() has
        // returned.
        t.runs = [byItem] { return byItem; };
    }
    return j;
}

} // namespace partialcopy
