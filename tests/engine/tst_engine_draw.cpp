/*
 * Checks how test questions are drawn and loaded from a small database filled by script. Random
 * numbers come from a prepared list and the time from a fixed clock, so the exact questions, their
 * order and the answer places can be written down as expected values. Drawing by composition or by
 * ticket yields question keys, and loading turns keys into questions with answers and picture
 * files. All tests share one database and the global data module, both set up before the first
 * test and not changed by the script afterwards.
 */
#include "ScriptedRandom.h"
#include "TempBase.h"

#include "common/account/DbAccount.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"
#include "testing/dmMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Ints = QVector<int>;
// Qt needs this to carry a list of themes in a test data column. It has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(TTema)

namespace {

// Returns the same moment and seed on each call, so the start time of a test can be compared
// exactly.
class FixedClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)); }
    quint64 seed() const override { return 42; }
};

QString keysText(const QList<QuestKey> &keys)
{
    QStringList out;
    for (const QuestKey &k : keys)
        out << QStringLiteral("%1/%2").arg(k.SysQuestCode).arg(k.SysQuestLevel);
    return out.join(QLatin1Char(' '));
}

// Writes an answer as text#number, and for question type 4 adds the expected value and its
// tolerance: an empty text with number 1, value 10 and tolerance 0.5 gives "#1=10~0.5".
QString answersText(const TQuestEl &q)
{
    QStringList out;
    for (const TAnsEl &a : q.Answers) {
        QString s = a.AnsText + QLatin1Char('#') + QString::number(a.AnsNum);
        if (q.QuestType == 4)
            s += QStringLiteral("=%1~%2").arg(a.AnsNumEtalon).arg(a.AnsNumPrec);
        out << s;
    }
    return out.join(QLatin1Char(' '));
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // The marker separates a file that cannot be opened from one that is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

TDoc doc(int code, int qCnt, int sel, int grp)
{
    TDoc d;
    d.DocCode = code;
    d.DocLevel = 1;
    d.qCnt = qCnt;
    d.SelQuest = sel;
    d.Grp = grp;
    return d;
}

// The real theme sits at index 1 behind an empty one, as themes are counted from 1 here;
// composition() reads the documents from index 1 as well.
QList<TTema> themeOf(const QList<TDoc> &docs)
{
    TTema t;
    t.TemaCode = 1;
    t.TemaLevel = 1;
    t.Docs << docs;
    return {TTema(), t};
}

} // namespace

// A test-task base with one program: theme 1 holds document 10 (questions 1 to 4 in the program,
// 5 not; question 6 is the same document under theme 2), document 20 (101 to 110) and document
// 30 (201 to 230). Questions 12/30, 123/0, 40, 41, 50 and a ticket are for the loading.
class EngineDrawTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_base = std::make_unique<testsupport::TempBase>(DbKind::BTZ);
        QStringList s;
        s << "insert into Tema values (1, 1, 'T1')"
          << "insert into Tema values (2, 1, 'T2')"
          << "insert into Programm values (1, 1, 1, 'P')";
        for (int d : {10, 20, 30})
            s << QStringLiteral("insert into Doc values (%1, 1, 'D%1', '')").arg(d)
              << QStringLiteral("insert into TemaDoc values (1, 1, %1, 1)").arg(d);
        s << "insert into TemaDoc values (2, 1, 10, 1)";
        // Adds one question whose texts are derived from its code, so code 12 gives 'Q12',
        // 'h12.htm' and 'c12'. A null picture or body becomes SQL null, while other text is
        // quoted.
        auto quest = [&s](int code, int level, int tema, int docCode, int type, bool inProgram,
                          const QString &pict = QString(), const QString &body = QString()) {
            s << QStringLiteral("insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, "
                                "DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText, HelpFile, "
                                "PictFile, PictComment, PictBody) values (%1, %2, %3, 1, %4, 1, 0, 0, 0, %1, %5, "
                                "'Q%1', 'h%1.htm', %6, 'c%1', %7)")
                     .arg(code)
                     .arg(level)
                     .arg(tema)
                     .arg(docCode)
                     .arg(type)
                     .arg(pict.isNull() ? QStringLiteral("null") : QLatin1Char('\'') + pict + QLatin1Char('\''))
                     .arg(body.isNull() ? QStringLiteral("null") : QLatin1Char('\'') + body + QLatin1Char('\''));
            if (inProgram)
                s << QStringLiteral("insert into QuestProg values (1, 1, %1, %2)").arg(code).arg(level);
        };
        for (int q = 1; q <= 4; ++q)
            quest(q, 1, 1, 10, 1, true);
        // Questions 5 and 6 must never be drawn for document 10 of theme 1: 5 is not in the
        // program, and 6 belongs to theme 2.
        quest(5, 1, 1, 10, 1, false);
        quest(6, 1, 2, 10, 1, true);
        for (int q = 101; q <= 110; ++q)
            quest(q, 1, 1, 20, 1, true);
        for (int q = 201; q <= 230; ++q)
            quest(q, 1, 1, 30, 1, true);
        // Keys 12/30 and 123/0 both read 1230 when code and level are simply joined, so their
        // picture files collide unless the name keeps the two apart.
        quest(12, 30, 1, 20, 1, false, ".png", "AAA");
        quest(123, 0, 1, 20, 0, false, ".png", "BBB");
        quest(40, 1, 1, 20, 3, false);
        quest(41, 1, 1, 20, 4, false);
        // The blank in the extension makes it unusable as a file ending;
        // pictureFolderAndBadExtension() expects no file for it.
        quest(50, 1, 1, 20, 1, false, ".p ng", "CCC");
        // Type 9 has an answer row below, yet load() expects the question to come back without
        // answers.
        quest(51, 1, 1, 20, 9, false);
        // num and prec go into the statement unquoted, so "null" becomes SQL null and "0.5" a
        // number.
        auto answer = [&s](int q, int level, int code, const char *text, int correct, int type,
                           const char *num = "null", const char *prec = "null") {
            s << QStringLiteral("insert into Answer values (%1, %2, %3, '%4', %5, %6, %7, %8)")
                     .arg(q)
                     .arg(level)
                     .arg(code)
                     .arg(QString::fromLatin1(text))
                     .arg(correct)
                     .arg(type)
                     .arg(QString::fromLatin1(num), QString::fromLatin1(prec));
        };
        answer(12, 30, 1, "A1", 1, 0);
        answer(12, 30, 2, "A2", 0, 0);
        answer(12, 30, 3, "A3", 0, 0);
        answer(123, 0, 1, "B1", 1, 0);
        answer(123, 0, 2, "B2", 0, 0);
        // Question 40 mixes answer types: S1 and S2 have type 1, X and Y type 2, Z type 0. The
        // loaded list has S1 and S2 first with numbers 1 and 2, then X and Y with -1, and no Z.
        answer(40, 1, 1, "S1", 1, 1);
        answer(40, 1, 2, "X", 1, 2);
        answer(40, 1, 3, "S2", 2, 1);
        answer(40, 1, 4, "Y", 2, 2);
        answer(40, 1, 5, "Z", 0, 0);
        answer(41, 1, 1, "", 0, 0, "10", "0.5");
        answer(50, 1, 1, "E1", 1, 0);
        answer(51, 1, 1, "U1", 1, 0);
        // The ticket's questions are inserted as 3, 1, 12 but expected as 1, 3, 12, so insertion
        // order must not show. Ticket 2 gets no questions.
        s << "insert into QCardSet values (1, 'S', 1, 1)"
          << "insert into QCard values (1, 1, 'C1')"
          << "insert into QCard values (1, 2, 'C2')"
          << "insert into QCardList values (1, 1, 3, 1)"
          << "insert into QCardList values (1, 1, 1, 1)"
          << "insert into QCardList values (1, 1, 12, 30)";
        auto c = m_base->connect();
        fb::ScriptRunner(&c->db, &c->tr).run(s.join(QStringLiteral(";\n")) + QStringLiteral(";\n"));
        // The rows must be committed, because the data module reads them over a connection of its
        // own.
        if (c->tr.isActive())
            c->tr.commit();

        dm = new Tdm;
        const DbAccount account = DbAccount::load();
        dm->DB_BTZ->setConnectionString(m_base->path());
        dm->DB_BTZ->setUser(account.userName());
        dm->DB_BTZ->setPassword(account.password());
        dm->DB_BTZ->connect();
        QVERIFY(m_pict.isValid());
    }
    void cleanupTestCase()
    {
        // The data module goes first, since it still holds a connection to the base that is
        // released next.
        delete dm;
        m_base.reset();
    }

    void composition_data()
    {
        QTest::addColumn<QList<TTema>>("themes");
        QTest::addColumn<Ints>("script");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<Ints>("shares");
        // Document 10 has no group and keeps its 2 questions. Documents 20 and 30 share group 1,
        // whose 5 questions are split 1 and 4, which makes 2 + 1 + 4 = 7 keys.
        QTest::newRow("document and group")
            << themeOf({doc(10, 4, 2, 0), doc(20, 10, 5, 1), doc(30, 30, 5, 1)}) << Ints{4, 0, 1, 2, 3}
            << QStringLiteral("1/1 3/1 105/1 201/1 209/1 217/1 225/1") << Ints{2, 1, 4};
        // The composition was made when the document had 8 questions: the rows there are now count.
        QTest::newRow("count above the rows now")
            << themeOf({doc(10, 8, 6, 0)}) << Ints{} << QStringLiteral("1/1 2/1 3/1 4/1") << Ints{6};
        // The composition counts 8 questions but 4 rows exist now; the three selected must all
        // come from those four.
        QTest::newRow("strides over the rows now")
            << themeOf({doc(10, 8, 3, 0)}) << Ints{0} << QStringLiteral("2/1 3/1 4/1") << Ints{3};
        QTest::newRow("nothing selected") << themeOf({doc(10, 4, 0, 0)}) << Ints{} << QString() << Ints{0};
    }
    // drawComposition() also writes the split of a group back into themes, so the shares are read
    // after the call.
    void composition()
    {
        QFETCH(QList<TTema>, themes);
        QFETCH(Ints, script);
        ScriptedRandom random(script);
        TestDraw draw(dm->dstQuest, dm->dstAns, random, m_clock);
        QTEST(keysText(draw.drawComposition(themes, 1, 1)), "keys");
        // The draw must use up the listed numbers; one left over means that it chose in another
        // way than the row describes.
        QVERIFY(random.spent());
        Ints shares;
        for (int d = 1; d < themes[1].Docs.size(); ++d)
            shares << themes[1].Docs[d].SelQuest;
        QTEST(shares, "shares");
        // After the draw the shared dataset must be on the module's usual transaction, as later
        // users of it expect.
        QCOMPARE(dm->dstQuest->transaction(), dm->IBTransaction1);
    }

    void ticket_data()
    {
        QTest::addColumn<int>("card");
        QTest::addColumn<QString>("keys");
        QTest::newRow("three questions") << 1 << QStringLiteral("1/1 3/1 12/30");
        QTest::newRow("empty ticket") << 2 << QString();
    }
    void ticket()
    {
        QFETCH(int, card);
        // The script is empty because a ticket is a fixed list and its order takes no random
        // number.
        ScriptedRandom random;
        TestDraw draw(dm->dstQuest, dm->dstAns, random, m_clock);
        QTEST(keysText(draw.drawTicket(1, card)), "keys");
    }

    void load()
    {
        const QString dir = m_pict.path() + QStringLiteral("/Pict");
        QDir().mkpath(dir);
        // A file left by an earlier test under the same name.
        QFile stale(dir + QStringLiteral("/draw-12-30.png"));
        // The old content must be replaced: the check below expects "AAA" in this file, not "OLD".
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("OLD");
        stale.close();

        // Asked as 51, 41, 40, the gone one, 123/0, 12/30; then X goes to place 2 and Y to 3, B1 to
        // place 1 and B2 to 0, A1 to A3 stay.
        ScriptedRandom random({5, 4, 3, 2, 1, 0, 2, 3, 1, 0, 0, 1, 2});
        TestDraw draw(dm->dstQuest, dm->dstAns, random, m_clock);
        // Key 999/1 does not exist in the base and is left out without an error, so six keys give
        // five questions.
        const QList<TQuestEl> qs = draw.load({{12, 30}, {123, 0}, {999, 1}, {40, 1}, {41, 1}, {51, 1}}, dir);
        // Thirteen numbers are used: six for the order of the keys, two for question 40, two for
        // 123/0 and three for 12/30. Questions 51 and 41 take none.
        QVERIFY(random.spent());
        QStringList got;
        for (const TQuestEl &q : qs)
            got << QStringLiteral("%1/%2 t%3 %4 %5 %6 %7 [%8]")
                       .arg(q.SysQuestCode)
                       .arg(q.SysQuestLevel)
                       .arg(q.QuestType)
                       .arg(q.QuestText, q.DocName, q.HelpFile, q.PictComment, answersText(q));
        // The number after # follows the place, not the answer code: B1 has code 1 but lands
        // second and becomes B1#2. Question 123/0 is stored with type 0 and comes back as type 1.
        QCOMPARE(got, (QStringList{
                          "51/1 t9 Q51 D20 h51.htm c51 []",
                          "41/1 t4 Q41 D20 h41.htm c41 [#1=10~0.5]",
                          "40/1 t3 Q40 D20 h40.htm c40 [S1#1 S2#2 X#-1 Y#-1]",
                          "123/0 t1 Q123 D20 h123.htm c123 [B2#1 B1#2]",
                          "12/30 t1 Q12 D20 h12.htm c12 [A1#1 A2#2 A3#3]",
                      }));
        QCOMPARE(qs[0].TemaCode, 1);
        QCOMPARE(qs[0].DocCode, 20);
        QCOMPARE(qs[0].PictPath, QString());

        QCOMPARE(qs[3].PictPath, dir + QStringLiteral("/draw-123-0.png"));
        QCOMPARE(qs[4].PictPath, dir + QStringLiteral("/draw-12-30.png"));
        QCOMPARE(fileBytes(qs[3].PictPath), QByteArray("BBB"));
        QCOMPARE(fileBytes(qs[4].PictPath), QByteArray("AAA"));
        // The picture is kept in memory as well as written to its file.
        QCOMPARE(qs[4].PictBody, QByteArray("AAA"));
        // Loading must leave the answer dataset tied to its usual master.
        QCOMPARE(dm->dstAns->master(), dm->dsQuest);
    }

    void pictureFolderAndBadExtension()
    {
        const QString dir = m_pict.path() + QStringLiteral("/Fresh");
        ScriptedRandom random;
        TestDraw draw(dm->dstQuest, dm->dstAns, random, m_clock);
        const QList<TQuestEl> qs = draw.load({{50, 1}}, dir);
        QCOMPARE(qs.size(), 1);
        QCOMPARE(qs[0].PictPath, QString());
        // The folder is created by the load itself and must be closed to others: the masked group
        // and other bits have to be zero.
        QCOMPARE(QFileInfo(dir).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                 QFile::Permissions());
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList());
    }

    void wholeDraw()
    {
        // All four questions of the document are selected, so the script only sets their order:
        // places 3, 0, 2, 1 of 1, 2, 3, 4 give 4, 1, 3, 2.
        QList<TTema> themes = themeOf({doc(10, 4, 4, 0)});
        ScriptedRandom random({3, 0, 2, 1});
        TestDraw draw(dm->dstQuest, dm->dstAns, random, m_clock);
        const QList<TQuestEl> qs = draw.drawByComposition(themes, 1, 1, m_pict.path() + QStringLiteral("/Whole"));
        // A whole draw seeds the generator exactly once.
        QCOMPARE(random.seeds, 1);
        QStringList got;
        for (const TQuestEl &q : qs)
            got << QString::number(q.SysQuestCode);
        QCOMPARE(got, (QStringList{"4", "1", "3", "2"}));
        QCOMPARE(draw.testStart(), m_clock.now());
    }

private:
    std::unique_ptr<testsupport::TempBase> m_base;
    // One temporary folder for all tests, removed with the object; each test that writes pictures
    // uses its own subfolder.
    QTemporaryDir m_pict;
    FixedClock m_clock;
};

// No widgets are needed, so the test runs with a plain core application and without a display.
QTEST_GUILESS_MAIN(EngineDrawTest)
#include "tst_engine_draw.moc"
