#pragma once

#include "common/BaseFormUnit.h"

#include <QPointer>

class QLabel;
class QProgressBar;
class TFindDialog;
class THtmlView;
class TLibraryPanel;

// The library viewer: shows library documents non-modally, with back and forward through the
// last six pages, search on the page, the catalogue and the current folder's "Index.htm". It is
// a window of its opener, so a modal opener does not block it and it goes away with the opener.
class TfmViewLib : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmViewLib(QWidget *owner = nullptr);
    ~TfmViewLib() override;

    // Shows the window in front, restoring it when minimised.
    void ShowViewer();

    TLibraryPanel *Panel1 = nullptr;
    THtmlView *HtmlViewer = nullptr;
    QLabel *InfoPanel = nullptr;
    QProgressBar *ProgressBar = nullptr;
    TFindDialog *FindDialog1 = nullptr;

    void sbtCatalogClick();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void showCurrentFile();
};

// The viewer while it exists; empty otherwise.
extern QPointer<TfmViewLib> fmViewLib;
