#pragma once

#include "common/frame/BaseFormUnit.h"

#include <QPointer>
#include <QString>

#include <memory>

class DataGrid;
namespace fb {
class Transaction;
}
class Dataset;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QVBoxLayout;
class QWidget;
class DataModuleHost;
struct SharedChoice;

namespace report {
class Report;
}

// One protocol of the protocol base, read-only: the person, regulation and result and, in the
// full view, every question with the trainee's answers; the short view shows the examination
// board in place of the questions and cannot print. The protocol is the CurProtCode of the choice
// it is given, when the form is created; the opener hands in whether it is the full view.
class TfmProtView : public TBaseForm {
    Q_OBJECT
public:
    // Its rows live in the protocol transaction of the data module it is handed.
    TfmProtView(const DataModuleHost &dataModule, SharedChoice &choice, QWidget *owner = nullptr,
                bool fullView = false);
    ~TfmProtView() override;

    bool FullView = false;

    Dataset *dstProtView = nullptr;
    Dataset *dstPQuest1 = nullptr;
    Dataset *dstPTema = nullptr;
    Dataset *dstPDoc = nullptr;
    Dataset *dstPAnswer = nullptr;
    Dataset *dstPAnsSequence = nullptr;
    Dataset *dstPAnsStatement = nullptr;
    Dataset *dstPAnsAssociative = nullptr;

    QWidget *pnlTop = nullptr;
    QWidget *pnlParamTest = nullptr;
    QLineEdit *edFIO = nullptr;
    QLineEdit *edCurDate = nullptr;
    QLineEdit *edFirmName = nullptr;
    QLineEdit *edPostName = nullptr;
    QLineEdit *edProgName = nullptr;
    QLineEdit *edQCardName = nullptr;
    QComboBox *cbTestType = nullptr;
    QLabel *lbNextDate = nullptr;
    QLineEdit *edNextDate = nullptr;
    QLineEdit *edTestInterval = nullptr;
    QLineEdit *edTemaName = nullptr;
    QPlainTextEdit *memDocName = nullptr;
    QLabel *lbMark = nullptr;
    QLineEdit *edMark = nullptr;
    QLineEdit *edTestTime = nullptr; // hidden
    QLineEdit *edTestName = nullptr; // hidden

    QWidget *pnlAllAnswer = nullptr;
    QLabel *lbAllAnsTZ = nullptr;
    DataGrid *ehAllAnswer = nullptr;
    DataGrid *ehAllAnsSequence = nullptr;
    QWidget *pnlAllAnsEquivalent = nullptr;
    DataGrid *ehAllAnsAnsStatement = nullptr;
    QSplitter *Splitter3 = nullptr;
    DataGrid *ehAllAnsAnsAssociative = nullptr;
    QWidget *pnlAllAnsNumber = nullptr;
    QLineEdit *edAllAnsEtalon = nullptr;
    QLineEdit *edAllAnsPrec = nullptr;

    QWidget *pnlClient = nullptr;
    QWidget *pnlQuestAns = nullptr;
    QSplitter *Splitter2 = nullptr;
    DataGrid *ehQuest = nullptr;
    QWidget *pnlAnswer = nullptr;
    QLabel *lbTZ = nullptr;
    QStackedWidget *answerViews = nullptr;
    DataGrid *ehAnswer = nullptr;
    DataGrid *ehAnsSequence = nullptr;
    QWidget *pnlEquivalent = nullptr;
    DataGrid *ehAnsStatement = nullptr;
    QSplitter *Splitter5 = nullptr;
    DataGrid *ehAnsAssociative = nullptr;
    QWidget *pnlNumber = nullptr;
    QLineEdit *edAnsNumEtalon = nullptr;
    QLineEdit *edAnsNumSet = nullptr;
    QLineEdit *edAnsNumPrec = nullptr;
    QLineEdit *meSelCorrAns = nullptr;
    QWidget *pnlExaminer = nullptr;
    QPlainTextEdit *memEx = nullptr;

    QCheckBox *cbAllAnsQuest = nullptr;
    QPushButton *bPrint = nullptr;
    QCheckBox *cbAllQuest = nullptr;
    QCheckBox *cbAllAns = nullptr;
    QProgressBar *pb = nullptr;
    QPushButton *bLib = nullptr;     // hidden; the cell button runs it
    QPushButton *bPicture = nullptr; // hidden; the cell button runs it
    QPushButton *bExit = nullptr;

    bool hasNextDate() const { return m_hasNextDate; }
    bool isBuildingReport() const { return m_building; }

    void SetViewAns();
    void bPrintClick();
    void bExitClick();
    void bLibClick();
    void bPictureClick();
    void cbAllAnsQuestClick();
    void edMarkChange();

    // The protocol report for the protocol shown and the check boxes as they stand, built and not
    // shown. Advances pb by one per question.
    std::unique_ptr<report::Report> rProtNew();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // The constructor's steps, in the order it takes them.
    void setUpDatasets(fb::Transaction *tr);
    void setUpTopPanel(QVBoxLayout *layout);
    void setUpParameters(QVBoxLayout *top);
    void setUpAllAnswers(QVBoxLayout *top);
    void setUpClientPanel(QVBoxLayout *layout);
    void setUpQuestions(QVBoxLayout *client);
    void setUpQuestGrid();
    void setUpAnswerViews();
    void setUpExaminer(QVBoxLayout *client);
    void setUpBottomBar(QVBoxLayout *layout);
    void setUpConnections();
    // The protocol CurProtCode read and shown.
    void openProtocol();

    void dstPQuest1AfterScroll();
    void dsPQuestDataChange();
    void dstPAnsSequenceAfterScroll();
    void fillParameters();
    bool questionHas(int row, const QString &field) const;

    SharedChoice &m_choice;
    bool m_hasNextDate = false;
    bool m_building = false;
};

extern QPointer<TfmProtView> fmProtView;

// A duration kept as a time of day, as "HHч. NNм. SSс.".
QString testIntervalText(const QVariant &interval);
