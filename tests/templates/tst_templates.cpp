// Test templates on a real base, driven through their widgets: the list and how it opens the
// composer, the composer's loading of a program and a template's stored rows, typing counts,
// grouping, the regulation chooser, the save's checks and a save the base refuses.
#include "ContentChoiceBuilder.h"
#include "ProgramLists.h"
#include "SetupFixture.h"

#include "app/UserSettings.h"
#include "content/Main.h"
#include "content/setup/TestTypeList.h"
#include "content/templates/TaskCard.h"
#include "content/templates/TaskList.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace setuptest;
using testsupport::ContentChoiceBuilder;
using testsupport::DialogDriver;

namespace {

// Program 1 holds the questions below, program 2 none. Theme 1 links documents 1 (3 questions),
// 2 (5) and 3 (2), and document 5, whose one question is not in program 1; theme 2 links
// documents 4 (4) and 6 (1). Template 1 stores document 1 and 2 as group 1 with 4, document 4
// with 2, and two stale rows: document 5 of theme 1 and document 1 of theme 2. Template 2 has
// neither regulation nor rows; template 3 belongs to program 2.
QString seed()
{
    QString s = QStringLiteral(R"(
delete from QuestProg; delete from Quest; delete from TemaDoc; delete from Doc; delete from Tema;
delete from Programm;
alter sequence GN_TASKCODE restart with 10;
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (1, 1, 1, 'Программа 1');
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (2, 1, 2, 'Пустая');
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 1, 'Тема 1');
insert into Tema (TemaCode, TemaLevel, TemaName) values (2, 1, 'Тема 2');
insert into TestOpt (TestCode, TestName, TestType) values (1, 'Первый', 1);
insert into TestOpt (TestCode, TestName, TestType) values (2, 'Второй', 1);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (1, 'Шаблон 1', 1, 1, 1);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (2, 'Шаблон 2', 1, 1, NULL);
insert into Task (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (3, 'Шаблон 3', 2, 1, 2);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 1, 1, 1, 1, 4, 1);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 1, 1, 2, 1, 4, 1);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 2, 1, 4, 1, 2, 0);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 1, 1, 5, 1, 2, 0);
insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (1, 2, 1, 1, 1, 3, 0);
)");
    struct Pair {
        int tema, doc, questions;
        bool inProgram;
    };
    const Pair pairs[] = {{1, 1, 3, true},  {1, 2, 5, true}, {1, 3, 2, true},
                          {1, 5, 1, false}, {2, 4, 4, true}, {2, 6, 1, true}};
    int code = 0;
    for (const Pair &p : pairs) {
        if (p.tema == 1 || p.doc == 4 || p.doc == 6)
            s += QStringLiteral("insert into Doc (DocCode, DocLevel, DocName) values (%1, 1, 'Документ %1');\n")
                     .arg(p.doc);
        s += QStringLiteral("insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (%1, 1, %2, 1);\n")
                 .arg(p.tema)
                 .arg(p.doc);
        for (int k = 0; k < p.questions; ++k) {
            ++code;
            s += QStringLiteral(
                     "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel,"
                     " RazdCode, GlavaCode, ParaCode, QuestCode, QuestType) values (%1, 1, %2, 1, %3, 1, 1, 1,"
                     " 1, %1, 1);\n")
                     .arg(code)
                     .arg(p.tema)
                     .arg(p.doc);
            if (p.inProgram)
                s += QStringLiteral("insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel)"
                                    " values (1, 1, %1, 1);\n")
                         .arg(code);
        }
    }
    return s + QStringLiteral("commit;\n");
}

const QString StoredSql = QStringLiteral(
    "select TemaCode, DocCode, QuestCnt, Grp from TaskList where TaskCode = %1 order by TemaCode, DocCode");

// "Code|Level|Name|Всего|Выбрано|Group" of every row of the document table.
QStringList docRows(TfmTaskCard *card)
{
    return rowsOf(card->MTDoc, {QStringLiteral("CODE"), QStringLiteral("LEVEL"), QStringLiteral("NAME"),
                                QStringLiteral("QUESTCNT"), QStringLiteral("SELQUEST"), QStringLiteral("GROUP")});
}

// The group of documents 1 and 2 with its count.
QString groupRow(int count)
{
    return QStringLiteral("||{1/1} Документ 1\n\n{2/1} Документ 2|8|%1|1").arg(count);
}

int rowOfNum(TfmTaskCard *card, int num)
{
    return card->MTDoc->findRow(QStringLiteral("NUM"), {num});
}

// Types a count into "Выбрано" of the row with that Num and presses Enter, as a user does.
void typeCount(TfmTaskCard *card, int num, const QString &text)
{
    QTableView *view = card->ehDoc->view();
    const QModelIndex idx =
        view->model()->index(rowOfNum(card, num), columnOf(card->ehDoc, QStringLiteral("SELQUEST")));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(idx).center());
    QTest::keyClick(view, text.at(0).toLatin1());
    auto *editor = card->ehDoc->findChild<QLineEdit *>(QStringLiteral("cellEditor"));
    if (!editor)
        return;
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!card->MTDoc->isEditing());
}

// Marks the row with that Num by its check box in the row indicator.
void markRow(TfmTaskCard *card, int num)
{
    QHeaderView *h = card->ehDoc->view()->verticalHeader();
    const int row = rowOfNum(card, num);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->width() / 2, h->sectionViewportPosition(row) + h->sectionSize(row) / 2));
}

void nextTema(TfmTaskCard *card, bool forward = true)
{
    QTest::mouseClick(nav(card->ehTemaList, forward ? "navNext" : "navPrior"), Qt::LeftButton);
}

QString temaCell(TfmTaskCard *card, int row)
{
    const int column = columnOf(card->ehTemaList, QStringLiteral("SCNT"));
    return card->ehTemaList->view()->model()->index(row, column).data().toString();
}

} // namespace

class TestTemplates : public QObject {
    Q_OBJECT

private:
    SetupFixture m_fx;
    ContentChoice m_choice; // the list's, which it hands to the composer

    void start()
    {
        m_choice = ContentChoice();
        m_fx.start(seed());
        QVERIFY(m_fx.connect());
    }

    // The list as the menu opens it, without the modal loop, on the template given.
    TfmTaskList *openList(int progCode, int taskCode)
    {
        return openProgramList(fmTaskList, m_choice, &TfmTaskList::dstTask, QStringLiteral("TASKCODE"), progCode,
                               taskCode);
    }

    // The composer as the list's ellipsis opens it, shown without the modal loop: the list's row
    // gives the template, its program and regulation.
    TfmTaskCard *openCard(int progCode, int taskCode, bool edit)
    {
        TfmTaskList *list = openList(progCode, taskCode);
        if (!list)
            return nullptr;
        Dataset *ds = list->dstTask;
        m_choice =
            ContentChoiceBuilder()
                .regulation(ds->value(QStringLiteral("TESTCODE")).toInt(), QString())
                .program(ds->value(QStringLiteral("PROGCODE")).toInt(), ds->value(QStringLiteral("PROGLEVEL")).toInt())
                .editMode(edit ? 1 : 0);
        fmTaskCard = list->makeCard();
        fmTaskCard->show();
        if (!QTest::qWaitForWindowActive(fmTaskCard))
            return nullptr;
        return fmTaskCard;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.setUp());
        // A save can be made to fail: the base refuses a template row with the count 1.
        m_fx.runBtz(QStringLiteral("set term ^;\n"
                                   "create trigger TaskList_Refuse for TaskList before insert as\n"
                                   "begin\n  if (new.QuestCnt = 1) then exception E_PROTECTED;\nend^\n"
                                   "set term ;^\ncommit;\n"));
    }
    void cleanup() { m_fx.stop(); }

    void listOpensComposer_data();
    void listOpensComposer();
    void composerLoadsTemplate();
    void programWithoutQuestions();
    void countEntry_data();
    void countEntry();
    void save_data();
    void save();
    void regulationChooser_data();
    void regulationChooser();
    void refusedSaveKeepsComposition();
};

void TestTemplates::listOpensComposer_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("changing");
    QTest::newRow("browsed row") << QString() << false;
    QTest::newRow("after Edit") << QStringLiteral("navEdit") << true;
    QTest::newRow("after Insert with a name") << QStringLiteral("navInsert") << true;
}

// A browsed template opens the composer for viewing; after Edit or Insert the row is stored
// first and the composer opens for changing. A new template takes the current program.
void TestTemplates::listOpensComposer()
{
    QFETCH(QString, step);
    QFETCH(bool, changing);
    start();
    TfmTaskList *list = openList(1, 2);
    QVERIFY(list);
    Dataset *ds = list->dstTask;
    if (!step.isEmpty())
        QTest::mouseClick(nav(list->ehTaskList, step.toLatin1().constData()), Qt::LeftButton);
    const bool inserting = step == QLatin1String("navInsert");
    if (inserting) {
        QCOMPARE(ds->value(QStringLiteral("TASKCODE")).toInt(), 11);
        ds->setValue(QStringLiteral("TASKNAME"), QStringLiteral("Новый"));
    }
    const int code = ds->value(QStringLiteral("TASKCODE")).toInt();

    DialogDriver driver;
    QString caption;
    QStringList storedFirst;
    bool saveShown = false, testType = false, readOnly = false, marks = false, typed = true, listEditing = true;
    int docRowsSeen = 0;
    driver.handleNext([&](QWidget *w) {
        auto *card = qobject_cast<TfmTaskCard *>(w);
        if (!card) {
            w->close();
            return;
        }
        caption = w->windowTitle();
        storedFirst = m_fx.btzRows(
            QStringLiteral("select TaskName, ProgCode, ProgLevel, coalesce(TestCode, 0) from Task where TaskCode = %1")
                .arg(code));
        listEditing = ds->isEditing();
        saveShown = !card->bSave->isHidden();
        testType = card->bTestType->isEnabled();
        readOnly = card->ehDoc->isReadOnly();
        marks = card->ehDoc->rowMarksEnabled();
        docRowsSeen = card->MTDoc->rowCount();
        QTableView *view = card->ehDoc->view();
        view->setCurrentIndex(view->model()->index(0, columnOf(card->ehDoc, QStringLiteral("SELQUEST"))));
        QTest::keyClick(view, '2');
        typed = card->MTDoc->isEditing();
        if (typed)
            card->MTDoc->cancel();
        QVERIFY(!card->bGruop->isEnabled() && !card->bUnGroup->isEnabled());
        card->bExit->click();
    });
    clickCellButton(list->ehTaskList, ds->currentRow(), QStringLiteral("TASKNAME"));

    QCOMPARE(driver.count(), 1);
    QCOMPARE(caption,
             changing ? QStringLiteral("Формирование шаблона теста") : QStringLiteral("Просмотр шаблона теста"));
    QCOMPARE(storedFirst, QStringList{(inserting ? QStringLiteral("Новый") : QStringLiteral("Шаблон 2"))
                                      + QStringLiteral("|1|1|0")});
    QVERIFY(!listEditing);
    QCOMPARE(saveShown, changing);
    QCOMPARE(testType, changing);
    QCOMPARE(readOnly, !changing);
    QCOMPARE(marks, changing);
    QCOMPARE(typed, changing);
    QCOMPARE(docRowsSeen, 3);
    QCOMPARE(m_choice.EditMode, quint8(changing ? 1 : 0));
}

// Themes and documents of the program with their "Всего"; the stored rows rebuild the group with
// its count, the stale ones are ignored and gone after the next save.
void TestTemplates::composerLoadsTemplate()
{
    start();
    TfmTaskCard *card = openCard(1, 1, true);
    QVERIFY(card);
    QCOMPARE(card->lbProg->text(), QStringLiteral("Программа 1"));
    QCOMPARE(card->lbTitle->text(), QStringLiteral("Первый"));
    QCOMPARE(rowsOf(card->dstTema, {QStringLiteral("TEMACODE"), QStringLiteral("TEMANAME"), QStringLiteral("QCNT")}),
             (QStringList{QStringLiteral("1|Тема 1|10"), QStringLiteral("2|Тема 2|5")}));
    QCOMPARE(docRows(card), (QStringList{QStringLiteral("3|1|Документ 3|2|0|0"), groupRow(4)}));
    QCOMPARE(temaCell(card, 0), QStringLiteral("4"));
    QCOMPARE(temaCell(card, 1), QStringLiteral("2"));
    QCOMPARE(card->lbQuestSel->text(), QStringLiteral("6"));
    card->ehTemaList->updateFooters();
    QCOMPARE(card->ehTemaList->footerText(columnOf(card->ehTemaList, QStringLiteral("SCNT"))), QStringLiteral("6"));

    // A count above the pooled questions is lowered to them; the totals follow.
    typeCount(card, 1, QStringLiteral("12"));
    QCOMPARE(card->MTDoc->value(0, card->MTDoc->fieldIndex(QStringLiteral("SELQUEST"))).toInt(), 2);
    QCOMPARE(card->lbQuestSel->text(), QStringLiteral("8"));
    QCOMPARE(temaCell(card, 0), QStringLiteral("6"));

    nextTema(card);
    QCOMPARE(docRows(card),
             (QStringList{QStringLiteral("4|1|Документ 4|4|2|0"), QStringLiteral("6|1|Документ 6|1|0|0")}));
    nextTema(card, false);
    QCOMPARE(docRows(card).first(), QStringLiteral("3|1|Документ 3|2|2|0"));

    DialogDriver driver;
    card->bSave->click();
    QCOMPARE(driver.count(), 0);
    QVERIFY(fmTaskCard.isNull() || !fmTaskCard->isVisible());
    QCOMPARE(m_fx.btzRows(StoredSql.arg(1)), (QStringList{QStringLiteral("1|1|4|1"), QStringLiteral("1|2|4|1"),
                                                          QStringLiteral("1|3|2|0"), QStringLiteral("2|4|2|0")}));
    flushDeletes();
    const QString entry = app::UserSettings::readFormEntry(m_fx.settingsFile(), QStringLiteral("TfmTaskCard")).toJson();
    for (const char *key : {"\"ehTemaList\":{", "\"ehDoc\":{", "\"SplitterPosition1\":"})
        QVERIFY2(entry.contains(QLatin1String(key)), qPrintable(entry));
}

// A program without questions: no theme, an empty document table, the save refused.
void TestTemplates::programWithoutQuestions()
{
    start();
    TfmTaskCard *card = openCard(2, 3, true);
    QVERIFY(card);
    QCOMPARE(card->lbProg->text(), QStringLiteral("Пустая"));
    QCOMPARE(card->dstTema->recordCount(), 0);
    QCOMPARE(card->MTDoc->rowCount(), 0);
    DialogDriver driver;
    card->bSave->click();
    QCOMPARE(shown(driver),
             QStringList{QStringLiteral("Внимание|Information|Задайте количество вопросов по документам")});
    QVERIFY(card->isVisible());
}

void TestTemplates::countEntry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("within") << QStringLiteral("2") << 2 << QStringList();
    QTest::newRow("above the questions") << QStringLiteral("9") << 3 << QStringList();
    QTest::newRow("negative") << QStringLiteral("-2") << -2 << QStringList();
    QTest::newRow("not a number") << QStringLiteral("x1") << 0
                                  << QStringList{QStringLiteral("Ошибка|Critical|Введите целое число")};
}

// A typed count as the row keeps it (document 1 holds 3 questions), and the total that follows.
void TestTemplates::countEntry()
{
    QFETCH(QString, text);
    QFETCH(int, kept);
    QFETCH(QStringList, messages);
    start();
    TfmTaskCard *card = openCard(1, 2, true);
    QVERIFY(card);
    DialogDriver driver;
    typeCount(card, 1, text);
    QVERIFY(driver.waitFor(messages.size()));
    QCOMPARE(shown(driver), messages);
    QCOMPARE(card->MTDoc->value(0, card->MTDoc->fieldIndex(QStringLiteral("SELQUEST"))).toInt(), kept);
    QCOMPARE(card->lbQuestSel->text(), QString::number(kept));
    QCOMPARE(card->model().Themes().at(1).SelQuest, kept);
}

void TestTemplates::save_data()
{
    // steps: "n=text" types a count into the row with Num n; "g:a,b" marks those rows and groups.
    QTest::addColumn<int>("testCode");
    QTest::addColumn<bool>("noProgram");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("no regulation") << 0 << false << QStringList{QStringLiteral("1=3")}
                                   << QStringLiteral("Выберите РЕГЛАМЕНТ ТЕСТИРОВАНИЯ") << QStringList();
    QTest::newRow("no program") << 1 << true << QStringList() << QStringLiteral("Выберите ПРОГРАММУ") << QStringList();
    QTest::newRow("all counts 0") << 1 << false << QStringList{QStringLiteral("1=0")}
                                  << QStringLiteral("Задайте количество вопросов по документам") << QStringList();
    QTest::newRow("3 and -3") << 1 << false << QStringList{QStringLiteral("1=3"), QStringLiteral("3=-3")} << QString()
                              << QStringList{QStringLiteral("1|1|3|0")};
    QTest::newRow("group of 4 and 2")
        << 2 << false << QStringList{QStringLiteral("g:1,2"), QStringLiteral("2=4"), QStringLiteral("1=2")} << QString()
        << QStringList{QStringLiteral("1|1|4|1"), QStringLiteral("1|2|4|1"), QStringLiteral("1|3|2|0")};
    // The second grouping takes the number 2; stored, the only group is 1 again.
    QTest::newRow("group joined again")
        << 2 << false << QStringList{QStringLiteral("g:1,2"), QStringLiteral("g:1,2"), QStringLiteral("1=5")}
        << QString() << QStringList{QStringLiteral("1|1|5|1"), QStringLiteral("1|2|5|1"), QStringLiteral("1|3|5|1")};
}

// The checks in their order, and what a save stores; the list shows the stored regulation.
void TestTemplates::save()
{
    QFETCH(int, testCode);
    QFETCH(bool, noProgram);
    QFETCH(QStringList, steps);
    QFETCH(QString, message);
    QFETCH(QStringList, stored);
    start();
    if (noProgram) {
        // A template of no program, as a partial copy leaves it.
        m_fx.runBtz(QStringLiteral("update Task set ProgCode = 0, ProgLevel = 1 where TaskCode = 2;\n"
                                   "insert into Programm (ProgCode, ProgLevel, ProgName) values (0, 1, 'Нулевая');\n"
                                   "commit;\n"));
    }
    TfmTaskCard *card = openCard(noProgram ? 0 : 1, 2, true);
    QVERIFY(card);
    m_choice.CurTestCode = testCode;
    for (const QString &step : std::as_const(steps)) {
        if (step.startsWith(QLatin1String("g:"))) {
            for (const QString &num : step.mid(2).split(QLatin1Char(',')))
                markRow(card, num.toInt());
            QVERIFY(card->bGruop->isEnabled());
            card->bGruop->click();
        } else {
            const QStringList kv = step.split(QLatin1Char('='));
            typeCount(card, kv.at(0).toInt(), kv.at(1));
        }
    }
    DialogDriver driver;
    card->bSave->click();
    if (!message.isEmpty()) {
        QCOMPARE(shown(driver), QStringList{QStringLiteral("Внимание|Information|") + message});
        QVERIFY(card->isVisible());
    } else {
        QCOMPARE(driver.count(), 0);
        QCOMPARE(fmTaskList->dstTask->value(QStringLiteral("TESTCODE")).toInt(), testCode);
    }
    QCOMPARE(m_fx.btzRows(StoredSql.arg(2)), stored);
    QCOMPARE(m_fx.btzRows(QStringLiteral("select coalesce(TestCode, 0) from Task where TaskCode = 2")),
             QStringList{QString::number(message.isEmpty() ? testCode : 0)});
}

void TestTemplates::regulationChooser_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("code");
    QTest::newRow("Выбрать") << QStringLiteral("bSelect") << QStringLiteral("Второй") << 2;
    QTest::newRow("Выход") << QStringLiteral("bExit") << QStringLiteral("Первый") << 1;
}

// The chooser opens on the template's regulation; "Выбрать" takes the current row, "Выход" keeps
// what was there. EditMode is 0 afterwards and the composer stays editable.
void TestTemplates::regulationChooser()
{
    QFETCH(QString, button);
    QFETCH(QString, title);
    QFETCH(int, code);
    start();
    TfmTaskCard *card = openCard(1, 1, true);
    QVERIFY(card);
    DialogDriver driver;
    bool selectShown = false, readOnly = false;
    int openedOn = 0;
    driver.handleNext([&](QWidget *w) {
        auto *list = qobject_cast<TfmTestTypeList *>(w);
        if (!list) {
            w->close();
            return;
        }
        selectShown = list->bSelect->isVisible();
        readOnly = list->ehTestType->isReadOnly();
        openedOn = list->dstTestType->value(QStringLiteral("TESTCODE")).toInt();
        list->dstTestType->locate(QStringLiteral("TESTCODE"), 2);
        list->findChild<QPushButton *>(button)->click();
    });
    card->bTestType->click();
    QCOMPARE(driver.count(), 1);
    QVERIFY(selectShown);
    QVERIFY(readOnly);
    QCOMPARE(openedOn, 1);
    QCOMPARE(card->lbTitle->text(), title);
    QCOMPARE(m_choice.CurTestCode, code);
    QCOMPARE(m_choice.EditMode, quint8(0));
    QCOMPARE(card->CardEditMode, 1);
    QVERIFY(!card->bSave->isHidden());
    QVERIFY(!card->ehDoc->isReadOnly());
    typeCount(card, 1, QStringLiteral("2"));
    QCOMPARE(card->lbQuestSel->text(), QStringLiteral("8"));
}

// The base refuses a row: nothing of the save stays, the composer stays on its theme with the
// counts of every theme.
void TestTemplates::refusedSaveKeepsComposition()
{
    start();
    const QString taskSql = QStringLiteral("select TestCode from Task where TaskCode = 1");
    TfmTaskCard *card = openCard(1, 1, true);
    QVERIFY(card);
    typeCount(card, 1, QStringLiteral("2"));
    nextTema(card);
    typeCount(card, 2, QStringLiteral("1"));
    QCOMPARE(card->dstTema->value(QStringLiteral("TEMACODE")).toInt(), 2);
    m_choice.CurTestCode = 2;
    const QStringList before = m_fx.btzRows(StoredSql.arg(1));
    DialogDriver driver;
    card->bSave->click();
    QCOMPARE(shown(driver), QStringList{QStringLiteral("Ошибка|Critical|Сохранение прервано!")});
    QVERIFY(card->isVisible());
    QCOMPARE(m_fx.btzRows(taskSql), QStringList{QStringLiteral("1")});
    QCOMPARE(m_fx.btzRows(StoredSql.arg(1)), before);
    QCOMPARE(card->dstTema->value(QStringLiteral("TEMACODE")).toInt(), 2);
    QVERIFY(card->ThemesLoaded);
    const QStringList tema2 = {QStringLiteral("4|1|Документ 4|4|2|0"), QStringLiteral("6|1|Документ 6|1|1|0")};
    QCOMPARE(docRows(card), tema2);
    nextTema(card, false);
    QCOMPARE(docRows(card), (QStringList{QStringLiteral("3|1|Документ 3|2|2|0"), groupRow(4)}));
    nextTema(card);
    QCOMPARE(docRows(card), tema2);
    QCOMPARE(card->lbQuestSel->text(), QStringLiteral("9"));
}

QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
