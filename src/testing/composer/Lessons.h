#pragma once

#include "common/compose/TemaDocModel.h"
#include "common/frame/BaseFormUnit.h"

#include <QPointer>

#include <memory>

class DataGrid;
class DocCountGrid;
class Dataset;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QSplitter;
class QToolButton;
class QWidget;
class TemaScroll;
class Tdm;
class TestHeader;
struct TestChoice;

// The composer of one test for one person: person, regulation, program, testing and next testing
// date, and the count drawn from each document or document group of every theme. The rules of
// the composition are TemaDocModel's; CurThemes gets a copy of its themes whenever they change, so
// the runner reads what is shown. All of it is the choice the composer is given, which it hands
// on to its choosers and the runner. Free mode: CurProgCode <= 0 when it is first shown; template
// mode: the opener has filled the program and the regulation of the choice and hands the
// composer the template (openTemplate). Reads DB_BTZ through the IBTransaction1 of the data module
// it is given, which it hands on too, and writes nothing.
class TfmLessons : public TBaseForm {
    Q_OBJECT
public:
    enum class Opening {
        Free,     // any program, chosen here
        Template, // the program and regulation of a stored template, the program fixed
    };

    TfmLessons(Tdm &dataModule, TestChoice &choice, QWidget *owner = nullptr, Opening opening = Opening::Free);
    ~TfmLessons() override;
    Opening opening() const { return m_opening; }

    // The composition of the stored template taskCode over the choice's program, each count held
    // to what its document or group holds now, as the draw takes it. Raises what the base raises.
    void openTemplate(int taskCode);
    // A composition made elsewhere, shown as it is from the first showing on.
    void setComposition(const TemaDocModel &composition);

    QLabel *lbFio = nullptr;
    QLabel *lbFirm = nullptr;
    QLabel *lbPost = nullptr;
    QToolButton *bPers = nullptr;
    QLabel *lbProg = nullptr;
    QToolButton *bProg = nullptr;
    QLabel *lbTitle = nullptr;
    QToolButton *bTestType = nullptr;
    QLabel *stDate = nullptr;
    QDateTimeEdit *dtDate = nullptr;
    QLabel *stNextDate = nullptr;
    QDateTimeEdit *dtNextDate = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *Panel1 = nullptr;
    DataGrid *ehTemaList = nullptr;
    DataGrid *ehDoc = nullptr;
    QToolButton *bGruop = nullptr;
    QToolButton *bUnGroup = nullptr;
    QLabel *lbQuestCnt = nullptr;
    QLabel *lbQuestTemSel = nullptr;
    QLabel *lbQuestSel = nullptr;
    QPushButton *bTest = nullptr;
    QPushButton *bExit = nullptr;

    Dataset *dstTema = nullptr; // themes with questions in the program
    Dataset *MTDoc = nullptr;   // the rows of the current theme, in memory

    bool ThemesLoaded = false; // the document table of a loaded composition is filled

    TemaDocModel &model() { return m_model; }

    void bPersClick();
    void bTestTypeClick();
    void bProgClick();
    // The composition of CurProgCode/CurProgLevel, to the first theme shown; a failure is shown
    // and leaves the composition empty.
    bool loadProgram();
    void bTestClick();
    void bGruopClick();
    void bUnGroupClick();
    void SortTemaDoc(int tema) { m_model.SortTemaDoc(tema); }

protected:
    void firstShow() override;

private:
    bool loadComposition();
    void clearComposition();
    void showDocRows();
    void countsChanged();
    bool postDocRow();
    void publish();

    TestChoice &m_choice;
    Tdm &m_dm;
    const Opening m_opening;
    TemaDocModel m_model;
    DocCountGrid *m_docs = nullptr;
    std::unique_ptr<TemaScroll> m_temas;
    TestHeader *m_header = nullptr;
};

extern QPointer<TfmLessons> fmLessons;
