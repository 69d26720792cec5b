#pragma once

#include "common/frame/SharedState.h"

#include <QString>

// The content program's choice state: what one form hands to the next (the theme, document,
// program, question and ticket set chosen, how a form was opened). The data module owns the one
// the forms share; the regulation and the staff picks come from SharedChoice.
struct ContentChoice : SharedChoice {
    int CurTemaCode = 0;
    int CurTemaLevel = 0;
    bool LocateCurTema = false;
    bool LocateCurDoc = false;
    int CurDocCode = 0;
    int CurDocLevel = 0;
    int CurProgCode = 0;
    int CurProgLevel = 0;
    quint8 EditMode = 0; // 1: opened for changing; 0: to choose, or for viewing
    int CurSysQuestCode = 0;
    int CurSysQuestLevel = 0;
    int CurQuestType = 0;
    int CurQCardSetCode = 0;
    QString LastPictDir;

    // Nothing chosen yet.
    void reset() { *this = ContentChoice(); }
};
