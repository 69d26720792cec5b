// velt-helppdf <source.md> <out.pdf>: a help document from its Markdown source, pictures taken
// from beside the source. Run by the build, so the programs' "?" menu finds the PDFs in bin/.
#include "app/FileReplace.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>

#include <cstdio>

namespace {

int fail(const QString &text)
{
    std::fprintf(stderr, "velt-helppdf: %s\n", qPrintable(text));
    return 1;
}

// The pictures are files beside the source, added to the document before it is laid out. A
// screenshot keeps its size on the page when it fits and is narrowed to the text width when it
// does not; without a width the document would lay a picture out at one printer dot a pixel.
// False, with the name, when a picture cannot be read.
bool addImages(QTextDocument &doc, const QDir &sourceDir, qreal textWidth, QString *missing)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QImage image(sourceDir.filePath(format.name()));
            if (image.isNull()) {
                *missing = sourceDir.filePath(format.name());
                return false;
            }
            doc.addResource(QTextDocument::ImageResource, QUrl(format.name()), image);
            const qreal width = qMin(textWidth, image.width() * 0.75); // screen pixels to points
            format.setWidth(width);
            format.setHeight(width * image.height() / image.width());
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
    return true;
}

// Markdown tables come without rules; the guides' tables (menus, fields) read better framed.
void frameTables(QTextFrame *frame)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child)) {
            QTextTableFormat format = table->format();
            format.setBorder(0.5);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderCollapse(true);
            format.setCellPadding(3);
            format.setCellSpacing(0);
            table->setFormat(format);
        }
        frameTables(child);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Run by the build without a desktop session: a private runtime folder keeps Qt from warning.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: velt-helppdf <source.md> <out.pdf>"));
    const QString source = args.at(1);
    const QString target = args.at(2);

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(source + QStringLiteral(": ") + in.errorString());
    const QString text = QString::fromUtf8(in.readAll());

    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
    doc.setMarkdown(text);
    QString title = text.section(QLatin1Char('\n'), 0, 0);
    title.remove(QRegularExpression(QStringLiteral("^#+\\s*")));
    doc.setMetaInformation(QTextDocument::DocumentTitle, title);
    frameTables(doc.rootFrame());

    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("VELT"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 15, 15, 15),
                                         QPageLayout::Millimeter));
        writer.setResolution(300);
        const QRectF page = writer.pageLayout().paintRect(QPageLayout::Point);
        QString missing;
        if (!addImages(doc, QFileInfo(source).dir(), page.width(), &missing))
            return fail(missing + QStringLiteral(": not a picture"));
        doc.print(&writer);
    }
    QString error;
    if (!app::replaceFile(target, pdf.data(), app::LinkMode::ReplaceLink, &error, 0644))
        return fail(target + QStringLiteral(": ") + error);
    return 0;
}
