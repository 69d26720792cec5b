/*
 * Lets the user choose a library document, and if wanted an anchor in it, and writes the link into
 * the question being edited. The viewer's signals drive the state: the start of a parse empties
 * the anchor list, and its end works out m_link from the loaded file and fills the list again.
 * bSelectClick then joins m_link with the selected anchor. JustOpened marks a new opening, whose
 * one-time reset of m_link has to come before the first parse ends.
 */
#include "content/library/SelectLibFile.h"

#include "app/MessageBox.h"
#include "common/frame/FormKit.h"
#include "common/frame/SharedState.h"
#include "common/library/LibraryView.h"
#include "data/Dataset.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

QPointer<TfmSelectLibFile> fmSelectLibFile;

TfmSelectLibFile::TfmSelectLibFile(QWidget *owner, Dataset *quest) : TBaseForm(owner), questDataset(quest)
{
    setObjectName(QStringLiteral("fmSelectLibFile"));
    setWindowTitle(QStringLiteral("Выбор раздела в документе"));
    setMinimumSize(800, 600);
    resize(800, 600);

    HtmlViewer = new HtmlView(this);
    HtmlViewer->setHistoryMaxCount(6);
    FindDialog1 = new FindDialog(this);
    Panel1 = new LibraryPanel(HtmlViewer, FindDialog1, this);

    lbTags = new QListWidget(this);
    lbTags->setObjectName(QStringLiteral("lbTags"));
    // Keeps the anchors in the order in which anchorNames returns them.
    lbTags->setSortingEnabled(false);
    lbTags->setSelectionMode(QAbstractItemView::SingleSelection);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(lbTags);
    Splitter1->addWidget(HtmlViewer);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The list starts at 121 pixels and the viewer at 679. With stretch factors 0 and 1, extra
    // width goes to the viewer.
    Splitter1->setSizes({121, 800 - 121});

    pnlBottom = new QFrame(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFrameShape(QFrame::StyledPanel);
    BottomBar bar(this, pnlBottom);
    bNoSelect = bar.button("bNoSelect", QStringLiteral("В начало"), QStringLiteral("В начало текущего документа"));
    bSelect = bar.button("bSelect", QStringLiteral("Выбрать"), QStringLiteral("Выбрать раздел документа для задания"));
    ProgressBar = new QProgressBar(pnlBottom);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setMaximumWidth(150);
    ProgressBar->setVisible(false);
    bar.row->addWidget(bNoSelect);
    bar.row->addWidget(ProgressBar);
    bar.onExit = [this] { bExitClick(); };
    bExit = bar.end({bSelect}, 0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(pnlBottom);

    connect(Panel1, &LibraryPanel::catalogClicked, this, &TfmSelectLibFile::sbtCatalogClick);
    connect(bNoSelect, &QPushButton::clicked, this, &TfmSelectLibFile::bNoSelectClick);
    connect(bSelect, &QPushButton::clicked, this, &TfmSelectLibFile::bSelectClick);
    connect(lbTags, &QListWidget::itemClicked, this, &TfmSelectLibFile::lbTagsClick);
    connect(HtmlViewer, &HtmlView::parseStarted, this, &TfmSelectLibFile::parseBegin);
    connect(HtmlViewer, &HtmlView::parseFinished, this, &TfmSelectLibFile::parseEnd);
    connect(HtmlViewer, &HtmlView::busyChanged, this, [this](bool busy) {
        ProgressBar->setValue(busy ? 0 : ProgressBar->maximum());
        ProgressBar->setVisible(busy);
    });
    connect(HtmlViewer, &HtmlView::progress, this, [this](int percent) {
        ProgressBar->setValue(percent);
        // Paints at once rather than through the event loop, so the bar can move even while a load
        // keeps the loop from running.
        repaint();
    });
}

TfmSelectLibFile::~TfmSelectLibFile()
{
    // Leaves the global alone when it already points to another picker.
    if (fmSelectLibFile == this)
        fmSelectLibFile = nullptr;
}

bool TfmSelectLibFile::event(QEvent *e)
{
    // The window is activated again whenever the user comes back to it; JustOpened is false by
    // then, so the link survives.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return TBaseForm::event(e);
}

void TfmSelectLibFile::showEvent(QShowEvent *e)
{
    // The platform activates a window after it is shown, when the opener may already have loaded
    // the document: the reset of a new opening happens here, before that.
    FormActivate();
    TBaseForm::showEvent(e);
}

void TfmSelectLibFile::openFile(const QString &file)
{
    // Shown before loading, so that a hidden picker has done its reset in showEvent by the time
    // the new document sets m_link.
    show();
    raise();
    HtmlViewer->loadFile(file);
}

void TfmSelectLibFile::FormActivate()
{
    if (!JustOpened)
        return;
    m_link.clear();
    JustOpened = false;
}

void TfmSelectLibFile::parseBegin()
{
    // A load can start while the reset is still pending, for example when JustOpened was set on a
    // visible picker. Doing it now keeps a later activation from wiping the link that parseEnd
    // sets.
    FormActivate();
    lbTags->clear();
}

void TfmSelectLibFile::parseEnd()
{
    // The path relative to the library folder; a document outside it gives no link.
    m_link.clear();
    const QString file = HtmlViewer->currentFile();
    if (!moduleState.LibraryDir.isEmpty()) {
        // The slash at the end makes the folder match as a whole name: with "/srv/lib/", the file
        // "/srv/lib/a/b.htm" gives "a/b.htm", while "/srv/library/x.htm" does not match.
        const QString dir = QDir::cleanPath(QFileInfo(moduleState.LibraryDir).absoluteFilePath()) + QLatin1Char('/');
        const int at = file.indexOf(dir, 0, Qt::CaseInsensitive);
        if (at >= 0)
            m_link = file.mid(at + dir.size());
    }
    lbTags->addItems(HtmlViewer->anchorNames());
    ProgressBar->setVisible(false);
}

void TfmSelectLibFile::lbTagsClick(QListWidgetItem *item)
{
    if (item)
        HtmlViewer->positionTo(QLatin1Char('#') + item->text());
}

void TfmSelectLibFile::bNoSelectClick()
{
    // With no anchor selected, bSelectClick stores the path of the document alone.
    lbTags->clearSelection();
    lbTags->setCurrentItem(nullptr);
    HtmlViewer->verticalScrollBar()->setValue(0);
}

void TfmSelectLibFile::bSelectClick()
{
    // Works on a copy: choosing "p3" and then "p4" gives "a/b.htm#p3" and then "a/b.htm#p4", not
    // both anchors in a row.
    QString link = m_link;
    const QList<QListWidgetItem *> selected = lbTags->selectedItems();
    if (!selected.isEmpty())
        link += QLatin1Char('#') + selected.constFirst()->text();
    // questDataset is a QPointer, so it reads as null once the dataset is gone; that case ends in
    // the same message as a dataset not being edited.
    if (questDataset && questDataset->isEditing())
        questDataset->setValue(QStringLiteral("HelpFile"), link);
    else
        app::messageBox(QStringLiteral("Включите режим редактирования текстового задания"), AttentionMarkCaption,
                        QMessageBox::Information, QMessageBox::Ok, this);
    // m_link keeps only the file part.
}

void TfmSelectLibFile::sbtCatalogClick()
{
    // Drops the old document's link at once, so it cannot be stored while the catalog loads;
    // parseEnd then sets the link of the catalog.
    m_link.clear();
    HtmlViewer->loadFile(moduleState.LibraryKatalog);
}

void TfmSelectLibFile::bExitClick()
{
    m_link.clear();
    close();
}

void TfmSelectLibFile::closeEvent(QCloseEvent *e)
{
    // A closed picker leaves the global here, without waiting for its destructor.
    if (fmSelectLibFile == this)
        fmSelectLibFile = nullptr;
    e->accept();
}
