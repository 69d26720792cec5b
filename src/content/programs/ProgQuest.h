#pragma once

#include "common/frame/BaseFormUnit.h"

#include <QPointer>

#include <memory>

class DataGrid;
class Dataset;
class QCheckBox;
class QLabel;
class QPushButton;
class QSplitter;
class QWidget;
class QuestSearch;
class Tdm;
struct ContentChoice;

namespace report {
class Report;
}

// The question set of one program (CurProgCode, CurProgLevel of the choice it is given): the
// program, and below it the themes, documents and questions that are in it (remove mode) or not
// yet in it (add mode). Questions are added or removed by question, document, theme, section or
// chapter; a removal deletes from the program's templates the theme-document pairs it leaves
// empty. Opened with EditMode 0, or for a program below CurLevel, the form only shows the set.
class TfmProgQuest : public TBaseForm {
    Q_OBJECT
public:
    TfmProgQuest(Tdm &dataModule, ContentChoice &choice, QWidget *owner = nullptr);
    ~TfmProgQuest() override;

    // The lists (IBTransaction1), chained theme -> document -> question.
    Dataset *dstProg = nullptr;
    Dataset *dstTema = nullptr;
    Dataset *dstTemaDoc = nullptr;
    Dataset *dstProgQuest = nullptr;
    // The documents of a theme whose removal also cleans the templates (IBTransaction2).
    Dataset *dstTemaDocTmp = nullptr;

    QSplitter *Splitter1 = nullptr;
    QSplitter *Splitter2 = nullptr;
    QSplitter *Splitter3 = nullptr;
    DataGrid *ehProgList = nullptr;
    DataGrid *ehTemaList = nullptr;
    DataGrid *ehDocList = nullptr;
    DataGrid *ehQuestList = nullptr;
    QWidget *pnBottom = nullptr;
    QuestSearch *pnlFind = nullptr;
    QPushButton *bAdd = nullptr;
    QPushButton *bDel = nullptr;
    QPushButton *rbAdd = nullptr;
    QPushButton *rbDel = nullptr;
    QLabel *lbTypeDoc = nullptr;
    QPushButton *bPrint = nullptr;
    QCheckBox *cbAllAnsQuest = nullptr;
    QPushButton *bExit = nullptr;

    // 0 none, 1 question, 2 document, 3 theme, 4 section, 5 chapter.
    int CurScope = 0;
    bool isAddMode() const { return m_add; }
    bool isEditable() const { return m_editable; }

    void rbAddClick();
    void rbDelClick();
    void bAddClick();
    void bDelClick();
    void bPrintClick();
    void bbLibClick();
    void bPictureClick();
    // Sets the scope as entering a grid or moving to a column of the question grid does.
    void setScope(int scope);

    // The printout of the question list, built and not shown.
    std::unique_ptr<report::Report> Rep1();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // The constructor's steps, in the order it takes them.
    void setUpDatasets();
    void setUpGrids();
    void setUpBottomBar();
    void setUpConnections();
    void setUpEditMode();

    void switchMode(bool add);
    void EnableScopeButtons();
    void setTitles();
    bool locateFound(Dataset &found);
    bool hasQuestion() const;
    bool confirm(const QString &verb, int scope);
    void addOne();
    void removeOne();
    void addBulk(int scope);
    void removeBulk(int scope);
    // Runs a bulk insert or delete for the program in IBTransaction2, not committed; section and
    // chapter are the current question's.
    void runBulk(const char *text, const QVariant &temaCode, const QVariant &temaLevel, const QVariant &docCode,
                 const QVariant &docLevel);
    // The lists after a change: counts re-read, documents at docRec, questions at questRec.
    void rereadLists(int docRec, int questRec);
    // A failed change: IBTransaction2 rolled back, the data module's dstPQ dropped, the lists re-read, the message.
    // The failure under its caption: "Ошибка" for what the base refused (fb::userCaption).
    void failed(const QString &message, const QString &caption);
    void reopenLists();
    void updatePrint();

    Tdm &m_dm;
    ContentChoice &m_choice;
    bool m_add = false;
    bool m_editable = false;
};

extern QPointer<TfmProgQuest> fmProgQuest;

// The lists of a program's questions (themes, documents of a theme, questions of a document),
// for other forms that browse only what a program (:ProgCode, :ProgLevel) holds.
namespace progbrowse {
const QString &temaSelect();
const QString &docSelect();
const QString &questSelect();
const QString &questRefresh();
} // namespace progbrowse
