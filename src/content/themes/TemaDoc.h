#pragma once

#include "common/BaseFormUnit.h"
#include "fb/Query.h"

#include <QPointer>
#include <QString>

#include <functional>

class Dataset;
class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class QWidget;

// Documents of a theme: the documents linked to the current theme of dm->dstTema and, below
// them, those that are not. Adding and removing a link each run in one transaction of
// IBTransaction2; removing a link takes the pair's questions with it (the schema's cascade).
class TfmTemaDoc : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmTemaDoc(QWidget *owner = nullptr);
    ~TfmTemaDoc() override;

    QLabel *lbTema = nullptr;
    QLineEdit *edTema = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *Panel1 = nullptr; // the linked documents with their buttons
    DataGrid *ehDocList = nullptr;
    QWidget *pnButtons = nullptr;
    QPushButton *bAdd = nullptr;
    QPushButton *bReduce = nullptr;
    DataGrid *ehAllDoc = nullptr;
    QWidget *pnBottom = nullptr;
    QToolButton *bViewLib = nullptr; // stays hidden: the cell buttons view the documents
    QPushButton *bExit = nullptr;

    Dataset *dstTemaDoc = nullptr;   // linked documents (IBTransaction2)
    Dataset *dstChangeDoc = nullptr; // documents not linked (IBTransaction1)

    void bAddClick();
    void bReduceClick();
    void bViewLibClick(Dataset *from);
    void bQuestClick();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    int temaValue(const char *field) const;
    bool temaBelowLevel() const;
    bool linkLocked(const Dataset *ds, int row) const;
    void updateButtons();
    // Runs the steps of a command; on failure rolls IBTransaction2 back, shows the engine's
    // message and reads both lists again.
    void runLinked(const std::function<void()> &steps);
    void reopenLists(const QVariantList &docKey);

    fb::Query dstChek;     // probe of one link
    fb::Query sqlUpdQuest; // the unlinking statement
    QString m_viewLink;
};

extern QPointer<TfmTemaDoc> fmTemaDoc;

// Opens the question editor modally over owner; it positions itself on the pair named by
// CurTemaCode/CurTemaLevel and CurDocCode/CurDocLevel when LocateCurTema/LocateCurDoc are set.
// Returns false when the program has no question editor: the command that asked then stops.
extern std::function<bool(QWidget *owner)> showQuestEditor;
