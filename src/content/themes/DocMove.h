#pragma once

#include "common/BaseFormUnit.h"
#include "fb/Query.h"

#include <QPointer>
#include <QString>

#include <functional>

class Dataset;
class DataGrid;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class QWidget;

// Themes of a document: the themes that contain the current document of the document list and
// those that do not. The document can be linked to a theme, unlinked from one, or moved from
// one theme to another with all of its questions under the first. Each command runs in one
// transaction of IBTransaction2: it is committed whole or rolled back whole.
class TfmDocMove : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmDocMove(QWidget *owner = nullptr);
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
    void bQuestClick();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    struct Theme {
        int code = 0;
        int level = 0;
    };
    bool linkLocked(const Dataset *ds, int row) const;
    void updateButtons();
    void openList(Dataset *ds);
    bool linkExists(const Theme &theme);
    // Moves the document's questions from one theme to the other inside the running transaction.
    void moveQuestions(const Theme &from, const Theme &to, bool linkExisted);
    // Runs the steps of a command; on failure rolls IBTransaction2 back, shows the engine's
    // message and reads both lists again.
    void runLinked(const std::function<void()> &steps);
    void reopenLists(const QVariantList &fromKey, const QVariantList &toKey);

    int m_docCode = 0;
    int m_docLevel = 0;
    QString m_docFile;

    fb::Query dstChek;        // probe of one link
    fb::Query dstQuestFrom;   // the questions that move
    fb::Query dstQuestTo;     // the question at one place under the target theme
    fb::Query dstGetNextQKey; // the largest number at that place
    fb::Query sqlUpdQuest;    // the writing statements
};

extern QPointer<TfmDocMove> fmDocMove;
