#pragma once

#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>

#include <memory>
#include <utility>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace report {

// A font by the family names reports use ("Times New Roman", "Arial", "Courier New"); the size
// in points, or in pixels when px is set.
struct Font {
    QString family = QStringLiteral("Arial");
    double pt = 10;
    int px = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    Font sized(double points) const
    {
        Font f = *this;
        f.pt = points;
        f.px = 0;
        return f;
    }
    Font withBold(bool on = true) const
    {
        Font f = *this;
        f.bold = on;
        return f;
    }
    Font withItalic(bool on = true) const
    {
        Font f = *this;
        f.italic = on;
        return f;
    }
    Font withUnderline(bool on = true) const
    {
        Font f = *this;
        f.underline = on;
        return f;
    }

    bool operator==(const Font &o) const
    {
        return family == o.family && pt == o.pt && px == o.px && bold == o.bold && italic == o.italic
               && underline == o.underline;
    }
};

enum class Rule { None, Solid, Dotted };

// A piece of text with its own emphasis over the font of its block or cell. Texts that reports
// compose with emphasis are built from runs, never from markup, so data stays data.
struct Run {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};
using Runs = QList<Run>;

inline Runs plain(const QString &text)
{
    return Runs{Run{text}};
}

// Paper, orientation and margins of every page, and whether a frame is drawn around the
// printable area.
struct PageSetup {
    QPageSize size = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm = QMarginsF(10, 10, 10, 10);
    bool frame = false;

    QPageLayout layout() const;
    static PageSetup fromLayout(const QPageLayout &layout, bool frame);
    // The default printer's paper and orientation; A4 portrait when there is no printer.
    static PageSetup defaultPrinterPaper();
};

// A paragraph's placement: alignment, left indent and width in cm (0: to the right edge), tab
// stops in cm, space above in cm, rules above and below across its width, and a page break
// before it.
struct Block {
    Qt::Alignment align = Qt::AlignLeft;
    double indentCm = 0;
    double widthCm = 0;
    QList<double> tabsCm;
    double spaceBeforeCm = 0;
    // The first line starts this much left of the indent: a label hanging before text whose
    // further lines keep to the indent (with a tab stop at the indent after the label).
    double hangCm = 0;
    Rule above = Rule::None;
    Rule below = Rule::None;
    bool pageBreakBefore = false;
};

// One cell of a table row. A cell covering later columns or rows names its spans; the cells
// it covers are left out of the rows. Qt::AlignBottom in align sets the cell's text on the
// row's last line.
struct Cell {
    Runs runs;
    Font font;
    Qt::Alignment align = Qt::AlignLeft;
    Rule top = Rule::None;
    Rule bottom = Rule::None;
    int columnSpan = 1;
    int rowSpan = 1;
    double indentCm = 0; // room before the text, inside the cell

    Cell() = default;
    Cell(const QString &text, const Font &f, Qt::Alignment a = Qt::AlignLeft) : runs(plain(text)), font(f), align(a) {}
    Cell(const Runs &r, const Font &f, Qt::Alignment a = Qt::AlignLeft) : runs(r), font(f), align(a) {}
    Cell &span(int columns, int rows = 1)
    {
        columnSpan = columns;
        rowSpan = rows;
        return *this;
    }
    Cell &rules(Rule t, Rule b)
    {
        top = t;
        bottom = b;
        return *this;
    }
    Cell &indented(double cm)
    {
        indentCm = cm;
        return *this;
    }
};
using Row = QList<Cell>;

// A line the report draws itself across a paragraph's width, in layout units from the top-left
// corner of the printable area of its page.
struct RuleLine {
    Rule rule = Rule::None;
    double x1 = 0, x2 = 0, y = 0;
};

// A report: a QTextDocument laid out in pages of the page setup's printable area. Content is
// added at the end, always as text: nothing given to the builder is read as markup, and runs of
// spaces stay as they are. A table row is as high as its highest cell; rows and paragraphs that
// do not fit continue on the next page.
//
// The layout works in units of 1/96 inch whatever device the report is painted on.
class Report {
public:
    explicit Report(const PageSetup &setup = PageSetup());
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    const PageSetup &pageSetup() const { return m_setup; }
    void setPageSetup(const PageSetup &setup);
    // The font of blocks and cells built without one.
    void setDefaultFont(const Font &font) { m_defaultFont = font; }
    const Font &defaultFont() const { return m_defaultFont; }
    // A title shown by the preview and written into exports.
    void setTitle(const QString &title) { m_title = title; }
    const QString &title() const { return m_title; }

    void paragraph(const QString &text, const Font &font, const Block &block = Block());
    void paragraph(const Runs &runs, const Font &font, const Block &block = Block());
    // Columns by their widths in cm, placed from the left edge of the text area.
    void table(const QList<double> &widthsCm, const QList<Row> &rows, double spaceBeforeCm = 0);
    void pageBreak();

    QTextDocument *document() const;
    // Lays the whole document out.
    int pageCount() const;
    // Lays the document out through page `page` (0-based) and no further than Qt's next step;
    // true once the whole document is laid out. A preview shows its first page this way before
    // a long report is laid out to its end.
    bool layOutThrough(int page) const;
    // Pages laid out so far: all of them once layOutThrough has returned true.
    int pagesLaidOut() const;
    // The printable area in layout units.
    QSizeF pageSizeUnits() const;
    // The page holding the first match of text at or after the start of page `from` (0-based);
    // -1 when there is none.
    int findPage(const QString &text, int from = 0, QTextDocument::FindFlags flags = {}) const;
    // The same, with the match itself (null when there is none), its page in `page` and the top
    // of its line on that page, in layout units, in `top`.
    QTextCursor find(const QString &text, int from, QTextDocument::FindFlags flags, int *page,
                     double *top = nullptr) const;
    // The page of a text of the document, and the top of its line on that page in `top`.
    int pageOf(const QTextCursor &at, double *top = nullptr) const;

    // The paragraphs' rules on page `page` (0-based): a rule above sits on the edge above the
    // paragraph's first line, a rule below on the edge under its last line, never through text.
    QList<RuleLine> rules(int page) const;
    // Paints page `page` (0-based) with the painter's origin at the top-left corner of the
    // printable area, in device pixels of dpi dots per inch.
    // A non-null `mark` is painted as a found text is, behind its letters.
    void paintPage(QPainter *painter, int page, double dpi, const QTextCursor &mark = QTextCursor()) const;
    // Prints every page on the device, whose page layout is set to the report's.
    void print(QPagedPaintDevice *device) const;

    static double unitsPerCm();

private:
    // charFormat(font, run), made once per report.
    QTextCharFormat format(const Font &font, const Run &run = Run());
    void appendBlock(QTextCursor &c, const Runs &runs, const Font &font, const Block &block);
    void relayout();
    void ensureLayout() const;
    void prepareTail(QTextCursor &c);
    // Content is built in a staging document, in one edit (Qt scans every frame of a document at
    // the end of each outermost edit), until the document is needed: then the stage becomes the
    // document while that is blank and neither handed out nor laid out, else it is copied to the
    // document's end (content added after the document was shown).
    void flush() const;
    // The document's own edit block, open while pieces are added: Qt rescans every frame of the
    // document at the end of each outermost edit, so the pieces of a report end one edit.
    void finishEdit() const;
    void resetStage() const;
    QTextCursor &stageEnd();

    PageSetup m_setup;
    Font m_defaultFont;
    QString m_title;
    mutable std::unique_ptr<QTextDocument> m_doc; // mutable: a flush may put the stage in its place
    mutable std::unique_ptr<QTextDocument> m_stage;
    mutable QTextCursor m_stageEnd;        // at the stage's end
    mutable QTextCursor m_stageEdit;       // holds the stage's open edit block
    mutable bool m_tailFree = true;        // the stage's last block is empty and unused: the next paragraph takes it
    mutable bool m_staged = false;         // the stage holds content not yet in the document
    mutable bool m_docFixed = false;       // handed out or laid out: the document object stays
    mutable bool m_laidOut = false;        // laid out to the end (until content is added)
    mutable int m_pagesLaid = 1;           // pages known to be laid out while m_laidOut is false
    mutable QTextCursor m_docEdit;         // holds the document's open edit block, if any
    bool m_breakNext = false;              // the next paragraph or table starts a page
    mutable std::vector<int> m_ruled;      // top-level blocks of the document with a rule, in order
    mutable std::vector<int> m_stageRuled; // the same in the stage
    std::vector<std::pair<Font, QTextCharFormat>> m_formats;
};

// Text format of a font and a run over it.
QTextCharFormat charFormat(const Font &font, const Run &run = Run());
// Properties of blocks that the painter and the writers read: the rules of a paragraph (Rule
// values) and the empty block the document keeps after a table, which shows nothing.
enum Property { RuleAbove = 0x100100, RuleBelow = 0x100101, Spacer = 0x100102 };

} // namespace report
