/*
 * Turns a report into HTML, RTF or PDF and writes the result to a file. HTML and RTF share one
 * path: walk hands the top-level paragraphs and tables over in document order, and a block writer
 * or a table writer builds markup from the formats stored in the QTextDocument. PDF takes another
 * path, where the report prints itself to a QPdfWriter. RTF also reads positions from the finished
 * layout, so toRtf has the report laid out before it walks the document. Its runs collect font
 * names in a shared RtfFonts, which is why the body is built before the font table that precedes
 * it in the output. exportTo picks the writer and replaces the target file only when everything
 * has been written.
 */
#include "report/ReportWriters.h"

#include "fb/Win1251.h"
#include "report/Report.h"

#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <functional>

namespace report {

namespace {

double toCm(double units)
{
    return units / Report::unitsPerCm();
}

// Takes layout units as 96 to the inch and a twip as 1/1440 inch, so one unit is 15 twips: 10
// units give 150. The sign is kept, which the negative first-line indents of hanging labels need.
int twips(double units)
{
    return qRound(units / 96.0 * 1440.0);
}

// QString::number ignores the locale, so the decimal separator is a point, as CSS requires, even
// on a system that writes numbers with a comma.
QString num(double v)
{
    return QString::number(v, 'f', 2);
}

// A property that was not set reads as 0, so such a block gets the Rule whose value is 0.
Rule ruleOf(const QTextFormat &f, int property)
{
    return Rule(f.intProperty(property));
}

bool hasSpacerFormat(const QTextBlock &b)
{
    return b.blockFormat().boolProperty(Spacer);
}

// A pixel size wins over a point size and is converted at 96 pixels to the inch: 16 pixels give 12
// points. A format with neither counts as 10 points.
double pointSize(const QTextCharFormat &f)
{
    if (f.hasProperty(QTextFormat::FontPixelSize))
        return f.intProperty(QTextFormat::FontPixelSize) * 72.0 / 96.0;
    return f.fontPointSize() > 0 ? f.fontPointSize() : 10;
}

// Only the first family of the list is exported; the alternatives after it are dropped. A format
// that names no family falls back to Arial.
QString family(const QTextCharFormat &f)
{
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? QStringLiteral("Arial") : families.first();
}

// Walks the top level of the document: paragraphs and tables in order, spacers left out.
void walk(const QTextDocument *doc, const std::function<void(const QTextBlock &)> &onBlock,
          const std::function<void(QTextTable *)> &onTable)
{
    // The iterator steps over a child frame as a whole, so paragraphs inside table cells do not
    // reach onBlock; the table writers go through their cells themselves.
    for (auto it = doc->rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame()) {
            // A child frame that is not a table is passed over together with its contents.
            if (auto *t = qobject_cast<QTextTable *>(frame))
                onTable(t);
        } else if (!hasSpacerFormat(it.currentBlock())) {
            onBlock(it.currentBlock());
        }
    }
}

// ---- HTML ----

QString htmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        // U+2028 is how QTextDocument stores a line break inside a paragraph, so it becomes a
        // break in the HTML while the paragraph stays one block.
        case 0x2028: out += QLatin1String("<br>"); break;
        default: out += ch;
        }
    }
    return out;
}

// Values other than Solid and Dotted give an empty string, which would leave a border property
// without a value; htmlBlock therefore tests for None before it writes the property name.
QString cssRule(Rule r)
{
    switch (r) {
    case Rule::Solid: return QStringLiteral("1px solid #000");
    case Rule::Dotted: return QStringLiteral("1px dotted #000");
    default: return QString();
    }
}

// Weight and style are written out even when normal, because a span inherits from its paragraph:
// without them a plain run in a paragraph whose own format is bold would turn bold. Both arguments
// go through one arg call, so a percent sign in the family name is not taken for a place marker.
QString cssFont(const QTextCharFormat &f)
{
    QString css = QStringLiteral("font-family:'%1';font-size:%2pt;").arg(family(f), num(pointSize(f)));
    css += f.fontWeight() >= QFont::Bold ? QStringLiteral("font-weight:bold;") : QStringLiteral("font-weight:normal;");
    css += f.fontItalic() ? QStringLiteral("font-style:italic;") : QStringLiteral("font-style:normal;");
    css += f.fontUnderline() ? QStringLiteral("text-decoration:underline;") : QStringLiteral("text-decoration:none;");
    return css;
}

// The flags are tested one by one because the value may carry vertical alignment bits too. With
// none of the three set, the text is aligned left.
QString cssAlign(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return QStringLiteral("text-align:center;");
    if (a & Qt::AlignRight)
        return QStringLiteral("text-align:right;");
    if (a & Qt::AlignJustify)
        return QStringLiteral("text-align:justify;");
    return QStringLiteral("text-align:left;");
}

// The text of a block as spans; text between tab stops goes into boxes as wide as the stops.
QString htmlRuns(const QTextBlock &b)
{
    // The text collects in column until a tab closes it. With stops at 100 and 250 units, three
    // texts parted by tabs give a box 100 wide, a box 150 wide and a last box without a width. In
    // a block without stops the tabs are dropped and the texts follow one another directly.
    const QList<QTextOption::Tab> tabs = b.blockFormat().tabPositions();
    QString out;
    QString column;
    int tabIndex = 0;
    double left = 0;
    auto closeColumn = [&](bool last) {
        if (tabs.isEmpty()) {
            out += column;
        } else if (!last && tabIndex < tabs.size()) {
            // A stop is measured from the start of the line but a box from the end of the one
            // before it, hence the difference from left. The column text is joined with + after
            // arg has run, so a percent sign and digit in the report's text are left alone.
            const double width = tabs.at(tabIndex).position - left;
            out += QStringLiteral("<span style=\"display:inline-block;width:%1cm\">").arg(num(toCm(width))) + column
                   + QStringLiteral("</span>");
            left = tabs.at(tabIndex).position;
            ++tabIndex;
        } else {
            // The text after the last stop is a box of its own too, so every column is one.
            out += QStringLiteral("<span style=\"display:inline-block\">") + column + QStringLiteral("</span>");
        }
        column.clear();
    };
    // A column may span several fragments, each with its own font, so column is carried over from
    // one fragment to the next and only a tab empties it.
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const QStringList parts = frag.text().split(QLatin1Char('\t'));
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0)
                closeColumn(false);
            // An empty part adds no span, but its column is still closed: two tabs in a row leave
            // an empty box that keeps the following text at its stop.
            if (!parts.at(i).isEmpty())
                column += QStringLiteral("<span style=\"%1\">").arg(cssFont(frag.charFormat()))
                          + htmlEscaped(parts.at(i)) + QStringLiteral("</span>");
        }
    }
    // No tab follows the last column, so it has to be closed here or its text would be lost.
    closeColumn(true);
    return out;
}

// A label hanging before its value: the label in a box as wide as the hang, the value as the
// paragraph's own text beside it, its further lines under its first (not under the label).
QString htmlHangingRuns(const QTextBlock &b)
{
    // The label starts at the left margin plus the negative indent and the value at the first
    // stop, or at the left margin when there is none. With a left margin of 120, an indent of -120
    // and no stops, the label's box is at least 120 units wide. The box sets its own text-indent
    // to 0 because it would otherwise inherit the paragraph's negative one and shift its text
    // again.
    const QTextBlockFormat f = b.blockFormat();
    const double start = f.leftMargin() + f.textIndent();
    const double stop = f.tabPositions().isEmpty() ? f.leftMargin() : f.tabPositions().first().position;
    QString label, value;
    bool inLabel = true;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        QString text = frag.text();
        const QString span = QStringLiteral("<span style=\"%1\">").arg(cssFont(frag.charFormat()));
        if (inLabel) {
            const int tab = text.indexOf(QLatin1Char('\t'));
            const QString part = tab < 0 ? text : text.left(tab);
            if (!part.isEmpty())
                label += span + htmlEscaped(part) + QStringLiteral("</span>");
            // No tab yet means the whole fragment belongs to the label, which may be made of
            // several fragments in different fonts.
            if (tab < 0)
                continue;
            inLabel = false;
            text = text.mid(tab + 1);
        }
        // Only the first tab parts label and value. Later ones become spaces, as the value is
        // plain running text without boxes for further stops.
        text.replace(QLatin1Char('\t'), QLatin1Char(' '));
        if (!text.isEmpty())
            value += span + htmlEscaped(text) + QStringLiteral("</span>");
    }
    // A space ends the label, so that text copied from the page keeps label and value apart.
    if (!b.text().startsWith(QLatin1Char('\t'))
        && !b.text().section(QLatin1Char('\t'), 0, 0).endsWith(QLatin1Char(' ')))
        label += QLatin1Char(' ');
    // At least as wide as the hang: where the reader's font sets the label wider, it pushes
    // the value on instead of running into it.
    return QStringLiteral("<span style=\"display:inline-block;text-indent:0;white-space:pre;min-width:%1cm\">")
               .arg(num(toCm(qMax(0.0, stop - start))))
           + label + QStringLiteral("</span>") + value;
}

QString htmlBlock(const QTextBlock &b, double textWidth)
{
    const QTextBlockFormat f = b.blockFormat();
    // Both conditions are needed: a negative indent alone has no label to split off, and a tab
    // alone is an ordinary column handled by htmlRuns.
    const bool hanging = f.textIndent() < 0 && b.text().contains(QLatin1Char('\t'));
    QString css = cssAlign(f.alignment()) + cssFont(b.charFormat());
    css += QStringLiteral("margin:%1cm 0 0 %2cm;").arg(num(toCm(f.topMargin())), num(toCm(f.leftMargin())));
    if (f.textIndent() != 0)
        css += QStringLiteral("text-indent:%1cm;").arg(num(toCm(f.textIndent())));
    // A fixed width makes lines wrap by the report's page and not by the browser window. With a
    // text width of 680 and margins of 40 and 20, the paragraph is 620 units wide.
    css += QStringLiteral("width:%1cm;").arg(num(toCm(textWidth - f.leftMargin() - f.rightMargin())));
    if (ruleOf(f, RuleAbove) != Rule::None)
        css += QStringLiteral("border-top:") + cssRule(ruleOf(f, RuleAbove)) + QLatin1Char(';');
    if (ruleOf(f, RuleBelow) != Rule::None)
        css += QStringLiteral("border-bottom:") + cssRule(ruleOf(f, RuleBelow)) + QLatin1Char(';');
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        css += QStringLiteral("break-before:page;");
    QString body = hanging ? htmlHangingRuns(b) : htmlRuns(b);
    // A paragraph without content would collapse to no height in the browser; the non-breaking
    // space keeps its line.
    if (body.isEmpty())
        body = QStringLiteral("&nbsp;");
    return QStringLiteral("<p style=\"%1\">").arg(css) + body + QStringLiteral("</p>\n");
}

QString htmlTable(QTextTable *t)
{
    // Table and column widths are read as raw values and converted from layout units, so the
    // constraints must be fixed lengths; a percentage would be taken for units.
    const QTextTableFormat tf = t->format();
    QString css =
        QStringLiteral("margin-top:%1cm;width:%2cm;").arg(num(toCm(tf.topMargin())), num(toCm(tf.width().rawValue())));
    if (tf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        css += QStringLiteral("break-before:page;");
    QString out = QStringLiteral("<table style=\"%1\">\n<colgroup>").arg(css);
    for (const QTextLength &w : tf.columnWidthConstraints())
        out += QStringLiteral("<col style=\"width:%1cm\">").arg(num(toCm(w.rawValue())));
    out += QStringLiteral("</colgroup>\n");
    for (int r = 0; r < t->rows(); ++r) {
        out += QStringLiteral("<tr>");
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            // cellAt returns the same merged cell for each grid place it covers. It is written at
            // its top left place only, and colspan and rowspan account for the rest: a cell at
            // column 1 spanning 3 is skipped at columns 2 and 3.
            if (cell.row() != r || cell.column() != c)
                continue;
            const QTextTableCellFormat cf = cell.format().toTableCellFormat();
            QString style;
            if (cf.verticalAlignment() == QTextCharFormat::AlignBottom)
                style += QStringLiteral("vertical-align:bottom;");
            // The style sheet in toHtml already gives cells a padding of 1px, so only a wider left
            // padding needs a style of its own.
            if (cf.leftPadding() > 1)
                style += QStringLiteral("padding-left:%1cm;").arg(num(toCm(cf.leftPadding())));
            if (cf.topBorder() > 0)
                style +=
                    QStringLiteral("border-top:")
                    + cssRule(cf.topBorderStyle() == QTextFrameFormat::BorderStyle_Dotted ? Rule::Dotted : Rule::Solid)
                    + QLatin1Char(';');
            if (cf.bottomBorder() > 0)
                style += QStringLiteral("border-bottom:")
                         + cssRule(cf.bottomBorderStyle() == QTextFrameFormat::BorderStyle_Dotted ? Rule::Dotted
                                                                                                  : Rule::Solid)
                         + QLatin1Char(';');
            QString content;
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                const QTextBlock b = it.currentBlock();
                // The block is invalid where the iterator stands on a frame nested in the cell;
                // such a frame is left out.
                if (!b.isValid())
                    continue;
                if (!content.isEmpty())
                    content += QStringLiteral("<br>");
                // The paragraphs of a cell share one style attribute, and in CSS the later
                // declaration wins, so the last paragraph's alignment applies to the cell.
                style += cssAlign(b.blockFormat().alignment());
                content += htmlRuns(b);
            }
            out += QStringLiteral("<td");
            if (cell.columnSpan() > 1)
                out += QStringLiteral(" colspan=\"%1\"").arg(cell.columnSpan());
            if (cell.rowSpan() > 1)
                out += QStringLiteral(" rowspan=\"%1\"").arg(cell.rowSpan());
            out += QStringLiteral(" style=\"%1\">").arg(style) + content + QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr>\n");
    }
    return out + QStringLiteral("</table>\n");
}

// ---- RTF ----

struct RtfFonts {
    // The position in this list is the number written after \f in the runs, so names may be
    // appended but not reordered or removed once a run has been written.
    QStringList names;
    // Returns the number of the font and adds the name when it is new, so writing a run can extend
    // the font table.
    int index(const QString &name)
    {
        int i = names.indexOf(name);
        if (i < 0) {
            names.append(name);
            i = names.size() - 1;
        }
        return i;
    }
};

QByteArray rtfText(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar ch : text) {
        const ushort u = ch.unicode();
        // These three characters are RTF syntax; unescaped they would open or close groups or
        // start control words.
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            // The space after a control word ends it and is swallowed by the reader, so it does
            // not show up as text.
            out += "\\tab ";
        } else if (u == 0x2028 || u == '\n') {
            out += "\\line ";
        } else if (u == 0xa0) {
            // This has to come before the Windows-1251 branch, which would otherwise be asked
            // about U+00A0 as well. rtfRuns relies on it to keep labels unbroken.
            out += "\\~";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x80 && fb::fitsWin1251(QString(ch))) {
            // Written as the hex value of the byte in the code page that toRtf declares: the
            // Cyrillic capital Zhe, byte C6, becomes \'c6.
            out += QByteArray("\\'") + fb::toWin1251(QString(ch)).toHex();
        } else if (u >= 0x20) {
            out += "\\u" + QByteArray::number(short(u)) + '?';
        }
    }
    return out;
}

// A run of spaces that places the text after it on the same line: [start, end) in the block,
// and the place of the text after it in layout units.
struct SpaceRun {
    int start, end;
    double x;
};

// Where the report pads with runs of spaces, the reader's font is a little wider or narrower
// than ours and the line would wrap or drift: the runs become tabs to stops where our layout
// puts the text after them, so the reader sets the line out as the PDF does.
QList<SpaceRun> spaceRuns(const QTextBlock &b)
{
    QList<SpaceRun> runs;
    const QTextLayout *tl = b.layout();
    // Without lines there are no positions to read, so the paragraph keeps its spaces as they are.
    if (!tl || tl->lineCount() == 0)
        return runs;
    const QString text = b.text();
    // A hanging label stays one word, its spaces unbreakable (see rtfRuns).
    const int label = b.blockFormat().textIndent() < 0 ? int(text.indexOf(QLatin1Char('\t'))) : -1;
    // Begins at the tab that ends a hanging label. Without such a label, or without a tab, label
    // is -1 and the scan begins at 0.
    for (int i = qMax(0, label); i < text.size();) {
        if (text.at(i) != QLatin1Char(' ')) {
            ++i;
            continue;
        }
        int j = i;
        while (j < text.size() && text.at(j) == QLatin1Char(' '))
            ++j;
        // One space is an ordinary word gap, a run at the end has no text to place, and a run
        // before a tab is already followed by a stop. In a text of three letters, four spaces and
        // a number, i is 3 and j is 7.
        if (j - i >= 2 && j < text.size() && text.at(j) != QLatin1Char('\t')) {
            const QTextLine from = tl->lineForTextPosition(i);
            const QTextLine to = tl->lineForTextPosition(j);
            // Where the line wraps within the run, the text after it stands on another line and a
            // tab stop would misplace it. The layout's own position is added because cursorToX
            // counts from there.
            if (from.isValid() && to.isValid() && from.lineNumber() == to.lineNumber())
                runs.append({i, j, tl->position().x() + to.cursorToX(j)});
        }
        i = j;
    }
    return runs;
}

// A label hanging before its value (the text up to the first tab of a paragraph with a negative
// first-line indent) is one word to the reader: its spaces do not break. Runs of spaces in
// `tabbed` are written as one tab each.
QByteArray rtfRuns(const QTextBlock &b, RtfFonts &fonts, const QList<SpaceRun> &tabbed = {})
{
    QByteArray out;
    bool inLabel = b.blockFormat().textIndent() < 0 && b.text().contains(QLatin1Char('\t'));
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const QTextCharFormat f = frag.charFormat();
        QString text = frag.text();
        if (!tabbed.isEmpty()) {
            // Fragment positions count from the start of the document but SpaceRun offsets from
            // the start of the block, hence the subtraction.
            const int at = frag.position() - b.position();
            QString kept;
            for (int k = 0; k < text.size(); ++k) {
                const int pos = at + k;
                const auto run = std::find_if(tabbed.begin(), tabbed.end(),
                                              [pos](const SpaceRun &r) { return pos >= r.start && pos < r.end; });
                if (run == tabbed.end())
                    kept += text.at(k);
                else if (pos == run->start)
                    kept += QLatin1Char('\t');
            }
            text = kept;
        }
        // This follows the replacement above without upsetting it: spaceRuns leaves the label
        // alone, so the first tab found here is still the one that ends the label. The flag stays
        // set across fragments until that tab turns up.
        if (inLabel) {
            const int tab = text.indexOf(QLatin1Char('\t'));
            const int end = tab < 0 ? int(text.size()) : tab;
            for (int i = 0; i < end; ++i)
                if (text.at(i) == QLatin1Char(' '))
                    text[i] = QChar(0xa0);
            inLabel = tab < 0;
        }
        // \fs counts half points, so 10.5 points become 21. The braces confine font and style to
        // this run, so nothing has to be switched off after it.
        out +=
            "{\\f" + QByteArray::number(fonts.index(family(f))) + "\\fs" + QByteArray::number(qRound(pointSize(f) * 2));
        if (f.fontWeight() >= QFont::Bold)
            out += "\\b";
        if (f.fontItalic())
            out += "\\i";
        if (f.fontUnderline())
            out += "\\ul";
        // The space ends the last control word; without it, text that starts with a letter or
        // digit would be read as part of that word.
        out += ' ' + rtfText(text) + '}';
    }
    return out;
}

QByteArray rtfAlign(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return "\\qc";
    if (a & Qt::AlignRight)
        return "\\qr";
    if (a & Qt::AlignJustify)
        return "\\qj";
    return "\\ql";
}

// The side is a control word without its backslash, brdrt for a paragraph or clbrdrt for a cell. A
// dotted rule above a paragraph comes out as \brdrt\brdrdot\brdrw10, a line of 10 twips or half a
// point.
QByteArray rtfBorder(const char *side, Rule r)
{
    if (r == Rule::None)
        return QByteArray();
    return QByteArray("\\") + side + (r == Rule::Dotted ? "\\brdrdot" : "\\brdrs") + "\\brdrw10";
}

QByteArray rtfBlock(const QTextBlock &b, double textWidth, RtfFonts &fonts)
{
    const QTextBlockFormat f = b.blockFormat();
    QByteArray out;
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        out += "\\page\n";
    // Paragraph settings carry over to the next paragraph in RTF, so each one starts with a reset;
    // otherwise it would keep the indents, stops and borders of the one before.
    out += "\\pard\\plain" + rtfAlign(f.alignment());
    out += "\\li" + QByteArray::number(twips(f.leftMargin())) + "\\ri" + QByteArray::number(twips(f.rightMargin()));
    if (f.textIndent() != 0)
        out += "\\fi" + QByteArray::number(twips(f.textIndent()));
    out += "\\sb" + QByteArray::number(twips(f.topMargin()));
    const QList<SpaceRun> tabbed = spaceRuns(b);
    // Holds the paragraph's own stops and those made for runs of spaces. They must come from the
    // same list that rtfRuns gets below, or its tabs would have no matching stops.
    QList<int> stops;
    for (const QTextOption::Tab &t : f.tabPositions())
        stops.append(twips(t.position));
    for (const SpaceRun &r : tabbed)
        stops.append(twips(r.x));
    // Tab stops are to be listed in ascending order, and std::unique removes only neighbours, so
    // sorting comes first. Comparing whole twips also merges stops that differed by less than the
    // rounding: 3000, 1500 and 1500 become 1500 and 3000.
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    for (int t : stops)
        out += "\\tx" + QByteArray::number(t);
    out += rtfBorder("brdrt", ruleOf(f, RuleAbove)) + rtfBorder("brdrb", ruleOf(f, RuleBelow));
    Q_UNUSED(textWidth);
    out += ' ' + rtfRuns(b, fonts, tabbed) + "\\par\n";
    return out;
}

QByteArray rtfTable(QTextTable *t, RtfFonts &fonts)
{
    const QTextTableFormat tf = t->format();
    QVector<int> edges; // right edge of each column, in twips
    int x = 0;
    for (const QTextLength &w : tf.columnWidthConstraints()) {
        // \cellx wants the right edge of a cell and not its width, so the widths are summed:
        // columns of 100 and 60 units give edges at 1500 and 2400.
        x += twips(w.rawValue());
        edges.append(x);
    }
    QByteArray out;
    if (tf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        out += "\\page\n";
    // The space above the table is carried by an empty paragraph of its own, set in 1 point type
    // so that it adds little height beyond the margin.
    if (tf.topMargin() > 0)
        out += "\\pard\\plain\\sb" + QByteArray::number(twips(tf.topMargin())) + "\\fs2\\par\n";
    for (int r = 0; r < t->rows(); ++r) {
        out += "\\trowd\\trgaph15\\trleft0";
        // A row must define all its cells before the content of the first one, so definitions go
        // straight to out while the contents wait here until the row is complete.
        QByteArray cells;
        for (int c = 0; c < t->columns();) {
            const QTextTableCell cell = t->cellAt(r, c);
            // Columns merged sideways become a single wide cell ending at the edge of the last
            // one. A cell at column 1 spanning 2 has last 2, takes the edge of column 2, and the
            // loop goes on at column 3.
            const int last = cell.column() + cell.columnSpan() - 1;
            const QTextTableCellFormat cf = cell.format().toTableCellFormat();
            QByteArray def;
            // Cells merged downwards are still defined in each row they cover: the first row opens
            // the merge and the later rows continue it.
            if (cell.rowSpan() > 1)
                def += cell.row() == r ? "\\clvmgf" : "\\clvmrg";
            // A merged cell has its bottom border only in its last row and its top border only in
            // its first, otherwise lines would cut through it.
            const bool lastRowOfCell = cell.row() + cell.rowSpan() - 1 == r;
            if (cf.topBorder() > 0 && cell.row() == r)
                def += rtfBorder("clbrdrt", cf.topBorderStyle() == QTextFrameFormat::BorderStyle_Dotted ? Rule::Dotted
                                                                                                        : Rule::Solid);
            if (cf.bottomBorder() > 0 && lastRowOfCell)
                def +=
                    rtfBorder("clbrdrb", cf.bottomBorderStyle() == QTextFrameFormat::BorderStyle_Dotted ? Rule::Dotted
                                                                                                        : Rule::Solid);
            if (cf.verticalAlignment() == QTextCharFormat::AlignBottom)
                def += "\\clvertalb";
            // Room before the text beyond the row's own gap on each side. The left padding is
            // written \clpadt: the word processors read the two swapped, as the first one wrote them.
            if (cf.leftPadding() > 1)
                def += "\\clpadt" + QByteArray::number(twips(cf.leftPadding())) + "\\clpadft3";
            // value gives 0 for an index beyond the list, so the table format needs a width
            // constraint for each column.
            out += def + "\\cellx" + QByteArray::number(edges.value(last));
            cells += "\\pard\\plain\\intbl";
            // Rows that continue a merged cell repeat no text but still write an empty \cell,
            // because the number of \cell marks must match the number of \cellx definitions.
            if (cell.row() == r) {
                bool first = true;
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    const QTextBlock b = it.currentBlock();
                    if (!b.isValid())
                        continue;
                    // The cell is one RTF paragraph: the first block sets its alignment and later
                    // blocks follow after line breaks.
                    if (first)
                        cells += rtfAlign(b.blockFormat().alignment()) + ' ';
                    else
                        cells += "\\line ";
                    first = false;
                    cells += rtfRuns(b, fonts);
                }
            }
            cells += "\\cell\n";
            c = qMax(c + 1, last + 1);
        }
        out += '\n' + cells + "\\row\n";
    }
    // Resets the paragraph settings, \intbl among them, so that the text after the table is not
    // taken into it.
    out += "\\pard\\plain\n";
    return out;
}

} // namespace

QByteArray toHtml(const Report &report)
{
    const QTextDocument *doc = report.document();
    // The document's page size is the text area without the margins, which are added separately as
    // padding in the style sheet.
    const double width = doc->pageSize().width();
    QString body;
    walk(
        doc, [&](const QTextBlock &b) { body += htmlBlock(b, width); }, [&](QTextTable *t) { body += htmlTable(t); });
    const QMarginsF m = report.pageSetup().marginsMm;
    // arg applies only to the last literal, after the title has been joined on separately, and the
    // body is appended later, so percent signs in either are not replaced. The pre-wrap setting
    // keeps the runs of spaces that pad the text, which HTML would otherwise collapse to one.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>")
                   + htmlEscaped(report.title())
                   + QStringLiteral("</title>\n<style>\n"
                                    "body { margin: 0; background: #fff; color: #000; }\n"
                                    ".page { width: %1cm; padding: %2mm %3mm %4mm %5mm; }\n"
                                    "p { margin: 0; padding: 0; white-space: pre-wrap; box-sizing: border-box; }\n"
                                    "table { border-collapse: collapse; table-layout: fixed; }\n"
                                    "td { padding: 1px; vertical-align: top; white-space: pre-wrap; }\n"
                                    "</style>\n</head>\n<body>\n<div class=\"page\">\n")
                         .arg(num(toCm(width)), num(m.top()), num(m.right()), num(m.bottom()), num(m.left()));
    html += body;
    html += QStringLiteral("</div>\n</body>\n</html>\n");
    return html.toUtf8();
}

QByteArray toRtf(const Report &report)
{
    report.pageCount(); // the places of padded text come from the layout
    const QTextDocument *doc = report.document();
    const double width = doc->pageSize().width();
    RtfFonts fonts;
    // Registered before any run is written so that the default family gets number 0, the font
    // \deff0 refers to.
    fonts.index(report.defaultFont().family);
    QByteArray body;
    walk(
        doc, [&](const QTextBlock &b) { body += rtfBlock(b, width, fonts); },
        [&](QTextTable *t) { body += rtfTable(t, fonts); });

    const PageSetup &s = report.pageSetup();
    // Taken from the page layout so that width and height already follow the orientation.
    const QSizeF paper = s.layout().fullRect(QPageLayout::Millimeter).size();
    auto tw = [](double v) { return QByteArray::number(qRound(v)); };
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n{\\fonttbl";
    for (int i = 0; i < fonts.names.size(); ++i) {
        const QString &name = fonts.names.at(i);
        const char *kind = name.contains(QLatin1String("Courier")) ? "\\fmodern"
                           : name.contains(QLatin1String("Times")) ? "\\froman"
                                                                   : "\\fswiss";
        // The name goes through rtfText because it may hold letters outside ASCII or characters
        // with a meaning in RTF.
        out += "{\\f" + QByteArray::number(i) + kind + "\\fcharset204 " + rtfText(name) + ";}";
    }
    out += "}\n";
    // Millimetres become twips by way of inches: a width of 210 mm gives 11905.5, written as
    // 11906.
    out += "\\paperw" + tw(paper.width() / 25.4 * 1440) + "\\paperh" + tw(paper.height() / 25.4 * 1440);
    out += "\\margl" + tw(s.marginsMm.left() / 25.4 * 1440) + "\\margr" + tw(s.marginsMm.right() / 25.4 * 1440);
    out += "\\margt" + tw(s.marginsMm.top() / 25.4 * 1440) + "\\margb" + tw(s.marginsMm.bottom() / 25.4 * 1440);
    if (s.orientation == QPageLayout::Landscape)
        out += "\\landscape";
    out += "\n\\sectd";
    // Orientation is stated for the section as well as for the document, and after \sectd, which
    // resets the section's settings.
    if (s.orientation == QPageLayout::Landscape)
        out += "\\lndscpsxn";
    if (s.frame)
        out += "\\pgbrdrt\\brdrs\\brdrw10\\pgbrdrb\\brdrs\\brdrw10\\pgbrdrl\\brdrs\\brdrw10\\pgbrdrr\\brdrs\\brdrw10";
    out += '\n' + body + "}\n";
    return out;
}

// Must run before anything is painted on the writer, since the resolution fixes the device units
// in which the report is then drawn.
void setUpPdf(QPdfWriter &writer, const QString &title)
{
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("VELT"));
}

// Returns false when the file cannot be opened or completed, with the reason in error if the
// caller passed one; on success error is left untouched.
bool exportTo(const Report &report, Format format, const QString &path, QString *error)
{
    // QSaveFile writes to a temporary file and puts it in place of the target only on commit, so a
    // failed export leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    switch (format) {
    case Format::Pdf: {
        // The braces of this case end the writer's life before commit, so it no longer holds the
        // device when the file is closed and renamed.
        QPdfWriter writer(&file);
        setUpPdf(writer, report.title());
        report.print(&writer);
        break;
    }
    case Format::Html: file.write(toHtml(report)); break;
    case Format::Rtf: file.write(toRtf(report)); break;
    }
    // The results of the writes above need no check of their own: QSaveFile remembers a failed
    // write, and commit then returns false and discards the temporary file.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace report
