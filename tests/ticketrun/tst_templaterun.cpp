// The template chooser of the testing program on real bases: its grids, what "Выбрать" loads into
// the choice state and the composer, the start the composer then allows, the kept layout.
#include "GridText.h"
#include "TestChoiceBuilder.h"
#include "TestingFixture.h"

#include "app/UserSettings.h"
#include "testing/composer/Lessons.h"
#include "testing/tickets/TaskList.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

using namespace testingtest;
using testsupport::DialogDriver;
using testsupport::TestChoiceBuilder;

namespace {

// Program 1: theme 1 with documents 1 (6 questions), 2 (6) and 3 (4); theme 2 with documents 4
// (4) and 6 (2). Program 2 has no question, program 3 no
// template. Regulation 1 records a next date with ShowNextDate 2 and flags of 2.
// Templates: 1 as the composer would store it plus rows to drop, clamp and ignore; 2 under a
// regulation that is gone; 3 of the program without themes; 4 a group asking for more than it
// holds.
QString seed()
{
    QString s = QStringLiteral(R"(
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (1, 1, 1, 'Программа 1');
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (2, 1, 2, 'Без тем');
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (3, 1, 3, 'Без шаблонов');
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 1, 'Тема 1');
insert into Tema (TemaCode, TemaLevel, TemaName) values (2, 1, 'Тема 2');
insert into TestOpt (TestCode, TestName, TestType, Correct, Wrong, Missed, Ex, Good, Satisf, TestTime, Examiner,
  KeepQuest, ShowAnsCnt, NextDate, ShowNextDate) values (1, 'Регламент', 3, 1.5, -0.5, -0.25, 0.9, 0.8, 0.6, 30,
  'Комиссия', 2, 0, 2.5, 2);
insert into TestOpt (TestCode, TestName, TestType, NextDate, ShowNextDate) values (2, 'Без даты', 1, 3, 0);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (1, 'Шаблон', 1, 1, 1);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (2, 'Без регламента', 1, 1, 99);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (3, 'Пустой', 2, 1, 2);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (4, 'Большая группа', 1, 1, 2);
insert into TaskList values (1, 1, 1, 1, 1, 5, 3);
insert into TaskList values (1, 1, 1, 2, 1, 5, 3);
insert into TaskList values (1, 1, 1, 3, 1, 4, 0);
insert into TaskList values (1, 2, 1, 4, 1, 9, 0);
insert into TaskList values (1, 2, 1, 6, 1, -3, 0);
insert into TaskList values (1, 2, 1, 5, 1, 2, 0);
insert into TaskList values (1, 2, 1, 7, 1, 2, 0);
insert into TaskList values (2, 1, 1, 3, 1, 2, 0);
insert into TaskList values (4, 1, 1, 1, 1, 20, 1);
insert into TaskList values (4, 1, 1, 2, 1, 20, 1);
)");
    const int docs[][3] = {{1, 1, 6}, {1, 2, 6}, {1, 3, 4}, {2, 4, 4}, {2, 6, 2}};
    int code = 0;
    for (const auto &d : docs) {
        s += QStringLiteral("insert into Doc (DocCode, DocLevel, DocName) values (%1, 1, 'Документ %1');\n").arg(d[1]);
        s += QStringLiteral("insert into TemaDoc values (%1, 1, %2, 1);\n").arg(d[0]).arg(d[1]);
        for (int k = 0; k < d[2]; ++k) {
            ++code;
            s +=
                QStringLiteral("insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel,"
                               " RazdCode, GlavaCode, ParaCode, QuestCode, QuestType) values (%1, 1, %2, 1, %3, 1,"
                               " 1, 1, 1, %1, 1);\n"
                               "insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel)"
                               " values (1, 1, %1, 1);\n")
                    .arg(code)
                    .arg(d[0])
                    .arg(d[1]);
        }
    }
    return s + QStringLiteral("commit;\n");
}

// "theme:count[doc:count:group,...]" of every theme of CurThemes, in their order.
QString themesText(const TestChoice &c)
{
    QStringList out;
    for (int i = 1; i < c.CurThemes.size(); ++i) {
        const TTema &t = c.CurThemes.at(i);
        QStringList docs;
        for (int j = 1; j < t.Docs.size(); ++j)
            docs << QStringLiteral("%1:%2:%3").arg(t.Docs[j].DocCode).arg(t.Docs[j].SelQuest).arg(t.Docs[j].Grp);
        out << QStringLiteral("%1:%2[%3]").arg(t.TemaCode).arg(t.SelQuest).arg(docs.join(QLatin1Char(',')));
    }
    return out.join(QLatin1Char(' '));
}

QString regulationText(const TestChoice &c)
{
    return QStringList{QString::number(c.CurTestCode),
                       QString::number(c.CurTestType),
                       c.CurTestName,
                       c.CurExaminer,
                       QString::number(c.CurCorrect),
                       QString::number(c.CurWrong),
                       QString::number(c.CurMissed),
                       QString::number(c.CurMissed2),
                       QString::number(c.CurEx),
                       QString::number(c.CurGood),
                       QString::number(c.CurSatisf),
                       QString::number(c.CurTestTime),
                       QString::number(c.CurNextDateYears),
                       QString::number(c.CurShowNextDate),
                       QString::number(c.CurKeepQuest),
                       QString::number(c.CurShowAnsCnt)}
        .join(QLatin1Char('|'));
}

} // namespace

class TestTemplateRun : public QObject {
    Q_OBJECT

private:
    TestingFixture m_fx;
    TestChoice m_choice; // the chooser's, which it hands to the composer

    // The chooser as the menu command creates it, shown without the modal loop, on a template.
    TfmTaskList *open(int taskCode = 1)
    {
        fmTaskList = new TfmTaskList(*dm, m_choice, fmMain);
        fmTaskList->show();
        if (!QTest::qWaitForWindowActive(fmTaskList))
            return nullptr;
        int prog = taskCode == 3 ? 2 : taskCode == 0 ? 3 : 1;
        fmTaskList->dstProg->locate(QStringLiteral("PROGCODE"), prog);
        if (taskCode > 0)
            fmTaskList->dstTask->locate(QStringLiteral("TASKCODE"), taskCode);
        return fmTaskList;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.setUp());
        m_fx.run(DbKind::BTZ, seed());
    }
    void init()
    {
        m_fx.start();
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        // A person from an earlier test, whom loading a template forgets.
        m_choice = TestChoiceBuilder().person(5);
    }
    void cleanup()
    {
        delete fmTaskList.data();
        m_fx.stop();
    }

    void grids();
    void loading_data();
    void loading();
    void composerShowsTheTemplate();
    void start_data();
    void start();
    void exitClosesBoth();
    void layoutKept();
};

// Programs with their template counts above, the templates of the current program below, both
// with their footers; "Выбрать" only where there is a template.
void TestTemplateRun::grids()
{
    TfmTaskList *f = open();
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), QStringLiteral("Шаблоны тестов"));
    f->ehProgList->updateFooters();
    f->ehTaskList->updateFooters();
    QCOMPARE(columnsAndFooters(f->ehProgList), QStringLiteral("Код=3|Ур.=|Программа=|Шаблонов="));
    QCOMPARE(columnsAndFooters(f->ehTaskList), QStringLiteral("Код=3|Шаблон теста="));
    QCOMPARE(testsupport::datasetRows(*f->dstProg, {QStringLiteral("PROGCODE"), QStringLiteral("QCNT")}),
             QStringList({"1|3", "2|1", "3|0"}));
    QVERIFY(f->bSelect->isEnabled());
    f->dstProg->locate(QStringLiteral("PROGCODE"), 3);
    QVERIFY(!f->bSelect->isEnabled());
}

void TestTemplateRun::loading_data()
{
    QTest::addColumn<int>("task");
    QTest::addColumn<QString>("regulation");
    QTest::addColumn<QString>("themes");
    QTest::addColumn<bool>("nextDateShown");
    // Any flag value but 0 is true here; the group of 3 counts once; 9 of 4 is held to 4, -3 to 0;
    // rows for documents 5 and 7, not in the program, are ignored.
    QTest::newRow("a stored template") << 1 << "1|3|Регламент|Комиссия|1.5|-0.5|-0.25|-0.25|0.9|0.8|0.6|30|2.5|1|1|0"
                                       << "1:9[3:4:0,1:5:3,2:5:3] 2:4[4:4:0,6:0:0]" << true;
    QTest::newRow("its regulation is gone") << 2 << "0|0|||0|0|0|0|0|0|0|0|0|0|0|0"
                                            << "1:2[1:0:0,2:0:0,3:2:0] 2:0[4:0:0,6:0:0]" << false;
    QTest::newRow("a program without themes") << 3 << "2|1|Без даты||0|0|0|0|0|0|0|0|3|0|0|0"
                                              << "" << false;
    QTest::newRow("a group asking for more than it holds") << 4 << "2|1|Без даты||0|0|0|0|0|0|0|0|3|0|0|0"
                                                           << "1:12[3:0:0,1:12:1,2:12:1] 2:0[4:0:0,6:0:0]" << false;
}

// What "Выбрать" puts into the choice state and the composer before it is shown.
void TestTemplateRun::loading()
{
    QFETCH(int, task);
    QFETCH(QString, regulation);
    QFETCH(QString, themes);
    QFETCH(bool, nextDateShown);
    TfmTaskList *f = open(task);
    QVERIFY(f);
    QVERIFY(f->loadTemplate());
    QCOMPARE(regulationText(m_choice), regulation);
    QCOMPARE(themesText(m_choice), themes);
    QCOMPARE(m_choice.CurPersCode, 0);
    QCOMPARE(m_choice.CurProgCode, task == 3 ? 2 : 1);
    QCOMPARE(m_choice.CurProgName, task == 3 ? QStringLiteral("Без тем") : QStringLiteral("Программа 1"));
    QVERIFY(fmLessons);
    QCOMPARE(fmLessons->parent(), static_cast<QObject *>(f));
    QCOMPARE(fmLessons->windowTitle(), QStringLiteral("Формирование теста на основе шаблона"));
    QVERIFY(fmLessons->bProg->isHidden());
    QCOMPARE(!fmLessons->dtNextDate->isHidden(), nextDateShown);
    QCOMPARE(!fmLessons->stNextDate->isHidden(), nextDateShown);
}

// The composer on the stored template: the group as one row, the totals, and the group renumbered
// once the theme is left.
void TestTemplateRun::composerShowsTheTemplate()
{
    TfmTaskList *f = open(1);
    QVERIFY(f);
    QVERIFY(f->loadTemplate());
    fmLessons->show();
    QVERIFY(QTest::qWaitForWindowActive(fmLessons));
    const QStringList fields{QStringLiteral("CODE"), QStringLiteral("SELQUEST"), QStringLiteral("GROUP")};
    QCOMPARE(testsupport::datasetRows(*fmLessons->MTDoc, fields), QStringList({"3|4|0", "|5|3"}));
    QCOMPARE(fmLessons->lbQuestTemSel->text(), QStringLiteral("9"));
    QCOMPARE(fmLessons->lbQuestSel->text(), QStringLiteral("13"));
    QCOMPARE(fmLessons->lbQuestCnt->text(), QStringLiteral("22"));
    QCOMPARE(fmLessons->lbProg->text(), QStringLiteral("Программа 1"));
    QCOMPARE(fmLessons->lbTitle->text(), QStringLiteral("Регламент"));
    QTest::mouseClick(nav(fmLessons->ehTemaList, "navNext"), Qt::LeftButton);
    QTest::mouseClick(nav(fmLessons->ehTemaList, "navPrior"), Qt::LeftButton);
    QCOMPARE(testsupport::datasetRows(*fmLessons->MTDoc, fields), QStringList({"3|4|0", "|5|1"}));
    QCOMPARE(fmLessons->lbQuestTemSel->text(), QStringLiteral("9"));
}

void TestTemplateRun::start_data()
{
    QTest::addColumn<int>("task");
    QTest::addColumn<QString>("message");
    QTest::newRow("its regulation is gone") << 2 << "Внимание|Выберите РЕГЛАМЕНТ ТЕСТИРОВАНИЯ";
    QTest::newRow("a program without themes") << 3 << "Внимание|Выберите ТЕМЫ";
    QTest::newRow("a stored template") << 1 << "Внимание!|Вы готовы начать тестирование?";
}

// The composer's start on a loaded template, with a person chosen there.
void TestTemplateRun::start()
{
    QFETCH(int, task);
    QFETCH(QString, message);
    TfmTaskList *f = open(task);
    QVERIFY(f);
    QVERIFY(f->loadTemplate());
    fmLessons->show();
    QVERIFY(QTest::qWaitForWindowActive(fmLessons));
    m_choice.CurPersCode = 1;
    DialogDriver driver;
    driver.pressNext(QMessageBox::No);
    fmLessons->bTest->click();
    QCOMPARE(driver.count(), 1);
    QCOMPARE(driver.last().caption + QLatin1Char('|') + driver.last().text, message);
}

// "Выход" in the composer shown by "Выбрать" closes the chooser too.
void TestTemplateRun::exitClosesBoth()
{
    QPointer<TfmTaskList> f = open(1);
    QVERIFY(f);
    DialogDriver driver;
    QString title;
    bool progHidden = false;
    driver.handleNext([&](QWidget *w) {
        title = w->windowTitle();
        progHidden = fmLessons->bProg->isHidden();
        fmLessons->bExit->click();
    });
    f->bSelect->click();
    QCOMPARE(driver.count(), 1);
    QCOMPARE(title, QStringLiteral("Формирование теста на основе шаблона"));
    QVERIFY(progHidden);
    flushDeletes();
    QVERIFY(!f);
    QVERIFY(!fmLessons);
}

// Both grids' layouts and the height of the program list survive a reopen.
void TestTemplateRun::layoutKept()
{
    TfmTaskList *f = open();
    QVERIFY(f);
    f->Splitter1->setSizes({150, f->Splitter1->height() - 150});
    const int height = f->ehProgList->height();
    f->close();
    flushDeletes();
    const QString entry = app::UserSettings::readFormEntry(m_fx.settingsFile(), QStringLiteral("TfmTaskList")).toJson();
    for (const char *key : {"\"ehTaskList\":{", "\"ehProgList\":{", "\"SplitterPosition1\":"})
        QVERIFY2(entry.contains(QLatin1String(key)), qPrintable(entry));
    f = open();
    QVERIFY(f);
    QCOMPARE(f->ehProgList->height(), height);
}

QTEST_MAIN(TestTemplateRun)
#include "tst_templaterun.moc"
