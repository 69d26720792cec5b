#pragma once

#include "testing/TestChoice.h"
#include "testing/TestEngine.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class QWidget;
class Tdm;

// What a finished, marked test hands to the protocol writer, with the choice it was run under
// (the person, the regulation and the program).
struct FinishedTest {
    TestChoice choice;
    QList<TQuestEl> quests; // in the order of asking, skipped ones included
    double mark = 0.0;
    QDateTime testStart;    // the draw ended and the clock started
    QDateTime testEnd;      // the test was ended
    int elapsedSeconds = 0; // measured from the monotonic start; the time bar shows it
    QDate testDate;         // dtDate of the form the test was started from
    QDate nextDate;         // its dtNextDate; written only under choice.CurShowNextDate
    bool byTicketSet = false;
    QString qCardName; // the set's name with its ticket, for a test by ticket set
};

struct ProtocolWriteResult {
    int protCode = 0;     // the new protocol; 0 when nothing was written
    QString errorMessage; // the engine's message when nothing was written
    bool ok() const { return protCode > 0; }
};

// Writes the protocol of a finished test into the protocol base of the data module in a transaction
// of its own and commits it at once: all of it or, on any failure, nothing. A base not yet connected
// is connected plainly. Theme names come from the test-task base, through the module's dstTema.
ProtocolWriteResult writeProtocol(Tdm &dataModule, const FinishedTest &test);

// The runner's save step: writes the protocol and sets the CurProtCode of the runner's choice; a
// failure shows "Протокол не записан:" with the message over parent and returns false, so the
// runner stays open and may try again.
bool saveFinishedTest(Tdm &dataModule, const FinishedTest &test, SharedChoice &choice, QWidget *parent);
void showProtocolNotWritten(const QString &message, QWidget *parent);

// The runner's result step: the protocol CurProtCode of its choice in the short view, modal, with
// the runner as owner; when the viewer closes, the runner is closed (the runner has cleared its
// running flag, so it asks nothing).
void showTestResult(const Tdm &dataModule, SharedChoice &choice, QWidget *runner);

// Minutes as the protocol keeps them: whole minutes of the time bar.
int protocolTestTime(int elapsedSeconds);
// The test's duration as a time of day.
QTime protocolTestInterval(const QDateTime &begin, const QDateTime &end);
