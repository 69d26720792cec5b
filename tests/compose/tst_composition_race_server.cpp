// Two editors at the same moment on the server: one writes a program's links while the other
// moves their questions, changes a theme's or document's key or accepts an update package. Once
// both have committed, the composition the composers load is what counting the program's
// questions in isql gives, under either isolation and in either order.
#include "FbServer.h"
#include "TempBase.h"

#include "common/compose/CompositionLoader.h"
#include "common/compose/TemaDocModel.h"
#include "data/Dataset.h"
#include "dbadmin/updates/UpdateAccept.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"

#include <QProcess>
#include <QTemporaryFile>
#include <QTest>
#include <QWidget>

#include <memory>

using testsupport::FbServer;

namespace {

// Level-1 themes and documents: theme 1 holds documents 1 and 2, theme 2 documents 1 and 3.
const char *const Skeleton = R"(
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 1, 'Тема 1');
insert into Tema (TemaCode, TemaLevel, TemaName) values (2, 1, 'Тема 2');
insert into Doc (DocCode, DocLevel, DocName) values (1, 1, 'Д1');
insert into Doc (DocCode, DocLevel, DocName) values (2, 1, 'Д2');
insert into Doc (DocCode, DocLevel, DocName) values (3, 1, 'Д3');
insert into TemaDoc values (1, 1, 1, 1);
insert into TemaDoc values (1, 1, 2, 1);
insert into TemaDoc values (2, 1, 1, 1);
insert into TemaDoc values (2, 1, 3, 1);
)";

// Level-1 questions 1 to 4, each in the theme and document given.
QString questions(const QList<QPair<int, int>> &places)
{
    // A question's code is its position in the list plus one, used for both SysQuestCode and
    // QuestCode; the third pair places question 3.
    QString s;
    for (int i = 0; i < places.size(); ++i)
        s += QStringLiteral("insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel,"
                            " RazdCode, GlavaCode, ParaCode, QuestCode, QuestType)"
                            " values (%1, 1, %2, 1, %3, 1, 0, 0, 0, %1, 1);\n")
                 .arg(i + 1)
                 .arg(places.at(i).first)
                 .arg(places.at(i).second);
    return s;
}

// Program 1 of level 2: questions 1 and 2 in theme 1, document 1; 3 in theme 1, document 2; 4 in
// theme 2, document 3. The program holds 2, 3 and 4.
QString seed()
{
    // Emptying these tables first lets every row start from the same data, whatever keys the row
    // before changed. Quest and QuestProg are not named, so their rows have to go along with the
    // parents for the same codes to be inserted again. Before any editing, the count is one
    // question in each of the pairs 1/1, 1/2 and 2/3 of theme and document.
    return QStringLiteral("delete from Programm;\ndelete from Tema;\ndelete from Doc;\n") + QString::fromUtf8(Skeleton)
           + questions({{1, 1}, {1, 1}, {1, 2}, {2, 3}})
           + QStringLiteral(
               "insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (1, 2, 1, 'Программа');\n"
               "insert into QuestProg values (1, 2, 2, 1);\n"
               "insert into QuestProg values (1, 2, 3, 1);\n"
               "insert into QuestProg values (1, 2, 4, 1);\n"
               "commit;\n");
}

// The package of level 1 the accept brings: the same themes and documents; question 1 moves to
// document 2, question 2 to theme 2 and question 3 to document 1.
QString package()
{
    // The commit matters because the accept reads the package over a connection of its own. No
    // deletes are needed, as this goes once into a newly made base.
    return QString::fromUtf8(Skeleton) + questions({{1, 2}, {2, 1}, {1, 1}, {2, 3}}) + QStringLiteral("commit;\n");
}

// Counting the program's questions per theme and document, as a person checks it in isql.
const char *const IsqlCount = R"(
set heading off;
select q.TemaCode, q.TemaLevel, q.DocCode, q.DocLevel, count(*) from QuestProg qp
  join Quest q on q.SysQuestCode = qp.SysQuestCode and q.SysQuestLevel = qp.SysQuestLevel
  where qp.ProgCode = 1 and qp.ProgLevel = 2
  group by 1, 2, 3, 4 order by 2, 1, 4, 3;
)";

// Stands in the "other" column in place of SQL; bothCommitted() runs the merge when it finds this.
const QString Accept = QStringLiteral("accept");

// The first path that exists wins; an empty result makes initTestCase() fail.
QString isqlBinary()
{
    for (const char *name : {"/usr/bin/isql-fb", "/usr/lib/x86_64-linux-gnu/firebird/3.0/bin/isql"})
        if (QFile::exists(QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    return QString();
}

// Leaves the transaction open, so that the caller decides when the work is committed.
void execAll(fb::Transaction *tr, const QStringList &statements)
{
    for (const QString &sql : statements)
        fb::Query(tr, sql).execute();
}

} // namespace

class TestCompositionRace : public QObject {
    Q_OBJECT

    FbServer m_server;
    QString m_file = QStringLiteral("race.fdb");
    // Kept for the whole run, since each accept row connects to this base by its path.
    std::unique_ptr<testsupport::TempBase> m_package;
    QWidget m_owner;

    // Each call opens a separate connection, which gives the two writers and the final reader one
    // each. The character set is a connection parameter, so it is set before connecting.
    std::unique_ptr<fb::Database> connected()
    {
        auto db = m_server.database(m_file, QStringLiteral("SYSDBA"), m_server.sysdbaPassword());
        db->setCharset(QStringLiteral("WIN1251"));
        db->connect();
        return db;
    }

    // "TemaCode TemaLevel DocCode DocLevel count" of each pair, by isql.
    QStringList countedByIsql()
    {
        QTemporaryFile script;
        // Failures here come back as a row of text that no loaded pair can equal, so the final
        // comparison fails and shows the reason.
        if (!script.open())
            return {QStringLiteral("no script file")};
        script.write(IsqlCount);
        // Closing flushes the script for the other process to read; the file itself stays until
        // the object goes out of scope, after isql has ended.
        script.close();
        QProcess isql;
        isql.start(isqlBinary(), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                  QStringLiteral("-password"), m_server.sysdbaPassword(), QStringLiteral("-i"),
                                  script.fileName(), m_server.connectionString(m_file)});
        if (!isql.waitForFinished(60000) || isql.exitCode() != 0)
            return {QStringLiteral("isql failed: ") + QString::fromLocal8Bit(isql.readAllStandardError())};
        QStringList rows;
        // isql pads its columns and adds blank lines. Squeezing the spaces turns a padded line
        // into "1 1 1 1 1", the form loaded() builds.
        for (const QString &line : QString::fromLocal8Bit(isql.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                rows << line.simplified();
        return rows;
    }

    // The same pairs as the composers load them, with the theme totals beside.
    static QStringList loaded(fb::Database &db)
    {
        fb::Transaction tr(&db);
        Dataset themes;
        themes.setReadOnly(true);
        TemaDocModel model;
        CompositionLoader(&tr).loadProgram(model, themes, 1, 2, composition::Docs::Any);
        QStringList rows;
        // Themes and documents are both read from index 1, and lastTema() is itself a valid index.
        for (int i = 1; i <= model.lastTema(); ++i) {
            const TTema &t = model.Themes().at(i);
            int sum = 0;
            for (int j = 1; j < t.Docs.size(); ++j) {
                rows << QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(t.TemaCode)
                            .arg(t.TemaLevel)
                            .arg(t.Docs[j].DocCode)
                            .arg(t.Docs[j].DocLevel)
                            .arg(t.Docs[j].qCnt);
                sum += t.Docs[j].qCnt;
            }
            // The theme total must equal the sum over its documents. If theme 1 said 3 while its
            // documents summed to 2, the row "theme 1 counts 3 of 2" would be added, which isql
            // never prints, and the comparison would fail.
            if (sum != t.qCnt)
                rows << QStringLiteral("theme %1 counts %2 of %3").arg(t.TemaCode).arg(t.qCnt).arg(sum);
        }
        tr.commit();
        return rows;
    }

private slots:
    void initTestCase()
    {
        VELT_REQUIRE_FBSERVER(m_server);
        QVERIFY2(!isqlBinary().isEmpty(), "isql is not installed");
        m_server.createBase(DbKind::BTZ, m_file, QString(), 2);
        m_package = std::make_unique<testsupport::TempBase>(DbKind::BTZ);
        auto c = m_package->connect();
        // Filled once here, as the package is the same for every accept row.
        fb::ScriptRunner(&c->db, &c->tr).run(package());
    }

    // Nine cases, each under two isolations and in two orders, give 36 rows.
    void bothCommitted_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QStringList>("other");
        QTest::addColumn<bool>("snapshot");
        QTest::addColumn<bool>("linksFirst");
        // Questions 1 and 2 both start in theme 1, document 1. Adding the one or removing the
        // other therefore changes the count of the very pair that the other writer moves or
        // rekeys.
        const QString add = QStringLiteral("insert into QuestProg values (1, 2, 1, 1)");
        const QString remove = QStringLiteral("delete from QuestProg where ProgCode = 1 and SysQuestCode = 2");
        const struct {
            const char *name;
            QStringList links, other;
        } cases[] = {
            {"a link added, its question to another document",
             {add},
             {"update Quest set DocCode = 2 where SysQuestCode = 1"}},
            {"a link added, its question to another theme",
             {add},
             {"update Quest set TemaCode = 2 where SysQuestCode = 1"}},
            {"a link removed, its question to another document",
             {remove},
             {"update Quest set DocCode = 2 where SysQuestCode = 2"}},
            {"a link removed, its question to another theme",
             {remove},
             {"update Quest set TemaCode = 2 where SysQuestCode = 2"}},
            {"a link added, its theme's key changed", {add}, {"update Tema set TemaCode = 7 where TemaCode = 1"}},
            {"a link removed, its theme's key changed", {remove}, {"update Tema set TemaCode = 7 where TemaCode = 1"}},
            {"a link added, its document's key changed", {add}, {"update Doc set DocCode = 8 where DocCode = 1"}},
            {"a link removed, its document's key changed", {remove}, {"update Doc set DocCode = 8 where DocCode = 1"}},
            {"links written, an update accepted", {add, remove}, {Accept}},
        };
        // As an example, adding question 1 while it moves to document 2 must end with one question
        // in theme 1, document 1, two in theme 1, document 2 and one in theme 2, document 3,
        // whichever writer comes first.
        for (const auto &c : cases)
            for (bool snapshot : {false, true})
                for (bool linksFirst : {true, false})
                    QTest::newRow(
                        qPrintable(QStringLiteral("%1, %2, %3")
                                       .arg(QString::fromUtf8(c.name),
                                            snapshot ? QStringLiteral("snapshot") : QStringLiteral("read committed"),
                                            linksFirst ? QStringLiteral("links first") : QStringLiteral("links last"))))
                        << c.links << c.other << snapshot << linksFirst;
    }

    // Each writer's work is held open while the other writes and commits, first the one that
    // wrote first.
    void bothCommitted()
    {
        QFETCH(QStringList, links);
        QFETCH(QStringList, other);
        QFETCH(bool, snapshot);
        QFETCH(bool, linksFirst);
        // Seeded and committed before either transaction starts, so that both see the full
        // starting data even as snapshots.
        m_server.runScript(m_file, seed());
        auto linkDb = connected();
        auto otherDb = connected();
        fb::TransactionOptions options;
        if (snapshot)
            options.isolation = fb::TransactionOptions::Isolation::Concurrency;
        fb::Transaction linkTr(linkDb.get());
        fb::Transaction otherTr(otherDb.get());
        // Isolation is fixed when a transaction starts, so the options have to be set before that.
        linkTr.setOptions(options);
        otherTr.setOptions(options);
        // Both start before either writes. Under snapshot isolation neither then sees the other's
        // work, not even after its commit, which is the situation the test is after.
        linkTr.start();
        otherTr.start();

        UpdateAccept accept(nullptr, nullptr, &m_owner);
        // Either runs the row's statements or merges the package, in both cases inside otherTr, so
        // that the order of commits below stays in the test's hands.
        const auto writeOther = [&] {
            if (other != QStringList{Accept}) {
                execAll(&otherTr, other);
                return;
            }
            accept.Imp_DB->setConnectionString(m_package->path());
            accept.Imp_DB->setCharset(QStringLiteral("WIN1251"));
            accept.Imp_DB->connect();
            accept.merge(&otherTr, 2, QStringLiteral("2"));
        };
        // Both writers run on this one thread, so the second write has to go through while the
        // first is still uncommitted. If it waited for that commit, the commit could not be
        // reached in the meantime.
        if (linksFirst) {
            execAll(&linkTr, links);
            writeOther();
            linkTr.commit();
            otherTr.commit();
        } else {
            // The mirror order: here the links are written while the other editor's changes are
            // pending.
            writeOther();
            execAll(&linkTr, links);
            otherTr.commit();
            linkTr.commit();
        }
        accept.Imp_DB->disconnect();

        const QStringList counted = countedByIsql();
        // Questions 3 and 4 stay in the program in every case, so an empty count means that the
        // check itself went wrong; two empty lists would otherwise compare equal.
        QVERIFY(!counted.isEmpty());
        // A new connection, opened after both commits, so the load starts from what the base now
        // holds and not from either writer's view.
        auto reader = connected();
        // The order counts too: isql sorts by theme level, theme code, document level and document
        // code, and the model has to list its pairs the same way. A pair loaded with no questions
        // would also fail, since isql prints only groups that have rows.
        QCOMPARE(loaded(*reader), counted);
    }
};

// The QWidget member needs a full QApplication, which the guiless main does not create.
QTEST_MAIN(TestCompositionRace)
#include "tst_composition_race_server.moc"
