#pragma once

#include "learning/StudyForm.h"

#include <QPointer>

class QLineEdit;
class QPlainTextEdit;
class TfmQCardSetSel;

// Study by ticket: the questions of the chooser's current ticket with the theme and the document
// of the current question, read-only. It lives inside the open chooser, its owner, and reads the
// chooser's current rows.
class TfmLearnQCard : public StudyForm {
    Q_OBJECT
public:
    explicit TfmLearnQCard(TfmQCardSetSel *chooser);
    ~TfmLearnQCard() override;

    QLineEdit *edProg = nullptr;
    QLineEdit *edCardSet = nullptr;
    QLineEdit *edCard = nullptr;
    QPlainTextEdit *edTema = nullptr;
    QPlainTextEdit *edDoc = nullptr;

    Dataset *dstQuest = nullptr;
    Dataset *dstTema = nullptr;
    Dataset *dstDoc = nullptr;
};

extern QPointer<TfmLearnQCard> fmLearnQCard;
