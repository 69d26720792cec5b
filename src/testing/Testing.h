#pragma once

#include "common/frame/BaseFormUnit.h"
#include "testing/TestEngine.h"

#include <QColor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QPointer>

#include <memory>

class DataGrid;
class Dataset;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class QWidget;
class Tdm;
struct TestChoice;

// The test's clock: milliseconds since it was started, never going back. Replaced in tests, so
// that nothing waits for real time.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual void start() = 0;
    virtual qint64 elapsedMs() const = 0;
};

class MonotonicTime final : public TimeSource {
public:
    void start() override { m_timer.start(); }
    qint64 elapsedMs() const override { return m_timer.isValid() ? m_timer.elapsed() : 0; }

private:
    QElapsedTimer m_timer;
};

// The test runner: draws the composed test when first shown, asks one question at a time,
// takes the answers of the four types into QuestEls, and ends the test by its button or when
// the measured time has run out. Every end goes through finishTest, once; the protocol is
// saveProtocol's. Closing during a test asks first and writes nothing. The test is the one the
// choice it is given describes; its time is seconds in that choice while the test runs. The
// questions are drawn into the datasets of the data module it is given, and the protocol is written
// to its bases.
class TfmTesting : public TBaseForm {
    Q_OBJECT
public:
    TfmTesting(Tdm &dataModule, TestChoice &choice, QWidget *owner = nullptr);
    ~TfmTesting() override;

    // Sources the draw and the clock use; the form's own ones unless set before it is shown.
    // The form does not take them over.
    void setRandomSource(RandomSource *random) { m_random = random; }
    void setClock(const Clock *clock) { m_clock = clock; }
    void setTimeSource(TimeSource *time) { m_time = time; }

    // Question panel.
    QWidget *pnlQuest = nullptr;
    QPlainTextEdit *lbDoc = nullptr;
    QPlainTextEdit *mQuest = nullptr;
    QLabel *stCode = nullptr;
    QPushButton *bPicture = nullptr;
    QCheckBox *cbPict = nullptr;
    QSplitter *Splitter1 = nullptr;
    // Top bar.
    QCheckBox *cbLabel = nullptr;
    QLabel *lbQuestNum = nullptr;
    QLabel *lbQuestCnt = nullptr;
    QPushButton *bFirst = nullptr;
    QPushButton *bPrev = nullptr;
    QPushButton *bNext = nullptr;
    QPushButton *bLast = nullptr;
    QLabel *stAnsCnt = nullptr;
    // Answer area: one page per question type, and an empty one for an unknown type.
    QStackedWidget *answerArea = nullptr;
    DataGrid *ehAnswer = nullptr;
    DataGrid *ehSequence = nullptr;
    QWidget *pnlEquivalent = nullptr;
    DataGrid *ehStatement = nullptr;
    DataGrid *ehAssociative = nullptr;
    QWidget *pnlNumber = nullptr;
    QLineEdit *edNumber = nullptr;
    QWidget *noAnswer = nullptr;
    // Bottom bar.
    QProgressBar *pbTime = nullptr;
    QLabel *lbTime = nullptr;
    QPushButton *bEndTest = nullptr;
    QWidget *pnlCntAnsView = nullptr;
    QLabel *st1 = nullptr;
    QLabel *lbqAswered = nullptr;
    QLabel *lbqAll = nullptr;

    QTimer *tTime = nullptr;
    QTimer *tClose = nullptr;
    Dataset *MTAnswer = nullptr;
    Dataset *MTAssociative = nullptr;

    // The test, as the protocol writer reads it.
    QList<TQuestEl> QuestEls;
    int CurQuestIdx = 0;
    bool TestRunning = true;
    bool DrawDone = false;
    QDateTime TestStart;    // the draw's end, when the clock started
    QDateTime TestEnd;      // set by finishTest
    qint64 elapsedSecs = 0; // measured when the test ended
    double Mark = 0.0;
    bool byTicket = false; // drawn from a ticket (ByTicketSet when the draw ran)
    int RightAnsCnt = 0;
    int TickedAnsCnt = 0;
    QColor DefSt1Color;

    // The draw, the first question and the clock; once.
    void FormActivate();
    void bNavClick(int tag);
    void bPictureClick();
    // The button: asks while the clock runs, then ends the test.
    void bEndTestClick();
    // Every end of the test: the pending number, the marks, the protocol, the result. Runs once;
    // a protocol that could not be written leaves the runner open to try again.
    void finishTest(bool byTime);
    void tTimeTimer();

    static const QColor lightOrange;
    static const QColor lightGreen;
    static const QColor lightRed;

protected:
    // The protocol of the marked test, written and committed; false (the failure shown) keeps the
    // runner open.
    virtual bool saveProtocol();
    // What follows a written protocol: the protocol's short view; the window closes with it.
    virtual void showResult();

    void firstShow() override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The constructor's steps, in the order it takes them.
    void setUpAnswerLists();
    void setUpQuestionPanel();
    void setUpAnswerPanel();
    void setUpTopBar(QWidget *lower, QVBoxLayout *ll);
    void setUpAnswerPages();
    void setUpBottomBar(QVBoxLayout *root);
    void setUpTimers();
    void setUpAppearance();
    void setUpConnections();

    void showQuestion(bool first = false);
    void fillChoice(const TQuestEl &q);
    void fillSequence(const TQuestEl &q);
    void fillMatching(const TQuestEl &q);
    void updateNavButtons();
    void answerChanged();
    void ehAnswerColumns2UpdateData(int row);
    void typedPosition(Dataset *ds, int answer, QVariant &value);
    int statementCount() const;
    bool numberShown() const;
    // Enter in the numeric field: a readable text is the answer, else the input error.
    bool edNumberEnter();
    // The typed number of the shown question on leaving the field; false when it must stay.
    bool leaveNumber(bool refuseUnreadable);
    // The typed number of the question left by a move; false when it must stay.
    bool moveNumber();
    void showNumber(double v);
    void setColor(QWidget *w, const QColor &c);
    int box(const QString &text, const QString &caption, QMessageBox::Icon icon,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    void updateElapsed();
    void emptyDraw(const QString &text);

    TestChoice &m_choice;
    Tdm &m_dm;
    GeneratorRandom m_ownRandom;
    Clock m_ownClock;
    MonotonicTime m_ownTime;
    RandomSource *m_random = &m_ownRandom;
    const Clock *m_clock = &m_ownClock;
    TimeSource *m_time = &m_ownTime;

    bool m_filling = false;
    bool m_ending = false; // the latch of finishTest
    // The test has ended, its protocol not yet written: a later press writes it as it ended.
    bool m_ended = false;
    bool m_asking = false; // the end's confirmation is open
    bool m_timeUp = false; // the time ran out while a box was open
    int m_boxDepth = 0;
    int m_limitSecs = 0;
};

extern QPointer<TfmTesting> fmTesting;
