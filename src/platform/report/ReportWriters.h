#pragma once

#include <QByteArray>
#include <QString>

class QPdfWriter;

namespace report {

class Report;

enum class Format { Pdf, Html, Rtf };

// HTML in UTF-8: the text area's width fixed as on the page, paragraphs and tables with their
// fonts, rules and page breaks; every text escaped and its spaces kept.
QByteArray toHtml(const Report &report);
// RTF: code page 1251 with \u escapes for the characters it lacks, paper and margins, tables with
// widths and borders, solid and dotted rules, fonts, bold, italic, underline and page breaks.
QByteArray toRtf(const Report &report);

// Writes the report as a PDF 1.6 (no outline, no restrictions), HTML or RTF file. The file is
// replaced only once it is whole; on failure nothing is written and error says why.
bool exportTo(const Report &report, Format format, const QString &path, QString *error = nullptr);
// The PDF settings of the export: version 1.6 at 600 dpi, with the title and the creator.
void setUpPdf(QPdfWriter &writer, const QString &title);

} // namespace report
