#pragma once

#include "report/Report.h"
#include "report/ReportWriters.h"

#include <QDialog>
#include <QPrinter>

#include <memory>

class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolButton;

namespace report {

class PageView;

// The preview of a report: one page at a time with page navigation, zoom, find (which moves to
// the page holding the text and marks it), page setup, printing through the print dialog on the
// default printer, and export to PDF, HTML and RTF, with the usual keys (Ctrl+P, Ctrl+F, +, -,
// PgUp, PgDn, Home, End). The first page shows as soon as it is laid out; the rest of a long
// report is laid out while the preview waits for the user. Export asks before it replaces a file
// (the file dialog's own question) and reports a file that cannot be written under the caption
// "Экспорт".
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(Report *report, QWidget *parent = nullptr);
    ~ReportPreview() override;

    // Builds nothing: shows the report modally until the user closes the preview.
    static void showReport(Report &report, QWidget *parent);

    QToolButton *bPrint = nullptr;
    QToolButton *bExportPdf = nullptr;
    QToolButton *bExportHtml = nullptr;
    QToolButton *bExportRtf = nullptr;
    QToolButton *bPageSetup = nullptr;
    QToolButton *bZoomIn = nullptr;
    QToolButton *bZoomOut = nullptr;
    QToolButton *bFitWidth = nullptr;
    QToolButton *bWholePage = nullptr;
    QLineEdit *edFind = nullptr;
    QToolButton *bFind = nullptr;
    QToolButton *bFirst = nullptr;
    QToolButton *bPrior = nullptr;
    QSpinBox *edPage = nullptr;
    QLabel *lbPages = nullptr;
    QToolButton *bNext = nullptr;
    QToolButton *bLast = nullptr;
    QToolButton *bClose = nullptr;

    int currentPage() const { return m_page; } // 0-based
    void setCurrentPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

    void printClick();
    void exportClick(Format format);
    void pageSetupClick();
    // Finds the text after the last match (from the current page at first) and marks it.
    bool findClick();
    // The match find marks; null when there is none.
    const QTextCursor &foundText() const { return m_found; }
    // Every page laid out: the page count is final.
    bool allPagesKnown() const;

    // The default file name the export dialog proposes.
    static QString defaultFileName(Format format);

private:
    void addKeys();
    QPrinter *printer();
    void layOutMore();
    void pagesChanged();
    void updateNavigation();
    void fitWidth();
    void wholePage();

    Report *m_report;
    PageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    int m_page = 0;
    double m_zoom = 1.0;
    QString m_lastFind;
    QTextCursor m_found;
    QTimer *m_layout = nullptr;
};

} // namespace report
