#pragma once

#include "common/compose/TemaDocModel.h"
#include "common/frame/SharedState.h"

#include <QDate>
#include <QList>
#include <QString>

// The testing program's choice state: what one form hands to the next, from the regulation and
// the person chosen to the finished test that carries it to the protocol. The data module owns
// the one the forms share; the regulation, the pickers of the staff lists and the protocol shown
// (CurTestCode, CurTestName, the Sel* picks, CurProtCode, ByTicketSet) come from SharedChoice.
struct TestChoice : SharedChoice {
    int CurTestType = 0;
    int CurTestTime = 0; // minutes; seconds while a test runs
    QString CurExaminer;
    double CurCorrect = 0.0;
    double CurWrong = 0.0;
    double CurMissed = 0.0;
    double CurMissed2 = 0.0;
    double CurEx = 0.0;
    double CurGood = 0.0;
    double CurSatisf = 0.0;
    double CurNextDateYears = 0.0;
    bool CurKeepQuest = false;
    bool CurShowAnsCnt = false;
    bool CurShowNextDate = false;
    QList<TTema> CurThemes;
    int CurProgCode = 0; // -1: the program chooser was closed by its select button on an empty list
    int CurProgLevel = 0;
    QString CurProgName;
    int CurPersCode = 0; // -1: the staff chooser was closed by "Выбрать" on an empty list
    QString CurFio;
    QString CurFirmName;
    QString CurPostName;
    int CurQCardSetCode = 0;
    int CurQCardCode = 0;
    QString CurQCardName;
    // The testing date and next testing date of the form the test is started from, for the protocol.
    QDate testDate;
    QDate nextDate;

    // Nothing chosen yet.
    void reset() { *this = TestChoice(); }
};
