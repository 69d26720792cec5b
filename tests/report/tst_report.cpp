// The report layer: what its exports hold when read back by ordinary tools, the page and its
// margins, page breaks, the preview's find and buttons, and exports over existing or
// unwritable files.
#include "ReadBack.h"

#include "DialogDriver.h"
#include "ReadOnlyFolder.h"

#include "report/Report.h"
#include "report/ReportPreview.h"
#include "report/ReportWriters.h"

#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

using namespace report;
using testsupport::DialogDriver;

namespace {

// A name that looks like markup and holds a run of five spaces: both must come out as typed.
const QString TrickyName = QStringLiteral("Программа <b>жирная</b>     пять «ёлка» №1");

Font arial(double pt = 10, bool bold = false, bool italic = false)
{
    Font f;
    f.pt = pt;
    f.bold = bold;
    f.italic = italic;
    return f;
}

std::unique_ptr<Report> smallReport()
{
    auto r = std::make_unique<Report>();
    Block centred;
    centred.align = Qt::AlignHCenter;
    Font times = arial(14, true);
    times.family = QStringLiteral("Times New Roman");
    r->paragraph(QStringLiteral("Заголовок отчёта"), times, centred);
    r->table({3.0, 16.0},
             {Row{Cell(QStringLiteral("Имя:"), arial(10, true)), Cell(TrickyName, arial())},
              Row{Cell(QStringLiteral("Код: 7;    Уровень: 2"), arial()).span(2).rules(Rule::None, Rule::Dotted)}});
    Block ruled;
    ruled.below = Rule::Solid;
    r->paragraph(Runs{{QStringLiteral("Обычный ")}, {QStringLiteral("жирный"), true}, {QStringLiteral(" конец")}},
                 arial(), ruled);
    return r;
}

// 300 question pairs, each line numbered so that a lost or doubled line shows.
std::unique_ptr<Report> longReport()
{
    auto r = std::make_unique<Report>();
    Block codes;
    codes.tabsCm = {2.1, 4.2};
    codes.spaceBeforeCm = 0.3;
    Block text;
    text.below = Rule::Solid;
    for (int i = 1; i <= 300; ++i) {
        r->paragraph(QStringLiteral("Разд: %1\tГлава: 1\tКод: %1").arg(i), arial(10, false, true), codes);
        r->paragraph(QStringLiteral("Текст задания номер %1").arg(i), arial(), text);
    }
    return r;
}

// Sections of a ruled heading, a tabbed line with a hanging label and a table; `look` is
// called before each section (with its number) and once more at the end (with `sections`).
std::unique_ptr<Report> sectionedReport(int sections, const std::function<void(Report &, int)> &look)
{
    auto r = std::make_unique<Report>();
    Block heading;
    heading.align = Qt::AlignHCenter;
    heading.above = Rule::Solid;
    heading.spaceBeforeCm = 0.2;
    Block hanging;
    hanging.indentCm = 2;
    hanging.hangCm = 2;
    hanging.tabsCm = {2};
    Block narrow;
    narrow.indentCm = 1.25;
    narrow.widthCm = 6;
    narrow.below = Rule::Dotted;
    for (int i = 0; i < sections; ++i) {
        look(*r, i);
        r->paragraph(Runs{{QStringLiteral("Раздел %1").arg(i), true}}, arial(12), heading);
        r->paragraph(Runs{{QStringLiteral("Вопрос:"), true},
                          {QStringLiteral("\t")},
                          {QStringLiteral("текст, который не помещается в одну строку и переносится под своё начало; ")
                               .repeated(2)}},
                     arial(), hanging);
        r->paragraph(QStringLiteral("узкий абзац с правилом снизу, номер %1").arg(i), arial(9, false, true), narrow);
        r->table({1.25, 7.75, 1, 7.75},
                 {Row{Cell(), Cell(QStringLiteral("1. слева %1").arg(i), arial()), Cell(),
                      Cell(QStringLiteral("2. справа\nв две строки"), arial(), Qt::AlignLeft | Qt::AlignBottom)}});
    }
    look(*r, sections);
    return r;
}

QList<QImage> pageImages(const Report &r)
{
    QList<QImage> pages;
    for (int page = 0; page < r.pageCount(); ++page) {
        QImage image(r.pageSizeUnits().toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        r.paintPage(&p, page, 96);
        p.end();
        pages.append(image);
    }
    return pages;
}

QString extOf(Format f)
{
    return f == Format::Pdf    ? QStringLiteral("pdf")
           : f == Format::Html ? QStringLiteral("html")
                               : QStringLiteral("rtf");
}

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(report::Format)
Q_DECLARE_METATYPE(report::Font)

class TestReport : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_unrtf; // unrtf's settings with Unicode printed as numeric references
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The preview of a report, shown without its modal loop; active when its keys are pressed.
    std::unique_ptr<ReportPreview> preview(Report *r, bool active = false)
    {
        auto p = std::make_unique<ReportPreview>(r);
        p->show();
        if (active) {
            p->activateWindow();
            if (!QTest::qWaitForWindowActive(p.get()))
                return nullptr;
        }
        return p;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (!readback::haveTools())
            QSKIP("pdftotext, pdfinfo or unrtf missing (poppler-utils, unrtf)");
        m_unrtf = path(QStringLiteral("unrtf"));
        QVERIFY(readback::makeUnrtfConfig(m_unrtf));
    }

    void exportsReadBack_data();
    void exportsReadBack();
    void pdfPageAndMargins();
    void rtfPaperAndRules();
    void longReportLosesNoLine();
    void splitBlockReadOnce_data();
    void splitBlockReadOnce();
    void labelsHangInRtf();
    void labelsBesideValuesInHtml();
    void frameOnEveryPage_data();
    void frameOnEveryPage();
    void findMovesToThePage();
    void runsKeepTheirEmphasis_data();
    void runsKeepTheirEmphasis();
    void piecesMakeOneReport_data();
    void piecesMakeOneReport();
    void previewButtons();
    void findMarksTheMatch();
    void previewKeys_data();
    void previewKeys();
    void zoomQuietAndControlKeys();
    void firstPageBeforeTheRest();
    void paddedLinesAsTabStops();
    void exportAsksBeforeReplacing_data();
    void exportAsksBeforeReplacing();
    void unwritableFolderWritesNothing();
    void printWithoutPrinterGoesToPdf();
};

void TestReport::exportsReadBack_data()
{
    QTest::addColumn<Format>("format");
    QTest::newRow("pdf") << Format::Pdf;
    QTest::newRow("html") << Format::Html;
    QTest::newRow("rtf") << Format::Rtf;
}

// Each export holds the lines in order, Cyrillic intact, markup-like text and spaces as typed.
// Each export holds the lines in order with Cyrillic intact, and the name that looks like markup
// as typed. Readers place words by their own rules (pdftotext from glyph positions, unrtf joins
// runs of spaces), so lines are compared word by word and the run of five spaces is looked for
// where the format keeps it: in the HTML text, as a wide gap in the PDF's layout, in the RTF
// file itself.
void TestReport::exportsReadBack()
{
    QFETCH(Format, format);
    auto r = smallReport();
    const QString file = path(QStringLiteral("small.") + extOf(format));
    QString error;
    QVERIFY2(exportTo(*r, format, file, &error), qPrintable(error));
    QString text;
    switch (format) {
    case Format::Pdf: text = readback::pdfText(file, true); break;
    case Format::Html: text = readback::htmlText(file); break;
    case Format::Rtf: text = readback::rtfText(file, m_unrtf); break;
    }
    QStringList lines;
    for (const QString &l : readback::lines(text))
        lines << readback::words(l);
    const QStringList expected{QStringLiteral("Заголовок отчёта"),
                               readback::words(QStringLiteral("Имя: ") + TrickyName),
                               QStringLiteral("Код: 7; Уровень: 2"), QStringLiteral("Обычный жирный конец")};
    QCOMPARE(lines, expected);
    switch (format) {
    case Format::Pdf:
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("</b> {3,7}пять"))), qPrintable(text));
        break;
    case Format::Html:
        QVERIFY(text.contains(TrickyName));
        QVERIFY(text.contains(QStringLiteral("Код: 7;    Уровень: 2")));
        QVERIFY(contents(file).contains("<meta charset=\"utf-8\">"));
        break;
    case Format::Rtf: QVERIFY(contents(file).contains("<b>") && contents(file).contains("</b>     ")); break;
    }
}

void TestReport::pdfPageAndMargins()
{
    auto r = smallReport();
    const QString file = path(QStringLiteral("page.pdf"));
    QVERIFY(exportTo(*r, Format::Pdf, file));
    const QString info = readback::pdfInfo(file);
    QVERIFY2(info.contains(
                 QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))),
             qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("PDF version:\\s+1\\.6"))), qPrintable(info));
    // The families the reports name come out as their metric-compatible Liberation fonts.
    const QString fonts = readback::run(QStringLiteral("pdffonts"), {file});
    QVERIFY2(fonts.contains(QStringLiteral("LiberationSerif-Bold")) && fonts.contains(QStringLiteral("LiberationSans")),
             qPrintable(fonts));

    // Words start no nearer than 10 mm to the left and top edges, and the left column at 10 mm.
    const QString boxes =
        readback::run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    QRegularExpression word(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\""));
    double left = 1e9, top = 1e9, right = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        left = qMin(left, m.captured(1).toDouble());
        top = qMin(top, m.captured(2).toDouble());
        right = qMax(right, m.captured(3).toDouble());
    }
    const double mm10 = 72.0 / 2.54;
    QVERIFY2(left >= mm10 - 0.5 && left < mm10 + 2, qPrintable(QString::number(left)));
    QVERIFY2(top >= mm10 - 0.5 && top < mm10 + 6, qPrintable(QString::number(top)));
    QVERIFY2(right <= 595.28 - mm10 + 0.5, qPrintable(QString::number(right)));
}

// The RTF carries A4 with 10 mm margins in twips, the code page and both kinds of rule.
void TestReport::rtfPaperAndRules()
{
    const QByteArray rtf = toRtf(*smallReport());
    for (const char *part :
         {"\\ansicpg1251", "\\paperw11906", "\\paperh16838", "\\margl567", "\\margr567", "\\margt567", "\\margb567",
          "\\clbrdrb\\brdrdot", "\\brdrb\\brdrs", "\\cellx1701", "\\cellx10772", "\\b "})
        QVERIFY2(rtf.contains(part), part);
    QVERIFY(!rtf.contains("<b>жирная") && rtf.contains("<b>")); // Cyrillic goes as \'hh, markup as text
}

void TestReport::longReportLosesNoLine()
{
    auto r = longReport();
    const QString file = path(QStringLiteral("long.pdf"));
    QVERIFY(exportTo(*r, Format::Pdf, file));
    const QString text = readback::pdfText(file);
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QVERIFY2(pages.size() >= 4, qPrintable(QString::number(pages.size())));
    QCOMPARE(pages.size(), r->pageCount());
    QStringList numbers;
    for (const QString &line : readback::lines(text))
        if (line.startsWith(QStringLiteral("Текст задания номер ")))
            numbers << line.mid(20);
    QStringList expected;
    for (int i = 1; i <= 300; ++i)
        expected << QString::number(i);
    QCOMPARE(numbers, expected);
}

void TestReport::splitBlockReadOnce_data()
{
    QTest::addColumn<bool>("inTable");
    QTest::newRow("paragraph") << false;
    QTest::newRow("table cell") << true;
}

// A block of many lines that the page break splits: the PDF's text holds each line once, on the
// page it stands on.
void TestReport::splitBlockReadOnce()
{
    QFETCH(bool, inTable);
    Report r;
    for (int i = 1; i <= 40; ++i)
        r.paragraph(QStringLiteral("Вступление %1").arg(i), arial());
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << QStringLiteral("Строка блока %1").arg(i);
    if (inTable)
        r.table({3.0, 16.0},
                {Row{Cell(QStringLiteral("Метка:"), arial(10, true)), Cell(lines.join(QLatin1Char('\n')), arial())}});
    else
        r.paragraph(lines.join(QLatin1Char('\n')), arial());
    QVERIFY(r.pageCount() >= 2);
    const QString file = path(QStringLiteral("split.pdf"));
    QVERIFY(exportTo(r, Format::Pdf, file));
    QStringList read;
    for (const QString &line : readback::lines(readback::pdfText(file)))
        if (line.contains(QStringLiteral("Строка блока ")))
            read << line.mid(line.indexOf(QStringLiteral("Строка блока ")));
    QCOMPARE(read, lines);
}

// Label and value paragraphs in RTF as a reader lays them out: a left indent with a negative
// first-line indent as deep as the label, the tab stop at the indent, no break inside a label.
void TestReport::labelsHangInRtf()
{
    Report r;
    Block b;
    b.indentCm = 1.8;
    b.hangCm = 1.8;
    b.tabsCm = {1.8};
    r.paragraph(Runs{Run{QStringLiteral("Все ответы:\t"), true}, Run{QStringLiteral("первый\nвторой")}}, arial(), b);
    const QString file = path(QStringLiteral("hang.rtf"));
    QVERIFY(exportTo(r, Format::Rtf, file));
    const QByteArray rtf = contents(file);
    const int twips = qRound(1.8 / 2.54 * 1440);
    QVERIFY2(rtf.contains("\\li" + QByteArray::number(twips) + "\\ri0\\fi-" + QByteArray::number(twips)),
             rtf.constData());
    QVERIFY(rtf.contains("\\tx" + QByteArray::number(twips)));
    // The label's space does not break.
    QVERIFY(rtf.contains("\\'c2\\'f1\\'e5\\~\\'ee"));
    QVERIFY(readback::rtfText(file, m_unrtf).contains(QStringLiteral("ответы:")));
}

// In HTML the label stands in a box as wide as its hang and its value follows as the text of the
// same paragraph: a long value wraps under itself, not below the label, and the label is beside
// the value's first line.
void TestReport::labelsBesideValuesInHtml()
{
    Report r;
    Block b;
    b.indentCm = 1.8;
    b.hangCm = 1.8;
    b.tabsCm = {1.8};
    const QString longName = QStringLiteral("Очень длинное название темы ").repeated(8);
    r.paragraph(Runs{Run{QStringLiteral("Тема:\t"), true}, Run{longName}}, arial(), b);
    const QString file = path(QStringLiteral("hang.html"));
    QVERIFY(exportTo(r, Format::Html, file));
    const QString html = QString::fromUtf8(contents(file));
    const QRegularExpression p(
        QStringLiteral("<p style=\"[^\"]*margin:0\\.00cm 0 0 1\\.80cm;text-indent:-1\\.80cm;[^\"]*\">"
                       "<span style=\"display:inline-block;text-indent:0;white-space:pre;min-width:1\\.80cm\">"
                       "<span style=\"[^\"]*font-weight:bold;[^\"]*\">Тема:</span> </span>"
                       "<span style=\"[^\"]*\">Очень длинное"));
    QVERIFY2(p.match(html).hasMatch(), qPrintable(html));
    // Only the label is a box.
    QCOMPARE(html.count(QStringLiteral("display:inline-block")), 1);
}

void TestReport::frameOnEveryPage_data()
{
    QTest::addColumn<bool>("frame");
    QTest::newRow("framed") << true;
    QTest::newRow("plain") << false;
}

// The frame runs along the printable area of the first and the last page alike.
void TestReport::frameOnEveryPage()
{
    QFETCH(bool, frame);
    auto r = longReport();
    PageSetup setup = r->pageSetup();
    setup.frame = frame;
    r->setPageSetup(setup);
    const QSize size = r->pageSizeUnits().toSize();
    for (int page : {0, r->pageCount() - 1}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        r->paintPage(&p, page, 96);
        p.end();
        // Share of dark pixels along each edge: all of them with the frame, few without.
        auto dark = [&image](QPoint from, QPoint step, int n) {
            int count = 0;
            for (int i = 0; i < n; ++i)
                count += qGray(image.pixel(from + step * i)) < 128;
            return double(count) / n;
        };
        const int w = size.width(), h = size.height();
        for (double share : {dark({0, 0}, {1, 0}, w), dark({0, h - 1}, {1, 0}, w), dark({0, 0}, {0, 1}, h),
                             dark({w - 1, 0}, {0, 1}, h)})
            QVERIFY2(frame ? share == 1.0 : share < 0.5, qPrintable(QString::number(share)));
    }
}

// Find shows the page the PDF has the text on.
void TestReport::findMovesToThePage()
{
    auto r = longReport();
    const QString file = path(QStringLiteral("find.pdf"));
    QVERIFY(exportTo(*r, Format::Pdf, file));
    const QStringList pages = readback::pdfText(file).split(QLatin1Char('\f'));
    QVERIFY(pages.size() > 3);
    QString target;
    for (const QString &line : readback::lines(pages.at(2)))
        if (line.startsWith(QStringLiteral("Текст задания номер "))) {
            target = line;
            break;
        }
    QVERIFY(!target.isEmpty());

    auto p = preview(r.get());
    QCOMPARE(p->currentPage(), 0);
    p->edFind->setText(target);
    QTest::mouseClick(p->bFind, Qt::LeftButton);
    QCOMPARE(p->currentPage(), 2);
    QCOMPARE(p->edPage->value(), 3);

    DialogDriver driver;
    p->edFind->setText(QStringLiteral("нет такого текста"));
    QTest::mouseClick(p->bFind, Qt::LeftButton);
    QCOMPARE(driver.count(), 1);
    QCOMPARE(p->currentPage(), 2);
}

void TestReport::runsKeepTheirEmphasis_data()
{
    QTest::addColumn<Font>("font");
    Font px = arial();
    px.px = 20;
    Font courier = arial(12);
    courier.family = QStringLiteral("Courier New");
    QTest::newRow("plain") << arial();
    QTest::newRow("bold font") << arial(10, true);
    QTest::newRow("italic font") << arial(10, false, true);
    QTest::newRow("underlined font") << arial().withUnderline();
    QTest::newRow("pixel size") << px;
    QTest::newRow("other family and size") << courier;
}

// Every run, in paragraphs and in cells, carries its own emphasis over its font, also where the
// same font and emphasis come back after others.
void TestReport::runsKeepTheirEmphasis()
{
    QFETCH(Font, font);
    const Runs runs{{QStringLiteral("простой ")},
                    {QStringLiteral("жирный "), true},
                    {QStringLiteral("курсив "), false, true},
                    {QStringLiteral("подчёркнутый "), false, false, true},
                    {QStringLiteral("всё "), true, true, true},
                    {QStringLiteral("снова")}};
    Report r;
    r.paragraph(runs, arial(14, true)); // another font first
    r.paragraph(runs, font);
    r.table({19}, {Row{Cell(runs, font)}});
    r.paragraph(runs, font);
    const QTextDocument *doc = r.document();
    for (const Run &run : runs) {
        // Past the first paragraph: three times, each in the font under test.
        QTextCursor at = doc->find(run.text, 0);
        for (int n = 0; n < 3; ++n) {
            at = doc->find(run.text, at);
            QVERIFY2(!at.isNull(), qPrintable(run.text));
            const QTextCharFormat want = charFormat(font, run);
            const QTextCharFormat got = at.charFormat();
            QCOMPARE(got.fontFamilies(), want.fontFamilies());
            QCOMPARE(got.fontPointSize(), want.fontPointSize());
            QCOMPARE(got.intProperty(QTextFormat::FontPixelSize), want.intProperty(QTextFormat::FontPixelSize));
            QCOMPARE(got.fontWeight(), want.fontWeight());
            QCOMPARE(got.fontItalic(), want.fontItalic());
            QCOMPARE(got.fontUnderline(), want.fontUnderline());
        }
    }
}

void TestReport::piecesMakeOneReport_data()
{
    QTest::addColumn<int>("sections");
    QTest::addColumn<int>("askedAt"); // the section before which the pages are counted; -1: never
    QTest::newRow("fewer tables than a piece") << 3 << -1;
    QTest::newRow("several pieces") << 20 << -1;
    QTest::newRow("pages counted after the first section") << 20 << 1;
    QTest::newRow("pages counted after the first piece") << 20 << 9;
    QTest::newRow("pages counted while blank") << 20 << 0;
}

// However the content reached the document (in one piece, several, or after the document was
// laid out), the pages, their rules and the text are those of the same report whose document
// was asked for before anything was added, so that every piece was copied into it.
void TestReport::piecesMakeOneReport()
{
    QFETCH(int, sections);
    QFETCH(int, askedAt);
    QTextDocument *handedOut = nullptr;
    auto reference = sectionedReport(sections, [askedAt, &handedOut](Report &r, int i) {
        if (i == 0)
            handedOut = r.document();
        if (i == askedAt)
            r.pageCount();
    });
    auto built = sectionedReport(sections, [askedAt](Report &r, int i) {
        if (i == askedAt)
            r.pageCount();
    });
    QCOMPARE(reference->document(), handedOut); // a document handed out stays the report's
    for (const Report *r : {built.get(), reference.get()}) {
        QVERIFY(r->document()->useDesignMetrics());
        QCOMPARE(r->document()->documentMargin(), 0.0);
        QVERIFY(!r->document()->isUndoRedoEnabled());
    }
    // Pieces join at empty spacer blocks, which show nothing: the lines with text are compared.
    auto shown = [](const Report &r) {
        return r.document()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    QCOMPARE(shown(*built), shown(*reference));
    QVERIFY(reference->pageCount() > (sections > 10 ? 1 : 0));
    QCOMPARE(built->pageCount(), reference->pageCount());
    const QList<QImage> want = pageImages(*reference);
    const QList<QImage> got = pageImages(*built);
    for (int page = 0; page < want.size(); ++page)
        QVERIFY2(got.at(page) == want.at(page), qPrintable(QStringLiteral("page %1").arg(page + 1)));
}

void TestReport::previewButtons()
{
    auto r = longReport();
    auto p = preview(r.get());
    for (const char *name : {"bPrint", "bExportPdf", "bExportHtml", "bExportRtf", "bPageSetup", "bZoomIn", "bZoomOut",
                             "bFirst", "bPrior", "bNext", "bLast", "bFind", "bClose"})
        QVERIFY2(p->findChild<QToolButton *>(QLatin1String(name)), name);
    // The engine's own file format and designer do not exist here.
    for (const char *name : {"bLoad", "bSave", "bEdit", "bTools", "bOutline", "bDesign"})
        QVERIFY2(!p->findChild<QWidget *>(QLatin1String(name)), name);

    QVERIFY(!p->bFirst->isEnabled() && !p->bPrior->isEnabled() && p->bNext->isEnabled());
    QTest::mouseClick(p->bNext, Qt::LeftButton);
    QCOMPARE(p->currentPage(), 1);
    QTest::mouseClick(p->bLast, Qt::LeftButton);
    QCOMPARE(p->currentPage(), r->pageCount() - 1);
    QVERIFY(!p->bNext->isEnabled());
    const double zoom = p->zoom();
    QTest::mouseClick(p->bZoomIn, Qt::LeftButton);
    QVERIFY(p->zoom() > zoom);
    QCOMPARE(ReportPreview::defaultFileName(Format::Rtf), QStringLiteral("try.rtf"));
}

// Find marks what it found on the page it shows, and the next find goes on after that match.
void TestReport::findMarksTheMatch()
{
    auto r = longReport();
    auto p = preview(r.get());
    const QColor marked(255, 210, 0);
    auto markedPixels = [&p, marked] {
        const QImage shot = p->findChild<QWidget *>(QStringLiteral("pageView"))->grab().toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                n += QColor(shot.pixel(x, y)) == marked;
        return n;
    };
    QCOMPARE(markedPixels(), 0);
    // "номер 20" is also the start of "номер 200".
    p->edFind->setText(QStringLiteral("Текст задания номер 20"));
    QTest::keyClick(p->edFind, Qt::Key_Return);
    const QTextCursor first = p->foundText();
    QCOMPARE(first.selectedText(), QStringLiteral("Текст задания номер 20"));
    QCOMPARE(p->currentPage(), r->pageOf(first));
    QVERIFY(markedPixels() > 100);
    QTest::keyClick(p->edFind, Qt::Key_Return);
    const QTextCursor second = p->foundText();
    QVERIFY(second.selectionStart() > first.selectionStart());
    QVERIFY(
        r->document()->findBlock(second.selectionStart()).text().startsWith(QStringLiteral("Текст задания номер 200")));
    QCOMPARE(p->currentPage(), r->pageOf(second));
    QVERIFY(p->currentPage() > 0);
    QVERIFY(markedPixels() > 100);
}

void TestReport::previewKeys_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<int>("startPage");
    QTest::addColumn<int>("page"); // -1: the last
    QTest::addColumn<int>("zoom"); // the change of the zoom: -1, 0, 1
    QTest::newRow("PgDn") << QKeyCombination(Qt::Key_PageDown) << 0 << 1 << 0;
    QTest::newRow("PgUp") << QKeyCombination(Qt::Key_PageUp) << 2 << 1 << 0;
    QTest::newRow("End") << QKeyCombination(Qt::Key_End) << 0 << -1 << 0;
    QTest::newRow("Home") << QKeyCombination(Qt::Key_Home) << 3 << 0 << 0;
    QTest::newRow("+") << QKeyCombination(Qt::Key_Plus) << 1 << 1 << 1;
    QTest::newRow("+ on the keypad") << QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus) << 1 << 1 << 1;
    QTest::newRow("-") << QKeyCombination(Qt::Key_Minus) << 1 << 1 << -1;
    QTest::newRow("Ctrl+-") << QKeyCombination(Qt::ControlModifier, Qt::Key_Minus) << 1 << 1 << -1;
}

// The usual keys of a preview, on the page view; in the find field the same keys edit its text.
void TestReport::previewKeys()
{
    QFETCH(QKeyCombination, key);
    QFETCH(int, startPage);
    QFETCH(int, page);
    QFETCH(int, zoom);
    auto r = longReport();
    auto p = preview(r.get(), true);
    QVERIFY(p);
    QWidget *view = p->findChild<QWidget *>(QStringLiteral("sbPages"));
    view->setFocus();
    p->setCurrentPage(startPage);
    const double before = p->zoom();
    QTest::keyClick(view, key.key(), key.keyboardModifiers());
    QCOMPARE(p->currentPage(), page < 0 ? r->pageCount() - 1 : page);
    QCOMPARE(p->zoom() > before ? 1 : p->zoom() < before ? -1 : 0, zoom);

    // Typed into the find field, a key without Ctrl is text or moves in it.
    if (key.keyboardModifiers() & Qt::ControlModifier)
        return;
    p->setCurrentPage(startPage);
    p->edFind->setText(QStringLiteral("ab"));
    p->edFind->setFocus();
    const double typedZoom = p->zoom();
    QTest::keyClick(p->edFind, key.key(), key.keyboardModifiers());
    QCOMPARE(p->zoom(), typedZoom);
    if (key.key() == Qt::Key_Home || key.key() == Qt::Key_End)
        QCOMPARE(p->currentPage(), startPage);
}

// Zooming over its whole range writes nothing to the terminal; Ctrl+F puts the cursor into the
// find field and Ctrl+P opens the print dialog.
void TestReport::zoomQuietAndControlKeys()
{
    // Fonts set in pixels, down to the one-pixel font of a hairline paragraph.
    auto r = smallReport();
    Font px = arial();
    px.px = 13;
    r->paragraph(QStringLiteral("Тринадцать пикселей"), px);
    px.px = 1;
    Block line;
    line.below = Rule::Solid;
    r->paragraph(QString(), px, line);
    auto p = preview(r.get(), true);
    QVERIFY(p);
    QWidget *view = p->findChild<QWidget *>(QStringLiteral("pageView"));
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            // The offscreen platform's own note about window sizes is no message of ours.
            if (!m.contains(QLatin1String("propagateSizeHints")))
                messages.append(m);
        });
    // From the smallest zoom to the largest, every page painted on the way.
    while (p->bZoomOut->isEnabled()) {
        QTest::mouseClick(p->bZoomOut, Qt::LeftButton);
        view->grab();
    }
    while (p->bZoomIn->isEnabled()) {
        QTest::mouseClick(p->bZoomIn, Qt::LeftButton);
        view->grab();
    }
    QTest::mouseClick(p->bFitWidth, Qt::LeftButton);
    view->grab();
    QTest::mouseClick(p->bWholePage, Qt::LeftButton);
    view->grab();
    qInstallMessageHandler(previous);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));

    // Ctrl+F and Ctrl+P.
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(p->edFind->hasFocus());
    DialogDriver driver;
    QTest::keyClick(p->edFind, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(driver.count(), 1);
    QCOMPARE(driver.seen().at(0).objectName, QStringLiteral("dlgPrint"));
}

// A long report shows its first page before it is laid out to its end; the rest follows while
// the preview waits, and the page count then is the report's.
void TestReport::firstPageBeforeTheRest()
{
    auto r = std::make_unique<Report>();
    Block b;
    b.below = Rule::Dotted;
    for (int i = 1; i <= 3000; ++i) {
        r->paragraph(QStringLiteral("Строка %1 длинного отчёта").arg(i), arial(), b);
        if (i % 50 == 0)
            r->table({9.5, 9.5},
                     {Row{Cell(QStringLiteral("слева %1").arg(i), arial()), Cell(QStringLiteral("справа"), arial())}});
    }
    auto p = preview(r.get());
    QVERIFY(!p->allPagesKnown());
    QVERIFY(p->lbPages->text().endsWith(QStringLiteral("…")));
    QVERIFY(p->bNext->isEnabled() && p->bLast->isEnabled());
    const QImage first = p->findChild<QWidget *>(QStringLiteral("pageView"))->grab().toImage();
    QVERIFY(first.pixelColor(first.width() / 2, first.height() / 2).isValid());
    for (int i = 0; i < 10000 && !p->allPagesKnown(); ++i)
        QCoreApplication::processEvents();
    QVERIFY(p->allPagesKnown());
    const int pages = r->pageCount();
    QVERIFY(pages > 40);
    QCOMPARE(p->lbPages->text(), QStringLiteral("из %1").arg(pages));
    QCOMPARE(p->edPage->maximum(), pages);
    QTest::mouseClick(p->bLast, Qt::LeftButton);
    QCOMPARE(p->currentPage(), pages - 1);
    QVERIFY(!p->bNext->isEnabled());
}

// Text the report places with runs of spaces goes into RTF as tabs to stops where the PDF has
// the text after each run, so that a reader with slightly other font metrics keeps the line.
void TestReport::paddedLinesAsTabStops()
{
    Report r;
    const QString eight(8, QLatin1Char(' '));
    r.paragraph(QStringLiteral("Тема/ур: 1/2") + eight + QStringLiteral("Документ/ур:1/2") + eight
                    + QStringLiteral("№:5") + QString(16, QLatin1Char(' ')) + QStringLiteral("Код задания/ур:5/2"),
                arial(10, false, true));
    const QString rtfFile = path(QStringLiteral("padded.rtf"));
    const QString pdfFile = path(QStringLiteral("padded.pdf"));
    QVERIFY(exportTo(r, Format::Rtf, rtfFile));
    QVERIFY(exportTo(r, Format::Pdf, pdfFile));
    const QByteArray rtf = contents(rtfFile);
    const QList<QByteArray> pars = rtf.split('\n');
    const auto line = std::find_if(pars.begin(), pars.end(), [](const QByteArray &p) { return p.contains("\\'b9:5"); });
    QVERIFY(line != pars.end());
    QVERIFY2(!line->contains("  "), line->constData());
    QCOMPARE(line->count("\\tab "), 3);
    QList<double> stopsPt;
    const QRegularExpression tx(QStringLiteral("\\\\tx(\\d+)"));
    for (auto m = tx.globalMatch(QString::fromLatin1(*line)); m.hasNext();)
        stopsPt.append(m.next().captured(1).toDouble() / 20.0 + r.pageSetup().marginsMm.left() / 25.4 * 72.0);
    QCOMPARE(stopsPt.size(), 3);
    // Where the PDF has the words after the runs.
    const QString boxes =
        readback::run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfFile, QStringLiteral("-")});
    QList<double> wordsPt;
    for (const QString &word : {QStringLiteral("Документ/ур:1/2"), QStringLiteral("№:5"), QStringLiteral("Код")}) {
        const QRegularExpression box(QStringLiteral("xMin=\"([\\d.]+)\"[^>]*>") + QRegularExpression::escape(word)
                                     + QLatin1Char('<'));
        const auto m = box.match(boxes);
        QVERIFY2(m.hasMatch(), qPrintable(word));
        wordsPt.append(m.captured(1).toDouble());
    }
    for (int i = 0; i < 3; ++i)
        QVERIFY2(qAbs(stopsPt.at(i) - wordsPt.at(i)) < 1.0,
                 qPrintable(QStringLiteral("%1 %2").arg(stopsPt.at(i)).arg(wordsPt.at(i))));
    // The same text, read back as a reader shows it: nothing lost.
    const QString text = readback::rtfText(rtfFile, m_unrtf);
    QVERIFY2(text.contains(QStringLiteral("Код задания/ур:5/2")), qPrintable(text));
}

void TestReport::exportAsksBeforeReplacing_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("yes") << QMessageBox::Yes << true;
    QTest::newRow("no") << QMessageBox::No << false;
}

void TestReport::exportAsksBeforeReplacing()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, replaced);
    const QString file = path(QStringLiteral("existing.pdf"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("old");
    }
    auto r = smallReport();
    auto p = preview(r.get());
    DialogDriver driver;
    driver.handleNext([file](QWidget *w) {
        auto *d = qobject_cast<QFileDialog *>(w);
        QVERIFY(d);
        // The name as typed: selectFile races the dialog's own first selection.
        QLineEdit *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(file);
        // Declining the replace question leaves the file dialog open: then it is cancelled.
        QTimer::singleShot(0, d, [d] {
            static_cast<QDialog *>(d)->accept();
            if (d->isVisible())
                d->reject();
        });
    });
    driver.pressNext(answer);
    QTest::mouseClick(p->bExportPdf, Qt::LeftButton);
    QVERIFY(driver.count() >= 2);
    QCOMPARE(driver.seen().at(0).objectName, QStringLiteral("dlgExport"));
    QCOMPARE(driver.seen().at(1).className, QStringLiteral("QMessageBox"));
    QVERIFY(driver.seen().at(1).text.contains(QFileInfo(file).fileName()));
    QCOMPARE(contents(file).startsWith("%PDF-1.6"), replaced);
    if (!replaced)
        QCOMPARE(contents(file), QByteArray("old"));
}

void TestReport::unwritableFolderWritesNothing()
{
    const QString folder = path(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(folder));
    ReadOnlyFolder locked(folder);
    if (!locked.ok())
        QSKIP("this file system cannot make a folder unwritable");
    const QString file = folder + QStringLiteral("/out.rtf");
    auto r = smallReport();
    auto p = preview(r.get());
    DialogDriver driver;
    driver.handleNext([file](QWidget *w) {
        auto *d = qobject_cast<QFileDialog *>(w);
        QVERIFY(d);
        // The name as typed: selectFile races the dialog's own first selection.
        QLineEdit *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(file);
        QTimer::singleShot(0, d, [d] { static_cast<QDialog *>(d)->accept(); });
    });
    QTest::mouseClick(p->bExportRtf, Qt::LeftButton);
    QCOMPARE(driver.count(), 2);
    const testsupport::SeenDialog box = driver.seen().at(1);
    QCOMPARE(box.caption, QStringLiteral("Экспорт"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.startsWith(QStringLiteral("Не удалось записать файл\n") + file), qPrintable(box.text));
    QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
}

// With no printer installed the print dialog offers printing to a PDF file, and printing there
// does not wait on anything.
void TestReport::printWithoutPrinterGoesToPdf()
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("a printer is installed here");
    const QString file = path(QStringLiteral("printed.pdf"));
    auto r = smallReport();
    auto p = preview(r.get());
    DialogDriver driver;
    QPrinter::OutputFormat offered = QPrinter::NativeFormat;
    driver.handleNext([file, &offered](QWidget *w) {
        auto *d = qobject_cast<QPrintDialog *>(w);
        QVERIFY(d);
        offered = d->printer()->outputFormat();
        QLineEdit *name = d->findChild<QLineEdit *>(QStringLiteral("filename"));
        QVERIFY(name);
        name->setText(file);
        QTimer::singleShot(0, d, [d] { static_cast<QDialog *>(d)->accept(); });
    });
    QTest::mouseClick(p->bPrint, Qt::LeftButton);
    QCOMPARE(driver.count(), 1);
    QCOMPARE(driver.seen().at(0).objectName, QStringLiteral("dlgPrint"));
    QCOMPARE(offered, QPrinter::PdfFormat);
    QVERIFY(readback::pdfText(file).contains(QStringLiteral("Заголовок отчёта")));
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
