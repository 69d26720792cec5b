#pragma once

#include "common/frame/BaseFormUnit.h"

#include <QPointer>
#include <QString>

class Dataset;
class QFrame;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QSplitter;
class FindDialog;
class HtmlView;
class LibraryPanel;

// The link picker of the question editor: the user browses the library, picks a section of the
// shown document from its anchor list and stores "path" or "path#name" (relative to the library
// folder) in the question's HelpFile.
class TfmSelectLibFile : public TBaseForm {
    Q_OBJECT
public:
    // A picker opened for the question editor's question dataset.
    explicit TfmSelectLibFile(QWidget *owner = nullptr, Dataset *quest = nullptr);
    ~TfmSelectLibFile() override;

    // A new opening (from construction, or set before the picker is shown again): the link of an
    // earlier use is forgotten.
    bool JustOpened = true;
    // The question editor's question dataset; "Выбрать" writes its HelpFile while it is edited.
    QPointer<Dataset> questDataset;

    // The relative path of the shown document: the link being composed.
    const QString &currentLink() const { return m_link; }

    // Shows the picker in front with file (an anchor may follow "#") loaded.
    void openFile(const QString &file);

    LibraryPanel *Panel1 = nullptr;
    QSplitter *Splitter1 = nullptr;
    QListWidget *lbTags = nullptr;
    HtmlView *HtmlViewer = nullptr;
    QFrame *pnlBottom = nullptr;
    QPushButton *bNoSelect = nullptr;
    QPushButton *bSelect = nullptr;
    QPushButton *bExit = nullptr;
    QProgressBar *ProgressBar = nullptr;
    FindDialog *FindDialog1 = nullptr;

    void bNoSelectClick();
    void bSelectClick();
    void bExitClick();
    void sbtCatalogClick();
    void lbTagsClick(QListWidgetItem *item);

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void FormActivate();
    void parseBegin();
    void parseEnd();

    QString m_link;
};

// The picker while it exists; empty otherwise.
extern QPointer<TfmSelectLibFile> fmSelectLibFile;
