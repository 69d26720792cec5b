// A composition read from a real base: a program's themes and documents, a stored template on
// them, what each source yields.
#include "LegacyCountScript.h"
#include "TempBase.h"

#include "common/compose/CompositionLoader.h"
#include "common/compose/CompositionSql.h"
#include "common/compose/LegacyCountTable.h"
#include "common/compose/TemaDocModel.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"

#include <QTest>

#include <memory>

namespace {

// Program 1: theme 1 with documents 1 (3 questions), 2 (2) and 3 (1); theme 2 with document 4
// (2). Theme 3 has a question outside the program and program 2 has none.
// Template 1 (program 1): document 1 asks 5, documents 3 and 1 of theme 2 (not its own) ask 4 as
// group 2, document 2 asks 2 and document 4 -1; template 2 stores nothing.
const char *Seed = R"(
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (1, 1, 1, 'Программа 1');
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (2, 1, 2, 'Пустая');
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 1, 'Тема 1');
insert into Tema (TemaCode, TemaLevel, TemaName) values (2, 1, 'Тема 2');
insert into Tema (TemaCode, TemaLevel, TemaName) values (3, 1, 'Тема 3');
insert into Doc (DocCode, DocLevel, DocName) values (1, 1, 'Д1');
insert into Doc (DocCode, DocLevel, DocName) values (2, 1, 'Д2');
insert into Doc (DocCode, DocLevel, DocName) values (3, 1, 'Д3');
insert into Doc (DocCode, DocLevel, DocName) values (4, 1, 'Д4');
insert into TemaDoc values (1, 1, 1, 1);
insert into TemaDoc values (1, 1, 2, 1);
insert into TemaDoc values (1, 1, 3, 1);
insert into TemaDoc values (2, 1, 4, 1);
insert into TemaDoc values (3, 1, 4, 1);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (1, 'Шаблон', 1, 1, 1);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (2, 'Пустой', 1, 1, 1);
insert into TaskList values (1, 1, 1, 1, 1, 5, 0);
insert into TaskList values (1, 1, 1, 3, 1, 4, 2);
insert into TaskList values (1, 2, 1, 1, 1, 4, 2);
insert into TaskList values (1, 1, 1, 2, 1, 2, 0);
insert into TaskList values (1, 2, 1, 4, 1, -1, 0);
)";

QString seed()
{
    QString s = QString::fromUtf8(Seed);
    // theme, document, questions, in program 1
    const int quests[][4] = {{1, 1, 3, 1}, {1, 2, 2, 1}, {1, 3, 1, 1}, {2, 4, 2, 1}, {3, 4, 1, 0}};
    int code = 0;
    for (const auto &q : quests)
        for (int k = 0; k < q[2]; ++k) {
            ++code;
            s +=
                QStringLiteral("insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel,"
                               " RazdCode, GlavaCode, ParaCode, QuestCode, QuestType) values (%1, 1, %2, 1, %3, 1,"
                               " 1, 1, 1, %1, 1);\n")
                    .arg(code)
                    .arg(q[0])
                    .arg(q[1]);
            if (q[3])
                s += QStringLiteral("insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel)"
                                    " values (1, 1, %1, 1);\n")
                         .arg(code);
        }
    return s + QStringLiteral("commit;\n");
}

// "theme:name:questions:count[doc:questions:count:group,...]" of every theme, in their order.
QString text(const TemaDocModel &m)
{
    QStringList out;
    for (int i = 1; i <= m.lastTema(); ++i) {
        const TTema &t = m.Themes().at(i);
        QStringList docs;
        for (int j = 1; j < t.Docs.size(); ++j)
            docs << QStringLiteral("%1:%2:%3:%4")
                        .arg(t.Docs[j].DocCode)
                        .arg(t.Docs[j].qCnt)
                        .arg(t.Docs[j].SelQuest)
                        .arg(t.Docs[j].Grp);
        out << QStringLiteral("%1:%2:%3:%4[%5]")
                   .arg(t.TemaCode)
                   .arg(t.TemaName)
                   .arg(t.qCnt)
                   .arg(t.SelQuest)
                   .arg(docs.join(QLatin1Char(',')));
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestCompositionLoader : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TempBase> m_base;
    std::unique_ptr<testsupport::BaseConnection> m_c;

private slots:
    void initTestCase()
    {
        m_base = std::make_unique<testsupport::TempBase>(DbKind::BTZ);
        m_c = m_base->connect();
        fb::ScriptRunner(&m_c->db, &m_c->tr).run(seed());
        if (m_c->tr.isActive())
            m_c->tr.commit();
        m_c->tr.start();
    }
    void cleanupTestCase()
    {
        m_c.reset();
        m_base.reset();
    }

    void loads_data();
    void loads();
    void reloadForgetsTheLast();
    void legacyCountTable();
};

void TestCompositionLoader::loads_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("prog");
    QTest::addColumn<QString>("composition");
    QTest::addColumn<int>("questions");
    // Theme 3's question is outside the program.
    QTest::newRow("a program, every document")
        << "program" << 1 << "1:Тема 1:6:0[1:3:0:0,2:2:0:0,3:1:0:0] 2:Тема 2:2:0[4:2:0:0]" << 8;
    QTest::newRow("a program without questions") << "program" << 2 << "" << 0;
    // Theme 2 lists no document 1, so that row is dropped; the group of one counts once and
    // follows the ungrouped rows; the negative count stays as typed until it is held to 0.
    QTest::newRow("a template as stored")
        << "stored" << 1 << "1:Тема 1:6:11[1:3:5:0,2:2:2:0,3:1:4:2] 2:Тема 2:2:-1[4:2:-1:0]" << 8;
    QTest::newRow("a template held to what is there")
        << "held" << 1 << "1:Тема 1:6:6[1:3:3:0,2:2:2:0,3:1:1:2] 2:Тема 2:2:0[4:2:0:0]" << 8;
}

void TestCompositionLoader::loads()
{
    QFETCH(QString, source);
    QFETCH(int, prog);
    QFETCH(QString, composition);
    QFETCH(int, questions);
    Dataset themes;
    themes.setReadOnly(true);
    TemaDocModel model;
    const CompositionLoader loader(&m_c->tr);
    int total = -1;
    if (source == QLatin1String("program"))
        total = loader.loadProgram(model, themes, prog, 1, composition::Docs::Any);
    else
        total = loader.loadTemplate(model, themes, 1, prog, 1,
                                    source == QLatin1String("held") ? CompositionLoader::Counts::HeldToPresent
                                                                    : CompositionLoader::Counts::AsStored);
    QCOMPARE(text(model), composition);
    QCOMPARE(total, questions);
    // The theme list shown beside the model holds the same themes.
    QCOMPARE(themes.rowCount(), model.lastTema());
}

// A second load, of another template and another program, keeps nothing of the first.
void TestCompositionLoader::reloadForgetsTheLast()
{
    Dataset themes;
    themes.setReadOnly(true);
    TemaDocModel model;
    const CompositionLoader loader(&m_c->tr);
    loader.loadTemplate(model, themes, 1, 1, 1, CompositionLoader::Counts::AsStored);
    loader.loadTemplate(model, themes, 2, 1, 1, CompositionLoader::Counts::AsStored);
    QCOMPARE(text(model), QStringLiteral("1:Тема 1:6:0[1:3:0:0,2:2:0:0,3:1:0:0] 2:Тема 2:2:0[4:2:0:0]"));
    QCOMPARE(loader.loadProgram(model, themes, 2, 1, composition::Docs::Any), 0);
    QCOMPARE(model.lastTema(), 0);
    QCOMPARE(themes.rowCount(), 0);
}

// A base made while the script kept the counts in a table: the composers read it as any other
// base. Dropping the table stops its growth at once, even while another connection still holds
// it, and the rest goes once it is free; a deleted program no longer needs it.
void TestCompositionLoader::legacyCountTable()
{
    testsupport::TempBase legacy(DbKind::BTZ);
    auto c = legacy.connect();
    fb::ScriptRunner(&c->db, &c->tr).run(QString::fromUtf8(LegacyCountScript) + seed());
    if (c->tr.isActive())
        c->tr.commit();
    c->tr.start();
    QVERIFY(LegacyCountTable::isIn(&c->tr));
    QVERIFY(!LegacyCountTable::isIn(&m_c->tr));
    const auto composition = [](fb::Transaction *tr) {
        QStringList out;
        Dataset themes;
        themes.setReadOnly(true);
        TemaDocModel model;
        const CompositionLoader loader(tr);
        for (int prog : {1, 2})
            for (composition::Docs docs : {composition::Docs::Any, composition::Docs::LinkedToTheme}) {
                out << QString::number(loader.loadProgram(model, themes, prog, 1, docs)) + QLatin1Char(' ')
                           + text(model);
            }
        out << QString::number(loader.loadTemplate(model, themes, 1, 1, 1, CompositionLoader::Counts::HeldToPresent))
                   + QLatin1Char(' ') + text(model);
        return out;
    };
    const QStringList expected = composition(&m_c->tr);
    QCOMPARE(composition(&c->tr), expected);

    // Another user's statement on the table keeps it from being dropped; its triggers go all the same.
    auto holder = legacy.connect();
    holder->tr.start();
    fb::Query held(&holder->tr, QStringLiteral("select count(*) from QuestProgCnt"));
    held.execute();
    QVERIFY(held.next());
    const qint64 rows = held.value(0).toLongLong();
    QVERIFY(rows > 0);
    c->tr.commit();
    QVERIFY(!LegacyCountTable::dropFrom(c->db));
    c->tr.start();
    QCOMPARE(testsupport::scalar(&c->tr, QStringLiteral("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME in"
                                                        " ('QUESTPROG_CNT', 'QUEST_QUESTPROGCNT')"))
                 .toLongLong(),
             0);
    const auto addRemovePairs = [](testsupport::BaseConnection &to, int pairs) {
        for (int i = 0; i < pairs; ++i) {
            fb::Query(&to.tr, QStringLiteral("insert into QuestProg values (2, 1, %1, 1)").arg(1 + i % 9)).execute();
            fb::Query(&to.tr, QStringLiteral("delete from QuestProg where ProgCode = 2")).execute();
        }
        to.tr.commit();
        to.tr.start();
    };
    addRemovePairs(*c, 1000);
    QCOMPARE(testsupport::scalar(&c->tr, QStringLiteral("select count(*) from QuestProgCnt")).toLongLong(), rows);
    QCOMPARE(composition(&c->tr), expected);

    held.close();
    holder->tr.commit();
    holder.reset();
    c->tr.commit();
    QVERIFY(LegacyCountTable::dropFrom(c->db));
    c->tr.start();
    QVERIFY(!LegacyCountTable::isIn(&c->tr));
    QCOMPARE(composition(&c->tr), expected);
    QVERIFY(LegacyCountTable::dropFrom(c->db));
    fb::Query(&c->tr, QStringLiteral("delete from Programm where ProgCode = 1")).execute();
    QCOMPARE(testsupport::scalar(&c->tr, QStringLiteral("select count(*) from QuestProg")).toLongLong(), 0);
    c->tr.commit();
}

QTEST_GUILESS_MAIN(TestCompositionLoader)
#include "tst_compositionloader.moc"
