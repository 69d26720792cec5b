#pragma once

#include "content/themes/TwoListLinker.h"

#include <QPointer>
#include <QString>

class Dataset;
class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class QWidget;

// Documents of a theme: the documents linked to the current theme of the data module's dstTema
// and, below them, those that are not. Removing a link takes the pair's questions with it (the
// schema's cascade).
class TfmTemaDoc : public TwoListLinker {
    Q_OBJECT
public:
    TfmTemaDoc(Tdm &dataModule, ContentChoice &choice, QWidget *owner = nullptr);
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

protected:
    void updateButtons() override;
    void chooseQuestPair(int code, int level) override;
    void cancelCommand() override;
    void releaseCommand() override;

private:
    int temaValue(const char *field) const;
    bool temaBelowLevel() const;
    bool linkLocked(const Dataset *ds, int row) const;
    Link linkOf(const QVariantList &docKey) const;

    QString m_viewLink;
};

extern QPointer<TfmTemaDoc> fmTemaDoc;
