/*
 * Builds the descriptions of six database jobs as plain data: the source kind, the generators or a
 * fixed generator script, an ordered table list and the message texts. Small factories make one
 * Table each and the job functions assemble them, so Sys is defined once and used by all six.
 * Select and insert statements are derived from the same Table values. Nothing here runs a query;
 * the results are lists and strings for the code that carries out the job.
 */
#include "dbadmin/JobTables.h"

namespace jobs {

namespace {

using T = ColumnType;

// The name serves twice, as the SQL column and, with a colon before it, as the insert's parameter,
// so it must be spelled as a plain identifier.
Column c(const char *name, ColumnType type)
{
    return {QString::fromLatin1(name), type};
}

Table table(const char *name, QList<Column> columns)
{
    Table t;
    t.name = QString::fromLatin1(name);
    t.columns = std::move(columns);
    return t;
}

// Works on its own copy of the table and returns it, so a factory's plain result stays usable
// without a step.
Table withStep(Table t, const QString &text, int position)
{
    t.stepText = text;
    t.stepPosition = position;
    return t;
}

// Test-task base.
Table Tema()
{
    // These types do not keep NULL: a row whose TemaLevel is NULL arrives in the new base with 0,
    // and a NULL TemaName with an empty text.
    return table("Tema", {c("TemaCode", T::Int), c("TemaName", T::Text), c("TemaLevel", T::Int)});
}
Table Doc()
{
    return table("Doc", {c("DocCode", T::Int), c("DocName", T::Text), c("DocFile", T::Text), c("DocLevel", T::Int)});
}
Table TemaDoc()
{
    return table("TemaDoc",
                 {c("TemaCode", T::Int), c("DocCode", T::Int), c("DocLevel", T::Int), c("TemaLevel", T::Int)});
}
Table Quest()
{
    // PictBody is left out of the columns, so the insert does not write it; the separate update
    // below fills it once the row exists.
    Table t = table("Quest", {c("TemaCode", T::Int), c("TemaLevel", T::Int), c("DocCode", T::Int),
                              c("DocLevel", T::Int), c("RazdCode", T::Int), c("GlavaCode", T::Int),
                              c("ParaCode", T::Int), c("QuestCode", T::Int), c("SysQuestCode", T::Int),
                              c("SysQuestLevel", T::Int), c("QuestText", T::Text), c("HelpFile", T::Text),
                              c("PictFile", T::Text), c("PictComment", T::Text), c("QuestType", T::Int)});
    // Each parameter here except PictBody must appear in pictureKeys, and each key is also an
    // insert column, so the row just written holds the values that find it again.
    t.pictureUpdate = QStringLiteral(
        "Update Quest Set PictBody= :PictBody where SysQuestCode= :SysQuestCode AND SysQuestLevel= :SysQuestLevel");
    t.pictureKeys = {QStringLiteral("SysQuestCode"), QStringLiteral("SysQuestLevel")};
    return t;
}
Table Answer()
{
    return table("Answer",
                 {c("AnsCode", T::Int), c("SysQuestCode", T::Int), c("SysQuestLevel", T::Int), c("AnsText", T::Text),
                  c("Correct", T::Int), c("AnsType", T::Int), c("AnsNumber", T::Float), c("Prec", T::Float)});
}
Table Programm()
{
    return table("Programm",
                 {c("ProgCode", T::Int), c("ProgLevel", T::Int), c("ProgNum", T::Int), c("ProgName", T::Text)});
}
Table QuestProg()
{
    return table("QuestProg", {c("ProgCode", T::Int), c("ProgLevel", T::Int), c("SysQuestCode", T::Int),
                               c("SysQuestLevel", T::Int)});
}
Table QCardSet()
{
    // AsIs keeps a NULL program apart from a program code of 0. With Int both would be written as
    // 0.
    return table("QCardSet", {c("QCardSetCode", T::Int), c("QCardSetName", T::Text), c("ProgCode", T::AsIs),
                              c("ProgLevel", T::AsIs)});
}
Table QCard()
{
    return table("QCard", {c("QCardSetCode", T::Int), c("QCardCode", T::Int), c("QCardName", T::Text)});
}
Table QCardList()
{
    return table("QCardList", {c("QCardSetCode", T::Int), c("QCardCode", T::Int), c("SysQuestCode", T::Int),
                               c("SysQuestLevel", T::Int)});
}
// Every row unchanged: an identity row's empty Script stays empty.
Table Sys()
{
    return table("Sys", {c("Param", T::AsIs), c("Content", T::AsIs), c("Script", T::AsIs)});
}
Table TestOpt()
{
    // NextDate is a floating number here but a text in Protocol, so the two column lists cannot be
    // exchanged for one another.
    return table("TestOpt",
                 {c("TestCode", T::Int), c("TestName", T::Text), c("TestType", T::Int), c("Correct", T::Float),
                  c("Wrong", T::Float), c("Missed", T::Float), c("Ex", T::Float), c("Good", T::Float),
                  c("Satisf", T::Float), c("TestTime", T::Int), c("Examiner", T::Text), c("KeepQuest", T::Int),
                  c("ShowAnsCnt", T::Int), c("NextDate", T::Float), c("ShowNextDate", T::Int)});
}
Table Task()
{
    // A TestCode of 0 is written as NULL. ProgCode and ProgLevel go together: 0 with level 3
    // becomes NULL and NULL, while 7 with level 3 stays 7 and 3. Changing the type of one without
    // the other would break the pair.
    return table("Task", {c("TaskCode", T::Int), c("TestCode", T::NullIfZero), c("ProgCode", T::ProgCode),
                          c("ProgLevel", T::ProgLevel), c("TaskName", T::Text)});
}
Table TaskList()
{
    return table("TaskList", {c("TaskCode", T::Int), c("TemaCode", T::Int), c("TemaLevel", T::Int),
                              c("DocCode", T::Int), c("DocLevel", T::Int), c("QuestCnt", T::Int), c("Grp", T::Int)});
}

// Staff base.
Table Firm()
{
    return table("Firm", {c("FirmCode", T::Int), c("FirmName", T::Text)});
}
Table Post()
{
    return table("Post", {c("PostCode", T::Int), c("PostName", T::Text)});
}
Table Person()
{
    return table("Person", {c("PersCode", T::Int), c("FIO", T::Text), c("FirmCode", T::Int), c("PostCode", T::Int)});
}

// Protocol base.
Table Protocol()
{
    // The person, firm and post are held here as texts, not as codes, so a protocol is copied
    // without needing the staff base.
    return table("Protocol", {c("ProtCode", T::Int),       c("CurDate", T::DateTime), c("ProgName", T::Text),
                              c("flQCardSet", T::Int),     c("QCardName", T::Text),   c("Mark", T::Float),
                              c("TestName", T::Text),      c("TestType", T::Int),     c("Correct", T::Float),
                              c("Wrong", T::Float),        c("Missed", T::Float),     c("Ex", T::Float),
                              c("Good", T::Float),         c("Satisf", T::Float),     c("TestTime", T::Int),
                              c("Examiner", T::Text),      c("KeepQuest", T::Int),    c("ShowAnsCnt", T::Int),
                              c("NextDate", T::Text),      c("QuestCnt", T::Int),     c("FIO", T::Text),
                              c("FirmName", T::Text),      c("PostName", T::Text),    c("ShowNextDate", T::Int),
                              c("TestBegin", T::DateTime), c("TestEnd", T::DateTime), c("TestInterval", T::DateTime)});
}
Table ProtTema()
{
    return table("ProtTema",
                 {c("ProtCode", T::Int), c("TemaCode", T::Int), c("TemaLevel", T::Int), c("TemaName", T::Text)});
}
Table ProtDoc()
{
    return table("ProtDoc", {c("ProtCode", T::Int), c("TemaCode", T::Int), c("TemaLevel", T::Int), c("DocCode", T::Int),
                             c("DocLevel", T::Int), c("DocName", T::Text)});
}
Table ProtQuest()
{
    Table t = table("ProtQuest",
                    {c("ProtCode", T::Int), c("TemaCode", T::Int), c("TemaLevel", T::Int), c("DocCode", T::Int),
                     c("DocLevel", T::Int), c("SysQuestCode", T::Int), c("SysQuestLevel", T::Int),
                     c("QuestType", T::Int), c("QuestText", T::Text), c("HelpFile", T::Text), c("PictFile", T::Text),
                     c("PictComment", T::Text), c("Correct", T::Int), c("Ball", T::Float), c("CorrAnsCnt", T::Int),
                     c("SelAnsCnt", T::Int), c("SelCorrAnsCnt", T::Int)});
    // ProtCode is part of the key because the same question can occur in several protocols;
    // without it the update would also overwrite the picture in the other protocols' rows.
    t.pictureUpdate = QStringLiteral("Update ProtQuest Set PictBody= :PictBody where ProtCode= :ProtCode AND "
                                     "SysQuestCode= :SysQuestCode AND SysQuestLevel= :SysQuestLevel");
    t.pictureKeys = {QStringLiteral("ProtCode"), QStringLiteral("SysQuestCode"), QStringLiteral("SysQuestLevel")};
    return t;
}
Table ProtAns()
{
    return table("ProtAns",
                 {c("ProtCode", T::Int), c("SysQuestCode", T::Int), c("SysQuestLevel", T::Int), c("AnsCode", T::Int),
                  c("AnsText", T::Text), c("Correct", T::Int), c("AnsType", T::Int), c("AnsNum", T::Int),
                  c("AnsNumEtalon", T::Float), c("AnsNumSet", T::Float), c("AnsNumPrec", T::Float),
                  c("flCorrAns", T::Int), c("flSelAns", T::Int), c("flSelCorrAns", T::Int)});
}

// The text ends in a line break because the file name is appended to it. These constants are set
// up during static initialisation, so the job functions should not be called from another unit's
// static initialiser, where the texts may still be empty.
const QString NewBaseText = QStringLiteral("База данных успешно создана.\nСфрмирован файл\n");
const QString NewBaseCaption = QStringLiteral("Внимание");
const QString ExportFailed = QStringLiteral("Ошибка экспорта БД");
const QString CreateFailed = QStringLiteral("Ошибка создания БД");

} // namespace

// The default fetches every source column, including ones absent from columns: for Quest it brings
// PictBody along, which the insert does not name.
QString Table::selectSql() const
{
    if (!select.isEmpty())
        return select;
    return QStringLiteral("Select * from ") + name;
}

QString Table::insertSql() const
{
    QStringList names;
    QStringList params;
    // Both lists grow in the same pass, so names and parameters stay in the same order. Firm gives
    // "Insert into Firm (FirmCode, FirmName) values (:FirmCode, :FirmName)". An empty column list
    // would give invalid SQL.
    for (const Column &col : columns) {
        names << col.name;
        params << QLatin1Char(':') + col.name;
    }
    return QStringLiteral("Insert into %1 (%2) values (%3)")
        .arg(name, names.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

// Since the jobs here copy Sys unchanged, the new base carries this script too and can itself be
// the source of a later job.
QString scriptSql()
{
    return QStringLiteral("Select Script from Sys where Param='VersionDB'");
}

// A step of 0 reads the generator without advancing it, and RDB$DATABASE has exactly one row, so
// one value comes back. The name is joined in as text, because an identifier cannot be a query
// parameter.
QString generatorSql(const QString &generator)
{
    return QStringLiteral("Select GEN_ID(") + generator + QStringLiteral(",0) as gen from RDB$DATABASE");
}

QString loadIndexesSql()
{
    // The catalogue may hold NULL in these flags where 0 is meant; without coalesce the comparison
    // would be unknown and the index would be missed. Foreign key indexes are excluded by
    // RDB$FOREIGN_KEY, those of other constraints by the subquery. trim takes off the padding of
    // the fixed-length name, which would otherwise end up inside the quotes of indexStateSql.
    return QStringLiteral(
        "Select trim(i.RDB$INDEX_NAME) from RDB$INDICES i"
        " where coalesce(i.RDB$SYSTEM_FLAG, 0) = 0 and coalesce(i.RDB$INDEX_INACTIVE, 0) = 0"
        " and coalesce(i.RDB$UNIQUE_FLAG, 0) = 0 and i.RDB$FOREIGN_KEY is null"
        " and not exists (Select * from RDB$RELATION_CONSTRAINTS c where c.RDB$INDEX_NAME = i.RDB$INDEX_NAME)"
        " order by i.RDB$INDEX_NAME");
}

QString indexStateSql(const QString &index, bool active)
{
    // Quoting keeps the name's exact case, and a quote inside it must be doubled: A"B with active
    // false gives ALTER INDEX "A""B" INACTIVE.
    QString quoted = index;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QStringLiteral("ALTER INDEX \"") + quoted
           + (active ? QStringLiteral("\" ACTIVE") : QStringLiteral("\" INACTIVE"));
}

Job copyBTZ()
{
    Job j;
    j.source = DbKind::BTZ;
    j.showsProgress = true;
    j.firstStepText = QStringLiteral("Перенос сведений о темах и документах");
    // Copied rows keep their codes, so the generators must go on from the source's values;
    // starting from 0 they would hand out codes already in use.
    j.generators = {QStringLiteral("GN_QCARDSET"),     QStringLiteral("GN_DOCCODE"),  QStringLiteral("GN_PROGCODE"),
                    QStringLiteral("GN_SYSQUESTCODE"), QStringLiteral("GN_TASKCODE"), QStringLiteral("GN_TEMACODE"),
                    QStringLiteral("GN_TESTCODE")};
    // Order matters where one table repeats another's codes: Tema and Doc come before TemaDoc,
    // Quest before Answer, TestOpt and Programm before Task, so a foreign key finds its parent
    // row. A step lasts until the next one: the first three tables run under firstStepText, and
    // QuestProg to TaskList stay at 80.
    j.tables = {Tema(),
                Doc(),
                TemaDoc(),
                withStep(Quest(), QStringLiteral("Перенос сведений о вопросах"), 10),
                withStep(Answer(), QStringLiteral("Перенос сведений об ответах"), 50),
                withStep(Programm(), QStringLiteral("Перенос сведений о программах обучения"), 80),
                QuestProg(),
                QCardSet(),
                QCard(),
                QCardList(),
                Sys(),
                TestOpt(),
                Task(),
                TaskList()};
    j.successText = QStringLiteral("Экспорт БД завершен. Сформирован файл\n");
    j.successCaption = QStringLiteral("Выгрузка");
    j.failureText = ExportFailed;
    return j;
}

Job newBTZ()
{
    Job j;
    j.source = DbKind::BTZ;
    // No coded rows are copied, so numbering starts afresh. GN_QCardSet is unquoted and therefore
    // folded to upper case, naming the same generator as GN_QCARDSET in copyBTZ.
    j.fixedGeneratorScript = QStringLiteral(
        "SET GENERATOR GN_QCardSet TO 0;\nSET GENERATOR GN_DOCCODE TO 0;\nSET GENERATOR GN_PROGCODE TO 0;\n"
        "SET GENERATOR GN_SYSQUESTCODE TO 0;\nSET GENERATOR GN_TASKCODE TO 0;\nSET GENERATOR GN_TEMACODE TO 0;\n"
        "SET GENERATOR GN_TESTCODE TO 0;");
    j.tables = {Sys()};
    j.successText = NewBaseText;
    j.successCaption = NewBaseCaption;
    j.failureText = ExportFailed;
    return j;
}

Job copyPers()
{
    Job j;
    j.source = DbKind::Person;
    j.showsProgress = true;
    j.firstStepText = QStringLiteral("Создание новой БД");
    j.generators = {QStringLiteral("GN_FIRMCODE"), QStringLiteral("GN_PERSCODE"), QStringLiteral("GN_POSTCODE")};
    // Firm and Post go before Person, whose rows carry their codes. Sys has no step of its own and
    // is copied under the opening text.
    j.tables = {Sys(), withStep(Firm(), QStringLiteral("Перенос сведений о предприятиях"), 40),
                withStep(Post(), QStringLiteral("Перенос сведений о должностях"), 60),
                withStep(Person(), QStringLiteral("Перенос сведений о сотрудниках"), 80)};
    j.successText = NewBaseText;
    j.successCaption = NewBaseCaption;
    j.failureText = CreateFailed;
    return j;
}

Job newPers()
{
    Job j;
    j.source = DbKind::Person;
    // Names the same three generators as copyPers; a generator added to the schema belongs in both
    // places.
    j.fixedGeneratorScript = QStringLiteral(
        "SET GENERATOR GN_FIRMCODE TO 0;\nSET GENERATOR GN_PERSCODE TO 0;\nSET GENERATOR GN_POSTCODE TO 0;");
    j.tables = {Sys()};
    j.successText = NewBaseText;
    j.successCaption = NewBaseCaption;
    j.failureText = CreateFailed;
    return j;
}

Job copyProt()
{
    Job j;
    j.source = DbKind::Prot;
    j.showsProgress = true;
    j.firstStepText = QStringLiteral("Создание новой БД");
    j.generators = {QStringLiteral("GN_PROTCODE")};
    // Protocol precedes the four tables that repeat its ProtCode, and ProtQuest precedes the
    // answers to its questions. ProtTema and ProtDoc have no step, so the display stays at 20
    // until ProtQuest sets 40.
    j.tables = {Sys(),
                withStep(Protocol(), QStringLiteral("Перенос сведений о протоколах"), 20),
                ProtTema(),
                ProtDoc(),
                withStep(ProtQuest(), QStringLiteral("Перенос сведений о вопросах"), 40),
                withStep(ProtAns(), QStringLiteral("Перенос сведений об ответах"), 70)};
    j.successText = NewBaseText;
    j.successCaption = NewBaseCaption;
    j.failureText = CreateFailed;
    return j;
}

Job newProt()
{
    Job j;
    j.source = DbKind::Prot;
    j.fixedGeneratorScript = QStringLiteral("SET GENERATOR GN_PROTCODE TO 0;");
    // With Sys alone the new base has the full schema and settings but no protocols, and
    // showsProgress keeps its default of false.
    j.tables = {Sys()};
    j.successText = NewBaseText;
    j.successCaption = NewBaseCaption;
    j.failureText = CreateFailed;
    return j;
}

} // namespace jobs
