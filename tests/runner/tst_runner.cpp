// The test runner on a real base, driven through its widgets, with a scripted draw and a clock
// the test moves: how each question type is shown and answered, navigation, the measured time,
// ending and aborting a test, pictures.
#include "Minimise.h"
#include "ScriptedRandom.h"
#include "TestChoiceBuilder.h"
#include "TestingFixture.h"
#include "TypedNumbers.h"

#include "common/frame/SharedState.h"
#include "common/library/ViewPict.h"
#include "testing/Testing.h"

#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <map>

using namespace testingtest;
using testsupport::DialogDriver;
using testsupport::TestChoiceBuilder;

namespace {

// Program 1, theme 1; question k stands alone in document k. 1: choice, answers 1 and 2 right of
// four, with a picture; 2: sequence of three; 3: matching, statements S1 (code 1) and S2 (code
// 2) with associations X (1) and Y (2); 4: numeric 2.5 within 0.1; 5: a type the runner does not
// know; 6 to 8: choice of two, the first right.
QString seed()
{
    QStringList s{QStringLiteral("insert into Tema values (1, 1, 'Тема')"),
                  QStringLiteral("insert into Programm values (1, 1, 1, 'П')")};
    // Indexed by k - 1: question 5 takes types[4] = 9, the type the runner does not know.
    const int types[] = {1, 2, 3, 4, 9, 1, 1, 1};
    // Document k carries the same code as its only question, so a composition that names document
    // k draws question k. compositionOf() relies on this.
    for (int k = 1; k <= 8; ++k) {
        s << QStringLiteral("insert into Doc values (%1, 1, 'Документ %1', '')").arg(k)
          << QStringLiteral("insert into TemaDoc values (1, 1, %1, 1)").arg(k)
          << QStringLiteral("insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel,"
                            " RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText, PictFile) values"
                            " (%1, 1, 1, 1, %1, 1, 0, 0, 0, %1, %2, 'Вопрос %1', %3)")
                 .arg(k)
                 .arg(types[k - 1])
                 .arg(k == 1 ? QStringLiteral("'.png'") : QStringLiteral("null"))
          << QStringLiteral("insert into QuestProg values (1, 1, %1, 1)").arg(k);
    }
    // num and prec go into the statement without quotes, so the default text "null" becomes an SQL
    // null and "2.5" a number. text is put between quotes and must not hold a quote itself.
    auto answer = [&s](int q, int code, const QString &text, int correct, int type, const QString &num = "null",
                       const QString &prec = "null") {
        s << QStringLiteral("insert into Answer values (%1, 1, %2, '%3', %4, %5, %6, %7)")
                 .arg(q)
                 .arg(code)
                 .arg(text)
                 .arg(correct)
                 .arg(type)
                 .arg(num, prec);
    };
    // Answers 1 and 2 get correct = 1, answers 3 and 4 get 0: the "2 of 4" of the prompt in
    // showing_data().
    for (int c = 1; c <= 4; ++c)
        answer(1, c, QStringLiteral("В%1").arg(c), c <= 2 ? 1 : 0, 0);
    for (int c = 1; c <= 3; ++c)
        answer(2, c, QStringLiteral("Шаг %1").arg(c), 0, 0);
    // For matching, the correct column holds the pairing code and the type column the side: 1 a
    // statement, 2 an association. S1 and X share code 1, S2 and Y code 2. The sides alternate by
    // AnsCode, yet the runner holds the statements first, which is why typedPositions() finds the
    // first association at index 2.
    answer(3, 1, QStringLiteral("S1"), 1, 1);
    answer(3, 2, QStringLiteral("X"), 1, 2);
    answer(3, 3, QStringLiteral("S2"), 2, 1);
    answer(3, 4, QStringLiteral("Y"), 2, 2);
    answer(4, 1, QString(), 0, 0, QStringLiteral("2.5"), QStringLiteral("0.1"));
    answer(5, 1, QStringLiteral("U"), 1, 0);
    // Three alike questions, so that navigation can be tested without the question type playing a
    // part.
    for (int q = 6; q <= 8; ++q) {
        answer(q, 1, QStringLiteral("Да"), 1, 0);
        answer(q, 2, QStringLiteral("Нет"), 0, 0);
    }
    // The join puts a separator between statements but not after the last one, so that one is
    // added here with the commit.
    return s.join(QStringLiteral(";\n")) + QStringLiteral(";\ncommit;\n");
}

// The random integers of a draw that asks the questions in the given order and offers every
// answer in its AnsCode order.
QVector<int> identityScript(const QList<int> &codes)
{
    // Example: {1, 6} gives 0 1 for the order of the two questions, 0 1 2 3 for the answers of
    // question 1 and 0 1 for those of question 6.
    QVector<int> s;
    // A single question has no order to draw, so no integer is scripted for it. {3} gives just 2
    // 3.
    if (codes.size() > 1)
        for (int i = 0; i < codes.size(); ++i)
            s << i;
    // Codes 4 and 5 add nothing, having one answer apiece. A new question in seed() with several
    // answers needs a branch here, or the script runs out of step with the draw.
    for (int code : codes) {
        if (code == 1)
            s << 0 << 1 << 2 << 3;
        else if (code == 2)
            s << 0 << 1 << 2;
        else if (code == 3)
            s << 2 << 3; // the associations after the two statements
        else if (code >= 6)
            s << 0 << 1;
    }
    return s;
}

// Builds a composition that asks for the one question of each listed document. An empty list gives
// a theme without documents, which is what emptyDraw() needs.
QList<TTema> compositionOf(const QList<int> &codes)
{
    TTema t;
    t.TemaCode = 1;
    t.TemaLevel = 1;
    for (int code : codes) {
        TDoc d;
        d.DocCode = code;
        d.DocLevel = 1;
        // One question in the document and one to select, so the draw has no choice within a
        // document.
        d.qCnt = 1;
        d.SelQuest = 1;
        t.Docs << d;
    }
    // The real theme sits at index 1, behind a default-constructed one.
    return {TTema(), t};
}

// Time stands still between the moves a test makes. start() puts it back to 0, so a value set
// before the runner starts its measurement would be lost.
class FakeTime final : public TimeSource {
public:
    void start() override { ms = 0; }
    qint64 elapsedMs() const override { return ms; }
    qint64 ms = 0;
};

// The same moment is returned at every call, so the start and the end of a test compare equal in
// endTest(), and the seed is constant as well.
class FixedClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 4), QTime(10, 0)); }
    quint64 seed() const override { return 7; }
};

// The runner with its protocol seam watched: what was marked when it was asked to write. Unless
// realProtocol, nothing is written and a finished test just closes the window.
class ProbeRunner : public TfmTesting {
public:
    using TfmTesting::TfmTesting;
    bool saveProtocol() override
    {
        ++saves;
        // A copy, so the marks can be checked as they stood at the moment of writing, whatever the
        // runner does with its own list afterwards.
        saved = QuestEls;
        // In the faked mode the result is the writes flag; refusedProtocol() sets it to false to
        // play a base that does not take the protocol.
        return realProtocol ? TfmTesting::saveProtocol() : writes;
    }
    void showResult() override
    {
        if (realProtocol)
            TfmTesting::showResult();
        else
            close();
    }
    int saves = 0;
    bool writes = true;
    bool realProtocol = false;
    QList<TQuestEl> saved;
};

// The column titles in one string, so that a missing, extra or misplaced column shows in a single
// comparison.
QString columns(DataGrid *g)
{
    QStringList out;
    for (int i = 0; i < g->columnCount(); ++i)
        out << g->column(i).title();
    return out.join(QLatin1Char('|'));
}

// Each dialog the driver met as "caption|text", in order of appearance. Comparing the whole list
// also proves that no other box came up.
QStringList shown(const DialogDriver &driver)
{
    QStringList out;
    for (const testsupport::SeenDialog &d : driver.seen())
        out << d.caption + QLatin1Char('|') + d.text;
    return out;
}

// The colour the widget shows at its right edge, beside its text.
QColor colorOf(QWidget *w)
{
    // The widget is painted into an image and a pixel read from it, so this checks what the user
    // sees, not what the palette claims. The point is two pixels in from the right edge at half
    // height, clear of the text.
    return w->grab().toImage().pixelColor(w->width() - 2, w->height() / 2);
}

// The click goes to the viewport, because that is the widget of a table view that takes the mouse
// and visualRect() answers in its coordinates. The cell has to be scrolled into view.
void clickCell(DataGrid *g, int row, int column)
{
    QTableView *view = g->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(row, column)).center());
}

// The text is read through the view's model, so it is what the grid displays and not what QuestEls
// stores. Tests compare the two separately.
QString cellText(DataGrid *g, int row, int column)
{
    return g->view()->model()->index(row, column).data().toString();
}

// One digit for each widget in the order given: "00111" means the first two are off and the other
// three on.
QString enabledOf(const QList<QWidget *> &widgets)
{
    QString out;
    for (QWidget *w : widgets)
        out += w->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

} // namespace

// Each case sets its regulation in m_chosen, gets a shown runner from open(), drives it through
// its widgets and reads the outcome from the runner, from m_choice or from the protocol base.
// cleanup() removes whatever windows the case left behind.
class TestRunner : public QObject {
    Q_OBJECT

private:
    TestingFixture m_fx;
    // The runner gets a raw pointer to this, to m_time and to m_clock. They are members so that
    // they outlive a runner that is still open when the test function returns.
    std::unique_ptr<ScriptedRandom> m_random;
    FakeTime m_time;
    FixedClock m_clock;
    TestChoiceBuilder m_chosen; // the regulation and program of the case
    TestChoice m_choice;        // the runner's: that, with the composition and the time

    // Opens a runner on the given questions and waits until its draw is done and its window
    // active; null means a wait ran out. With an empty composition the runner may already be gone
    // when this returns, so a non-null result then only says that the wait ended and must not be
    // dereferenced.
    ProbeRunner *open(const QList<int> &codes, int minutes = 45)
    {
        // The runner works on m_choice itself, and the tests read CurTestTime and CurProtCode back
        // from it. While a test runs CurTestTime is in seconds, 45 becoming 2700.
        m_choice = m_chosen.themes(compositionOf(codes)).minutes(minutes);
        // A fresh script for every runner, since the integers are used up by the draw.
        m_random = std::make_unique<ScriptedRandom>(identityScript(codes));
        auto *r = new ProbeRunner(*dm, m_choice, fmMain);
        // The sources are set before show(), because the draw and the measured time start once the
        // window is up.
        r->setRandomSource(m_random.get());
        r->setTimeSource(&m_time);
        r->setClock(&m_clock);
        // cleanup() deletes the runner through this pointer, and several tests wait for it to
        // become null as the sign that the window has gone.
        fmTesting = r;
        r->show();
        // The window may close and delete itself while the events run, as it does after an empty
        // draw, so the wait looks at it through a guarded pointer.
        QPointer<ProbeRunner> guard(r);
        if (!QTest::qWaitFor([guard] { return !guard || guard->DrawDone || !guard->TestRunning; }))
            return nullptr;
        // Focus is given to widgets of the active window only, and the numeric tests depend on
        // focus entering and leaving the field. After an empty draw there is no window to wait
        // for.
        if (guard && guard->DrawDone && !QTest::qWaitForWindowActive(guard))
            return nullptr;
        return r;
    }

    // One tick after the clock moved to ms.
    void tickAt(TfmTesting *r, qint64 ms)
    {
        // The clock is moved before the slot is called, because the slot reads the elapsed time.
        // Calling it directly saves the test from waiting real seconds.
        m_time.ms = ms;
        r->tTimeTimer();
    }

private slots:
    void initTestCase()
    {
        // The whole suite runs under the Russian locale; promptInTheLocale() replaces it for one
        // case at a time.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(m_fx.setUp());
        m_fx.run(DbKind::BTZ, seed());
        // seed() gives question 1 its picture type but no body. The picture is encoded to PNG in
        // memory and bound as a parameter, since binary data does not fit into the text script.
        QImage pict(4, 4, QImage::Format_RGB32);
        pict.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        pict.save(&buffer, "PNG");
        auto c = m_fx.base(DbKind::BTZ).connect();
        fb::Query q(&c->tr, QStringLiteral("update Quest set PictBody = :Body where SysQuestCode = 1"));
        q.setParam(QStringLiteral("Body"), png);
        q.execute();
        // Without the commit the runner, working over another connection, would find no picture.
        c->tr.commit();
    }
    void init()
    {
        m_fx.start();
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        // Rebuilt for every case, because the tests change the regulation in place with
        // keepQuest(), testType(), points() and the like. The defaults are free navigation, the
        // count shown and the four-point mark with bounds 0.9, 0.75 and 0.5.
        m_chosen =
            TestChoiceBuilder().program(1, 1).keepQuest(false).showAnsCnt(true).testType(1).bounds(0.9, 0.75, 0.5);
        m_time.ms = 0;
    }
    void cleanup()
    {
        // The windows go first, while the fixture is still up. Deleting a null pointer does
        // nothing, so a case whose runner closed by itself needs no special handling.
        delete fmTesting.data();
        delete fmViewPict.data();
        m_fx.stop();
    }

    void showing_data();
    void showing();
    void promptInTheLocale_data();
    void promptInTheLocale();
    void choiceTicks_data();
    void choiceTicks();
    void typedPositions_data();
    void typedPositions();
    void numeric_data();
    void numeric();
    void zeroLeft_data();
    void zeroLeft();
    void navigation_data();
    void navigation();
    void marksAndCount();
    void clock_data();
    void clock();
    void timeUpWhileBoxOpen_data();
    void timeUpWhileBoxOpen();
    void timeUpProtocol_data();
    void timeUpProtocol();
    void endTest();
    void refusedProtocol();
    void protocolWrittenAndShown();
    void minimised_data();
    void minimised();
    void abort();
    void emptyDraw();
    void pictures();
    void hintsAndFonts();
};

void TestRunner::showing_data()
{
    // front is the object name of the answer page in front; grids holds column titles with "|"
    // between columns and "/" between two grids, and is empty for a type without a grid.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("grids");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("choice") << 1 << "ehAnswer"
                            << "№|Ответ|Выбран?"
                            << "Выберите 2 правильных ответов из 4";
    QTest::newRow("sequence") << 2 << "ehSequence"
                              << "№|Ответ"
                              << "Пронумеруйте ответы в правильном порядке";
    QTest::newRow("matching") << 3 << "pnlEquivalent"
                              << "№|Утверждение/Соответствует|Ассоциация"
                              << "Установите соответствие";
    QTest::newRow("numeric") << 4 << "pnlNumber"
                             << ""
                             << "Введите число с допустимым отклонением: 0,1";
    QTest::newRow("unknown type: nothing to answer") << 5 << "noAnswer"
                                                     << ""
                                                     << "";
}

void TestRunner::promptInTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("prompt");
    // The C locale would write 0.1 with a point, so equal expectations in both rows show that the
    // comma does not come from the locale.
    QTest::newRow("C") << "C"
                       << "Введите число с допустимым отклонением: 0,1";
    QTest::newRow("ru_RU") << "ru_RU"
                           << "Введите число с допустимым отклонением: 0,1";
}

// The tolerance with a decimal comma whatever the locale, as the protocol viewer shows its numbers.
void TestRunner::promptInTheLocale()
{
    QFETCH(QString, locale);
    // Declared before open(), so that the runner composes its prompt under the tested locale.
    const testsupport::LocaleScope scope(locale);
    ProbeRunner *r = open({4});
    QVERIFY(r);
    QTEST(r->stAnsCnt->text(), "prompt");
}

// Each type as the first question: its area in front, its grids, its prompt in light orange, the
// code and the document.
void TestRunner::showing()
{
    QFETCH(int, code);
    QFETCH(QString, grids);
    ProbeRunner *r = open({code});
    QVERIFY(r);
    QTEST(r->answerArea->currentWidget()->objectName(), "front");
    QStringList g;
    if (code == 1)
        g << columns(r->ehAnswer);
    else if (code == 2)
        g << columns(r->ehSequence);
    else if (code == 3)
        g << columns(r->ehStatement) << columns(r->ehAssociative);
    QCOMPARE(g.join(QLatin1Char('/')), grids);
    QTEST(r->stAnsCnt->text(), "prompt");
    QCOMPARE(colorOf(r->stAnsCnt), TfmTesting::lightOrange);
    QCOMPARE(r->stCode->text(), QStringLiteral("Код: %1").arg(code));
    QCOMPARE(r->lbDoc->toPlainText(), QStringLiteral("Документ %1").arg(code));
    QCOMPARE(r->mQuest->toPlainText(), QStringLiteral("Вопрос %1").arg(code));
    // For the unknown type the page itself is disabled, so there is nothing on it the trainee
    // could change.
    QCOMPARE(r->answerArea->currentWidget()->isEnabled(), code != 5);
    if (code == 3) {
        // Column 0 numbers the statements 1 and 2. On the association side it is the cell to fill
        // in, empty until a code is typed.
        QCOMPARE(cellText(r->ehStatement, 0, 0) + cellText(r->ehStatement, 1, 0), QStringLiteral("12"));
        QCOMPARE(cellText(r->ehAssociative, 0, 0) + cellText(r->ehAssociative, 1, 0), QString());
    }
    // The field starts with "0" and not empty. zeroLeft() and numeric() test how this shown zero
    // is told from an entered one.
    if (code == 4)
        QCOMPARE(r->edNumber->text(), QStringLiteral("0"));
}

void TestRunner::choiceTicks_data()
{
    QTest::addColumn<bool>("showCount");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("count shown") << true << "Выберите 2 правильных ответов из 4";
    // With the count hidden the prompt must not give the number of right answers away.
    QTest::newRow("count hidden") << false << "Выберите правильные ответы из имеющихся";
}

// Two right of four: two ticks turn the prompt green, a third orange, unticking it green again;
// ticking and unticking leaves the question answered with nothing ticked.
void TestRunner::choiceTicks()
{
    QFETCH(bool, showCount);
    m_chosen.showAnsCnt(showCount);
    ProbeRunner *r = open({1, 6});
    QVERIFY(r);
    QTEST(r->stAnsCnt->text(), "prompt");
    // With the count hidden the prompt stays orange throughout, because turning green at two ticks
    // would reveal that two answers are right.
    const QColor right = showCount ? TfmTesting::lightGreen : TfmTesting::lightOrange;
    QList<QColor> colors;
    // The third answer is clicked twice. The ticks after each click number 1, 2, 3, 2, so the
    // colours are orange, right, orange, right. The colour follows the number of ticks, and the
    // second return to it shows that it is worked out anew each time.
    for (int row : {0, 1, 2, 2}) {
        clickCell(r->ehAnswer, row, 2);
        colors << colorOf(r->stAnsCnt);
    }
    QCOMPARE(colors, (QList<QColor>{TfmTesting::lightOrange, right, TfmTesting::lightOrange, right}));
    const TQuestEl &q = r->QuestEls.at(0);
    QCOMPARE(q.Answers.at(0).Selected && q.Answers.at(1).Selected && !q.Answers.at(2).Selected, true);
    QVERIFY(q.Answered);
    // st1 is orange while the shown question is answered; marksAndCount() checks the default
    // colour on an unanswered one.
    QCOMPARE(colorOf(r->st1), TfmTesting::lightOrange);
    QCOMPARE(r->lbqAswered->text(), QStringLiteral("1"));
    QCOMPARE(r->pnlCntAnsView->isVisibleTo(r), showCount);

    r->bNext->click();
    // Ticks the answer and takes the tick off again.
    clickCell(r->ehAnswer, 0, 2);
    clickCell(r->ehAnswer, 0, 2);
    const TQuestEl &q2 = r->QuestEls.at(1);
    QVERIFY(q2.Answered);
    QVERIFY(!q2.Answers.at(0).Selected && !q2.Answers.at(1).Selected);
    // Question 2 is counted although nothing is ticked in it: the count follows Answered, not
    // Selected.
    QCOMPARE(r->lbqAswered->text(), QStringLiteral("2"));
}

void TestRunner::typedPositions_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // -1 is the number of an answer that has no position or code yet.
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("messages");
    const QStringList error{QStringLiteral("Ошибка|Введите целое число")};
    QTest::newRow("sequence: a position") << 2 << "3" << 3 << true << "3" << QStringList();
    QTest::newRow("sequence: not an integer") << 2 << "x" << -1 << false << "" << error;
    // Clearing is accepted without a message and counts as an answer, even though the stored
    // number stays at -1. The row above has the same number but is not answered.
    QTest::newRow("sequence: cleared") << 2 << "" << -1 << true << "" << QStringList();
    QTest::newRow("matching: a code") << 3 << "-2" << -2 << true << "" << QStringList();
    // The text is refused as a whole; the leading 1 of "1x" is not taken.
    QTest::newRow("matching: not an integer") << 3 << "1x" << -1 << false << "" << error;
}

// A position or code typed into its cell: stored, or refused with the stored number shown again;
// a negative number shows as an empty cell.
void TestRunner::typedPositions()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    ProbeRunner *r = open({code});
    QVERIFY(r);
    DataGrid *grid = code == 2 ? r->ehSequence : r->ehAssociative;
    // Index into the question's answers behind row 0 of the grid: 0 for the sequence, 2 for
    // matching, where the two statements come first.
    const int answer = code == 2 ? 0 : 2;
    // Set up before anything is typed, because a refused text opens a box that has to be dealt
    // with while the typing is still under way.
    DialogDriver driver;
    QFETCH(QStringList, messages);
    QVERIFY(typeCell(grid, 0, 0, text));
    // The edit may end later than the key press, so the state is read only after the dataset has
    // left editing.
    QTRY_VERIFY(!grid->dataset()->isEditing());
    QTRY_COMPARE(shown(driver), messages);
    QTEST(r->QuestEls.at(0).Answers.at(answer).AnsNum, "stored");
    QTEST(r->QuestEls.at(0).Answered, "answered");
    QTEST(cellText(grid, 0, 0), "cell");

    // Once stored, a refused text keeps the number and shows it again.
    if (text == QLatin1String("3")) {
        // Done after a stored 3 because with a fresh question a refused text that reset the number
        // to -1 could not be told from one that kept it.
        QVERIFY(typeCell(grid, 0, 0, QStringLiteral("x")));
        QTRY_VERIFY(!grid->dataset()->isEditing());
        QCOMPARE(r->QuestEls.at(0).Answers.at(answer).AnsNum, 3);
        QCOMPARE(cellText(grid, 0, 0), QStringLiteral("3"));
    }
}

void TestRunner::numeric_data()
{
    // A null typed leaves the field alone, while an empty string clears it; the last row needs
    // that difference.
    QTest::addColumn<QString>("typed"); // null: the field is not touched
    QTest::addColumn<QString>("how");   // "enter", "leave" or "next"
    QTest::addColumn<bool>("answered");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("shownAfter");
    QTest::addColumn<QStringList>("messages");
    const QStringList error{QStringLiteral("Ошибка|Ошибка при вводе ответа.")};
    QTest::newRow("2,5 and Enter") << "2,5"
                                   << "enter" << true << 2.5 << "2,5" << 0 << QStringList();
    QTest::newRow("untouched and left") << QString() << "leave" << false << 0.0 << "0" << 0 << QStringList();
    // Enter confirms whatever stands in the field, so the untouched 0 becomes an answer. Merely
    // leaving it, in the row above, does not.
    QTest::newRow("untouched, Enter") << QString() << "enter" << true << 0.0 << "0" << 0 << QStringList();
    QTest::newRow("0 typed and left") << "0"
                                      << "leave" << false << 0.0 << "0" << 0 << QStringList();
    // The value equals the shown 0 but the text differs, so this counts as entered. The field then
    // shows the number in its plain form, "0".
    QTest::newRow("0,0 typed and left") << "0,0"
                                        << "leave" << true << 0.0 << "0" << 0 << QStringList();
    QTest::newRow("unreadable and left") << "2,5x"
                                         << "leave" << false << 0.0 << "2,5x" << 0 << error;
    // Blanks around the number and an exponent are accepted: " 1e1 " is stored as 10.
    QTest::newRow("typed, then the next question") << " 1e1 "
                                                   << "next" << true << 10.0 << "" << 1 << QStringList();
    QTest::newRow("a large number shows as it reads") << "12345,5"
                                                      << "enter" << true << 12345.5 << "12345,5" << 0 << QStringList();
    // An unreadable field holds the runner on its question: the error is shown and the index stays
    // 0.
    QTest::newRow("empty and the next question") << ""
                                                 << "next" << false << 0.0 << "" << 0 << error;
}

void TestRunner::numeric()
{
    QFETCH(QString, typed);
    QFETCH(QString, how);
    ProbeRunner *r = open({4, 6});
    QVERIFY(r);
    r->edNumber->setFocus();
    QTRY_VERIFY(r->edNumber->hasFocus());
    DialogDriver driver;
    // isNull() and not isEmpty(): "" has to reach the Backspace below, which empties the field
    // before nothing is typed into it.
    if (!typed.isNull()) {
        r->edNumber->selectAll();
        QTest::keyClick(r->edNumber, Qt::Key_Backspace);
        QTest::keyClicks(r->edNumber, typed);
    }
    if (how == QLatin1String("enter"))
        QTest::keyClick(r->edNumber, Qt::Key_Return);
    else if (how == QLatin1String("leave"))
        r->cbPict->setFocus(Qt::TabFocusReason);
    else
        r->bNext->click();
    QTEST(shown(driver), "messages");
    const TQuestEl &q = r->QuestEls.at(0);
    QTEST(q.Answered, "answered");
    // For a numeric question the single answer is Selected exactly when the question is Answered,
    // so both are held against one column.
    QTEST(q.Answers.at(0).Selected, "answered");
    QTEST(q.Answers.at(0).AnsNumSet, "number");
    QTEST(r->CurQuestIdx, "shownAfter");
    // After a successful move the field no longer belongs to the question under test, so its text
    // is compared only when the move was refused or not tried.
    if (r->CurQuestIdx == 0)
        QTEST(r->edNumber->text(), "field");
}

void TestRunner::zeroLeft_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("type");
    // In Correct, 0 is an unanswered question, 1 a right and 2 a wrong one.
    QTest::addColumn<QString>("numeric"); // Correct SelAnsCnt flSelAns AnsNumSet
    QTest::addColumn<QString>("mark");
    // Three questions: the first right, the numeric one (2.5) second, the third untouched.
    // Points 5 right, -2 wrong, -1 skipped; four-point bounds 0.9, 0.75, 0.5.
    const QString skipped = QStringLiteral("0|0|0|0");
    // The four buttons by their captions, then two ways of moving the focus, the time limit and
    // the end button.
    const char *ways[] = {"|<", "<", ">", ">|", "Tab", "mouse", "clock", "end"};
    // Penalties with the zero left unconfirmed: 5 for the right question, -1 for the skipped
    // numeric one and -1 for the untouched third, 3 in all.
    for (const char *how : ways)
        QTest::newRow(qPrintable(QStringLiteral("%1, penalties").arg(how))) << false << how << 3 << skipped << "3";
    // Going forward only, the other three buttons are disabled, which leaves ">" and the clock to
    // try.
    QTest::newRow("forward-only next, penalties") << true << ">" << 3 << skipped << "3";
    QTest::newRow("forward-only clock, penalties") << true << "clock" << 3 << skipped << "3";
    // One question right of three is 0.33, below the lowest bound 0.5, hence mark 2. The sum of
    // points in the next row is 5 because neither skipped question takes anything off.
    QTest::newRow(">, four-point") << false << ">" << 1 << skipped << "2";
    QTest::newRow(">, sum of points") << false << ">" << 2 << skipped << "5";
    // A confirmed 0 is a wrong answer: 5 - 2 - 1 = 2, against 3 when it was skipped.
    QTest::newRow("Enter stores 0, penalties") << false << "Enter" << 3 << "2|1|1|0"
                                               << "2";
    QTest::newRow("Enter stores 0, four-point") << false << "Enter" << 1 << "2|1|1|0"
                                                << "2";
}

// "0" typed over the untouched "0" of a numeric question and left without Enter answers
// nothing, however the field is left; Enter stores it.
void TestRunner::zeroLeft()
{
    QFETCH(bool, keep);
    QFETCH(QString, how);
    QFETCH(int, type);
    m_chosen.keepQuest(keep).testType(type).points(5, -2, 1, -1);
    // One minute, so that the tick at 61 seconds is past the limit.
    ProbeRunner *r = open({6, 4, 7}, 1);
    QVERIFY(r);
    r->realProtocol = true;
    m_choice.testDate = QDate(2026, 3, 4);
    clickCell(r->ehAnswer, 0, 2);
    r->bNext->click();
    QCOMPARE(r->CurQuestIdx, 1);
    r->edNumber->setFocus();
    QTRY_VERIFY(r->edNumber->hasFocus());
    // The typed 0 replaces the shown one, leaving the same text as before; that is the point of
    // the test.
    r->edNumber->selectAll();
    QTest::keyClicks(r->edNumber, QStringLiteral("0"));
    QPointer<ProbeRunner> guard(r);
    DialogDriver driver;
    const std::map<QString, QPushButton *> buttons{
        {"|<", r->bFirst}, {"<", r->bPrev}, {">", r->bNext}, {">|", r->bLast}};
    // "clock" and "end" match no branch here: for them the focus stays in the field until the test
    // is ended further down.
    if (buttons.count(how)) {
        QTest::mouseClick(buttons.at(how), Qt::LeftButton);
    } else if (how == QLatin1String("Tab")) {
        QTest::keyClick(r->edNumber, Qt::Key_Tab);
        QVERIFY(!r->edNumber->hasFocus());
    } else if (how == QLatin1String("mouse")) {
        QTest::mouseClick(r->mQuest->viewport(), Qt::LeftButton);
        QTRY_VERIFY(!r->edNumber->hasFocus());
    } else if (how == QLatin1String("Enter")) {
        QTest::keyClick(r->edNumber, Qt::Key_Return);
    }
    // The first question is counted in either case, the numeric one only after Enter. With "clock"
    // and "end" there is nothing to check yet.
    if (guard && how != QLatin1String("clock") && how != QLatin1String("end"))
        QCOMPARE(r->lbqAswered->text(), how == QLatin1String("Enter") ? QStringLiteral("2") : QStringLiteral("1"));
    if (how == QLatin1String("clock")) {
        // The time limit asks nothing, so the first window to handle is the protocol's view. The
        // end button brings its confirmation first, so there the answer is queued before the
        // view's handler.
        driver.handleNext([](QWidget *view) { view->close(); });
        tickAt(r, 61000);
    } else {
        driver.pressNext(QMessageBox::Yes);
        driver.handleNext([](QWidget *view) { view->close(); });
        QTest::mouseClick(r->bEndTest, Qt::LeftButton);
    }
    // The codes below are read from m_choice and the base, both of which outlive the runner.
    QTRY_VERIFY(!guard);
    QVERIFY(m_choice.CurProtCode > 0);
    const QString code = QString::number(m_choice.CurProtCode);
    QTEST(
        m_fx.rows(DbKind::Prot, "select q.Correct, q.SelAnsCnt, a.flSelAns, a.AnsNumSet from ProtQuest q join ProtAns a"
                                " on a.ProtCode = q.ProtCode and a.SysQuestCode = q.SysQuestCode"
                                " and a.SysQuestLevel = q.SysQuestLevel where q.ProtCode = "
                                    + code + " and q.QuestType = 4")
            .value(0),
        "numeric");
    QTEST(m_fx.rows(DbKind::Prot, "select Mark from Protocol where ProtCode = " + code).value(0), "mark");
}

void TestRunner::navigation_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<int>("count");
    // Buttons clicked in turn, numbered from 1 in the order first, previous, next, last.
    QTest::addColumn<QList<int>>("tags");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("enabled"); // bFirst bPrev bNext bLast cbLabel
    QTest::newRow("free: first") << false << 3 << QList<int>{} << 0 << "00111";
    QTest::newRow("free: middle") << false << 3 << QList<int>{3} << 1 << "11111";
    QTest::newRow("free: last") << false << 3 << QList<int>{4} << 2 << "11001";
    QTest::newRow("free: back one from the last") << false << 3 << QList<int>{4, 2} << 1 << "11111";
    QTest::newRow("free: first again") << false << 3 << QList<int>{3, 3, 1} << 0 << "00111";
    // With one question there is nowhere to go, so all four buttons are off and just the mark can
    // be set.
    QTest::newRow("free: one question") << false << 1 << QList<int>{} << 0 << "00001";
    // Going forward only, the mark is off too, since there is no way back to a marked question.
    QTest::newRow("forward only: first") << true << 3 << QList<int>{} << 0 << "00100";
    QTest::newRow("forward only: middle") << true << 3 << QList<int>{3} << 1 << "00100";
    QTest::newRow("forward only: last") << true << 3 << QList<int>{3, 3} << 2 << "00000";
    QTest::newRow("forward only: one question") << true << 1 << QList<int>{} << 0 << "00000";
}

void TestRunner::navigation()
{
    QFETCH(bool, keep);
    QFETCH(int, count);
    QFETCH(QList<int>, tags);
    m_chosen.keepQuest(keep);
    ProbeRunner *r = open(QList<int>{6, 7, 8}.mid(0, count));
    QVERIFY(r);
    // The order has to match the numbering of tags: tag 3 is buttons[2], the next button.
    QPushButton *buttons[] = {r->bFirst, r->bPrev, r->bNext, r->bLast};
    for (int tag : tags)
        buttons[tag - 1]->click();
    QTEST(r->CurQuestIdx, "index");
    QCOMPARE(r->lbQuestNum->text(), QString::number(r->CurQuestIdx + 1));
    QCOMPARE(r->lbQuestCnt->text(), QString::number(count));
    QTEST(enabledOf({r->bFirst, r->bPrev, r->bNext, r->bLast, r->cbLabel}), "enabled");
}

// "Пометка" is kept with its question and light red while checked; the answered count follows
// the moves.
void TestRunner::marksAndCount()
{
    ProbeRunner *r = open({6, 7, 8});
    QVERIFY(r);
    // The unchecked colour is the application's button colour, whatever style the test runs under.
    const QColor face = QApplication::palette().color(QPalette::Button);
    QTest::mouseClick(r->cbLabel, Qt::LeftButton);
    QCOMPARE(colorOf(r->cbLabel), TfmTesting::lightRed);
    clickCell(r->ehAnswer, 0, 2);
    r->bNext->click();
    QVERIFY(r->QuestEls.at(0).Marked);
    QVERIFY(!r->cbLabel->isChecked());
    QCOMPARE(colorOf(r->cbLabel), face);
    // The second question is untouched, so the field shows its default colour again after the
    // orange of the answered one.
    QCOMPARE(colorOf(r->st1), r->DefSt1Color);
    QCOMPARE(r->lbqAswered->text() + QLatin1Char('/') + r->lbqAll->text(), QStringLiteral("1/3"));
    // Going back shows that the mark and the answered colour are restored from the question and
    // not left over from the last click.
    r->bPrev->click();
    QVERIFY(r->cbLabel->isChecked());
    QCOMPARE(colorOf(r->cbLabel), TfmTesting::lightRed);
    QCOMPARE(colorOf(r->st1), TfmTesting::lightOrange);
}

void TestRunner::clock_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QList<qint64>>("ticks"); // ms at each tick
    QTest::addColumn<QList<int>>("bar");      // the bar after each tick, -1: ended
    QTest::addColumn<QString>("typed");       // into the numeric question, not confirmed
    QTest::addColumn<int>("numericResult");
    QTest::addColumn<double>("mark");
    // The limit is 1200 seconds. At exactly 1200 the test still runs; at 1201 it ends. One
    // question of two is right, which is 0.5 and reaches the lowest bound, so the mark is 3.
    QTest::newRow("20 minutes") << 20 << QList<qint64>{1000, 4000, 1200000, 1201000} << QList<int>{1, 4, 1200, -1}
                                << "2,45" << 0 << 3.0;
    // One tick at 3 seconds moves the bar to 3 and not to 1: time is measured, ticks are not
    // counted. The test does not end here, so the result columns are not used.
    QTest::newRow("a lost tick is measured") << 20 << QList<qint64>{3000} << QList<int>{3} << "2,45" << 0 << 0.0;
    QTest::newRow("0 minutes: the first tick") << 0 << QList<qint64>{1000} << QList<int>{-1} << "0" << 0 << 3.0;
    // The limit is 2700 seconds and the tick comes at 2705. The measured 2705 is kept, while the
    // bar stops at its maximum. The unreadable text opens no error box.
    QTest::newRow("45 minutes, one block past the end, unreadable text")
        << 45 << QList<qint64>{2000, 2705000} << QList<int>{2, -1} << "2,4x" << 0 << 3.0;
}

// The bar shows the seconds measured; the first tick past the limit ends the test without a
// question, marked with the answers as they stand.
void TestRunner::clock()
{
    QFETCH(int, minutes);
    QFETCH(QList<qint64>, ticks);
    QFETCH(QList<int>, bar);
    ProbeRunner *r = open({6, 4}, minutes);
    QVERIFY(r);
    QCOMPARE(r->lbTime->text(), QStringLiteral("%1 мин.").arg(minutes));
    QCOMPARE(r->pbTime->maximum(), minutes * 60);
    // The runner has turned the minutes of the choice into seconds for the time of the test.
    QCOMPARE(m_choice.CurTestTime, minutes * 60);
    QVERIFY(r->tTime->isActive());
    clickCell(r->ehAnswer, 0, 2);
    r->bNext->click();
    QFETCH(QString, typed);
    r->edNumber->selectAll();
    QTest::keyClicks(r->edNumber, typed);
    QPointer<ProbeRunner> guard(r);
    DialogDriver driver;
    for (int i = 0; i < ticks.size(); ++i) {
        tickAt(r, ticks[i]);
        // As long as a bar value is expected the test must still be running, with nothing saved.
        if (bar[i] >= 0) {
            QCOMPARE(r->pbTime->value(), bar[i]);
            QCOMPARE(r->saves, 0);
        } else {
            QCOMPARE(r->saves, 1);
            // The runner can still be read after its end, because it is deleted from the event
            // loop, which the wait on guard below lets run.
            QCOMPARE(r->elapsedSecs, ticks[i] / 1000);
            QCOMPARE(r->pbTime->value(), minutes * 60);
        }
    }
    // Neither a confirmation nor an input error may hold up an end by time.
    QCOMPARE(driver.count(), 0);
    if (bar.last() < 0) {
        // A typed number never confirmed answers nothing.
        QTEST(r->saved.at(1).Result, "numericResult");
        QVERIFY(!r->saved.at(1).Answered);
        QCOMPARE(r->saved.at(0).Result, 1);
        QTEST(r->Mark, "mark");
        QTRY_VERIFY(!guard);
        // Back to minutes once the test is over.
        QCOMPARE(m_choice.CurTestTime, minutes);
    }
}

void TestRunner::timeUpWhileBoxOpen_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("the end's confirmation") << "Внимание!|Вы уверены, что хотите завершить тестирование?";
    QTest::newRow("the abort question") << "Внимание!|Вы уверены, что хотите прервать тестирование?";
    QTest::newRow("an input error") << "Ошибка|Ошибка при вводе ответа.";
}

// The limit passes while a box of the runner is open: the box goes, the test ends by time once,
// and a later press or tick does nothing.
void TestRunner::timeUpWhileBoxOpen()
{
    QFETCH(QString, box);
    ProbeRunner *r = open({4}, 20);
    QVERIFY(r);
    QPointer<ProbeRunner> guard(r);
    DialogDriver driver;
    // The tick comes from inside the open box, as a timer's would, at 1201 of 1200 seconds. The
    // handler presses nothing, so the runner itself has to take the box away.
    driver.handleNext([this, r](QWidget *) { tickAt(r, 1201000); });
    // The expected text also selects the action that brings the box up.
    if (box.contains(QStringLiteral("завершить")))
        r->bEndTest->click();
    else if (box.contains(QStringLiteral("прервать")))
        r->close();
    else {
        QTest::keyClicks(r->edNumber, QStringLiteral("x"));
        QTest::keyClick(r->edNumber, Qt::Key_Return);
    }
    QCOMPARE(shown(driver), QStringList{box});
    QTRY_COMPARE(r->saves, 1);
    // The window may be hidden but not yet deleted, or already gone; both count as closed.
    QTRY_VERIFY(!guard || !guard->isVisible());
    if (guard) {
        // A window still waiting for its deletion can be reached by a late click or tick; neither
        // may save a second time.
        guard->bEndTest->click();
        tickAt(guard, 1300000);
        QCOMPARE(guard->saves, 1);
    }
    QTRY_VERIFY(!guard);
    QCOMPARE(driver.count(), 1);
}

void TestRunner::timeUpProtocol_data()
{
    QTest::addColumn<QString>("entered");  // confirmed with Enter first; null: never
    QTest::addColumn<QString>("typed");    // then typed and left unconfirmed; null: nothing
    QTest::addColumn<QStringList>("rows"); // Correct SelAnsCnt SelCorrAnsCnt Ball, AnsNumSet flSelAns flSelCorrAns
    QTest::addColumn<QString>("mark");
    // The number 2.5 is kept and recognised as right (flSelCorrAns 1), yet the question stays
    // unanswered: Correct 0 and SelAnsCnt 0. The other question is right, so one of two gives 0.5
    // and mark 3.
    QTest::newRow("typed, never confirmed") << QString() << "2,5" << QStringList{"0|0|1|0|2.5|0|1"} << "3";
    QTest::newRow("typed wrong, never confirmed") << QString() << "7" << QStringList{"0|0|0|0|7|0|0"} << "3";
    QTest::newRow("confirmed") << "2,5" << QString() << QStringList{"1|1|1|0|2.5|1|1"} << "5";
    // The question was answered before, so the text standing at the end replaces the confirmed
    // number and is judged: both questions are right, mark 5. The next row is the reverse, a right
    // number overwritten by a wrong one, with Correct 2 and mark 3.
    QTest::newRow("confirmed wrong, then changed") << "1"
                                                   << "2,5" << QStringList{"1|1|1|0|2.5|1|1"} << "5";
    QTest::newRow("confirmed right, then changed") << "2,5"
                                                   << "1" << QStringList{"2|1|0|0|1|1|0"} << "3";
}

// A one-minute regulation ends by the clock while the numeric question shows a typed number: the
// protocol holds it as the entered number, and the question counts as answered only when the
// trainee confirmed an answer before.
void TestRunner::timeUpProtocol()
{
    QFETCH(QString, entered);
    QFETCH(QString, typed);
    ProbeRunner *r = open({6, 4}, 1);
    QVERIFY(r);
    r->realProtocol = true;
    m_choice.testDate = QDate(2026, 3, 4);
    clickCell(r->ehAnswer, 0, 2);
    r->bNext->click();
    QCOMPARE(r->CurQuestIdx, 1);
    r->edNumber->setFocus();
    QTRY_VERIFY(r->edNumber->hasFocus());
    if (!entered.isNull()) {
        r->edNumber->selectAll();
        QTest::keyClicks(r->edNumber, entered);
        QTest::keyClick(r->edNumber, Qt::Key_Return);
    }
    if (!typed.isNull()) {
        r->edNumber->selectAll();
        QTest::keyClicks(r->edNumber, typed);
    }
    // The focus has not left the field, so the typed text has not been taken by that route before
    // the clock ends the test.
    QVERIFY(r->edNumber->hasFocus());
    QPointer<ProbeRunner> guard(r);
    DialogDriver driver;
    driver.handleNext([](QWidget *view) { view->close(); });
    tickAt(r, 61000);
    QTRY_VERIFY(!guard);
    // One window, the protocol's view: no confirmation and no error came before it.
    QCOMPARE(driver.count(), 1);
    QVERIFY(m_choice.CurProtCode > 0);
    const QString code = QString::number(m_choice.CurProtCode);
    QTEST(m_fx.rows(DbKind::Prot,
                    "select q.Correct, q.SelAnsCnt, q.SelCorrAnsCnt, q.Ball, a.AnsNumSet, a.flSelAns, a.flSelCorrAns"
                    " from ProtQuest q join ProtAns a on a.ProtCode = q.ProtCode and a.SysQuestCode = q.SysQuestCode"
                    " and a.SysQuestLevel = q.SysQuestLevel where q.ProtCode = "
                        + code + " and q.QuestType = 4"),
          "rows");
    // The choice question serves as a control: it was answered in the usual way and is right in
    // every row.
    QCOMPARE(m_fx.rows(DbKind::Prot, "select Correct from ProtQuest where ProtCode = " + code + " and QuestType = 1"),
             QStringList{"1"});
    QTEST(m_fx.rows(DbKind::Prot, "select Mark from Protocol where ProtCode = " + code).value(0), "mark");
}

// The button asks while the clock runs; "Нет" goes on with it, "Да" keeps the shown numeric
// question's unconfirmed text as its number, unanswered, marks and closes.
void TestRunner::endTest()
{
    ProbeRunner *r = open({6, 4});
    QVERIFY(r);
    r->bNext->click();
    r->edNumber->setFocus();
    QTest::keyClicks(r->edNumber, QStringLiteral("2,5"));
    QPointer<ProbeRunner> guard(r);
    DialogDriver driver;
    driver.pressNext(QMessageBox::No);
    r->bEndTest->click();
    QCOMPARE(shown(driver), QStringList{QStringLiteral("Внимание!|Вы уверены, что хотите завершить тестирование?")});
    QVERIFY(r->tTime->isActive());
    QVERIFY(r->isVisible());
    QCOMPARE(r->saves, 0);
    // The measurement goes on after "Нет", so the bar follows the clock again.
    tickAt(r, 5000);
    QCOMPARE(r->pbTime->value(), 5);

    driver.pressNext(QMessageBox::Yes);
    r->bEndTest->click();
    QCOMPARE(driver.count(), 2);
    QCOMPARE(r->saves, 1);
    // The number is saved although the question is unanswered with Result 0. With nothing answered
    // the share is 0 and the mark 2.
    QCOMPARE(r->saved.at(1).Answers.at(0).AnsNumSet, 2.5);
    QVERIFY(!r->saved.at(1).Answered);
    QCOMPARE(r->saved.at(1).Result, 0);
    QCOMPARE(r->saved.at(0).Result, 0);
    QCOMPARE(r->Mark, 2.0);
    QCOMPARE(r->TestStart, m_clock.now());
    QCOMPARE(r->TestEnd, m_clock.now());
    QVERIFY(!r->stAnsCnt->isVisibleTo(r));
    QTRY_VERIFY(!guard);
}

// The real end: the protocol is in the protocol base, committed, before its short view opens over
// the runner; closing the view closes the runner.
void TestRunner::protocolWrittenAndShown()
{
    ProbeRunner *r = open({6, 4});
    QVERIFY(r);
    r->realProtocol = true;
    m_choice.testDate = QDate(2026, 3, 4);
    clickCell(r->ehAnswer, 0, 2);
    QPointer<ProbeRunner> guard(r);
    QString seen;
    QObject *owner = nullptr;
    // -1 stays if the view never opens or the query gives no row, so neither can pass for a count.
    int rowsSeen = -1;
    DialogDriver driver;
    driver.pressNext(QMessageBox::Yes);
    driver.handleNext([&](QWidget *view) {
        seen = view->objectName();
        owner = view->parent();
        // A connection of its own sees only committed rows, so finding them here, with the view
        // still open, proves that the commit came before the view.
        auto c = m_fx.base(DbKind::Prot).connect();
        fb::Query q(&c->tr,
                    QStringLiteral("select count(*) from ProtQuest pq join Protocol p on p.ProtCode = pq.ProtCode"
                                   " where p.ProtCode = :Code and p.CurDate = '2026-03-04'"));
        q.setParam(QStringLiteral("Code"), m_choice.CurProtCode);
        q.execute();
        rowsSeen = q.next() ? q.value(0).toInt() : -1;
        view->close();
    });
    r->bEndTest->click();
    QCOMPARE(driver.count(), 2);
    QCOMPARE(seen, QStringLiteral("fmProtView"));
    QCOMPARE(owner, static_cast<QObject *>(r));
    // One row for each of the two questions, the unanswered one included.
    QCOMPARE(rowsSeen, 2);
    QTRY_VERIFY(!guard);
}

void TestRunner::minimised_data()
{
    QTest::addColumn<testsupport::Minimising>("how");
    QTest::newRow("window state") << testsupport::Minimising::WindowState;
    QTest::newRow("spontaneous hide") << testsupport::Minimising::SpontaneousHide;
}

// Minimised during the test, as the program shows it (modally): nothing asked, the clock runs on,
// restoring shows the question and its tick as they were, and the end writes the protocol.
void TestRunner::minimised()
{
    QFETCH(testsupport::Minimising, how);
    // open() is not used because showModal() below does not return until the runner is closed. The
    // preparation is repeated here, and the work is done from the driver's handlers.
    m_choice = m_chosen.themes(compositionOf({6, 4})).minutes(45);
    m_random = std::make_unique<ScriptedRandom>(identityScript({6, 4}));
    QPointer<ProbeRunner> r = new ProbeRunner(*dm, m_choice, fmMain);
    r->setRandomSource(m_random.get());
    r->setTimeSource(&m_time);
    r->setClock(&m_clock);
    r->realProtocol = true;
    m_choice.testDate = QDate(2026, 3, 4);
    fmTesting = r.data();
    QStringList steps;
    QString tick;
    DialogDriver driver;
    // The modal runner is the first dialog the driver meets, the confirmation the second and the
    // protocol's view the third; the handlers are queued in that order.
    driver.handleNext([&, how](QWidget *) {
        // A failed QVERIFY in a lambda leaves just the lambda. The list of steps compared at the
        // end shows whether both steps were reached.
        QVERIFY(r->DrawDone);
        clickCell(r->ehAnswer, 0, 2);
        tick = cellText(r->ehAnswer, 0, 2);
        testsupport::minimise(r, how);
        testsupport::runSteps(r, {[&, how] {
                                      steps << QStringLiteral("minimised");
                                      QVERIFY(r->isVisible());
                                      QVERIFY(r->tTime->isActive());
                                      // A tick while minimised has to move the bar as usual.
                                      tickAt(r, 5000);
                                      QCOMPARE(r->pbTime->value(), 5);
                                      testsupport::restore(r, how);
                                  },
                                  [&] {
                                      steps << QStringLiteral("restored");
                                      QVERIFY(!r->isMinimized());
                                      QCOMPARE(r->CurQuestIdx, 0);
                                      // The tick's cell is compared with the text taken before
                                      // minimising.
                                      QCOMPARE(cellText(r->ehAnswer, 0, 2), tick);
                                      QCOMPARE(r->saves, 0);
                                      r->bEndTest->click();
                                  }});
    });
    driver.pressNext(QMessageBox::Yes);
    driver.handleNext([](QWidget *view) { view->close(); });
    r->showModal();
    // There is no event loop running at this point, so a deletion the runner has put off is
    // carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Noted before the delete below, which would otherwise hide a runner that had not deleted
    // itself. After a failure that delete keeps the window from staying on.
    const bool closed = !r;
    delete r.data();
    QCOMPARE(steps, (QStringList{"minimised", "restored"}));
    QVERIFY(closed);
    // Index 1, because index 0 is the runner itself.
    QCOMPARE(shown(driver).value(1), QStringLiteral("Внимание!|Вы уверены, что хотите завершить тестирование?"));
    QVERIFY(m_choice.CurProtCode > 0);
    QCOMPARE(m_fx.rows(DbKind::Prot, "select QuestType, Correct from ProtQuest where ProtCode = "
                                         + QString::number(m_choice.CurProtCode) + " order by QuestType"),
             (QStringList{"1|1", "4|0"}));
}

// A protocol that could not be written keeps the runner open with its marks; the button then
// writes again without asking.
void TestRunner::refusedProtocol()
{
    ProbeRunner *r = open({6});
    QVERIFY(r);
    // Takes effect when the end button calls saveProtocol(): the probe still counts the call and
    // copies the marks, but reports failure.
    r->writes = false;
    clickCell(r->ehAnswer, 0, 2);
    DialogDriver driver;
    driver.pressNext(QMessageBox::Yes);
    r->bEndTest->click();
    QCOMPARE(r->saves, 1);
    QVERIFY(r->isVisible());
    // The test counts as running still, although its clock has stopped, so no tick can end it a
    // second time.
    QVERIFY(r->TestRunning);
    QCOMPARE(r->QuestEls.at(0).Result, 1);
    QVERIFY(!r->tTime->isActive());
    r->writes = true;
    r->bEndTest->click();
    QCOMPARE(r->saves, 2);
    // Still the one confirmation from the first press.
    QCOMPARE(driver.count(), 1);
    QTRY_VERIFY(!fmTesting);
}

// Closing asks; "Нет" goes on with the clock, "Да" writes nothing, removes the test's pictures,
// closes the viewer and gives the minutes back.
void TestRunner::abort()
{
    ProbeRunner *r = open({1, 6}, 45);
    QVERIFY(r);
    QCOMPARE(m_choice.CurTestTime, 2700);
    // Question 1 has a picture and the automatic display is on from the start, so the viewer is
    // already open.
    QVERIFY(fmViewPict);
    // Copied, because the path is needed after the runner and its questions are gone.
    const QString pict = r->QuestEls.at(0).PictPath;
    QVERIFY(QFileInfo::exists(pict));
    DialogDriver driver;
    driver.pressNext(QMessageBox::No);
    r->close();
    QVERIFY(r->isVisible());
    QVERIFY(r->tTime->isActive());
    // A refused abort must not turn the seconds back into minutes, since the test goes on.
    QCOMPARE(m_choice.CurTestTime, 2700);
    driver.pressNext(QMessageBox::Yes);
    r->close();
    QCOMPARE(shown(driver), QStringList(2, QStringLiteral("Внимание!|Вы уверены, что хотите прервать тестирование?")));
    QTRY_VERIFY(!fmTesting);
    QCOMPARE(r->saves, 0);
    QVERIFY(!QFileInfo::exists(pict));
    QTRY_VERIFY(!fmViewPict);
    QCOMPARE(m_choice.CurTestTime, 45);
}

// A composition that yields no question: the message, then the window closes; nothing is
// written and the minutes stay minutes.
void TestRunner::emptyDraw()
{
    // Set up before open(), because the message can appear while open() is still waiting.
    DialogDriver driver;
    // Checks only that the wait ended; the window may have closed by now, so the result is not
    // kept.
    QVERIFY(open({}, 30));
    QTRY_COMPARE(shown(driver),
                 QStringList{QStringLiteral("Внимание|В тесте нет ни одного вопроса.\nОбратитесь к методисту")});
    QTRY_VERIFY(!fmTesting);
    // 30 and not 1800: the choice has not been left in seconds.
    QCOMPARE(m_choice.CurTestTime, 30);
    QCOMPARE(driver.count(), 1);
}

// "Авто показ" shows a question's picture at once; without a picture bPicture is off; a removed
// file is "Рисунок не найден".
void TestRunner::pictures()
{
    ProbeRunner *r = open({1, 6});
    QVERIFY(r);
    // The viewer opens on its own with the first question, without a press of bPicture.
    QTRY_VERIFY(fmViewPict && fmViewPict->isVisible());
    QCOMPARE(fmViewPict->currentFile(), r->QuestEls.at(0).PictPath);
    QVERIFY(r->bPicture->isEnabled());
    r->bNext->click();
    QVERIFY(!r->bPicture->isEnabled());
    // The automatic display is on by default, so this click switches it off, and the button loses
    // its green.
    QTest::mouseClick(r->cbPict, Qt::LeftButton);
    QCOMPARE(colorOf(r->cbPict), QApplication::palette().color(QPalette::Button));
    fmViewPict->close();
    QTRY_VERIFY(!fmViewPict);
    // Back on the question with the picture: with the automatic display off the viewer stays
    // closed.
    r->bPrev->click();
    QVERIFY(!fmViewPict);
    // The picture file is taken away behind the runner's back, so the button has a path but
    // nothing to show.
    QVERIFY(QFile::remove(r->QuestEls.at(0).PictPath));
    DialogDriver driver;
    r->bPicture->click();
    QCOMPARE(shown(driver), QStringList{QStringLiteral("Ошибка|Рисунок не найден")});
    QCOMPARE(driver.last().icon, QMessageBox::Critical);
}

void TestRunner::hintsAndFonts()
{
    ProbeRunner *r = open({6});
    QVERIFY(r);
    QStringList hints;
    // The order of the widgets has to match the order of the expected texts.
    for (QWidget *w :
         QList<QWidget *>{r->bFirst, r->bPrev, r->bNext, r->bLast, r->bPicture, r->cbPict, r->cbLabel, r->bEndTest})
        hints << w->toolTip();
    QCOMPARE(hints, (QStringList{"Первое задание", "Предыдущее задание", "Следующее задание", "Последнее задание",
                                 "Показать рисунок", "Включить автоматический показ рисунка",
                                 "Поставить пометку на задание", "Завершить тестирование"}));
    QCOMPARE(r->bEndTest->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    QVERIFY(r->bEndTest->font().bold());
    for (QPushButton *b : {r->bFirst, r->bPrev, r->bNext, r->bLast})
        QVERIFY(b->font().bold());
    QVERIFY(r->cbPict->isChecked());
    QCOMPARE(colorOf(r->cbPict), TfmTesting::lightGreen);
    QCOMPARE(r->windowTitle(), QStringLiteral("Тестирование."));
}

// Q_OBJECT stands in a source file here, so the moc output is included after the class instead of
// being compiled on its own.
QTEST_MAIN(TestRunner)
#include "tst_runner.moc"
