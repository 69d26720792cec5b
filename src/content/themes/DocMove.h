#pragma once

#include "content/themes/TwoListLinker.h"
#include "fb/Query.h"

#include <QPointer>
#include <QString>

class Dataset;
class DataGrid;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class QWidget;

// Themes of a document: the themes that contain the document of the choice it is given (the
// current one of the document list) and those that do not. The document can be linked to a
// theme, unlinked from one, or moved from one theme to another with all of its questions under
// the first.
class TfmDocMove : public TwoListLinker {
    Q_OBJECT
public:
    TfmDocMove(Tdm &dataModule, ContentChoice &choice, QWidget *owner = nullptr);
    ~TfmDocMove() override;

    QLabel *lbDoc = nullptr;
    QPlainTextEdit *edDoc = nullptr;
    QToolButton *bViewLib = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *Panel1 = nullptr; // the themes that contain the document, with the buttons
    DataGrid *ehTemaList = nullptr;
    QWidget *pnButtons = nullptr;
    QPushButton *bAdd = nullptr;
    QPushButton *bReduce = nullptr;
    QPushButton *bMove = nullptr;
    DataGrid *ehToTema = nullptr;
    QWidget *pnBottom = nullptr;
    QPushButton *bExit = nullptr;

    Dataset *dstTemaFrom = nullptr; // themes that contain the document (IBTransaction1)
    Dataset *dstTemaTo = nullptr;   // themes that do not (IBTransaction1)

    void bAddClick();
    void bReduceClick();
    void bMoveClick();
    void bViewLibClick();

protected:
    void openList(Dataset *ds) override;
    void updateButtons() override;
    void chooseQuestPair(int code, int level) override;
    void cancelCommand() override;

private:
    struct Theme {
        int code = 0;
        int level = 0;
    };
    bool linkLocked(const Dataset *ds, int row) const;
    Link linkOf(const Theme &theme) const;
    // Moves the document's questions from one theme to the other inside the running transaction.
    void moveQuestions(const Theme &from, const Theme &to, bool linkExisted);

    int m_docCode = 0;
    int m_docLevel = 0;
    QString m_docFile;

    fb::Query dstQuestFrom;   // the questions that move
    fb::Query dstQuestTo;     // the question at one place under the target theme
    fb::Query dstGetNextQKey; // the largest number at that place
};

extern QPointer<TfmDocMove> fmDocMove;
