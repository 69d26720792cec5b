// The partial copies of the test-task base on real bases and real windows: the three lists, the
// choice, the rows each choice brings, the column rules, the progress and the failures.
#include "AdminFixture.h"
#include "TempBase.h"
#include "TestSupport.h"
#include "common/account/DbAccount.h"
#include "data/Dataset.h"
#include "dbadmin/DatabaseJob.h"
#include "dbadmin/ViewMessage.h"
#include "dbadmin/partialcopy/DBCopyDoc.h"
#include "dbadmin/partialcopy/DBCopyProg.h"
#include "dbadmin/partialcopy/DBCopyTema.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTableView>

#include <memory>

using testsupport::BaseConnection;
using testsupport::DialogDriver;
using testsupport::TempBase;

namespace {

// Themes 1 and 2 share document 1; theme 3 and document 3 stand apart. Program 7 holds questions
// of themes 1 and 2, program 8 shares question 1 with it and holds question 4 of theme 3, program
// 9 holds no question but a ticket set and a template that point at theme 3.
const QString Rows = QStringLiteral(
    "INSERT INTO Tema (TemaCode, TemaLevel, TemaName) VALUES (1, 1, 'Первая');\n"
    "INSERT INTO Tema (TemaCode, TemaLevel, TemaName) VALUES (2, 1, 'Вторая');\n"
    "INSERT INTO Tema (TemaCode, TemaLevel, TemaName) VALUES (3, 1, 'Третья');\n"
    "INSERT INTO Doc (DocCode, DocLevel, DocName, DocFile) VALUES (1, 1, 'Общий', 'a.htm');\n"
    "INSERT INTO Doc (DocCode, DocLevel, DocName, DocFile) VALUES (2, 1, 'Свой', 'b.htm');\n"
    "INSERT INTO Doc (DocCode, DocLevel, DocName, DocFile) VALUES (3, 1, 'Чужой', 'c.htm');\n"
    "INSERT INTO TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) VALUES (1, 1, 1, 1);\n"
    "INSERT INTO TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) VALUES (1, 1, 2, 1);\n"
    "INSERT INTO TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) VALUES (2, 1, 1, 1);\n"
    "INSERT INTO TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) VALUES (3, 1, 3, 1);\n"
    "INSERT INTO Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType,"
    " QuestText, PictFile, PictBody) VALUES (1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 'В1', 'a.png', X'00FF0D0A');\n"
    "INSERT INTO Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType,"
    " QuestText, PictFile, PictBody) VALUES (2, 1, 1, 1, 2, 1, 0, 0, 0, 2, 1, 'В2', '', X'010203');\n"
    "INSERT INTO Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType,"
    " QuestText) VALUES (3, 1, 2, 1, 1, 1, 0, 0, 0, 3, 1, 'В3');\n"
    "INSERT INTO Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType,"
    " QuestText) VALUES (4, 1, 3, 1, 3, 1, 0, 0, 0, 4, 1, 'В4');\n"
    "INSERT INTO Answer (AnsCode, SysQuestCode, SysQuestLevel, AnsText, Correct) VALUES (1, 1, 1, 'О1', NULL);\n"
    "INSERT INTO Answer (AnsCode, SysQuestCode, SysQuestLevel, AnsText, Correct) VALUES (2, 2, 1, 'О2', 1);\n"
    "INSERT INTO Answer (AnsCode, SysQuestCode, SysQuestLevel, AnsText, Correct) VALUES (3, 3, 1, 'О3', 1);\n"
    "INSERT INTO Answer (AnsCode, SysQuestCode, SysQuestLevel, AnsText, Correct) VALUES (4, 4, 1, 'О4', 1);\n"
    "INSERT INTO Programm (ProgCode, ProgLevel, ProgNum, ProgName) VALUES (7, 2, 3, 'П7');\n"
    "INSERT INTO Programm (ProgCode, ProgLevel, ProgNum, ProgName) VALUES (8, 2, 1, 'П8');\n"
    "INSERT INTO Programm (ProgCode, ProgLevel, ProgNum, ProgName) VALUES (9, 2, 2, 'П9');\n"
    "INSERT INTO QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) VALUES (7, 2, 1, 1);\n"
    "INSERT INTO QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) VALUES (7, 2, 3, 1);\n"
    "INSERT INTO QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) VALUES (8, 2, 1, 1);\n"
    "INSERT INTO QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) VALUES (8, 2, 4, 1);\n"
    "INSERT INTO QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) VALUES (1, 'Н7', 7, 2);\n"
    "INSERT INTO QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) VALUES (2, 'Без программы', NULL, NULL);\n"
    "INSERT INTO QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) VALUES (3, 'Н9', 9, 2);\n"
    "INSERT INTO QCard (QCardSetCode, QCardCode, QCardName) VALUES (1, 1, 'Б');\n"
    "INSERT INTO QCard (QCardSetCode, QCardCode, QCardName) VALUES (2, 1, 'Б');\n"
    "INSERT INTO QCard (QCardSetCode, QCardCode, QCardName) VALUES (3, 1, 'Б');\n"
    "INSERT INTO QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) VALUES (1, 1, 1, 1);\n"
    "INSERT INTO QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) VALUES (1, 1, 3, 1);\n"
    "INSERT INTO QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) VALUES (1, 1, 4, 1);\n"
    "INSERT INTO QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) VALUES (2, 1, 1, 1);\n"
    "INSERT INTO QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) VALUES (3, 1, 4, 1);\n"
    "INSERT INTO TestOpt (TestCode, TestName, TestType) VALUES (1, 'Регламент', 1);\n"
    "INSERT INTO TestOpt (TestCode, TestName, TestType) VALUES (2, 'Другой', 2);\n"
    "INSERT INTO Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) VALUES (1, 'пустой', NULL, NULL, NULL);\n"
    "INSERT INTO Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) VALUES (2, 'П9', 9, 2, 1);\n"
    "INSERT INTO Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) VALUES (3, 'П7', 7, 2, 1);\n"
    "INSERT INTO TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) VALUES (1, 1, 1, 1, 1, 1, 0);\n"
    "INSERT INTO TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) VALUES (2, 3, 1, 3, 1, 1, 0);\n"
    "INSERT INTO TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) VALUES (3, 1, 1, 1, 1, 1, 0);\n"
    "INSERT INTO TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) VALUES (3, 2, 1, 1, 1, 1, 1);\n"
    "INSERT INTO Sys (Param, Content) VALUES ('Другое', 'значение');\n"
    "SET GENERATOR GN_TEMACODE TO 57;\n"
    "SET GENERATOR GN_QCARDSET TO 12;\n"
    "SET GENERATOR GN_SYSQUESTCODE TO 5000000000;\n");

// copyOfCopy reads each of these in the source and in the copy with gen_id(name, 0), which returns
// the value without moving it.
const QStringList BtzGenerators = {"GN_QCARDSET", "GN_DOCCODE",  "GN_PROGCODE", "GN_SYSQUESTCODE",
                                   "GN_TASKCODE", "GN_TEMACODE", "GN_TESTCODE"};

// The rows of each filtered table, by their keys (levels left out: they are all alike here).
const QList<QPair<QString, QString>> Keys = {
    {"Tema", "TemaCode"},
    {"Doc", "DocCode"},
    {"TemaDoc", "TemaCode || '-' || DocCode"},
    {"Quest", "SysQuestCode"},
    {"Answer", "AnsCode"},
    {"Programm", "ProgCode"},
    {"QuestProg", "ProgCode || '-' || SysQuestCode"},
    {"QCardSet", "QCardSetCode"},
    {"QCard", "QCardSetCode || '-' || QCardCode"},
    {"QCardList", "QCardSetCode || '-' || QCardCode || '-' || SysQuestCode"},
    {"Task", "TaskCode"},
    {"TaskList", "TaskCode || '-' || TemaCode || '-' || DocCode"},
};

// "Table:key,key" for each filtered table, keys in order.
QStringList contentOf(const QString &file)
{
    QStringList out;
    for (const auto &k : Keys)
        out << k.first + QLatin1Char(':')
                   + rowsOf(file, QStringLiteral("select %1 from %2 order by 1").arg(k.second, k.first))
                         .join(QLatin1Char(','));
    return out;
}

// Hidden files are listed as well, so a leftover working file with a leading dot would be noticed.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Builds a base filled with Rows. With the two arguments it also replaces a piece of the text kept
// in Sys.Script for 'VersionDB'. The tables of this base keep their own definition; the change
// shows only in a copy that is created from that script.
std::unique_ptr<TempBase> sourceBase(const QString &scriptFrom = QString(), const QString &scriptTo = QString())
{
    auto base = std::make_unique<TempBase>(DbKind::BTZ, 3);
    auto c = base->connect();
    runScript(c->db, c->tr, Rows);
    if (!scriptFrom.isEmpty()) {
        // replace leaves the text as it is when From isn't found, so From must match the script to
        // the letter, double spaces included.
        fb::Query q(&c->tr,
                    QStringLiteral("update Sys set Script = replace(Script, :From, :To) where Param = 'VersionDB'"));
        q.setParam(QStringLiteral("From"), scriptFrom);
        q.setParam(QStringLiteral("To"), scriptTo);
        q.execute();
        c->tr.commit();
    }
    return base;
}

// The data tables hold these as int, and the tests cast them back to Member for openWindow.
enum Member { ByTema, ByDoc, ByProg };

// Puts the new window into its global pointer as well as returning it; cleanup deletes the windows
// through those globals. It needs fmMain and dm, so m_fx.create() must have run, as it has in
// init.
PartialCopyWindow *openWindow(Member m)
{
    PartialCopyWindow *w = nullptr;
    if (m == ByTema)
        w = fmDBCopyTema = new TfmDBCopyTema(fmMain, dm->IBTransaction1, fmMain);
    else if (m == ByDoc)
        w = fmDBCopyDoc = new TfmDBCopyDoc(fmMain, dm->IBTransaction1, fmMain);
    else
        w = fmDBCopyProg = new TfmDBCopyProg(fmMain, dm->IBTransaction1, fmMain);
    w->show();
    return w;
}

// Finds rows by the code in the first grid column, not by position, so the order of the list
// doesn't matter. A code that isn't there fails the check and leaves the helper, with the
// remaining codes unmarked; the calling test goes on.
void mark(PartialCopyWindow *w, const QList<int> &codes, bool on = true)
{
    for (int code : codes) {
        const int row = w->list()->findRow(w->grid()->column(0).field(), {code});
        QVERIFY(row >= 0);
        w->grid()->setRowMarked(row, on);
    }
}

} // namespace

// One source base serves the whole run, while the main window and the data module are made anew
// for each test and connected to it. A test that changes the source must therefore put it back, as
// copyOfCopy does with theme 99. The usual path is openWindow, mark, copy, and then a look into
// the target file.
class TestPartialCopy : public QObject {
    Q_OBJECT

private:
    AdminFixture m_fx;
    std::unique_ptr<TempBase> m_btz;

    // Clicks bCopy onto target; returns the boxes after the save dialog as "caption|text".
    QStringList copy(PartialCopyWindow *w, const QString &target, QList<QMessageBox::StandardButton> answers = {})
    {
        // The answers are queued before the click, in the order in which the boxes will come,
        // because the click returns only after the dialogs have been dealt with. Something must be
        // marked beforehand: with no marks bCopy is disabled and the click does nothing.
        DialogDriver driver;
        answerSaveDialog(driver, target);
        for (auto a : answers)
            driver.pressNext(a);
        QTest::mouseClick(w->bCopy, Qt::LeftButton);
        QStringList shown;
        // Entry 0 is the save dialog itself, so the boxes start at 1.
        for (int i = 1; i < driver.seen().size(); ++i)
            shown << driver.seen().at(i).caption + QLatin1Char('|') + driver.seen().at(i).text;
        return shown;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.setUp());
        m_btz = sourceBase();
    }
    void init()
    {
        m_fx.create();
        // The path has to be set before ConnectDB, which opens the base it names.
        dm->DB_BTZ->setConnectionString(m_btz->path());
        DialogDriver quiet;
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
    }
    void cleanup()
    {
        // The windows work with the transaction in dm and have fmMain as parent, so they go before
        // the fixture takes both down. Deleting a null pointer does nothing, which covers the
        // windows a test didn't open.
        for (QWidget *w : std::initializer_list<QWidget *>{fmDBCopyTema, fmDBCopyDoc, fmDBCopyProg})
            delete w;
        m_fx.destroy();
    }

    // With a filter list open the program holds no transaction of the base back: while other users
    // save, the oldest active transaction follows them.
    void openListLetsTheBaseCollect()
    {
        // Opens the list, lets eight other connections save one after another, and compares the
        // base's transaction counters from before and after.
        PartialCopyWindow *w = openWindow(ByTema);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto monitor = m_btz->connect();
        const testsupport::TransactionMarks before = testsupport::transactionMarks(monitor->db);
        for (int i = 0; i < 8; ++i) {
            auto other = m_btz->connect();
            // Content = Content writes a new version of the row without changing its value, so the
            // other tests find Sys as it was.
            runScript(other->db, other->tr,
                      QStringLiteral("update Sys set Content = Content where Param = 'CurLevel';\ncommit;\n"));
            // Moving through the list makes the window work with its data between the saves. With
            // three rows the current row goes 0, 1, 2, 0, 1, 2, 0, 1; qMax keeps an empty list
            // from dividing by zero.
            w->list()->setCurrentRow(i % qMax(1, w->list()->rowCount()));
        }
        const testsupport::TransactionMarks after = testsupport::transactionMarks(monitor->db);
        // Eight saves take at least eight transactions, so from 100 the oldest active one must
        // reach 108 or more. A transaction held open by the window would keep it where it was.
        QVERIFY2(after.oldestActive >= before.oldestActive + 8,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before.oldestActive).arg(after.oldestActive)));
        // At the end the oldest active transaction may be at most three behind the next one, so no
        // old one is left open.
        QVERIFY2(after.next - after.oldestActive <= 3,
                 qPrintable(QStringLiteral("%1 of %2").arg(after.oldestActive).arg(after.next)));
    }

    // The footers come from Rows. There are three themes and three documents; the questions are 2
    // + 1 + 1 = 4 by theme and also 2 + 1 + 1 = 4 by document. "codes" are the two entries that
    // the marking steps switch on and off.
    void windows_data()
    {
        QTest::addColumn<int>("member");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("footers");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("nothing");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("by themes") << int(ByTema) << "ehTemaList" << QStringList{"Код", "Ур.", "Тема", "Заданий"}
                                   << QStringList{"3", "", "", "4"} << "Выгрузить в БД выбранные темы"
                                   << "Выберите темы для копирования" << QList<int>{1, 2};
        QTest::newRow("by documents") << int(ByDoc) << "ehDocList" << QStringList{"Код", "Ур.", "Документ", "Заданий"}
                                      << QStringList{"3", "", "", "4"} << "Выгрузить в БД выбранные документы"
                                      << "Выберите документы для копирования" << QList<int>{1, 2};
        // The question column has no total here: programs 7 and 8 hold two questions each but
        // share question 1, so adding them up would give 4 for three different questions.
        QTest::newRow("by programs") << int(ByProg) << "ehProgList"
                                     << QStringList{"Код", "Ур.", "Номер", "Программа", "Заданий"}
                                     << QStringList{"3", "", "", "", ""} << "Выгрузить в БД выбранные программы"
                                     << "Выберите программы для копирования" << QList<int>{7, 9};
    }

    void windows()
    {
        QFETCH(int, member);
        QFETCH(QString, grid);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, footers);
        QFETCH(QString, hint);
        QFETCH(QString, nothing);
        QFETCH(QList<int>, codes);

        PartialCopyWindow *w = openWindow(Member(member));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("Выгрузка базы данных"));
        QCOMPARE(w->minimumSize(), QSize(800, 600));
        QCOMPARE(w->grid()->objectName(), grid);
        QStringList shownTitles;
        QStringList shownFooters;
        // Brings the footers up to date at once, so that their texts can be read without waiting.
        w->grid()->updateFooters();
        for (int i = 0; i < w->grid()->columnCount(); ++i) {
            shownTitles << w->grid()->column(i).title();
            shownFooters << w->grid()->footerText(i);
        }
        QCOMPARE(shownTitles, titles);
        QCOMPARE(shownFooters, footers);
        QCOMPARE(int(w->grid()->view()->horizontalHeader()->defaultAlignment()), int(Qt::AlignCenter));
        QCOMPARE(w->bCopy->toolTip(), hint);
        QCOMPARE(w->bExit->toolTip(), QStringLiteral("Закрыть окно"));
        if (member == ByProg) {
            // The program list must be read to its end on opening; the row count of 3 is then
            // final.
            QVERIFY(!w->list()->canFetchMore());
            QCOMPARE(w->list()->rowCount(), 3);
            // ProgNum is 1 for program 8, 2 for program 9 and 3 for program 7, so the order is 8,
            // 9, 7, unlike the order of the codes.
            QCOMPARE(w->list()->value(0, w->list()->fieldIndex("PROGCODE")).toInt(), 8); // by ProgNum
        }

        // "Выгрузить" follows the marks exactly.
        QVERIFY(!w->bCopy->isEnabled());
        // The second row is marked before the first is cleared, so the button has to stay enabled
        // through the swap. It goes off only when the last mark does.
        mark(w, {codes.at(0)});
        QVERIFY(w->bCopy->isEnabled());
        mark(w, {codes.at(1)});
        mark(w, {codes.at(0)}, false);
        QVERIFY(w->bCopy->isEnabled());
        mark(w, {codes.at(1)}, false);
        QVERIFY(!w->bCopy->isEnabled());

        DialogDriver driver;
        // Called directly because the button is disabled now and a mouse click wouldn't reach the
        // handler. The handler has its own check: it shows the message and, as the count of 1
        // proves, no save dialog.
        w->bCopyClick();
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().caption, QStringLiteral("Внимание"));
        QCOMPARE(driver.last().text, nothing);
        QCOMPARE(int(driver.last().icon), int(QMessageBox::Information));

        QTest::mouseClick(w->bExit, Qt::LeftButton);
        // Closing also destroys the window, which empties its global pointer; this may take a turn
        // of the event loop, hence the waiting check.
        QTRY_VERIFY(!fmDBCopyTema && !fmDBCopyDoc && !fmDBCopyProg);
    }

    // The menu opens each window modally once the base answers.
    void menu()
    {
        // The connection made by init is dropped, so the menu command has to connect by itself
        // before it opens the window.
        dm->DB_BTZ->disconnect();
        QStringList opened;
        DialogDriver driver;
        for (const char *item : {"nnPartialCopyBTZTema", "nnPartialCopyBTZDoc", "nnPartialCopyBTZProg"}) {
            // The handler is queued before trigger() because the modal window holds trigger()
            // until it is closed. It notes the window's name and whether it is modal,
            // "fmDBCopyTema:1" for instance, and closes it.
            driver.handleNext([&](QWidget *w) {
                opened << w->objectName() + QLatin1Char(':') + QString::number(w->isModal());
                w->close();
            });
            fmMain->findChild<QAction *>(QString::fromLatin1(item))->trigger();
        }
        QCOMPARE(opened, QStringList({"fmDBCopyTema:1", "fmDBCopyDoc:1", "fmDBCopyProg:1"}));
        QVERIFY(dm->DB_BTZ->isConnected());
    }

    // Each row names the marked codes and the full content expected in the copy, in the form
    // contentOf returns. The expected keys follow from the links in Rows.
    void content_data()
    {
        QTest::addColumn<int>("member");
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("by themes, one theme") << int(ByTema) << QList<int>{1}
                                              << QStringList{"Tema:1",
                                                             "Doc:1,2",
                                                             "TemaDoc:1-1,1-2",
                                                             "Quest:1,2",
                                                             "Answer:1,2",
                                                             "Programm:7,8",
                                                             "QuestProg:7-1,8-1",
                                                             "QCardSet:1,2",
                                                             "QCard:1-1,2-1",
                                                             "QCardList:1-1-1,2-1-1",
                                                             "Task:1,3",
                                                             "TaskList:1-1-1,3-1-1"};
        QTest::newRow("by themes, two themes sharing a document") << int(ByTema) << QList<int>{1, 2}
                                                                  << QStringList{"Tema:1,2",
                                                                                 "Doc:1,2",
                                                                                 "TemaDoc:1-1,1-2,2-1",
                                                                                 "Quest:1,2,3",
                                                                                 "Answer:1,2,3",
                                                                                 "Programm:7,8",
                                                                                 "QuestProg:7-1,7-3,8-1",
                                                                                 "QCardSet:1,2",
                                                                                 "QCard:1-1,2-1",
                                                                                 "QCardList:1-1-1,1-1-3,2-1-1",
                                                                                 "Task:1,3",
                                                                                 "TaskList:1-1-1,3-1-1,3-2-1"};
        // Document 1 leads to both of its themes and to questions 1 and 3. Question 2 belongs to
        // theme 1 but to document 2, so it stays out, and so does the link 1-2.
        QTest::newRow("by documents, one document in two themes") << int(ByDoc) << QList<int>{1}
                                                                  << QStringList{"Tema:1,2",
                                                                                 "Doc:1",
                                                                                 "TemaDoc:1-1,2-1",
                                                                                 "Quest:1,3",
                                                                                 "Answer:1,3",
                                                                                 "Programm:7,8",
                                                                                 "QuestProg:7-1,7-3,8-1",
                                                                                 "QCardSet:1,2",
                                                                                 "QCard:1-1,2-1",
                                                                                 "QCardList:1-1-1,1-1-3,2-1-1",
                                                                                 "Task:1,3",
                                                                                 "TaskList:1-1-1,3-1-1,3-2-1"};
        QTest::newRow("by programs, a program without questions")
            << int(ByProg) << QList<int>{9}
            << QStringList{"Tema:",      "Doc:",       "TemaDoc:",  "Quest:",          "Answer:", "Programm:9",
                           "QuestProg:", "QCardSet:3", "QCard:3-1", "QCardList:3-1-4", "Task:2",  "TaskList:2-3-3"};
        // The programs hold questions 1, 3 and 4, which lead to themes 1, 2, 3 and documents 1 and
        // 3. Ticket sets and templates are taken by their program here, so set 2 and template 1,
        // which have none, stay out, while set 1 keeps all three of its lines.
        QTest::newRow("by programs, two sharing a question") << int(ByProg) << QList<int>{7, 8}
                                                             << QStringList{"Tema:1,2,3",
                                                                            "Doc:1,3",
                                                                            "TemaDoc:1-1,2-1,3-3",
                                                                            "Quest:1,3,4",
                                                                            "Answer:1,3,4",
                                                                            "Programm:7,8",
                                                                            "QuestProg:7-1,7-3,8-1,8-4",
                                                                            "QCardSet:1",
                                                                            "QCard:1-1",
                                                                            "QCardList:1-1-1,1-1-3,1-1-4",
                                                                            "Task:3",
                                                                            "TaskList:3-1-1,3-2-1"};
        // Questions 1 and 4 lead to themes 1 and 3. No ticket set or template names program 8, so
        // those tables stay empty, and content expects no query for TaskList at all.
        QTest::newRow("by programs, no template")
            << int(ByProg) << QList<int>{8}
            << QStringList{
                   "Tema:1,3",          "Doc:1,3",   "TemaDoc:1-1,3-3", "Quest:1,4",  "Answer:1,4", "Programm:8",
                   "QuestProg:8-1,8-4", "QCardSet:", "QCard:",          "QCardList:", "Task:",      "TaskList:"};
    }

    void content()
    {
        QFETCH(int, member);
        QFETCH(QList<int>, chosen);
        QFETCH(QStringList, rows);

        PartialCopyWindow *w = openWindow(Member(member));
        mark(w, chosen);
        QStringList queried;
        QStringList texts;
        // Connected before the copy starts, to record the table and the text of each query the job
        // reports on the source.
        connect(w->job, &DatabaseJob::sourceQuery, this,
                [&](const QString &table, const QString &sql, const QVariantMap &) {
                    queried << table;
                    texts << sql;
                });
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("part.fdb"));
        // One box after the save dialog, the final message with the path; a question or an error
        // in between would make the list longer.
        QCOMPARE(copy(w, target), QStringList{"Выгрузка|Экспорт БД завершен. Сформирован файл\n" + target});
        QCOMPARE(contentOf(target), rows);
        // Sys is carried over whole whatever was chosen, script included. That is what lets a copy
        // serve as the source of another one.
        QCOMPARE(rowsOf(target, "select Param, Content, Script from Sys order by Param"),
                 rowsOf(m_btz->path(), "select Param, Content, Script from Sys order by Param"));
        // Both regulations come with each choice, even where no copied template uses them.
        QCOMPARE(rowsOf(target, "select TestCode from TestOpt order by 1"), QStringList({"1", "2"}));
        // Without templates there is nothing to look up in TaskList, so it must not be queried. An
        // entry of exactly "Task:" in the expected rows stands for that case.
        QCOMPARE(queried.contains(QStringLiteral("TaskList")), !rows.contains(QStringLiteral("Task:")));
        // Keys travel as parameters: no statement on the source holds a number.
        for (const QString &sql : texts)
            QVERIFY2(!sql.contains(QRegularExpression(QStringLiteral("\\d"))), qPrintable(sql));
        // Nothing but the target may be left in the folder, such as a working file.
        QCOMPARE(filesIn(dir.path()), QStringList{"part.fdb"});
    }

    // The copy is made from theme 1, so the rows seen here are templates 1 and 3, ticket sets 1
    // and 2, questions 1 and 2 and their answers.
    void columnRules_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("rows");
        // Template 1 has NULL in all three columns of the source and 0 in the copy; template 3
        // keeps its values 1, 7 and 2.
        QTest::newRow("empty regulation and program -> 0")
            << "select TaskCode, TestCode, ProgCode, ProgLevel from Task order by 1"
            << QStringList{"1|0|0|0", "3|1|7|2"};
        QTest::newRow("ticket set without program keeps NULL")
            << "select QCardSetCode, ProgCode, ProgLevel from QCardSet order by 1"
            << QStringList{"1|7|2", "2|NULL|NULL"};
        // Question 2 has picture bytes in the source but an empty PictFile, so its PictBody
        // becomes NULL. Question 1 has a file name and keeps its bytes unchanged, zero byte
        // included.
        QTest::newRow("picture only with PictFile")
            << "select SysQuestCode, PictBody from Quest order by 1" << QStringList{"1|0x00ff0d0a", "2|NULL"};
        QTest::newRow("NULL Correct -> 0")
            << "select AnsCode, Correct from Answer order by 1" << QStringList{"1|0", "2|1"};
    }

    void columnRules()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, rows);
        // Static, so that the data rows share one copy: the first row to run makes it, the others
        // find the file and only query it. Each row still works when it is run alone.
        static QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("rules.fdb"));
        if (!QFileInfo::exists(target)) {
            PartialCopyWindow *w = openWindow(ByTema);
            mark(w, {1});
            QCOMPARE(copy(w, target).size(), 1);
        }
        QCOMPARE(rowsOf(target, sql), rows);
    }

    // Generators and Sys equal the source's; the copy connects and is the source of a further
    // copy; the progress shows its four steps and is gone before the final box; the window stays
    // with its marks and its list as read.
    void copyOfCopy()
    {
        PartialCopyWindow *w = openWindow(ByTema);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        mark(w, {1, 2});
        // Taken before the copy, to show afterwards that the list still stands on the same first
        // row.
        const Dataset::Bookmark first = w->list()->rowId(0);
        {
            // Adds a theme behind the back of the open list. The list must still have three rows
            // after the copy, which shows that it wasn't read again.
            auto c = m_btz->connect();
            runScript(c->db, c->tr, "INSERT INTO Tema (TemaCode, TemaLevel, TemaName) VALUES (99, 1, 'Позже');");
        }
        QStringList steps;
        int visible = 0;
        // A step counts as visible only if the progress window already shows the same text and
        // position when the signal arrives, so the window has to be updated by then.
        connect(w->job, &DatabaseJob::progressStep, this, [&](const QString &text, int position) {
            if (fmViewMessage && fmViewMessage->isVisible() && fmViewMessage->lbMess->text() == text
                && fmViewMessage->pb->value() == position)
                ++visible;
            steps << text + QStringLiteral(" ") + QString::number(position);
        });
        QTemporaryDir dir;
        const QString first_ = dir.filePath(QStringLiteral("first.fdb"));
        {
            // This driver answers only the first copy.
            DialogDriver driver;
            answerSaveDialog(driver, first_);
            bool windowGone = false;
            // Looks for the progress window at the moment the final box is open; after the click
            // has returned it would be too late to tell which went first.
            driver.handleNext([&](QWidget *box) {
                windowGone = !fmViewMessage;
                box->close();
            });
            QTest::mouseClick(w->bCopy, Qt::LeftButton);
            QCOMPARE(steps,
                     QStringList({"Перенос сведений о темах и документах 0", "Перенос сведений о вопросах 10",
                                  "Перенос сведений об ответах 50", "Перенос сведений о программах обучения 80"}));
            QCOMPARE(visible, 4);
            QVERIFY(windowGone);
            QCOMPARE(driver.last().caption, QStringLiteral("Выгрузка"));
        }
        QVERIFY(w->isVisible());
        // Rows 0 and 1 are themes 1 and 2, the ones marked before the copy.
        QCOMPARE(w->grid()->markedRows(), QList<int>({0, 1}));
        QCOMPARE(w->list()->rowId(0), first);
        QCOMPARE(w->list()->rowCount(), 3);
        for (const QString &g : BtzGenerators)
            QCOMPARE(rowsOf(first_, "select gen_id(" + g + ", 0) from rdb$database"),
                     rowsOf(m_btz->path(), "select gen_id(" + g + ", 0) from rdb$database"));
        // 5000000000 is above 4294967295, the largest unsigned 32-bit number, so a generator
        // carried over in 32 bits would be caught here.
        QCOMPARE(rowsOf(first_, "select gen_id(GN_SYSQUESTCODE, 0) from rdb$database"), QStringList{"5000000000"});
        w->close();
        QTRY_VERIFY(!fmDBCopyTema);

        // The copy as the connected base, and the source of a copy of one theme.
        dm->DB_BTZ->disconnect();
        // The connection string is changed while the base is disconnected, and the window on the
        // old base has been closed before that.
        dm->DB_BTZ->setConnectionString(first_);
        {
            DialogDriver quiet;
            QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
            // The copy must open like an ordinary base, without a question or a warning.
            QCOMPARE(quiet.count(), 0);
        }
        QCOMPARE(moduleState.CurLevel, 3);
        w = openWindow(ByTema);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Only themes 1 and 2 went into the first copy; neither theme 3 nor the late theme 99 may
        // appear.
        QCOMPARE(w->list()->rowCount(), 2);
        mark(w, {2});
        const QString second = dir.filePath(QStringLiteral("second.fdb"));
        QCOMPARE(copy(w, second).size(), 1);
        // The first four entries of Keys are enough: theme 2 with its link to document 1 and its
        // one question, number 3.
        QCOMPARE(contentOf(second).mid(0, 4), QStringList({"Tema:2", "Doc:1", "TemaDoc:2-1", "Quest:3"}));
        QCOMPARE(rowsOf(second, "select Param, Content from Sys order by Param"),
                 rowsOf(m_btz->path(), "select Param, Content from Sys order by Param"));
        // Releases first.fdb before the temporary folder is removed.
        dm->DB_BTZ->disconnect();
        auto c = m_btz->connect();
        // The source serves the tests that follow, so the added theme is taken out again.
        runScript(c->db, c->tr, "DELETE FROM Tema WHERE TemaCode = 99;");
    }

    void failures_data()
    {
        QTest::addColumn<bool>("shortName"); // the source's script gives TemaName 5 characters
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("replaced");
        const QString failed = QStringLiteral("Ошибка|Ошибка экспорта БД");
        // Begins with the bar because the question has an empty caption and copy() joins caption
        // and text with "|".
        const QString overwrite = QStringLiteral("|overwrite");
        QTest::newRow("a name too long for the new column") << true << false << 0 << QStringList{failed} << false;
        // Even after a yes the old file must survive when the copy then fails, so "replaced" is
        // false.
        QTest::newRow("too long, over an existing file")
            << true << true << int(QMessageBox::Yes) << QStringList{overwrite, failed} << false;
        QTest::newRow("no to the overwrite question")
            << false << true << int(QMessageBox::No) << QStringList{overwrite} << false;
        QTest::newRow("yes to the overwrite question")
            << false << true << int(QMessageBox::Yes)
            << QStringList{overwrite, "Выгрузка|Экспорт БД завершен. Сформирован файл\n%1"} << true;
    }

    void failures()
    {
        QFETCH(bool, shortName);
        QFETCH(bool, existing);
        QFETCH(int, answer);
        QFETCH(QStringList, boxes);
        QFETCH(bool, replaced);

        // Declared outside the block because the connection made below uses this base until the
        // end of the test.
        std::unique_ptr<TempBase> own;
        if (shortName) {
            // Only the script is changed. The source's own column still holds the long names, so
            // reading works and the failure comes from the new base, where six characters meet a
            // column of five.
            own = sourceBase(QStringLiteral("TemaName  VARCHAR(500)"), QStringLiteral("TemaName  VARCHAR(5)"));
            // init has already connected the shared source, so the switch to this test's own base
            // needs a disconnect first.
            dm->DB_BTZ->disconnect();
            dm->DB_BTZ->setConnectionString(own->path());
            DialogDriver quiet;
            QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("target.fdb"));
        const QByteArray old("an older file");
        // The older file is plain text and not a base, so its bytes tell whether it was touched.
        // The block closes it before the copy starts.
        if (existing) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        PartialCopyWindow *w = openWindow(ByTema);
        mark(w, {1, 2}); // "Первая" and "Вторая": six characters
        QList<QMessageBox::StandardButton> answers;
        if (answer)
            answers << QMessageBox::StandardButton(answer);
        QStringList shown = copy(w, file, answers);
        // Reduces the overwrite question to one word. The full text, path included, must match for
        // that, so a different wording leaves the text as it is and fails the comparison.
        for (QString &s : shown)
            s.replace(QStringLiteral("Файл ") + file + QStringLiteral(" уже существует.\nПереписать?"), "overwrite");
        for (QString &b : boxes)
            b.replace(QStringLiteral("%1"), file);
        QCOMPARE(shown, boxes);
        // The progress window must be gone on failure and on refusal as well, while the copy
        // window stays open for another try.
        QVERIFY(!fmViewMessage);
        QVERIFY(w->isVisible());
        if (replaced) {
            // The first entry is the Tema table; reading it also proves that the text file has
            // become a real base.
            QCOMPARE(contentOf(file).first(), QStringLiteral("Tema:1,2"));
        } else if (existing) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Covers both the refused overwrite and the failed copy: the older file is left byte
            // for byte.
            QCOMPARE(f.readAll(), old);
        }
        // With no file there before, a failed copy must leave the folder empty, without a
        // half-filled base.
        QCOMPARE(filesIn(dir.path()), existing ? QStringList{"target.fdb"} : QStringList());
        w->close();
        dm->DB_BTZ->disconnect();
    }
};

QTEST_MAIN(TestPartialCopy)
#include "tst_partial_copy.moc"
