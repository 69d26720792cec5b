#pragma once

#include "common/frame/BaseFormUnit.h"

#include <QPointer>

class Dataset;
class DataGrid;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QWidget;
struct ContentChoice;
namespace fb {
class Transaction;
}

// The answers of one question (CurSysQuestCode, CurSysQuestLevel of type CurQuestType of the
// choice it is given), read in the transaction it is given (the data module's IBTransaction5) and
// shown read-only beside a form that picks questions. What makes an answer right ("Верно?",
// "№ в послед.", "Код соотв.") is not shown. It stays on top and is a window of its opener, so a
// modal opener does not block it and it goes away with the opener. Only its bounds are kept.
class TfmViewAllAns : public TBaseForm {
    Q_OBJECT
public:
    TfmViewAllAns(fb::Transaction *answers, const ContentChoice &choice, QWidget *owner = nullptr);
    ~TfmViewAllAns() override;

    // Reads the answers of the question the choice names and shows the view of its type.
    void SetViewAllAns();

    QLabel *lbAllAnsTZ = nullptr;
    DataGrid *ehAllAnswer = nullptr;
    DataGrid *ehAllAnsSequence = nullptr;
    QWidget *pnlAllAnsEquivalent = nullptr;
    QSplitter *Splitter1 = nullptr;
    DataGrid *ehAllAnsAnsStatement = nullptr;
    DataGrid *ehAllAnsAnsAssociative = nullptr;
    QWidget *pnlAllAnsNumber = nullptr;
    QLineEdit *edAllAnsNumber = nullptr;
    QLineEdit *edAllAnsPrec = nullptr;

    Dataset *dstAllAnswer = nullptr;
    Dataset *dstAllAnsStatement = nullptr;
    Dataset *dstAllAnsAssociative = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void reopen(Dataset *ds);
    void showNumbers();

    const ContentChoice &m_choice;
};

// The viewer while it exists; empty otherwise.
extern QPointer<TfmViewAllAns> fmViewAllAns;

// The "Все ответы" box of a form that picks questions: ticking it shows the answers of the
// current question of quests in fmViewAllAns and keeps them following that question, named in
// the form's choice and read in answers; unticking it or closing the form closes the viewer. A
// viewer closed by its own button leaves the box ticked: the next change of the current
// question opens a new one.
void followAllAnswers(fb::Transaction *answers, ContentChoice &choice, QCheckBox *cbAllAnsQuest, Dataset *quests,
                      QWidget *opener);
