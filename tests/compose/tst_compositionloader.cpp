// A composition read from a real base: a program's themes and documents, a stored template on
// them, what each source yields.
#include "TempBase.h"

#include "common/compose/CompositionLoader.h"
#include "common/compose/CompositionSql.h"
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

// The composition rows of a program as a statement gives them: its first seven columns.
QStringList rowsOf(fb::Transaction *tr, const QString &sql, int prog)
{
    fb::Query q(tr, sql);
    q.setParam(QStringLiteral("ProgCode"), prog);
    q.setParam(QStringLiteral("ProgLevel"), 1);
    q.execute();
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < 7; ++i)
            values << q.value(i).toString();
        rows << values.join(QLatin1Char(':'));
    }
    q.close();
    return rows;
}

qint64 countRows(fb::Transaction *tr)
{
    fb::Query q(tr, QStringLiteral("select count(*) from QuestProgCnt where ProgCode = 1 and ProgLevel = 1"));
    q.execute();
    q.next();
    const qint64 n = q.value(0).toLongLong();
    q.close();
    return n;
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
    void keptCountsFollowChanges_data();
    void keptCountsFollowChanges();
    void packingKeepsCountsAndWriters();
    void baseWithoutKeptCounts();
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

void TestCompositionLoader::keptCountsFollowChanges_data()
{
    QTest::addColumn<QStringList>("changes");
    // Questions 1-3: theme 1 document 1; 4-5: document 2; 6: document 3; 7-8: theme 2 document 4;
    // 9: theme 3 document 4, outside the program.
    QTest::newRow("links added and removed")
        << QStringList{"insert into QuestProg values (1, 1, 9, 1)", "insert into QuestProg values (2, 1, 1, 1)",
                       "delete from QuestProg where ProgCode = 1 and SysQuestCode in (4, 5)"};
    QTest::newRow("a link moved to another program")
        << QStringList{"update QuestProg set ProgCode = 2 where ProgCode = 1 and SysQuestCode = 7"};
    QTest::newRow("a question moved to another document")
        << QStringList{"update Quest set DocCode = 3 where SysQuestCode = 1"};
    QTest::newRow("a question's key changed")
        << QStringList{"update Quest set SysQuestCode = 100 where SysQuestCode = 2"};
    QTest::newRow("a question's key and theme changed")
        << QStringList{"insert into TemaDoc values (2, 1, 1, 1)",
                       "update Quest set SysQuestCode = 101, TemaCode = 2 where SysQuestCode = 3"};
    QTest::newRow("a question deleted") << QStringList{"delete from Quest where SysQuestCode = 6"};
    QTest::newRow("a document deleted") << QStringList{"delete from Doc where DocCode = 1"};
    QTest::newRow("a link between theme and document deleted")
        << QStringList{"delete from TemaDoc where TemaCode = 2 and DocCode = 4"};
    QTest::newRow("a theme's code changed") << QStringList{"update Tema set TemaCode = 7 where TemaCode = 1"};
    QTest::newRow("the program deleted") << QStringList{"delete from Programm where ProgCode = 1"};
}

// Whatever changes questions and links, the kept counts give the rows counting the questions gives.
void TestCompositionLoader::keptCountsFollowChanges()
{
    QFETCH(QStringList, changes);
    fb::Transaction tr(&m_c->db);
    tr.start();
    for (const QString &sql : changes)
        fb::Query(&tr, sql).execute();
    for (int prog : {1, 2})
        for (composition::Docs docs : {composition::Docs::Any, composition::Docs::LinkedToTheme})
            QCOMPARE(rowsOf(&tr, composition::countedCompositionSql(docs), prog),
                     rowsOf(&tr, composition::compositionSql(docs), prog));
    if (changes.first().startsWith(QLatin1String("delete from Programm")))
        QCOMPARE(countRows(&tr), 0);
    tr.rollback();
}

// Links taken out and put back many times leave many count rows; a load packs them into one a
// pair and the composition stays. A link a writer adds while the load packs counts once it commits.
void TestCompositionLoader::packingKeepsCountsAndWriters()
{
    const QString before = rowsOf(&m_c->tr, composition::compositionSql(composition::Docs::Any), 1).join(' ');
    {
        fb::Transaction tr(&m_c->db);
        tr.start();
        for (int round = 0; round < 20; ++round) {
            fb::Query(&tr, QStringLiteral("delete from QuestProg where ProgCode = 1")).execute();
            for (int q = 1; q <= 8; ++q)
                fb::Query(&tr, QStringLiteral("insert into QuestProg values (1, 1, %1, 1)").arg(q)).execute();
        }
        tr.commit();
    }
    m_c->tr.commit();
    m_c->tr.start();
    QVERIFY(countRows(&m_c->tr) > 100);

    fb::Transaction writer(&m_c->db);
    writer.start();
    fb::Query(&writer, QStringLiteral("insert into QuestProg values (1, 1, 9, 1)")).execute();

    Dataset themes;
    themes.setReadOnly(true);
    TemaDocModel model;
    CompositionLoader(&m_c->tr).loadProgram(model, themes, 1, 1, composition::Docs::Any);
    QCOMPARE(text(model), QStringLiteral("1:Тема 1:6:0[1:3:0:0,2:2:0:0,3:1:0:0] 2:Тема 2:2:0[4:2:0:0]"));
    m_c->tr.commit();
    m_c->tr.start();
    QCOMPARE(countRows(&m_c->tr), 4);
    QCOMPARE(rowsOf(&m_c->tr, composition::countedCompositionSql(composition::Docs::Any), 1).join(' '), before);

    writer.commit();
    m_c->tr.commit();
    m_c->tr.start();
    CompositionLoader(&m_c->tr).loadProgram(model, themes, 1, 1, composition::Docs::Any);
    QCOMPARE(text(model),
             QStringLiteral("1:Тема 1:6:0[1:3:0:0,2:2:0:0,3:1:0:0] 2:Тема 2:2:0[4:2:0:0] 3:Тема 3:1:0[4:1:0:0]"));
    fb::Query(&m_c->tr, QStringLiteral("delete from QuestProg where ProgCode = 1 and SysQuestCode = 9")).execute();
    m_c->tr.commit();
    m_c->tr.start();
}

// A base made before the counts were kept: the composition is counted from the questions.
void TestCompositionLoader::baseWithoutKeptCounts()
{
    testsupport::TempBase base(DbKind::BTZ, 1, QStringLiteral("SYSDBA"));
    auto c = base.connect(QStringLiteral("SYSDBA"));
    fb::ScriptRunner(&c->db, &c->tr).run(QStringLiteral(R"(
drop trigger QuestProg_Cnt;
drop trigger Quest_QuestProgCnt;
set term ^ ;
alter trigger Programm_Dependents as
begin
  delete from QuestProg where ProgCode = old.ProgCode and ProgLevel = old.ProgLevel;
end^
set term ; ^
commit;
drop table QuestProgCnt;
commit;
)") + seed());
    if (c->tr.isActive())
        c->tr.commit();
    c->tr.start();
    QVERIFY(!CompositionLoader::countsKept(&c->tr));
    Dataset themes;
    themes.setReadOnly(true);
    TemaDocModel model;
    QCOMPARE(CompositionLoader(&c->tr).loadProgram(model, themes, 1, 1, composition::Docs::Any), 8);
    QCOMPARE(text(model), QStringLiteral("1:Тема 1:6:0[1:3:0:0,2:2:0:0,3:1:0:0] 2:Тема 2:2:0[4:2:0:0]"));
    c->tr.commit();
}

QTEST_GUILESS_MAIN(TestCompositionLoader)
#include "tst_compositionloader.moc"
