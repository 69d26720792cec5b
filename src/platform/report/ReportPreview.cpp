/*
 * Shows a report in a modal window one page at a time, and prints, searches and exports it. The
 * dialog keeps the current page, the zoom and the last match; setCurrentPage, setZoom and
 * findClick change them and hand all three to the page widget, which has the report paint that
 * page. Layout is spread out: the constructor lays out the first page, then a zero-delay timer
 * adds pages in batches while the event loop runs, and pagesChanged brings the page counter and
 * buttons up to date after each batch. Page numbers are 0-based except in the spin box, which
 * counts from 1.
 */
#include "report/ReportPreview.h"

#include "app/MessageBox.h"
#include "app/WaitCursor.h"
#include "app/WindowPlacement.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

// One page of the report, painted at the preview's zoom.
class PageView : public QWidget {
public:
    PageView(Report *report, QWidget *parent) : QWidget(parent), m_report(report)
    {
        setObjectName(QStringLiteral("pageView"));
        setAutoFillBackground(false);
    }
    // Stores what to paint and resizes the widget to the paper plus a gap on each side, so the
    // scroll area gets its range from it. Layout units are 1/96 inch, so A4 at zoom 1 is about 794
    // pixels wide and the widget 818. The update is needed because a change of page or mark alone
    // leaves the size as it was.
    void show(int page, double zoom, const QTextCursor &mark)
    {
        m_page = page;
        m_zoom = zoom;
        m_mark = mark;
        const QSizeF paper = m_report->pageSetup().layout().fullRect(QPageLayout::Inch).size() * 96.0 * zoom;
        setFixedSize(paper.toSize() + QSize(2 * kGap, 2 * kGap));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        const QPageLayout layout = m_report->pageSetup().layout();
        const QRectF paper(QPointF(kGap, kGap), layout.fullRect(QPageLayout::Inch).size() * 96.0 * m_zoom);
        p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 60));
        p.fillRect(paper, Qt::white);
        // paintPage expects the origin at the corner of the printable area, not of the paper, so
        // the margins are added to the paper's own offset.
        const QPointF origin = layout.paintRect(QPageLayout::Inch).topLeft() * 96.0 * m_zoom;
        p.translate(paper.topLeft() + origin);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The first page is painted in any case; a later one only if it is already laid out, so a
        // repaint does not ask for a page the report has yet to reach. The resolution carries the
        // zoom: 1.25 paints at 120 dots per inch.
        if (m_page >= 0 && (m_page == 0 || m_page < m_report->pagesLaidOut()))
            m_report->paintPage(&p, m_page, 96.0 * m_zoom, m_mark);
    }

private:
    static constexpr int kGap = 12;
    Report *m_report;
    int m_page = 0;
    double m_zoom = 1.0;
    QTextCursor m_mark;
};

namespace {

// SP_CustomBase stands for "no icon"; such a button shows its text alone. The name becomes the
// object name, by which the button can be looked up.
QToolButton *button(QWidget *parent, const char *name, const QString &text, const QString &hint,
                    QStyle::StandardPixmap icon = QStyle::SP_CustomBase)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    if (icon != QStyle::SP_CustomBase) {
        b->setIcon(parent->style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    b->setAutoRaise(true);
    return b;
}

QString formatFilter(Format f)
{
    switch (f) {
    case Format::Pdf: return QStringLiteral("Файл PDF (*.pdf)");
    case Format::Html: return QStringLiteral("Файл HTML (*.html *.htm)");
    case Format::Rtf: return QStringLiteral("Файл RTF (*.rtf)");
    }
    return QString();
}

QString suffixOf(Format f)
{
    switch (f) {
    case Format::Pdf: return QStringLiteral("pdf");
    case Format::Html: return QStringLiteral("html");
    case Format::Rtf: return QStringLiteral("rtf");
    }
    return QString();
}

// Shared by all previews while the program runs, so the next export opens in the folder of the
// last one. Empty until a first file has been chosen.
QString lastExportDir;

constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 4.0;
// Pages laid out at a time while the preview waits for the user.
constexpr int kPagesPerStep = 20;

} // namespace

// The report is kept by pointer and read by the timer, the painting and the buttons, so it must
// outlive the dialog.
ReportPreview::ReportPreview(Report *report, QWidget *parent) : QDialog(parent), m_report(report)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(report->title().isEmpty() ? QStringLiteral("Предварительный просмотр")
                                             : QStringLiteral("Предварительный просмотр - ") + report->title());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 760);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnTools"));
    bPrint = button(bar, "bPrint", QStringLiteral("Печать"), QStringLiteral("Печать отчёта"));
    bExportPdf = button(bar, "bExportPdf", QStringLiteral("PDF"), QStringLiteral("Экспорт в PDF"));
    bExportHtml = button(bar, "bExportHtml", QStringLiteral("HTML"), QStringLiteral("Экспорт в HTML"));
    bExportRtf = button(bar, "bExportRtf", QStringLiteral("RTF"), QStringLiteral("Экспорт в RTF"));
    bPageSetup = button(bar, "bPageSetup", QStringLiteral("Страница"), QStringLiteral("Параметры страницы"));
    bZoomIn = button(bar, "bZoomIn", QStringLiteral("+"), QStringLiteral("Увеличить"));
    bZoomOut = button(bar, "bZoomOut", QStringLiteral("-"), QStringLiteral("Уменьшить"));
    bFitWidth = button(bar, "bFitWidth", QStringLiteral("По ширине"), QStringLiteral("Страница по ширине окна"));
    bWholePage = button(bar, "bWholePage", QStringLiteral("Страница целиком"), QStringLiteral("Страница целиком"));
    edFind = new QLineEdit(bar);
    edFind->setObjectName(QStringLiteral("edFind"));
    edFind->setPlaceholderText(QStringLiteral("Найти"));
    edFind->setClearButtonEnabled(true);
    edFind->setMaximumWidth(180);
    bFind = button(bar, "bFind", QStringLiteral("Найти"), QStringLiteral("Найти текст"));
    bFirst = button(bar, "bFirst", QString(), QStringLiteral("Первая страница"), QStyle::SP_MediaSkipBackward);
    bPrior = button(bar, "bPrior", QString(), QStringLiteral("Предыдущая страница"), QStyle::SP_MediaSeekBackward);
    edPage = new QSpinBox(bar);
    edPage->setObjectName(QStringLiteral("edPage"));
    edPage->setMinimum(1);
    lbPages = new QLabel(bar);
    lbPages->setObjectName(QStringLiteral("lbPages"));
    bNext = button(bar, "bNext", QString(), QStringLiteral("Следующая страница"), QStyle::SP_MediaSeekForward);
    bLast = button(bar, "bLast", QString(), QStringLiteral("Последняя страница"), QStyle::SP_MediaSkipForward);
    bClose = button(bar, "bClose", QStringLiteral("Закрыть"), QStringLiteral("Закрыть просмотр"));

    auto *tools = new QHBoxLayout(bar);
    tools->setContentsMargins(4, 2, 4, 2);
    // The order of this list is the order of the tools from left to right; the stretch after it
    // pushes the close button to the far edge.
    for (QWidget *w : std::initializer_list<QWidget *>{bPrint, bExportPdf, bExportHtml, bExportRtf, bPageSetup, bZoomIn,
                                                       bZoomOut, bFitWidth, bWholePage, edFind, bFind, bFirst, bPrior,
                                                       edPage, lbPages, bNext, bLast})
        tools->addWidget(w);
    tools->addStretch(1);
    tools->addWidget(bClose);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sbPages"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(report, m_scroll);
    // The scroll area takes ownership of the view. It is left non-resizable, so the fixed size set
    // by the view decides when scroll bars appear.
    m_scroll->setWidget(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);

    connect(bPrint, &QToolButton::clicked, this, &ReportPreview::printClick);
    connect(bExportPdf, &QToolButton::clicked, this, [this] { exportClick(Format::Pdf); });
    connect(bExportHtml, &QToolButton::clicked, this, [this] { exportClick(Format::Html); });
    connect(bExportRtf, &QToolButton::clicked, this, [this] { exportClick(Format::Rtf); });
    connect(bPageSetup, &QToolButton::clicked, this, &ReportPreview::pageSetupClick);
    connect(bZoomIn, &QToolButton::clicked, this, [this] { setZoom(m_zoom * 1.25); });
    connect(bZoomOut, &QToolButton::clicked, this, [this] { setZoom(m_zoom / 1.25); });
    connect(bFitWidth, &QToolButton::clicked, this, &ReportPreview::fitWidth);
    connect(bWholePage, &QToolButton::clicked, this, &ReportPreview::wholePage);
    connect(bFind, &QToolButton::clicked, this, &ReportPreview::findClick);
    connect(edFind, &QLineEdit::returnPressed, this, &ReportPreview::findClick);
    connect(bFirst, &QToolButton::clicked, this, [this] { setCurrentPage(0); });
    // On the first page this passes -1; setCurrentPage clamps it, so neither the buttons nor the
    // keys check the range themselves.
    connect(bPrior, &QToolButton::clicked, this, [this] { setCurrentPage(m_page - 1); });
    connect(bNext, &QToolButton::clicked, this, [this] { setCurrentPage(m_page + 1); });
    // pageCount lays the whole report out, so on a long report this waits for the end instead of
    // stopping at the last page known so far.
    connect(bLast, &QToolButton::clicked, this, [this] { setCurrentPage(m_report->pageCount() - 1); });
    connect(edPage, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) { setCurrentPage(v - 1); });
    connect(bClose, &QToolButton::clicked, this, &QDialog::accept);

    addKeys();

    // The first page now; the others while the user looks at it.
    m_layout = new QTimer(this);
    // Single shot: each batch has to start the timer again, which pagesChanged does until the
    // report is complete. The timer must exist before the first call of pagesChanged below.
    m_layout->setSingleShot(true);
    m_layout->setInterval(0);
    connect(m_layout, &QTimer::timeout, this, &ReportPreview::layOutMore);
    m_report->layOutThrough(0);
    pagesChanged();
    setCurrentPage(0);
}

void ReportPreview::addKeys()
{
    // Makes a shortcut owned by the dialog. Several keys may share one name, as the zoom keys
    // below do.
    auto key = [this](const QKeySequence &keys, const char *name, auto &&slot) {
        auto *s = new QShortcut(keys, this);
        s->setObjectName(QLatin1String(name));
        connect(s, &QShortcut::activated, this, slot);
    };
    key(QKeySequence::Print, "keyPrint", [this] { printClick(); });
    // Selecting the old text lets the user type a new search straight over it.
    key(QKeySequence::Find, "keyFind", [this] {
        edFind->setFocus(Qt::ShortcutFocusReason);
        edFind->selectAll();
    });
    // The find field keeps +, -, Home and End for its text: a line edit takes them first.
    for (const QKeySequence &k :
         {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal), QKeySequence(QKeySequence::ZoomIn)})
        key(k, "keyZoomIn", [this] { setZoom(m_zoom * 1.25); });
    for (const QKeySequence &k : {QKeySequence(Qt::Key_Minus), QKeySequence(QKeySequence::ZoomOut)})
        key(k, "keyZoomOut", [this] { setZoom(m_zoom / 1.25); });
    key(QKeySequence(Qt::Key_PageUp), "keyPrior", [this] { setCurrentPage(m_page - 1); });
    key(QKeySequence(Qt::Key_PageDown), "keyNext", [this] { setCurrentPage(m_page + 1); });
    key(QKeySequence(Qt::Key_Home), "keyFirst", [this] { setCurrentPage(0); });
    key(QKeySequence(Qt::Key_End), "keyLast", [this] { setCurrentPage(m_report->pageCount() - 1); });
}

// The same printer serves both the print and the page setup dialogs. Callers go through this
// method before they use m_printer directly, since the pointer is null until the first call.
QPrinter *ReportPreview::printer()
{
    // Made when first needed: finding the printers costs more than showing a short report.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printer.get();
}

// Asks only for pages that are already there, so the answer tells whether the end has been reached
// without requesting a further batch.
bool ReportPreview::allPagesKnown() const
{
    return m_report->layOutThrough(m_report->pagesLaidOut() - 1);
}

void ReportPreview::layOutMore()
{
    // The argument is a 0-based page: with 1 page laid out it is 1 + 20 - 1 = 20, the 21st page,
    // so a step adds at least 20 pages unless the report ends sooner.
    m_report->layOutThrough(m_report->pagesLaidOut() + kPagesPerStep - 1);
    pagesChanged();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::showReport(Report &report, QWidget *parent)
{
    ReportPreview preview(&report, parent);
    // Centred over its opener as a dialog is, and no larger than the screen.
    app::placeWindow(&preview, false);
    preview.exec();
}

// To be called whenever the number of laid out pages may have changed: after the first page, after
// each batch and after a new page setup.
void ReportPreview::pagesChanged()
{
    const bool known = allPagesKnown();
    const int pages = qMax(1, m_report->pagesLaidOut());
    {
        // Lowering the maximum can change the spin box's value, and its signal would call
        // setCurrentPage in the middle of this update.
        const QSignalBlocker block(edPage);
        edPage->setMaximum(pages);
    }
    // While the rest is laid out, the count so far and an ellipsis.
    lbPages->setText(QStringLiteral("из ") + QString::number(pages) + (known ? QString() : QStringLiteral("…")));
    // The count can shrink after a new page setup: at index 9 with 6 pages left, the view moves to
    // index 5. setCurrentPage refreshes the buttons itself, hence the else.
    if (m_page > pages - 1)
        setCurrentPage(pages - 1);
    else
        updateNavigation();
    if (!known)
        m_layout->start();
}

// Takes any number: the report is laid out as far as the page asked for, then the number is
// clamped to what exists. Asking for index 30 of a 12-page report shows index 11.
void ReportPreview::setCurrentPage(int page)
{
    if (page > 0)
        m_report->layOutThrough(page);
    const int pages = qMax(1, m_report->pagesLaidOut());
    m_page = qBound(0, page, pages - 1);
    {
        const QSignalBlocker block(edPage);
        // The maximum is raised before the value is set, or the spin box would cut the value down
        // when a jump goes past the pages counted so far. It is never lowered here; pagesChanged
        // does that.
        edPage->setMaximum(qMax(edPage->maximum(), pages));
        edPage->setValue(m_page + 1);
    }
    m_view->show(m_page, m_zoom, m_found);
    // A new page starts at its top, so a caller that wants another position must scroll after this
    // call.
    m_scroll->verticalScrollBar()->setValue(0);
    updateNavigation();
}

void ReportPreview::updateNavigation()
{
    // On the last page laid out so far there may still be more to come, so the buttons stay
    // enabled until the end is known.
    const bool more = m_page < m_report->pagesLaidOut() - 1 || !allPagesKnown();
    bFirst->setEnabled(m_page > 0);
    bPrior->setEnabled(m_page > 0);
    bNext->setEnabled(more);
    bLast->setEnabled(more);
    bZoomIn->setEnabled(m_zoom < kMaxZoom);
    bZoomOut->setEnabled(m_zoom > kMinZoom);
}

// Buttons, keys and both fitting methods end here, so the limits hold for all of them. Steps of
// 1.25 from 1 reach about 3.81 after six; the seventh would be 4.77 and becomes 4. A window too
// small to fit anything ends at the lower limit.
void ReportPreview::setZoom(double zoom)
{
    m_zoom = qBound(kMinZoom, zoom, kMaxZoom);
    m_view->show(m_page, m_zoom, m_found);
    updateNavigation();
}

void ReportPreview::fitWidth()
{
    const double paper = m_report->pageSetup().layout().fullRect(QPageLayout::Inch).width() * 96.0;
    // The 40 pixels cover the view's two gaps of 12 and leave 16 over. A viewport 834 wide leaves
    // 794, which for A4 is a zoom of about 1.
    setZoom((m_scroll->viewport()->width() - 40) / paper);
}

void ReportPreview::wholePage()
{
    const QSizeF paper = m_report->pageSetup().layout().fullRect(QPageLayout::Inch).size() * 96.0;
    const QSize room = m_scroll->viewport()->size() - QSize(40, 40);
    // The smaller ratio wins so that both sides fit: room of 954 by 561 for A4, about 794 by 1122,
    // gives 1.2 and 0.5, and the zoom is 0.5.
    setZoom(qMin(room.width() / paper.width(), room.height() / paper.height()));
}

// Returns true when a match is shown, false for an empty field or when nothing is found.
bool ReportPreview::findClick()
{
    const QString text = edFind->text();
    if (text.isEmpty())
        return false;
    // Again for the same text: after the last match; else from the current page.
    QTextCursor found;
    int page = -1;
    double top = 0;
    const bool again = text == m_lastFind && !m_found.isNull();
    if (again) {
        // Searching from a cursor that holds a selection starts behind it, so the same match is
        // not returned again. This goes on from the last match even if the user has since turned
        // to another page.
        found = m_report->document()->find(text, m_found);
        if (!found.isNull())
            page = m_report->pageOf(found, &top);
    } else {
        found = m_report->find(text, m_page, {}, &page, &top);
    }
    // A fresh search from page 0 has already covered the whole report, so only the other cases go
    // round. With a single match in the report, repeating the search comes back to it.
    if (found.isNull() && (again || m_page > 0))
        found = m_report->find(text, 0, {}, &page, &top); // round again from the first page
    m_lastFind = text;
    if (found.isNull()) {
        // Dropping the old match removes its mark from the page and makes the next search for this
        // text start from the current page.
        m_found = QTextCursor();
        m_view->show(m_page, m_zoom, m_found);
        app::messageBox(QStringLiteral("Текст \"") + text + QStringLiteral("\" не найден"), QStringLiteral("Поиск"),
                        QMessageBox::Information, QMessageBox::Ok, this);
        return false;
    }
    // Set before the page is shown, because setCurrentPage passes m_found to the view as the mark
    // to paint.
    m_found = found;
    setCurrentPage(page);
    // The match in sight: its line a little below the top of the view.
    const double origin = m_report->pageSetup().layout().paintRect(QPageLayout::Inch).top() * 96.0;
    // Must follow setCurrentPage, which scrolls to the top. With a 10 mm margin (about 38 units),
    // a line at 500 and zoom 1, the bar goes to 498; the line lies at 550 in the view, counting
    // its gap of 12, so it appears 52 pixels down. A negative value for a line near the top is
    // clamped to 0 by the scroll bar.
    m_scroll->verticalScrollBar()->setValue(int((origin + top) * m_zoom) - 40);
    return true;
}

void ReportPreview::printClick()
{
    // With no printer installed the dialog offers Qt's print to a PDF file.
    printer()->setPageLayout(m_report->pageSetup().layout());
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Created only after the dialog has closed, so it covers the printing and not the user's
    // choosing.
    app::WaitCursor wait;
    m_report->print(m_printer.get());
}

void ReportPreview::pageSetupClick()
{
    printer()->setPageLayout(m_report->pageSetup().layout());
    QPageSetupDialog dialog(m_printer.get(), this);
    dialog.setObjectName(QStringLiteral("dlgPageSetup"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A printer's page layout knows nothing of the frame, so the report's present setting is
    // carried over. Cancelling the dialog leaves the report as it was.
    m_report->setPageSetup(PageSetup::fromLayout(m_printer->pageLayout(), m_report->pageSetup().frame));
    pagesChanged();
}

QString ReportPreview::defaultFileName(Format format)
{
    return format == Format::Rtf ? QStringLiteral("try.rtf") : QString();
}

void ReportPreview::exportClick(Format format)
{
    QFileDialog dialog(this, QStringLiteral("Экспорт"));
    dialog.setObjectName(QStringLiteral("dlgExport"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(formatFilter(format));
    // Appended when the typed name has no extension: "act" becomes "act.pdf" for a PDF export.
    dialog.setDefaultSuffix(suffixOf(format));
    // Qt's own dialog, so its replace question is the same everywhere.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The folder is set before the file name is selected, so that a suggested name without a path
    // belongs to that folder.
    if (!lastExportDir.isEmpty())
        dialog.setDirectory(lastExportDir);
    dialog.selectFile(defaultFileName(format));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // value(0) gives an empty string for an empty list, where indexing would be out of range.
    const QString path = dialog.selectedFiles().value(0);
    if (path.isEmpty())
        return;
    // Remembered before writing, so the folder is kept even if the export fails.
    lastExportDir = QFileInfo(path).absolutePath();
    QString error;
    bool written;
    {
        app::WaitCursor wait;
        written = exportTo(*m_report, format, path, &error);
    }
    if (!written)
        app::messageBox(QStringLiteral("Не удалось записать файл\n") + QDir::toNativeSeparators(path)
                            + QStringLiteral("\n") + error,
                        QStringLiteral("Экспорт"), QMessageBox::Critical, QMessageBox::Ok, this);
}

} // namespace report
