#pragma once

#include "learning/StudyForm.h"

#include <QPointer>

class QLineEdit;
class QPlainTextEdit;
struct TicketChoice;

namespace fb {
class Transaction;
}

// Study by ticket: the questions of the ticket it is given with the theme and the document of the
// current question, read-only.
class TfmLearnQCard : public StudyForm {
    Q_OBJECT
public:
    // Its rows are read in transaction, on the test-task base.
    TfmLearnQCard(fb::Transaction *transaction, const TicketChoice &ticket, QWidget *owner = nullptr);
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
