/*
 * Shows one QImage, already in memory, in a text browser inside a top-level window.
 * TfmViewPict::showImage records the file name and hands the image to ImageView, which registers
 * it as a document resource and inserts an image format that refers to it by URL.
 */
#include "common/library/ViewPict.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTextCursor>
#include <QTextImageFormat>
#include <QVBoxLayout>

QPointer<TfmViewPict> fmViewPict;

ImageView::ImageView(QWidget *parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("HtmlViewer"));
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant ImageView::loadResource(int, const QUrl &)
{
    // Only the picture handed over is shown; an empty value (not a null one) keeps the document
    // from reading anything itself.
    return QVariant(QByteArray());
}

void ImageView::showImage(const QString &file, const QImage &image)
{
    // A cleared document drops the previous picture, also one under the same name.
    document()->clear();
    const QUrl name = QUrl::fromLocalFile(file);
    // The format below has to carry this same URL; otherwise the lookup misses the resource and
    // falls through to loadResource, which yields no picture.
    document()->addResource(QTextDocument::ImageResource, name, image);
    QTextCursor cursor(document());
    QTextImageFormat format;
    format.setName(name.toString());
    format.setWidth(image.width());
    format.setHeight(image.height());
    cursor.insertImage(format);
}

TfmViewPict::TfmViewPict(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("fmViewPict"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Рисунок"));
    resize(642, 281);

    HtmlViewer = new ImageView(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(HtmlViewer);

    // With 1920 x 1040 available from the origin, the centres are (959, 519) and (320, 140), so
    // the window moves to (639, 379).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfmViewPict::~TfmViewPict()
{
    if (fmViewPict == this)
        fmViewPict = nullptr;
}

void TfmViewPict::showImage(const QString &file, const QImage &image)
{
    m_file = file;
    HtmlViewer->showImage(file, image);
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TfmViewPict::closeEvent(QCloseEvent *e)
{
    // Deletion follows later, so an opener checking the pointer in between must not find the
    // closing window.
    if (fmViewPict == this)
        fmViewPict = nullptr;
    e->accept();
}
