// Library links and the library viewer: resolving inside the library folder only, positioning
// and reloading, the six-page history, the buttons, encodings, and the viewer's life as a window
// of its opener.
#include "DialogDriver.h"
#include "LibraryFixture.h"
#include "ViewerChecks.h"

#include "common/frame/SharedState.h"
#include "common/library/LibraryLinks.h"
#include "common/library/LibraryView.h"
#include "common/library/ViewLib.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>

using testsupport::DialogDriver;

namespace {

// Expected text of the refusal message. links() and clickedLinks() compare the whole message with
// it, while documents() only requires the message to start with it.
const QString NotFound = QStringLiteral("Файл библиотеки не найден");

// Destroys the viewer at once instead of closing it. fmViewLib is null when a test opened no
// viewer or has already closed it, and deleting a null pointer does nothing, so cleanup() can call
// this after any test.
void dropViewer()
{
    delete fmViewLib.data();
    // Deferred deletions normally wait for an event loop, and processEvents() does not deliver
    // them. Sending them by type here destroys what has been queued with deleteLater() before the
    // next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Clicks the text of a link in the shown document.
void clickText(HtmlView *view, const QString &text)
{
    const QTextCursor found = view->document()->find(text);
    QVERIFY2(!found.isNull(), qPrintable(text));
    QTextCursor inside(found);
    // The found cursor selects the whole text, so a plain position is taken one character past its
    // start. That keeps the click within the link and off its left edge, and setPosition() also
    // clears the selection.
    inside.setPosition(found.selectionStart() + 1);
    view->setTextCursor(inside);
    // Scrolling has to come before cursorRect(), which answers in viewport coordinates for the
    // current scroll position. In the other order the click could land outside the viewport or on
    // other text.
    view->ensureCursorVisible();
    const QPoint at = view->cursorRect(inside).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// A click as the window system delivers it: a window blocked by a modal one does not get it.
void systemClick(QWidget *w)
{
    QWidget *top = w->window();
    // A widget has a native window handle only once its top-level window has been created, so the
    // window must have been shown before this helper is called.
    QVERIFY(top->windowHandle());
    // The click goes to the QWindow and not to the widget, so its position has to be in
    // coordinates of the top-level window. mapTo() converts the centre of the widget to them.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(top, w->rect().center()));
    QCoreApplication::processEvents();
}

// Tells a loaded resource from a refused one. A resource can come back as a valid variant that
// holds empty bytes or a null image, so those types are unpacked and looked into; isValid() alone
// would count such an answer as content.
bool hasContent(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QByteArray: return !v.toByteArray().isEmpty();
    case QMetaType::QImage: return !v.value<QImage>().isNull();
    case QMetaType::QPixmap: return !v.value<QPixmap>().isNull();
    default: return v.isValid() && !v.isNull();
    }
}

} // namespace

// Opens links through OpenLibraryLink() and checks the outcome in the global fmViewLib, in the
// messages counted by DialogDriver and on the drawn page. The library folder on disk and
// moduleState are shared by the tests, while the opener and the viewer are new for each test or
// data row: init() creates the opener, and cleanup() destroys both. A test that rewrites a library
// file used by others has to put it back.
class TestLibraryViewer : public QObject {
    Q_OBJECT

private:
    // Filled by initTestCase() and kept for the whole run. links_data() and documents_data() call
    // root() on it, which works because Qt Test runs initTestCase() before the data functions.
    std::unique_ptr<LibraryFixture> m_lib;
    QTemporaryDir m_settings;
    std::unique_ptr<QWidget> m_opener;

    // Looks the viewer up on each call, so it gives null once the viewer is gone and never a stale
    // pointer. Tests check it for null before using it when the viewer may have failed to open.
    HtmlView *view() const { return fmViewLib ? fmViewLib->HtmlViewer : nullptr; }

private slots:
    void initTestCase()
    {
        m_lib = std::make_unique<LibraryFixture>();
        QVERIFY(m_lib->isValid());
        QVERIFY(m_settings.isValid());
        // The settings path leads into a temporary folder that is removed together with the test
        // object, so the user's own settings file is not the one named here.
        moduleState.FormSettingsFile = m_settings.filePath(QStringLiteral("user.cfg"));
    }

    // Runs before each data row as well as each plain test. use() is repeated every time because
    // one row of links() clears the library paths in moduleState. The opener has to exist before a
    // link is opened, since it becomes the parent of the viewer.
    void init()
    {
        m_lib->use();
        m_opener = std::make_unique<QWidget>();
        m_opener->setWindowTitle(QStringLiteral("opener"));
        m_opener->show();
    }

    // Runs also when a check has failed and the test has returned early, so a viewer left by one
    // row cannot be taken for the result of the next. The viewer goes first and the opener after
    // it; the second flush covers deletions queued while the opener was destroyed.
    void cleanup()
    {
        dropViewer();
        m_opener.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!fmViewLib);
    }

    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("withLibrary");
        QTest::addColumn<QString>("file"); // relative to the library; empty: refused
        QTest::addColumn<QString>("anchor");

        QTest::newRow("subfolder and anchor") << "sub/doc.htm#p3" << true << "sub/doc.htm"
                                              << "p3";
        QTest::newRow("no anchor") << "sub/doc.htm" << true << "sub/doc.htm"
                                   << "";
        // The parts are resolved in order: "sub", then "." stays there, ".." returns to the
        // library folder, and "sub/doc.htm" is found below it. Dots alone are therefore no reason
        // to refuse a link.
        QTest::newRow("dot parts that stay inside") << "sub/./../sub/doc.htm#p2" << true << "sub/doc.htm"
                                                    << "p2";
        QTest::newRow("Cyrillic folder") << "Раздел/page.htm" << true << "Раздел/page.htm"
                                         << "";
        QTest::newRow("missing file") << "sub/missing.htm" << true << ""
                                      << "";
        QTest::newRow("missing file with anchor") << "sub/missing.htm#p3" << true << ""
                                                  << "";
        QTest::newRow("parent folder") << "../outside.htm" << true << ""
                                       << "";
        // "sub/.." leads back to the library folder and the second ".." leaves it. The link begins
        // with an existing subfolder, so looking only at its start would not be enough to refuse
        // it.
        QTest::newRow("deep parent folder") << "sub/../../outside.htm#x" << true << ""
                                            << "";
        QTest::newRow("absolute path outside") << m_lib->root() + QStringLiteral("/outside.htm") << true << ""
                                               << "";
        // The name itself lies inside the library and has no dot parts. Only resolving the
        // symbolic link shows that the target is elsewhere.
        QTest::newRow("symbolic link out of the folder") << "escape.htm" << true << ""
                                                         << "";
        QTest::newRow("empty link") << "" << true << ""
                                    << "";
        // An anchor without a file names no document, and here no page is open that it could refer
        // to.
        QTest::newRow("anchor only") << "#p3" << true << ""
                                     << "";
        // The path exists inside the library but is a folder, so a check for mere existence would
        // let it through.
        QTest::newRow("folder") << "sub" << true << ""
                                << "";
        QTest::newRow("no library folder") << "sub/doc.htm" << false << ""
                                           << "";
    }

    void links()
    {
        QFETCH(QString, link);
        QFETCH(bool, withLibrary);
        QFETCH(QString, file);
        QFETCH(QString, anchor);
        // The link is the same as in an accepted row, so the refusal comes from the missing
        // library paths alone. The next init() calls use() again before another row runs.
        if (!withLibrary) {
            moduleState.LibraryDir.clear();
            moduleState.LibraryKatalog.clear();
        }

        // The driver must be in place before the link is opened, because a message shown during
        // the call is what it counts.
        DialogDriver driver;
        OpenLibraryLink(link, m_opener.get(), false);

        // An empty expected file marks a refused row. It must give exactly one error message with
        // a single button, and no viewer window may be created for it.
        if (file.isEmpty()) {
            QCOMPARE(driver.count(), 1);
            QCOMPARE(driver.last().text, NotFound);
            QCOMPARE(driver.last().caption, QStringLiteral("Ошибка"));
            QCOMPARE(driver.last().icon, QMessageBox::Critical);
            QCOMPARE(driver.last().buttons, QStringList{QStringLiteral("Ok")});
            QVERIFY(!fmViewLib);
            return;
        }
        QCOMPARE(driver.count(), 0);
        QVERIFY(fmViewLib);
        QVERIFY(fmViewLib->isVisible());
        QCOMPARE(fmViewLib->parentWidget(), m_opener.get());
        QCOMPARE(view()->currentFile(), m_lib->file(file));
        // Without an anchor the page has to stand at its very top. With one, the scroll position
        // is judged by shownAtAnchor(), and a failure prints the scroll value next to the position
        // of the anchor.
        if (anchor.isEmpty())
            QCOMPARE(view()->verticalScrollBar()->value(), 0);
        else
            QVERIFY2(shownAtAnchor(view(), anchor), qPrintable(QStringLiteral("scroll %1, anchor at %2")
                                                                   .arg(view()->verticalScrollBar()->value())
                                                                   .arg(anchorTop(view(), anchor))));
        // The panel shows the resolved file and not the link as written: for
        // "sub/./../sub/doc.htm#p2" it is the full path of sub/doc.htm, without the dot parts and
        // the anchor.
        QCOMPARE(fmViewLib->InfoPanel->text(), m_lib->file(file));
    }

    // A question link whose file is shown only moves to the anchor; a document link reloads.
    void secondOpening_data()
    {
        QTest::addColumn<bool>("positionIfShown");
        QTest::addColumn<QString>("title");
        QTest::newRow("question link") << true << "Документ первый";
        QTest::newRow("document link") << false << "Документ второй";
    }

    // The file on disk is replaced between two openings of the same link, and the title on the
    // page then tells what happened: the first title means that the loaded text was kept, the
    // second that the file was read again.
    void secondOpening()
    {
        QFETCH(bool, positionIfShown);
        QFETCH(QString, title);
        const QString original = LibraryFixture::longDocument(QStringLiteral("Документ первый"),
                                                              m_lib->root() + QStringLiteral("/outside.png"));
        m_lib->write(QStringLiteral("sub/doc.htm"), original);

        OpenLibraryLink(QStringLiteral("sub/doc.htm#p3"), m_opener.get(), positionIfShown);
        QVERIFY(view());
        QVERIFY(view()->toPlainText().contains(QStringLiteral("Документ первый")));
        // Moves the page away from p3. Without this the anchor check after the second opening
        // would pass on the position left by the first one.
        view()->verticalScrollBar()->setValue(0);
        m_lib->write(QStringLiteral("sub/doc.htm"),
                     LibraryFixture::longDocument(QStringLiteral("Документ второй"),
                                                  m_lib->root() + QStringLiteral("/outside.png")));

        HtmlView *first = view();
        OpenLibraryLink(QStringLiteral("sub/doc.htm#p3"), m_opener.get(), positionIfShown);
        QCOMPARE(view(), first); // the living viewer is reused
        QVERIFY(view()->toPlainText().contains(title));
        QVERIFY(shownAtAnchor(view(), QStringLiteral("p3")));

        // Another anchor of the shown file, as a question link: moved there, still not reloaded.
        if (positionIfShown) {
            // The disk still holds the second text at this point, so finding the first title after
            // the move to p2 proves that changing the anchor did not read the file.
            OpenLibraryLink(QStringLiteral("sub/doc.htm#p2"), m_opener.get(), true);
            QVERIFY(shownAtAnchor(view(), QStringLiteral("p2")));
            QVERIFY(view()->toPlainText().contains(QStringLiteral("Документ первый")));
        }
        // The library folder outlives this test, and clickedLinks() and findOnPage() open the same
        // file later. Each row also starts by writing this text itself.
        m_lib->write(QStringLiteral("sub/doc.htm"), original);
    }

    void historyKeepsSixPages()
    {
        // Created directly and not through a link, because the state of the buttons before any
        // page is loaded is checked too. The links below must reuse this viewer, as the panel
        // pointer is kept for the whole test.
        fmViewLib = new TfmViewLib(m_opener.get());
        fmViewLib->show();
        LibraryPanel *panel = fmViewLib->Panel1;
        QVERIFY(!panel->sbtBack->isEnabled());
        QVERIFY(!panel->sbtForward->isEnabled());

        auto page = [this](int i) { return m_lib->file(QStringLiteral("h/page%1.htm").arg(i)); };
        for (int i = 1; i <= 7; ++i) {
            OpenLibraryLink(QStringLiteral("h/page%1.htm").arg(i), m_opener.get(), false);
            QCOMPARE(view()->currentFile(), page(i));
            // The first page has nothing behind it, so Back becomes available with the second.
            // Forward stays disabled throughout, since each opened page is the newest one.
            QCOMPARE(panel->sbtBack->isEnabled(), i > 1);
            QVERIFY(!panel->sbtForward->isEnabled());
        }
        // Seven pages were opened and six are kept. Page 1, the oldest, has dropped out, which
        // leaves pages 7 to 2.
        QCOMPARE(view()->history().size(), 6);

        // Back from page 7 reaches page 2 and no further.
        for (int i = 6; i >= 2; --i) {
            // Five clicks lead from page 7 through 6, 5, 4 and 3 to 2. The button must still be
            // enabled before each of them, and the path, the panel and the text all have to follow
            // the step.
            QVERIFY(panel->sbtBack->isEnabled());
            QTest::mouseClick(panel->sbtBack, Qt::LeftButton);
            QCOMPARE(view()->currentFile(), page(i));
            QCOMPARE(fmViewLib->InfoPanel->text(), page(i));
            QVERIFY(panel->sbtForward->isEnabled());
            QVERIFY(view()->toPlainText().contains(QStringLiteral("Страница %1").arg(i)));
        }
        QVERIFY(!panel->sbtBack->isEnabled());
        // A click on the disabled button must leave page 2 in place and not bring back the dropped
        // page 1.
        QTest::mouseClick(panel->sbtBack, Qt::LeftButton);
        QCOMPARE(view()->currentFile(), page(2));

        QTest::mouseClick(panel->sbtForward, Qt::LeftButton);
        QCOMPARE(view()->currentFile(), page(3));
        QVERIFY(panel->sbtBack->isEnabled());
        QVERIFY(panel->sbtForward->isEnabled());

        // A new page from the middle of the history drops the pages ahead of it.
        OpenLibraryLink(QStringLiteral("Раздел/page.htm"), m_opener.get(), false);
        // The list runs from newest to oldest. Before this link it held pages 7 to 2 with page 3
        // shown; pages 7, 6, 5 and 4 lay ahead and are dropped, the new page goes to the front,
        // and pages 3 and 2 remain behind it.
        QCOMPARE(view()->history(), (QStringList{m_lib->file(QStringLiteral("Раздел/page.htm")), page(3), page(2)}));
        QVERIFY(!panel->sbtForward->isEnabled());
        QVERIFY(panel->sbtBack->isEnabled());
    }

    // The start page lies in a subfolder, so the index button has to lead to the Index.htm beside
    // the shown page and not to one in the library folder. The catalogue button goes to the file
    // named in moduleState, wherever the shown page lies.
    void indexAndCatalogueButtons()
    {
        OpenLibraryLink(QStringLiteral("Раздел/page.htm"), m_opener.get(), false);
        QVERIFY(view());
        QTest::mouseClick(fmViewLib->Panel1->sbtIndex, Qt::LeftButton);
        QCOMPARE(view()->currentFile(), m_lib->file(QStringLiteral("Раздел/Index.htm")));
        QVERIFY(view()->toPlainText().contains(QStringLiteral("Оглавление раздела")));
        QCOMPARE(fmViewLib->InfoPanel->text(), m_lib->file(QStringLiteral("Раздел/Index.htm")));

        QTest::mouseClick(fmViewLib->Panel1->sbtCatalog, Qt::LeftButton);
        QCOMPARE(view()->currentFile(), moduleState.LibraryKatalog);
        QVERIFY(view()->toPlainText().contains(QStringLiteral("Каталог библиотеки")));
        QCOMPARE(fmViewLib->InfoPanel->text(), moduleState.LibraryKatalog);
    }

    // The files differ in encoding and in whether they declare it, yet each must show the same
    // sample text. For the two without a meta charset the encoding has to be found some other way
    // than from a declaration in the page.
    void encodings_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("UTF-8 with meta charset") << "enc/utf8meta.htm";
        QTest::newRow("UTF-8 without meta charset") << "enc/utf8plain.htm";
        QTest::newRow("windows-1251 with meta charset") << "enc/cp1251meta.htm";
        QTest::newRow("windows-1251 without meta charset") << "enc/cp1251plain.htm";
    }

    void encodings()
    {
        QFETCH(QString, file);
        OpenLibraryLink(file, m_opener.get(), false);
        QVERIFY(view());
        // The text of the page is printed on failure, so wrongly decoded letters can be seen in
        // the test log.
        QVERIFY2(view()->toPlainText().contains(m_lib->sample()), qPrintable(view()->toPlainText()));
    }

    // The driver's count is cumulative over the whole test: one after the outside link is clicked,
    // two after the outside source is set, and still two at the end, which shows that the two
    // permitted links raised no message.
    void clickedLinks()
    {
        OpenLibraryLink(QStringLiteral("sub/doc.htm#p3"), m_opener.get(), false);
        QVERIFY(view());
        DialogDriver driver;

        // Out of the library: refused, the page stays.
        clickText(view(), QStringLiteral("Наружу"));
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().text, NotFound);
        QCOMPARE(view()->currentFile(), m_lib->file(QStringLiteral("sub/doc.htm")));
        QVERIFY(!view()->toPlainText().contains(QStringLiteral("Секрет снаружи")));

        // A source set from outside goes through the same check.
        view()->setSource(QUrl::fromLocalFile(m_lib->root() + QStringLiteral("/outside.htm")));
        QCOMPARE(driver.count(), 2);
        QCOMPARE(view()->currentFile(), m_lib->file(QStringLiteral("sub/doc.htm")));

        // An anchor of the same page and a page of the library are followed.
        clickText(view(), QStringLiteral("К началу"));
        // currentLink() keeps the anchor and currentFile() does not, so this is the check that
        // shows the move within the page was recorded.
        QCOMPARE(view()->currentLink(), m_lib->file(QStringLiteral("sub/doc.htm#p1")));
        clickText(view(), QStringLiteral("Соседний раздел"));
        QCOMPARE(view()->currentFile(), m_lib->file(QStringLiteral("Раздел/page.htm")));
        QCOMPARE(driver.count(), 2);
    }

    // Asks the document for resources directly, without drawing. Relative names are resolved
    // against the folder of the shown page: from sub/doc.htm, "pic.png" is sub/pic.png, while
    // "../../outside.png" climbs through the library folder to the one above it. The picture
    // inside comes first and shows that an allowed resource does load, so the refusals after it
    // mean something.
    void resourcesStayInside()
    {
        OpenLibraryLink(QStringLiteral("sub/doc.htm"), m_opener.get(), false);
        QVERIFY(view());
        QTextDocument *doc = view()->document();
        QVERIFY(hasContent(doc->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic.png")))));
        QVERIFY(!hasContent(doc->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("../../outside.png")))));
        QVERIFY(!hasContent(doc->resource(QTextDocument::ImageResource,
                                          QUrl::fromLocalFile(m_lib->root() + QStringLiteral("/outside.png")))));
        QVERIFY(!hasContent(doc->resource(QTextDocument::HtmlResource, QUrl(QStringLiteral("../../outside.htm")))));
        QVERIFY(!hasContent(doc->resource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("/etc/hostname")))));
    }

    // What a library document shows, drawn as the user sees it: pictures and style sheets of the
    // library (green) are shown, those outside it (red) never, whatever way the document names
    // them; documents outside the library, too large or not HTML are refused with a message.
    void documents_data()
    {
        QTest::addColumn<QString>("link");    // what is opened
        QTest::addColumn<QByteArray>("body"); // written into the library as case.htm when not empty
        QTest::addColumn<QString>("message"); // first line of the message; empty: shown
        QTest::addColumn<bool>("green");

        const QString root = m_lib->root();
        const QString outsidePng = root + QStringLiteral("/outside.png");
        const auto page = [](const QString &body) {
            return LibraryFixture::utf8Page(QStringLiteral("Случай"), body).toUtf8();
        };
        // The fixed size of 40 by 40 gives a loaded picture a solid patch of its colour, which
        // documents() can find among the drawn pixels.
        const auto img = [&page](const QString &src) {
            return page(QStringLiteral("<p><img src=\"%1\" width=\"40\" height=\"40\"></p>").arg(src));
        };
        // The page has a single paragraph of class c, the class that the style sheets written by
        // documents() colour. The background therefore appears only if the linked sheet was
        // loaded.
        const auto css = [](const QString &href) {
            return QStringLiteral("<html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" type=\"text/css\" "
                                  "href=\"%1\"></head><body><p class=\"c\">Текст абзаца, окрашенного стилем</p>"
                                  "</body></html>")
                .arg(href)
                .toUtf8();
        };
        const QString notFound = NotFound;
        const QString c = QStringLiteral("case.htm");

        QTest::newRow("picture inside") << c << img(QStringLiteral("sub/pic.png")) << "" << true;
        QTest::newRow("picture, absolute path") << c << img(outsidePng) << "" << false;
        QTest::newRow("picture, ../") << c << img(QStringLiteral("../outside.png")) << "" << false;
        QTest::newRow("picture, file: URL") << c << img(QUrl::fromLocalFile(outsidePng).toString()) << "" << false;
        QTest::newRow("picture, symbolic link out") << c << img(QStringLiteral("outlink.png")) << "" << false;
        QTest::newRow("picture, other scheme")
            << c << img(QStringLiteral("http://127.0.0.1:9/outside.png")) << "" << false;
        QTest::newRow("picture, data that does not decode")
            << c << img(QStringLiteral("data:image/png;base64,AAAA")) << "" << false;
        QTest::newRow("style sheet inside") << c << css(QStringLiteral("green.css")) << "" << true;
        QTest::newRow("style sheet, ../") << c << css(QStringLiteral("../red.css")) << "" << false;
        QTest::newRow("style sheet, absolute path") << c << css(root + QStringLiteral("/red.css")) << "" << false;
        // The sheet itself lies in the library and may be loaded, but the picture it names lies
        // outside. This covers a reference made by a resource and not by the page.
        QTest::newRow("style sheet's picture outside") << c << css(QStringLiteral("redpicture.css")) << "" << false;
        QTest::newRow("background picture, ../")
            << c
            << page(QStringLiteral("<table background=\"../outside.png\" width=\"100\" height=\"100\">"
                                   "<tr><td>Ячейка</td></tr></table>"))
            << "" << false;

        QTest::newRow("document, absolute path")
            << root + QStringLiteral("/outside.htm") << QByteArray() << notFound << false;
        QTest::newRow("document, ../") << "../outside.htm" << QByteArray() << notFound << false;
        QTest::newRow("document, file: URL") << QUrl::fromLocalFile(root + QStringLiteral("/outside.htm")).toString()
                                             << QByteArray() << notFound << false;
        QTest::newRow("document, symbolic link out") << "escape.htm" << QByteArray() << notFound << false;

        QByteArray large = page(QString());
        const QByteArray paragraph = QStringLiteral("<p>Строка большого документа.</p>\n").toUtf8();
        // Whole paragraphs are added until the size first exceeds the limit, so the document is
        // over it by no more than one paragraph. It remains ordinary HTML, which leaves its size
        // as the only ground for refusing it.
        while (large.size() <= MaxLibraryDocumentBytes)
            large += paragraph;
        QTest::newRow("document, too large") << c << large << "Документ слишком велик для показа: " << false;
        // The array starts uninitialised because the loop below overwrites every byte with a value
        // from 0 to 255. The generator has a fixed seed, so the row tests the same bytes on each
        // run.
        QByteArray noise(5000, Qt::Uninitialized);
        QRandomGenerator random(49);
        for (char &b : noise)
            b = char(random.bounded(256));
        QTest::newRow("document, binary")
            << c << noise << "Файл не является документом HTML и не может быть показан." << false;
    }

    // Each row is judged twice: by the messages and the current file, and then by the colours of
    // the drawn page. The files are written again for every row, the red ones outside the library
    // or reached only through it, the green ones inside.
    void documents()
    {
        QFETCH(QString, link);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, green);
        const QString root = m_lib->root();
        LibraryFixture::writeBytes(root + QStringLiteral("/red.css"), "p.c { background-color: #ff0000 }");
        LibraryFixture::writeBytes(m_lib->file(QStringLiteral("green.css")), "p.c { background-color: #00ff00 }");
        LibraryFixture::writeBytes(m_lib->file(QStringLiteral("redpicture.css")),
                                   "p.c { background-image: url(../outside.png) }");
        // QFile::link() fails when the name is already taken, so the link left by the previous row
        // has to be removed first.
        QFile::remove(m_lib->file(QStringLiteral("outlink.png")));
        QVERIFY(QFile::link(root + QStringLiteral("/outside.png"), m_lib->file(QStringLiteral("outlink.png"))));
        if (!body.isEmpty())
            LibraryFixture::writeBytes(m_lib->file(QStringLiteral("case.htm")), body);

        // A page shown before: a refused document leaves it as it was.
        OpenLibraryLink(QStringLiteral("Раздел/page.htm"), m_opener.get(), false);
        QVERIFY(view());
        // Created after the first page has been opened, so that the count covers only the link
        // under test.
        DialogDriver driver;
        OpenLibraryLink(link, m_opener.get(), false);
        if (message.isEmpty()) {
            QCOMPARE(driver.count(), 0);
            QCOMPARE(view()->currentFile(), m_lib->file(QStringLiteral("case.htm")));
        } else {
            QCOMPARE(driver.count(), 1);
            QCOMPARE(driver.last().caption, QStringLiteral("Ошибка"));
            QCOMPARE(driver.last().icon, QMessageBox::Critical);
            // Only the beginning is compared, as the text may go on: the message about a document
            // that is too large ends here with a colon and continues with details.
            QVERIFY2(driver.last().text.startsWith(message), qPrintable(driver.last().text));
            QCOMPARE(view()->currentFile(), m_lib->file(QStringLiteral("Раздел/page.htm")));
        }

        // A fixed window size makes the drawn area the same in every row, independent of any size
        // the viewer had before. RGB32 then gives opaque pixels that can be compared exactly with
        // qRgb().
        fmViewLib->resize(640, 480);
        const QImage drawn = view()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        bool red = false;
        bool seenGreen = false;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb p = drawn.pixel(x, y);
                red = red || p == qRgb(255, 0, 0);
                seenGreen = seenGreen || p == qRgb(0, 255, 0);
            }
        // Red is forbidden in every row, including those where the document was refused and the
        // earlier page is still drawn. Green is expected in just two rows, the picture inside and
        // the style sheet inside, and they prove that the pixel search can find something.
        QVERIFY(!red);
        QCOMPARE(seenGreen, green);
    }

    void findOnPage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("found");
        QTest::newRow("found") << "Строка 5 части 2" << false << true;
        QTest::newRow("other case, case ignored") << "строка 5 части 2" << false << true;
        QTest::newRow("other case, case matched") << "строка 5 части 2" << true << false;
        QTest::newRow("absent") << "нет такого текста" << false << false;
    }

    // Drives the find dialog by its own controls. It has to open with its preset text and search
    // downwards, with the whole-word box both hidden and disabled, before the row sets its own
    // text and case option.
    void findOnPage()
    {
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(bool, found);
        OpenLibraryLink(QStringLiteral("sub/doc.htm"), m_opener.get(), false);
        QVERIFY(view());
        QVERIFY(fmViewLib->Panel1->sbtSearch->isEnabled());
        QTest::mouseClick(fmViewLib->Panel1->sbtSearch, Qt::LeftButton);
        FindDialog *find = fmViewLib->FindDialog1;
        QVERIFY(find->isVisible());
        QCOMPARE(find->findText(), QStringLiteral("Поиск"));
        QVERIFY(find->searchDown());
        QVERIFY(!find->cbWholeWord->isVisible());
        QVERIFY(!find->cbWholeWord->isEnabled());

        find->setFindText(text);
        find->cbMatchCase->setChecked(matchCase);
        // The find dialog is already open here, so the driver counts only the message that the
        // search itself may show.
        DialogDriver driver;
        QTest::mouseClick(find->bFind, Qt::LeftButton);
        if (found) {
            QCOMPARE(driver.count(), 0);
            // The selection has the letter case of the page and not of the request: "строка 5
            // части 2" selects "Строка 5 части 2". Both sides are lowered before they are
            // compared.
            QCOMPARE(view()->textCursor().selectedText().toLower(), text.toLower());
        } else {
            QCOMPARE(driver.count(), 1);
            QCOMPARE(driver.last().text, QStringLiteral("Не найден текст \"") + text + QLatin1Char('"'));
            QCOMPARE(driver.last().icon, QMessageBox::Information);
            QCOMPARE(driver.last().buttons, QStringList{QStringLiteral("Ok")});
        }
    }

    void closingClearsTheVariable()
    {
        OpenLibraryLink(QStringLiteral("sub/doc.htm"), m_opener.get(), false);
        // This second pointer follows the object, while fmViewLib is the program's variable. It
        // lets the test tell the moment the variable is cleared from the moment the window is
        // destroyed.
        QPointer<TfmViewLib> first = fmViewLib;
        QVERIFY(first);
        QVERIFY(first->close());
        QVERIFY(!fmViewLib); // at once, not only when the window is deleted
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        OpenLibraryLink(QStringLiteral("sub/doc.htm"), m_opener.get(), false);
        QVERIFY(fmViewLib);
    }

    // The opener is a plain pointer because its deletion is the step under test. The viewer is a
    // separate window on screen but still a child object of the opener, so deleting the opener has
    // to destroy it and clear the variable.
    void goesWithItsOpener()
    {
        auto *opener = new QWidget;
        opener->show();
        OpenLibraryLink(QStringLiteral("sub/doc.htm"), opener, false);
        QVERIFY(fmViewLib);
        QCOMPARE(fmViewLib->parentWidget(), opener);
        QVERIFY(fmViewLib->isWindow());
        delete opener;
        QVERIFY(!fmViewLib);
    }

    // A modal opener blocks the other windows but not the viewer it opened.
    void modalOpenerDoesNotBlockTheViewer()
    {
        // A window unrelated to the dialog serves as the control. Its button must ignore a click
        // while the dialog is shown and react once it is hidden; without both results, a click
        // that reaches the viewer would prove nothing about modality.
        QWidget other;
        auto *otherButton = new QPushButton(QStringLiteral("other"), &other);
        bool otherClicked = false;
        connect(otherButton, &QPushButton::clicked, [&otherClicked] { otherClicked = true; });
        other.show();

        QDialog modal;
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&modal));
        OpenLibraryLink(QStringLiteral("sub/doc.htm"), &modal, false);
        QVERIFY(fmViewLib);
        QVERIFY(QTest::qWaitForWindowExposed(fmViewLib));

        QVERIFY(QTest::qWaitForWindowExposed(&other));
        systemClick(otherButton);
        QVERIFY(!otherClicked); // the modal window does block
        modal.hide();
        systemClick(otherButton);
        QVERIFY(otherClicked); // and the click reaches an unblocked window
        // The dialog is shown again so that the click on the viewer below is made while other
        // windows are blocked.
        modal.show();

        systemClick(fmViewLib->Panel1->sbtCatalog);
        QCOMPARE(view()->currentFile(), moduleState.LibraryKatalog);
        // The viewer is a child of the dialog, which is a local variable. It is dropped while the
        // dialog is still alive, and cleanup() then finds nothing left to delete.
        dropViewer();
    }
};

// Supplies main() with an application object for the widgets. The moc file has to be included
// after the class, because a Q_OBJECT class declared in a source file needs its generated code in
// the same unit.
QTEST_MAIN(TestLibraryViewer)
#include "tst_libraryviewer.moc"
