// The six jobs of the administration program on real bases: what the new files hold, the column
// rules of the copies, the progress window, and what a failed or refused job leaves behind.
#include "AdminFixture.h"
#include "LegacyCountScript.h"
#include "ReadOnlyFolder.h"
#include "Rows.h"
#include "TempBase.h"
#include "common/account/DbAccount.h"
#include "common/library/TempFolders.h"
#include "dbadmin/DatabaseJob.h"
#include "dbadmin/JobRecord.h"
#include "dbadmin/JobTables.h"
#include "dbadmin/ViewMessage.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>

#include <cstdio>
#include <memory>

#include <unistd.h>

using testsupport::BaseConnection;
using testsupport::DialogDriver;
using testsupport::TempBase;

namespace {

// Runs the program's copy and new-base jobs on small source bases and compares the files they
// write with those sources. The three shared sources are built once in initTestCase; a test that
// needs another stored script makes a source of its own. Row counts, column values, generators and
// indexes are read back from the finished file, and the folder around it is listed to find
// leftovers. For a job killed in its middle this executable starts itself again: main sees
// VELT_JOB_TARGET, runs one copy that stops halfway, and the parent learns the name of its
// temporary file from its output.
const QString BtzRows = QStringLiteral(
    "INSERT INTO Tema (TemaCode, TemaLevel, TemaName) VALUES (1, 1, 'Тема');\n"
    "INSERT INTO Doc (DocCode, DocLevel, DocName, DocFile) VALUES (1, 1, 'Документ', 'doc.htm');\n"
    "INSERT INTO TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) VALUES (1, 1, 1, 1);\n"
    "INSERT INTO Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,"
    " ParaCode, QuestCode, QuestType, QuestText, PictFile, PictBody)"
    " VALUES (1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, NULL, 'a.png', X'00FF0D0A1A0A7F80');\n"
    "INSERT INTO Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,"
    " ParaCode, QuestCode, QuestType, QuestText, PictFile, PictBody)"
    " VALUES (2, 1, 1, 1, 1, 1, 0, 0, 0, 2, 1, 'Вопрос', '', X'010203');\n"
    "INSERT INTO Answer (AnsCode, SysQuestCode, SysQuestLevel, AnsText, Correct) VALUES (1, 1, 1, 'Да', NULL);\n"
    "INSERT INTO Answer (AnsCode, SysQuestCode, SysQuestLevel, AnsText, Correct) VALUES (2, 1, 1, 'Нет', 1);\n"
    "INSERT INTO Programm (ProgCode, ProgLevel, ProgNum, ProgName) VALUES (7, 2, 1, 'Программа');\n"
    "INSERT INTO QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) VALUES (7, 2, 1, 1);\n"
    "INSERT INTO QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) VALUES (1, 'Без программы', NULL, NULL);\n"
    "INSERT INTO QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) VALUES (2, 'С программой', 7, 2);\n"
    "INSERT INTO QCard (QCardSetCode, QCardCode, QCardName) VALUES (2, 1, 'Билет');\n"
    "INSERT INTO QCardList (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) VALUES (2, 1, 1, 1);\n"
    "INSERT INTO TestOpt (TestCode, TestName, TestType, Ex) VALUES (1, 'Регламент', 1, 0.3);\n"
    "INSERT INTO Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) VALUES (1, 'нули', 0, 0, 0);\n"
    "INSERT INTO Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) VALUES (2, 'без программы', 0, 2, 1);\n"
    "INSERT INTO Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) VALUES (3, 'с программой', 7, 2, 1);\n"
    "INSERT INTO TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) VALUES (3, 1, 1, 1, 1, 5, 0);\n"
    "INSERT INTO Sys (Param, Content) VALUES ('Другое', 'значение');\n"
    "SET GENERATOR GN_TEMACODE TO 57;\n"
    "SET GENERATOR GN_TESTCODE TO 4;\n"
    "SET GENERATOR GN_SYSQUESTCODE TO 5000000000;\n");

// The second person carries the name that refusingTrigger looks for. In the source itself the row
// is ordinary; it is refused only in a base built from a stored script that has the trigger.
const QString PersRows =
    QStringLiteral("INSERT INTO Firm (FirmCode, FirmName) VALUES (1, 'Цех');\n"
                   "INSERT INTO Post (PostCode, PostName) VALUES (1, 'Мастер');\n"
                   "INSERT INTO Person (PersCode, FIO, FirmCode, PostCode) VALUES (1, 'Иванов', 1, 1);\n"
                   "INSERT INTO Person (PersCode, FIO, FirmCode, PostCode) VALUES (2, 'Отказ', 1, 1);\n"
                   "SET GENERATOR GN_PERSCODE TO 2;\n");

// TestEnd is NULL on purpose: the columnRules row about 30.12.1899 rests on it.
const QString ProtRows = QStringLiteral(
    "INSERT INTO Protocol (ProtCode, CurDate, FIO, TestBegin, TestEnd, TestInterval, Mark)"
    " VALUES (1, '2024-05-01', 'Иванов', '2024-05-01 10:00:00', NULL, '00:10:00', 4.5);\n"
    "INSERT INTO ProtTema (ProtCode, TemaCode, TemaLevel, TemaName) VALUES (1, 1, 1, 'Тема');\n"
    "INSERT INTO ProtTema (ProtCode, TemaCode, TemaLevel, TemaName) VALUES (1, 2, 1, 'Вторая');\n"
    "INSERT INTO ProtDoc (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel, DocName) VALUES (1, 1, 1, 1, 1, 'Д');\n"
    "INSERT INTO ProtQuest (ProtCode, SysQuestCode, SysQuestLevel, QuestText, PictFile, PictBody)"
    " VALUES (1, 1, 1, 'Вопрос', 'p.png', X'89504E47');\n"
    "INSERT INTO ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) VALUES (1, 1, 1, 1, 'Да', 1);\n"
    "SET GENERATOR GN_PROTCODE TO 1;\n");

// A trigger only the source's stored script knows: it refuses one of the source's rows.
QString refusingTrigger(const QString &table, const QString &column)
{
    // The terminator is switched to ^ because the trigger body contains semicolons, and set back
    // so that whatever follows is split at semicolons again. With Person and FIO the text creates
    // Person_REFUSE, which raises E_REFUSED when NEW.FIO is 'Отказ'.
    return QStringLiteral("\nCREATE EXCEPTION E_REFUSED 'отклонено';\nSET TERM ^ ;\n"
                          "CREATE TRIGGER %1_REFUSE FOR %1 BEFORE INSERT AS BEGIN\n"
                          "  IF (NEW.%2 = 'Отказ') THEN EXCEPTION E_REFUSED;\nEND^\nSET TERM ; ^\n")
        .arg(table, column);
}

// A table added to one of these lists also needs a row in the matching fixture script, because
// jobs requires a count above 0 in the source of a whole copy.
const QStringList BtzTables = {"Tema",     "Doc",   "TemaDoc",   "Quest", "Answer",  "Programm", "QuestProg",
                               "QCardSet", "QCard", "QCardList", "Sys",   "TestOpt", "Task",     "TaskList"};
const QStringList PersTables = {"Sys", "Firm", "Post", "Person"};
const QStringList ProtTables = {"Sys", "Protocol", "ProtTema", "ProtDoc", "ProtQuest", "ProtAns"};
const QStringList BtzGenerators = {"GN_QCARDSET", "GN_DOCCODE",  "GN_PROGCODE", "GN_SYSQUESTCODE",
                                   "GN_TASKCODE", "GN_TEMACODE", "GN_TESTCODE"};

// If the query yields no row, value(0) is an empty string and the count reads as 0.
qint64 countOf(const QString &file, const QString &table)
{
    return rowsOf(file, QStringLiteral("select count(*) from ") + table).value(0).toLongLong();
}

// An increment of 0 reads the generator without moving it, so looking changes neither source nor
// target. The value stays text, and a number beyond 32 bits is compared as it is.
QString generatorOf(const QString &file, const QString &g)
{
    return rowsOf(file, QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(g)).value(0);
}

// A source base of a kind with the small fixture rows, and optionally more script for its Sys row.
std::unique_ptr<TempBase> sourceBase(DbKind kind, const QString &scriptTail = QString())
{
    // Level 3 is what jobs later expects to find under CurLevel in a new empty test-task base.
    auto base = std::make_unique<TempBase>(kind, 3);
    auto c = base->connect();
    runScript(c->db, c->tr, kind == DbKind::BTZ ? BtzRows : kind == DbKind::Person ? PersRows : ProtRows);
    if (!scriptTail.isEmpty()) {
        // Only the stored text grows; the added statements are not run on the source. It can
        // therefore hold rows or lack tables that its own script would refuse or create, and the
        // effect shows in the base a job builds from that script.
        fb::Query q(&c->tr, QStringLiteral("update Sys set Script = Script || :Tail where Param = 'VersionDB'"));
        q.setParam(QStringLiteral("Tail"), scriptTail);
        q.execute();
        c->tr.commit();
    }
    return base;
}

// The jobs' temporary files begin with a dot, so without QDir::Hidden a leftover would go unseen.
// The order by name lets callers compare whole lists.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// This suite run again as a child process (VELT_JOB_TARGET set): a whole copy of the test-task
// base VELT_JOB_SOURCE onto VELT_JOB_TARGET that prints the name of its temporary file once the
// file is there, and waits in the middle of the job to be killed.
int runJobChild()
{
    // The child does not need AdminFixture: it inherits the environment that setUp prepared in the
    // parent, and with it the private configuration folder. Only the title and the two globals
    // belong to the process and are made again.
    app::setTitle(QStringLiteral("ВЕЛТ-Администрирование"));
    dm = new Tdm;
    fmMain = new TfmMain;
    const QFileInfo target(qEnvironmentVariable("VELT_JOB_TARGET"));
    dm->DB_BTZ->setConnectionString(qEnvironmentVariable("VELT_JOB_SOURCE"));
    // The job chooses its temporary name itself, so the folder is searched at each progress step
    // until a name with this process's owner tag turns up. The dot and the hyphen around the tag
    // keep a longer number that merely contains it from matching.
    QObject::connect(fmMain->job, &DatabaseJob::progressStep, fmMain, [target] {
        const QString own = QLatin1Char('.') + app::ownerTag() + QLatin1Char('-');
        for (const QString &f : filesIn(target.absolutePath())) {
            if (f.contains(own)) {
                std::printf("%s\n", QFile::encodeName(f).constData());
                // Standard output is a pipe here and therefore buffered. Without the flush the
                // parent would wait for a line that the sleeping child still holds.
                std::fflush(stdout);
                // The slot does not return, so the job stays at this step with its file on disk.
                // The loop is there because pause comes back after a handled signal.
                for (;;)
                    ::pause();
            }
        }
    });
    DialogDriver driver;
    answerSaveDialog(driver, target.filePath());
    fmMain->job->run(jobs::copyBTZ());
    return 1; // the job ended without its file ever showing
}

// Starts runJobChild onto target and returns the name of its temporary file once the job is in
// its middle; empty when it never got there.
QString startChildJob(QProcess &child, const QString &source, const QString &target, const QString &lock)
{
    // Setting VELT_JOB_TARGET is what makes main take the child branch. FIREBIRD_LOCK gives the
    // children the lock folder passed in by the test, apart from the one this process uses.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELT_JOB_SOURCE"), source);
    env.insert(QStringLiteral("VELT_JOB_TARGET"), target);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), lock);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QByteArray out;
    // The name may arrive in pieces, so reading goes on to the newline. The loop also ends when
    // the child exits or stays silent for 60 seconds, and the result is then empty unless
    // something was printed before.
    while (!out.contains('\n') && child.waitForReadyRead(60000))
        out += child.readAllStandardOutput();
    return QFile::decodeName(out.trimmed());
}

} // namespace

// A test may point a connection at another base, because init builds a new data module and sets
// all three strings again before the next function or row. The shared sources are released with
// the class, after the last cleanup has deleted the data module that used them.
class TestAdminJobs : public QObject {
    Q_OBJECT

private:
    AdminFixture m_fx;
    std::unique_ptr<TempBase> m_btz, m_pers, m_prot;
    // Lives for the whole run, so the rows of columnRules can share one copy per kind.
    QTemporaryDir m_out;

    QAction *action(const QString &name) { return fmMain->findChild<QAction *>(name); }

    // Only sets the strings, it does not connect. It is needed after each create, because a new
    // data module does not know the test bases.
    void pointAtSources()
    {
        dm->DB_BTZ->setConnectionString(m_btz->path());
        dm->DB_Person->setConnectionString(m_pers->path());
        dm->DB_Prot->setConnectionString(m_prot->path());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.setUp());
        m_btz = sourceBase(DbKind::BTZ);
        m_pers = sourceBase(DbKind::Person);
        m_prot = sourceBase(DbKind::Prot);
    }
    void init()
    {
        m_fx.create();
        pointAtSources();
    }
    void cleanup() { m_fx.destroy(); }

    // A file dialog reads its folder as it is built: the start builds none, whatever folder the
    // last one visited; the first job that asks for a file builds its own.
    void startBuildsNoFileDialog()
    {
        QVERIFY(fmMain->findChildren<QFileDialog *>().isEmpty());
        DialogDriver driver;
        answerSaveDialog(driver, m_out.filePath(QStringLiteral("first.fdb")));
        QVERIFY(fmMain->job->run(jobs::copyBTZ()));
        // The dialog is still a child of the main window after the job has ended, so it is kept
        // and not deleted with its answer.
        QCOMPARE(fmMain->findChildren<QFileDialog *>().size(), 1);
    }

    void jobs_data()
    {
        QTest::addColumn<QString>("item");
        // The numbers are cast to DbKind: 1 test-task, 2 staff, 3 protocol base. The next column
        // is true for a copy with its rows and false for an empty base.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        // Compared letter for letter with the box, so a change of the program's wording has to be
        // made here too.
        const QString created = QStringLiteral("База данных успешно создана.\nСфрмирован файл\n");
        QTest::newRow("copy of the test-task base")
            << "nnCopyDBBTZ" << 1 << true << "Экспорт БД завершен. Сформирован файл\n"
            << "Выгрузка";
        QTest::newRow("copy of the staff base") << "nnCopyDBPers" << 2 << true << created << "Внимание";
        QTest::newRow("copy of the protocol base") << "nnCopyDBProt" << 3 << true << created << "Внимание";
        QTest::newRow("empty test-task base") << "nnNewDBBTZ" << 1 << false << created << "Внимание";
        QTest::newRow("empty staff base") << "nnNewDBPers" << 2 << false << created << "Внимание";
        QTest::newRow("empty protocol base") << "nnNewDBProt" << 3 << false << created << "Внимание";
    }

    void jobs()
    {
        QFETCH(QString, item);
        QFETCH(int, kind);
        QFETCH(bool, whole);
        QFETCH(QString, text);
        QFETCH(QString, caption);

        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("new.fdb"));
        // The result lists the boxes after the save dialog, so one entry means the success box
        // alone.
        const auto seen = runJobCommand(item, target);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().caption, caption);
        QCOMPARE(seen.first().text, text + target);
        QCOMPARE(int(seen.first().icon), int(QMessageBox::Information));
        // Hidden files are listed too, so this also shows that the job's temporary file is gone.
        QCOMPARE(filesIn(dir.path()), QStringList{"new.fdb"});
        QVERIFY(!fmViewMessage);
        // Written without them, the base is handed over with forced writes on.
        QCOMPARE(rowsOf(target, "select mon$forced_writes from mon$database"), QStringList{"1"});

        const TempBase &source = kind == 1 ? *m_btz : kind == 2 ? *m_pers : *m_prot;
        const QStringList &tables = kind == 1 ? BtzTables : kind == 2 ? PersTables : ProtTables;
        for (const QString &t : tables) {
            // Sys is filled even in an empty base, so its count comes from the source either way.
            // Task, for example, has three rows in BtzRows: a copy must hold 3 and a new base 0.
            const qint64 expected = whole || t == QLatin1String("Sys") ? countOf(source.path(), t) : 0;
            // Two zeros would compare equal even if nothing had been copied.
            QVERIFY(expected > 0 || !whole);
            QCOMPARE(countOf(target, t), expected);
        }
        // Equal counts are not enough for Sys, its contents must match. For the test-task base
        // that includes the extra row 'Другое' from BtzRows.
        QCOMPARE(rowsOf(target, "select Param, Content from Sys order by Param"),
                 rowsOf(source.path(), "select Param, Content from Sys order by Param"));
        // The indexes switched off for the load are built again: every one active, as in the source.
        const char *indexes = "select trim(rdb$index_name) || ' ' || coalesce(rdb$index_inactive, 0) from rdb$indices"
                              " where coalesce(rdb$system_flag, 0) = 0 order by 1";
        QCOMPARE(rowsOf(target, indexes), rowsOf(source.path(), indexes));
        if (kind == 1) {
            // A copy carries on with the source's numbers, a new base starts at 0.
            for (const QString &g : BtzGenerators)
                QCOMPARE(generatorOf(target, g), whole ? generatorOf(source.path(), g) : QStringLiteral("0"));
            if (whole) {
                // Checked against fixed numbers as well, since the comparison above would also
                // hold if both sides were wrong in the same way. 5000000000 lies beyond the 32-bit
                // range, whose unsigned end is 4294967295, so a value cut to 32 bits on the way
                // would show.
                QCOMPARE(generatorOf(target, "GN_TEMACODE"), QStringLiteral("57"));
                QCOMPARE(generatorOf(target, "GN_TESTCODE"), QStringLiteral("4"));
                QCOMPARE(generatorOf(target, "GN_SYSQUESTCODE"), QStringLiteral("5000000000"));
            } else {
                QCOMPARE(rowsOf(target, "select Content from Sys where Param = 'CurLevel'"), QStringList{"3"});
            }
        }

        // The new file is a base of its kind for the program itself.
        fb::Database *db = fmMain->databaseOf(DbKind(kind));
        db->setConnectionString(target);
        // Created just before connecting, so it counts only what ConnectDB shows; a wrong kind or
        // version would bring up a box.
        DialogDriver quiet;
        QVERIFY(fmMain->ConnectDB(DbKind(kind)));
        QCOMPARE(quiet.count(), 0);
        db->disconnect();
    }

    void columnRules_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("rows");
        // A code of 0 means no reference. Task 1 has zeros throughout and ends with three NULLs.
        // Task 2 has program 0 at level 2: the level becomes NULL together with the code, while
        // its test code 1 stays. Task 3 keeps program 7 at level 2.
        QTest::newRow("Task: zeros, program 0 at level 2, program 7/2")
            << 1 << "select TaskCode, TestCode, ProgCode, ProgLevel from Task order by TaskCode"
            << QStringList{"1|NULL|NULL|NULL", "2|1|NULL|NULL", "3|1|7|2"};
        QTest::newRow("QCardSet keeps a NULL program")
            << 1 << "select QCardSetCode, ProgCode, ProgLevel from QCardSet order by 1"
            << QStringList{"1|NULL|NULL", "2|7|2"};
        QTest::newRow("NULL Answer.Correct becomes 0")
            << 1 << "select AnsCode, Correct from Answer order by 1" << QStringList{"1|0", "2|1"};
        // In SQL a NULL joined to text gives NULL, so the brackets tell an empty string, shown as
        // [], from a value that is still NULL.
        QTest::newRow("NULL QuestText becomes empty")
            << 1 << "select SysQuestCode, '[' || QuestText || ']' from Quest order by 1"
            << QStringList{"1|[]", "2|[Вопрос]"};
        // The bytes include 00, 0D 0A and 1A, which a transfer as text could cut short or change.
        // Question 2 has picture bytes in the source but an empty PictFile, so its copy must have
        // none.
        QTest::newRow("picture byte for byte; none without PictFile")
            << 1 << "select SysQuestCode, PictBody from Quest order by 1"
            << QStringList{"1|0x00ff0d0a1a0a7f80", "2|NULL"};
        QTest::newRow("NULL TestEnd becomes 30.12.1899 00:00")
            << 3 << "select ProtCode, cast(TestEnd as varchar(30)), cast(TestInterval as varchar(20)) from Protocol"
            << QStringList{"1|1899-12-30 00:00:00.0000|00:10:00.0000"};
        QTest::newRow("protocol picture")
            << 3 << "select SysQuestCode, PictBody from ProtQuest" << QStringList{"1|0x89504e47"};
    }

    void columnRules()
    {
        QFETCH(int, kind);
        QFETCH(QString, sql);
        QFETCH(QStringList, rows);
        const QString target = m_out.filePath(QStringLiteral("copy%1.fdb").arg(kind));
        // The first row of a kind makes the copy and the later ones read it, so a row also works
        // when it is run alone.
        if (!QFileInfo::exists(target))
            QCOMPARE(runJobCommand(kind == 1 ? "nnCopyDBBTZ" : "nnCopyDBProt", target).size(), 1);
        QCOMPARE(rowsOf(target, sql), rows);
    }

    // The protocol copy's steps in order; the window is gone before the final box, and what the
    // user does meanwhile changes nothing.
    void progressAndInput()
    {
        QStringList steps;
        bool poked = false;
        int visible = 0;
        connect(fmMain->job, &DatabaseJob::progressStep, this, [&](const QString &text, int position) {
            // Counts the steps at which the window is visible and already shows the announced text
            // and value. This holds only if the window is updated before the signal goes out.
            if (fmViewMessage && fmViewMessage->isVisible() && fmViewMessage->lbMess->text() == text
                && fmViewMessage->pb->value() == position)
                ++visible;
            steps << text + QStringLiteral(" ") + QString::number(position);
            // The user's input is imitated once, at the first step, while three quarters of the
            // steps are still to come.
            if (poked)
                return;
            poked = true;
            // Taken as ordinary input, these would close the main window, open its menu, close the
            // progress window, start a second job and show the about box. The job has to swallow
            // them all: further dialogs would raise the driver's count, and a closed main window
            // would fail the isVisible check.
            fmMain->close();
            QTest::keyClick(fmMain, Qt::Key_F10);
            QTest::keyClick(fmViewMessage, Qt::Key_Escape);
            fmViewMessage->close();
            action("nnNewDBPers")->trigger();
            action("nAbout")->trigger();
        });
        // The main window has to be on screen before the job, otherwise its visibility at the end
        // would say nothing about the ignored close.
        fmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fmMain));
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("prot.fdb"));
        DialogDriver driver;
        answerSaveDialog(driver, target);
        bool windowGone = false;
        // The handlers are used in the order they were added: the first answers the save dialog,
        // this one meets the final box and looks at fmViewMessage while that box is up.
        driver.handleNext([&](QWidget *w) {
            windowGone = !fmViewMessage;
            w->close();
        });
        action("nnCopyDBProt")->trigger();
        QCOMPARE(steps, QStringList({"Создание новой БД 0", "Перенос сведений о протоколах 20",
                                     "Перенос сведений о вопросах 40", "Перенос сведений об ответах 70"}));
        // One for each of the four steps listed above.
        QCOMPARE(visible, 4);
        QVERIFY(windowGone);
        QCOMPARE(driver.count(), 2); // the save dialog and the success box, nothing of the pokes
        QCOMPARE(driver.last().caption, QStringLiteral("Внимание"));
        QVERIFY(fmMain->isVisible());
        QCOMPARE(countOf(target, "ProtAns"), 1);
        QCOMPARE(filesIn(dir.path()), QStringList{"prot.fdb"});
    }

    void failures_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("source");    // "": the shared sources; "trigger", "createdb": one of its own
        QTest::addColumn<QString>("target");    // "new", "existing", "readonly", "source", "cancel"
        QTest::addColumn<int>("overwrite");     // answer to the overwrite question, 0: none asked
        QTest::addColumn<QStringList>("boxes"); // caption|text of the boxes after the dialog
        const QString created = QStringLiteral("Ошибка|Ошибка создания БД");
        const QString exported = QStringLiteral("Ошибка|Ошибка экспорта БД");
        const int yes = QMessageBox::Yes;
        const int no = QMessageBox::No;
        // The user agrees to overwrite and the job fails afterwards. The older file must keep its
        // bytes, so the job may not touch it before the new base is complete. The entry
        // "|overwrite" is a box without caption whose text failures shortens to that word.
        QTest::newRow("staff row refused by a stored trigger")
            << "nnCopyDBPers"
            << "trigger"
            << "existing" << yes << QStringList{"|overwrite", created};
        QTest::newRow("test-task row refused by a stored trigger") << "nnCopyDBBTZ"
                                                                   << "trigger"
                                                                   << "new" << 0 << QStringList{exported};
        // A CREATE DATABASE inside the stored script has to fail the job and leave no file in the
        // target folder.
        QTest::newRow("stored script creates a database") << "nnNewDBProt"
                                                          << "createdb"
                                                          << "new" << 0 << QStringList{created};
        QTest::newRow("save dialog cancelled") << "nnCopyDBPers"
                                               << ""
                                               << "cancel" << 0 << QStringList{};
        QTest::newRow("no to the overwrite question") << "nnCopyDBProt"
                                                      << ""
                                                      << "existing" << no << QStringList{"|overwrite"};
        QTest::newRow("read-only folder") << "nnNewDBPers"
                                          << ""
                                          << "readonly" << 0 << QStringList{created};
        // The path is not known yet when the rows are made; failures puts it in place of %1.
        QTest::newRow("the source's own file")
            << "nnCopyDBBTZ"
            << ""
            << "source" << 0
            << QStringList{"Внимание|Файл %1 является подключенной базой данных.\nВыберите другой файл."};
    }

    void failures()
    {
        QFETCH(QString, item);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(int, overwrite);
        QFETCH(QStringList, boxes);

        std::unique_ptr<TempBase> own;
        if (source == QLatin1String("trigger")) {
            const bool btz = item == QLatin1String("nnCopyDBBTZ");
            own = sourceBase(btz ? DbKind::BTZ : DbKind::Person,
                             btz ? refusingTrigger("Tema", "TemaName") : refusingTrigger("Person", "FIO"));
            // PersRows already has a row the trigger refuses, BtzRows has none, so one is added.
            // The insert succeeds because the trigger exists only in the stored script.
            if (btz) {
                auto c = own->connect();
                runScript(c->db, c->tr, "INSERT INTO Tema (TemaCode, TemaLevel, TemaName) VALUES (2, 1, 'Отказ');");
            }
        } else if (source == QLatin1String("createdb")) {
            own = sourceBase(DbKind::Prot, "\nCREATE DATABASE '/tmp/elsewhere.fdb';\n");
        }
        // Rows without a source of their own stay with the shared ones set by init.
        if (own)
            fmMain->databaseOf(own->kind())->setConnectionString(own->path());

        QTemporaryDir dir;
        QString file = dir.filePath(QStringLiteral("target.fdb"));
        const QByteArray old("an older file");
        if (target == QLatin1String("existing")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        } else if (target == QLatin1String("cancel")) {
            // An empty name stands for a cancelled save dialog.
            file.clear();
        } else if (target == QLatin1String("source")) {
            file = m_btz->path();
        }
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (target == QLatin1String("readonly")) {
            readOnly = std::make_unique<ReadOnlyFolder>(dir.path());
            if (!readOnly->ok())
                QSKIP("no way to make a folder read-only here");
        }

        QList<QMessageBox::StandardButton> answers;
        // No is a nonzero button value as well, so 0 is free to mean that no question is expected.
        if (overwrite)
            answers << QMessageBox::StandardButton(overwrite);
        const auto seen = runJobCommand(item, file, answers);
        QStringList shown;
        for (const auto &d : seen) {
            QString text = d.text;
            // The question holds a temporary path that differs on each run, so it is replaced by
            // the fixed word of the data rows. Only an exact match is replaced; any other wording
            // reaches the comparison and fails it.
            if (text == QStringLiteral("Файл ") + file + QStringLiteral(" уже существует.\nПереписать?"))
                text = QStringLiteral("overwrite");
            shown << d.caption + QLatin1Char('|') + text;
        }
        for (QString &b : boxes)
            b.replace(QStringLiteral("%1"), file);
        QCOMPARE(shown, boxes);
        if (!seen.isEmpty() && seen.last().caption == QLatin1String("Ошибка"))
            QCOMPARE(int(seen.last().icon), int(QMessageBox::Critical));
        // Released before the folder is listed and before dir goes out of scope and has to delete
        // it.
        readOnly.reset();

        // Nothing new beside the target, and an existing one as it was.
        if (target == QLatin1String("existing")) {
            QCOMPARE(filesIn(dir.path()), QStringList{"target.fdb"});
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), old);
        } else {
            // This also covers the cancelled dialog and the source's own file, for which nothing
            // was to be written here in the first place.
            QCOMPARE(filesIn(dir.path()), QStringList());
        }
        // The program must be ready for the next job however this one ended: no progress window
        // left and no job marked as running.
        QVERIFY(!fmViewMessage);
        QVERIFY(!fmMain->job->isRunning());
        if (own)
            fmMain->databaseOf(own->kind())->disconnect();
    }

    // A job killed in its middle leaves its temporary file; the next job into that folder
    // removes it, and the file of a job still running stays.
    void killedJobFile()
    {
        QTemporaryDir dir, lock;
        // The children's own sources: a base is open in one process at a time.
        auto source = sourceBase(DbKind::BTZ), second = sourceBase(DbKind::BTZ);
        const QString target = dir.filePath(QStringLiteral("copy.fdb"));
        // The running one first: a program's start removes the files of jobs killed before it.
        QProcess running;
        const QString alive = startChildJob(running, source->path(), target, lock.path());
        QVERIFY2(!alive.isEmpty(), running.readAllStandardError().constData());
        QProcess killed;
        const QString dead = startChildJob(killed, second->path(), target, lock.path());
        QVERIFY2(!dead.isEmpty(), killed.readAllStandardError().constData());
        // The process gets no chance to tidy up after itself. Waiting for its end matters, because
        // the next job must find the owner of the file gone.
        killed.kill();
        QVERIFY(killed.waitForFinished());
        QVERIFY(filesIn(dir.path()).contains(dead));

        // Names of the jobs' form: of this process, of a process of this id that started at
        // another time, and a file of another form.
        const QString pid = QString::number(QCoreApplication::applicationPid());
        // The first name carries this process's real tag, so its owner is alive and the file
        // stays. The second has the right process id but the start value 1, so its owner counts as
        // gone and the file is removed. The third has no owner part and is left alone.
        const QString ours = ".copy.fdb." + app::ownerTag() + "-0123abcd.new";
        const QString reused = ".copy.fdb." + pid + "-1-0123abcd.new";
        const QString other = QStringLiteral(".copy.fdb.new");
        for (const QString &name : {ours, reused, other}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }

        // This job makes another base under another name, so the clean-up has to cover the whole
        // folder and not just leftovers of its own target.
        const auto seen = runJobCommand("nnNewDBBTZ", dir.filePath(QStringLiteral("new.fdb")));
        // Stopped only after the job has decided which files to keep; killed earlier, its file
        // would count as a leftover too.
        running.kill();
        running.waitForFinished();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().caption, QStringLiteral("Внимание"));
        // The names of the killed child and of the reused process id are missing here on purpose.
        // The list is sorted to match the order of filesIn.
        QStringList expected = {alive, ours, other, QStringLiteral("new.fdb")};
        expected.sort();
        QCOMPARE(filesIn(dir.path()), expected);
    }

    // The program's next start removes a killed job's file wherever the job wrote, with no job
    // run; a job still running keeps its file, and a note naming a file of another owner
    // removes nothing.
    void killedJobFileAtNextStart()
    {
        QTemporaryDir killedDir, runningDir, lock;
        auto source = sourceBase(DbKind::BTZ), second = sourceBase(DbKind::BTZ);
        QProcess running;
        const QString alive = startChildJob(running, source->path(), runningDir.filePath("copy.fdb"), lock.path());
        QVERIFY2(!alive.isEmpty(), running.readAllStandardError().constData());
        QProcess killed;
        const QString dead = startChildJob(killed, second->path(), killedDir.filePath("copy.fdb"), lock.path());
        QVERIFY2(!dead.isEmpty(), killed.readAllStandardError().constData());
        killed.kill();
        QVERIFY(killed.waitForFinished());

        // A note is named as its file's owner part: ".copy.fdb.<pid>-<start>-<random>.new".
        const QString notes = JobRecord::folder();
        // Takes the last part but one between the dots: ".copy.fdb.123-45-0123abcd.new" gives
        // "123-45-0123abcd", and the note is "123-45-0123abcd.job".
        auto noteOf = [](const QString &temp) { return temp.section(QLatin1Char('.'), -2, -2) + ".job"; };
        QVERIFY(filesIn(notes).contains(noteOf(dead)));
        QVERIFY(filesIn(notes).contains(noteOf(alive)));
        const QString pid = QString::number(QCoreApplication::applicationPid());
        const QString foreign = killedDir.filePath(".copy.fdb." + pid + "-2-0123abcd.new");
        QFile f(foreign);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The note's name says start 1, the file it points to says start 2. Owner and file do not
        // belong together, so the start must drop the note and leave the file.
        QFile forged(notes + "/" + pid + "-1-0123abcd.job");
        QVERIFY(forged.open(QIODevice::WriteOnly));
        forged.write(QFile::encodeName(foreign));
        forged.close();
        // The file must still be there now, or its absence after the restart would prove nothing.
        QVERIFY(filesIn(killedDir.path()).contains(dead));

        // Deleting the data module and main window and building them again plays the part of the
        // program's next start.
        m_fx.destroy();
        m_fx.create();
        // Listed while the running child is still alive, so its note must be among them.
        const QStringList left = filesIn(notes);
        running.kill();
        running.waitForFinished();
        QCOMPARE(filesIn(killedDir.path()), QStringList{QFileInfo(foreign).fileName()});
        QCOMPARE(filesIn(runningDir.path()), QStringList{alive});
        QVERIFY(!left.contains(noteOf(dead)));
        QVERIFY(!left.contains(QFileInfo(forged).fileName()));
        QVERIFY(left.contains(noteOf(alive)));
        pointAtSources();
    }

    // A source whose script still makes the count table of an earlier schema: the copy and the
    // new base leave the table and its triggers out, and the copy's rows are the source's.
    void legacyCountTableLeftOut_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("whole");
        QTest::newRow("copy") << "nnCopyDBBTZ" << true;
        QTest::newRow("new base") << "nnNewDBBTZ" << false;
    }
    void legacyCountTableLeftOut()
    {
        QFETCH(QString, item);
        QFETCH(bool, whole);
        // The count table is added to the stored script only, so it could reach the new file just
        // by way of that script.
        const auto legacy = sourceBase(DbKind::BTZ, QString::fromUtf8(LegacyCountScript));
        dm->DB_BTZ->setConnectionString(legacy->path());
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("new.fdb"));
        const auto seen = runJobCommand(item, target);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(int(seen.first().icon), int(QMessageBox::Information));
        dm->DB_BTZ->disconnect();
        // Firebird stores unquoted names in upper case, so the names are searched that way. The
        // union needs its "all": a plain union would merge two equal zeros into one row, and the
        // expected list has two.
        const QString objects = "select count(*) from rdb$relations where rdb$relation_name = 'QUESTPROGCNT'"
                                " union all select count(*) from rdb$triggers where rdb$trigger_name"
                                " in ('QUESTPROG_CNT', 'QUEST_QUESTPROGCNT')";
        QCOMPARE(rowsOf(target, objects), (QStringList{"0", "0"}));
        for (const QString &t : BtzTables)
            QCOMPARE(countOf(target, t), whole || t == QLatin1String("Sys") ? countOf(legacy->path(), t) : 0);
        pointAtSources();
    }
};

// Written out in place of QTEST_MAIN because of the child branch, which must run its job and leave
// before any test starts. The application object comes first, as the child creates windows too.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("VELT_JOB_TARGET"))
        return runJobChild();
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestAdminJobs tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_admin_jobs.moc"
