#include "report/Report.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <array>

namespace report {

namespace {

constexpr double kDpi = 96.0;

// Fonts are laid out for this device whatever the report is painted on later, so a page breaks
// at the same line on the screen, in a PDF and on paper.
QPaintDevice *layoutDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dpm = qRound(kDpi / 0.0254);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        return image;
    }();
    return &device;
}

double cm(double value)
{
    return value * Report::unitsPerCm();
}

// Hands what a page paints on to the printer's or PDF writer's painter, but for the text whose
// baseline lies off the page. The document's layout draws a paragraph split by a page break
// from the line above the page's first (the painter's clip hides it on paper), and a PDF keeps
// clipped text in its text layer: copied or searched, those lines would come twice.
class OnPageOnly final : public QPaintDevice, public QPaintEngine {
public:
    // page: the printable area in the target's device coordinates.
    OnPageOnly(QPainter *target, const QRectF &page)
        : QPaintEngine(QPaintEngine::AllFeatures), m_target(target), m_device(target->device()), m_page(page)
    {
    }

    QPaintEngine *paintEngine() const override { return const_cast<OnPageOnly *>(this); }

    bool begin(QPaintDevice *) override
    {
        m_target->save();
        m_target->resetTransform();
        m_target->setClipRect(m_page);
        return true;
    }
    bool end() override
    {
        m_target->restore();
        return true;
    }
    Type type() const override { return QPaintEngine::User; }

    // The page's own clip stays: the clips painted (the page again) are not handed on.
    void updateState(const QPaintEngineState &s) override
    {
        const DirtyFlags f = s.state();
        if (f & DirtyTransform)
            m_target->setTransform(s.transform());
        if (f & DirtyPen)
            m_target->setPen(s.pen());
        if (f & DirtyBrush)
            m_target->setBrush(s.brush());
        if (f & DirtyBrushOrigin)
            m_target->setBrushOrigin(s.brushOrigin());
        if (f & DirtyFont)
            m_target->setFont(s.font());
        if (f & DirtyBackground)
            m_target->setBackground(s.backgroundBrush());
        if (f & DirtyBackgroundMode)
            m_target->setBackgroundMode(s.backgroundMode());
        if (f & DirtyHints)
            m_target->setRenderHints(s.renderHints());
        if (f & DirtyCompositionMode)
            m_target->setCompositionMode(s.compositionMode());
        if (f & DirtyOpacity)
            m_target->setOpacity(s.opacity());
    }

    void drawTextItem(const QPointF &p, const QTextItem &ti) override
    {
        const double baseline = m_target->transform().map(p).y();
        if (baseline < m_page.top() || baseline > m_page.bottom())
            return;
        m_target->drawTextItem(p, ti);
    }
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override { m_target->drawPixmap(r, pm, sr); }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags flags) override
    {
        m_target->drawImage(r, image, sr, flags);
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &pm, const QPointF &p) override
    {
        m_target->drawTiledPixmap(r, pm, p);
    }
    void drawPath(const QPainterPath &path) override { m_target->drawPath(path); }
    void drawRects(const QRectF *rects, int n) override { m_target->drawRects(rects, n); }
    void drawLines(const QLineF *lines, int n) override { m_target->drawLines(lines, n); }
    void drawEllipse(const QRectF &r) override { m_target->drawEllipse(r); }
    void drawPoints(const QPointF *points, int n) override { m_target->drawPoints(points, n); }
    void drawPolygon(const QPointF *points, int n, PolygonDrawMode mode) override
    {
        switch (mode) {
        case PolylineMode: m_target->drawPolyline(points, n); break;
        case ConvexMode: m_target->drawConvexPolygon(points, n); break;
        case WindingMode: m_target->drawPolygon(points, n, Qt::WindingFill); break;
        default: m_target->drawPolygon(points, n, Qt::OddEvenFill); break;
        }
    }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_device->width();
        case PdmHeight: return m_device->height();
        case PdmWidthMM: return m_device->widthMM();
        case PdmHeightMM: return m_device->heightMM();
        case PdmNumColors: return m_device->colorCount();
        case PdmDepth: return m_device->depth();
        case PdmDpiX: return m_device->logicalDpiX();
        case PdmDpiY: return m_device->logicalDpiY();
        case PdmPhysicalDpiX: return m_device->physicalDpiX();
        case PdmPhysicalDpiY: return m_device->physicalDpiY();
        case PdmDevicePixelRatio: return qRound(m_device->devicePixelRatio());
        case PdmDevicePixelRatioScaled: return qRound(m_device->devicePixelRatio() * devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QPainter *m_target;
    const QPaintDevice *m_device;
    QRectF m_page;
};

// Line feeds in data break the line, not the paragraph: a paragraph or a cell stays one block.
QString blockText(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

QTextBlockFormat spacerFormat()
{
    QTextBlockFormat f;
    f.setLineHeight(0, QTextBlockFormat::FixedHeight);
    f.setProperty(Spacer, true);
    return f;
}

bool isSpacer(const QTextBlock &b)
{
    return b.text().isEmpty() && b.blockFormat().boolProperty(Spacer);
}

// A document holding only the empty spacer block it starts with.
bool isBlank(const QTextDocument &doc)
{
    return doc.blockCount() == 1 && isSpacer(doc.firstBlock());
}

// A block gets its lines when the layout reaches it; the document is laid out from its start.
bool isLaidOut(const QTextBlock &b)
{
    return b.layout() && b.layout()->lineCount() > 0;
}

QTextCharFormat spacerChars()
{
    QTextCharFormat f;
    f.setFontPointSize(1);
    return f;
}

Qt::Alignment horizontal(Qt::Alignment a)
{
    const Qt::Alignment h = a & Qt::AlignHorizontal_Mask;
    return h ? h : Qt::AlignLeft;
}

void setBorder(QTextTableCellFormat &f, bool top, Rule rule)
{
    const double width = rule == Rule::None ? 0 : 1;
    const auto style =
        rule == Rule::Dotted ? QTextFrameFormat::BorderStyle_Dotted : QTextFrameFormat::BorderStyle_Solid;
    if (top) {
        f.setTopBorder(width);
        f.setTopBorderStyle(style);
        f.setTopBorderBrush(Qt::black);
    } else {
        f.setBottomBorder(width);
        f.setBottomBorderStyle(style);
        f.setBottomBorderBrush(Qt::black);
    }
}

void drawRule(QPainter *p, Rule rule, double x1, double x2, double y)
{
    QPen pen(Qt::black, 1);
    pen.setStyle(rule == Rule::Dotted ? Qt::DotLine : Qt::SolidLine);
    p->setPen(pen);
    p->drawLine(QPointF(x1, y), QPointF(x2, y));
}

} // namespace

QPageLayout PageSetup::layout() const
{
    return QPageLayout(size, orientation, marginsMm, QPageLayout::Millimeter);
}

PageSetup PageSetup::fromLayout(const QPageLayout &layout, bool frame)
{
    PageSetup s;
    s.size = layout.pageSize();
    s.orientation = layout.orientation();
    s.marginsMm = layout.margins(QPageLayout::Millimeter);
    s.frame = frame;
    return s;
}

PageSetup PageSetup::defaultPrinterPaper()
{
    PageSetup s;
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull()) {
        const QPageSize size = printer.defaultPageSize();
        if (size.isValid())
            s.size = size;
    }
    return s;
}

QTextCharFormat charFormat(const Font &font, const Run &run)
{
    QTextCharFormat f;
    f.setFontFamilies({font.family});
    if (font.px > 0)
        f.setProperty(QTextFormat::FontPixelSize, font.px);
    else
        f.setFontPointSize(font.pt);
    f.setFontWeight(font.bold || run.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(font.italic || run.italic);
    f.setFontUnderline(font.underline || run.underline);
    f.setForeground(Qt::black);
    return f;
}

QTextCharFormat Report::format(const Font &font, const Run &run)
{
    // A report uses a handful of fonts for thousands of runs.
    Font key = font;
    key.bold = font.bold || run.bold;
    key.italic = font.italic || run.italic;
    key.underline = font.underline || run.underline;
    for (const auto &known : m_formats)
        if (known.first == key)
            return known.second;
    m_formats.emplace_back(key, charFormat(key));
    return m_formats.back().second;
}

double Report::unitsPerCm()
{
    return kDpi / 2.54;
}

Report::Report(const PageSetup &setup) : m_setup(setup), m_doc(std::make_unique<QTextDocument>())
{
    m_doc->setUndoRedoEnabled(false);
    m_doc->setDocumentMargin(0);
    m_doc->setUseDesignMetrics(true);
    QTextCursor c(m_doc.get());
    c.setBlockFormat(spacerFormat());
    c.setBlockCharFormat(spacerChars());
    relayout();
}

QTextDocument *Report::document() const
{
    finishEdit();
    m_docFixed = true;
    return m_doc.get();
}

void Report::resetStage() const
{
    if (!m_stage) {
        m_stage = std::make_unique<QTextDocument>();
        m_stage->setUndoRedoEnabled(false);
        m_stage->setDocumentMargin(0);
        // Set up as the document: a stage may become the document whole.
        m_stage->setUseDesignMetrics(true);
    } else {
        m_stage->clear();
    }
    m_stage->setPageSize(m_doc->pageSize());
    // The stage's first block joins the document's empty last block: it stays an empty spacer.
    m_stageEnd = QTextCursor(m_stage.get());
    m_stageEnd.setBlockFormat(spacerFormat());
    m_stageEnd.setBlockCharFormat(spacerChars());
    m_tailFree = false;
    m_staged = false;
    m_stageRuled.clear();
    // One edit for the whole stage: Qt rescans every frame at the end of each outermost edit.
    m_stageEdit = QTextCursor(m_stage.get());
    m_stageEdit.beginEditBlock();
}

QTextCursor &Report::stageEnd()
{
    if (!m_stage)
        resetStage();
    // Every addition ends at the stage's end, so the cursor stays there: moving a new cursor to
    // the end would look up the line of the last block every time.
    m_staged = true;
    m_laidOut = false;
    return m_stageEnd;
}

void Report::flush() const
{
    if (!m_staged)
        return;
    m_stageEdit.endEditBlock();
    m_stageEdit = QTextCursor();
    if (!m_docFixed && isBlank(*m_doc)) {
        // Nothing to join: the stage becomes the document, and the blank one the next stage.
        std::swap(m_doc, m_stage);
        m_ruled = m_stageRuled;
        resetStage();
        return;
    }
    if (m_docEdit.isNull()) {
        m_docEdit = QTextCursor(m_doc.get());
        m_docEdit.beginEditBlock();
    }
    QTextCursor c(m_doc.get());
    c.movePosition(QTextCursor::End);
    if (!isSpacer(m_doc->lastBlock()))
        c.insertBlock(spacerFormat(), spacerChars());
    const int offset = m_doc->blockCount() - 1;
    c.insertFragment(QTextDocumentFragment(m_stage.get()));
    for (int n : m_stageRuled)
        m_ruled.push_back(offset + n);
    resetStage();
}

void Report::finishEdit() const
{
    flush();
    if (m_docEdit.isNull())
        return;
    m_docEdit.endEditBlock();
    m_docEdit = QTextCursor();
}

Report::~Report() = default;

void Report::setPageSetup(const PageSetup &setup)
{
    m_setup = setup;
    relayout();
}

void Report::relayout()
{
    finishEdit();
    const QRectF area = m_setup.layout().paintRect(QPageLayout::Inch);
    m_doc->setPageSize(QSizeF(area.width() * kDpi, area.height() * kDpi));
    // Paragraph widths were set as right margins against the old text width.
    const double width = m_doc->pageSize().width();
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        const QVariant w = b.blockFormat().property(QTextFormat::UserProperty);
        if (!w.isValid())
            continue;
        QTextBlockFormat f = b.blockFormat();
        f.setRightMargin(qMax(0.0, width - f.leftMargin() - w.toDouble()));
        QTextCursor(b).setBlockFormat(f);
    }
}

void Report::ensureLayout() const
{
    finishEdit();
    m_docFixed = true;
    QAbstractTextDocumentLayout *layout = m_doc->documentLayout();
    if (layout->paintDevice() != layoutDevice())
        layout->setPaintDevice(layoutDevice());
}

QSizeF Report::pageSizeUnits() const
{
    finishEdit();
    return m_doc->pageSize();
}

void Report::paragraph(const QString &text, const Font &font, const Block &block)
{
    paragraph(plain(text), font, block);
}

void Report::paragraph(const Runs &runs, const Font &font, const Block &block)
{
    QTextCursor &c = stageEnd();
    c.beginEditBlock();
    appendBlock(c, runs, font, block);
    c.endEditBlock();
}

void Report::appendBlock(QTextCursor &c, const Runs &runs, const Font &font, const Block &block)
{
    QTextBlockFormat bf;
    bf.setAlignment(horizontal(block.align));
    bf.setLeftMargin(cm(block.indentCm));
    if (block.hangCm > 0)
        bf.setTextIndent(-cm(block.hangCm));
    if (block.widthCm > 0) {
        bf.setProperty(QTextFormat::UserProperty, cm(block.widthCm));
        bf.setRightMargin(qMax(0.0, m_doc->pageSize().width() - cm(block.indentCm) - cm(block.widthCm)));
    }
    bf.setTopMargin(cm(block.spaceBeforeCm));
    if (!block.tabsCm.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        for (double t : block.tabsCm)
            tabs.append(QTextOption::Tab(cm(t), QTextOption::LeftTab));
        bf.setTabPositions(tabs);
    }
    if (block.above != Rule::None)
        bf.setProperty(RuleAbove, int(block.above));
    if (block.below != Rule::None)
        bf.setProperty(RuleBelow, int(block.below));
    if (block.pageBreakBefore || m_breakNext)
        bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    m_breakNext = false;

    const QTextCharFormat base = format(font);
    if (m_tailFree) {
        c.setBlockFormat(bf);
        c.setBlockCharFormat(base);
        m_tailFree = false;
    } else {
        c.insertBlock(bf, base);
    }
    for (const Run &run : runs)
        c.insertText(blockText(run.text), format(font, run));
    if (block.above != Rule::None || block.below != Rule::None)
        m_stageRuled.push_back(c.block().blockNumber());
}

void Report::prepareTail(QTextCursor &c)
{
    // The block a table leaves before and after itself shows nothing.
    c.setBlockFormat(spacerFormat());
    c.setBlockCharFormat(spacerChars());
}

void Report::table(const QList<double> &widthsCm, const QList<Row> &rows, double spaceBeforeCm)
{
    if (widthsCm.isEmpty() || rows.isEmpty())
        return;
    QTextCursor &c = stageEnd();
    c.beginEditBlock();
    if (m_tailFree)
        prepareTail(c);
    else
        c.insertBlock(spacerFormat(), spacerChars());

    QTextTableFormat tf;
    tf.setBorder(0);
    tf.setBorderCollapse(true);
    tf.setCellSpacing(0);
    tf.setCellPadding(0);
    tf.setMargin(0);
    tf.setTopMargin(cm(spaceBeforeCm));
    tf.setAlignment(Qt::AlignLeft);
    QVector<QTextLength> widths;
    double total = 0;
    for (double w : widthsCm) {
        widths.append(QTextLength(QTextLength::FixedLength, cm(w)));
        total += w;
    }
    tf.setColumnWidthConstraints(widths);
    tf.setWidth(QTextLength(QTextLength::FixedLength, cm(total)));
    if (m_breakNext)
        tf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    m_breakNext = false;

    const int columns = widthsCm.size();
    QTextTable *t = c.insertTable(rows.size(), columns, tf);
    // Which grid positions the spans of earlier cells cover.
    QVector<QVector<bool>> taken(rows.size(), QVector<bool>(columns, false));
    QList<std::array<int, 4>> merges;
    for (int r = 0; r < rows.size(); ++r) {
        int col = 0;
        for (const Cell &cell : rows.at(r)) {
            while (col < columns && taken[r][col])
                ++col;
            if (col >= columns)
                break;
            const int colSpan = qBound(1, cell.columnSpan, columns - col);
            const int rowSpan = qBound(1, cell.rowSpan, int(rows.size()) - r);
            for (int rr = r; rr < r + rowSpan; ++rr)
                for (int cc = col; cc < col + colSpan; ++cc)
                    taken[rr][cc] = true;
            if (colSpan > 1 || rowSpan > 1)
                merges.append({r, col, rowSpan, colSpan});
            QTextTableCell tc = t->cellAt(r, col);
            QTextTableCellFormat cf;
            cf.setLeftPadding(1 + cm(cell.indentCm));
            cf.setRightPadding(1);
            cf.setTopPadding(1);
            cf.setBottomPadding(1);
            setBorder(cf, true, cell.top);
            setBorder(cf, false, cell.bottom);
            if (cell.align & Qt::AlignBottom)
                cf.setVerticalAlignment(QTextCharFormat::AlignBottom);
            tc.setFormat(cf);
            QTextCursor cc = tc.firstCursorPosition();
            QTextBlockFormat bf;
            bf.setAlignment(horizontal(cell.align));
            cc.setBlockFormat(bf);
            // Not the block's character format: in a cell's first block that is the cell's own.
            cc.setCharFormat(format(cell.font));
            for (const Run &run : cell.runs)
                cc.insertText(blockText(run.text), format(cell.font, run));
            col += colSpan;
        }
    }
    // Merged after filling: a cell's new format would drop its spans.
    for (const auto &m : merges)
        t->mergeCells(m[0], m[1], m[2], m[3]);
    c.movePosition(QTextCursor::End);
    prepareTail(c);
    m_tailFree = true;
    c.endEditBlock();
}

void Report::pageBreak()
{
    m_breakNext = true;
}

int Report::pageCount() const
{
    ensureLayout();
    m_laidOut = true;
    return m_doc->pageCount();
}

bool Report::layOutThrough(int page) const
{
    ensureLayout();
    if (m_laidOut)
        return true;
    if (!isLaidOut(m_doc->lastBlock())) {
        // Painting lays the document out down to the bottom of what it paints, no further (a hit
        // test would walk every block after its point): a strip at the page's foot is painted.
        static QImage scratch(1, 1, QImage::Format_RGB32);
        QPainter p(&scratch);
        QAbstractTextDocumentLayout::PaintContext ctx;
        const QSizeF size = m_doc->pageSize();
        ctx.clip = QRectF(0, (page + 1) * size.height() - 1, size.width(), 1);
        m_doc->documentLayout()->draw(&p, ctx);
    }
    if (isLaidOut(m_doc->lastBlock()))
        m_laidOut = true;
    else
        m_pagesLaid = qMax(m_pagesLaid, page + 1);
    return m_laidOut;
}

int Report::pagesLaidOut() const
{
    return m_laidOut ? pageCount() : m_pagesLaid;
}

int Report::findPage(const QString &text, int from, QTextDocument::FindFlags flags) const
{
    int page = -1;
    find(text, from, flags, &page);
    return page;
}

QTextCursor Report::find(const QString &text, int from, QTextDocument::FindFlags flags, int *page, double *top) const
{
    *page = -1;
    if (text.isEmpty())
        return QTextCursor();
    ensureLayout();
    int start = 0;
    if (from > 0) {
        start = m_doc->documentLayout()->hitTest(QPointF(0, from * m_doc->pageSize().height()), Qt::FuzzyHit);
        if (start < 0)
            return QTextCursor();
    }
    const QTextCursor found = m_doc->find(text, start, flags);
    if (!found.isNull())
        *page = pageOf(found, top);
    return found;
}

int Report::pageOf(const QTextCursor &at, double *top) const
{
    ensureLayout();
    const QTextBlock block = at.block();
    const double h = m_doc->pageSize().height();
    // Laid out down to the text only: the page count is not needed.
    double y = m_doc->documentLayout()->blockBoundingRect(block).top();
    if (QTextLayout *tl = block.layout()) {
        const QTextLine line = tl->lineForTextPosition(at.selectionStart() - block.position());
        if (line.isValid())
            y += line.y();
    }
    const int page = qMax(0, int(y / h));
    if (top)
        *top = y - page * h;
    return page;
}

QList<RuleLine> Report::rules(int page) const
{
    ensureLayout();
    const QSizeF size = m_doc->pageSize();
    const QRectF pageRect(0, page * size.height(), size.width(), size.height());
    QAbstractTextDocumentLayout *layout = m_doc->documentLayout();
    QList<RuleLine> out;
    // Only blocks laid out are looked at (the document is laid out from its start, and a page is
    // laid out once painted): asking for the place of a later block would lay the document out
    // down to it.
    const auto laidOut = m_laidOut ? m_ruled.end() : std::partition_point(m_ruled.begin(), m_ruled.end(), [&](int n) {
        return isLaidOut(m_doc->findBlockByNumber(n));
    });
    auto firstBelow = std::partition_point(m_ruled.begin(), laidOut, [&](int n) {
        return layout->blockBoundingRect(m_doc->findBlockByNumber(n)).bottom() < pageRect.top();
    });
    for (auto it = firstBelow; it != laidOut; ++it) {
        const QTextBlock b = m_doc->findBlockByNumber(*it);
        const QRectF r = layout->blockBoundingRect(b);
        if (r.top() > pageRect.bottom())
            break;
        const QTextBlockFormat f = b.blockFormat();
        const double x1 = f.leftMargin();
        const double x2 = size.width() - f.rightMargin();
        // The block's rectangle holds its lines only, its margins lie outside it: a rule drawn
        // a margin inside it would strike through the first or last line. The 1-unit pen lies
        // just outside the lines.
        const Rule above = Rule(f.intProperty(RuleAbove));
        const Rule below = Rule(f.intProperty(RuleBelow));
        if (above != Rule::None && r.top() >= pageRect.top())
            out.append({above, x1, x2, r.top() - 0.5 - pageRect.top()});
        if (below != Rule::None && r.bottom() <= pageRect.bottom())
            out.append({below, x1, x2, r.bottom() + 0.5 - pageRect.top()});
    }
    return out;
}

void Report::paintPage(QPainter *p, int page, double dpi, const QTextCursor &mark) const
{
    ensureLayout();
    const QSizeF size = m_doc->pageSize();
    const double scale = dpi / kDpi;
    p->save();
    p->scale(scale, scale);
    if (m_setup.frame) {
        p->setPen(QPen(Qt::black, 1));
        p->setBrush(Qt::NoBrush);
        p->drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    }
    const QRectF pageRect(0, page * size.height(), size.width(), size.height());
    p->translate(0, -pageRect.top());
    p->setClipRect(pageRect);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = pageRect;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    if (!mark.isNull() && mark.hasSelection()) {
        QAbstractTextDocumentLayout::Selection found;
        found.cursor = mark;
        found.format.setBackground(QColor(255, 210, 0));
        found.format.setForeground(Qt::black);
        ctx.selections.append(found);
    }
    QAbstractTextDocumentLayout *layout = m_doc->documentLayout();
    layout->draw(p, ctx);

    // Rules of paragraphs: the painter of the document has none.
    p->translate(0, pageRect.top());
    for (const RuleLine &r : rules(page))
        drawRule(p, r.rule, r.x1, r.x2, r.y);
    p->restore();
}

void Report::print(QPagedPaintDevice *device) const
{
    device->setPageLayout(m_setup.layout());
    QPainter target(device);
    const int pages = pageCount();
    const double dpi = device->logicalDpiX();
    const QSizeF size = m_doc->pageSize() * (dpi / kDpi);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            device->newPage();
        OnPageOnly page(&target, QRectF(QPointF(0, 0), size));
        QPainter p(&page);
        paintPage(&p, i, dpi);
    }
}

} // namespace report
