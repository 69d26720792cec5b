#pragma once

#include "common/frame/BaseFormUnit.h"

#include <QPointer>

class QLabel;
class QProgressBar;
class FindDialog;
class HtmlView;
class LibraryPanel;

// The library viewer: shows library documents non-modally, with back and forward through the
// last six pages, search on the page, the catalogue and the current folder's "Index.htm". It is
// a window of its opener, so a modal opener does not block it and it goes away with the opener.
class TfmViewLib : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmViewLib(QWidget *owner = nullptr);
    ~TfmViewLib() override;

    // Shows the window in front, restoring it when minimised.
    void showViewer();
    // Loads file into the viewer.
    void openFile(const QString &file);

    LibraryPanel *Panel1 = nullptr;
    HtmlView *HtmlViewer = nullptr;
    QLabel *InfoPanel = nullptr;
    QProgressBar *ProgressBar = nullptr;
    FindDialog *FindDialog1 = nullptr;

    void sbtCatalogClick();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void showCurrentFile();
};

// The viewer while it exists; empty otherwise.
extern QPointer<TfmViewLib> fmViewLib;
