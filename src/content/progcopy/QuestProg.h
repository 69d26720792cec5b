#pragma once

#include "common/frame/BaseFormUnit.h"

#include <QPointer>

class DataGrid;
class Dataset;
class QCheckBox;
class QPushButton;
class QSplitter;
class QWidget;
class QuestSearch;
class Tdm;
struct ContentChoice;

// The programs of one question: the base browsed by theme, document and question, and for the
// current question the programs of CurLevel and above that hold it and those that lack it. The
// question is attached to or detached from one program, or from every program of exactly
// CurLevel; a detach deletes from the program's templates the theme-document pair it leaves
// empty. Programs below CurLevel are never listed nor changed. The question whose answers are
// shown beside it goes into the choice it is given.
class TfmQuestProg : public TBaseForm {
    Q_OBJECT
public:
    TfmQuestProg(Tdm &dataModule, ContentChoice &choice, QWidget *owner = nullptr);
    ~TfmQuestProg() override;

    // Browsing (IBTransaction1).
    Dataset *dstTema = nullptr;
    Dataset *dstTemaDoc = nullptr;
    Dataset *dstQuest = nullptr;
    Dataset *dstQuestProgAdd = nullptr; // programs holding the question
    Dataset *dstQuestProgDel = nullptr; // programs lacking it
    // The programs of exactly CurLevel a bulk command walks (IBTransaction2).
    Dataset *dstQuestProgAddTmp = nullptr;
    Dataset *dstQuestProgDelTmp = nullptr;

    QSplitter *Splitter1 = nullptr;
    QSplitter *Splitter2 = nullptr;
    QSplitter *Splitter3 = nullptr;
    DataGrid *ehTemaList = nullptr;
    DataGrid *ehDocList = nullptr;
    DataGrid *ehQuestList = nullptr;
    QWidget *pnProg = nullptr;
    QWidget *pnProgAdd = nullptr; // ehProgAdd and the move buttons
    DataGrid *ehProgAdd = nullptr;
    DataGrid *ehProgDel = nullptr;
    QPushButton *bAdd = nullptr;
    QPushButton *bAddAll = nullptr;
    QPushButton *bDel = nullptr;
    QPushButton *bDelAll = nullptr;
    QuestSearch *pnlFind = nullptr;
    QCheckBox *cbAllAnsQuest = nullptr;
    QPushButton *bExit = nullptr;

    void bAddClick();
    void bAddAllClick();
    void bDelClick();
    void bDelAllClick();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    bool hasQuestion() const;
    void enableButtons();
    // Opens the data module's dstQP on the current question.
    void openQP();
    // Applies and commits dstQP, closing it; a refusal goes to failed().
    bool commitQP();
    // Inserts the cached rows of dstQP for the programs given (ProgCode, ProgLevel of each row).
    void attach(Dataset *progs, const QList<int> &rows);
    // Re-reads both program lists, each on its first row.
    void rereadProgs();
    // A failed command: IBTransaction2 rolled back, dstQP dropped, the lists re-read, the message.
    // The failure under its caption: "Ошибка" for what the base refused (fb::userCaption).
    void failed(const QString &message, const QString &caption);

    Tdm &m_dm;
    ContentChoice &m_choice;
};

extern QPointer<TfmQuestProg> fmQuestProg;
