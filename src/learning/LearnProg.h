#pragma once

#include "learning/StudyForm.h"

#include <QPointer>

class QLabel;
class QSplitter;
struct StudyChoice;

namespace fb {
class Transaction;
}

// Study by training program: the program's themes, their documents and the program's questions
// of the current theme and document, read-only; the program is the one of the choice it is given
// (named in lbProg), which follows the program shown.
class TfmLearnProg : public StudyForm {
    Q_OBJECT
public:
    // Its rows are read in transaction, on the test-task base.
    TfmLearnProg(fb::Transaction *transaction, StudyChoice &choice, QWidget *owner = nullptr);
    ~TfmLearnProg() override;

    QLabel *lbProg = nullptr;
    DataGrid *ehTemaList = nullptr;
    QSplitter *Splitter2 = nullptr;
    DataGrid *ehDocList = nullptr;
    QSplitter *Splitter3 = nullptr;

    Dataset *dstProg = nullptr;
    Dataset *dstTema = nullptr;
    Dataset *dstTemaDoc = nullptr;
    Dataset *dstProgQuest = nullptr;
};

extern QPointer<TfmLearnProg> fmLearnProg;
