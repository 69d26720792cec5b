// velt-helppdf <source.md> <out.pdf>: a help document from its Markdown source, pictures taken
// from beside the source. Run by the build, so the programs' "?" menu finds the PDFs in bin/.
#include "app/FileReplace.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>

#include <cstdio>

namespace {

// The page: A4 with these margins, set once on the writer. The document is laid out on the
// writer's page itself, so nothing adds margins of its own around them.
constexpr qreal LeftMm = 20, TopMm = 15, RightMm = 15, BottomMm = 15;
// The page number stands this far below the text, inside the bottom margin.
constexpr qreal PageNumberGapMm = 6;

int fail(const QString &text)
{
    std::fprintf(stderr, "velt-helppdf: %s\n", qPrintable(text));
    return 1;
}

// The pictures are files beside the source, added to the document before it is laid out. A
// screenshot is shown at one pixel a screen pixel at 100 % (0.75 pt a pixel) when it fits the
// text width and narrowed to it when it does not; the sources are cropped to fit. Sizes are in
// the document's own units, unitsPerPoint of them a point. False, with the name, when a picture
// cannot be read.
bool addImages(QTextDocument &doc, const QDir &sourceDir, qreal textWidth, qreal unitsPerPoint, QString *missing)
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
            const qreal width = qMin(textWidth, image.width() * 0.75 * unitsPerPoint);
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
// Collapsed borders are drawn from the cells' own borders, so every cell gets its four; the
// header row repeats on a page a table continues on.
void frameTables(QTextFrame *frame)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child)) {
            QTextTableFormat format = table->format();
            format.setBorder(0.75);
            format.setBorderBrush(Qt::black);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderCollapse(true);
            format.setCellPadding(3);
            format.setCellSpacing(0);
            format.setHeaderRowCount(1);
            table->setFormat(format);
            for (int row = 0; row < table->rows(); ++row) {
                for (int column = 0; column < table->columns(); ++column) {
                    QTextTableCell cell = table->cellAt(row, column);
                    QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                    cellFormat.setBorder(0.75);
                    cellFormat.setBorderBrush(Qt::black);
                    cellFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                    cell.setFormat(cellFormat);
                }
            }
        }
        frameTables(child);
    }
}

bool isCode(const QTextCharFormat &format)
{
    return !format.isImageFormat() && (format.fontFixedPitch() || format.font().fixedPitch());
}

// A code span (a path, a file name, a setting) is copied from the page as one piece: one that
// the layout would break across lines starts a line of its own instead. True when a line break
// was put in; the document is then laid out again and looked at anew.
bool keepOneCodeSpanWhole(QTextDocument &doc, qreal lineWidth)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout || layout->lineCount() < 2)
            continue;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!isCode(fragment.charFormat()))
                continue;
            const int first = fragment.position() - block.position();
            const int last = first + fragment.length() - 1;
            const QTextLine startLine = layout->lineForTextPosition(first);
            const QTextLine endLine = layout->lineForTextPosition(last);
            if (!startLine.isValid() || !endLine.isValid() || startLine.lineNumber() == endLine.lineNumber())
                continue;
            // One longer than a line breaks wherever it starts.
            if (QFontMetricsF(fragment.charFormat().font(), doc.documentLayout()->paintDevice())
                    .horizontalAdvance(fragment.text())
                > lineWidth)
                continue;
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            if (first > 0 && block.text().at(first - 1) == QLatin1Char(' '))
                cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
            cursor.insertText(QString(QChar::LineSeparator));
            return true;
        }
    }
    return false;
}

bool isPicture(const QTextBlock &block)
{
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            return true;
    return false;
}

int pageOf(qreal y, qreal pageHeight)
{
    return int(y / pageHeight);
}

// A picture stays on the page of the paragraph it follows: when it does not fit below it, the
// paragraph goes to the next page with it. The pictures are small enough that what is left
// behind is less than half a page. True when a break was put in.
bool keepOnePictureWithItsParagraph(QTextDocument &doc, qreal pageHeight)
{
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlock before = block.previous();
        if (!isPicture(block) || !before.isValid() || isPicture(before) || before.text().trimmed().isEmpty())
            continue;
        const QRectF picture = layout->blockBoundingRect(block);
        const QRectF paragraph = layout->blockBoundingRect(before);
        if (pageOf(picture.bottom() - 1, pageHeight) == pageOf(paragraph.top(), pageHeight))
            continue;
        QTextBlockFormat format = before.blockFormat();
        if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            continue;
        format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(before).setBlockFormat(format);
        return true;
    }
    return false;
}

// Each page of the laid-out document, and its number below the text.
void paintPages(QTextDocument &doc, QPdfWriter &writer)
{
    QPainter painter(&writer);
    // Screenshots go in as they are (lossless), not recompressed as JPEG.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF page = doc.pageSize();
    const int pages = doc.pageCount();
    const qreal gap = PageNumberGapMm / 25.4 * writer.resolution();
    QFont numberFont = doc.defaultFont();
    numberFont.setPointSizeF(numberFont.pointSizeF() - 1);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.save();
        const QRectF view(0, i * page.height(), page.width(), page.height());
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(numberFont);
        painter.drawText(QRectF(0, page.height() + gap * 0.5, page.width(), gap * 1.5), Qt::AlignHCenter | Qt::AlignTop,
                         QString::number(i + 1));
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
    QString title = text.section(QLatin1Char('\n'), 0, 0);
    title.remove(QRegularExpression(QStringLiteral("^#+\\s*")));

    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("VELT"));
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(LeftMm, TopMm, RightMm, BottomMm), QPageLayout::Millimeter));

        // Laid out on the writer, in its pixels: the page is the writer's text area, and the
        // document adds no margin of its own.
        QTextDocument doc;
        doc.documentLayout()->setPaintDevice(&writer);
        doc.setDocumentMargin(0);
        // A picture in a list item is indented with it; a narrower indent leaves it room.
        doc.setIndentWidth(24);
        doc.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
        doc.setMarkdown(text);
        doc.setMetaInformation(QTextDocument::DocumentTitle, title);
        const QSizeF page(writer.width(), writer.height());
        doc.setPageSize(page);
        frameTables(doc.rootFrame());

        // Picture sizes are in the layout's screen units: the screen's dots an inch.
        const QScreen *screen = QGuiApplication::primaryScreen();
        const qreal screenDpi = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
        const qreal unitsPerPoint = screenDpi / 72.0;
        const qreal textWidth = page.width() * screenDpi / writer.logicalDpiY();
        QString missing;
        if (!addImages(doc, QFileInfo(source).dir(), textWidth, unitsPerPoint, &missing))
            return fail(missing + QStringLiteral(": not a picture"));
        // A change lays out again only from where it was made, and what follows a table split
        // across pages can be left out: each look, and the pages drawn, take a layout of the whole.
        const auto layOut = [&doc] { doc.markContentsDirty(0, doc.characterCount()); };
        for (layOut(); keepOneCodeSpanWhole(doc, page.width()); layOut()) {
        }
        for (layOut(); keepOnePictureWithItsParagraph(doc, page.height()); layOut()) {
        }
        paintPages(doc, writer);
    }
    QString error;
    if (!app::replaceFile(target, pdf.data(), app::LinkMode::ReplaceLink, &error, 0644))
        return fail(target + QStringLiteral(": ") + error);
    return 0;
}
