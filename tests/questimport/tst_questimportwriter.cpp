// The import's write alone, on a connection of its own (no data module, no form): what one text
// stores under the pair and level it is handed, and what a refused row leaves behind.
#include "Embedded.h"
#include "Rows.h"
#include "TempBase.h"

#include "content/import/QuestImportWriter.h"
#include "content/import/QuestText.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Pair 1/2 - 1/2 holds questions 1 and 2 of group 1.1.1; pair 2/1 - 3/1 holds none.
const QString Seed = QStringLiteral(R"(
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 2, 'Тема');
insert into Tema (TemaCode, TemaLevel, TemaName) values (2, 1, 'Другая');
insert into Doc (DocCode, DocLevel, DocName) values (1, 2, 'Документ');
insert into Doc (DocCode, DocLevel, DocName) values (3, 1, 'Старый');
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 1, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (2, 1, 3, 1);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText)
  values (12, 2, 1, 2, 1, 2, 1, 1, 1, 1, 1, 'Первый');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText)
  values (13, 2, 1, 2, 1, 2, 1, 1, 1, 2, 1, 'Второй');
alter sequence GN_SYSQUESTCODE restart with 100;
commit;
)");

// The filter leaves out the seeded questions 12 and 13 as well as the pending 99, so what remains
// came from the import, numbered from 101. A null HelpFile shows as ~, which keeps it apart from
// an empty text.
const QString QuestRows = QStringLiteral(
    "select SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode,"
    " QuestCode, QuestType, QuestText, coalesce(HelpFile, '~') from Quest where SysQuestCode > 100"
    " order by SysQuestCode");
// No filter is needed here, as the seed stores no answers. The numbers are cast to text first so
// that coalesce can put ~ in place of a null.
const QString AnswerRows = QStringLiteral(
    "select SysQuestCode, SysQuestLevel, AnsCode, coalesce(AnsText, '~'), coalesce(cast(Correct as varchar(11)), '~'),"
    " coalesce(cast(AnsType as varchar(11)), '~') from Answer order by SysQuestCode, AnsCode");

} // namespace

class TestQuestImportWriter : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_config;

private slots:
    void initTestCase()
    {
        testsupport::useEmbeddedFirebird();
        QVERIFY(m_config.isValid());
        // Set before any connection is made, so that settings and credentials of the account
        // running the tests do not leak into them.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        qunsetenv("VELT_DB_USER");
        qunsetenv("VELT_DB_PASSWORD");
    }
    void write_data();
    void write();
};

void TestQuestImportWriter::write_data()
{
    QTest::addColumn<QString>("text");
    // TemaCode, TemaLevel, DocCode, DocLevel, in that order.
    QTest::addColumn<QVariantList>("pair");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("pending"); // the transaction holds a question of its own, not committed
    QTest::addColumn<bool>("ok");
    // Counted from 1 over the whole text, the heading line included; 0 when the write succeeds.
    QTest::addColumn<int>("errorLine");
    // One string per stored row, its columns joined by | in the order of the select. The part
    // before the first | is the SysQuestCode, which write() relies on.
    QTest::addColumn<QStringList>("quests");
    QTest::addColumn<QStringList>("answers");

    const QString head = QStringLiteral("Раздел;Глава;Параграф;Тип;Текст;Эталон;Отклонение;Ссылка\n");
    const QVariantList first{1, 2, 1, 2};
    // Group 1.1.1 already holds 1 and 2, so its new question gets QuestCode 3, while the empty
    // group 2.1.1 starts at 1. Only the type 3 question's answer has an AnsType.
    QTest::newRow("after the group's numbers")
        << head + QStringLiteral("1;1;1;1;Выбор;;;docs/a.htm\n;;;;Да;1\n;;;;Нет;0\n2;1;1;3;Пары;;;\n;;;;У;1;1\n")
        << first << 2 << false << true << 0
        << QStringList{"101|2|1|2|1|2|1|1|1|3|1|Выбор|docs/a.htm", "102|2|1|2|1|2|2|1|1|1|3|Пары|~"}
        << QStringList{"101|2|1|Да|1|~", "101|2|2|Нет|0|~", "102|2|1|У|1|1"};
    // Nothing is stored under this pair, so numbering starts at 1 even though group 1.1.1 of the
    // other pair is filled. Level 1 must reach both the question and its answer.
    QTest::newRow("the pair and level handed in")
        << head + QStringLiteral("1;1;1;2;Порядок;;;\n;;;;Первое;1\n") << QVariantList{2, 1, 3, 1} << 1 << false << true
        << 0 << QStringList{"101|1|2|1|3|1|1|1|1|1|2|Порядок|~"} << QStringList{"101|1|1|Первое|1|~"};
    // The pending question sits at number 3 of the same group. The imported one is still expected
    // at 3, not 4, which holds only if the rollback comes before the next number is looked up.
    QTest::newRow("the transaction's own work rolled back")
        << head + QStringLiteral("1;1;1;1;Выбор;;;\n;;;;Да;1\n") << first << 2 << true << true << 0
        << QStringList{"101|2|1|2|1|2|1|1|1|3|1|Выбор|~"} << QStringList{"101|2|1|Да|1|~"};
    // The base's character set has no such character: nothing of the text stays.
    QTest::newRow("a refused question") << head + QStringLiteral("1;1;1;1;Выбор;;;\n;;;;Да;1\n1;1;1;1;Знак \u4e2d;;;\n")
                                        << first << 2 << false << false << 4 << QStringList() << QStringList();
}

void TestQuestImportWriter::write()
{
    QFETCH(QString, text);
    QFETCH(QVariantList, pair);
    QFETCH(int, level);
    QFETCH(bool, pending);
    QFETCH(bool, ok);
    QFETCH(int, errorLine);
    QFETCH(QStringList, quests);
    QFETCH(QStringList, answers);

    testsupport::TempBase base(DbKind::BTZ, 2);
    // The seed goes in over a connection of its own, closed before the writer's is opened; the
    // script's own commit makes it visible there.
    auto seed = base.connect();
    fb::ScriptRunner(&seed->db, &seed->tr).run(Seed);
    seed.reset();

    const questtext::Result parsed = questtext::parse(questtext::splitLines(text));
    // A text the parser refuses would stop here, so a failure further down belongs to the write
    // and not to the parsing.
    QVERIFY(parsed.ok());
    auto c = base.connect();
    if (pending) {
        c->tr.start();
        // Code 99 lies below the QuestRows filter, so this row would go unnoticed there; the count
        // at the end looks for it by its code.
        fb::Query(&c->tr, QStringLiteral("insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode,"
                                         " DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText)"
                                         " values (99, 2, 1, 2, 1, 2, 1, 1, 1, 3, 1, 'Не сохранён')"))
            .execute();
    }
    // Declared before the writer, and so destroyed after it.
    QObject owner;
    QuestImportWriter writer(&c->tr, &owner);
    const QuestImportWriter::Outcome out = writer.write(pair, level, parsed.questions);
    QCOMPARE(out.ok, ok);
    QCOMPARE(out.errorLine, errorLine);
    // On a refused row both lists are empty, so the counts must be 0 too, although one question
    // and its answer precede the bad line.
    QCOMPARE(out.questions, int(quests.size()));
    QCOMPARE(out.answers, int(answers.size()));
    QCOMPARE(out.lastSys.isNull(), quests.isEmpty());
    // The last question's code is the text before the first |, for example 102 out of
    // "102|2|1|...".
    if (!quests.isEmpty())
        QCOMPARE(out.lastSys.toString(), quests.last().section(QLatin1Char('|'), 0, 0));
    // Only the opening line is fixed; what follows it is not compared.
    if (!ok)
        QVERIFY2(out.message.startsWith(QStringLiteral("Неизвестная ошибка\n")), qPrintable(out.message));
    // Holds for success and refusal alike: the writer must not hand the transaction back open.
    QVERIFY(!c->tr.isActive());

    // A second connection sees committed rows only, so work the writer left uncommitted would be
    // missing here.
    auto look = base.connect();
    // Each call runs in a transaction of its own, and the rows are copied out before the commit
    // ends it.
    auto rows = [&look](const QString &sql) {
        look->tr.start();
        fb::Query q(&look->tr, sql);
        q.execute();
        const QStringList found = testsupport::queryRows(q);
        look->tr.commit();
        return found;
    };
    QCOMPARE(rows(QuestRows), quests);
    QCOMPARE(rows(AnswerRows), answers);
    QCOMPARE(rows(QStringLiteral("select count(*) from Quest where SysQuestCode = 99")), QStringList{"0"});
}

QTEST_GUILESS_MAIN(TestQuestImportWriter)
#include "tst_questimportwriter.moc"
