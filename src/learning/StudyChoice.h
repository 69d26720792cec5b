#pragma once

#include <QString>

// The learning program's choice state: the program studied last, kept until the program ends.
// The data module owns it.
struct StudyChoice {
    int CurProgCode = 0;
    int CurProgLevel = 0;
    QString CurProgName;
};

// The ticket the study by ticket shows, as its chooser hands it over.
struct TicketChoice {
    QString progName;
    int cardSetCode = 0;
    QString cardSetName;
    int cardCode = 0;
};
