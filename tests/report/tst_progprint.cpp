// The program printouts on a real base: the form, its grids and buttons, the three reports read
// back from their PDF, HTML and RTF exports, the library cell button and the kept layout.
#include "BtzFixture.h"
#include "ReadBack.h"

#include "app/UserSettings.h"
#include "common/library/LibraryView.h"
#include "common/library/ViewLib.h"
#include "content/print/ProgPrint.h"
#include "report/Report.h"
#include "report/ReportPreview.h"
#include "report/ReportWriters.h"

#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

using namespace btztest;
using testsupport::DialogDriver;

namespace {

// Level 2 base. Program 1/2 holds questions 10 and 11 (theme 1, document 1), 12 (theme 1,
// document 2) and 13 (theme 2 in document 2, which theme 2 does not link). Program 2/2 holds
// nothing; program 3/1 (below the level) holds 10 and 14 (theme 3/1, document 4/1). Document 3
// has a question in no program. Our schema keeps a question's theme-document link (unlinking
// takes the questions along), so the seed drops that key to give theme 2 its unlinked question,
// as a base written without the key holds them.
const QString Seed = QStringLiteral(R"(
alter table Quest drop constraint FK_QUEST_TEMADOC;
commit;
insert into Tema (TemaCode, TemaLevel, TemaName) values (1, 2, 'Тема первая');
insert into Tema (TemaCode, TemaLevel, TemaName) values (2, 2, 'Тема вторая');
insert into Tema (TemaCode, TemaLevel, TemaName) values (3, 1, 'Старая тема');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (1, 2, 'Документ <b>один</b>     пять', 'top.htm');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (2, 2, 'Документ два', '');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (3, 2, 'Документ без программ', 'Раздел/Документ.htm');
insert into Doc (DocCode, DocLevel, DocName, DocFile) values (4, 1, 'Старый документ', '');
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 1, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 2, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 2, 3, 2);
insert into TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) values (3, 1, 4, 1);
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,
                   ParaCode, QuestCode, QuestType, QuestText) values (11, 2, 1, 2, 1, 2, 1, 1, 1, 2, 1, 'Вопрос одиннадцать');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,
                   ParaCode, QuestCode, QuestType, QuestText) values (10, 2, 1, 2, 1, 2, 1, 1, 1, 1, 1, 'Вопрос десять');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,
                   ParaCode, QuestCode, QuestType, QuestText) values (12, 2, 1, 2, 2, 2, 2, 3, 4, 5, 1, 'Вопрос двенадцать');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,
                   ParaCode, QuestCode, QuestType, QuestText) values (13, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 'Вопрос без связи');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,
                   ParaCode, QuestCode, QuestType, QuestText) values (14, 1, 3, 1, 4, 1, 1, 1, 1, 1, 1, 'Старый вопрос');
insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,
                   ParaCode, QuestCode, QuestType, QuestText) values (15, 2, 1, 2, 3, 2, 1, 1, 1, 1, 1, 'Вопрос вне программ');
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (1, 2, 1, 'Программа <b>жирная</b>     пять');
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (2, 2, 2, 'Пустая программа');
insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values (3, 1, 3, 'Старая программа');
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 10, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 11, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 12, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 2, 13, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (3, 1, 10, 2);
insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (3, 1, 14, 1);
commit;
)");

// Says which report a data row builds. Documents and Questions start from a program, Programs
// starts from a document, so the same code and level pair is looked up in a different dataset.
enum class Which { Documents, Questions, Programs };

} // namespace

// Lets a Which value travel in a QVariant, which addColumn and QFETCH need. The macro has to stand
// at global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Which)

class TestProgPrint : public QObject {
    Q_OBJECT

private:
    // One base for the whole run: started in initTestCase, stopped in cleanupTestCase.
    BtzFixture m_fx;
    // Holds the exported reports and goes away with the test object.
    QTemporaryDir m_dir;
    QString m_unrtf;

    // Opens a new form and waits until its window is really on screen. Returns null when the wait
    // times out, so each caller checks the result with its own QVERIFY, which can then leave the
    // test function.
    TfmProgPrint *open()
    {
        // The form goes into the global pointer, not a local one: cleanup finds it there and
        // closes it even when a test has returned early on a failed check.
        fmProgPrint = new TfmProgPrint(*dm, fmMain);
        fmProgPrint->show();
        return QTest::qWaitForWindowExposed(fmProgPrint) ? fmProgPrint.data() : nullptr;
    }

private slots:
    // Runs once before all cases. A failure or a skip here keeps every case from running, also
    // those that read no export back.
    void initTestCase()
    {
        QVERIFY(m_fx.setUp());
        QVERIFY(m_dir.isValid());
        if (!readback::haveTools())
            QSKIP("pdftotext, pdfinfo or unrtf missing (poppler-utils, unrtf)");
        m_unrtf = m_dir.filePath(QStringLiteral("unrtf"));
        QVERIFY(readback::makeUnrtfConfig(m_unrtf));
        // The form changes no data: one base serves every case.
        m_fx.start(2, Seed);
        // The connection comes after start, because it needs the seeded base to be up.
        QVERIFY(m_fx.connect());
    }
    // Runs before every case and every data row. The grey rows in layout depend on this value:
    // level 1 records lie below it, level 2 records do not.
    void init() { moduleState.CurLevel = 2; }
    // Runs after every case and every data row, also after a failed one, so the next open() does
    // not meet a form left over from before. Both pointers may be null by now, as a test can close
    // the form itself.
    void cleanup()
    {
        // The viewer goes first, because the form is its parent widget.
        if (fmViewLib)
            fmViewLib->close();
        if (fmProgPrint)
            fmProgPrint->close();
        // Closing alone does not finish the job: the tests count on the form being gone, and its
        // pointer null, once this has run.
        flushDeletes();
    }
    void cleanupTestCase() { m_fx.stop(); }

    void layout();
    // Qt Test pairs this with reports() by the _data suffix and runs reports() once per row, with
    // init and cleanup around each.
    void reports_data();
    void reports();
    void printButtonShowsThePreview();
    void libraryButton();
    void settingsKept();
};

// Checks the form from opening to closing: captions, columns, the rows of both grids with their
// locks, then that the exit button destroys the form and closes the two shared datasets.
void TestProgPrint::layout()
{
    TfmProgPrint *form = open();
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Печать по программам обучения"));
    QCOMPARE(form->minimumSize(), QSize(800, 600));
    QVERIFY(dm->dstProg->isActive() && dm->dstDoc->isActive());
    // Caption and tooltip are joined with a bar, so one comparison covers both and a failure shows
    // which button differs.
    QStringList buttons;
    for (QPushButton *b : {form->bPrintDoc, form->bAllQuestPrnt, form->bPrintProg, form->BitBtn1})
        buttons << b->text() + QLatin1Char('|') + b->toolTip();
    QCOMPARE(buttons,
             (QStringList{"Печать документов|Печать списка документов для текущей программы",
                          "Печать заданий|Печать списка заданий для текущей программы",
                          "Печать программ|Печать программ в которые включен текущий документ", "Выход|Закрыть окно"}));
    // The form is on screen by now, so a false isVisible means that the button itself is hidden
    // and not merely not shown yet.
    QVERIFY(!form->bViewLib->isVisible());
    QVERIFY(form->Panel1->isAncestorOf(form->bPrintDoc) && form->Panel1->isAncestorOf(form->ehProgList));
    // Hidden columns are left out. The program grid gives the first four titles and the document
    // grid the last four.
    QStringList titles;
    for (DataGrid *grid : {form->ehProgList, form->ehDocList})
        for (int i = 0; i < grid->columnCount(); ++i)
            if (grid->column(i).isVisible())
                titles << grid->column(i).title();
    QCOMPARE(titles, (QStringList{"Код", "Ур.", "Программа", "Заданий", "Код", "Ур.", "Документ", "Заданий"}));
    // Program 1 holds questions 10 to 13, program 2 none, program 3 questions 10 and 14. The row
    // order matters as well: the lock checks below address rows by index.
    QCOMPARE(rowsOf(dm->dstProg, {"PROGCODE", "QCNT"}), (QStringList{"1|4", "2|0", "3|2"}));
    // Retried, as the footer may be filled a little after the window shows. The seed has six
    // questions: two each in documents 1 and 2, one each in documents 3 and 4.
    QTRY_COMPARE(form->ehDocList->footerText(3), QStringLiteral("6"));
    // Rows below the level are grey, and may be printed all the same.
    QCOMPARE(form->ehProgList->isRowLocked(2), true);
    QCOMPARE(form->ehProgList->isRowLocked(0), false);
    // The level 1 document comes before the level 2 ones here, so the locked row is row 0, while
    // in the program grid it is row 2.
    QCOMPARE(rowsOf(dm->dstDoc, {"DOCCODE"}), (QStringList{"4", "1", "2", "3"}));
    QCOMPARE(form->ehDocList->isRowLocked(0), true);
    QCOMPARE(form->ehDocList->isRowLocked(1), false);
    QCOMPARE(form->ehDocList->hintAt(form->ehDocList->cellButtonRect(0, 2, 0).center()),
             QStringLiteral("Просмотр документа из библиотеки"));

    // The two datasets belong to dm, which outlives the form, so they do not close by themselves
    // when the form is deleted. The checks below make sure that closing the form closes them too.
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    flushDeletes();
    QVERIFY(fmProgPrint.isNull());
    QVERIFY(!dm->dstProg->isActive() && !dm->dstDoc->isActive());
}

// Every expected count can be worked out from the seed. The strings in "lines" are joined and
// compared with the whole text of an export, so an extra, lost or moved line fails the row. An
// empty "spaced" list adds no check.
void TestProgPrint::reports_data()
{
    QTest::addColumn<Which>("which");
    QTest::addColumn<int>("code"); // program or document, level as in the seed
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("lines");  // the words in order, in every export
    QTest::addColumn<QStringList>("spaced"); // exactly, spaces and all, in the HTML text

    // The total as printed, with its space before the bracket. It stands once under the program
    // and once under each theme, so q.arg(4) gives "(Всего тестовых заданий: 4 )".
    const QString q = QStringLiteral("(Всего тестовых заданий: %1 )");
    // Theme 1 counts questions 10, 11 and 12: two in document 1, one in document 2. Question 13
    // raises the program's total to 4 and gives theme 2 its 1, but is not printed, because TemaDoc
    // has no row joining theme 2 to document 2. Question 10 precedes 11 although the seed inserts
    // 11 first.
    QTest::newRow("questions: two themes, one without its documents")
        << Which::Questions << 1 << 2
        << QStringList{"Список заданий по программе:",
                       "Программа <b>жирная</b> пять",
                       q.arg(4),
                       "по теме: Код: 1; Уровень: 2",
                       "Тема первая",
                       q.arg(3),
                       "по документу: Код: 1; Уровень:2 Заданий",
                       "Документ <b>один</b> пять 2",
                       "Разд: 1 Глава: 1 Пар.: 1 Вопр.: 1 Ур: 2 Код: 10",
                       "Вопрос десять",
                       "Разд: 1 Глава: 1 Пар.: 1 Вопр.: 2 Ур: 2 Код: 11",
                       "Вопрос одиннадцать",
                       "по документу: Код: 2; Уровень:2 Заданий",
                       "Документ два 1",
                       "Разд: 2 Глава: 3 Пар.: 4 Вопр.: 5 Ур: 2 Код: 12",
                       "Вопрос двенадцать",
                       "по теме: Код: 2; Уровень: 2",
                       "Тема вторая",
                       q.arg(1)}
        << QStringList{"Программа <b>жирная</b>     пять", "(Всего тестовых заданий: 4 )", "Код: 1;    Уровень: 2",
                       "Код: 1;   Уровень:2", "Документ <b>один</b>     пять"};
    // With no questions there are no themes either: the heading, the name and a total of 0 are the
    // whole report.
    QTest::newRow("questions: a program without questions")
        << Which::Questions << 2 << 2 << QStringList{"Список заданий по программе:", "Пустая программа", q.arg(0)}
        << QStringList{};
    // Counts are kept within the program: document 1 shows 1 here, for question 10, though it
    // shows 2 under program 1. A level 1 program may hold level 2 questions, and both levels are
    // printed.
    QTest::newRow("questions: a lower-level program") << Which::Questions << 3 << 1
                                                      << QStringList{"Список заданий по программе:",
                                                                     "Старая программа",
                                                                     q.arg(2),
                                                                     "по теме: Код: 3; Уровень: 1",
                                                                     "Старая тема",
                                                                     q.arg(1),
                                                                     "по документу: Код: 4; Уровень:1 Заданий",
                                                                     "Старый документ 1",
                                                                     "Разд: 1 Глава: 1 Пар.: 1 Вопр.: 1 Ур: 1 Код: 14",
                                                                     "Старый вопрос",
                                                                     "по теме: Код: 1; Уровень: 2",
                                                                     "Тема первая",
                                                                     q.arg(1),
                                                                     "по документу: Код: 1; Уровень:2 Заданий",
                                                                     "Документ <b>один</b> пять 1",
                                                                     "Разд: 1 Глава: 1 Пар.: 1 Вопр.: 1 Ур: 2 Код: 10",
                                                                     "Вопрос десять"}
                                                      << QStringList{};
    // This report prints no totals, just a count beside each document. Theme 2 still gets its
    // heading, with no document under it.
    QTest::newRow("documents: two themes, one without its documents")
        << Which::Documents << 1 << 2 << QStringList{"Список документов по программе:", "Программа <b>жирная</b> пять",
                                                     "по теме: Код: 1; Уровень: 2",     "Тема первая",
                                                     "Код: 1; Уровень:2 Заданий",       "Документ <b>один</b> пять 2",
                                                     "Код: 2; Уровень:2 Заданий",       "Документ два 1",
                                                     "по теме: Код: 2; Уровень: 2",     "Тема вторая"}
        << QStringList{"Код: 1;    Уровень: 2", "Код: 2;   Уровень:2"};
    // Unlike the questions report, no zero total follows the name of an empty program.
    QTest::newRow("documents: a program without questions")
        << Which::Documents << 2 << 2 << QStringList{"Список документов по программе:", "Пустая программа"}
        << QStringList{};
    // Code 1 is a document here. Program 1 uses its questions 10 and 11, so the count is 2;
    // program 3 uses question 10 alone, so the count is 1.
    QTest::newRow("programs: a document in two programs")
        << Which::Programs << 1 << 2
        << QStringList{"Документ",
                       "Документ <b>один</b> пять",
                       "входит в программы:",
                       "Уровень: 2; Код: 1 Заданий:",
                       "Программа <b>жирная</b> пять 2",
                       "Уровень: 1; Код: 3 Заданий:",
                       "Старая программа 1"}
        << QStringList{"Уровень: 2;      Код: 1", "Документ <b>один</b>     пять"};
    // Document 3 has question 15, which no program includes, so the list after the heading stays
    // empty.
    QTest::newRow("programs: a document in none")
        << Which::Programs << 3 << 2 << QStringList{"Документ", "Документ без программ", "входит в программы:"}
        << QStringList{};
}

// Each report as its PDF, HTML and RTF exports show it, the datasets closed afterwards.
void TestProgPrint::reports()
{
    QFETCH(Which, which);
    QFETCH(int, code);
    QFETCH(int, level);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, spaced);
    TfmProgPrint *form = open();
    QVERIFY(form);
    std::unique_ptr<report::Report> r;
    // The report functions take no arguments: they work on the current record of the program or
    // document dataset. That record is therefore set with locate first, and a record that is not
    // found fails the test before anything is built.
    if (which == Which::Programs) {
        QVERIFY(dm->dstDoc->locate(QStringLiteral("DOCCODE;DOCLEVEL"), QVariantList{code, level}));
        r = form->frxReport2();
    } else {
        QVERIFY(dm->dstProg->locate(QStringLiteral("PROGCODE;PROGLEVEL"), QVariantList{code, level}));
        r = which == Which::Questions ? form->rAllQuest() : form->frxReport1();
    }
    QVERIFY(r);
    // The report must be complete once it is returned: its datasets are closed by now, and the
    // exports below work from r alone.
    for (Dataset *ds : {form->dstTema, form->dstTemaDoc, form->dstQuest, form->dstProg})
        QVERIFY2(!ds->isActive(), qPrintable(ds->objectName()));
    QCOMPARE(r->pageSetup().layout().pageSize().id(), QPageSize::A4);
    QCOMPARE(r->pageSetup().marginsMm, QMarginsF(10, 10, 10, 10));

    // The same report object is exported three times, so no export may change what the next one
    // writes.
    for (report::Format format : {report::Format::Pdf, report::Format::Html, report::Format::Rtf}) {
        // The enum's number serves as the extension. The names repeat from one data row to the
        // next, so later rows export over existing files.
        const QString file = m_dir.filePath(QStringLiteral("report.%1").arg(int(format)));
        QVERIFY(report::exportTo(*r, format, file));
        // The PDF is read in layout mode, which keeps text standing side by side on one line. The
        // HTML text keeps its runs of spaces, which the check of "spaced" needs.
        const QString text = format == report::Format::Pdf    ? readback::pdfText(file, true)
                             : format == report::Format::Html ? readback::htmlText(file)
                                                              : readback::rtfText(file, m_unrtf);
        // Word by word: readers break lines their own way (unrtf at every tab, pdftotext puts the
        // second line of a two-row cell beside the next row).
        QCOMPARE(readback::words(readback::lines(text).join(QLatin1Char(' '))), lines.join(QLatin1Char(' ')));
        // The comparison above folds runs of spaces, so the exact spacing is checked on the raw
        // text. It also shows that markup in names is escaped: htmlText drops tags before it
        // decodes entities, so a real <b> tag would vanish and the name would not be found.
        if (format == report::Format::Html)
            for (const QString &s : spaced)
                QVERIFY2(text.contains(s), qPrintable(s));
    }
}

// The buttons build the report and show it in the preview; the datasets close afterwards.
void TestProgPrint::printButtonShowsThePreview()
{
    TfmProgPrint *form = open();
    QVERIFY(form);
    // Sets the program for the first two buttons. The third takes the current document, which
    // stays where the form left it.
    QVERIFY(dm->dstProg->locate(QStringLiteral("PROGCODE;PROGLEVEL"), QVariantList{1, 2}));
    for (QPushButton *b : {form->bAllQuestPrnt, form->bPrintDoc, form->bPrintProg}) {
        // A new driver for each button, so that its count starts from zero.
        DialogDriver driver;
        int pages = 0;
        // Set up before the click, because the click does not return until the preview is closed.
        // The handler has to close it, or the test would hang.
        driver.handleNext([&pages](QWidget *w) {
            auto *p = qobject_cast<report::ReportPreview *>(w);
            QVERIFY(p);
            // A flag rather than a page count: 1 when the page label has any text. It stays 0 if
            // the handler never runs or its cast fails.
            pages = p->lbPages->text().isEmpty() ? 0 : 1;
            QTest::mouseClick(p->bClose, Qt::LeftButton);
        });
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.seen().at(0).objectName, QStringLiteral("ReportPreview"));
        QCOMPARE(pages, 1);
        QVERIFY(!form->dstTema->isActive() && !form->dstTemaDoc->isActive() && !form->dstQuest->isActive()
                && !form->dstProg->isActive());
    }
}

// The library button works on the current row of a document with a file, and loads the file
// again when the viewer shows it already.
void TestProgPrint::libraryButton()
{
    TfmProgPrint *form = open();
    QVERIFY(form);
    DataGrid *g = form->ehDocList;
    // The seed gives document 2 an empty DocFile, so its button is off even on the current row.
    QVERIFY(dm->dstDoc->locate(QStringLiteral("DOCCODE;DOCLEVEL"), QVariantList{2, 2}));
    QVERIFY(!cellButtonEnabled(g, dm->dstDoc->currentRow(), QStringLiteral("DOCNAME"))); // no file
    QVERIFY(dm->dstDoc->locate(QStringLiteral("DOCCODE;DOCLEVEL"), QVariantList{1, 2}));
    const int row = dm->dstDoc->currentRow();
    QVERIFY(cellButtonEnabled(g, row, QStringLiteral("DOCNAME")));
    QVERIFY(!cellButtonEnabled(g, row + 1, QStringLiteral("DOCNAME"))); // only the current row

    DialogDriver driver;
    clickCellButton(g, row, QStringLiteral("DOCNAME"));
    // Opening the viewer must raise no dialog, such as an error message; the viewer itself is not
    // counted.
    QCOMPARE(driver.count(), 0);
    QVERIFY(!fmViewLib.isNull());
    QCOMPARE(fmViewLib->parentWidget(), form);
    // The path is normalised because it is compared as plain text with the viewer's own.
    const QString file = QDir::cleanPath(m_fx.libraryFile(QStringLiteral("top.htm")));
    QCOMPARE(fmViewLib->HtmlViewer->currentFile(), file);
    // Changed on disk meanwhile: the button shows the new text, not the one loaded before.
    {
        // The file is closed at the end of this block, so the new text is on disk before the next
        // click reads it.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<html><body><p>Новый текст</p></body></html>");
    }
    clickCellButton(g, row, QStringLiteral("DOCNAME"));
    QVERIFY(fmViewLib->HtmlViewer->toPlainText().contains(QStringLiteral("Новый текст")));
}

// A round trip: one form is closed with a moved splitter, the saved entry is read straight from
// the settings file, and a second form must come up with the same position.
void TestProgPrint::settingsKept()
{
    {
        TfmProgPrint *form = open();
        QVERIFY(form);
        // QSplitter shares out any difference between the sum of these sizes and its own height,
        // so a change to the form's layout may shift the 200 expected below.
        form->Splitter1->setSizes({200, 350});
        form->close();
        // The first form must be gone, with its settings written, before the file is read and the
        // second form opens.
        flushDeletes();
    }
    const app::SettingsNode entry =
        app::UserSettings::readFormEntry(m_fx.settingsFile(), QStringLiteral("TfmProgPrint"));
    // The list is exact and in order, so a setting added to the form has to be added here too.
    QCOMPARE(entry.keys(), (QStringList{"Bounds", "ehProgList", "ehDocList", "SplitterPosition1"}));
    // Starts at a value other than the expected 200, so a read that leaves it untouched cannot
    // pass.
    int position = 0;
    QVERIFY(entry.intValue(QStringLiteral("SplitterPosition1"), &position));
    QCOMPARE(position, 200);
    TfmProgPrint *form = open();
    QVERIFY(form);
    // Panel1 is the upper part of the splitter, so its height shows that the saved position was
    // applied. This second form is closed by cleanup.
    QCOMPARE(form->Panel1->height(), 200);
}

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestProgPrint)
#include "tst_progprint.moc"
