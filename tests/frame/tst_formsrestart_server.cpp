// The content program's forms left open while their server restarts, or is down for a while and
// comes back: the first press once the server answers does what it says (a save stores, a move
// shows the next question with its answers, a form opened from a list shows its rows, "Печать"
// prints); a press while the server is down is refused with one message and keeps the row as it
// was typed. The server is a private one of this suite, restarted on its own port.
#include "BtzFixture.h"
#include "ContentChoiceBuilder.h"
#include "DialogDriver.h"
#include "FbServer.h"
#include "MainFixture.h"
#include "ServerControl.h"
#include "TestSupport.h"
#include "common/dbcreate/DbCreator.h"
#include "common/protocols/ProtList.h"
#include "common/protocols/ProtView.h"
#include "content/quest/Quest.h"
#include "content/templates/TaskCard.h"
#include "content/templates/TaskList.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"
#include "widgets/DataGrid.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using btztest::flushDeletes;
using btztest::nav;
using testsupport::DialogDriver;
using testsupport::FbServer;

namespace {

const QString NoAnswer = QStringLiteral("Сервер базы данных «127.0.0.1» не отвечает.");

// Theme 1/1 with document 1/1; questions 10 and 11 of one paragraph, each of the choice type with
// answers of its own.
const QString BtzSeed = QStringLiteral(R"(
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 1, 'Тема');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (1, 1, 'Документ', '');
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 1, 1, 1);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText)
  values (10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 'Первый');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText)
  values (11, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 'Второй');
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (10, 1, 1, 'Да', 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (10, 1, 2, 'Нет', 0);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (11, 1, 1, 'А', 1);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (11, 1, 2, 'Б', 0);
insert into Answer (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (11, 1, 3, 'В', 0);
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (1, 1, 1, 'Программа');
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 1, 10, 1);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 1, 11, 1);
insert into TestOpt (TestCode, TestName, TestType, Correct, Wrong, Missed, Ex, Good, Satisf, TestTime, Examiner,
  KeepQuest, ShowAnsCnt, NextDate, ShowNextDate)
values (1, 'Регламент', 1, 1, 0, 0, 90, 75, 50, 45, 'Комиссия', 0, 0, 1, 0);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (1, 'Шаблон', 1, 1, 1);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 1, 1, 1, 1, 2, 0);
alter sequence GN_SYSQUESTCODE restart with 100;
commit;
)");

// Protocol 5: two questions, each of a theme and a document of its own, each with its answer chosen.
const QString ProtSeed = QStringLiteral(R"(
insert into Protocol (ProtCode, CurDate, FIO, ProgName, TestName, TestType, Correct, TestTime, ShowNextDate, QuestCnt, Mark, flQCardSet)
  values (5, '2024-03-05', 'Иванов И.И.', 'Программа', 'Регламент', 1, 1, 30, 0, 2, 5, 0);
insert into ProtTema (ProtCode, TemaCode, TemaLevel, TemaName) values (5, 1, 1, 'Тема А');
insert into ProtTema (ProtCode, TemaCode, TemaLevel, TemaName) values (5, 2, 1, 'Тема Б');
insert into ProtDoc (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel, DocName) values (5, 1, 1, 1, 1, 'Документ А');
insert into ProtDoc (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel, DocName) values (5, 2, 1, 2, 1, 'Документ Б');
insert into ProtQuest (ProtCode, SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, QuestType, QuestText, Correct, Ball, CorrAnsCnt, SelAnsCnt, SelCorrAnsCnt)
  values (5, 1, 1, 1, 1, 1, 1, 1, 'Вопрос 1', 1, 1, 1, 1, 1);
insert into ProtQuest (ProtCode, SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, QuestType, QuestText, Correct, Ball, CorrAnsCnt, SelAnsCnt, SelCorrAnsCnt)
  values (5, 2, 1, 2, 1, 2, 1, 1, 'Вопрос 2', 1, 1, 1, 1, 1);
insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNum, flSelAns, flCorrAns, flSelCorrAns)
  values (5, 1, 1, 1, 'Ответ 1', 1, 0, 0, 1, 1, 1);
insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNum, flSelAns, flCorrAns, flSelCorrAns)
  values (5, 2, 1, 1, 'Ответ 2', 1, 0, 0, 1, 1, 1);
commit;
)");

QStringList texts(const DialogDriver &driver)
{
    QStringList out;
    for (const testsupport::SeenDialog &d : driver.seen())
        out << d.text.section(QLatin1Char('\n'), 0, 0);
    return out;
}

// A press as the user makes it: the command starts with the mouse button going down.
void press(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// A click on a row of a grid.
void clickRow(DataGrid *grid, int row)
{
    QAbstractItemView *view = grid->view();
    const QRect r = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

class TestFormsRestart : public QObject {
    Q_OBJECT

    MainFixture m_fx;
    testsupport::ServerControl m_control;
    std::unique_ptr<FbServer> m_server;
    QString m_btz;
    QString m_prot;
    ContentChoice m_choice;

    bool server(const QString &command) { return m_control.run(command); }

    // The outage of a case: "restart", or "down" (paused; resumed by back()).
    bool outage(const QString &how) { return server(how == QLatin1String("down") ? "pause" : "restart"); }
    bool back(const QString &how) { return how != QLatin1String("down") || server(QStringLiteral("resume")); }

    // One value read from the server's base as SYSDBA, "" when there is no row.
    QString stored(const QString &file, const QString &sql)
    {
        auto db = m_server->database(file, QStringLiteral("SYSDBA"), m_server->sysdbaPassword());
        db->connect();
        fb::Transaction tr(db.get());
        fb::Query q(&tr, sql);
        q.execute();
        const QString value = q.next() ? q.value(0).toString() : QString();
        q.close();
        tr.commit();
        db->disconnect();
        return value;
    }

    void run(const QString &file, const QString &script) { m_server->runScript(file, script); }

    TfmQuest *openEditor()
    {
        m_choice = testsupport::ContentChoiceBuilder().tema(1, 1).doc(1, 1).locatePair();
        fmQuest = new TfmQuest(*dm, m_choice, fmMain);
        fmQuest->show();
        if (!QTest::qWaitForWindowExposed(fmQuest))
            return nullptr;
        return fmQuest;
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void editorSaves_data();
    void editorSaves();
    void editorMove_data();
    void editorMove();
    void protocolViewer();
    void templateComposerFromList_data();
    void templateComposerFromList();
};

void TestFormsRestart::initTestCase()
{
    QVERIFY(m_fx.setUp());
    QVERIFY(m_control.valid());
    if (!server(QStringLiteral("start"))) {
        if (testsupport::inCi())
            QFAIL("the private server did not start");
        QSKIP("no private server");
    }
    m_server = std::make_unique<FbServer>(m_control.dir());
    QVERIFY2(m_server->available(), qPrintable(m_server->problem()));
    m_btz = m_server->connectionString(QStringLiteral("btz.fdb"));
    m_prot = m_server->connectionString(QStringLiteral("prot.fdb"));
    try {
        m_server->createBase(DbKind::BTZ, QStringLiteral("btz.fdb"), BtzSeed);
        m_server->createBase(DbKind::Prot, QStringLiteral("prot.fdb"), ProtSeed);
    } catch (const fb::Error &e) {
        QFAIL(qPrintable(e.message()));
    }
}

void TestFormsRestart::cleanupTestCase()
{
    if (m_server)
        server(QStringLiteral("stop"));
}

void TestFormsRestart::init()
{
    QVERIFY(MainFixture::writeIni("[DB_BTZ]\nName=" + m_btz.toUtf8() + "\n[DB_Prot]\nName=" + m_prot.toUtf8() + "\n"));
    m_fx.create();
    QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
    QVERIFY(fmMain->ConnectDB(DbKind::Prot));
}

void TestFormsRestart::cleanup()
{
    m_control.backToRunning();
    if (fmQuest) {
        for (Dataset *ds : {fmQuest->dstAnswer, fmQuest->dstQuest})
            if (ds->isEditing())
                ds->cancel();
        fmQuest->close();
    }
    if (fmProtList)
        fmProtList->close();
    if (fmTaskList)
        fmTaskList->close();
    flushDeletes();
    m_fx.destroy();
    flushDeletes();
}

// The question editor's saves: a text, a number field (its group's stored numbers are read
// before the save), a new question and an answer. Down: the press says so once and the row stays
// as typed; the next press once the server is back stores it. Restarted: the first press stores.
void TestFormsRestart::editorSaves_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("how");
    for (const char *what : {"text", "number", "new question", "answer"})
        for (const char *how : {"restart", "down"})
            QTest::addRow("%s, %s", what, how) << what << how;
}

void TestFormsRestart::editorSaves()
{
    QFETCH(QString, what);
    QFETCH(QString, how);
    const QString typed = QStringLiteral("Набрано ") + QString::fromLatin1(QTest::currentDataTag());
    TfmQuest *f = openEditor();
    QVERIFY(f);
    QVERIFY(f->dstQuest->locate(QStringLiteral("SYSQUESTCODE"), 10));
    Dataset *ds = f->dstQuest;
    DataGrid *grid = f->ehQuestList;
    QString field = QStringLiteral("QUESTTEXT");
    QVariant value = typed;
    QString check;
    if (what == QLatin1String("text")) {
        ds->edit();
        check = QStringLiteral("select QuestText from Quest where SysQuestCode = 10");
    } else if (what == QLatin1String("number")) {
        // A section of its own each row: the number of the question stays its own.
        field = QStringLiteral("RAZDCODE");
        value = how == QLatin1String("down") ? 22 : 21;
        ds->edit();
        check = QStringLiteral("select RazdCode from Quest where SysQuestCode = 10");
    } else if (what == QLatin1String("new question")) {
        ds->append();
        for (const char *number : {"RAZDCODE", "GLAVACODE", "PARACODE", "QUESTCODE"})
            ds->setValue(QString::fromLatin1(number), how == QLatin1String("down") ? 9 : 8);
        ds->setValue(QStringLiteral("QUESTTYPE"), 1);
        check = QStringLiteral("select QuestText from Quest where QuestText = '%1'").arg(typed);
    } else {
        ds = f->dstAnswer;
        grid = f->ehAnswerList;
        field = QStringLiteral("ANSTEXT");
        QVERIFY(ds->locate(QStringLiteral("ANSCODE"), 2));
        ds->edit();
        check = QStringLiteral("select AnsText from Answer where SysQuestCode = 10 and AnsCode = 2");
    }
    ds->setValue(field, value);

    DialogDriver driver;
    QVERIFY(outage(how));
    if (how == QLatin1String("down")) {
        press(nav(grid, "navPost"));
        QCOMPARE(texts(driver), QStringList{NoAnswer});
        QVERIFY(ds->isEditing());
        QCOMPARE(ds->value(field).toString(), value.toString());
        QVERIFY(back(how));
        driver.clear();
    }
    press(nav(grid, "navPost"));
    QCOMPARE(texts(driver), QStringList());
    QVERIFY(!ds->isEditing());
    QCOMPARE(stored(QStringLiteral("btz.fdb"), check), value.toString());
    // The answers of the question stand in the editor as the base holds them.
    if (what != QLatin1String("new question")) {
        QVERIFY(f->dstQuest->locate(QStringLiteral("SYSQUESTCODE"), 10));
        QCOMPARE(f->dstAnswer->recordCount(), 2);
    }
}

// Moving to another question: the next question with its answers and its numbers. While the server
// is down the move says so once; once it is back, moving shows every question's answers again.
void TestFormsRestart::editorMove_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("restart") << "restart";
    QTest::newRow("down, then back") << "down";
}

void TestFormsRestart::editorMove()
{
    QFETCH(QString, how);
    // The two questions of the seed, in their order, and nothing the saves added.
    run(QStringLiteral("btz.fdb"), QStringLiteral("delete from Quest where SysQuestCode >= 100;\n"
                                                  "update Quest set RazdCode = 1 where SysQuestCode = 10;\ncommit;\n"));
    TfmQuest *f = openEditor();
    QVERIFY(f);
    QVERIFY(f->dstQuest->locate(QStringLiteral("SYSQUESTCODE"), 10));
    QCOMPARE(f->dstAnswer->recordCount(), 2);
    QCoreApplication::processEvents(); // the navigator follows the row when the loop runs
    DialogDriver driver;
    QVERIFY(outage(how));
    if (how == QLatin1String("down")) {
        press(nav(f->ehQuestList, "navNext"));
        QCOMPARE(texts(driver), QStringList{NoAnswer});
        QVERIFY(back(how));
        driver.clear();
        press(nav(f->ehQuestList, "navFirst"));
        QCOMPARE(f->dstQuest->value(QStringLiteral("SYSQUESTCODE")).toInt(), 10);
        QCOMPARE(f->dstAnswer->recordCount(), 2);
    }
    press(nav(f->ehQuestList, "navNext"));
    QCOMPARE(texts(driver), QStringList());
    QCOMPARE(f->dstQuest->value(QStringLiteral("SYSQUESTCODE")).toInt(), 11);
    QCOMPARE(f->dstQuest->value(QStringLiteral("QUESTCODE")).toInt(), 2);
    QCOMPARE(btztest::rowsOf(f->dstAnswer, {QStringLiteral("ANSTEXT")}), (QStringList{"А", "Б", "В"}));
    QVERIFY(nav(f->ehAnswerList, "navInsert")->isEnabled());
}

// The protocol list stays open across a restart: the viewer opened from it shows the protocol
// with its themes, documents and answers; the viewer itself open across a restart moves to
// another question and prints at the first press.
void TestFormsRestart::protocolViewer()
{
    fmProtList = new TfmProtList(*dm, dm->choice, fmMain);
    fmProtList->show();
    QVERIFY(QTest::qWaitForWindowExposed(fmProtList));
    QVERIFY(server(QStringLiteral("restart")));

    DialogDriver driver;
    QString opened;
    QString moved;
    QStringList printed;
    driver.handleNext([&](QWidget *w) {
        QTimer::singleShot(0, w, [&, w] {
            auto *view = qobject_cast<TfmProtView *>(w);
            if (view) {
                opened = QStringList{view->dstPQuest1->value(QStringLiteral("QUESTTEXT")).toString(),
                                     view->dstPTema->value(QStringLiteral("TEMANAME")).toString(),
                                     view->dstPDoc->value(QStringLiteral("DOCNAME")).toString(),
                                     QString::number(view->dstPAnswer->recordCount())}
                             .join(QLatin1Char('|'));
                server(QStringLiteral("restart"));
                clickRow(view->ehQuest, 1);
                moved = QStringList{view->dstPQuest1->value(QStringLiteral("QUESTTEXT")).toString(),
                                    view->dstPTema->value(QStringLiteral("TEMANAME")).toString(),
                                    view->dstPDoc->value(QStringLiteral("DOCNAME")).toString(),
                                    QString::number(view->dstPAnswer->recordCount())}
                            .join(QLatin1Char('|'));
                server(QStringLiteral("restart"));
                press(view->bPrint);
                printed = texts(driver);
            }
            w->close();
        });
    });
    btztest::clickCellButton(fmProtList->ehProt, fmProtList->dstProtList->currentRow(), QStringLiteral("PROTCODE"));
    QCOMPARE(opened, QStringLiteral("Вопрос 1|Тема А|Документ А|1"));
    QCOMPARE(moved, QStringLiteral("Вопрос 2|Тема Б|Документ Б|1"));
    // The viewer, then the print preview over it: no message.
    QCOMPARE(driver.count(), 2);
    QCOMPARE(printed.size(), 2);
    QCOMPARE(driver.seen().at(1).caption, QStringLiteral("Предварительный просмотр - ПРОТОКОЛ"));
}

// The template list stays open while the server restarts, or goes down and comes back: the
// template's composer opened from it once the server answers shows the program's themes. While
// the server is down the press says so once and the list stays.
void TestFormsRestart::templateComposerFromList_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("restart") << "restart";
    QTest::newRow("down, then back") << "down";
}

void TestFormsRestart::templateComposerFromList()
{
    QFETCH(QString, how);
    fmTaskList = new TfmTaskList(*dm, dm->choice, fmMain);
    fmTaskList->show();
    QVERIFY(QTest::qWaitForWindowExposed(fmTaskList));
    QVERIFY(fmTaskList->dstProg->locate(QStringLiteral("PROGCODE"), 1));
    QVERIFY(fmTaskList->dstTask->locate(QStringLiteral("TASKCODE"), 1));
    const int row = fmTaskList->dstTask->currentRow();
    DialogDriver driver;
    QVERIFY(outage(how));
    if (how == QLatin1String("down")) {
        driver.handleNext([](QWidget *w) { w->close(); });
        btztest::clickCellButton(fmTaskList->ehTaskList, row, QStringLiteral("TASKNAME"));
        flushDeletes();
        QStringList seen = texts(driver);
        // Either the composer did not open, or it opened and said so once over itself.
        seen.removeAll(QString());
        QCOMPARE(seen, QStringList{NoAnswer});
        QVERIFY(fmTaskList && fmTaskList->isVisible());
        QVERIFY(back(how));
        driver.clear();
    }
    QString composed;
    driver.handleNext([&](QWidget *w) {
        QTimer::singleShot(0, w, [&, w] {
            if (auto *card = qobject_cast<TfmTaskCard *>(w))
                composed = QString::number(card->dstTema->recordCount());
            w->close();
        });
    });
    btztest::clickCellButton(fmTaskList->ehTaskList, row, QStringLiteral("TASKNAME"));
    flushDeletes();
    QCOMPARE(texts(driver), QStringList{QString()}); // the composer alone: no message
    QCOMPARE(composed, QStringLiteral("1"));
}

QTEST_MAIN(TestFormsRestart)
#include "tst_formsrestart_server.moc"
