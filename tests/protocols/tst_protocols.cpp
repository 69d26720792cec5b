// Protocols on a real protocol base: the list and its deletion, the viewer by question type,
// marks and views, and the printout read back from its PDF export.
#include "ProtFixture.h"
#include "ReadBack.h"
#include "TypedNumbers.h"

#include "app/Application.h"
#include "common/protocols/ProtList.h"
#include "common/protocols/ProtView.h"
#include "data/Dataset.h"
#include "fb/Win1251.h"
#include "report/Report.h"
#include "report/ReportWriters.h"
#include "widgets/DataGrid.h"
#include "widgets/DataNavigator.h"
#include "widgets/GridColumn.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace prottest;
using testsupport::DialogDriver;

namespace {

// One ProtQuest row in the order the brace lists of seed() fill it: protocol, question, theme,
// document, QuestType, result. The first six have no default, so a list has to give them all to
// mean anything; ball, help and pict may be left off. {12, 2, 1, 1, 1, 2, 0.5, ...} is question 2
// of protocol 12 under theme 1 and document 1, type 1, result 2, half a point.
struct Q {
    int prot, code, tema, doc, type, correct;
    // Summed into the points column of the printed theme table. Question 8 of protocol 12 sets it
    // to 0, which is how theme 1 comes to 6,50 with eight questions.
    double ball = 1;
    // Empty by default, and an empty link or picture leaves the matching cell buttons of the
    // viewer disabled. Question 2 of protocol 12 fills both.
    QString help = QString();
    QString pict = QString();
};

// Builds one insert statement. All levels are fixed at 1, so a question joins its theme and
// document by code alone. The three answer counts are the constants 2, 1, 1 and don't follow the
// ansRow rows: question 2 of protocol 12 prints "Всего ответов: 2 Выбрано: 1" although it has
// three answers, two of them chosen.
QString questRow(const Q &q)
{
    // Marker %2 stands twice and one arg() fills both, so question 5 gets the text "Вопрос 5".
    // Help and picture go in through one two-argument call, which fills %6 and %7 in a single
    // pass. The last arg() writes a double with a decimal point whatever the default locale, as
    // SQL needs it: 0.5 stays 0.5 under the Russian locale too.
    return QStringLiteral("insert into ProtQuest (ProtCode, SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode,"
                          " DocLevel, QuestType, QuestText, HelpFile, PictFile, Correct, Ball, CorrAnsCnt, SelAnsCnt,"
                          " SelCorrAnsCnt) values (%1, %2, 1, %3, 1, %4, 1, %5, 'Вопрос %2\nвторая строка', '%6', '%7',"
                          " %8, %9, 2, 1, 1);\n")
        .arg(q.prot)
        .arg(q.code)
        .arg(q.tema)
        .arg(q.doc)
        .arg(q.type)
        .arg(q.help, q.pict)
        .arg(q.correct)
        .arg(q.ball);
}

// AnsCode, text, Correct, AnsType, AnsNum, flSelAns, flCorrAns, flSelCorrAns.
QString ansRow(int prot, int quest, int code, const QString &text, int correct, int type, int num, int sel, int corr,
               int selCorr)
{
    // Ten markers: QString reads up to two digits, so %10 is the tenth and not %1 followed by a
    // zero. The text goes in at %4 and the later arg() calls scan it again, so it must hold no %
    // with a digit after it, and no single quote, which would end the SQL literal.
    return QStringLiteral(
               "insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct,"
               " AnsType, AnsNum, flSelAns, flCorrAns, flSelCorrAns) values (%1, %2, 1, %3, '%4', %5, %6, %7,"
               " %8, %9, %10);\n")
        .arg(prot)
        .arg(quest)
        .arg(code)
        .arg(text)
        .arg(correct)
        .arg(type)
        .arg(num)
        .arg(sel)
        .arg(corr)
        .arg(selCorr);
}

// The name goes into the SQL literal as it is, so it must not hold a single quote. Markup such as
// <b> is fine, and the seed uses it to show that names come out as plain text.
QString temaRow(int prot, int tema, const QString &name)
{
    // The name is filled last, so nothing scans it for markers afterwards.
    return QStringLiteral("insert into ProtTema (ProtCode, TemaCode, TemaLevel, TemaName) values (%1, %2, 1, '%3');\n")
        .arg(prot)
        .arg(tema)
        .arg(name);
}

// A document belongs to its theme through TemaCode as well as DocCode. A question that names
// document 1 under theme 2, when document 1 is stored under theme 1, matches no document;
// questionsFollowTheirDocuments relies on that.
QString docRow(int prot, int tema, int doc, const QString &name)
{
    // Theme and document levels are both written as 1, the same level questRow gives, or the
    // questions would not match.
    return QStringLiteral("insert into ProtDoc (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel, DocName)"
                          " values (%1, %2, 1, %3, 1, '%4');\n")
        .arg(prot)
        .arg(tema)
        .arg(doc)
        .arg(name);
}

// Protocol 12: theme 1 with document 1 (questions of types 0 to 5 and a choice without a chosen
// answer) and document 2 (one right question); theme 2 "Тема <b>Б</b>", all right. Protocols 7, 8,
// 9, 15, 20, 30 and 99 carry the other marks and types; 30 has only right answers.
QString seed()
{
    QString s;
    // Test type 1, mark 5, next date shown, card set, Correct 1, ten questions. The count is typed
    // in by hand and should agree with the questRow calls below: eight in theme 1, two in theme 2.
    s += protocolRow({12, 1, 5, 1, 1, 1, 10});
    s += temaRow(12, 1, QStringLiteral("Тема А"));
    s += temaRow(12, 2, QStringLiteral("Тема <b>Б</b>"));
    // Has no document and no question; the printout must leave it out.
    s += temaRow(12, 3, QStringLiteral("Тема без вопросов"));
    s += docRow(12, 1, 1, QStringLiteral("Документ 1"));
    s += docRow(12, 1, 2, QStringLiteral("Документ 2"));
    s += docRow(12, 2, 3, QStringLiteral("Документ 3"));
    // Question code n of 1 to 6 has QuestType n - 1, which viewByType builds on. Theme 1 gets the
    // results 1, 2, 2, 2, 2, 3, 0, 1, so two questions are right and six count as not right under
    // test type 1.
    s += questRow({12, 1, 1, 1, 0, 1});
    s += questRow({12, 2, 1, 1, 1, 2, 0.5, QStringLiteral("top.htm#a"), QStringLiteral(".png")});
    s += questRow({12, 3, 1, 1, 2, 2});
    s += questRow({12, 4, 1, 1, 3, 2});
    s += questRow({12, 5, 1, 1, 4, 2});
    s += questRow({12, 6, 1, 1, 5, 3});
    s += questRow({12, 8, 1, 1, 1, 0, 0});
    // Number 7 is written after number 8 and alone under document 2. Being right, it makes
    // document 2 drop out of the printout of wrong answers.
    s += questRow({12, 7, 1, 2, 1, 1});
    s += questRow({12, 9, 2, 3, 1, 1});
    s += questRow({12, 10, 2, 3, 2, 1});
    // Answers 1 and 2 are chosen and 1 and 3 are right, so the cell tests expect two rows, one
    // green and one red, while the printed list of all answers still brings number 3.
    s += ansRow(12, 2, 1, QStringLiteral("Ответ один"), 1, 0, 0, 1, 1, 1);
    s += ansRow(12, 2, 2, QStringLiteral("Ответ два"), 0, 0, 0, 1, 0, 0);
    s += ansRow(12, 2, 3, QStringLiteral("Ответ три"), 1, 0, 0, 0, 1, 0);
    s += ansRow(12, 8, 1, QStringLiteral("Не выбран"), 1, 0, 0, 0, 1, 0);
    // AnsNum is the place the person gave the step, -1 for none. The viewer shows -1 as an empty
    // cell and the printout as "-", ahead of 2 and 3.
    s += ansRow(12, 3, 1, QStringLiteral("Шаг А"), 0, 0, 2, 0, 0, 0);
    s += ansRow(12, 3, 2, QStringLiteral("Шаг Б"), 0, 0, -1, 0, 0, 0);
    s += ansRow(12, 3, 3, QStringLiteral("Шаг В"), 0, 0, 3, 0, 0, 1);
    // AnsType 1 rows are the left column, AnsType 2 rows the right one. Here Correct holds the
    // right place of a row and AnsNum the place given: "Асс два" belongs at 2 and was put at 1,
    // "Асс один" belongs at 1 and was not placed.
    s += ansRow(12, 4, 1, QStringLiteral("Утв один"), 1, 1, 0, 0, 0, 0);
    s += ansRow(12, 4, 2, QStringLiteral("Утв два"), 2, 1, 0, 0, 0, 0);
    s += ansRow(12, 4, 3, QStringLiteral("Асс два"), 2, 2, 1, 0, 0, 0);
    s += ansRow(12, 4, 4, QStringLiteral("Асс один"), 1, 2, -1, 0, 0, 0);
    // Two lines: its row of the two-column list is laid out as a table row.
    s += ansRow(12, 4, 5, QStringLiteral("Асс лишняя\nхвост"), 3, 2, 2, 0, 0, 0);
    // Written out because ansRow has no numeric columns. The expected number is 3.5, the entered
    // one 3.25 and the tolerance 0.01: the difference of 0.25 is far outside it, which agrees with
    // flSelCorrAns 0.
    s += QStringLiteral("insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode, AnsNumEtalon, AnsNumSet,"
                        " AnsNumPrec, flSelCorrAns) values (12, 5, 1, 1, 3.5, 3.25, 0.01, 0);\n");
    s += ansRow(12, 7, 1, QStringLiteral("Верный ответ семь"), 1, 0, 0, 1, 1, 1);
    s += ansRow(12, 9, 1, QStringLiteral("Верный ответ девять"), 1, 0, 0, 1, 1, 1);
    // 7, 8 and 9 have a Protocol row and nothing else. The deletion test therefore leaves them out
    // when it compares the themes and questions that remain.
    s += protocolRow({7, 1, 4});
    s += protocolRow({8, 1, 3});
    s += protocolRow({9, 1, 2});
    // Test type 2 with mark 12.5, Correct 2.5 and eight questions. The result line prints the mark
    // against 2.5 * 8 = 20,00.
    s += protocolRow({15, 2, 12.5, 1, 1, 2.5, 8});
    s += temaRow(15, 1, QStringLiteral("Тема"));
    s += docRow(15, 1, 1, QStringLiteral("Документ"));
    for (int i = 1; i <= 8; ++i)
        s += questRow({15, i, 1, 1, 0, i % 3});
    // Next date and card are both switched off here, which is the case where the viewer hides the
    // date and the printout says that neither was used. Three questions with Correct 2 give a
    // maximum of 6,00, below the mark of 17,33.
    s += protocolRow({20, 3, 17.3333333, 0, 0, 2, 3});
    s += temaRow(20, 1, QStringLiteral("Тема"));
    s += docRow(20, 1, 1, QStringLiteral("Документ"));
    for (int i = 1; i <= 3; ++i)
        s += questRow({20, i, 1, 1, 0, 2});
    // Its one question has result 1, so a printout of wrong answers has no question to show.
    s += protocolRow({30, 1, 0});
    s += temaRow(30, 1, QStringLiteral("Тема"));
    s += docRow(30, 1, 1, QStringLiteral("Документ"));
    s += questRow({30, 1, 1, 1, 1, 1});
    // The highest seeded code, which is where the list is expected to put its cursor. Adding a
    // higher one changes the cursor expected in several cases.
    s += protocolRow({99, 1, 2});
    s += temaRow(99, 1, QStringLiteral("Тема"));
    s += questRow({99, 1, 1, 1, 1, 1});
    // 40: one question of each result 0 to 4, for the counting by assessment type.
    s += protocolRow({40, 1, 0});
    s += temaRow(40, 1, QStringLiteral("Счёт"));
    s += docRow(40, 1, 1, QStringLiteral("Документ"));
    // The result runs 0 to 4 while the codes run 1 to 5, so question 3 has result 2.
    for (int i = 0; i <= 4; ++i)
        s += questRow({40, i + 1, 1, 1, 0, i});
    return s;
}

// The codes of seed() in numeric order, which is the order codes() returns. A protocol added to
// the seed has to be added here too. The index is also used as a place in the list: "12" stands at
// index 3, so its record number is 4.
const QStringList AllCodes{"7", "8", "9", "12", "15", "20", "30", "40", "99"};

// Joins runs of spaces and tabs but leaves line breaks alone, so a test can still ask for the end
// of a printed line, as "Результат 2\n" does.
QString collapsed(QString text)
{
    static const QRegularExpression spaces(QStringLiteral("[ \\t]+"));
    return text.replace(spaces, QStringLiteral(" "));
}

} // namespace

// The cases drive the real list and viewer windows over a seeded base. QTest calls initTestCase
// once and init and cleanup around every case and every data row, so a row may delete or alter
// protocols without harm to the next. openList, openView and printed bring up the windows through
// the program's own globals; codes and m_fx.rows then check the base over a separate connection.
class TestProtocols : public QObject {
    Q_OBJECT

private:
    // Made once for the whole run; init() empties and seeds its base again for each row.
    ProtFixture m_fx;
    // Takes the exported files and is removed with them when the test object goes. The file names
    // are fixed, so a later export overwrites an earlier one.
    QTemporaryDir m_dir;
    ContentChoice m_choice; // the list's, which it hands to the viewer

    // Opens the list through the global the program itself uses, so that cleanup() can find it.
    // Returns null if the window is not exposed in time; callers check that before touching it.
    TfmProtList *openList()
    {
        fmProtList = new TfmProtList(*dm, m_choice, fmMain);
        fmProtList->show();
        // The global is a guarded pointer that turns null when the window is deleted, so the raw
        // pointer handed out is good only while the window lives.
        return QTest::qWaitForWindowExposed(fmProtList) ? fmProtList.data() : nullptr;
    }
    // Opens the viewer on one protocol. With full false it comes up in the short form. Returns
    // null if the window is not exposed.
    TfmProtView *openView(int code, bool full = true)
    {
        // The viewer has no argument for the protocol: it takes the code from the shared choice,
        // which therefore has to be set before the window is built and shown.
        m_choice.CurProtCode = code;
        fmProtView = new TfmProtView(*dm, m_choice, fmMain);
        // Set ahead of show(), so the window first appears in the form asked for.
        fmProtView->FullView = full;
        fmProtView->show();
        return QTest::qWaitForWindowExposed(fmProtView) ? fmProtView.data() : nullptr;
    }
    // Reads over a connection of its own and so sees what was committed, not what the list window
    // shows.
    QStringList codes() const { return m_fx.rows(QStringLiteral("select ProtCode from Protocol order by ProtCode")); }
    // The printout of the protocol as PDF text, one line per printed line, spaces collapsed.
    QString printed(int code, bool allQuest, bool allAns, QString *documentText = nullptr)
    {
        // Opens a viewer of its own and closes it again at the end, so a caller that already has
        // one open must close it and flush the deletes first.
        TfmProtView *view = openView(code);
        if (!view)
            return QString();
        view->cbAllQuest->setChecked(allQuest);
        view->cbAllAns->setChecked(allAns);
        // Built from the two check boxes as they stand at this moment, hence after they are set.
        auto r = view->rProtNew();
        // Copied before the export, so the caller has the report's own text, with its exact
        // spaces, beside what the PDF reader makes of it.
        if (documentText)
            *documentText = r->document()->toPlainText();
        const QString file = m_dir.filePath(QStringLiteral("prot.pdf"));
        // A failed export gives an empty text and leaves the viewer open; cleanup() closes it.
        if (!report::exportTo(*r, report::Format::Pdf, file))
            return QString();
        // Closing alone leaves the window object waiting for its deferred delete. The flush
        // carries that out, so the next openView() starts without the old viewer.
        view->close();
        flushDeletes();
        return collapsed(readback::pdfText(file, true));
    }

private slots:
    void initTestCase()
    {
        // Numbers show with the user's decimal separator: the cases read them as a Russian user.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // Creates the base and the trigger that guards protocol 9. If this fails, QTest runs none
        // of the cases.
        QVERIFY(m_fx.setUp());
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        // Drops the protocol code and card setting the previous row left in the shared choice.
        m_choice = ContentChoice();
        // Also removes the settings file before the program starts, so no window layout carries
        // over between rows.
        QVERIFY(m_fx.start(seed()));
    }
    void cleanup()
    {
        // QTest calls this after a failed case as well, when a window may still be open. After a
        // case that closed its windows the globals are null, hence the checks.
        if (fmProtView)
            fmProtView->close();
        if (fmProtList)
            fmProtList->close();
        // The windows were built on the frame and the data module, so they are deleted before
        // stop() takes the program down.
        flushDeletes();
        m_fx.stop();
    }

    // A slot whose name ends in _data is not a case: QTest calls it to fill the rows for the slot
    // of the same name without the ending. The pair must keep matching names.
    void markText_data();
    void markText();
    void listLayout();
    void listColumnsFitTheirTexts();
    void deletion_data();
    void deletion();
    void deleteManyAtOnce();
    void longList_data();
    void longList();
    void viewOnlyList();
    void cellButtonOpensTheViewer();
    void viewByType_data();
    void viewByType();
    void markColours_data();
    void markColours();
    void parameters();
    void answerCells();
    void cellButtonsOnlyOnCurrentRow();
    void shortView();
    void allAnswersPanel();
    void printout_data();
    void printout();
    void counting_data();
    void counting();
    void resultLine_data();
    void resultLine();
    void allRightProtocol();
    void exportsAsReadersShowThem();
    void numbersInTheLocale_data();
    void numbersInTheLocale();
    void questionsFollowTheirDocuments();
    void progressMovesPerQuestion();
    void buildErrorRestoresTheViewer();
};

// At most two decimals, and no padding zeros: 0.5 gives "0,5" and 5 gives "5". The result line of
// the printout differs here, writing 12.5 as "12,50".
void TestProtocols::markText_data()
{
    QTest::addColumn<double>("mark");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero is shown") << 0.0 << "0";
    QTest::newRow("leading zero") << 0.5 << "0,5";
    QTest::newRow("two decimals, rounded") << 12.345 << "12,35";
    QTest::newRow("whole") << 5.0 << "5";
    QTest::newRow("long fraction") << 17.3333333 << "17,33";
}

void TestProtocols::markText()
{
    QFETCH(double, mark);
    // The leading :: is needed: inside the class the bare name means this test slot, not the
    // function under test. QTEST compares with the named column of the current row.
    QTEST(::markText(mark), "text");
}

void TestProtocols::listLayout()
{
    TfmProtList *list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Протоколы"));
    QCOMPARE(list->minimumSize(), QSize(800, 600));
    // Titles are gathered from visible columns, so the comparison covers their order and also
    // fails when a hidden column becomes visible.
    QStringList titles;
    for (int i = 0; i < list->ehProt->columnCount(); ++i)
        if (list->ehProt->column(i).isVisible())
            titles << list->ehProt->column(i).title();
    QCOMPARE(titles, (QStringList{"Код", "Дата", "ФИО", "Оценка", "Регламент тестирования", "Программа", "Время",
                                  "Всего вопросов"}));
    QVERIFY(!list->bSelect->isVisible() && !list->bDel->isVisible() && !list->bDel->isEnabled());
    // value(0) gives a default button when the column has none, so a missing button fails the
    // comparison instead of indexing past the end.
    QCOMPARE(list->ehProt->column(0).buttons().value(0).hint, QStringLiteral("Открыть текущий протокол"));
    // The cursor stands on the highest code.
    QCOMPARE(list->dstProtList->value(QStringLiteral("PROTCODE")).toInt(), 99);
    // Column 1 of the first row. The seed stores 2024-03-05 for every protocol, so the row doesn't
    // matter, only the day-first form.
    const QModelIndex date = list->ehProt->view()->model()->index(0, 1);
    QCOMPARE(date.data().toString(), QStringLiteral("05.03.2024"));
}

// At its own size with no saved layout, no column cuts a text there is room for.
void TestProtocols::listColumnsFitTheirTexts()
{
    // Swaps the seed's long texts for shorter, lifelike ones before the list reads them. Even
    // codes get one programme name and odd codes the other, so both widths are measured.
    m_fx.run(QStringLiteral(
        "update Protocol set FIO = 'Смирнова Е.А.', TestName = 'Ежегодная',"
        " ProgName = iif(mod(ProtCode, 2) = 0, 'Работы на высоте', 'Электробезопасность II группа');\n"));
    // In the programs' own font, for this case only.
    struct FormFont {
        // Member initialisers run before the constructor body, so this holds the font from before
        // the change. The destructor puts it back even when a failed check leaves the case early.
        QFont before = QApplication::font();
        FormFont() { app::useFormFont(); }
        ~FormFont() { QApplication::setFont(before); }
    } formFont;
    TfmProtList *list = openList();
    QVERIFY(list);
    QCOMPARE(list->size(), QSize(800, 600));
    const QTableView *view = list->ehProt->view();
    // The room Qt's item delegate keeps free at both sides of a text: the style's focus margin
    // plus one pixel, twice. A style margin of 2 gives 2 * (2 + 1) = 6, so a text 100 pixels wide
    // needs a column of 106.
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    // Guards against a pass in which the loops met no cell at all.
    int checked = 0;
    for (int c = 0; c < list->ehProt->columnCount(); ++c) {
        // Columns with cell buttons are skipped, since the buttons share the width with the text
        // and the sum below would not hold for them.
        if (!list->ehProt->column(c).isVisible() || !list->ehProt->column(c).buttons().isEmpty())
            continue;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            const QString text = view->model()->index(r, c).data().toString();
            const int needs = view->fontMetrics().horizontalAdvance(text) + margin;
            QVERIFY2(
                needs <= view->columnWidth(c),
                qPrintable(QStringLiteral("\"%1\" needs %2, has %3").arg(text).arg(needs).arg(view->columnWidth(c))));
            ++checked;
        }
    }
    QVERIFY(checked > 0);
}

// Per row: the codes to mark, the answer to the question, the dialogs expected as "caption|text",
// the codes left in the base and the code under the cursor afterwards.
void TestProtocols::deletion_data()
{
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("cursor");

    QStringList without = AllCodes;
    without.removeAll("12");
    without.removeAll("15");
    QTest::newRow("nothing marked") << QList<int>{} << "" << QStringList{} << AllCodes << 99;
    // Marked as 15, 12 but asked as "12,15": the question lists the codes in ascending order, not
    // in the order of marking.
    QTest::newRow("12 and 15, no") << QList<int>{15, 12} << "No"
                                   << QStringList{"Внимание!|Удалить протоколы с кодами \"12,15\"?"} << AllCodes << 99;
    QTest::newRow("12 and 15, yes") << QList<int>{15, 12} << "Yes"
                                    << QStringList{"Внимание!|Удалить протоколы с кодами \"12,15\"?"} << without << 99;
    // With 99 and 40 gone the highest code left is 30, so the cursor cannot simply return to where
    // it stood.
    QStringList tail = AllCodes;
    tail.removeAll("99");
    tail.removeAll("40");
    QTest::newRow("the highest go, cursor on the next highest")
        << QList<int>{40, 99} << "Yes" << QStringList{"Внимание!|Удалить протоколы с кодами \"40,99\"?"} << tail << 30;
    // The base refuses protocol 9, and 12, marked along with it, must survive too: the deletion is
    // all or nothing. The user sees the question first and the error after it.
    QTest::newRow("refused by the base, all kept")
        << QList<int>{12, 9} << "Yes"
        << QStringList{"Внимание!|Удалить протоколы с кодами \"9,12\"?", "Ошибка|Ошибка при удалении"} << AllCodes
        << 99;
}

void TestProtocols::deletion()
{
    QFETCH(QList<int>, marked);
    QFETCH(QString, answer);
    QFETCH(QStringList, left);
    TfmProtList *list = openList();
    QVERIFY(list);
    // The list may hold just part of its rows. Reading them all first gives findRow a row for
    // every code to be marked.
    list->dstProtList->fetchAll();
    for (int code : marked)
        list->ehProt->setRowMarked(list->dstProtList->findRow(QStringLiteral("PROTCODE"), {code}), true);
    // The button and the navigator's delete have to agree, and both depend on there being a mark.
    QCOMPARE(list->bDel->isEnabled(), !marked.isEmpty());
    QCOMPARE(list->ehProt->navigator()->button(DataNavigator::Delete)->isEnabled(), !marked.isEmpty());

    // Set up before the click, because the question opens inside it and the click doesn't return
    // until the dialog is answered. The row with nothing marked queues no answer, as it expects no
    // dialog.
    DialogDriver driver;
    if (answer == QLatin1String("Yes"))
        driver.pressNext(QMessageBox::Yes);
    else if (answer == QLatin1String("No"))
        driver.pressNext(QMessageBox::No);
    list->ehProt->navigator()->click(DataNavigator::Delete);
    QStringList seen;
    for (const auto &d : driver.seen())
        seen << d.caption + QLatin1Char('|') + d.text;
    QTEST(seen, "seen");
    // Checked in the base itself: for the refused row this shows that the deletes done before the
    // refusal were rolled back.
    QCOMPARE(codes(), left);
    // The themes and documents of a deleted protocol go with it; nothing else is touched.
    const QString protsOf = QStringLiteral("select distinct ProtCode from %1 order by ProtCode");
    for (const char *table : {"ProtTema", "ProtQuest"}) {
        QStringList expected;
        for (const QString &code : left)
            if (code != "7" && code != "8" && code != "9")
                expected << code;
        QCOMPARE(m_fx.rows(protsOf.arg(QLatin1String(table))), expected);
    }
    // The list is read again, also after a failure, and stands on the highest code.
    QCOMPARE(list->dstProtList->recordCount(), left.size());
    QTEST(list->dstProtList->value(QStringLiteral("PROTCODE")).toInt(), "cursor");
    // A deletion that ran leaves no marks; an answered No keeps them.
    QCOMPARE(list->bDel->isEnabled(), answer == QLatin1String("No"));
}

// Deletes 1600 protocols, each with a theme, a question and an answer, through one confirmation.
// Firebird servers have long limited an IN list to 1500 values, so a set this large can't be
// relied on to fit a single one.
void TestProtocols::deleteManyAtOnce()
{
    // Codes 1000 to 2599 lie clear of the seeded ones, so the loop below can pick them by ">=
    // 1000". The changed terminator lets the block keep its inner semicolons.
    m_fx.run(QStringLiteral(R"(
set term ^;
execute block as
declare i integer = 1000;
begin
  while (i < 2600) do
  begin
    insert into Protocol (ProtCode, Mark) values (:i, 4);
    insert into ProtTema (ProtCode, TemaCode, TemaLevel) values (:i, 1, 1);
    insert into ProtQuest (ProtCode, SysQuestCode, SysQuestLevel) values (:i, 1, 1);
    insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode) values (:i, 1, 1, 1);
    i = i + 1;
  end
end^
set term ;^
)"));
    TfmProtList *list = openList();
    QVERIFY(list);
    // The loop runs to rowCount(), which counts rows held, so all must be read before marking.
    list->dstProtList->fetchAll();
    for (int row = 0; row < list->dstProtList->rowCount(); ++row)
        if (list->dstProtList->value(row, list->dstProtList->fieldIndex(QStringLiteral("PROTCODE"))).toInt() >= 1000)
            list->ehProt->setRowMarked(row, true);
    QCOMPARE(list->markedCodes().size(), 1600);
    DialogDriver driver;
    driver.pressNext(QMessageBox::Yes);
    // Calls the handler directly. The count of one dialog below shows that there is neither a
    // second question nor an error.
    list->bDelClick();
    QCOMPARE(driver.count(), 1);
    QCOMPARE(codes(), AllCodes);
    // The answers lie deepest below the protocol, so their count shows that the deletion reached
    // down to them.
    QCOMPARE(m_fx.rows(QStringLiteral("select count(*) from ProtAns where ProtCode >= 1000")), QStringList{"0"});
    QCOMPARE(list->dstProtList->value(QStringLiteral("PROTCODE")).toInt(), 99);
}

// A list longer than its screen opens on the newest protocol having read about a screen of rows
// and reads the older ones as the user scrolls back, searches back, sorts or marks them; counts
// and deletions cover every protocol.
void TestProtocols::longList_data()
{
    // The text selects a branch in longList(). A step that matches no branch would run just the
    // opening checks and pass, so a new row needs its branch as well.
    QTest::addColumn<QString>("step");
    QTest::newRow("opens on the newest") << "open";
    QTest::newRow("scrolling back keeps the rows in sight") << "scroll";
    QTest::newRow("navigator back from the first row held") << "prior";
    QTest::newRow("sort over every protocol") << "sort";
    QTest::newRow("search back") << "search";
    QTest::newRow("marked rows read on demand are deleted") << "delete";
    QTest::newRow("footer count") << "count";
}

void TestProtocols::longList()
{
    QFETCH(QString, step);
    // Adds codes 1000 to 1399 above the nine seeded ones, 409 protocols in all. Their programme
    // name differs from the seed's, so a search for "Программа 40" can match just one protocol.
    m_fx.run(QStringLiteral(R"(
set term ^;
execute block as
declare i integer = 1000;
begin
  while (i < 1400) do
  begin
    insert into Protocol (ProtCode, FIO, ProgName, Mark) values (:i, 'Петров', 'Поток', 4);
    i = i + 1;
  end
end^
set term ;^
)"));
    const int total = AllCodes.size() + 400;
    TfmProtList *list = openList();
    QVERIFY(list);
    Dataset *ds = list->dstProtList;
    QTableView *view = list->ehProt->view();
    const int codeField = ds->fieldIndex(QStringLiteral("PROTCODE"));
    // Takes a row as held by the dataset, not a place in the whole list: code(0) is the oldest
    // protocol read so far and changes as older ones arrive.
    auto code = [&](int row) { return ds->value(row, codeField).toInt(); };
    QCOMPARE(ds->value(QStringLiteral("PROTCODE")).toInt(), 1399);
    // The record number counts over the whole list, 409 here, although fewer than 100 rows are
    // held.
    QCOMPARE(ds->recNo(), total);
    QVERIFY(ds->rowCount() < 100);
    QVERIFY(ds->canFetchEarlier());
    // The newest protocol is in sight.
    QVERIFY(view->rowAt(view->viewport()->height() - 1) < 0
            || view->rowAt(view->viewport()->height() - 1) == ds->rowCount() - 1);

    if (step == QLatin1String("scroll")) {
        // Each pass asks for one more batch by scrolling to the top, and the loop ends when
        // nothing older is left to read.
        while (ds->canFetchEarlier()) {
            const int held = ds->rowCount();
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
            // Noted before the older rows come in above. The same code must be on top afterwards,
            // otherwise the list would jump under the user's eyes.
            const int top = code(view->rowAt(0));
            // Waits with the event loop running, since the batch need not have arrived when
            // setValue() returns.
            QTRY_VERIFY(ds->rowCount() > held);
            QCOMPARE(code(view->rowAt(0)), top);
        }
        QCOMPARE(ds->rowCount(), total);
        QCOMPARE(code(0), 7);
        QCOMPARE(ds->value(QStringLiteral("PROTCODE")).toInt(), 1399);
    } else if (step == QLatin1String("prior")) {
        const int first = code(0);
        ds->setCurrentRow(0);
        QVERIFY(list->ehProt->navigator()->button(DataNavigator::Prior)->isEnabled());
        list->ehProt->navigator()->click(DataNavigator::Prior);
        // Works because the added codes have no gaps: with fewer than 100 rows held up to 1399,
        // the first is at least 1301, so the protocol before it is exactly one less.
        QCOMPARE(ds->value(QStringLiteral("PROTCODE")).toInt(), first - 1);
        // Above 0 means that more than one older row was read for the step back.
        QVERIFY(ds->currentRow() > 0);
    } else if (step == QLatin1String("sort")) {
        // The true asks for descending order, so 1399 comes first and 7 last. A right order needs
        // every row, hence the full row count.
        list->ehProt->setSortMarkers({{QStringLiteral("PROTCODE"), true}});
        list->ehProt->applySortMarkers();
        QCOMPARE(ds->rowCount(), total);
        QCOMPARE(code(0), 1399);
        QCOMPARE(code(total - 1), 7);
        QCOMPARE(ds->value(QStringLiteral("PROTCODE")).toInt(), 1399);
    } else if (step == QLatin1String("search")) {
        // The false makes the search go backwards from the cursor at 1399, past the rows held and
        // into those not yet read.
        QVERIFY(list->ehProt->findText(QStringLiteral("Программа 40"), false));
        QCOMPARE(ds->value(QStringLiteral("PROTCODE")).toInt(), 40);
        QCOMPARE(ds->recNo(), AllCodes.indexOf(QStringLiteral("40")) + 1);
    } else if (step == QLatin1String("delete")) {
        list->ehProt->setRowMarked(ds->currentRow(), true);
        // Record number 4 is protocol 12, a row not held until now. Jumping there must read it in
        // and keep the mark on 1399.
        ds->setRecNo(AllCodes.indexOf(QStringLiteral("12")) + 1);
        QCOMPARE(ds->value(QStringLiteral("PROTCODE")).toInt(), 12);
        list->ehProt->setRowMarked(ds->currentRow(), true);
        QCOMPARE(list->markedCodes(), (QList<int>{12, 1399}));
        DialogDriver driver;
        driver.pressNext(QMessageBox::Yes);
        list->ehProt->navigator()->click(DataNavigator::Delete);
        QCOMPARE(driver.count(), 1);
        QCOMPARE(m_fx.rows(QStringLiteral("select count(*) from Protocol where ProtCode in (12, 1399)")),
                 QStringList{"0"});
        // The newest protocol went, so the cursor lands on the next one down, and the list again
        // holds about a screen of rows.
        QCOMPARE(ds->value(QStringLiteral("PROTCODE")).toInt(), 1398);
        QCOMPARE(ds->recordCount(), total - 2);
        QVERIFY(ds->rowCount() < 100);
    } else if (step == QLatin1String("count")) {
        list->ehProt->column(0).setFooter(GridColumn::Footer::Count);
        list->ehProt->updateFooters();
        // 409 although the rows held stay under 100: the footer cannot be counting just what has
        // been read.
        QCOMPARE(list->ehProt->footerText(0), QString::number(total));
        QVERIFY(ds->rowCount() < 100);
    }
}

void TestProtocols::viewOnlyList()
{
    TfmProtList *list = openList();
    QVERIFY(list);
    list->setViewOnly(true);
    QVERIFY(!list->ehProt->rowMarksEnabled());
    // Tries to mark a row although marks are off; the empty list of codes shows that the grid
    // ignored it.
    list->ehProt->setRowMarked(0, true);
    QVERIFY(list->markedCodes().isEmpty());
    QVERIFY(!list->ehProt->navigator()->button(DataNavigator::Delete)->isEnabled());
    DialogDriver driver;
    // Called directly, past the disabled button, so the handler itself has to decline: no dialog,
    // nothing deleted.
    list->bDelClick();
    QCOMPARE(driver.count(), 0);
    QCOMPARE(codes(), AllCodes);
}

void TestProtocols::cellButtonOpensTheViewer()
{
    TfmProtList *list = openList();
    QVERIFY(list);
    list->dstProtList->locate(QStringLiteral("PROTCODE"), 12);
    DialogDriver driver;
    QString seenTitle;
    bool full = false;
    // Queued before the click because the viewer runs inside it: this handler looks at the open
    // window and closes it, and mouseClick() then returns. The locals it fills by reference are
    // still alive at that point.
    driver.handleNext([&](QWidget *w) {
        seenTitle = w->windowTitle();
        full = fmProtView && fmProtView->FullView;
        w->close();
    });
    const int row = list->dstProtList->currentRow();
    // First button of the first column in the current row. The click goes to the viewport, whose
    // coordinates the rectangle is used in.
    const QRect r = list->ehProt->cellButtonRect(row, 0, 0);
    QTest::mouseClick(list->ehProt->view()->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(driver.count(), 1);
    QCOMPARE(m_choice.CurProtCode, 12);
    QCOMPARE(seenTitle, QStringLiteral("Протокол"));
    QVERIFY(full);
    // Carries out the deferred delete, after which the guarded global must read null.
    flushDeletes();
    QVERIFY(!fmProtView);
}

void TestProtocols::viewByType_data()
{
    QTest::addColumn<int>("quest");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("allView");
    QTest::addColumn<QString>("title");
    // The row name is the question type, the first value the question's code, which is one higher.
    QTest::newRow("0") << 1 << "ehAnswer"
                       << "ehAllAnswer"
                       << "Множественный выбор";
    QTest::newRow("1") << 2 << "ehAnswer"
                       << "ehAllAnswer"
                       << "Множественный выбор";
    QTest::newRow("2") << 3 << "ehAnsSequence"
                       << "ehAllAnsSequence"
                       << "Восстановление последовательности";
    QTest::newRow("3") << 4 << "pnlEquivalent"
                       << "pnlAllAnsEquivalent"
                       << "Установление соответствия";
    QTest::newRow("4") << 5 << "pnlNumber"
                       << "pnlAllAnsNumber"
                       << "Ввод числового ответа";
    // Type 5 keeps the views of the question before it (4).
    QTest::newRow("5") << 6 << "pnlNumber"
                       << "pnlAllAnsNumber"
                       << "Ввод числового ответа";
}

void TestProtocols::viewByType()
{
    QFETCH(int, quest);
    TfmProtView *view = openView(12);
    QVERIFY(view);
    QCOMPARE(view->minimumSize(), QSize(800, 600));
    QCOMPARE(view->size(), QSize(1024, 768));
    // Walks through the questions from 1 up instead of jumping to the one asked for. Type 5 keeps
    // the views of its predecessor, so question 6 has to be reached from question 5.
    for (int code = 1; code <= quest; ++code)
        QVERIFY(view->dstPQuest1->locate(QStringLiteral("SYSQUESTCODE"), code));
    QTEST(view->answerViews->currentWidget()->objectName(), "view");
    QTEST(view->lbTZ->text(), "title");
    QTEST(view->lbAllAnsTZ->text(), "title");
    // Asks isHidden() and not isVisible(): the panel around these widgets is closed at this point,
    // so isVisible() would be false for all four. Exactly one may be left unhidden.
    QStringList shown;
    for (QWidget *w : std::initializer_list<QWidget *>{view->ehAllAnswer, view->ehAllAnsSequence,
                                                       view->pnlAllAnsEquivalent, view->pnlAllAnsNumber})
        if (!w->isHidden())
            shown << w->objectName();
    QFETCH(QString, allView);
    QCOMPARE(shown, QStringList{allView});
}

// Protocols of test type 1 cover the marks 5 to 2; 15 and 20 are of types 2 and 3, where the mark
// is a total. The neutral colour is taken from the running palette, since it depends on the style.
void TestProtocols::markColours_data()
{
    QTest::addColumn<int>("prot");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("5 lime") << 12 << "5" << QColor(0x00, 0xFF, 0x00);
    QTest::newRow("4 yellow") << 7 << "4" << QColor(0xFF, 0xFF, 0x00);
    QTest::newRow("3 orange") << 8 << "3" << QColor(0xFF, 0x80, 0x00);
    QTest::newRow("2 red") << 9 << "2" << QColor(0xFF, 0x00, 0x00);
    QTest::newRow("12.5 keeps yellow") << 15 << "12,5" << QColor(0xFF, 0xFF, 0x00);
    QTest::newRow("long total, neutral") << 20 << "17,33" << QApplication::palette().color(QPalette::Button);
}

void TestProtocols::markColours()
{
    QFETCH(int, prot);
    TfmProtView *view = openView(prot);
    QVERIFY(view);
    QTEST(view->edMark->text(), "text");
    // The colour is the background of the mark field, held in its palette's Base role.
    QTEST(view->edMark->palette().color(QPalette::Base), "colour");
}

void TestProtocols::parameters()
{
    TfmProtView *view = openView(12);
    QVERIFY(view);
    // The stored markup must appear letter for letter.
    QCOMPARE(view->edFIO->text(), QStringLiteral("Иванов <b>И.И.</b>"));
    QCOMPARE(view->edCurDate->text(), QStringLiteral("05.03.2024"));
    // Stored as 01:05:30 and shown in hours, minutes and seconds.
    QCOMPARE(view->edTestInterval->text(), QStringLiteral("01ч. 05м. 30с."));
    QCOMPARE(view->cbTestType->currentText(), QStringLiteral("4-х бальная оценка"));
    QCOMPARE(view->edTemaName->text(), QStringLiteral("Тема А"));
    QCOMPARE(view->memDocName->toPlainText(), QStringLiteral("Документ 1"));
    QVERIFY(view->edNextDate->isVisible() && view->hasNextDate());
    // The viewer hands the card setting of its protocol back through the shared choice: 1 for
    // protocol 12, 0 for protocol 20 below.
    QCOMPARE(int(m_choice.ByTicketSet), 1);
    // The second viewer takes over the same global, so the first must be gone before it opens.
    view->close();
    flushDeletes();

    view = openView(20);
    QVERIFY(view);
    QVERIFY(!view->edNextDate->isVisible() && !view->lbNextDate->isVisible() && !view->hasNextDate());
    QCOMPARE(int(m_choice.ByTicketSet), 0);
    QCOMPARE(view->cbTestType->currentText(), QStringLiteral("Сумма балов и штрафов"));
}

void TestProtocols::answerCells()
{
    TfmProtView *view = openView(12);
    QVERIFY(view);
    QStringList states;
    // Column index of the result in the question grid. The first four rows are questions 1 to 4
    // with results 1, 2, 2, 2.
    const int correct = 3;
    for (int row = 0; row < 4; ++row)
        states << view->ehQuest->view()->model()->index(row, correct).data().toString();
    QCOMPARE(states, (QStringList{"Верный", "Неверный", "Неверный", "Неверный"}));

    QVERIFY(view->dstPQuest1->locate(QStringLiteral("SYSQUESTCODE"), 2));
    QAbstractItemModel *m = view->ehAnswer->view()->model();
    // Three answers are stored, but the grid lists just the two chosen ones.
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->index(0, 2).data().toString(), QStringLiteral("Верно"));
    QCOMPARE(m->index(0, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0x00, 0xFF, 0x00));
    QCOMPARE(m->index(1, 2).data().toString(), QStringLiteral("Неверно"));
    QCOMPARE(m->index(1, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xFF, 0x00, 0x00));

    QVERIFY(view->dstPQuest1->locate(QStringLiteral("SYSQUESTCODE"), 3));
    // A sequence question has a grid of its own, so the model is fetched anew; the earlier pointer
    // belongs to the choice grid.
    m = view->ehAnsSequence->view()->model();
    QStringList entered;
    for (int row = 0; row < m->rowCount(); ++row)
        entered << m->index(row, 2).data().toString();
    // Steps stay in the order of their codes, with the places given beside them: 2, none, 3.
    QCOMPARE(entered, (QStringList{"2", "", "3"}));

    QVERIFY(view->dstPQuest1->locate(QStringLiteral("SYSQUESTCODE"), 5));
    QCOMPARE(view->edAnsNumEtalon->text(), QStringLiteral("3,5"));
    QCOMPARE(view->edAnsNumSet->text(), QStringLiteral("3,25"));
    QCOMPARE(view->meSelCorrAns->text(), QStringLiteral("Неверно"));
    QCOMPARE(view->meSelCorrAns->palette().color(QPalette::Base), QColor(0xFF, 0x00, 0x00));
}

void TestProtocols::cellButtonsOnlyOnCurrentRow()
{
    TfmProtView *view = openView(12);
    QVERIFY(view);
    DataGrid *g = view->ehQuest;
    const GridColumn &text = g->column(2);
    // Asks the button's own rule for a given row, which may be any row and not just the current
    // one.
    auto enabled = [&](int row, int button) { return text.buttons().at(button).enabled(row); };
    // Question 2 (row 1) has a link and a picture; question 1 (row 0) neither.
    QVERIFY(!enabled(1, 0) && !enabled(1, 1));
    QVERIFY(!enabled(0, 0) && !enabled(0, 1));
    // Moves to question 2. The same two buttons that were off a moment ago must now be on, which
    // shows that having a link is not enough: the row must also be current.
    view->dstPQuest1->setCurrentRow(1);
    QVERIFY(enabled(1, 0) && enabled(1, 1));
    QVERIFY(view->bLib->isEnabled() && view->bPicture->isEnabled());
    view->dstPQuest1->setCurrentRow(2);
    // Question 3 has no link and no picture, so leaving question 2 turns everything off, including
    // the buttons outside the grid.
    QVERIFY(!enabled(1, 0) && !enabled(2, 0) && !enabled(2, 1));
    QVERIFY(!view->bLib->isEnabled() && !view->bPicture->isEnabled());
}

void TestProtocols::shortView()
{
    TfmProtView *view = openView(12, false);
    QVERIFY(view);
    QVERIFY(view->pnlExaminer->isVisible() && !view->pnlQuestAns->isVisible());
    // Printing and the answer switches belong to the full form and must not show here.
    for (QWidget *w :
         std::initializer_list<QWidget *>{view->bPrint, view->cbAllQuest, view->cbAllAns, view->cbAllAnsQuest})
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    QVERIFY(view->pnlParamTest->isVisible());
    QCOMPARE(view->memEx->font().family(), QStringLiteral("Courier New"));
    QCOMPARE(view->memEx->toPlainText(), QStringLiteral("Петров П.П.\nСидоров С.С."));
    QVERIFY(view->pnlExaminer->findChild<QLabel *>()->text() == QStringLiteral("Комиссия:"));
}

void TestProtocols::allAnswersPanel()
{
    TfmProtView *view = openView(12);
    QVERIFY(view);
    QVERIFY(view->pnlParamTest->isVisible() && !view->pnlAllAnswer->isVisible());
    // The box swaps two panels: the test's parameters give way to all answers, and a second click
    // brings them back.
    view->cbAllAnsQuest->click();
    QVERIFY(!view->pnlParamTest->isVisible() && view->pnlAllAnswer->isVisible());
    QVERIFY(view->dstPQuest1->locate(QStringLiteral("SYSQUESTCODE"), 4));
    QVERIFY(view->pnlAllAnsEquivalent->isVisible());
    // All three right-hand rows of question 4 count, including the one that has no partner on the
    // left.
    QCOMPARE(view->ehAllAnsAnsAssociative->view()->model()->rowCount(), 3);
    view->cbAllAnsQuest->click();
    QVERIFY(view->pnlParamTest->isVisible() && !view->pnlAllAnswer->isVisible());
}

// The theme table can be checked from the seed. Theme 1: 2 right of 8 is 25%, the other 6 are 75%,
// points 1 + 0.5 + 1 + 1 + 1 + 1 + 0 + 1 = 6,50. Theme 2: 2 of 2. Totals: 4 of 10 and 8,50. The
// incomplete question 6 counts as wrong under this test type.
void TestProtocols::printout_data()
{
    QTest::addColumn<bool>("allQuest");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // In the order they are printed.
    const QStringList common{
        "ПРОТОКОЛ",
        "Фамилия И.О. Иванов <b>И.И.</b>",
        "Дата тестирования 05.03.2024",
        "Результат 5",
        "Время тестирования 01ч. 05м. 30с.",
        "Следующая проверка 05.03.2025",
        "Билет Комплект/билет 3",
        "Тип оценки 4-х бальная оценка",
        "Т Е М Ы Всего Правильных Неправильных Неполных Баллы",
        "Тема А 8 2 (25%) 6 (75%) 0 (0%) 6,50",
        "Тема <b>Б</b> 2 2 (100%) 0 (0%) 0 (0%) 2,00",
        "И Т О Г О : 10 4 (40%) 6 (60%) 0 (0%) 8,50",
    };
    // What both rows print for the questions answered wrongly, in print order. The lists given by
    // the person are sorted by the place entered, with "-" first; the right lists are sorted by
    // the right place.
    QStringList wrongBlocks{
        "ТЕМА: Тема А",
        "ДОКУМЕНТ: Документ 1",
        "Тестовое задание № 2",
        "Вопрос: Вопрос 2",
        "Всего ответов: 2 Выбрано: 1 Из них правильных: 1",
        "Ответ: 1. (верно) Ответ один",
        "2. Ответ два",
        "Все ответы: 1. (верно) Ответ один",
        "3. (верно) Ответ три",
        "Тестовое задание № 3",
        "Последовательность введена неверно.",
        "Введена последовательность:",
        "-. Шаг Б",
        "2. Шаг А",
        "3. Шаг В",
        "Верная последовательность:",
        "Тестовое задание № 4",
        "Соответствие установлено неверно.",
        "Установлено соответствие:",
        "1. Утв один -. Асс один",
        "2. Утв два 1. Асс два",
        "2. Асс лишняя",
        "хвост",
        "Верное соответствие:",
        "1. Утв один 1. Асс один",
        "3. Асс лишняя",
        "хвост",
        "Тестовое задание № 5",
        "Введён неверный ответ: 3,25",
        "Правильный ответ: 3,5",
        "Тестовое задание № 8",
        "Ответ: Выбранных ответов нет",
    };
    const QString board = QStringLiteral("Петров П.П.");
    // mid(2) drops the theme and document headings from the shared list, because here question 1
    // is printed between them and question 2.
    QTest::newRow("all questions")
        << true
        << (common + QStringList{"ТЕМА: Тема А", "ДОКУМЕНТ: Документ 1", "Тестовое задание № 1"} + wrongBlocks.mid(2)
            + QStringList{"ДОКУМЕНТ: Документ 2", "Тестовое задание № 7", "ТЕМА: Тема <b>Б</b>",
                          "Тестовое задание № 10", "Последовательность введена верно.", board})
        << QStringList{"Неверные ответы", "Тема без вопросов"};
    QTest::newRow("wrong only") << false << (common + QStringList{"Неверные ответы"} + wrongBlocks + QStringList{board})
                                << QStringList{"Тестовое задание № 1", "Тестовое задание № 7", "ДОКУМЕНТ: Документ 2",
                                               "ТЕМА: Тема <b>Б</b>", "Тема без вопросов"};
}

void TestProtocols::printout()
{
    // The PDF can't be read back without the tool, so the case is reported as skipped and not as
    // failed.
    if (!readback::haveTools())
        QSKIP("pdftotext missing (poppler-utils)");
    QFETCH(bool, allQuest);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QString document;
    QString text = printed(12, allQuest, true, &document);
    QVERIFY(!text.isEmpty());
    // The reader drops or adds spaces its own way: the order of the texts is read from the PDF
    // without spaces, the fixed texts with their spaces from the report itself.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // The expected texts lose their spaces below in the same way, so both sides compare alike.
    text.remove(space);
    for (const char *fixed :
         {"  И Т О Г О :", "Т Е М Ы ", "               Всего ответов: 2             Выбрано: 1",
          "               Последовательность введена неверно.", "      Все ответы:", "1.  (верно) Ответ один"})
        QVERIFY2(document.contains(QString::fromUtf8(fixed)), fixed);
    // The search goes on behind the last hit. That enforces the order and lets a text such as
    // "хвост" be listed twice and be found at two places.
    int at = 0;
    for (QString piece : present) {
        piece.remove(space);
        const int found = text.indexOf(piece, at);
        QVERIFY2(found >= 0,
                 qPrintable(QStringLiteral("missing or out of order: ") + piece + QStringLiteral("\n") + text));
        at = found + piece.size();
    }
    // Without spaces "№ 1" would also match "№ 10". That does no harm in the row that lists it, as
    // question 10 is right and not printed there either.
    for (QString piece : absent)
        QVERIFY2(!text.contains(piece.remove(space)), qPrintable(piece));
}

// The counts in each row add up to 4 of 5, because result 4 falls in no column. Under test type 1
// the results 0, 2 and 3 are all wrong, 3 of 5 or 60%; under type 2 the incomplete one moves to a
// column of its own.
void TestProtocols::counting_data()
{
    QTest::addColumn<int>("testType");
    QTest::addColumn<QString>("row");
    // Results 0 (skipped), 1, 2, 3 (incomplete) and 4 (neither), one question each.
    QTest::newRow("four-point") << 1 << "Счёт 5 1 (20%) 3 (60%) 0 (0%)";
    QTest::newRow("points") << 2 << "Счёт 5 1 (20%) 2 (40%) 1 (20%)";
    QTest::newRow("points and penalties") << 3 << "Счёт 5 1 (20%) 1 (20%) 2 (40%)";
}

void TestProtocols::counting()
{
    if (!readback::haveTools())
        QSKIP("pdftotext missing (poppler-utils)");
    QFETCH(int, testType);
    // Changed before the viewer opens and reads the protocol. The next row starts from a fresh
    // seed, so the change needs no undoing.
    m_fx.run(QStringLiteral("update Protocol set TestType = %1 where ProtCode = 40;\n").arg(testType));
    const QString text = printed(40, true, true);
    QFETCH(QString, row);
    QVERIFY2(text.contains(row), qPrintable(text));
}

void TestProtocols::resultLine_data()
{
    QTest::addColumn<int>("prot");
    QTest::addColumn<QString>("line");
    // The line break is part of the check: under test type 1 nothing may follow the mark, no
    // "баллов из".
    QTest::newRow("type 1, as stored") << 9 << "Результат 2\n";
    // The maximum is Correct times the number of questions: 2.5 * 8 = 20,00 here and 2 * 3 = 6,00
    // in the next row, where the mark is not cut down to it.
    QTest::newRow("type 2") << 15 << "Результат 12,50 баллов из 20,00";
    QTest::newRow("type 3") << 20 << "Результат 17,33 баллов из 6,00";
}

void TestProtocols::resultLine()
{
    if (!readback::haveTools())
        QSKIP("pdftotext missing (poppler-utils)");
    QFETCH(int, prot);
    const QString text = printed(prot, true, true);
    QFETCH(QString, line);
    QVERIFY2(text.contains(line), qPrintable(text));
    // Protocol 20 is the one seeded with neither next date nor card, so its printout must carry
    // both replacement texts.
    if (prot == 20)
        QVERIFY(text.contains(QStringLiteral("Следующая проверка Не установлена"))
                && text.contains(QStringLiteral("Билет Не использовался")));
}

namespace {

// A text as the RTF writer spells it: code page 1251 bytes as \'xx, a label's spaces as \~.
QByteArray rtfSpelled(const QString &text)
{
    QByteArray out;
    // Turns "В" into \'c2 and a space into \~. Other ASCII passes unchanged, so a label with a
    // backslash or brace would not be spelled as RTF needs it; the labels used here have none.
    for (QChar ch : text) {
        if (ch == QLatin1Char(' '))
            out += "\\~";
        else if (ch.unicode() < 0x80)
            out += char(ch.unicode());
        else
            out += "\\'" + fb::toWin1251(QString(ch)).toHex();
    }
    return out;
}

} // namespace

// The printout exported as the readers open it. RTF: every label of a question block hangs, a
// left indent with a first-line indent as deep back, and the counts of the theme table stand
// at the foot of their row (the last line of a wrapped name). HTML: the label is the only box
// of its paragraph, its list beside it; the counts sit at the foot of their cells.
void TestProtocols::exportsAsReadersShowThem()
{
    TfmProtView *view = openView(12);
    QVERIFY(view);
    view->cbAllQuest->setChecked(true);
    view->cbAllAns->setChecked(true);
    // One report serves both exports and is still asked for its font after the viewer has been
    // closed and deleted.
    auto r = view->rProtNew();
    const QString rtfFile = m_dir.filePath(QStringLiteral("prot.rtf"));
    const QString htmlFile = m_dir.filePath(QStringLiteral("prot.html"));
    QVERIFY(report::exportTo(*r, report::Format::Rtf, rtfFile));
    QVERIFY(report::exportTo(*r, report::Format::Html, htmlFile));
    view->close();
    flushDeletes();

    QFile rtfIn(rtfFile);
    QVERIFY(rtfIn.open(QIODevice::ReadOnly));
    // The checks below rely on the writer putting each paragraph and each table row definition on
    // a line of its own.
    const QList<QByteArray> paragraphs = rtfIn.readAll().split('\n');
    // Captures the left indent and the depth of the first-line indent. In \li900\ri0\fi-900 both
    // are 900, so the label starts at the margin and further lines align at 900.
    const QRegularExpression hang(QStringLiteral("\\\\li(\\d+)\\\\ri\\d+\\\\fi-(\\d+)"));
    for (const char *label : {"Вопрос: ", "Ответ: ", "      Все ответы:", "Правильный ответ: "}) {
        const QByteArray spelled = rtfSpelled(QString::fromUtf8(label));
        // Counts the paragraphs met, so that a label missing from the file fails instead of
        // passing unchecked.
        int found = 0;
        for (const QByteArray &par : paragraphs) {
            if (!par.contains("\\b " + spelled))
                continue;
            ++found;
            const auto m = hang.match(QString::fromLatin1(par));
            QVERIFY2(m.hasMatch() && m.captured(1) == m.captured(2) && m.captured(1).toInt() > 0, par.constData());
        }
        QVERIFY2(found > 0, label);
    }
    // A row counts when exactly five cells are aligned to the bottom: total, right, wrong,
    // incomplete and points.
    int bottomRows = 0;
    for (const QByteArray &line : paragraphs)
        if (line.startsWith("\\trowd") && line.count("\\clvertalb") == 5)
            ++bottomRows;
    QCOMPARE(bottomRows, 3); // two themes and the totals

    // Label and value keep a gap a reader sees however it sets the label a little wider: the
    // all-answers value starts a space and a millimetre past its label's text, the title's values some
    // room into their column after a 4 cm label column ("Следующая проверка" fills it but for a
    // few points).
    const QFont labelFont = report::charFormat(r->defaultFont().withBold()).font();
    // From pixels at 96 dpi to twips at 1440 per inch, 15 twips a pixel: a label 100 pixels wide
    // is 1500 twips.
    const double labelTwips =
        QFontMetricsF(labelFont).horizontalAdvance(QStringLiteral("      Все ответы:")) / 96.0 * 1440;
    const double spaceTwips = QFontMetricsF(labelFont).horizontalAdvance(QLatin1Char(' ')) / 96.0 * 1440;
    int allAnsRtf = 0;
    const QRegularExpression stopAt(QStringLiteral("\\\\tx(\\d+)"));
    for (const QByteArray &par : paragraphs)
        if (par.contains("\\b " + rtfSpelled(QStringLiteral("      Все ответы:")))) {
            ++allAnsRtf;
            const auto m = stopAt.match(QString::fromLatin1(par));
            QVERIFY(m.hasMatch());
            // The tab stop must lie more than a space plus 40 twips, about 0.7 mm, behind the
            // label's end.
            QVERIFY2(m.captured(1).toDouble() - labelTwips > spaceTwips + 40, par.constData());
        }
    QVERIFY(allAnsRtf > 0);
    int titleRows = 0;
    // 2268 twips are 4 cm, the label column's right edge, which is what tells the title rows from
    // other table rows.
    for (const QByteArray &line : paragraphs)
        if (line.startsWith("\\trowd") && line.contains("\\cellx2268")) {
            ++titleRows;
            const QRegularExpression pad(QStringLiteral("\\\\cellx2268\\\\clpadt(\\d+)\\\\clpadft3\\\\cellx"));
            const auto m = pad.match(QString::fromLatin1(line));
            // At least 1 mm of padding: 0.1 / 2.54 * 1440 rounds to 57 twips.
            QVERIFY2(m.hasMatch() && m.captured(1).toInt() >= qRound(0.1 / 2.54 * 1440), line.constData());
        }
    QCOMPARE(titleRows, 10);

    QFile htmlIn(htmlFile);
    QVERIFY(htmlIn.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(htmlIn.readAll());
    int allAnswers = 0;
    // Each piece ends where a paragraph closes, so the count of boxes below is per paragraph.
    for (const QString &p : html.split(QStringLiteral("</p>"))) {
        if (!p.contains(QStringLiteral("Все ответы:")))
            continue;
        ++allAnswers;
        QCOMPARE(p.count(QStringLiteral("display:inline-block")), 1);
        QVERIFY2(p.contains(QRegularExpression(QStringLiteral("Все ответы:</span> </span><span[^>]*>1\\. "))),
                 qPrintable(p));
        // A box at least as wide as the stop: a wider label pushes its value on.
        QVERIFY2(p.contains(QStringLiteral("white-space:pre;min-width:")), qPrintable(p));
    }
    QVERIFY(allAnswers > 0);
    // Finds the cell that holds the next date and captures its left padding in centimetres; 0.1 is
    // the same millimetre as in the RTF check.
    const QRegularExpression titleValue(
        QStringLiteral("<td style=\"padding-left:(\\d+\\.\\d+)cm;[^\"]*\">[^<]*<span[^>]*>05\\.03\\.2025"));
    const auto next = titleValue.match(html);
    QVERIFY2(next.hasMatch() && next.captured(1).toDouble() >= 0.1, qPrintable(html.left(3000)));
    // Three rows of the theme table, two themes and the totals, with five counts each.
    QCOMPARE(html.count(QStringLiteral("vertical-align:bottom;")), 15);
}

// Both rows expect the same texts; the point is that the C locale, whose own separator is a dot,
// changes nothing.
void TestProtocols::numbersInTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("etalon");
    QTest::newRow("C") << "C"
                       << "3,25"
                       << "3,5";
    QTest::newRow("ru_RU") << "ru_RU"
                           << "3,25"
                           << "3,5";
}

// The viewer and its printout write numbers the Russian way (decimal comma) whatever the locale,
// as the runner of the same program does.
void TestProtocols::numbersInTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, set);
    QFETCH(QString, etalon);
    // Held to the end of the case, so the viewer and the printout below are both made under this
    // locale.
    const testsupport::LocaleScope scope(locale);
    TfmProtView *view = openView(12);
    QVERIFY(view);
    QVERIFY(view->dstPQuest1->locate(QStringLiteral("SYSQUESTCODE"), 5));
    QCOMPARE(view->edAnsNumSet->text(), set);
    QCOMPARE(view->edAnsNumEtalon->text(), etalon);
    view->close();
    flushDeletes();
    // Placed after the checks on the screen fields, so those are still made where the PDF tool is
    // missing.
    if (!readback::haveTools())
        QSKIP("pdftotext missing (poppler-utils)");
    // Question 5 was answered wrongly, so it is printed although right answers are left out.
    const QString text = printed(12, false, true);
    QVERIFY2(text.contains(QStringLiteral("Введён неверный ответ: ") + set), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Правильный ответ: ") + etalon), qPrintable(text));
}

void TestProtocols::allRightProtocol()
{
    TfmProtView *view = openView(30);
    QVERIFY(view);
    view->cbAllQuest->setChecked(false);
    // The report's text is read directly, so this case doesn't need the PDF tool.
    auto r = view->rProtNew();
    const QString text = r->document()->toPlainText();
    QVERIFY(!text.contains(QStringLiteral("Неверные ответы")));
    QVERIFY(!text.contains(QStringLiteral("Тестовое задание")));
    QVERIFY(text.contains(QStringLiteral("Петров П.П.")));
    // The board's text alone is in the default font, not Courier New.
    QTextCursor c = r->document()->find(QStringLiteral("Петров"));
    QVERIFY(!c.isNull());
    // After find() the cursor stands at the end of the match, and charFormat() gives the format of
    // the character before it, so this is the font of the name itself.
    QVERIFY(c.charFormat().fontFamilies().toStringList().value(0) != QStringLiteral("Courier New"));
    // The controls have to be back in place once the build is over: check box shown, bar hidden,
    // printing allowed.
    QVERIFY(view->cbAllQuest->isVisible() && !view->pb->isVisible() && view->bPrint->isEnabled());
}

// Protocol 50 stores the questions of its documents interleaved, out of code order, one without
// a theme and one under a document of another theme, and answers out of AnsCode order. Each
// question prints under its own document, in the order a statement per document returns them.
void TestProtocols::questionsFollowTheirDocuments()
{
    QString s = protocolRow({50, 1, 4});
    s += temaRow(50, 1, QStringLiteral("Тема один"));
    s += temaRow(50, 2, QStringLiteral("Тема два"));
    s += docRow(50, 1, 1, QStringLiteral("Док один"));
    s += docRow(50, 1, 2, QStringLiteral("Док два"));
    s += docRow(50, 2, 3, QStringLiteral("Док три"));
    // Fields are protocol, question, theme, document, type, result. Question 8 names document 1
    // under theme 2, while document 1 is stored under theme 1, so no heading can claim it.
    for (const Q &q : {Q{50, 5, 1, 2, 1, 2}, Q{50, 3, 1, 1, 1, 2}, Q{50, 9, 2, 3, 1, 2}, Q{50, 1, 1, 2, 1, 2},
                       Q{50, 8, 2, 1, 1, 2}, Q{50, 4, 1, 1, 1, 2}})
        s += questRow(q);
    // Written by hand because questRow always sets a theme and a document; here both stay NULL.
    s += QStringLiteral("insert into ProtQuest (ProtCode, SysQuestCode, SysQuestLevel, QuestType, Correct)"
                        " values (50, 7, 1, 1, 2);\n");
    s += ansRow(50, 3, 2, QStringLiteral("Второй"), 0, 0, 0, 1, 0, 0);
    s += ansRow(50, 3, 1, QStringLiteral("Первый"), 1, 0, 0, 1, 1, 1);
    s += ansRow(50, 4, 1, QStringLiteral("Четвёртого"), 1, 0, 0, 1, 1, 1);
    m_fx.run(s);

    // Builds the expected order by asking the base document by document, without an ORDER BY, so
    // the test compares with the order the base itself returns and not with a sorted one.
    QStringList expected;
    for (const QString &tema : m_fx.rows(QStringLiteral("select TemaCode from ProtTema where ProtCode = 50")))
        for (const QString &doc :
             m_fx.rows(QStringLiteral("select DocCode from ProtDoc where ProtCode = 50 and TemaCode = %1").arg(tema)))
            for (const QString &quest :
                 m_fx.rows(QStringLiteral("select SysQuestCode from ProtQuest where ProtCode = 50"
                                          " and TemaCode = %1 and TemaLevel = 1 and DocCode = %2"
                                          " and DocLevel = 1")
                               .arg(tema, doc)))
                expected << quest;
    // Seven questions are stored; 7 and 8 belong to no document, which leaves five.
    QCOMPARE(expected.size(), 5);

    QString document;
    const QString text = printed(50, true, true, &document);
    QStringList numbers;
    static const QRegularExpression number(QStringLiteral("Тестовое задание № (\\d+)"));
    for (auto it = number.globalMatch(document); it.hasNext();)
        numbers << it.next().captured(1);
    // The numbers come from the report's text, in print order, and so cover both the order and the
    // absence of 7 and 8.
    QCOMPARE(numbers, expected);
    const int third = document.indexOf(QStringLiteral("Тестовое задание № 3"));
    const int fourth = document.indexOf(QStringLiteral("Тестовое задание № 4"));
    // Searched from question 3 onwards. "Первый" has AnsCode 1 but was inserted second, so its
    // coming first shows that answers are ordered by code.
    const int first = document.indexOf(QStringLiteral("Первый"), third);
    QVERIFY(third >= 0 && first > third && document.indexOf(QStringLiteral("Второй"), third) > first);
    QVERIFY(document.indexOf(QStringLiteral("Четвёртого")) > fourth && fourth >= 0);
    // The answer of question 4 must not turn up under an earlier question.
    QVERIFY(!document.left(fourth).contains(QStringLiteral("Четвёртого")));
    // The totals leave out the two unclaimed questions as well: four in theme one, one in theme
    // two, five in all, every one wrong.
    QVERIFY2(text.contains(QStringLiteral("Тема один 4 0 (0%) 4 (100%)"))
                 && text.contains(QStringLiteral("Тема два 1 0 (0%) 1 (100%)"))
                 && text.contains(QStringLiteral("ИТОГО: 5 0 (0%) 5 (100%)")),
             qPrintable(text));
}

// The bar counts every question of the walk, printed or not, while its painting is held back
// between steps; afterwards it paints again.
void TestProtocols::progressMovesPerQuestion()
{
    TfmProtView *view = openView(12);
    QVERIFY(view);
    view->cbAllQuest->setChecked(false);
    QList<int> seen; // the bar's value whenever the build lets events through, once per theme
    // With an interval of 0 the timer fires whenever the build processes events, which makes it a
    // probe into the running build.
    QTimer watch;
    connect(&watch, &QTimer::timeout, view, [&] {
        // Ticks before or after the build are ignored, so the first sample comes from the build
        // itself.
        if (view->isBuildingReport())
            seen << view->pb->value();
    });
    watch.start(0);
    auto r = view->rProtNew();
    watch.stop();
    QVERIFY(r);
    // value() gives 0 if no such sample was taken, so a build that lets no events through fails
    // here instead of reading past the end.
    QCOMPARE(seen.value(0), 8); // theme "Тема А": eight questions, two of them right
    QCOMPARE(seen.value(1), 10);
    // Ten although right answers are not printed: the bar follows the questions visited, not those
    // written out.
    QCOMPARE(view->pb->value(), 10);
    QVERIFY(view->pb->updatesEnabled());
}

void TestProtocols::buildErrorRestoresTheViewer()
{
    TfmProtView *view = openView(12);
    QVERIFY(view);
    // The base goes away under the viewer: the build fails at its first query.
    dm->DB_Prot->disconnect();
    DialogDriver driver;
    // Goes through the button's handler and not rProtNew(), because the failure has to end in a
    // message and not in an exception leaving the handler.
    view->bPrintClick();
    QCOMPARE(driver.count(), 1);
    QCOMPARE(driver.last().caption, QStringLiteral("Ошибка"));
    // The flag, the check boxes, the bar and the buttons must all be restored on the way out of a
    // failed build too, or the viewer would be left locked.
    QVERIFY(!view->isBuildingReport());
    QVERIFY(view->cbAllQuest->isVisible() && view->cbAllAns->isVisible() && !view->pb->isVisible());
    QVERIFY(view->bPrint->isEnabled() && view->bExit->isEnabled());
}

// Supplies main() with an application object for the widgets. The moc output is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestProtocols)
#include "tst_protocols.moc"
