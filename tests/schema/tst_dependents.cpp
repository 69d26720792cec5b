// Every dependent relation of the three schemas, each parent deleted (or a ticket renumbered) by
// the very statement the content program's form or dataset sends: the dependent rows go with it,
// or the base refuses and nothing changes. Rows elsewhere in the base stay as they were.
#include "BtzFixture.h"

#include "content/dmMain.h"
#include "content/quest/Quest.h"
#include "content/setup/FirmList.h"
#include "content/setup/PostList.h"
#include "content/setup/TestTypeList.h"
#include "content/templates/TaskList.h"
#include "content/tickets/QCard.h"
#include "content/tickets/QCardSet.h"
#include "fb/Errors.h"

#include <QTest>

#include <functional>
#include <map>

using namespace btztest;

namespace {

// Runs the delete or update statement of a program dataset against freshly seeded bases and
// compares the keys of all listed tables with what should be left. For each data row init() builds
// a task base and a staff base and connects the program to both. relations() then finds the
// dataset, takes a snapshot with contents(), puts the expected changes over it, executes the
// statement on a connection of its own and takes a second snapshot. Tables a row does not mention
// must therefore come out exactly as they were.
const QString BtzSeed = QStringLiteral(R"(
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 1, 'Тема 1');
insert into Tema (TemaCode, TemaLevel, TemaName) values (2, 1, 'Тема 2');
insert into Tema (TemaCode, TemaLevel, TemaName) values (3, 1, 'Тема без заданий');
insert into Doc (DocCode, DocLevel, DocName) values (10, 1, 'Документ 10');
insert into Doc (DocCode, DocLevel, DocName) values (11, 1, 'Документ 11');
insert into Doc (DocCode, DocLevel, DocName) values (12, 1, 'Документ 12');
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 1, 10, 1);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 1, 11, 1);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (2, 1, 10, 1);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (3, 1, 12, 1);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode,
  QuestCode, QuestType, QuestText) values (100, 1, 1, 1, 10, 1, 1, 1, 1, 1, 1, 'Вопрос 100');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode,
  QuestCode, QuestType, QuestText) values (101, 1, 1, 1, 10, 1, 1, 1, 1, 2, 1, 'Вопрос 101');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode,
  QuestCode, QuestType, QuestText) values (102, 1, 1, 1, 11, 1, 1, 1, 1, 1, 1, 'Вопрос 102');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode,
  QuestCode, QuestType, QuestText) values (103, 1, 2, 1, 10, 1, 1, 1, 1, 1, 1, 'Вопрос 103');
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (100, 1, 1, 'а', 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (100, 1, 2, 'б', 0);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (101, 1, 1, 'а', 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (102, 1, 1, 'а', 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (103, 1, 1, 'а', 1);
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (5, 1, 1, 'Программа 5');
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (6, 1, 2, 'Программа 6');
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (5, 1, 100, 1);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (5, 1, 101, 1);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (5, 1, 102, 1);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (6, 1, 100, 1);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (6, 1, 103, 1);
insert into QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) values (1, 'Комплект 1', 5, 1);
insert into QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) values (2, 'Комплект 2', 6, 1);
insert into QCard (QCardSetCode, QCardCode, QCardName) values (1, 1, 'Билет 1');
insert into QCard (QCardSetCode, QCardCode, QCardName) values (1, 2, 'Билет 2');
insert into QCard (QCardSetCode, QCardCode, QCardName) values (2, 1, 'Билет 1');
insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (1, 1, 100, 1);
insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (1, 1, 101, 1);
insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (1, 1, 102, 1);
insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (1, 2, 102, 1);
insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (2, 1, 100, 1);
insert into QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (2, 1, 103, 1);
insert into TestOpt (TestCode, TestName, TestType) values (1, 'Регламент 1', 1);
insert into TestOpt (TestCode, TestName, TestType) values (2, 'Регламент 2', 1);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (1, 'Шаблон 1', 5, 1, 1);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (2, 'Шаблон 2', 6, 1, 2);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 1, 1, 10, 1, 1, 0);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 1, 1, 11, 1, 1, 0);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (2, 2, 1, 10, 1, 1, 0);
commit;
)");

// Department 1 and post 1 are named by the only person, so deleting either must be refused. The
// closing commit makes the rows visible to the connections opened later.
const QString PersonSeed = QStringLiteral(R"(
insert into Firm (FirmCode, FirmName) values (1, 'Цех');
insert into Firm (FirmCode, FirmName) values (2, 'Склад');
insert into Post (PostCode, PostName) values (1, 'Мастер');
insert into Post (PostCode, PostName) values (2, 'Кладовщик');
insert into Person (PersCode, FIO, FirmCode, PostCode) values (1, 'Иванов И.И.', 1, 1);
commit;
)");

// The keys of every row of a table, in key order, joined by ",".
const std::map<QString, QString> BtzKeys = {
    {"Tema", "TemaCode"},
    {"Doc", "DocCode"},
    {"TemaDoc", "TemaCode || '-' || DocCode"},
    {"Quest", "SysQuestCode"},
    {"Answer", "SysQuestCode || '-' || AnsCode"},
    {"Programm", "ProgCode"},
    {"QuestProg", "ProgCode || '-' || SysQuestCode"},
    {"QCardSet", "QCardSetCode"},
    {"QCard", "QCardSetCode || '-' || QCardCode"},
    {"QCardList", "QCardSetCode || '-' || QCardCode || '-' || SysQuestCode"},
    {"TestOpt", "TestCode"},
    {"Task", "TaskCode"},
    {"TaskList", "TaskCode || '-' || DocCode"},
};
// The key of Person includes its department and post, so a reference that was cleared or changed
// shows even when the row itself stays.
const std::map<QString, QString> PersonKeys = {
    {"Firm", "FirmCode"},
    {"Post", "PostCode"},
    {"Person", "PersCode || '-' || FirmCode || '-' || PostCode"},
};

using Tables = QMap<QString, QString>; // table -> its keys
using Values = QVariantMap;            // statement parameter (without OLD_) -> value

// Binds each parameter by its name; an OLD_ parameter not given on its own takes the value of
// the column it names, as a row that is not being changed gives both.
void bind(fb::Query &q, const Values &values)
{
    // Names are compared in upper case, so the spelling in a statement need not match that in the
    // data rows.
    Values upper;
    for (auto it = values.begin(); it != values.end(); ++it)
        upper.insert(it.key().toUpper(), it.value());
    for (const QString &name : q.paramNames()) {
        QString key = name.toUpper();
        // In the renumbering row OLD_QCardCode is given as 1 and used as it is, beside the new
        // QCardCode 7. An old value that is not given, such as OLD_QCardSetCode, would fall back
        // to QCardSetCode, which is 1.
        if (!upper.contains(key) && key.startsWith(QLatin1String("OLD_")))
            key = key.mid(4);
        // A parameter without a value fails the test but only returns from bind(), so the caller
        // has to ask whether the test has failed before it executes anything.
        QVERIFY2(upper.contains(key), qPrintable(name));
        q.setParam(name, upper.value(key));
    }
}

// "Table: keys", one line per table, for a comparison that names what differs.
QStringList lines(const Tables &tables)
{
    // QMap iterates in key order, so two lists over the same tables line up, and a mismatch points
    // at one table.
    QStringList out;
    for (auto it = tables.begin(); it != tables.end(); ++it)
        out << it.key() + QStringLiteral(": ") + it.value();
    return out;
}

} // namespace

class TestDependents : public QObject {
    Q_OBJECT

private:
    BtzFixture m_fx;
    // Held by pointer because each data row needs a new staff base: init() creates it and
    // cleanup() drops it.
    std::unique_ptr<testsupport::TempBase> m_person;

    // Returns one string per table. For TemaDoc the query selects TemaCode || '-' || DocCode and
    // the seed gives "1-10,1-11,2-10,3-12". Joined keys are sorted as text, and the expected
    // strings in relations_data() must follow that order.
    Tables contents(const testsupport::TempBase &base, const std::map<QString, QString> &keys) const
    {
        Tables out;
        // Each snapshot opens a connection of its own, so it shows committed data and nothing
        // still pending elsewhere.
        auto c = base.connect();
        for (const auto &[table, key] : keys) {
            fb::Query q(&c->tr, QStringLiteral("select %1 from %2 order by %1").arg(key, table));
            q.execute();
            out.insert(table, testsupport::queryRows(q).join(QLatin1Char(',')));
        }
        return out;
    }
    // Puts both bases into one map. That works because no table name occurs in both key maps; a
    // shared name would let the staff entry replace the other.
    Tables contents() const
    {
        Tables all = contents(m_fx.base(), BtzKeys);
        const Tables staff = contents(*m_person, PersonKeys);
        for (auto it = staff.begin(); it != staff.end(); ++it)
            all.insert(it.key(), it.value());
        return all;
    }

    // The dataset of that name in the data module or in the form that the program opens for it.
    Dataset *datasetOf(const QString &name)
    {
        // The data module is searched first, and only among its direct children; a name it does
        // not have is looked for in the forms below.
        if (auto *ds = dm->findChild<Dataset *>(name, Qt::FindDirectChildrenOnly))
            return ds;
        // The map holds functions, so only the one form that is asked for gets built.
        const std::map<QString, std::function<QWidget *()>> forms = {
            {"dstQuest", [] { return new TfmQuest(*dm, dm->choice, fmMain); }},
            {"dstQCardSet", [] { return new TfmQCardSet(*dm, dm->choice, fmMain); }},
            {"dstQCard", [] { return new TfmQCard(*dm, dm->choice, QString(), QString(), fmMain); }},
            {"dstTask", [] { return new TfmTaskList(*dm, dm->choice, fmMain); }},
            {"dstTestType", [] { return new TfmTestTypeList(*dm, dm->choice, fmMain); }},
            {"dstFirm", [] { return new TfmFirmList(*dm, dm->choice, fmMain); }},
            {"dstPost", [] { return new TfmPostList(*dm, dm->choice, fmMain); }},
        };
        const auto it = forms.find(name);
        // The form is left alive on purpose of the result: the dataset is its child and would be
        // destroyed with it. An unknown name gives nullptr, which relations() checks.
        return it == forms.end() ? nullptr : it->second()->findChild<Dataset *>(name);
    }

private slots:
    void initTestCase() { QVERIFY(m_fx.setUp()); }
    // Runs before every data row, so a delete in one row cannot affect the next. Both bases are
    // filled before the program connects to them.
    void init()
    {
        m_fx.start(1, BtzSeed);
        m_person = std::make_unique<testsupport::TempBase>(DbKind::Person);
        auto c = m_person->connect();
        fb::ScriptRunner(&c->db, &c->tr).run(PersonSeed);
        // Closes the seeding connection before the program opens the same base.
        c.reset();
        // The path changes with every new base, so it has to be set before ConnectDB() is called.
        dm->DB_Person->setConnectionString(m_person->path());
        QVERIFY(m_fx.connect());
        QVERIFY(fmMain->ConnectDB(DbKind::Person));
    }
    void cleanup()
    {
        m_fx.stop();
        m_person.reset();
    }

    // The changed column holds the full key list of a table as it is afterwards, not the rows that
    // went. A refusal goes with an empty Tables{}, meaning that every table keeps its keys.
    void relations_data()
    {
        QTest::addColumn<QString>("dataset"); // whose statement
        QTest::addColumn<bool>("renumber");   // its update statement, else its delete
        QTest::addColumn<Values>("row");      // the parent row's values
        QTest::addColumn<Tables>("changed");  // tables that differ afterwards, as they are then
        QTest::addColumn<QString>("refusal"); // the refusal's text; empty: the statement goes through

        // Document 10 is linked to themes 1 and 2, so questions 100, 101 and 103 go and only 102,
        // which belongs to document 11, is left. TaskList is not listed: the template rows that
        // name document 10 must stay.
        QTest::newRow("document: cascade to its links, their questions, answers, program links and ticket rows")
            << "dstDoc" << false << Values{{"DocCode", 10}, {"DocLevel", 1}}
            << Tables{{"Doc", "11,12"},    {"TemaDoc", "1-11,3-12"}, {"Quest", "102"},
                      {"Answer", "102-1"}, {"QuestProg", "5-102"},   {"QCardList", "1-1-102,1-2-102"}}
            << QString();
        // Theme 3 has no questions, so the link 3-12 is the only dependent row that goes.
        QTest::newRow("theme: cascade to its links")
            << "dstTema" << false << Values{{"TemaCode", 3}, {"TemaLevel", 1}}
            << Tables{{"Tema", "1,2"}, {"TemaDoc", "1-10,1-11,2-10"}} << QString();
        // Question 100 is used by both programs and by a ticket in each set, so rows must go on
        // both sides. The tickets themselves stay, as QCard is not listed.
        QTest::newRow("question: cascade to its answers, program links and ticket rows")
            << "dstQuest" << false << Values{{"SysQuestCode", 100}, {"SysQuestLevel", 1}}
            << Tables{{"Quest", "101,102,103"},
                      {"Answer", "101-1,102-1,103-1"},
                      {"QuestProg", "5-101,5-102,6-103"},
                      {"QCardList", "1-1-101,1-1-102,1-2-102,2-1-103"}}
            << QString();
        // Ticket set 1 goes with its two tickets and their four rows, template 1 with its two.
        // Questions are shared between programs, so Quest is not listed and has to stay complete.
        QTest::newRow("program: cascade to its links, ticket sets (tickets, rows) and templates (rows)")
            << "dstProg" << false << Values{{"ProgCode", 5}, {"ProgLevel", 1}}
            << Tables{{"Programm", "6"},   {"QuestProg", "6-100,6-103"},     {"QCardSet", "2"},
                      {"QCard", "2-1"},    {"QCardList", "2-1-100,2-1-103"}, {"Task", "2"},
                      {"TaskList", "2-10"}}
            << QString();
        // Set 2 also has a ticket numbered 1. Its rows must survive, which fails if the cascade
        // goes by ticket number without the set.
        QTest::newRow("ticket set: cascade to its tickets and their rows")
            << "dstQCardSet" << false << Values{{"QCardSetCode", 1}}
            << Tables{{"QCardSet", "2"}, {"QCard", "2-1"}, {"QCardList", "2-1-100,2-1-103"}} << QString();
        // Question 102 is in tickets 1 and 2 of this set; only the row of ticket 1 goes, and
        // 1-2-102 remains.
        QTest::newRow("ticket: cascade to its rows")
            << "dstQCard" << false << Values{{"QCardSetCode", 1}, {"QCardCode", 1}}
            << Tables{{"QCard", "1-2,2-1"}, {"QCardList", "1-2-102,2-1-100,2-1-103"}} << QString();
        // Ticket 1 of set 1 becomes 7, and its rows change from 1-1-100 to 1-7-100 and so on. They
        // now sort after 1-2-102, hence the new order in the expected string.
        QTest::newRow("renumbered ticket: its rows follow")
            << "dstQCard" << true
            << Values{{"QCardSetCode", 1}, {"QCardCode", 7}, {"QCardName", "Билет 7"}, {"OLD_QCardCode", 1}}
            << Tables{{"QCard", "1-2,1-7,2-1"}, {"QCardList", "1-2-102,1-7-100,1-7-101,1-7-102,2-1-100,2-1-103"}}
            << QString();
        QTest::newRow("template: cascade to its rows") << "dstTask" << false << Values{{"TaskCode", 1}}
                                                       << Tables{{"Task", "2"}, {"TaskList", "2-10"}} << QString();
        // The refusal text includes the name of the template that uses the regulation, here the
        // seeded one with code 1.
        QTest::newRow("regulation a template names: refused")
            << "dstTestType" << false << Values{{"TestCode", 1}} << Tables{}
            << "Нельзя удалить регламент тестирования, пока его называет шаблон теста \"Шаблон 1\"";
        QTest::newRow("department a person names: refused")
            << "dstFirm" << false << Values{{"FirmCode", 1}} << Tables{}
            << "Нельзя удалить предприятие, пока в списке сотрудников есть его работники";
        QTest::newRow("post a person names: refused")
            << "dstPost" << false << Values{{"PostCode", 1}} << Tables{}
            << "Нельзя удалить должность, пока в списке сотрудников есть такие работники";
    }

    void relations()
    {
        QFETCH(QString, dataset);
        QFETCH(bool, renumber);
        QFETCH(Values, row);
        QFETCH(Tables, changed);
        QFETCH(QString, refusal);

        Dataset *ds = datasetOf(dataset);
        QVERIFY(ds);
        const QString sql = renumber ? ds->modifySql() : ds->deleteSql();
        QVERIFY(!sql.isEmpty());
        // Starts from the state before the statement, so the data rows need to give only the
        // tables that change.
        Tables expected = contents();
        for (auto it = changed.begin(); it != changed.end(); ++it) {
            // Guards the data row itself: a misspelt table name would otherwise just be added to
            // the map, and an entry equal to the starting state would prove no change.
            QVERIFY2(expected.contains(it.key()), qPrintable(it.key()));
            QVERIFY2(expected.value(it.key()) != it.value(), qPrintable(it.key()));
            expected.insert(it.key(), it.value());
        }

        // Departments and posts live in the staff base, the other datasets' tables in the task
        // base.
        const bool staff = dataset == QLatin1String("dstFirm") || dataset == QLatin1String("dstPost");
        auto c = staff ? m_person->connect() : m_fx.base().connect();
        // Only the SQL text comes from the dataset; it runs on this connection, not through the
        // program's own.
        fb::Query q(&c->tr, sql);
        bind(q, row);
        if (QTest::currentTestFailed())
            return;
        try {
            q.execute();
            QVERIFY2(refusal.isEmpty(), "not refused");
            // The commit stands inside the try, so an error the server reports only at commit is
            // judged as a refusal too.
            c->tr.commit();
        } catch (const fb::ServerError &e) {
            QVERIFY2(!refusal.isEmpty(), qPrintable(e.message()));
            // The refusal has to be an exception the base raises with its own text. A bare foreign
            // key violation carries another code and fails here, even though it would also keep
            // the row.
            QCOMPARE(qintptr(e.errorCode()), qintptr(fb::codes::user_exception));
            QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
            c->tr.rollback();
        }
        c.reset();
        // After a refusal expected is still the first snapshot, so this one comparison also proves
        // that nothing changed.
        QCOMPARE(lines(contents()), lines(expected));
    }
};

// The forms built by datasetOf() are widgets and need a QApplication, which the guiless variant of
// this macro does not create.
QTEST_MAIN(TestDependents)
#include "tst_dependents.moc"
