#pragma once

#include "common/frame/BaseFormUnit.h"
#include "testing/TestEngine.h"

#include <QPointer>

class DataGrid;
class Dataset;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QSplitter;
class QToolButton;
class Tdm;
class TestHeader;
struct TestChoice;

// A test by ticket set: the person, the regulation, the testing date, a program and one of its
// ticket sets; "Тестирование" draws one ticket of the set and runs the test on its questions.
// The form closes when the runner returns. The person, the regulation, the ticket and, at the
// start, the two dates go into the choice the form is given, which the runner then reads.
// Reads DB_BTZ through the IBTransaction1 of the data module it is given, which it hands the runner
// too, and writes nothing.
class TfmQCardSet : public TBaseForm {
    Q_OBJECT
public:
    TfmQCardSet(Tdm &dataModule, TestChoice &choice, QWidget *owner = nullptr);
    ~TfmQCardSet() override;

    // The ticket is drawn from this source, reseeded from the clock at every start; the form's
    // own ones unless set. The form does not take them over.
    void setRandomSource(RandomSource *random) { m_random = random; }
    void setClock(const Clock *clock) { m_clock = clock; }

    QLabel *lbFIO = nullptr;
    QLabel *lbFirm = nullptr;
    QLabel *lbPost = nullptr;
    QToolButton *bPers = nullptr;
    QLabel *lbTitle = nullptr;
    QToolButton *bTestType = nullptr;
    QLabel *stDate = nullptr;
    QDateTimeEdit *dtDate = nullptr;
    QLabel *stNextDate = nullptr;
    QDateTimeEdit *dtNextDate = nullptr;
    QSplitter *Splitter1 = nullptr;
    DataGrid *ehProgList = nullptr;
    DataGrid *ehQCardSet = nullptr;
    QPushButton *bTest = nullptr;
    QPushButton *bExit = nullptr;

    Dataset *dstProg = nullptr;     // programs with their number of ticket sets
    Dataset *dstQCardSet = nullptr; // ticket sets of the current program, with their tickets
    Dataset *dstQCard = nullptr;    // tickets of the current set, by QCardCode

    void bPersClick();
    void bTestTypeClick();
    void bTestClick();
    // The start's checks, with their message; true when the test may be asked for.
    bool startAllowed();
    // One ticket of the current set into CurQCardSetCode, CurQCardCode and CurQCardName; false
    // (the empty set's message shown) when the set has no ticket.
    bool drawTicket();

private:
    void updateButtons();
    void noTickets();

    TestChoice &m_choice;
    Tdm &m_dm;
    GeneratorRandom m_ownRandom;
    Clock m_ownClock;
    RandomSource *m_random = &m_ownRandom;
    const Clock *m_clock = &m_ownClock;
    TestHeader *m_header = nullptr;
};

extern QPointer<TfmQCardSet> fmQCardSet;
