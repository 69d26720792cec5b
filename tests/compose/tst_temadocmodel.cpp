// The composition of a test without a base: the document table of a theme, counts, groups, the
// write-back, the totals and the rows a template stores and reads back.
#include "common/compose/TemaDocModel.h"

#include <QTest>

#include <algorithm>

namespace {

// One theme (1/1) with d1 (11/1, 3 questions), d2 (12/1, 5), d3 (13/2, 2), d4 (14/2, 4), in this
// order, ungrouped, counts 0. A second theme (2/1) holds one document (21/1, 6).
TemaDocModel fourDocs()
{
    TemaDocModel m;
    const int t = m.addTema(1, 1, QStringLiteral("t1"));
    m.addDoc(t, 1, 11, QStringLiteral("n1"), 3);
    m.addDoc(t, 1, 12, QStringLiteral("n2"), 5);
    m.addDoc(t, 2, 13, QStringLiteral("n3"), 2);
    m.addDoc(t, 2, 14, QStringLiteral("n4"), 4);
    // Level comes before code in both add calls: addTema(1, 2) makes theme 2/1 and addDoc(t, 2,
    // 13) makes document 13/2. Both are ints, so a swap would still compile.
    const int t2 = m.addTema(1, 2, QStringLiteral("t2"));
    m.addDoc(t2, 1, 21, QStringLiteral("m1"), 6);
    m.arrangeThemes();
    return m;
}

// "name Grp SelQuest" per document of a theme.
QString docsOf(const TemaDocModel &m, int tema = 1)
{
    QStringList out;
    const QList<TDoc> &docs = m.Themes()[tema].Docs;
    // Index 0 of Docs is a placeholder, so documents count from 1 and a theme without documents
    // gives an empty string. The text keeps the array order, which grouping changes.
    for (int j = 1; j < docs.size(); ++j)
        out << QStringLiteral("%1 %2 %3").arg(docs[j].DocName).arg(docs[j].Grp).arg(docs[j].SelQuest);
    return out.join(QStringLiteral(", "));
}

// "Num:Name:Group:SelQuest/QuestCnt:Level:Code" per row in append order, "-" for empty.
QString rowsOf(const TemaDocModel &m)
{
    // Level and Code are empty on the row of a group, which stands for several documents; the dash
    // keeps that apart from a real 0.
    auto opt = [](const std::optional<int> &v) { return v ? QString::number(*v) : QStringLiteral("-"); };
    QStringList out;
    for (const MTDocRow &r : m.MTDoc())
        out << QStringLiteral("%1:%2:%3:%4/%5:%6:%7%8")
                   .arg(r.Num)
                   .arg(r.Name)
                   .arg(r.Group)
                   .arg(r.SelQuest)
                   .arg(r.QuestCnt)
                   .arg(opt(r.Level), opt(r.Code), r.chk ? QStringLiteral(":chk") : QString());
    return out.join(QStringLiteral(" | "));
}

// "TemaCode/TemaLevel DocCode/DocLevel QuestCnt Grp" per row.
QString storedText(const QList<TaskListRow> &rows)
{
    QStringList out;
    for (const TaskListRow &r : rows)
        out << QStringLiteral("%1/%2 %3/%4 %5 %6")
                   .arg(r.TemaCode)
                   .arg(r.TemaLevel)
                   .arg(r.DocCode)
                   .arg(r.DocLevel)
                   .arg(r.QuestCnt)
                   .arg(r.Grp);
    return out.join(QStringLiteral(", "));
}

int numOf(const TemaDocModel &m, const QString &name)
{
    for (const MTDocRow &r : m.MTDoc())
        if (r.Name == name)
            return r.Num;
    return 0;
}

// Types a count the way the grid's "Выбрано" column commits it.
void type(TemaDocModel &m, int num, const QString &text)
{
    const auto row =
        std::find_if(m.MTDoc().begin(), m.MTDoc().end(), [num](const MTDocRow &r) { return r.Num == num; });
    // A failed check leaves this helper, not the calling test: the test goes on with the count
    // untouched, but is still reported as failed.
    QVERIFY(row != m.MTDoc().end());
    // The limit is the row's own question count, so "12" on a row of 2 questions is set as 2; on a
    // group it is the sum over its documents.
    m.setSelQuest(num, TemaDocModel::countEntry(text, row->QuestCnt).value);
}

const QString GroupOf12 = QStringLiteral("{11/1} n1\n\n{12/1} n2");

// Grp values of a theme: "0 0 3" -> one document per number.
void addDocsWithGrp(TemaDocModel &m, int tema, const QString &spec, bool withCounts)
{
    int code = 1;
    for (const QString &item : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        const int j = m.addDoc(tema, 1, code++, QString(), 10);
        m.Themes()[tema].Docs[j].Grp = parts[0].toInt();
        if (withCounts)
            m.Themes()[tema].Docs[j].SelQuest = parts[1].toInt();
    }
}

} // namespace

// Qt Test runs the slots in the order declared, those with a matching _data slot once per row of
// it. Each run builds what it needs itself, so no model state passes from one to the next.
class TemaDocModelTest : public QObject {
    Q_OBJECT
private slots:
    void composing_data();
    void composing();
    void groupNumberAfterWriteBack_data();
    void groupNumberAfterWriteBack();
    void RenGroup_data();
    void RenGroup();
    void temaCount_data();
    void temaCount();
    void drawCounts_data();
    void drawCounts();
    void countEntry_data();
    void countEntry();
    void applyStoredRows_data();
    void applyStoredRows();
    void writeBackByAppendOrder();
    void themeChange();
    void groupButtons_data();
    void groupButtons();
    void temaOf_data();
    void temaOf();
};

// A composition worked through step by step; each row runs the steps up to its own and checks
// the state then.
void TemaDocModelTest::composing_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("docs");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("stored");

    QTest::newRow("fill") << 1 << "n1 0 0, n2 0 0, n3 0 0, n4 0 0"
                          << "1:n1:0:0/3:1:11 | 2:n2:0:0/5:1:12 | 3:n3:0:0/2:2:13 | 4:n4:0:0/4:2:14" << 1 << 0 << "";
    // Grouped documents move behind the ungrouped ones, so d3 and d4 become rows 1 and 2. The
    // group is one row with 3 + 5 = 8 questions and takes number 1, which leaves 2 as the next.
    QTest::newRow("group d1 d2") << 2 << "n3 0 0, n4 0 0, n1 1 0, n2 1 0"
                                 << "1:n3:0:0/2:2:13 | 2:n4:0:0/4:2:14 | 3:" + GroupOf12 + ":1:0/8:-:-" << 2 << 0 << "";
    // 12 on d3 is lowered to its 2 questions; the group counts once: 2 - 2 + 4.
    QTest::newRow("counts, write-back") << 3 << "n3 0 2, n4 0 -2, n1 1 4, n2 1 4"
                                        << "1:n3:0:2/2:2:13 | 2:n4:0:-2/4:2:14 | 3:" + GroupOf12 + ":1:4/8:-:-" << 2
                                        << 4 << "1/1 13/2 2 0, 1/1 11/1 4 1, 1/1 12/1 4 1";
    // The marked group is merged with d3 into a new group; d3 stays ahead of d1, d2 as in the
    // array before the sort, not in load order.
    QTest::newRow("group d3 with the group")
        << 4 << "n4 0 -2, n3 2 0, n1 2 0, n2 2 0"
        << "1:n4:0:-2/4:2:14 | 2:{13/2} n3\n\n" + GroupOf12 + ":2:0/10:-:-" << 3 << -2 << "";
    // The renumbering changes the documents from group 2 to 1 and the next number from 3 to 2,
    // while the rows, not filled again, still show 2.
    QTest::newRow("RenGroup") << 5 << "n4 0 -2, n3 1 0, n1 1 0, n2 1 0"
                              << "1:n4:0:-2/4:2:14 | 2:{13/2} n3\n\n" + GroupOf12 + ":2:0/10:-:-" << 2 << -2 << "";
    // The documents keep the order that grouping gave them, d3 before d1, instead of going back to
    // load order. With no group left the next number is 1 again.
    QTest::newRow("ungroup") << 6 << "n4 0 -2, n3 0 0, n1 0 0, n2 0 0"
                             << "1:n4:0:-2/4:2:14 | 2:n3:0:0/2:2:13 | 3:n1:0:0/3:1:11 | 4:n2:0:0/5:1:12" << 1 << -2
                             << "";
}

void TemaDocModelTest::composing()
{
    QFETCH(int, steps);
    TemaDocModel m = fourDocs();

    QCOMPARE(m.FillTemaDocMem(1), 0);
    if (steps >= 2) {
        m.setChk(1, true);
        m.setChk(2, true);
        QCOMPARE(m.bGruopClick(), 0);
    }
    if (steps >= 3) {
        // Row 3 is the group, rows 1 and 2 are d3 and d4. The counts sit in the rows until
        // writeBack carries them to the documents, where both members of the group receive the 4.
        type(m, 3, QStringLiteral("4"));
        type(m, 1, QStringLiteral("12"));
        type(m, 2, QStringLiteral("-2"));
        QCOMPARE(m.writeBack(), 4);
    }
    if (steps >= 4) {
        QVERIFY(m.setChk(1, true));
        QVERIFY(m.setChk(3, true));
        // Merging sets the joined documents back to 0, so of the earlier 2 - 2 + 4 just the -2 of
        // d4 remains.
        QCOMPARE(m.bGruopClick(), -2);
    }
    if (steps >= 5)
        m.RenGroup(1);
    if (steps >= 6) {
        // Row 2 still shows group 2 while its documents now carry 1; ungrouping has to reach them
        // in spite of that.
        m.setChk(2, true);
        QCOMPARE(m.bUnGroupClick(), -2);
    }

    QTEST(docsOf(m), "docs");
    QTEST(rowsOf(m), "rows");
    QTEST(m.GroupCounter(), "next");
    QTEST(m.temaCount(1), "count");
    QTEST(storedText(m.rowsToStore()), "stored");
}

// After a write-back that no refill followed, the number grouping gives is still a new one.
void TemaDocModelTest::groupNumberAfterWriteBack_data()
{
    QTest::addColumn<bool>("groupFirst");
    QTest::addColumn<QString>("docs");
    QTest::addColumn<QString>("rows");

    // d1 and d2 already hold number 1. Handing out 1 a second time would make one group of all
    // four documents, so the new group has to be 2.
    QTest::newRow("beside a group") << true << "n1 1 0, n2 1 0, n3 2 0, n4 2 0"
                                    << "1:" + GroupOf12 + ":1:0/8:-:- | 2:{13/2} n3\n\n{14/2} n4:2:0/6:-:-";
    QTest::newRow("in a theme without groups") << false << "n3 0 0, n4 0 0, n1 1 0, n2 1 0"
                                               << "1:n3:0:0/2:2:13 | 2:n4:0:0/4:2:14 | 3:" + GroupOf12 + ":1:0/8:-:-";
}

void TemaDocModelTest::groupNumberAfterWriteBack()
{
    QFETCH(bool, groupFirst);
    TemaDocModel m = fourDocs();
    m.FillTemaDocMem(1);
    if (groupFirst) {
        m.setChk(1, true);
        m.setChk(2, true);
        m.bGruopClick();
    }
    // The next number is used just as the write-back leaves it; a FillTemaDocMem in between would
    // build the rows anew and could hide a wrong one.
    m.writeBack();
    // d3 and d4 are rows 1 and 2 after grouping d1, d2; without it d1 and d2 are.
    m.setChk(1, true);
    m.setChk(2, true);
    m.bGruopClick();

    QTEST(docsOf(m), "docs");
    QTEST(rowsOf(m), "rows");
}

void TemaDocModelTest::RenGroup_data()
{
    QTest::addColumn<QString>("grp");
    QTest::addColumn<QString>("expected");

    // Numbers close up in the order they appear: 3, 3 become 1, 1 and 7 becomes 2, while 0 stays
    // because it means ungrouped.
    QTest::newRow("ungrouped first, gaps") << "0 0 3 3 7"
                                           << "0 0 1 1 2";
    QTest::newRow("groups only") << "2 2 5"
                                 << "1 1 2";
    QTest::newRow("no group") << "0 0"
                              << "0 0";
    QTest::newRow("no documents") << ""
                                  << "";
}

void TemaDocModelTest::RenGroup()
{
    QFETCH(QString, grp);
    TemaDocModel m;
    const int t = m.addTema(1, 1, QString());
    addDocsWithGrp(m, t, grp, false);

    m.RenGroup(t);

    QStringList out;
    for (int j = 1; j < m.Themes()[t].Docs.size(); ++j)
        out << QString::number(m.Themes()[t].Docs[j].Grp);
    QTEST(out.join(QLatin1Char(' ')), "expected");
}

// Themes separated by "/", documents as "Grp:SelQuest".
void TemaDocModelTest::temaCount_data()
{
    QTest::addColumn<QString>("themes");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<int>("overall");

    // Both members of group 1 carry the group's 4, so it must be added once: 2 + 4 = 6, not 10.
    QTest::newRow("a group after a document") << "0:2 1:4 1:4" << QList<int>{6} << 6;
    QTest::newRow("two groups") << "1:3 2:5" << QList<int>{8} << 8;
    QTest::newRow("no documents") << "" << QList<int>{0} << 0;
    // The blank after the last slash still makes a theme, one without documents: 6 + 8 + 0 = 14.
    QTest::newRow("three themes") << "0:2 1:4 1:4 / 1:3 2:5 / " << QList<int>{6, 8, 0} << 14;
}

void TemaDocModelTest::temaCount()
{
    QFETCH(QString, themes);
    QFETCH(QList<int>, counts);
    TemaDocModel m;
    for (const QString &spec : themes.split(QLatin1Char('/')))
        addDocsWithGrp(m, m.addTema(1, m.lastTema() + 1, QString()), spec, true);

    QList<int> got;
    for (int i = 1; i <= m.lastTema(); ++i)
        got << m.temaCount(i);
    QCOMPARE(got, counts);
    QTEST(m.overallTotal(), "overall");
}

void TemaDocModelTest::drawCounts_data()
{
    QTest::addColumn<QString>("themes");
    QTest::addColumn<QList<int>>("counts"); // temaDrawCount of each theme
    QTest::addColumn<QString>("typed");     // into the rows of theme 1 after filling it: "Num:count"
    QTest::addColumn<int>("rows");          // rowsDrawTotal
    QTest::addColumn<int>("overall");       // drawTotal

    // -2 and 3 draw 0 + 3, where the plain sum would be 1; 4 and -1 draw 4 instead of 3. Together
    // that is 7.
    QTest::newRow("negative documents count 0") << "0:-2 0:3 / 0:4 0:-1" << QList<int>{3, 4} << "" << 3 << 7;
    QTest::newRow("a negative group counts 0 once") << "0:2 1:-5 1:-5" << QList<int>{2} << "" << 2 << 2;
    QTest::newRow("no documents") << " / 0:5" << QList<int>{0, 5} << "" << 0 << 5;
    // The rows are newer than the documents until they are written back.
    QTest::newRow("typed rows count for the current theme")
        << "0:1 0:1 / 0:6" << QList<int>{2, 6} << "1:-3 2:4" << 4 << 10;
}

void TemaDocModelTest::drawCounts()
{
    QFETCH(QString, themes);
    QFETCH(QList<int>, counts);
    QFETCH(QString, typed);
    TemaDocModel m;
    for (const QString &spec : themes.split(QLatin1Char('/')))
        addDocsWithGrp(m, m.addTema(1, m.lastTema() + 1, QString()), spec, true);
    QList<int> got;
    for (int i = 1; i <= m.lastTema(); ++i)
        got << m.temaDrawCount(i);
    QCOMPARE(got, counts);

    // Once filled, theme 1 is counted by its rows. In the last case its documents say 1 + 1, but
    // the typed -3 and 4 draw 0 + 4, so the overall figure is 4 + 6 = 10, not 2 + 6 = 8.
    m.FillTemaDocMem(1);
    for (const QString &item : typed.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        QVERIFY(m.setSelQuest(parts[0].toInt(), parts[1].toInt()));
    }
    QTEST(m.rowsDrawTotal(), "rows");
    QTEST(m.drawTotal(), "overall");
}

void TemaDocModelTest::countEntry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("questCnt");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("messageDue");

    // Text that is no whole number becomes 0 and asks for the message; a comma fraction and an
    // empty cell are treated alike.
    QTest::newRow("letters") << "abc" << 10 << 0 << true;
    QTest::newRow("fraction") << "3,5" << 10 << 0 << true;
    QTest::newRow("empty") << "" << 10 << 0 << true;
    // A number that is too large is lowered without a message, here 12 to 10. A negative one
    // passes unchanged; it is the draw totals that take it as 0.
    QTest::newRow("above the questions") << "12" << 10 << 10 << false;
    QTest::newRow("negative") << "-2" << 10 << -2 << false;
    QTest::newRow("within") << "7" << 10 << 7 << false;
}

void TemaDocModelTest::countEntry()
{
    QFETCH(QString, text);
    QFETCH(int, questCnt);
    const CountEntry e = TemaDocModel::countEntry(text, questCnt);
    QTEST(e.value, "value");
    QTEST(e.messageDue, "messageDue");
}

// Stored rows as "TemaCode/TemaLevel DocCode/DocLevel QuestCnt Grp", separated by ",".
void TemaDocModelTest::applyStoredRows_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("count");

    // Both stored rows bring the group's 4, yet the theme's count is 4, not 8. The group also
    // moves behind n3 and n4, as after grouping by hand.
    QTest::newRow("a group of two") << "1/1 11/1 4 1, 1/1 12/1 4 1"
                                    << "1:n3:0:0/2:2:13 | 2:n4:0:0/4:2:14 | 3:" + GroupOf12 + ":1:4/8:-:-" << 4;
    QTest::newRow("theme not in the composition")
        << "9/1 11/1 4 0"
        << "1:n1:0:0/3:1:11 | 2:n2:0:0/5:1:12 | 3:n3:0:0/2:2:13 | 4:n4:0:0/4:2:14" << 0;
    // 21/1 exists, but in theme 2, and 11/2 differs from 11/1 in its level. A stored row has to
    // match theme and document by code and level, so neither is applied.
    QTest::newRow("document of another theme")
        << "1/1 21/1 4 0, 1/1 11/2 3 0"
        << "1:n1:0:0/3:1:11 | 2:n2:0:0/5:1:12 | 3:n3:0:0/2:2:13 | 4:n4:0:0/4:2:14" << 0;
    QTest::newRow("group number below 0")
        << "1/1 12/1 3 -1"
        << "1:n1:0:0/3:1:11 | 2:n2:0:3/5:1:12 | 3:n3:0:0/2:2:13 | 4:n4:0:0/4:2:14" << 3;
}

void TemaDocModelTest::applyStoredRows()
{
    QFETCH(QString, stored);
    QList<TaskListRow> rows;
    for (const QString &item : stored.split(QStringLiteral(", "))) {
        const QStringList p = item.split(QRegularExpression(QStringLiteral("[ /]")));
        rows.append({p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt(), p[4].toInt(), p[5].toInt()});
    }
    TemaDocModel m = fourDocs();

    m.applyStoredRows(rows);
    m.arrangeThemes();

    // Read before the theme is filled, so the count must be there as soon as the rows are applied
    // and the themes arranged.
    QTEST(m.Themes()[1].SelQuest, "count");
    m.FillTemaDocMem(1);
    QTEST(rowsOf(m), "rows");
    QCOMPARE(docsOf(m, 2), QStringLiteral("m1 0 0"));
}

// A form may show the rows in any order; what it copies back by Num reaches the right documents.
void TemaDocModelTest::writeBackByAppendOrder()
{
    TemaDocModel m = fourDocs();
    m.FillTemaDocMem(1);
    m.setChk(1, true);
    m.setChk(2, true);
    m.bGruopClick();
    m.setSelQuest(numOf(m, QStringLiteral("n3")), 1);
    m.setSelQuest(numOf(m, QStringLiteral("n4")), 3);
    m.setSelQuest(numOf(m, GroupOf12), 5);

    // This is a copy, so sorting it leaves the model's own rows in append order.
    QList<MTDocRow> shown = m.MTDoc();
    std::sort(shown.begin(), shown.end(), [](const MTDocRow &a, const MTDocRow &b) { return a.SelQuest > b.SelQuest; });
    // Sorted by 5, 3, 1 the group comes first, then n4, then n3, the reverse of their Num order. A
    // write-back by shown position would give the counts to the wrong documents.
    QCOMPARE(shown.first().Group, 1);
    // The user retypes the counts top down: 4, 2, 0.
    const int typed[] = {4, 2, 0};
    for (int k = 0; k < shown.size(); ++k)
        QVERIFY(m.setSelQuest(shown[k].Num, typed[k]));
    QVERIFY(!m.setSelQuest(9, 1));

    m.writeBack();
    QCOMPARE(docsOf(m), QStringLiteral("n3 0 0, n4 0 2, n1 1 4, n2 1 4"));
}

// Counts typed in one theme stay with it while another is filled; the totals follow.
void TemaDocModelTest::themeChange()
{
    TemaDocModel m = fourDocs();
    m.FillTemaDocMem(1);
    m.setChk(1, true);
    m.setChk(2, true);
    m.bGruopClick();
    m.setSelQuest(3, 4);
    m.setSelQuest(1, 2);
    QCOMPARE(m.rowsTotal(), 6);
    QCOMPARE(m.applyRowsTotal(), 6);
    // The rows have to be written back before theme 2 is filled: filling replaces them, and until
    // then the single counts are not in the documents.
    QCOMPARE(m.writeBack(), 6);

    QCOMPARE(m.FillTemaDocMem(2), 0);
    QCOMPARE(m.currentTema(), 2);
    QCOMPARE(m.GroupCounter(), 1);
    m.setSelQuest(1, 5);
    // The total runs over all themes, 6 + 5 = 11, and writeBack returns the same figure.
    // FillTemaDocMem, in contrast, returns the count of the one theme it fills.
    QCOMPARE(m.applyRowsTotal(), 11);
    QCOMPARE(m.writeBack(), 11);

    QCOMPARE(docsOf(m, 1), QStringLiteral("n3 0 2, n4 0 0, n1 1 4, n2 1 4"));
    QCOMPARE(m.FillTemaDocMem(1), 6);
    QCOMPARE(rowsOf(m), "1:n3:0:2/2:2:13 | 2:n4:0:0/4:2:14 | 3:" + GroupOf12 + ":1:4/8:-:-");
    // n4 has no count and is left out. Each member of the group has its own row with the full 4,
    // so adding up QuestCnt would give 15 although 11 questions are chosen.
    QCOMPARE(storedText(m.rowsToStore()), QStringLiteral("1/1 13/2 2 0, 1/1 11/1 4 1, 1/1 12/1 4 1, 2/1 21/1 5 0"));
}

// Rows d3 (1), d4 (2) and the group of d1, d2 (3).
void TemaDocModelTest::groupButtons_data()
{
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<bool>("editMode");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("ungroup");

    QTest::newRow("none") << QList<int>{} << true << false << false;
    // Grouping needs two marked rows and ungrouping a marked group. A group is also a row that can
    // be merged, so a document marked with it enables both buttons.
    QTest::newRow("one document") << QList<int>{1} << true << false << false;
    QTest::newRow("two documents") << QList<int>{1, 2} << true << true << false;
    QTest::newRow("the group") << QList<int>{3} << true << false << true;
    QTest::newRow("a document and the group") << QList<int>{1, 3} << true << true << true;
    QTest::newRow("view mode") << QList<int>{1, 3} << false << false << false;
}

void TemaDocModelTest::groupButtons()
{
    QFETCH(QList<int>, marked);
    QFETCH(bool, editMode);
    TemaDocModel m = fourDocs();
    m.FillTemaDocMem(1);
    // These marks serve the grouping and have to be gone after it, or the case "none" would find
    // rows 1 and 2 still marked and the group button enabled.
    m.setChk(1, true);
    m.setChk(2, true);
    m.bGruopClick();
    for (int num : marked)
        m.setChk(num, true);

    const GroupButtons b = m.groupButtons(editMode);
    QTEST(b.bGruop, "group");
    QTEST(b.bUnGroup, "ungroup");
}

// The theme lists find a row's theme by its codes, however the model was filled.
void TemaDocModelTest::temaOf_data()
{
    QTest::addColumn<QString>("fill");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("tema");

    QTest::newRow("loaded") << "loaded" << 2 << 1 << 2;
    // Theme 2/1 exists and 1/2 does not. 0 means not found and cannot be confused with a theme,
    // since themes count from 1.
    QTest::newRow("code and level not swapped") << "loaded" << 1 << 2 << 0;
    QTest::newRow("unknown") << "loaded" << 3 << 1 << 0;
    QTest::newRow("handed over") << "handed over" << 2 << 1 << 2;
    QTest::newRow("handed over, the earlier theme gone") << "handed over" << 5 << 5 << 0;
    QTest::newRow("cleared") << "cleared" << 1 << 1 << 0;
}

void TemaDocModelTest::temaOf()
{
    QFETCH(QString, fill);
    QFETCH(int, code);
    QFETCH(int, level);
    TemaDocModel m;
    if (fill == QLatin1String("loaded")) {
        m = fourDocs();
    } else if (fill == QLatin1String("handed over")) {
        // setThemes replaces this theme, and the lookup has to follow: 5/5 must then find nothing
        // and 2/1 its index 2.
        m.addTema(5, 5, QStringLiteral("earlier"));
        m.setThemes(fourDocs().Themes());
    } else {
        m = fourDocs();
        m.clear();
    }
    QTEST(m.temaOf(code, level), "tema");
}

// No application object is created, so the model has to work without an event loop or widgets.
QTEST_APPLESS_MAIN(TemaDocModelTest)
#include "tst_temadocmodel.moc"
