/*
 * Runs one test in a window: draws the questions once the window is up, shows them one at a time,
 * and ends by marking, saving and showing the result. QuestEls holds the answers; the two tables
 * and the number field show only the current question, and what the trainee enters there is
 * carried back into QuestEls at CurQuestIdx. DrawDone, TestRunning and m_ending gate the timer,
 * the navigation and the end of the test. Message boxes run their own event loops, so m_boxDepth
 * and m_timeUp put off a time-out until the open box's caller has returned.
 */
#include "testing/Testing.h"

#include "app/Application.h"
#include "app/MessageBox.h"
#include "app/TerminationSignals.h"
#include "common/frame/FormKit.h"
#include "common/frame/SharedState.h"
#include "common/library/LibraryLinks.h"
#include "common/library/ViewPict.h"
#include "data/Abort.h"
#include "data/Dataset.h"
#include "data/NumberText.h"
#include "testing/ProtocolWrite.h"
#include "testing/dmMain.h"
#include "widgets/DataGrid.h"
#include "widgets/ShownText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

QPointer<TfmTesting> fmTesting;

// Orange stands for an open prompt and for a question already answered, green for a tick count
// that matches and for automatic pictures being on, red for a question the trainee has marked.
const QColor TfmTesting::lightOrange(255, 190, 130);
const QColor TfmTesting::lightGreen(192, 220, 192);
const QColor TfmTesting::lightRed(255, 128, 128);

namespace {

const QString ChkField = QStringLiteral("CHK");
const QString AnswerField = QStringLiteral("ANSWER");
const QString AnsNumField = QStringLiteral("ANSNUM");
const QString CorrectField = QStringLiteral("CORRECT");

// answerRow fills its values by position, so this order is a contract: CHK is 0, ANSWER 4, CORRECT
// 6, ANSCODE 7 and ANSNUM 8. Moving or inserting a field means changing those indexes too.
QList<FieldInfo> answerFields()
{
    return {FieldInfo(ChkField, QMetaType::Bool),
            FieldInfo(QStringLiteral("ANSNUMPREC"), QMetaType::Int),
            FieldInfo(QStringLiteral("ANSNUMSET"), QMetaType::Int),
            FieldInfo(QStringLiteral("ANSNUMETALON"), QMetaType::Int),
            FieldInfo(AnswerField, QMetaType::QString),
            FieldInfo(QStringLiteral("ANSTYPE"), QMetaType::Int),
            FieldInfo(CorrectField, QMetaType::Int),
            FieldInfo(QStringLiteral("ANSCODE"), QMetaType::Int),
            FieldInfo(AnsNumField, QMetaType::Int)};
}

// A position or code not entered (negative) shows as an empty cell.
QVariant shownNumber(int n)
{
    return n < 0 ? QVariant() : QVariant(n);
}

// A real number as the trainee reads and types it: up to 15 digits, the locale's decimal
// separator, no group separators (the typed-number reader takes none).
QString realText(double v)
{
    return numberText(v);
}

// A row of MTAnswer or MTAssociative in field order, with the number its grid shows.
QVector<QVariant> answerRow(const TAnsEl &a, const QVariant &number)
{
    // Indexes 1, 2, 3 and 5 stay null: they are the numeric-answer fields and ANSTYPE, which have
    // no column in the grids here.
    QVector<QVariant> v(9);
    v[0] = a.Selected;
    v[4] = a.AnsText;
    v[6] = a.Correct;
    v[7] = a.AnsCode;
    v[8] = number;
    return v;
}

DataGrid *answerGrid(const QString &name, QWidget *parent)
{
    auto *g = new DataGrid(parent);
    g->setObjectName(name);
    g->setNavigatorVisible(false);
    g->setSearchPanelVisible(false);
    g->setColumnsFitWidth(true);
    // Rows fit their text, measured once per question shown (and when the grid is resized), not
    // after every change the header sees.
    g->view()->setWordWrap(true);
    // Rows may be changed but not added or deleted, so a row index in a table keeps pointing at
    // the same entry of the question's Answers.
    g->setAllowedOperations(DataGrid::UpdateOp);
    return g;
}

QPushButton *navButton(const char *name, const QString &text, const QString &hint, QWidget *parent)
{
    QPushButton *b = namedButton(name, text, hint, parent);
    // The buttons take no focus, so pressing one leaves the numeric field where it is: the
    // move itself takes the typed number.
    b->setFocusPolicy(Qt::NoFocus);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    return b;
}

QLabel *label(const QString &text, QWidget *parent, const QString &name = QString())
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

} // namespace

TfmTesting::TfmTesting(Tdm &dataModule, TestChoice &choice, QWidget *owner)
    : TBaseForm(owner), m_choice(choice), m_dm(dataModule)
{
    setObjectName(QStringLiteral("fmTesting"));
    setWindowTitle(QStringLiteral("Тестирование"));
    setMinimumSize(800, 600);
    resize(1024, 700);

    // The tables come first because the answer pages bind their grids to them. Splitter1 has to
    // exist before the two panels, which are created as its children, and the connections come
    // last because they install event filters on widgets the earlier steps create.
    setUpAnswerLists();

    auto *root = new QVBoxLayout(this);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    root->addWidget(Splitter1, 1);

    setUpQuestionPanel();
    setUpAnswerPanel();
    setUpBottomBar(root);
    setUpTimers();
    setUpAppearance();
    setUpConnections();

    keepLayouts({}, {Splitter1});
}

void TfmTesting::setUpAnswerLists()
{
    MTAnswer = new Dataset(this);
    MTAnswer->setObjectName(QStringLiteral("MTAnswer"));
    MTAnswer->setFields(answerFields());
    MTAssociative = new Dataset(this);
    MTAssociative->setObjectName(QStringLiteral("MTAssociative"));
    MTAssociative->setFields(answerFields());
    // Posting a row is the moment a tick reaches the question. m_filling keeps the loading of a
    // table from counting as an answer, and the page test keeps out the posts of ehSequence, which
    // shares MTAnswer but is handled by typedPosition.
    MTAnswer->setHook(Dataset::AfterPost, [this](Dataset &ds) {
        if (!m_filling && answerArea->currentWidget() == ehAnswer)
            ehAnswerColumns2UpdateData(ds.currentRow());
    });
}

// Question panel: document, question, code, picture.
void TfmTesting::setUpQuestionPanel()
{
    // A widget created with a splitter as its parent is inserted into it at once, so the question
    // panel, built before the answer panel, stands on top.
    pnlQuest = new QWidget(Splitter1);
    pnlQuest->setObjectName(QStringLiteral("pnlQuest"));
    auto *ql = new QVBoxLayout(pnlQuest);
    ql->setContentsMargins(0, 0, 0, 0);
    ql->addWidget(label(QStringLiteral("Документ:"), pnlQuest));
    lbDoc = new QPlainTextEdit(pnlQuest);
    lbDoc->setObjectName(QStringLiteral("lbDoc"));
    lbDoc->setReadOnly(true);
    lbDoc->setMaximumHeight(60);
    ql->addWidget(lbDoc);
    mQuest = new QPlainTextEdit(pnlQuest);
    mQuest->setObjectName(QStringLiteral("mQuest"));
    mQuest->setReadOnly(true);
    ql->addWidget(mQuest, 1);
    auto *pictRow = new QHBoxLayout;
    stCode = label(QString(), pnlQuest, QStringLiteral("stCode"));
    pictRow->addWidget(stCode);
    pictRow->addStretch(1);
    bPicture = namedButton("bPicture", QStringLiteral("Рисунок"), QStringLiteral("Показать рисунок"), pnlQuest);
    pictRow->addWidget(bPicture);
    cbPict = new QCheckBox(QStringLiteral("Авто показ"), pnlQuest);
    cbPict->setObjectName(QStringLiteral("cbPict"));
    cbPict->setToolTip(QStringLiteral("Включить автоматический показ рисунка"));
    cbPict->setAutoFillBackground(true);
    pictRow->addWidget(cbPict);
    ql->addLayout(pictRow);
}

void TfmTesting::setUpAnswerPanel()
{
    auto *lower = new QWidget(Splitter1);
    lower->setObjectName(QStringLiteral("pnlAnswers"));
    lower->setMinimumHeight(100);
    auto *ll = new QVBoxLayout(lower);
    ll->setContentsMargins(0, 0, 0, 0);
    setUpTopBar(lower, ll);

    // Answer area.
    answerArea = new QStackedWidget(lower);
    answerArea->setObjectName(QStringLiteral("answerArea"));
    ll->addWidget(answerArea, 1);
    setUpAnswerPages();
}

// Top bar: mark, number, navigation, prompt.
void TfmTesting::setUpTopBar(QWidget *lower, QVBoxLayout *ll)
{
    auto *top = new QHBoxLayout;
    cbLabel = new QCheckBox(QStringLiteral("Пометка"), lower);
    cbLabel->setObjectName(QStringLiteral("cbLabel"));
    cbLabel->setToolTip(QStringLiteral("Поставить пометку на задание"));
    cbLabel->setAutoFillBackground(true);
    top->addWidget(cbLabel);
    top->addWidget(label(QStringLiteral("№"), lower));
    lbQuestNum = label(QString(), lower, QStringLiteral("lbQuestNum"));
    top->addWidget(lbQuestNum);
    top->addWidget(label(QStringLiteral("из"), lower));
    lbQuestCnt = label(QString(), lower, QStringLiteral("lbQuestCnt"));
    top->addWidget(lbQuestCnt);
    bFirst = navButton("bFirst", QStringLiteral("|<"), QStringLiteral("Первое задание"), lower);
    bPrev = navButton("bPrev", QStringLiteral("<"), QStringLiteral("Предыдущее задание"), lower);
    bNext = navButton("bNext", QStringLiteral(">"), QStringLiteral("Следующее задание"), lower);
    bLast = navButton("bLast", QStringLiteral(">|"), QStringLiteral("Последнее задание"), lower);
    // The tags run 1 to 4 in the order of the list: first, previous, next, last. bNavClick
    // switches on them, so reordering the list changes what the buttons do. The lambda copies tag,
    // which gives each button its own number.
    int tag = 1;
    for (QPushButton *b : {bFirst, bPrev, bNext, bLast}) {
        top->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, tag] { bNavClick(tag); });
        ++tag;
    }
    stAnsCnt = label(QString(), lower, QStringLiteral("stAnsCnt"));
    stAnsCnt->setAutoFillBackground(true);
    stAnsCnt->setMargin(3);
    top->addWidget(stAnsCnt, 1);
    ll->addLayout(top);
}

// Builds one page per kind of answer: ticks, a sequence, matching, a number, and an empty page for
// any other type. Three of the grids bind to the same MTAnswer; showQuestion later detaches those
// not in front, and other code tests dataset() to tell which grids are in use.
void TfmTesting::setUpAnswerPages()
{
    ehAnswer = answerGrid(QStringLiteral("ehAnswer"), answerArea);
    ehAnswer->addColumn(AnsNumField, QStringLiteral("№"), 40).setReadOnly();
    ehAnswer->addColumn(AnswerField, QStringLiteral("Ответ"), 600).setReadOnly();
    ehAnswer->addColumn(ChkField, QStringLiteral("Выбран?"), 70).setCheckBox(true, false, true);
    ehAnswer->setDataset(MTAnswer);
    answerArea->addWidget(ehAnswer);

    ehSequence = answerGrid(QStringLiteral("ehSequence"), answerArea);
    ehSequence->addColumn(AnsNumField, QStringLiteral("№"), 40).setUpdateData([this](QVariant &v) {
        typedPosition(MTAnswer, MTAnswer->currentRow(), v);
    });
    ehSequence->addColumn(AnswerField, QStringLiteral("Ответ"), 600).setReadOnly();
    ehSequence->setDataset(MTAnswer);
    answerArea->addWidget(ehSequence);

    pnlEquivalent = new QWidget(answerArea);
    pnlEquivalent->setObjectName(QStringLiteral("pnlEquivalent"));
    auto *el = new QHBoxLayout(pnlEquivalent);
    el->setContentsMargins(0, 0, 0, 0);
    ehStatement = answerGrid(QStringLiteral("ehStatement"), pnlEquivalent);
    ehStatement->setReadOnly(true);
    // Statements are numbered by CORRECT, not by ANSNUM, so this is the number the trainee has to
    // refer to when filling the column of the other grid.
    ehStatement->addColumn(CorrectField, QStringLiteral("№"), 40).setReadOnly();
    ehStatement->addColumn(AnswerField, QStringLiteral("Утверждение"), 300).setReadOnly();
    ehStatement->setDataset(MTAnswer);
    el->addWidget(ehStatement);
    ehAssociative = answerGrid(QStringLiteral("ehAssociative"), pnlEquivalent);
    // The associations follow the statements in Answers, so the row number is shifted by the count
    // of statements: with 3 statements, the second row here (row 1) is Answers[4].
    ehAssociative->addColumn(AnsNumField, QStringLiteral("Соответствует"), 90).setUpdateData([this](QVariant &v) {
        typedPosition(MTAssociative, statementCount() + MTAssociative->currentRow(), v);
    });
    ehAssociative->addColumn(AnswerField, QStringLiteral("Ассоциация"), 300).setReadOnly();
    ehAssociative->setDataset(MTAssociative);
    el->addWidget(ehAssociative);
    answerArea->addWidget(pnlEquivalent);

    pnlNumber = new QWidget(answerArea);
    pnlNumber->setObjectName(QStringLiteral("pnlNumber"));
    auto *nl = new QHBoxLayout(pnlNumber);
    nl->addWidget(label(QStringLiteral("Ответ:"), pnlNumber));
    edNumber = new QLineEdit(pnlNumber);
    edNumber->setObjectName(QStringLiteral("edNumber"));
    nl->addWidget(edNumber, 1);
    nl->addStretch(1);
    answerArea->addWidget(pnlNumber);

    // Shown for a question type without an input of its own, so that no editable page stays in
    // front.
    noAnswer = new QWidget(answerArea);
    noAnswer->setObjectName(QStringLiteral("noAnswer"));
    noAnswer->setEnabled(false);
    answerArea->addWidget(noAnswer);
}

// Bottom bar: time, end, answered count.
void TfmTesting::setUpBottomBar(QVBoxLayout *root)
{
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(label(QStringLiteral("Время:"), this));
    pbTime = new QProgressBar(this);
    pbTime->setObjectName(QStringLiteral("pbTime"));
    pbTime->setTextVisible(false);
    // In Qt a range of 0 to 0 makes the bar a busy indicator; FormActivate sets the real range
    // once the time limit is known.
    pbTime->setRange(0, 0);
    bottom->addWidget(pbTime, 1);
    lbTime = label(QString(), this, QStringLiteral("lbTime"));
    bottom->addWidget(lbTime);
    bEndTest = namedButton("bEndTest", QStringLiteral("Завершить тестирование"),
                           QStringLiteral("Завершить тестирование"), this);
    bottom->addWidget(bEndTest);
    // The count and its labels sit in one panel so that FormActivate can hide them together when
    // CurShowAnsCnt is off.
    pnlCntAnsView = new QWidget(this);
    pnlCntAnsView->setObjectName(QStringLiteral("pnlCntAnsView"));
    auto *cl = new QHBoxLayout(pnlCntAnsView);
    cl->setContentsMargins(0, 0, 0, 0);
    st1 = label(QStringLiteral("Выполнено заданий:"), pnlCntAnsView, QStringLiteral("st1"));
    st1->setAutoFillBackground(true);
    cl->addWidget(st1);
    lbqAswered = label(QString(), pnlCntAnsView, QStringLiteral("lbqAswered"));
    cl->addWidget(lbqAswered);
    cl->addWidget(label(QStringLiteral("из"), pnlCntAnsView));
    lbqAll = label(QString(), pnlCntAnsView, QStringLiteral("lbqAll"));
    cl->addWidget(lbqAll);
    bottom->addWidget(pnlCntAnsView);
    root->addLayout(bottom);
}

void TfmTesting::setUpTimers()
{
    // Neither timer starts here. tTime runs from the end of a successful draw, and tClose from a
    // draw without questions, whose window then closes by itself about a second after the message
    // is dismissed.
    tTime = new QTimer(this);
    tTime->setObjectName(QStringLiteral("tTime"));
    tTime->setInterval(1000);
    tClose = new QTimer(this);
    tClose->setObjectName(QStringLiteral("tClose"));
    tClose->setInterval(1000);
    connect(tTime, &QTimer::timeout, this, &TfmTesting::tTimeTimer);
    connect(tClose, &QTimer::timeout, this, [this] {
        // A QTimer repeats unless told otherwise, so it is stopped first and the closing is tried
        // once.
        tClose->stop();
        close();
    });
}

// Creation: flags, fonts, colours.
void TfmTesting::setUpAppearance()
{
    QPalette endPalette = bEndTest->palette();
    endPalette.setColor(QPalette::ButtonText, QColor(255, 0, 0));
    bEndTest->setPalette(endPalette);
    QFont endFont = bEndTest->font();
    endFont.setBold(true);
    bEndTest->setFont(endFont);
    setColor(stAnsCnt, lightOrange);
    // Taken before anything colours st1: showQuestion goes back to this colour for a question not
    // yet answered.
    DefSt1Color = st1->palette().color(QPalette::Window);
    cbPict->setChecked(true);
    // The toggled handler is connected later, in setUpConnections, so checking the box above does
    // not colour it and this has to be done by hand.
    setColor(cbPict, lightGreen);
}

void TfmTesting::setUpConnections()
{
    connect(bEndTest, &QPushButton::clicked, this, &TfmTesting::bEndTestClick);
    connect(bPicture, &QPushButton::clicked, this, &TfmTesting::bPictureClick);
    connect(cbLabel, &QCheckBox::toggled, this,
            [this](bool on) { setColor(cbLabel, on ? lightRed : QApplication::palette().color(QPalette::Button)); });
    connect(cbPict, &QCheckBox::toggled, this,
            [this](bool on) { setColor(cbPict, on ? lightGreen : QApplication::palette().color(QPalette::Button)); });
    edNumber->installEventFilter(this);
    // Key presses arrive at a view, but double clicks and resizes at its viewport, so eventFilter
    // has to watch both. The view of ehAnswer is left out because ticks need neither a typed
    // position nor a post on Enter.
    for (DataGrid *g : {ehSequence, ehStatement, ehAssociative})
        g->view()->installEventFilter(this);
    for (DataGrid *g : {ehAnswer, ehSequence, ehStatement, ehAssociative})
        g->view()->viewport()->installEventFilter(this);
}

TfmTesting::~TfmTesting() = default;

void TfmTesting::setColor(QWidget *w, const QColor &c)
{
    // A check box fills its background with the button role, a label with the window role.
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Button, c);
    w->setPalette(p);
}

int TfmTesting::box(const QString &text, const QString &caption, QMessageBox::Icon icon,
                    QMessageBox::StandardButtons buttons)
{
    // Each box runs an event loop in which tTime goes on ticking, so the depth tells tTimeTimer
    // that a caller is still waiting for an answer. When the time runs out meanwhile, the
    // outermost box queues the end of the test and returns mrNone whatever was pressed, which
    // callers asking for a Yes take as a refusal.
    ++m_boxDepth;
    const int result = app::messageBox(text, caption, icon, buttons, this);
    --m_boxDepth;
    if (m_timeUp && m_boxDepth == 0) {
        // The time ran out while the box was open: the box's caller finishes first.
        QTimer::singleShot(0, this, [this] { finishTest(true); });
        return app::mrNone;
    }
    return result;
}

void TfmTesting::firstShow()
{
    // The draw runs once the window is up, so its messages stand over it.
    QTimer::singleShot(0, this, &TfmTesting::FormActivate);
}

void TfmTesting::emptyDraw(const QString &text)
{
    // Cleared before the box opens, so closing the window afterwards, by hand or by tClose, does
    // not ask whether to abort the test.
    TestRunning = false;
    box(text + QStringLiteral("\nОбратитесь к методисту"), AttentionCaption, QMessageBox::Information);
    tClose->start();
}

// Draws the questions, shows the first one and starts the clock. A second call does nothing once
// DrawDone is set or an empty draw has cleared TestRunning; a draw that throws is reported and
// leaves DrawDone false, so neither the timer nor the navigation comes alive.
void TfmTesting::FormActivate()
{
    if (DrawDone || !TestRunning)
        return;
    try {
        byTicket = m_choice.ByTicketSet != 0;
        TestDraw draw(m_dm.dstQuest, m_dm.dstAns, *m_random, *m_clock);
        QuestEls.clear();
        if (byTicket) {
            QuestEls = draw.drawByTicket(m_choice.CurQCardSetCode, m_choice.CurQCardCode, pictureCacheDir());
            setWindowTitle(QStringLiteral("Тестирование. ") + m_choice.CurQCardName);
            if (QuestEls.isEmpty())
                return emptyDraw(QStringLiteral("В Билете \"") + m_choice.CurQCardName
                                 + QStringLiteral("\" нет ни одного вопроса."));
        } else {
            QuestEls = draw.drawByComposition(m_choice.CurThemes, m_choice.CurProgCode, m_choice.CurProgLevel,
                                              pictureCacheDir());
            setWindowTitle(QStringLiteral("Тестирование."));
            if (QuestEls.isEmpty())
                return emptyDraw(QStringLiteral("В тесте нет ни одного вопроса."));
        }
        // The draw object lives only inside this block, so the start it noted is copied out for
        // the protocol.
        TestStart = draw.testStart();
    } catch (...) {
        app::showCurrentException();
        return;
    }

    CurQuestIdx = 0;
    showQuestion(true);
    lbQuestCnt->setText(QString::number(QuestEls.size()));
    lbqAll->setText(QString::number(QuestEls.size()));
    lbQuestNum->setText(QStringLiteral("1"));
    lbqAswered->setText(QStringLiteral("0"));
    TickedAnsCnt = 0;
    pnlCntAnsView->setVisible(m_choice.CurShowAnsCnt);
    cbLabel->setEnabled(!m_choice.CurKeepQuest);
    updateNavButtons();

    lbTime->setText(QString::number(m_choice.CurTestTime) + QStringLiteral(" мин."));
    // From here until closeEvent the choice holds seconds instead of minutes: 30 becomes 1800. The
    // label above is written first because it shows minutes, and code that reads CurTestTime
    // during the test must expect seconds.
    m_choice.CurTestTime *= 60;
    m_limitSecs = m_choice.CurTestTime;
    pbTime->setRange(0, std::max(0, m_choice.CurTestTime));
    pbTime->setValue(0);
    // Opens the gate for tTimeTimer, bNavClick and finishTest, so it is set only when the
    // questions, the limit and the first display are ready. The time is measured by m_time; tTime
    // merely prompts a look at it.
    DrawDone = true;
    m_time->start();
    tTime->start();
}

// Under CurKeepQuest only bNext can be enabled, since the test then runs forward one question at a
// time. Otherwise, with 5 questions, index 0 disables the first two buttons and index 4 the last
// two.
void TfmTesting::updateNavButtons()
{
    const int last = static_cast<int>(QuestEls.size()) - 1;
    const bool notFirst = CurQuestIdx > 0;
    const bool notLast = CurQuestIdx < last;
    bFirst->setEnabled(!m_choice.CurKeepQuest && notFirst);
    bPrev->setEnabled(!m_choice.CurKeepQuest && notFirst);
    bNext->setEnabled(notLast);
    bLast->setEnabled(!m_choice.CurKeepQuest && notLast);
}

// Holds only while a matching question is shown, because MTAnswer then contains just the
// statements; for other types it is the count of all the answers loaded.
int TfmTesting::statementCount() const
{
    return MTAnswer->rowCount();
}

// Both counts are rebuilt from the stored answers, so coming back to a question restores its ticks
// and its colour. Rows are added in the order of Answers, which lets ehAnswerColumns2UpdateData
// use the row number as the answer index.
void TfmTesting::fillChoice(const TQuestEl &q)
{
    RightAnsCnt = 0;
    TickedAnsCnt = 0;
    QList<QVector<QVariant>> rows;
    for (const TAnsEl &a : q.Answers) {
        rows << answerRow(a, a.AnsNum);
        if (a.Correct == 1)
            ++RightAnsCnt;
        if (a.Selected)
            ++TickedAnsCnt;
    }
    MTAnswer->setRows(rows);
    if (m_choice.CurShowAnsCnt) {
        stAnsCnt->setText(
            QStringLiteral("Выберите %1 правильных ответов из %2").arg(RightAnsCnt).arg(q.Answers.size()));
        // Only the counts are compared: with 2 right answers, any 2 ticks turn the prompt green,
        // so the colour says how many are chosen and not whether they are right.
        setColor(stAnsCnt, TickedAnsCnt == RightAnsCnt ? lightGreen : lightOrange);
    } else {
        stAnsCnt->setText(QStringLiteral("Выберите правильные ответы из имеющихся"));
        setColor(stAnsCnt, lightOrange);
    }
}

void TfmTesting::fillSequence(const TQuestEl &q)
{
    stAnsCnt->setText(QStringLiteral("Пронумеруйте ответы в правильном порядке"));
    setColor(stAnsCnt, lightOrange);
    QList<QVector<QVariant>> rows;
    for (const TAnsEl &a : q.Answers)
        rows << answerRow(a, shownNumber(a.AnsNum));
    MTAnswer->setRows(rows);
}

void TfmTesting::fillMatching(const TQuestEl &q)
{
    stAnsCnt->setText(QStringLiteral("Установите соответствие"));
    setColor(stAnsCnt, lightOrange);
    QList<QVector<QVariant>> statements;
    QList<QVector<QVariant>> associations;
    // One index runs through both loops, so the statements (AnsType 1) have to stand first in
    // Answers: whatever follows the first answer of another type goes to the associations. Two
    // statements followed by three others give tables of 2 and 3 rows, and row 0 of the second
    // table is Answers[2], as typedPosition is told.
    int i = 0;
    for (; i < q.Answers.size() && q.Answers[i].AnsType == 1; ++i)
        statements << answerRow(q.Answers[i], q.Answers[i].AnsNum);
    for (; i < q.Answers.size(); ++i)
        associations << answerRow(q.Answers[i], shownNumber(q.Answers[i].AnsNum));
    MTAnswer->setRows(statements);
    MTAssociative->setRows(associations);
}

// Rebuilds the display from QuestEls[CurQuestIdx], which must be a valid index. Nothing of the
// question before is saved here, so bNavClick takes over the typed number before it changes the
// index.
void TfmTesting::showQuestion(bool first)
{
    const TQuestEl &q = QuestEls.at(CurQuestIdx);
    lbQuestNum->setText(QString::number(CurQuestIdx + 1));
    showPlainText(lbDoc, q.DocName);
    showPlainText(mQuest, q.QuestText);
    stCode->setText(QStringLiteral("Код: ") + QString::number(q.SysQuestCode));
    setColor(st1, q.Answered ? lightOrange : DefSt1Color);
    cbLabel->setChecked(q.Marked);

    const QColor prompt = stAnsCnt->palette().color(QPalette::Window);
    m_filling = true;
    // Only the grids in front follow the tables: a hidden grid would lay out every row again.
    auto front = [this](std::initializer_list<DataGrid *> grids) {
        for (DataGrid *g : {ehAnswer, ehSequence, ehStatement, ehAssociative})
            if (std::find(grids.begin(), grids.end(), g) == grids.end() && g->dataset())
                g->setDataset(nullptr);
        // A grid that already has its table is left alone, so two questions of the same type in a
        // row cause no new binding.
        for (DataGrid *g : grids)
            if (!g->dataset())
                g->setDataset(g == ehAssociative ? MTAssociative : MTAnswer);
    };
    switch (q.QuestType) {
    case 1: front({ehAnswer}); break;
    case 2: front({ehSequence}); break;
    case 3: front({ehStatement, ehAssociative}); break;
    default: front({}); break;
    }
    // A table the question fills is not emptied first: its rows are replaced in place, so the
    // grid keeps their heights and measures them once.
    const bool fillsAnswers = q.QuestType >= 1 && q.QuestType <= 3;
    const bool fillsAssociative = q.QuestType == 3;
    // A table the question does not fill is emptied, so that rows of the question before cannot
    // stay behind in it.
    for (Dataset *ds : {MTAnswer, MTAssociative}) {
        if (!ds->isActive())
            ds->open();
        if (!(ds == MTAnswer ? fillsAnswers : fillsAssociative))
            ds->setRows({});
    }
    switch (q.QuestType) {
    case 1:
        fillChoice(q);
        answerArea->setCurrentWidget(ehAnswer);
        break;
    case 2:
        fillSequence(q);
        answerArea->setCurrentWidget(ehSequence);
        break;
    case 3:
        fillMatching(q);
        answerArea->setCurrentWidget(pnlEquivalent);
        break;
    case 4:
        stAnsCnt->setText(QStringLiteral("Введите число с допустимым отклонением: ")
                          + realText(q.Answers.isEmpty() ? 0.0 : q.Answers.first().AnsNumPrec));
        setColor(stAnsCnt, lightOrange);
        answerArea->setCurrentWidget(pnlNumber);
        // Shows the number stored for this question, or 0 when none was entered, and so also
        // replaces whatever text the question before left in the field.
        showNumber(q.Answers.isEmpty() ? 0.0 : q.Answers.first().AnsNumSet);
        break;
    default:
        // Nothing to answer: the grids of the question before must not reach this one.
        stAnsCnt->clear();
        answerArea->setCurrentWidget(noAnswer);
        break;
    }
    for (DataGrid *g : {ehAnswer, ehSequence, ehStatement, ehAssociative})
        if (g->dataset())
            g->view()->resizeRowsToContents();
    m_filling = false;
    // The first question gets back the orange the prompt had before filling. A choice question
    // without right answers would otherwise open green when CurShowAnsCnt is on, since 0 ticked
    // equals 0 right.
    if (first)
        setColor(stAnsCnt, prompt);

    // The picture comes last: a missing file opens a box with its own event loop, and by then
    // m_filling is off and the question is completely shown.
    bPicture->setEnabled(!q.PictPath.isEmpty());
    if (!q.PictPath.isEmpty() && cbPict->isChecked())
        bPictureClick();
}

// Text put in by the program must not pass for typed text: leaveNumber and moveNumber act only
// when the field is modified.
void TfmTesting::showNumber(double v)
{
    edNumber->setText(realText(v));
    edNumber->setModified(false);
}

// Every change counts as answering, also one that takes something away: removing the only tick or
// emptying a position leaves Answered true. The total is counted afresh over all questions, so
// changing the same answer twice adds 1 and not 2.
void TfmTesting::answerChanged()
{
    QuestEls[CurQuestIdx].Answered = true;
    setColor(st1, lightOrange);
    const auto answered =
        std::count_if(QuestEls.cbegin(), QuestEls.cend(), [](const TQuestEl &q) { return q.Answered; });
    lbqAswered->setText(QString::number(answered));
    lbqAswered->repaint();
}

void TfmTesting::ehAnswerColumns2UpdateData(int row)
{
    if (QuestEls.isEmpty() || row < 0 || row >= QuestEls[CurQuestIdx].Answers.size())
        return;
    TAnsEl &a = QuestEls[CurQuestIdx].Answers[row];
    const bool ticked = MTAnswer->value(row, MTAnswer->fieldIndex(ChkField)).toBool();
    // A row posted without a change of its tick stops here, so it neither marks the question as
    // answered nor shifts TickedAnsCnt.
    if (ticked == a.Selected)
        return;
    a.Selected = ticked;
    answerChanged();
    TickedAnsCnt += ticked ? 1 : -1;
    // Only a step on to or off the right count changes the colour. With 2 right answers, ticking
    // from 2 to 3 gives a difference of 1 and unticking from 2 to 1 gives -1, and both return to
    // orange; from 3 to 4 the prompt is orange already.
    if (TickedAnsCnt == RightAnsCnt && m_choice.CurShowAnsCnt)
        setColor(stAnsCnt, lightGreen);
    else if (TickedAnsCnt - RightAnsCnt == (ticked ? 1 : -1))
        setColor(stAnsCnt, lightOrange);
    stAnsCnt->repaint();
}

// Takes a position or code typed into a cell, stores it in the given answer and hands back through
// value what the cell is to show. Emptying the cell stores -1, the mark for not entered. Text that
// is not a whole number is refused by Abort, with the message queued for afterwards.
void TfmTesting::typedPosition(Dataset *ds, int answer, QVariant &value)
{
    // The grid posts the row after the typed value is in; the record is what counts.
    QTimer::singleShot(0, ds, [ds] {
        // The row may have been posted by the time this runs, for instance by the post that
        // eventFilter queues on Enter.
        if (ds->isEditing())
            ds->post();
    });
    if (QuestEls.isEmpty() || answer < 0 || answer >= QuestEls[CurQuestIdx].Answers.size())
        throw Abort();
    TAnsEl &a = QuestEls[CurQuestIdx].Answers[answer];
    const QString text = value.toString().trimmed();
    // Retyping the stored position changes nothing: with AnsNum 3, both "3" and " 3 " stop here
    // before the question is marked as answered.
    if (text == QString::number(a.AnsNum))
        throw Abort();
    int n = -1;
    if (!text.isEmpty()) {
        bool ok = false;
        n = text.toInt(&ok);
        if (!ok) {
            // After the editor has closed: a box inside its commit would let the row be posted
            // under it. The cell shows the stored number again.
            QTimer::singleShot(0, this, [this] {
                box(QStringLiteral("Введите целое число"), QStringLiteral("Ошибка"), QMessageBox::Critical);
            });
            throw Abort();
        }
    }
    a.Selected = true;
    a.AnsNum = n;
    answerChanged();
    // The cell gets the number as it was read, so "07" comes back as 7 and an emptied cell as
    // null.
    value = shownNumber(n);
}

// Guards the handlers of the number field, which take Answers.first() and so need a numeric
// question with at least one answer.
bool TfmTesting::numberShown() const
{
    return !QuestEls.isEmpty() && QuestEls[CurQuestIdx].QuestType == 4 && !QuestEls[CurQuestIdx].Answers.isEmpty();
}

// Confirms the typed number as the answer, even when it equals the stored one, which is how a 0
// can be given. Returns false only when the text does not read as a number, after telling the
// trainee; with no numeric question shown there is nothing to refuse and the result is true.
bool TfmTesting::edNumberEnter()
{
    if (!numberShown())
        return true;
    const QString text = edNumber->text();
    if (!readTypedNumber(text)) {
        box(QStringLiteral("Ошибка при вводе ответа."), QStringLiteral("Ошибка"), QMessageBox::NoIcon);
        return false;
    }
    TQuestEl &q = QuestEls[CurQuestIdx];
    // This call only stores the number; the question becomes answered through Selected and
    // answerChanged below.
    takePendingNumber(q, text);
    q.Answers.first().Selected = true;
    // Rewrites the text in its standard form and clears the modified state, so leaving the field
    // after Enter does not take the number a second time.
    showNumber(q.Answers.first().AnsNumSet);
    answerChanged();
    return true;
}

// The untouched field shows "0": leaving it with that text, or after the answer is in, reads
// nothing, so a "0" counts only when Enter stores it.
bool TfmTesting::leaveNumber(bool refuseUnreadable)
{
    if (!numberShown() || !edNumber->isModified())
        return true;
    // An answer once confirmed is not replaced by merely leaving the field; that takes Enter, or
    // moveNumber when the trainee goes to another question.
    if (QuestEls[CurQuestIdx].Answers.first().Selected || edNumber->text() == QLatin1String("0"))
        return true;
    // With refuseUnreadable false the unreadable text is dropped without a message, so it does not
    // hold up the step forward under CurKeepQuest. With true it goes on to edNumberEnter, which
    // shows the error.
    if (!refuseUnreadable && !readTypedNumber(edNumber->text())) {
        edNumber->setModified(false);
        return true;
    }
    return edNumberEnter();
}

// Moving to another question: a number other than the stored one becomes the answer, the same
// number changes nothing.
bool TfmTesting::moveNumber()
{
    if (!numberShown() || !edNumber->isModified())
        return true;
    const std::optional<double> v = readTypedNumber(edNumber->text());
    if (!v) {
        box(QStringLiteral("Ошибка при вводе ответа."), QStringLiteral("Ошибка"), QMessageBox::NoIcon);
        return false;
    }
    // Cleared once the text has been read, so a later loss of focus does not take the same number
    // again.
    edNumber->setModified(false);
    TAnsEl &a = QuestEls[CurQuestIdx].Answers.first();
    // While AnsNumSet is still its initial 0, typing 0 and moving on leaves the question
    // unanswered. With 2.5 stored, typing 3 replaces it even if 2.5 had been confirmed.
    if (*v == a.AnsNumSet)
        return true;
    a.AnsNumSet = *v;
    a.Selected = true;
    answerChanged();
    return true;
}

void TfmTesting::bNavClick(int tag)
{
    if (!DrawDone || !TestRunning || m_ending || QuestEls.isEmpty())
        return;
    const int last = static_cast<int>(QuestEls.size()) - 1;
    // With CurKeepQuest the test only goes forward: every tag but 3 is refused, and so is 3 on the
    // last question. The mark is not stored in this branch, as cbLabel is disabled there.
    if (m_choice.CurKeepQuest) {
        if (tag != 3 || CurQuestIdx >= last)
            return;
        leaveNumber(false);
        if (!TestRunning)
            return;
        ++CurQuestIdx;
    } else {
        // The check box is read only on leaving a question, and showQuestion then loads the mark
        // of the next one, so this has to happen before the index moves.
        QuestEls[CurQuestIdx].Marked = cbLabel->isChecked();
        // A number that cannot be read keeps the trainee on the question, with the index
        // unchanged.
        if (!moveNumber() || !TestRunning)
            return;
        switch (tag) {
        case 1: CurQuestIdx = 0; break;
        case 2: CurQuestIdx = std::max(0, CurQuestIdx - 1); break;
        case 3: CurQuestIdx = std::min(last, CurQuestIdx + 1); break;
        default: CurQuestIdx = last; break;
        }
    }
    const auto answered =
        std::count_if(QuestEls.cbegin(), QuestEls.cend(), [](const TQuestEl &q) { return q.Answered; });
    lbqAswered->setText(QString::number(answered));
    updateNavButtons();
    showQuestion();
}

void TfmTesting::bPictureClick()
{
    if (QuestEls.isEmpty())
        return;
    const QString path = QuestEls.at(CurQuestIdx).PictPath;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        box(QStringLiteral("Рисунок не найден"), QStringLiteral("Ошибка"), QMessageBox::Critical);
        return;
    }
    // One viewer serves all the pictures: it is created at the first use with this window as its
    // owner, and later calls only give it another image.
    if (!fmViewPict)
        fmViewPict = new TfmViewPict(this);
    fmViewPict->showImage(path, QImage(path));
}

void TfmTesting::updateElapsed()
{
    elapsedSecs = m_time->elapsedMs() / 1000;
    // Only the bar is held to the limit: with 1800 allowed and 1803 measured it shows 1800, while
    // elapsedSecs keeps 1803 for the protocol.
    pbTime->setValue(static_cast<int>(std::clamp<qint64>(elapsedSecs, 0, pbTime->maximum())));
}

void TfmTesting::tTimeTimer()
{
    if (!DrawDone || !TestRunning || m_ending)
        return;
    // The bar shows the seconds measured, however many ticks were lost.
    updateElapsed();
    // The test goes on at exactly the limit: with 60 seconds, 60000 ms still passes and the first
    // tick beyond it ends the test. The product is taken in 64 bits, since a large limit in
    // milliseconds would not fit an int.
    if (m_time->elapsedMs() <= qint64(m_limitSecs) * 1000)
        return;
    tTime->stop();
    // Some caller is still waiting inside box(), so the test is not ended underneath it. Closing
    // the message lets that caller finish, and box() then queues finishTest(true) because m_timeUp
    // is set.
    if (m_boxDepth > 0) {
        m_timeUp = true;
        if (auto *open = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            open->done(0);
        return;
    }
    finishTest(true);
}

void TfmTesting::bEndTestClick()
{
    finishTest(false);
}

// Ends the test: asks unless the time ran out, fixes the moment of the end, marks, saves and shows
// the result. When saving fails, TestRunning stays true and tTime stays stopped, so another press
// of bEndTest comes through without the question and tries again.
void TfmTesting::finishTest(bool byTime)
{
    if (m_ending || !TestRunning || !DrawDone)
        return;
    if (!byTime && tTime->isActive()) {
        if (m_asking)
            return; // a second press while the question is open does nothing
        m_asking = true;
        const int answer = box(QStringLiteral("Вы уверены, что хотите завершить тестирование?"), AttentionMarkCaption,
                               QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
        m_asking = false;
        if (answer != app::mrYes)
            return; // a time-out while asking finishes by itself
    }
    // Set before the marking and saving, so that ticks, navigation, a second end and the closing
    // of the window are turned away while they run.
    m_ending = true;
    tTime->stop();
    if (!m_ended) {
        // A write refused (the server down) keeps the moment and the time of the end for the next.
        m_ended = true;
        TestEnd = m_clock->now();
        updateElapsed();
    }
    stAnsCnt->hide();
    if (!QuestEls.isEmpty()) {
        TQuestEl &q = QuestEls[CurQuestIdx];
        // Taken before the marking, and without answering the question. Clearing the modified
        // state keeps the field from handing over the same text as an answer if the save is
        // refused and the focus then leaves it.
        takePendingNumber(q, edNumber->text());
        edNumber->setModified(false);
    }
    const TestChoice &c = m_choice;
    // Filled by position, so the order has to follow the fields of Regulation. All but the first
    // are doubles, and two of them swapped would compile without a word.
    const Regulation reg{c.CurTestType, c.CurCorrect, c.CurWrong, c.CurMissed,
                         c.CurMissed2,  c.CurEx,      c.CurGood,  c.CurSatisf};
    // Writes the result and the points into QuestEls as well as returning the mark, so it has to
    // precede saveProtocol, which copies QuestEls.
    Mark = markTest(QuestEls, reg);
    if (!saveProtocol()) {
        m_ending = false;
        return;
    }
    // Both flags are down before the result is shown, so that the window can be closed from then
    // on without a question.
    TestRunning = false;
    m_ending = false;
    showResult();
}

bool TfmTesting::saveProtocol()
{
    FinishedTest test;
    // The copy carries CurTestTime in seconds, as FormActivate left it.
    test.choice = m_choice;
    test.quests = QuestEls;
    test.mark = Mark;
    test.testStart = TestStart;
    test.testEnd = TestEnd;
    // Measured by m_time, like the time limit, and not derived from TestEnd minus TestStart.
    test.elapsedSeconds = int(elapsedSecs);
    test.testDate = m_choice.testDate;
    test.nextDate = m_choice.nextDate;
    test.byTicketSet = byTicket;
    if (byTicket)
        test.qCardName = m_choice.CurQCardName;
    return saveFinishedTest(m_dm, test, m_choice, this);
}

void TfmTesting::showResult()
{
    showTestResult(m_dm, m_choice, this);
}

// Closing during a test aborts it without marking or saving, after a question to the trainee. What
// follows the checks undoes what the test set up: the timers, the cached pictures, the viewer and
// the unit of CurTestTime.
void TfmTesting::closeEvent(QCloseEvent *e)
{
    if (TestRunning) {
        // The protocol is being written at this point, and the window must stay until that is
        // over.
        if (m_ending) {
            e->ignore();
            return;
        }
        // A signal ends the program: the test is aborted without asking, also when the question
        // was already up (the signal answers it no).
        if (!app::TerminationSignals::closingBySignal()) {
            const int answer = box(QStringLiteral("Вы уверены, что хотите прервать тестирование?"),
                                   AttentionMarkCaption, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
            // When the time runs out while the question is up, box() returns mrNone; the window
            // then stays open and the queued finishTest ends the test in the regular way.
            if (answer != app::mrYes && !app::TerminationSignals::closingBySignal()) {
                e->ignore();
                return;
            }
        }
    }
    tTime->stop();
    tClose->stop();
    // The pictures were cached for this draw only. The copies of their bytes in PictBody are not
    // touched.
    for (const TQuestEl &q : std::as_const(QuestEls))
        if (!q.PictPath.isEmpty())
            QFile::remove(q.PictPath);
    if (fmViewPict)
        fmViewPict->close();
    // Turns the seconds back into minutes, 1800 into 30. DrawDone tells that the conversion was
    // made, and clearing it below keeps a second close from dividing again, which would give 0.
    if (DrawDone)
        m_choice.CurTestTime /= 60;
    DrawDone = false;
    TBaseForm::closeEvent(e);
}

bool TfmTesting::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edNumber) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Enter is consumed here, so neither the field nor the window handles it a second
            // time.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                edNumberEnter();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // A box or another window taking the focus is not the trainee leaving the field.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && m_boxDepth == 0
                && TestRunning && !m_ending)
                leaveNumber(true);
        }
        return TBaseForm::eventFilter(watched, event);
    }
    // A filter sees the event before the viewport does, so the measuring is queued until the new
    // width is in place. Grids without a table are not in front and are skipped.
    if (event->type() == QEvent::Resize)
        for (DataGrid *g : {ehAnswer, ehSequence, ehStatement, ehAssociative})
            if (watched == g->view()->viewport() && g->dataset())
                QTimer::singleShot(0, g, [g] { g->view()->resizeRowsToContents(); });
    for (DataGrid *g : {ehSequence, ehAssociative}) {
        Dataset *ds = g->dataset();
        if (!ds)
            continue;
        // F2, a printable character or a double click is about to open the cell's editor, and the
        // filter runs before the view does, so the dataset can be put into editing in time. Keys
        // such as Escape or Backspace carry no printable text and start nothing. Only column 0
        // counts, the one with the number.
        const bool typing = (watched == g->view() && event->type() == QEvent::KeyPress
                             && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2
                                 || (!static_cast<QKeyEvent *>(event)->text().isEmpty()
                                     && static_cast<QKeyEvent *>(event)->text().at(0).isPrint())))
                            || (watched == g->view()->viewport() && event->type() == QEvent::MouseButtonDblClick);
        // Positions and codes are typed without the navigator's Edit.
        if (typing && ds->isActive() && !ds->isEditing() && ds->currentRow() >= 0
            && g->view()->currentIndex().column() == 0)
            ds->edit();
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The cell's editor hands its value over first; the row is posted after it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            for (DataGrid *g : {ehSequence, ehStatement, ehAssociative})
                if (watched == g->view() && g->dataset() && g->dataset()->isEditing())
                    QTimer::singleShot(0, g->dataset(), [ds = g->dataset()] {
                        // Asked again at the time of running, because typedPosition queues a post
                        // for the same row and whichever comes first leaves nothing for the other.
                        if (ds->isEditing())
                            ds->post();
                    });
    }
    return TBaseForm::eventFilter(watched, event);
}
