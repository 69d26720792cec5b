/*
 * Measures and draws the pictures of a library document. The document's layout calls intrinsicSize
 * to reserve room and drawObject to paint, and both get the picture through imageOf, which asks
 * the document's resources and nothing else.
 */
#include "common/library/LibraryImages.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

namespace {

// The resource may be a decoded picture or raw bytes. No name, empty bytes, bytes that do not
// decode and other types all end as a null image.
QImage imageOf(QTextDocument *doc, const QTextFormat &format)
{
    const QString name = format.toImageFormat().name();
    if (name.isEmpty())
        return QImage();
    const QVariant data = doc->resource(QTextDocument::ImageResource, QUrl(name));
    switch (data.typeId()) {
    case QMetaType::QImage: return data.value<QImage>();
    case QMetaType::QPixmap: return data.value<QPixmap>().toImage();
    case QMetaType::QByteArray: return QImage::fromData(data.toByteArray());
    default: return QImage();
    }
}

} // namespace

void LibraryImages::install(QTextDocument *doc)
{
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    // A second call on the same layout adds nothing. The handler is the layout's child and goes
    // away with it.
    if (dynamic_cast<LibraryImages *>(layout->handlerForObject(QTextFormat::ImageObject)))
        return;
    layout->registerHandler(QTextFormat::ImageObject, new LibraryImages(layout));
}

QSizeF LibraryImages::intrinsicSize(QTextDocument *doc, int, const QTextFormat &format)
{
    const QTextImageFormat image = format.toImageFormat();
    const bool hasWidth = image.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = image.hasProperty(QTextFormat::ImageHeight);
    if (hasWidth && hasHeight)
        return QSizeF(image.width(), image.height());
    const QImage shown = imageOf(doc, format);
    if (shown.isNull())
        return QSizeF(hasWidth ? image.width() : 0, hasHeight ? image.height() : 0);
    QSizeF size = shown.size();
    // One stated side scales the other: a 200 x 100 picture with width 50 becomes 50 x 25.
    if (hasWidth && size.width() > 0)
        size = QSizeF(image.width(), size.height() * image.width() / size.width());
    else if (hasHeight && size.height() > 0)
        size = QSizeF(size.width() * image.height() / size.height(), image.height());
    return size;
}

void LibraryImages::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int,
                               const QTextFormat &format)
{
    const QImage shown = imageOf(doc, format);
    if (!shown.isNull())
        painter->drawImage(rect, shown);
}
