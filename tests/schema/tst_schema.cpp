// The three schema scripts as the programs meet them: identity rows, columns and their
// types, keys and cascades, the rows the administration jobs write, and the rights of the
// system's account.

#include "Embedded.h"
#include "TempBase.h"
#include "TestSupport.h"

#include "common/account/DbAccount.h"
#include "common/dbcreate/DbCreator.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>

using testsupport::BaseConnection;
using testsupport::TempBase;

namespace {

// Builds throwaway bases for the three kinds and checks, through plain SQL and the engine's system
// tables, what the schema scripts made of them. The lists of tables, columns and generators near
// the top are the expected side, and the system-table queries render the real base in the same
// sorted text form so the two compare directly. Each test slot takes its rows from the matching
// _data slot, makes its own base and talks to it over a connection with one transaction. Refusals
// by the engine arrive as exceptions, which a helper turns into error codes. The account and the
// engine have to be set up before the first test, and kinds travel through the test data as int.
DbKind kindOf(int k)
{
    return static_cast<DbKind>(k);
}

// Binding goes by name, so the order of the map does not matter, but each key has to be spelled
// like a :Name in the statement.
void bind(fb::Query &q, const QVariantMap &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
}

// Runs one statement without committing, so the caller decides whether the work is kept. An engine
// error leaves as an exception; wrap the call in failureOf() where a refusal is expected.
void exec(fb::Transaction *tr, const QString &sql, const QVariantMap &params = {})
{
    fb::Query q(tr, sql);
    bind(q, params);
    q.execute();
}

// Gives the first column of the first row. With no row it gives an invalid QVariant, which reads
// as null just as a NULL column does, so a caller that must tell the two apart has to count the
// rows as well.
QVariant scalar(fb::Transaction *tr, const QString &sql, const QVariantMap &params = {})
{
    fb::Query q(tr, sql);
    bind(q, params);
    q.execute();
    if (!q.next())
        return QVariant();
    // The value is taken before the query is closed, while the row is still current.
    const QVariant v = q.value(0);
    q.close();
    return v;
}

// A table name counts its rows; anything else is a select of one count.
int count(fb::Transaction *tr, const QString &tableOrSelect)
{
    // The test is merely whether the text holds a space: "Quest" becomes "select count(*) from
    // Quest", while "select count(*) from QCardList where ..." is run unchanged.
    const QString sql = tableOrSelect.contains(QLatin1Char(' '))
                            ? tableOrSelect
                            : QStringLiteral("select count(*) from ") + tableOrSelect;
    // A select that yields no row reads as 0 here, since an invalid QVariant converts to 0.
    return scalar(tr, sql).toInt();
}

// The engine's code of the failure of f, 0 when it succeeds.
intptr_t failureOf(const std::function<void()> &f)
{
    // Only errors reported by the server become a code. Any other exception passes through and
    // fails the test, so a fault in the test itself is not mistaken for an expected refusal.
    try {
        f();
    } catch (const fb::ServerError &e) {
        return e.errorCode();
    }
    return 0;
}

// Pairs the n-th name of a comma-separated list with the n-th value, giving the named parameters
// of a Step. For "TemaCode, TemaName, TemaLevel" and {1, "", 2} the map holds TemaCode=1, an empty
// TemaName and TemaLevel=2.
QVariantMap values(const char *columns, const QVariantList &list)
{
    const QStringList names = QString::fromLatin1(columns).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The lengths must agree because the loop indexes the value list by the position of the name.
    // Q_ASSERT is compiled out under QT_NO_DEBUG, so keep both lists in step when adding a column.
    Q_ASSERT(names.size() == list.size());
    QVariantMap map;
    for (int i = 0; i < names.size(); ++i)
        map.insert(names.at(i).trimmed(), list.at(i));
    return map;
}

// Columns of every table, as the programs read and write them. A plain "varchar" or "text"
// is WIN1251; anything else shows its character set.
struct TableSpec {
    // Mixed case is fine here: unquoted names in SQL are folded to upper case, and comparisons
    // with the system tables convert the name first.
    const char *table;
    // Entries have the form "Name type", parted by commas. expectedColumns() splits on the comma
    // and then on the space, so a type has to be one word without a comma.
    const char *columns;
};

// The expected side of several tests: columns() compares the types, while copyJobRowsAccepted()
// and grants() walk the table names. A table added to a script has to be added here too, or
// columns() fails on the extra lines. The order of columns does not matter, as both sides are
// sorted.
QList<TableSpec> tableSpecs(DbKind kind)
{
    // Sys has the same shape in all three kinds, so it is described once and put first in each
    // list.
    const TableSpec sys{"Sys", "Param varchar, Content varchar, Script text"};
    switch (kind) {
    case DbKind::BTZ:
        return {
            sys,
            {"Tema", "TemaCode int, TemaLevel int, TemaName varchar"},
            {"Doc", "DocCode int, DocLevel int, DocName varchar, DocFile varchar"},
            {"TemaDoc", "TemaCode int, TemaLevel int, DocCode int, DocLevel int"},
            {"Quest", "SysQuestCode int, SysQuestLevel int, TemaCode int, TemaLevel int, DocCode int, DocLevel int, "
                      "RazdCode int, GlavaCode int, ParaCode int, QuestCode int, QuestType int, QuestText text, "
                      "HelpFile varchar, PictFile varchar, PictComment varchar, PictBody binary"},
            {"Answer", "SysQuestCode int, SysQuestLevel int, AnsCode int, AnsText text, Correct int, AnsType int, "
                       "AnsNumber double, Prec double"},
            {"Programm", "ProgCode int, ProgLevel int, ProgNum int, ProgName varchar"},
            {"QuestProg", "ProgCode int, ProgLevel int, SysQuestCode int, SysQuestLevel int"},
            {"QCardSet", "QCardSetCode int, QCardSetName varchar, ProgCode int, ProgLevel int"},
            {"QCard", "QCardSetCode int, QCardCode int, QCardName varchar"},
            {"QCardList", "QCardSetCode int, QCardCode int, SysQuestCode int, SysQuestLevel int"},
            {"TestOpt", "TestCode int, TestName varchar, TestType int, Correct double, Wrong double, Missed double, "
                        "Ex double, Good double, Satisf double, TestTime int, Examiner text, KeepQuest int, "
                        "ShowAnsCnt int, NextDate double, ShowNextDate int"},
            {"Task", "TaskCode int, TaskName varchar, ProgCode int, ProgLevel int, TestCode int"},
            {"TaskList",
             "TaskCode int, TemaCode int, TemaLevel int, DocCode int, DocLevel int, QuestCnt int, Grp int"}};
    case DbKind::Person:
        return {sys,
                {"Firm", "FirmCode int, FirmName varchar"},
                {"Post", "PostCode int, PostName varchar"},
                {"Person", "PersCode int, FIO varchar, FirmCode int, PostCode int"}};
    case DbKind::Prot:
        return {sys,
                {"Protocol", "ProtCode int, CurDate date, FIO varchar, FirmName varchar, PostName varchar, "
                             "ProgName varchar, QCardName varchar, flQCardSet int, TestName varchar, TestType int, "
                             "Correct double, Wrong double, Missed double, Ex double, Good double, Satisf double, "
                             "TestTime int, Examiner text, KeepQuest int, ShowAnsCnt int, ShowNextDate int, "
                             "NextDate varchar, QuestCnt int, Mark double, TestBegin timestamp, TestEnd timestamp, "
                             "TestInterval time"},
                {"ProtTema", "ProtCode int, TemaCode int, TemaLevel int, TemaName varchar"},
                {"ProtDoc", "ProtCode int, TemaCode int, TemaLevel int, DocCode int, DocLevel int, DocName varchar"},
                {"ProtQuest", "ProtCode int, SysQuestCode int, SysQuestLevel int, TemaCode int, TemaLevel int, "
                              "DocCode int, DocLevel int, QuestType int, QuestText text, HelpFile varchar, "
                              "PictFile varchar, PictComment varchar, PictBody binary, Correct int, Ball double, "
                              "CorrAnsCnt int, SelAnsCnt int, SelCorrAnsCnt int"},
                {"ProtAns",
                 "ProtCode int, SysQuestCode int, SysQuestLevel int, AnsCode int, AnsText text, Correct int, "
                 "AnsType int, AnsNum int, AnsNumEtalon double, AnsNumSet double, AnsNumPrec double, "
                 "flCorrAns int, flSelAns int, flSelCorrAns int"}};
    }
    // Reached only for a number outside the three kinds; the empty list then fails the comparison
    // in columns().
    return {};
}

// Keeps the order and letter case of the specs. grants() relies on the list not being empty, since
// it takes the last name for the account without rights.
QStringList tableNames(DbKind kind)
{
    QStringList names;
    for (const TableSpec &t : tableSpecs(kind))
        names << QString::fromLatin1(t.table);
    return names;
}

// Turns the specs into the line form actualColumns() produces: "TemaCode int" under Tema becomes
// "TEMA.TEMACODE int". Names are put in upper case because that is how the engine stores unquoted
// identifiers.
QStringList expectedColumns(DbKind kind)
{
    QStringList lines;
    for (const TableSpec &t : tableSpecs(kind)) {
        const QStringList cols = QString::fromLatin1(t.columns).split(QLatin1Char(','));
        for (const QString &c : cols) {
            // simplified() drops the blank left after each comma, so the split gives the name at 0
            // and the type at 1.
            const QStringList parts = c.simplified().split(QLatin1Char(' '));
            lines << QStringLiteral("%1.%2 %3")
                         .arg(QString::fromLatin1(t.table).toUpper(), parts.at(0).toUpper(), parts.at(1));
        }
    }
    // Sorting both sides by the same QString order makes the comparison independent of the order
    // in which the script declares columns.
    lines.sort();
    return lines;
}

// These lists have to stay in alphabetical order and upper case, because columns() compares them
// as they stand with the sorted output of linesOf().
QStringList generators(DbKind kind)
{
    switch (kind) {
    case DbKind::BTZ:
        return {"GN_DOCCODE",  "GN_PROGCODE", "GN_QCARDSET", "GN_SYSQUESTCODE",
                "GN_TASKCODE", "GN_TEMACODE", "GN_TESTCODE"};
    case DbKind::Person: return {"GN_FIRMCODE", "GN_PERSCODE", "GN_POSTCODE"};
    case DbKind::Prot: return {"GN_PROTCODE"};
    }
    return {};
}

// The administration program's fixed generator script of an empty base.
QString zeroGeneratorScript(DbKind kind)
{
    // GN_QCardSet is written in mixed case but names the same generator as GN_QCARDSET, since it
    // is not quoted.
    switch (kind) {
    case DbKind::BTZ:
        return QStringLiteral(
            "SET GENERATOR GN_QCardSet TO 0;\nSET GENERATOR GN_DOCCODE TO 0;\nSET GENERATOR GN_PROGCODE TO 0;\n"
            "SET GENERATOR GN_SYSQUESTCODE TO 0;\nSET GENERATOR GN_TASKCODE TO 0;\n"
            "SET GENERATOR GN_TEMACODE TO 0;\nSET GENERATOR GN_TESTCODE TO 0;");
    case DbKind::Person:
        return QStringLiteral(
            "SET GENERATOR GN_FIRMCODE TO 0;\nSET GENERATOR GN_PERSCODE TO 0;\nSET GENERATOR GN_POSTCODE TO 0;");
    case DbKind::Prot: return QStringLiteral("SET GENERATOR GN_PROTCODE TO 0;");
    }
    return {};
}

// Translates the numbers of rdb$fields into the short words of the specs. For example type 37 with
// character set 52 gives "varchar", the same type with set 0 gives "varchar/cs0", and type 261
// with subtype 1 and set 52 gives "text".
QString typeName(int type, int subType, int charset, int scale)
{
    // A fixed-point column is an integer type with a scale. No spec uses the word "scaled", so
    // such a column shows up as a difference instead of passing for an int.
    if (scale != 0)
        return QStringLiteral("scaled");
    QString name;
    bool text = false;
    switch (type) {
    case 7: name = QStringLiteral("smallint"); break;
    case 8: name = QStringLiteral("int"); break;
    case 16: name = QStringLiteral("bigint"); break;
    // Kept apart from double on purpose: a float cannot hold 0.3 closely enough for the threshold
    // comparisons in thresholdShare().
    case 10: name = QStringLiteral("float"); break;
    case 27: name = QStringLiteral("double"); break;
    case 12: name = QStringLiteral("date"); break;
    case 13: name = QStringLiteral("time"); break;
    case 35: name = QStringLiteral("timestamp"); break;
    case 14:
        name = QStringLiteral("char");
        text = true;
        break;
    case 37:
        name = QStringLiteral("varchar");
        text = true;
        break;
    case 261:
        // Both kinds of blob share one type number, and only subtype 1 holds text. The flag also
        // decides whether the character set is looked at below.
        text = subType == 1;
        name = text ? QStringLiteral("text") : QStringLiteral("binary");
        break;
    // An unknown type keeps its number in the name, so the failing comparison tells which one it
    // was.
    default: name = QStringLiteral("type%1").arg(type);
    }
    // Restricted to text, since numbers and binary blobs arrive with set 0 and would otherwise
    // turn into something like "int/cs0".
    if (text && charset != 52) // 52 = WIN1251
        name += QStringLiteral("/cs%1").arg(charset);
    return name;
}

// Reads the columns of the real base. A column's type is not in rdb$relation_fields but in the
// domain its field source names, hence the join to rdb$fields.
QStringList actualColumns(fb::Transaction *tr)
{
    // trim() removes the blank padding of the system name columns, and coalesce() covers
    // attributes that are NULL where they do not apply, such as the character set of a number. The
    // system flag filter leaves out the engine's own relations.
    fb::Query q(
        tr,
        QStringLiteral(
            "select trim(rf.rdb$relation_name), trim(rf.rdb$field_name), f.rdb$field_type, "
            "coalesce(f.rdb$field_sub_type, 0), coalesce(f.rdb$character_set_id, 0), coalesce(f.rdb$field_scale, 0) "
            "from rdb$relation_fields rf "
            "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
            "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
            "where coalesce(r.rdb$system_flag, 0) = 0"));
    q.execute();
    QStringList lines;
    // The format has to match expectedColumns() exactly, down to the dot and the single space.
    while (q.next())
        lines << QStringLiteral("%1.%2 %3")
                     .arg(q.value(0).toString(), q.value(1).toString(),
                          typeName(q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt(), q.value(5).toInt()));
    lines.sort();
    return lines;
}

// Makes one line per row with the cells joined by a space, then sorts, so callers need no "order
// by" and can compare with a sorted list.
QStringList linesOf(fb::Transaction *tr, const QString &sql)
{
    fb::Query q(tr, sql);
    q.execute();
    QStringList lines;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.columnCount(); ++i)
            cells << q.value(i).toString();
        lines << cells.join(QLatin1Char(' '));
    }
    lines.sort();
    return lines;
}

// Everything a second base built from the stored script must have alike.
QStringList schemaSignature(fb::Transaction *tr)
{
    // The parts below open with a word such as 'GEN' or 'KEY', so equal names of different sorts
    // of object stay distinct after the final sort and a difference shows what it belongs to.
    QStringList s = actualColumns(tr);
    s << linesOf(tr, QStringLiteral("select 'GEN', trim(rdb$generator_name) from rdb$generators "
                                    "where coalesce(rdb$system_flag, 0) = 0"));
    // The left join keeps primary and unique keys, which have no row in rdb$ref_constraints; their
    // last three cells become empty through coalesce. For a foreign key these cells hold the key
    // it refers to and its update and delete rules, so a lost cascade shows up here.
    s << linesOf(
        tr, QStringLiteral(
                "select 'KEY', trim(rc.rdb$relation_name), trim(rc.rdb$constraint_name), trim(rc.rdb$constraint_type), "
                "trim(coalesce(ref.rdb$const_name_uq, '')), trim(coalesce(ref.rdb$update_rule, '')), "
                "trim(coalesce(ref.rdb$delete_rule, '')) "
                "from rdb$relation_constraints rc "
                "left join rdb$ref_constraints ref on ref.rdb$constraint_name = rc.rdb$constraint_name "
                "where rc.rdb$constraint_type in ('PRIMARY KEY', 'FOREIGN KEY', 'UNIQUE')"));
    // One line per index segment with its position, so two indexes over the same columns in a
    // different order do not compare equal.
    s << linesOf(
        tr,
        QStringLiteral(
            "select 'IDX', trim(i.rdb$relation_name), trim(i.rdb$index_name), s.rdb$field_position, trim(s.rdb$field_name) "
            "from rdb$indices i join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name "
            "where coalesce(i.rdb$system_flag, 0) = 0"));
    // Includes the grant option, so a right that may be passed on differs from one that may not.
    s << linesOf(
        tr, QStringLiteral("select 'GRANT', trim(rdb$user), trim(rdb$relation_name), rdb$privilege, rdb$grant_option "
                           "from rdb$user_privileges where rdb$user = 'VELT'"));
    s.sort();
    return s;
}

// One statement of a copy job with its values. The text should start with exactly "Insert" if it
// adds a row, because copyJobRowsAccepted() counts the steps by that word.
struct Step {
    QString sql;
    QVariantMap params;
};

// The date that stands for "no date" in the copied rows. The TestInterval value below uses the
// same day with a time of day, as its column keeps the time alone.
const QDateTime kZeroDateTime(QDate(1899, 12, 30), QTime(0, 0));

// Rows as the copy jobs write them, in their table order, with the values those jobs
// produce: NULLs turned into 0 or empty text, 0 in the template columns of a partial copy,
// ticket and template rows that point at questions and links the copy does not hold.
QList<Step> copySteps(DbKind kind, QByteArray picture)
{
    // Shared by all three kinds. The Param given must be one the new base does not already hold,
    // since Param is the key of Sys.
    const QString sysInsert =
        QStringLiteral("Insert into Sys (Param, Content, Script) values (:Param, :Content, :Script)");
    switch (kind) {
    case DbKind::BTZ: {
        // PictBody is missing here on purpose: the picture follows in an update of its own, so the
        // row first exists without one.
        const QString quest = QStringLiteral(
            "Insert into Quest (TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, "
            "SysQuestCode, SysQuestLevel, QuestText, HelpFile, PictFile, PictComment, QuestType) values (:TemaCode, "
            ":TemaLevel, :DocCode, :DocLevel, :RazdCode, :GlavaCode, :ParaCode, :QuestCode, :SysQuestCode, "
            ":SysQuestLevel, :QuestText, :HelpFile, :PictFile, :PictComment, :QuestType)");
        // Names the values in the order the rows below give them. It has to hold each parameter of
        // the insert above, with the same spelling; the order of the table's own columns plays no
        // part.
        const char *questCols = "TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, "
                                "SysQuestCode, SysQuestLevel, QuestText, HelpFile, PictFile, PictComment, QuestType";
        // Finds the question by code and level together, so the step has to come after the insert
        // of that question.
        const QString pict = QStringLiteral(
            "Update Quest Set PictBody= :PictBody where SysQuestCode= :SysQuestCode AND SysQuestLevel= :SysQuestLevel");
        // AnsNumber and Prec get 0.0 for answers that are not numeric. The third answer below
        // shows a numeric one, 2.5 with 0.1.
        const QString answer = QStringLiteral(
            "Insert into Answer (AnsCode, SysQuestCode, SysQuestLevel, AnsText, Correct, AnsType, AnsNumber, Prec) "
            "values (:AnsCode, :SysQuestCode, :SysQuestLevel, :AnsText, :Correct, :AnsType, :AnsNumber, :Prec)");
        const char *answerCols = "AnsCode, SysQuestCode, SysQuestLevel, AnsText, Correct, AnsType, AnsNumber, Prec";
        // TestCode, ProgCode and ProgLevel come in three forms below: all NULL, all 0, and naming
        // real rows.
        const QString task = QStringLiteral(
            "Insert into Task (TaskCode, TestCode, ProgCode, ProgLevel, TaskName) values (:TaskCode, :TestCode, "
            ":ProgCode, :ProgLevel, :TaskName)");
        const char *taskCols = "TaskCode, TestCode, ProgCode, ProgLevel, TaskName";
        // The theme and document of a template row need not exist in the copy, which the second of
        // the two rows below shows.
        const QString taskList = QStringLiteral(
            "Insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (:TaskCode, "
            ":TemaCode, :TemaLevel, :DocCode, :DocLevel, :QuestCnt, :Grp)");
        const char *taskListCols = "TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp";
        // The ticket has to exist, but the question need not: one row below names question 999 at
        // level 3, which is not in the base.
        const QString qcardList = QStringLiteral(
            "Insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (:QCardSetCode, "
            ":QCardCode, :SysQuestCode, :SysQuestLevel)");
        const char *qcardListCols = "QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel";
        const QString tema = QStringLiteral(
            "Insert into Tema (TemaCode, TemaName, TemaLevel) values (:TemaCode, :TemaName, :TemaLevel)");
        // The order matters: themes and documents come before their link, the link before its
        // questions, and questions before answers and program links. Odd values are deliberate:
        // "curlevel" stands beside the base's own "CurLevel" because the key tells letter case
        // apart, template 2 points at program 0 and test 0 that do not exist, and template 3 has a
        // row for theme 7 and document 70, also absent.
        return {
            {tema, values("TemaCode, TemaName, TemaLevel", {1, QStringLiteral("Электробезопасность"), 1})},
            {tema, values("TemaCode, TemaName, TemaLevel", {1, QString(), 2})},
            {QStringLiteral(
                 "Insert into Doc (DocCode, DocName, DocFile, DocLevel) values (:DocCode, :DocName, :DocFile, :DocLevel)"),
             values("DocCode, DocName, DocFile, DocLevel",
                    {10, QStringLiteral("Правила"), QStringLiteral("pue/ch1.htm"), 1})},
            {QStringLiteral(
                 "Insert into TemaDoc (TemaCode, DocCode, DocLevel, TemaLevel) values (:TemaCode, :DocCode, :DocLevel, :TemaLevel)"),
             values("TemaCode, DocCode, DocLevel, TemaLevel", {1, 10, 1, 1})},
            {quest,
             values(questCols, {1, 1, 10, 1, 1, 2, 3, 1, 100, 1, QStringLiteral("Что такое\nзаземление?"),
                                QStringLiteral("pue/ch1.htm#p3"), QStringLiteral(".jpg"), QStringLiteral("Схема"), 1})},
            {pict, values("PictBody, SysQuestCode, SysQuestLevel", {picture, 100, 1})},
            {quest,
             values(questCols, {1, 1, 10, 1, 1, 2, 3, 2, 101, 1, QString(), QString(), QString(), QString(), 4})},
            {pict, values("PictBody, SysQuestCode, SysQuestLevel", {QByteArray(), 101, 1})},
            {answer, values(answerCols, {1, 100, 1, QStringLiteral("Соединение с землёй"), 1, 0, 0.0, 0.0})},
            {answer, values(answerCols, {2, 100, 1, QString(), 0, 0, 0.0, 0.0})},
            {answer, values(answerCols, {1, 101, 1, QString(), 0, 0, 2.5, 0.1})},
            {QStringLiteral(
                 "Insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (:ProgCode, :ProgLevel, :ProgNum, :ProgName)"),
             values("ProgCode, ProgLevel, ProgNum, ProgName", {5, 1, 1, QStringLiteral("Программа")})},
            {QStringLiteral(
                 "Insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (:ProgCode, :ProgLevel, :SysQuestCode, :SysQuestLevel)"),
             values("ProgCode, ProgLevel, SysQuestCode, SysQuestLevel", {5, 1, 100, 1})},
            {QStringLiteral(
                 "Insert into QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) values (:QCardSetCode, :QCardSetName, :ProgCode, :ProgLevel)"),
             values("QCardSetCode, QCardSetName, ProgCode, ProgLevel",
                    {1, QStringLiteral("Комплект"), QVariant(), QVariant()})},
            {QStringLiteral(
                 "Insert into QCard (QCardSetCode, QCardCode, QCardName) values (:QCardSetCode, :QCardCode, :QCardName)"),
             values("QCardSetCode, QCardCode, QCardName", {1, 1, QString()})},
            {qcardList, values(qcardListCols, {1, 1, 100, 1})},
            {qcardList, values(qcardListCols, {1, 1, 999, 3})},
            {sysInsert, values("Param, Content, Script", {QStringLiteral("curlevel"), QStringLiteral("7"), QString()})},
            {QStringLiteral(
                 "Insert into TestOpt (TestCode, TestName, TestType, Correct, Wrong, Missed, Ex, Good, Satisf, "
                 "TestTime, Examiner, KeepQuest, ShowAnsCnt, NextDate, ShowNextDate) values (:TestCode, :TestName, "
                 ":TestType, :Correct, :Wrong, :Missed, :Ex, :Good, :Satisf, :TestTime, :Examiner, :KeepQuest, "
                 ":ShowAnsCnt, :NextDate, :ShowNextDate)"),
             values(
                 "TestCode, TestName, TestType, Correct, Wrong, Missed, Ex, Good, Satisf, TestTime, Examiner, KeepQuest, "
                 "ShowAnsCnt, NextDate, ShowNextDate",
                 {1, QStringLiteral("Ежегодная проверка"), 1, 1.0, -0.5, 0.0, 0.9, 0.7, 0.3, 30,
                  QStringLiteral("Председатель\nЧлен комиссии"), 1, 1, 1.5, 1})},
            {task, values(taskCols, {1, QVariant(), QVariant(), QVariant(), QStringLiteral("Без программы")})},
            {task, values(taskCols, {2, 0, 0, 0, QStringLiteral("Частичная копия")})},
            {task, values(taskCols, {3, 1, 5, 1, QStringLiteral("Полный")})},
            {taskList, values(taskListCols, {3, 1, 1, 10, 1, 2, 0})},
            {taskList, values(taskListCols, {3, 7, 1, 70, 1, 1, 1})},
        };
    }
    case DbKind::Person: {
        // The second person below has FirmCode 0 and PostCode 0 although no such department or
        // post exists, so the schema has to take such rows without a foreign key refusal.
        const QString person = QStringLiteral(
            "Insert into Person (PersCode, FIO, FirmCode, PostCode) values (:PersCode, :FIO, :FirmCode, :PostCode)");
        return {
            {sysInsert, values("Param, Content, Script", {QStringLiteral("Other"), QString(), QString()})},
            {QStringLiteral("Insert into Firm (FirmCode, FirmName) values (:FirmCode, :FirmName)"),
             values("FirmCode, FirmName", {1, QStringLiteral("Цех № 2")})},
            {QStringLiteral("Insert into Post (PostCode, PostName) values (:PostCode, :PostName)"),
             values("PostCode, PostName", {1, QStringLiteral("Мастер")})},
            {person, values("PersCode, FIO, FirmCode, PostCode", {1, QStringLiteral("Иванов Иван Иванович"), 1, 1})},
            {person, values("PersCode, FIO, FirmCode, PostCode", {2, QStringLiteral("Петров П. П."), 0, 0})},
        };
    }
    case DbKind::Prot: {
        // As with Quest, the picture is left out and written by the update that follows the
        // insert.
        const QString pquest = QStringLiteral(
            "Insert into ProtQuest (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel, SysQuestCode, SysQuestLevel, "
            "QuestType, QuestText, HelpFile, PictFile, PictComment, Correct, Ball, CorrAnsCnt, SelAnsCnt, SelCorrAnsCnt) "
            "values (:ProtCode, :TemaCode, :TemaLevel, :DocCode, :DocLevel, :SysQuestCode, :SysQuestLevel, :QuestType, "
            ":QuestText, :HelpFile, :PictFile, :PictComment, :Correct, :Ball, :CorrAnsCnt, :SelAnsCnt, :SelCorrAnsCnt)");
        // The protocol goes first because the other rows hang on its code. The FIO of 102 letters
        // makes sure the column is wide enough and keeps each of them. TestEnd carries the zero
        // date, and NextDate is text here, while in TestOpt it is a number.
        return {
            {sysInsert, values("Param, Content, Script", {QStringLiteral("Other"), QString(), QString()})},
            {QStringLiteral(
                 "Insert into Protocol (ProtCode, CurDate, ProgName, flQCardSet, QCardName, Mark, TestName, TestType, "
                 "Correct, Wrong, Missed, Ex, Good, Satisf, TestTime, Examiner, KeepQuest, ShowAnsCnt, NextDate, QuestCnt, "
                 "FIO, FirmName, PostName, ShowNextDate, TestBegin, TestEnd, TestInterval) values (:ProtCode, :CurDate, "
                 ":ProgName, :flQCardSet, :QCardName, :Mark, :TestName, :TestType, :Correct, :Wrong, :Missed, :Ex, :Good, "
                 ":Satisf, :TestTime, :Examiner, :KeepQuest, :ShowAnsCnt, :NextDate, :QuestCnt, :FIO, :FirmName, "
                 ":PostName, :ShowNextDate, :TestBegin, :TestEnd, :TestInterval)"),
             values(
                 "ProtCode, CurDate, ProgName, flQCardSet, QCardName, Mark, TestName, TestType, Correct, Wrong, Missed, "
                 "Ex, Good, Satisf, TestTime, Examiner, KeepQuest, ShowAnsCnt, NextDate, QuestCnt, FIO, FirmName, PostName, "
                 "ShowNextDate, TestBegin, TestEnd, TestInterval",
                 {1,
                  QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                  QStringLiteral("Программа"),
                  1,
                  QStringLiteral("Комплект. Билет № 3"),
                  4.0,
                  QStringLiteral("Ежегодная проверка"),
                  1,
                  1.0,
                  0.0,
                  0.0,
                  0.9,
                  0.7,
                  0.3,
                  25,
                  QStringLiteral("Председатель"),
                  1,
                  1,
                  QStringLiteral("05.03.2025"),
                  10,
                  QString(102, QChar(0x0416)),
                  QStringLiteral("Цех"),
                  QStringLiteral("Мастер"),
                  1,
                  QDateTime(QDate(2024, 3, 5), QTime(10, 0)),
                  kZeroDateTime,
                  QDateTime(QDate(1899, 12, 30), QTime(0, 25, 30))})},
            {QStringLiteral(
                 "Insert into ProtTema (ProtCode, TemaCode, TemaLevel, TemaName) values (:ProtCode, :TemaCode, :TemaLevel, :TemaName)"),
             values("ProtCode, TemaCode, TemaLevel, TemaName", {1, 1, 1, QString()})},
            {QStringLiteral(
                 "Insert into ProtDoc (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel, DocName) values (:ProtCode, :TemaCode, :TemaLevel, :DocCode, :DocLevel, :DocName)"),
             values("ProtCode, TemaCode, TemaLevel, DocCode, DocLevel, DocName",
                    {1, 1, 1, 10, 1, QStringLiteral("Правила")})},
            {pquest,
             values("ProtCode, TemaCode, TemaLevel, DocCode, DocLevel, SysQuestCode, SysQuestLevel, QuestType, "
                    "QuestText, HelpFile, PictFile, PictComment, Correct, Ball, CorrAnsCnt, SelAnsCnt, SelCorrAnsCnt",
                    {1, 1, 1, 10, 1, 100, 1, 1, QStringLiteral("Вопрос"), QString(), QStringLiteral(".png"), QString(),
                     1, 1.0, 1, 1, 1})},
            {QStringLiteral(
                 "Update ProtQuest Set PictBody= :PictBody where ProtCode= :ProtCode AND SysQuestCode= :SysQuestCode AND SysQuestLevel= :SysQuestLevel"),
             values("PictBody, ProtCode, SysQuestCode, SysQuestLevel", {picture, 1, 100, 1})},
            {QStringLiteral(
                 "Insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNum, "
                 "AnsNumEtalon, AnsNumSet, AnsNumPrec, flCorrAns, flSelAns, flSelCorrAns) values (:ProtCode, :SysQuestCode, "
                 ":SysQuestLevel, :AnsCode, :AnsText, :Correct, :AnsType, :AnsNum, :AnsNumEtalon, :AnsNumSet, :AnsNumPrec, "
                 ":flCorrAns, :flSelAns, :flSelCorrAns)"),
             values("ProtCode, SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNum, AnsNumEtalon, "
                    "AnsNumSet, AnsNumPrec, flCorrAns, flSelAns, flSelCorrAns",
                    {1, 100, 1, 1, QStringLiteral("Ответ"), 1, 0, -1, 0.0, 0.0, 0.0, 1, 1, 1})},
        };
    }
    }
    // For a number outside the three kinds there are no steps.
    return {};
}

// Rows of the cascade fixture: two themes and two documents, three links, a question on
// each link with two answers, a program holding all three, two ticket sets, two templates.
const char *const kCascadeFixture[] = {
    "insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 1, 'Тема 1')",
    "insert into Tema (TemaCode, TemaLevel, TemaName) values (2, 1, 'Тема 2')",
    "insert into Doc (DocCode, DocLevel, DocName) values (10, 1, 'Документ 10')",
    "insert into Doc (DocCode, DocLevel, DocName) values (11, 1, 'Документ 11')",
    "insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 1, 10, 1)",
    "insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (2, 1, 10, 1)",
    "insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 1, 11, 1)",
    "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, "
    "ParaCode, QuestCode, QuestType) values (100, 1, 1, 1, 10, 1, 1, 1, 1, 1, 1)",
    "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, "
    "ParaCode, QuestCode, QuestType) values (101, 1, 2, 1, 10, 1, 1, 1, 1, 1, 1)",
    "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, "
    "ParaCode, QuestCode, QuestType) values (102, 1, 1, 1, 11, 1, 1, 1, 1, 1, 1)",
    "insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, Correct) values (100, 1, 1, 1)",
    "insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, Correct) values (100, 1, 2, 0)",
    "insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, Correct) values (101, 1, 1, 1)",
    "insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, Correct) values (101, 1, 2, 0)",
    "insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, Correct) values (102, 1, 1, 1)",
    "insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, Correct) values (102, 1, 2, 0)",
    "insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (5, 1, 1, 'Программа')",
    "insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (5, 1, 100, 1)",
    "insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (5, 1, 101, 1)",
    "insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (5, 1, 102, 1)",
    "insert into QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) values (1, 'Комплект 1', 5, 1)",
    "insert into QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) values (2, 'Комплект 2', 5, 1)",
    "insert into QCard (QCardSetCode, QCardCode) values (1, 1)",
    "insert into QCard (QCardSetCode, QCardCode) values (1, 2)",
    "insert into QCard (QCardSetCode, QCardCode) values (2, 1)",
    "insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (1, 1, 100, 1)",
    "insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (1, 1, 101, 1)",
    "insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (1, 2, 102, 1)",
    "insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (2, 1, 100, 1)",
    "insert into Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (1, 'Шаблон 1', 5, 1, NULL)",
    "insert into Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (2, 'Шаблон 2', 5, 1, NULL)",
    "insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 1, 1, 10, 1, 1, 0)",
    "insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 1, 1, 11, 1, 1, 0)",
    "insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (2, 2, 1, 10, 1, 1, 0)",
};

// Protocol 1 has two documents, two questions and three answers. Protocol 2 has exactly one row in
// each of the five tables, and protocolDeletion() relies on that 1 to show that nothing of it was
// lost.
const char *const kProtocolFixture[] = {
    "insert into Protocol (ProtCode, FIO) values (1, 'Иванов')",
    "insert into Protocol (ProtCode, FIO) values (2, 'Петров')",
    "insert into ProtTema (ProtCode, TemaCode, TemaLevel, TemaName) values (1, 1, 1, 'Тема')",
    "insert into ProtTema (ProtCode, TemaCode, TemaLevel, TemaName) values (2, 1, 1, 'Тема')",
    "insert into ProtDoc (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel) values (1, 1, 1, 10, 1)",
    "insert into ProtDoc (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel) values (1, 1, 1, 11, 1)",
    "insert into ProtDoc (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel) values (2, 1, 1, 10, 1)",
    "insert into ProtQuest (ProtCode, SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, Correct) "
    "values (1, 100, 1, 1, 1, 10, 1, 1)",
    "insert into ProtQuest (ProtCode, SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, Correct) "
    "values (1, 102, 1, 1, 1, 11, 1, 2)",
    "insert into ProtQuest (ProtCode, SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, Correct) "
    "values (2, 100, 1, 1, 1, 10, 1, 0)",
    "insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode) values (1, 100, 1, 1)",
    "insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode) values (1, 100, 1, 2)",
    "insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode) values (1, 102, 1, 1)",
    "insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode) values (2, 100, 1, 1)",
};

// Takes the array by reference, so its length comes from the type and needs no count or end mark.
// Entries run in order, parents before children, and the caller commits. Long statements are
// neighbouring literals joined by the compiler, so a forgotten comma would weld two statements
// into one.
template <size_t N>
void load(fb::Transaction *tr, const char *const (&rows)[N])
{
    for (const char *sql : rows)
        exec(tr, QString::fromUtf8(sql));
}

// Joins the first column as "100,101,102". Unlike linesOf() it does not sort, so the statement has
// to bring its own "order by".
QString codes(fb::Transaction *tr, const QString &sql)
{
    fb::Query q(tr, sql);
    q.execute();
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out.join(QLatin1Char(','));
}

using Counts = QList<QPair<QString, int>>;

} // namespace

// Lets Counts be a column of test data. It stands outside the unnamed namespace because the macro
// specialises a Qt template at global scope, and the alias is needed because the comma inside
// QPair<QString, int> would split the macro's argument.
Q_DECLARE_METATYPE(Counts)

class TestSchema : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots, and runs none of them if it fails.
    void initTestCase();

    // Slots come in pairs: Qt Test calls the one ending in _data first and then runs its partner
    // once per row. The names have to match apart from that ending.
    void sysRows_data();
    void sysRows();
    void columns_data();
    void columns();
    void storedScriptBuildsSameBase_data();
    void storedScriptBuildsSameBase();
    void copyJobRowsAccepted_data();
    void copyJobRowsAccepted();
    void cascades_data();
    void cascades();
    void protocolDeletion_data();
    void protocolDeletion();
    void keys_data();
    void keys();
    void thresholdShare_data();
    void thresholdShare();
    void personWithoutDepartmentOrPost();
    void grants_data();
    void grants();
    void creationRefusedLeavesNoFile_data();
    void creationRefusedLeavesNoFile();

private:
    // A member and not a local, since XDG_CONFIG_HOME points into this folder for the whole run
    // and the folder is removed with the object.
    QTemporaryDir m_config;
};

// Chooses the engine and clears the surroundings before any base is made. The environment has to
// be changed before DbAccount::load() is first asked for the account.
void TestSchema::initTestCase()
{
    testsupport::useEmbeddedFirebird();
    // The account comes from its defaults, whatever the machine's own settings say.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    qunsetenv("VELT_DB_USER");
    qunsetenv("VELT_DB_PASSWORD");
    // The name is checked here because it is also written out as 'VELT' in the queries on rights
    // and in the connections below.
    QCOMPARE(DbAccount::load().userName(), QStringLiteral("VELT"));
}

void TestSchema::sysRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("rows");

    // The expected lines follow the "order by Param" of the test. Only the base of test tasks has
    // a CurLevel row.
    QTest::newRow("test tasks") << int(DbKind::BTZ) << 1
                                << QStringList{"CurLevel=1", "DBType=BTZ", "VersionDB=3.0.1.3"};
    // A second level shows that CurLevel comes from the level asked for and is not a fixed 1.
    QTest::newRow("test tasks at level 3")
        << int(DbKind::BTZ) << 3 << QStringList{"CurLevel=3", "DBType=BTZ", "VersionDB=3.0.1.3"};
    QTest::newRow("staff") << int(DbKind::Person) << 1 << QStringList{"DBType=Person", "VersionDB=3.0.1.3"};
    QTest::newRow("protocols") << int(DbKind::Prot) << 1 << QStringList{"DBType=Prot", "VersionDB=3.0.1.3"};
}

// Reads Sys in key order, builds "Param=Content" lines and checks Script on the way: the VersionDB
// row holds the whole schema script, the other rows hold NULL.
void TestSchema::sysRows()
{
    QFETCH(int, kind);
    QFETCH(int, level);
    QFETCH(QStringList, rows);

    // The base is declared before the connection, so the connection is destroyed first and the
    // file is no longer in use when the base goes. The other tests keep the same order.
    TempBase base(kindOf(kind), level);
    auto c = base.connect();
    fb::Query q(&c->tr, QStringLiteral("select Param, Content, Script from Sys order by Param"));
    q.execute();
    QStringList got;
    while (q.next()) {
        got << q.toString(QStringLiteral("Param")) + QLatin1Char('=') + q.toString(QStringLiteral("Content"));
        if (q.toString(QStringLiteral("Param")) == QLatin1String("VersionDB"))
            QCOMPARE(q.toString(QStringLiteral("Script")), schemaScript(kindOf(kind)));
        else
            QVERIFY(q.isNull(QStringLiteral("Script")));
    }
    QCOMPARE(got, rows);
    // The stored script is the file in db/, not a copy that drifted from it.
    QFile source(QDir(testsupport::sourceDir())
                     .filePath(QStringLiteral("db/") + baseTypeName(kindOf(kind)).toLower() + QStringLiteral(".sql")));
    QVERIFY(source.open(QIODevice::ReadOnly));
    // Compares the whole text, so even a changed comment or line end in the file has to reach the
    // built-in script.
    QCOMPARE(schemaScript(kindOf(kind)), QString::fromUtf8(source.readAll()));
}

// Also supplies the rows of storedScriptBuildsSameBase(), copyJobRowsAccepted() and grants(), so a
// kind added here is run through all four tests.
void TestSchema::columns_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("test tasks") << int(DbKind::BTZ);
    QTest::newRow("staff") << int(DbKind::Person);
    QTest::newRow("protocols") << int(DbKind::Prot);
}

void TestSchema::columns()
{
    QFETCH(int, kind);
    TempBase base(kindOf(kind));
    auto c = base.connect();
    // A missing, extra or differently typed column changes a line and fails. The generators are
    // then compared the same way by name.
    QCOMPARE(actualColumns(&c->tr), expectedColumns(kindOf(kind)));
    QCOMPARE(linesOf(&c->tr, QStringLiteral("select trim(rdb$generator_name) from rdb$generators "
                                            "where coalesce(rdb$system_flag, 0) = 0")),
             generators(kindOf(kind)));
    // With 0 as the last argument the generator is read without moving it. The same call without
    // that argument in grants() gets 1.
    for (const QString &g : generators(kindOf(kind)))
        QCOMPARE(fb::Query::generatorValue(&c->tr, g, 0), qint64(0));
}

void TestSchema::storedScriptBuildsSameBase_data()
{
    columns_data();
}

// The administration program makes new bases from the script a base keeps in Sys, in a
// file it creates itself (server page size, no default character set of ours).
void TestSchema::storedScriptBuildsSameBase()
{
    QFETCH(int, kind);
    // Level 4 differs from the usual 1, so the check near the end can tell that CurLevel was
    // really copied from this base.
    TempBase source(kindOf(kind), 4);
    auto src = source.connect();
    const QString script =
        scalar(&src->tr, QStringLiteral("Select Script from Sys where Param='VersionDB'")).toString();
    // Without a stored script the rest of the test would compare against an empty base.
    QVERIFY(!script.isEmpty());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("copy.fdb"));
    {
        // The block around this closes the runner, the queries and the connection before the file
        // is opened again, so what follows sees only what was committed.
        fb::Database db;
        db.setConnectionString(path);
        db.setUser(QStringLiteral("VELT"));
        db.setPassword(DbAccount::defaultPassword());
        // The page size and the character set are chosen unlike a base of our own making. With
        // NONE as the default, a text column that does not name its character set comes out as
        // "/cs0" in the signature.
        db.create(4096, QStringLiteral("NONE"));
        fb::Transaction tr(&db);
        fb::ScriptRunner runner(&db, &tr);
        runner.run(script);
        // A script may have ended its own transaction, so the commit is made only if one is still
        // open. The tables have to be committed before rows are written into them.
        if (tr.isActive())
            tr.commit();
        // Runs after the schema script because it needs the generators to exist.
        runner.run(zeroGeneratorScript(kindOf(kind)));
        fb::Query rows(&src->tr, QStringLiteral("Select * from Sys"));
        // One statement is reused for the rows, with its three parameters set anew before each
        // execute. Since Param is a key, these inserts also need the schema script to have left
        // Sys without rows of the same names.
        fb::Query put(&tr,
                      QStringLiteral("Insert into Sys (Param, Content, Script) values (:Param, :Content, :Script)"));
        rows.execute();
        while (rows.next()) {
            put.setParam(QStringLiteral("Param"), rows.toString(QStringLiteral("Param")));
            put.setParam(QStringLiteral("Content"), rows.toString(QStringLiteral("Content")));
            put.setParam(QStringLiteral("Script"), rows.toString(QStringLiteral("Script")));
            put.execute();
        }
        // The rows have to be committed before the disconnect, or the reopened copy would not show
        // them.
        tr.commit();
        db.disconnect();
    }

    // A fresh connection reads the copy from its file, as a program opening the new base would.
    BaseConnection copy;
    copy.db.setConnectionString(path);
    copy.db.setUser(QStringLiteral("VELT"));
    copy.db.connect();
    // Columns, generators, keys, indexes and rights are compared in one go; the rows of Sys are
    // not part of the signature and are checked separately below.
    QCOMPARE(schemaSignature(&copy.tr), schemaSignature(&src->tr));
    // The script has to come through the copy unchanged, so that a third base could be built from
    // the second in the same way.
    QCOMPARE(scalar(&copy.tr, QStringLiteral("Select Script from Sys where Param='VersionDB'")).toString(), script);
    // Sys has a CurLevel row only in this kind of base.
    if (kindOf(kind) == DbKind::BTZ)
        QCOMPARE(scalar(&copy.tr, QStringLiteral("Select Content from Sys where Param='CurLevel'")).toString(),
                 QStringLiteral("4"));
    // Text columns are WIN1251 by their own declaration, not by the file's default.
    exec(&copy.tr, QStringLiteral("insert into Sys (Param, Content) values (:P, :C)"),
         {{"P", QStringLiteral("Проверка")}, {"C", QStringLiteral("Ёлка №1")}});
    // Cyrillic text is used both as the key looked up and as the content read back. If the
    // characters were changed on the way in, either the row would not be found or the text would
    // differ.
    QCOMPARE(scalar(&copy.tr, QStringLiteral("select Content from Sys where Param = :P"),
                    {{"P", QStringLiteral("Проверка")}})
                 .toString(),
             QStringLiteral("Ёлка №1"));
}

void TestSchema::copyJobRowsAccepted_data()
{
    columns_data();
}

// Whole, partial and update copies write their rows table by table, one insert each, as
// the system's account into a base it did not create itself.
void TestSchema::copyJobRowsAccepted()
{
    QFETCH(int, kind);
    // The base belongs to SYSDBA and the connection is VELT, so the rows get in by the granted
    // rights and not because the account owns the tables.
    TempBase base(kindOf(kind), 1, QStringLiteral("SYSDBA"));
    auto c = base.connect(QStringLiteral("VELT"));
    // 70000 bytes are more than the 65535 one blob segment can hold, so the picture has to be
    // written and read in several pieces. The pattern steps by 7 modulo 256: byte 1 is 7, byte 36
    // is 252 and byte 37 is 3. All 256 values occur, zero among them, so text handling anywhere
    // would damage it.
    QByteArray picture(70000, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 7);

    // A new base is not empty, since Sys already holds its identity rows. The test therefore
    // compares growth and not totals.
    std::map<QString, int> before;
    for (const QString &t : tableNames(kindOf(kind)))
        before[t] = count(&c->tr, t);
    const QList<Step> steps = copySteps(kindOf(kind), picture);
    int inserted = 0;
    // For the base of test tasks this makes 24 steps, of which 22 are inserts and 2 are picture
    // updates that add no row.
    for (int i = 0; i < steps.size(); ++i) {
        // Steps are run one at a time so that a refusal can be reported with its number, the
        // engine's code and the statement.
        const intptr_t code = failureOf([&] { exec(&c->tr, steps.at(i).sql, steps.at(i).params); });
        if (code != 0)
            QFAIL(qPrintable(QStringLiteral("step %1 refused (%2): %3").arg(i).arg(code).arg(steps.at(i).sql)));
        if (steps.at(i).sql.startsWith(QLatin1String("Insert")))
            ++inserted;
    }
    // Keeps the copied rows, so the rollback at the end undoes only the deletions tried further
    // down.
    c->tr.commit();

    int grown = 0;
    for (const QString &t : tableNames(kindOf(kind)))
        grown += count(&c->tr, t) - before[t];
    // Equal sums mean that each insert added one row and no trigger dropped or added any along the
    // way.
    QCOMPARE(grown, inserted);

    switch (kindOf(kind)) {
    case DbKind::BTZ:
        QCOMPARE(scalar(&c->tr, QStringLiteral("select PictBody from Quest where SysQuestCode = 100")).toByteArray(),
                 picture);
        QCOMPARE(scalar(&c->tr, QStringLiteral("select QuestText from Quest where SysQuestCode = 100")).toString(),
                 QStringLiteral("Что такое\nзаземление?"));
        // QCOMPARE allows doubles a relative difference of about 1e-12. A float column would give
        // back 0.3 as roughly 0.30000001 and fail.
        QCOMPARE(scalar(&c->tr, QStringLiteral("select Satisf from TestOpt where TestCode = 1")).toDouble(), 0.3);
        // NULL has to stay NULL and not turn into the 0 that template 2 carries.
        QVERIFY(scalar(&c->tr, QStringLiteral("select TestCode from Task where TaskCode = 1")).isNull());
        // Deleting is allowed too, and takes the dependent rows along.
        exec(&c->tr, QStringLiteral("delete from Doc"));
        // Both copied questions belong to document 10, so with it they go, and their answers and
        // program link after them.
        QCOMPARE(count(&c->tr, QStringLiteral("Quest")), 0);
        QCOMPARE(count(&c->tr, QStringLiteral("Answer")), 0);
        QCOMPARE(count(&c->tr, QStringLiteral("QuestProg")), 0);
        break;
    case DbKind::Person:
        QCOMPARE(scalar(&c->tr, QStringLiteral("select FIO from Person where PersCode = 1")).toString(),
                 QStringLiteral("Иванов Иван Иванович"));
        // A department that a person names stays.
        QCOMPARE(qintptr(failureOf([&] { exec(&c->tr, QStringLiteral("delete from Firm")); })),
                 qintptr(fb::codes::user_exception));
        // The refusal is an exception raised by the schema and not a foreign key, which could not
        // accept person 2 with department 0. The counts show that the refused statement changed
        // nothing.
        QCOMPARE(count(&c->tr, QStringLiteral("Firm")), 1);
        QCOMPARE(count(&c->tr, QStringLiteral("Person")), 2);
        break;
    case DbKind::Prot:
        // The full 102 letters have to return, neither cut nor replaced.
        QCOMPARE(scalar(&c->tr, QStringLiteral("select FIO from Protocol")).toString(), QString(102, QChar(0x0416)));
        // The three checks from here on cover the date types: a timestamp with the zero date, a
        // time taken from a full date and time, and a date without its time of day.
        QCOMPARE(scalar(&c->tr, QStringLiteral("select TestEnd from Protocol")).toDateTime(), kZeroDateTime);
        QCOMPARE(scalar(&c->tr, QStringLiteral("select TestInterval from Protocol")).toTime(), QTime(0, 25, 30));
        QCOMPARE(scalar(&c->tr, QStringLiteral("select CurDate from Protocol")).toDate(), QDate(2024, 3, 5));
        QCOMPARE(scalar(&c->tr, QStringLiteral("select PictBody from ProtQuest")).toByteArray(), picture);
        exec(&c->tr, QStringLiteral("delete from Protocol"));
        // Answers hang two steps below the protocol, so an empty ProtAns shows that the deletion
        // reached the bottom.
        QCOMPARE(count(&c->tr, QStringLiteral("ProtAns")), 0);
        break;
    }
    // Drops the trial deletions; the copied rows were committed earlier.
    c->tr.rollback();
}

void TestSchema::cascades_data()
{
    QTest::addColumn<QStringList>("statements");
    // Each pair names a table, or a select of one count, with the number of rows expected
    // afterwards. Tables that are not named are not checked.
    QTest::addColumn<Counts>("counts");
    QTest::addColumn<QString>("questions"); // what remains in Quest
    // The engine's code expected from the last statement run, or 0 when all of them must succeed.
    QTest::addColumn<qintptr>("refusal");

    // Document 10 is in links 1-10 and 2-10, so questions 100 and 101 go and 102 stays with its 2
    // answers and its single ticket row. TaskList keeps all 3 rows, because template rows are not
    // tied to the document.
    QTest::newRow("document goes with its links, questions and answers")
        << QStringList{"delete from Doc where DocCode = 10 and DocLevel = 1"}
        << Counts{{"Tema", 2},      {"Doc", 1},       {"TemaDoc", 1}, {"Answer", 2},
                  {"QuestProg", 1}, {"QCardList", 1}, {"TaskList", 3}}
        << "102" << qintptr(0);
    // Only question 100 sits on link 1-10. Question 101 uses the same document through theme 2 and
    // has to stay, which leaves 4 of the 6 answers.
    QTest::newRow("link goes with that pair's questions only")
        << QStringList{"delete from TemaDoc where TemaCode = 1 and TemaLevel = 1 and DocCode = 10 and DocLevel = 1"}
        << Counts{{"Tema", 2}, {"Doc", 2}, {"TemaDoc", 2}, {"Answer", 4}, {"QuestProg", 2}} << "101,102" << qintptr(0);
    // Theme 1 holds links 1-10 and 1-11 and with them questions 100 and 102. The documents stay,
    // as deletion does not climb to the other side of a link.
    QTest::newRow("theme goes with its links and their questions")
        << QStringList{"delete from Tema where TemaCode = 1 and TemaLevel = 1"}
        << Counts{{"Doc", 2}, {"TemaDoc", 1}, {"Answer", 2}} << "101" << qintptr(0);
    // Question 100 is on two tickets of different sets, so 2 of the 4 ticket rows go. Its link
    // stays, as do the tickets themselves.
    QTest::newRow("question goes with its answers, program links and ticket rows")
        << QStringList{"delete from Quest where SysQuestCode = 100 and SysQuestLevel = 1"}
        << Counts{{"TemaDoc", 3}, {"Answer", 4}, {"QuestProg", 2}, {"QCardList", 2}} << "101,102" << qintptr(0);
    // Removing children leaves the parent alone: 6 answers less 2, and all three questions.
    QTest::newRow("answers of a question whose type changed")
        << QStringList{"delete from Answer where SysQuestCode = 100 and SysQuestLevel = 1"} << Counts{{"Answer", 4}}
        << "100,101,102" << qintptr(0);
    // Set 1 has tickets 1 and 2 with three rows between them. What stays is the one ticket of set
    // 2 with its one row.
    QTest::newRow("ticket set goes with its tickets and their rows")
        << QStringList{"delete from QCardSet where QCardSetCode = 1"} << Counts{{"QCard", 1}, {"QCardList", 1}}
        << "100,101,102" << qintptr(0);
    // Ticket 1 also exists in set 2, and that one must not be touched, so 2 tickets and 2 rows
    // remain.
    QTest::newRow("ticket goes with its rows")
        << QStringList{"delete from QCard where QCardSetCode = 1 and QCardCode = 1"}
        << Counts{{"QCard", 2}, {"QCardList", 2}} << "100,101,102" << qintptr(0);
    // The new number has to pass down to the two rows of the ticket. The total of 4 shows that
    // they were changed in place and not deleted.
    QTest::newRow("renumbered ticket keeps its rows")
        << QStringList{"update QCard set QCardCode = 7 where QCardSetCode = 1 and QCardCode = 1"}
        << Counts{{"QCardList", 4}, {"select count(*) from QCardList where QCardSetCode = 1 and QCardCode = 7", 2}}
        << "100,101,102" << qintptr(0);
    // Template 1 has two of the three rows in TaskList.
    QTest::newRow("template goes with its rows") << QStringList{"delete from Task where TaskCode = 1"}
                                                 << Counts{{"Task", 1}, {"TaskList", 1}} << "100,101,102" << qintptr(0);
    // Takes all that hangs on the program, down to the ticket rows, but no question: those belong
    // to the themes and documents.
    QTest::newRow("program goes with its links, templates and ticket sets")
        << QStringList{"delete from Programm where ProgCode = 5"}
        << Counts{{"QuestProg", 0}, {"Task", 0}, {"TaskList", 0}, {"QCardSet", 0}, {"QCard", 0}, {"QCardList", 0}}
        << "100,101,102" << qintptr(0);
    // The order of the statements is the point. The new link 2-11 has to exist before question 102
    // can refer to it, and the old link 1-11 may go only after the question has left it, or the
    // cascade would take the question along. TemaDoc ends at 3 + 1 - 1 = 3.
    QTest::newRow("moving a document to another theme keeps its questions")
        << QStringList{"insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (2, 1, 11, 1)",
                       "update Quest set TemaCode = 2, TemaLevel = 1 where TemaCode = 1 and TemaLevel = 1 "
                       "and DocCode = 11 and DocLevel = 1",
                       "delete from TemaDoc where TemaCode = 1 and TemaLevel = 1 and DocCode = 11 and DocLevel = 1"}
        << Counts{{"TemaDoc", 3}, {"Answer", 6}, {"select count(*) from Quest where TemaCode = 2 and DocCode = 11", 1}}
        << "100,101,102" << qintptr(0);
    // Theme 2 and document 11 both exist, but no link joins them, so the key of Quest has to refer
    // to the link and not to its two ends separately.
    QTest::newRow("question outside every link is refused")
        << QStringList{"insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, "
                       "GlavaCode, ParaCode, QuestCode) values (103, 1, 2, 1, 11, 1, 1, 1, 1, 1)"}
        << Counts{} << "100,101,102" << qintptr(fb::codes::foreign_key);
    // There is no set 9; the three tickets of the fixture stay as they were.
    QTest::newRow("ticket of a missing set is refused")
        << QStringList{"insert into QCard (QCardSetCode, QCardCode) values (9, 1)"} << Counts{{"QCard", 3}}
        << "100,101,102" << qintptr(fb::codes::foreign_key);
}

// Loads the fixture into a fresh base, runs the statements of the row up to the first refusal and
// then compares the code, the counts and the remaining questions.
void TestSchema::cascades()
{
    QFETCH(QStringList, statements);
    QFETCH(Counts, counts);
    QFETCH(QString, questions);
    QFETCH(qintptr, refusal);

    TempBase base(DbKind::BTZ);
    auto c = base.connect();
    load(&c->tr, kCascadeFixture);
    // The fixture is committed first, so that the rollback after a refusal returns to it and not
    // to an empty base.
    c->tr.commit();

    intptr_t code = 0;
    // Stops at the first failure, so a refusal expected of a later statement would also be met by
    // the same code from an earlier one; the rows with a refusal therefore have a single
    // statement.
    for (const QString &sql : statements) {
        code = failureOf([&] { exec(&c->tr, sql); });
        if (code)
            break;
    }
    QCOMPARE(qintptr(code), refusal);
    if (!code)
        c->tr.commit();
    else
        c->tr.rollback();
    for (const auto &[what, n] : counts)
        QCOMPARE(count(&c->tr, what), n);
    // Compares which questions remain and not merely how many, so the loss of a wrong one is
    // noticed.
    QCOMPARE(codes(&c->tr, QStringLiteral("select SysQuestCode from Quest order by SysQuestCode")), questions);
}

void TestSchema::protocolDeletion_data()
{
    QTest::addColumn<QStringList>("statements");
    // Deletes in steps from the bottom up. Themes and documents of the protocol are not named, so
    // even here they have to go by cascade.
    QTest::newRow("answers, questions, protocols")
        << QStringList{"Delete from ProtAns where ProtCode IN(1)", "Delete from ProtQuest where ProtCode IN(1)",
                       "Delete from Protocol where ProtCode IN(1)"};
    // The whole work is left to the cascades, and the result has to be the same as above.
    QTest::newRow("protocols alone") << QStringList{"Delete from Protocol where ProtCode IN(1)"};
}

// Deletes protocol 1 in the manner of the data row and checks all five tables for both protocols.
void TestSchema::protocolDeletion()
{
    QFETCH(QStringList, statements);
    TempBase base(DbKind::Prot);
    auto c = base.connect();
    load(&c->tr, kProtocolFixture);
    c->tr.commit();

    for (const QString &sql : statements)
        exec(&c->tr, sql);
    c->tr.commit();

    for (const char *t : {"Protocol", "ProtTema", "ProtDoc", "ProtQuest", "ProtAns"}) {
        QCOMPARE(count(&c->tr, QStringLiteral("select count(*) from %1 where ProtCode = 1").arg(t)), 0);
        // Each table has one row of protocol 2. The table name is the message, as the failing
        // expression alone would not tell which pass of the loop it was.
        QVERIFY2(count(&c->tr, QStringLiteral("select count(*) from %1 where ProtCode = 2").arg(t)) == 1, t);
    }
}

void TestSchema::keys_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("first");
    // Has to be accepted, which proves that the second column is part of the key and the code
    // alone may repeat.
    QTest::addColumn<QString>("other");     // same code, another level (or another key)
    QTest::addColumn<QString>("duplicate"); // the first key again

    const int btz = int(DbKind::BTZ);
    // The duplicate has another name, so it is the code and level that clash and not the row as a
    // whole.
    QTest::newRow("theme") << btz << "insert into Tema (TemaCode, TemaLevel, TemaName) values (7, 1, 'a')"
                           << "insert into Tema (TemaCode, TemaLevel, TemaName) values (7, 2, 'a')"
                           << "insert into Tema (TemaCode, TemaLevel, TemaName) values (7, 1, 'b')";
    QTest::newRow("document") << btz << "insert into Doc (DocCode, DocLevel) values (7, 1)"
                              << "insert into Doc (DocCode, DocLevel) values (7, 2)"
                              << "insert into Doc (DocCode, DocLevel) values (7, 1)";
    QTest::newRow("program") << btz << "insert into Programm (ProgCode, ProgLevel) values (7, 1)"
                             << "insert into Programm (ProgCode, ProgLevel) values (7, 2)"
                             << "insert into Programm (ProgCode, ProgLevel) values (7, 1)";
    // QuestCode is 5, 6 and 7 in the three rows, so the refusal of the last cannot come from that
    // number. All three sit on link 1-10, which keys() sets up.
    QTest::newRow("question")
        << btz
        << "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, "
           "ParaCode, QuestCode) values (100, 1, 1, 1, 10, 1, 1, 1, 1, 5)"
        << "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, "
           "ParaCode, QuestCode) values (100, 2, 1, 1, 10, 1, 1, 1, 1, 6)"
        << "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, "
           "ParaCode, QuestCode) values (100, 1, 1, 1, 10, 1, 1, 1, 1, 7)";
    // 'Extra' and 'EXTRA' are two keys. The same rule lets the copy steps add "curlevel" beside
    // "CurLevel".
    QTest::newRow("identity row, letter case counts") << btz << "insert into Sys (Param, Content) values ('Extra', '1')"
                                                      << "insert into Sys (Param, Content) values ('EXTRA', '2')"
                                                      << "insert into Sys (Param, Content) values ('Extra', '3')";
    const int prot = int(DbKind::Prot);
    // The rows belong to protocol 1, which keys() inserts first. The three keys share the protocol
    // and theme codes and differ at most in the level.
    QTest::newRow("protocol theme")
        << prot << "insert into ProtTema (ProtCode, TemaCode, TemaLevel, TemaName) values (1, 5, 1, 'a')"
        << "insert into ProtTema (ProtCode, TemaCode, TemaLevel, TemaName) values (1, 5, 2, 'a')"
        << "insert into ProtTema (ProtCode, TemaCode, TemaLevel, TemaName) values (1, 5, 1, 'a')";
    // Here it is the level of the document that separates the accepted row from the refused one.
    QTest::newRow("protocol document")
        << prot
        << "insert into ProtDoc (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel, DocName) values (1, 5, 1, 7, 1, 'd')"
        << "insert into ProtDoc (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel, DocName) values (1, 5, 1, 7, 2, 'd')"
        << "insert into ProtDoc (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel, DocName) values (1, 5, 1, 7, 1, 'd')";
}

// Puts in the rows the keys refer to, then the first and the other row, which both have to
// succeed, and at last the duplicate, which has to fail with the code of a broken key.
void TestSchema::keys()
{
    QFETCH(int, kind);
    QFETCH(QString, first);
    QFETCH(QString, other);
    QFETCH(QString, duplicate);

    TempBase base(kindOf(kind));
    auto c = base.connect();
    // The parent rows are needed so that a question or a protocol's child row is not refused for a
    // missing parent before its own key is tested.
    if (kindOf(kind) == DbKind::BTZ) {
        exec(&c->tr, QStringLiteral("insert into Tema (TemaCode, TemaLevel) values (1, 1)"));
        exec(&c->tr, QStringLiteral("insert into Doc (DocCode, DocLevel) values (10, 1)"));
        exec(&c->tr,
             QStringLiteral("insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 1, 10, 1)"));
    } else {
        exec(&c->tr, QStringLiteral("insert into Protocol (ProtCode) values (1)"));
    }
    // These two are not wrapped in failureOf(), so a refusal of either leaves as an exception and
    // fails the test.
    exec(&c->tr, first);
    exec(&c->tr, other);
    c->tr.commit();
    const intptr_t code = failureOf([&] { exec(&c->tr, duplicate); });
    QCOMPARE(qintptr(code), qintptr(fb::codes::unique_key));
}

void TestSchema::thresholdShare_data()
{
    QTest::addColumn<double>("threshold");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("reached");

    // The nearest double to 0.3 is also what 3.0 / 10 gives, so the share reaches the threshold
    // exactly. Stored as a float it would become about 0.300000012 and 3 of 10 would fall short;
    // the 0.6 row catches the same, while 0.7 and 0.9 would round down and still pass.
    QTest::newRow("3 of 10 against 0.3") << 0.3 << 3 << 10 << true;
    QTest::newRow("7 of 10 against 0.7") << 0.7 << 7 << 10 << true;
    QTest::newRow("9 of 10 against 0.9") << 0.9 << 9 << 10 << true;
    QTest::newRow("3 of 5 against 0.6") << 0.6 << 3 << 5 << true;
    // The last two rows make sure that a share truly below the threshold is not let through by
    // some tolerance.
    QTest::newRow("2 of 10 against 0.3") << 0.3 << 2 << 10 << false;
    QTest::newRow("3 of 10 against 0.31") << 0.31 << 3 << 10 << false;
}

// The marks compare the share of right answers with the thresholds as entered.
void TestSchema::thresholdShare()
{
    QFETCH(double, threshold);
    QFETCH(int, right);
    QFETCH(int, total);
    QFETCH(bool, reached);

    TempBase base(DbKind::BTZ);
    auto c = base.connect();
    // One named parameter fills all three threshold columns, so a single value in the map is
    // enough.
    exec(&c->tr,
         QStringLiteral("insert into TestOpt (TestCode, TestType, Ex, Good, Satisf) values (1, 1, :Ex, :Ex, :Ex)"),
         {{"Ex", threshold}});
    c->tr.commit();

    // Takes the threshold as it comes back from the base and not the number put in, because the
    // rounding of the column is what is being tested.
    const double stored = scalar(&c->tr, QStringLiteral("select Ex from TestOpt")).toDouble();
    QCOMPARE(double(right) / total >= stored, reached);
    // Repeats the comparison inside the engine. The cast is needed because dividing two integers
    // in SQL drops the fraction: 3 / 10 would be 0. With one row in the table the count is 1 when
    // the threshold is reached and 0 when it is not.
    const int inSql = scalar(&c->tr,
                             QStringLiteral("select count(*) from TestOpt "
                                            "where cast(:R as double precision) / :T >= Ex"),
                             {{"R", right}, {"T", total}})
                          .toInt();
    QCOMPARE(inSql == 1, reached);
}

// Person 1 names department 1 and a missing post 98; person 2 names a missing department 99 and no
// post at all. Both have to be accepted, and the left joins show "-" wherever nothing is found.
void TestSchema::personWithoutDepartmentOrPost()
{
    TempBase base(DbKind::Person);
    auto c = base.connect();
    exec(&c->tr, QStringLiteral("insert into Firm (FirmCode, FirmName) values (1, 'Цех')"));
    exec(&c->tr, QStringLiteral("insert into Person (PersCode, FIO, FirmCode, PostCode) values (1, 'Иванов', 1, 98)"));
    exec(&c->tr,
         QStringLiteral("insert into Person (PersCode, FIO, FirmCode, PostCode) values (2, 'Петров', 99, NULL)"));
    c->tr.commit();
    QCOMPARE(linesOf(&c->tr, QStringLiteral("select p.PersCode, coalesce(f.FirmName, '-'), coalesce(s.PostName, '-') "
                                            "from Person p left join Firm f on f.FirmCode = p.FirmCode "
                                            "left join Post s on s.PostCode = p.PostCode")),
             (QStringList{"1 Цех -", "2 - -"}));
    // Rows that name nothing are read as they are; the department still named by a person stays.
    QCOMPARE(qintptr(failureOf([&] { exec(&c->tr, QStringLiteral("delete from Firm where FirmCode = 1")); })),
             qintptr(fb::codes::user_exception));
    // The refused delete left nothing behind, so committing after it changes nothing, which the
    // two counts confirm.
    c->tr.commit();
    QCOMPARE(count(&c->tr, QStringLiteral("Firm")), 1);
    QCOMPARE(count(&c->tr, QStringLiteral("Person")), 2);
}

void TestSchema::grants_data()
{
    columns_data();
}

void TestSchema::grants()
{
    QFETCH(int, kind);
    // With SYSDBA as the owner, what VELT may do rests on the grants in the script.
    TempBase base(kindOf(kind), 1, QStringLiteral("SYSDBA"));

    {
        // The rights are read as the owner, and the block closes this connection before the other
        // accounts come in.
        auto owner = base.connect(QStringLiteral("SYSDBA"));
        // Four rights per table (delete, insert, select, update) and one for the use of each
        // generator, as lines like "SYS D" and "GN_FIRMCODE G". The comparison is exact, so a
        // right too many fails just as a missing one does.
        QStringList expected;
        for (const QString &t : tableNames(kindOf(kind)))
            for (const char *p : {"D", "I", "S", "U"})
                expected << QStringLiteral("%1 %2").arg(t.toUpper(), QLatin1String(p));
        for (const QString &g : generators(kindOf(kind)))
            expected << QStringLiteral("%1 G").arg(g);
        // linesOf() returns its lines sorted, so the expected ones need the same order.
        expected.sort();
        QCOMPARE(linesOf(&owner->tr, QStringLiteral("select trim(rdb$relation_name), trim(rdb$privilege) "
                                                    "from rdb$user_privileges where rdb$user = 'VELT'")),
                 expected);
    }

    auto velt = base.connect(QStringLiteral("VELT"));
    // The recorded rights are now tried out: each table has to be readable by the account, and the
    // name of one that is not becomes the message.
    for (const QString &t : tableNames(kindOf(kind)))
        QVERIFY2(failureOf([&] { count(&velt->tr, t); }) == 0, qPrintable(t));
    // The generators of a new base stand at 0, so the first number drawn is 1. This moves them,
    // and a rollback does not set a Firebird generator back.
    for (const QString &g : generators(kindOf(kind)))
        QCOMPARE(fb::Query::generatorValue(&velt->tr, g), qint64(1));
    velt->tr.rollback();
    // Closes this connection before the next account opens the base.
    velt.reset();

    auto nobody = base.connect(QStringLiteral("NOBODY"));
    // An account without grants is turned away from reading a table, from writing to Sys and from
    // drawing a number, each time with the code for a missing privilege. The last table in the
    // list stands for the rest.
    QCOMPARE(qintptr(failureOf([&] { count(&nobody->tr, tableNames(kindOf(kind)).last()); })),
             qintptr(fb::codes::no_priv));
    QCOMPARE(qintptr(failureOf([&] { exec(&nobody->tr, QStringLiteral("insert into Sys (Param) values ('x')")); })),
             qintptr(fb::codes::no_priv));
    QCOMPARE(qintptr(failureOf([&] { fb::Query::generatorValue(&nobody->tr, generators(kindOf(kind)).first()); })),
             qintptr(fb::codes::no_priv));
}

// Both rows have to end in a refusal, for different reasons: the path is taken, or its folder does
// not exist.
void TestSchema::creationRefusedLeavesNoFile_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("existing file") << true;
    QTest::newRow("missing folder") << false;
}

// Creation has to fail without side effects: a file that was there keeps its content, and where
// there was none, none appears.
void TestSchema::creationRefusedLeavesNoFile()
{
    QFETCH(bool, existing);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder "none" is not made anywhere in this test, so nothing can be created inside it.
    const QString path =
        existing ? dir.filePath(QStringLiteral("old.fdb")) : dir.filePath(QStringLiteral("none/new.fdb"));
    if (existing) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The text is a mark to recognise the file by. The block closes the file, and so flushes
        // it, before createBase() meets it.
        f.write("keep me");
    }
    bool refused = false;
    // Only errors of the fb layer count as a refusal; another exception would leave the test and
    // fail it.
    try {
        createBase(DbKind::BTZ, path, QStringLiteral("VELT"), DbAccount::defaultPassword());
    } catch (const fb::Error &) {
        refused = true;
    }
    QVERIFY(refused);
    if (existing) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The content is compared and not just the presence of the file, since a base written over
        // it would also leave a file there.
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    } else {
        QVERIFY(!QFileInfo::exists(path));
    }
}

// Supplies main() with a core application, as nothing here needs a window. The .moc include after
// it is required because the class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
