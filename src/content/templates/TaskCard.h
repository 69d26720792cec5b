#pragma once

#include "common/compose/TemaDocModel.h"
#include "common/frame/BaseFormUnit.h"

#include <QPointer>

#include <memory>

class DataGrid;
class DocCountGrid;
class Dataset;
class QLabel;
class QPushButton;
class QSplitter;
class QToolButton;
class QWidget;
class Tdm;
class TemaScroll;
struct ContentChoice;

// The composer of a test template: for every theme of the template's program its documents with
// the questions they hold there, the count drawn from each document or document group, and the
// regulation. The rules of the composition are TemaDocModel's; the form loads it, shows the
// current theme's rows in MTDoc and hands back what is typed and marked. The template is the
// current row of fmTaskList->dstTask; its program and regulation are those of the choice the
// form is given, whose EditMode at creation says whether it may be changed.
// A save writes the Task row and all TaskList rows in one transaction of IBTransaction2.
class TfmTaskCard : public TBaseForm {
    Q_OBJECT
public:
    // The template taskCode (0 for none) of the program and regulation in the choice.
    TfmTaskCard(Tdm &dataModule, ContentChoice &choice, int taskCode, QWidget *owner = nullptr);
    ~TfmTaskCard() override;

    QSplitter *Splitter1 = nullptr;
    QWidget *p1 = nullptr;
    QLabel *lbProg = nullptr;
    QLabel *lbTitle = nullptr;
    QToolButton *bTestType = nullptr;
    DataGrid *ehTemaList = nullptr;
    QWidget *p2 = nullptr;
    DataGrid *ehDoc = nullptr;
    QToolButton *bGruop = nullptr;
    QToolButton *bUnGroup = nullptr;
    QLabel *lbQuestSel = nullptr; // the overall count; the theme grid's footer shows it
    QPushButton *bSave = nullptr;
    QPushButton *bExit = nullptr;

    Dataset *dstTema = nullptr; // themes with questions in the program (IBTransaction1)
    Dataset *MTDoc = nullptr;   // the rows of the current theme, in memory

    bool ThemesLoaded = false;
    int CardEditMode = 0;

    TemaDocModel &model() { return m_model; }

    void bTestTypeClick();
    void bSaveClick();
    void bGruopClick();
    void bUnGroupClick();

signals:
    // The composition was stored; the opener shows its template row anew.
    void saved();

private:
    void loadComposition();
    // MTDoc from the model's rows of its current theme.
    void showDocRows();
    void countsChanged();
    bool postDocRow();

    Tdm &m_dm;
    ContentChoice &m_choice;
    const int m_taskCode;
    TemaDocModel m_model;
    DocCountGrid *m_docs = nullptr;
    std::unique_ptr<TemaScroll> m_temas;
};

extern QPointer<TfmTaskCard> fmTaskCard;
