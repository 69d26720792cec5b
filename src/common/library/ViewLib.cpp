/*
 * Builds the library window around an HtmlView and keeps the info line and progress bar in step
 * with that view's signals. Page requests go to the view through loadFile, and historyChanged
 * brings the path of the current file back to InfoPanel; a link that is hovered over or clicked
 * takes its place there for a while. The global fmViewLib is given up on close as well as on
 * destruction, because deletion comes later than the close.
 */
#include "common/library/ViewLib.h"

#include "common/frame/SharedState.h"
#include "common/library/LibraryView.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TfmViewLib> fmViewLib;

TfmViewLib::TfmViewLib(QWidget *owner) : TBaseForm(owner)
{
    setObjectName(QStringLiteral("fmViewLib"));
    setWindowTitle(QStringLiteral("Библиотека"));
    resize(760, 560);

    HtmlViewer = new HtmlView(this);
    HtmlViewer->setHistoryMaxCount(6);
    FindDialog1 = new FindDialog(this);
    Panel1 = new LibraryPanel(HtmlViewer, FindDialog1, this);

    InfoPanel = new QLabel(this);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    InfoPanel->setTextFormat(Qt::PlainText);
    InfoPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    InfoPanel->setFrameShape(QFrame::StyledPanel);
    InfoPanel->setMinimumHeight(22);
    // An ignored width keeps a long path or link in the label from forcing the window wider.
    InfoPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    ProgressBar = new QProgressBar(InfoPanel);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setMaximumWidth(150);
    ProgressBar->setVisible(false);
    // The bar is laid out inside the label itself; the stretch pushes it to the right edge, over
    // the end of a long text.
    auto *infoLayout = new QHBoxLayout(InfoPanel);
    infoLayout->setContentsMargins(0, 0, 2, 0);
    infoLayout->addStretch();
    infoLayout->addWidget(ProgressBar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(HtmlViewer, 1);
    layout->addWidget(InfoPanel);

    connect(Panel1, &LibraryPanel::catalogClicked, this, &TfmViewLib::sbtCatalogClick);
    connect(HtmlViewer, &HtmlView::historyChanged, this, &TfmViewLib::showCurrentFile);
    connect(HtmlViewer, &HtmlView::linkHovered, this, [this](const QString &link) {
        if (link.isEmpty())
            showCurrentFile();
        else
            InfoPanel->setText(link);
    });
    connect(HtmlViewer, &HtmlView::linkClicked, InfoPanel, &QLabel::setText);
    connect(HtmlViewer, &HtmlView::busyChanged, this, [this](bool busy) {
        if (busy) {
            ProgressBar->setValue(0);
            ProgressBar->setVisible(true);
        } else {
            ProgressBar->setValue(ProgressBar->maximum());
            ProgressBar->setVisible(false);
        }
    });
    connect(HtmlViewer, &HtmlView::progress, this, [this](int percent) {
        ProgressBar->setValue(percent);
        // repaint() paints at once instead of queuing a paint event, so progress shows even while
        // a load has not yet returned to the event loop.
        repaint();
    });
    connect(HtmlViewer, &HtmlView::parseFinished, ProgressBar, &QWidget::hide);
}

TfmViewLib::~TfmViewLib()
{
    // The pointer may already hold a newer window, since closeEvent clears it before this one is
    // deleted.
    if (fmViewLib == this)
        fmViewLib = nullptr;
}

void TfmViewLib::showViewer()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TfmViewLib::openFile(const QString &file)
{
    HtmlViewer->loadFile(file);
}

void TfmViewLib::sbtCatalogClick()
{
    HtmlViewer->loadFile(moduleState.LibraryKatalog);
    // Written again after the load, so that a link left in InfoPanel by the mouse is replaced even
    // if historyChanged was not emitted.
    showCurrentFile();
}

void TfmViewLib::showCurrentFile()
{
    InfoPanel->setText(QDir::toNativeSeparators(HtmlViewer->currentFile()));
}

void TfmViewLib::closeEvent(QCloseEvent *e)
{
    // The form frees itself (WA_DeleteOnClose); from now on openers make a new one.
    if (fmViewLib == this)
        fmViewLib = nullptr;
    e->accept();
}
