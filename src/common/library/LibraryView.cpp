/*
 * Reads, decodes and shows library documents, and gives the viewer its search dialog and button
 * panel. A clicked link, a set source, loadFile and a history step each check the target with
 * isLibraryFile before HtmlView::display loads it or scrolls to its anchor. The view keeps its own
 * history, newest entry first, as file plus anchor. Its historyChanged and busyChanged signals
 * make LibraryPanel renew its buttons, and the panel runs the searches that FindDialog asks for.
 */
#include "common/library/LibraryView.h"

#include "app/MessageBox.h"
#include "common/frame/SharedState.h"
#include "common/library/LibraryImages.h"
#include "common/library/LibraryPaths.h"
#include "fb/Win1251.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Compares letter for letter with lower-case names, so the caller lowers the charset first.
bool isWin1251Name(const QString &charset)
{
    static const QStringList names = {QStringLiteral("windows-1251"), QStringLiteral("cp1251"),
                                      QStringLiteral("cp-1251"),      QStringLiteral("win-1251"),
                                      QStringLiteral("x-cp1251"),     QStringLiteral("win1251")};
    return names.contains(charset);
}

// Cuts at the first "#" and leaves it with the anchor, so file + anchor gives the link back:
// "a.htm#p1" becomes "a.htm" and "#p1".
void splitLink(const QString &link, QString *file, QString *anchor)
{
    const int hash = link.indexOf(QLatin1Char('#'));
    *file = hash < 0 ? link : link.left(hash);
    *anchor = hash < 0 ? QString() : link.mid(hash);
}

void showError(const QString &text, QWidget *parent)
{
    app::messageBox(text, QStringLiteral("Ошибка"), QMessageBox::Critical, QMessageBox::Ok, parent);
}

void showNotFound(QWidget *parent)
{
    showError(libraryFileNotFoundText(), parent);
}

// Text, not a binary file under an HTML name: no NUL, and control characters other than tab,
// line breaks and form feed in at most one character of a hundred (an old file may end in ^Z).
bool looksLikeText(const QString &text)
{
    qsizetype controls = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0)
            return false;
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f')
            ++controls;
    }
    // With 250 characters two controls pass (200 <= 250) and three do not (300 > 250). An empty
    // text passes.
    return controls * 100 <= text.size();
}

} // namespace

// On false, html is empty and problem holds the text to show the user; on true, problem is empty.
// The caller shows the message, nothing is shown here.
bool readLibraryDocument(const QString &file, QString *html, QString *problem)
{
    html->clear();
    problem->clear();
    const QString shownName = QDir::toNativeSeparators(file);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *problem = libraryFileNotFoundText();
        return false;
    }
    const qint64 size = f.size();
    if (size > MaxLibraryDocumentBytes) {
        // The name goes in with the last arg: put in earlier, a "%2" within a file name would be
        // taken for a place to fill.
        const QLocale locale;
        *problem = QStringLiteral("Документ слишком велик для показа: %1 МБ (допустимо не более %2 МБ).\n%3")
                       .arg(locale.toString(double(size) / (1024 * 1024), 'f', 1))
                       .arg(MaxLibraryDocumentBytes / (1024 * 1024))
                       .arg(shownName);
        return false;
    }
    // One byte over the limit is enough to notice that the file has grown, without reading all of
    // it into memory.
    const QByteArray bytes = f.read(MaxLibraryDocumentBytes + 1);
    if (bytes.size() > MaxLibraryDocumentBytes) { // grew while being read
        *problem = QStringLiteral("Документ слишком велик для показа.\n") + shownName;
        return false;
    }
    QString text = decodeHtml(bytes);
    if (!looksLikeText(text)) {
        *problem = QStringLiteral("Файл не является документом HTML и не может быть показан.\n") + shownName;
        return false;
    }
    *html = std::move(text);
    return true;
}

// Settles the encoding in order of certainty: a byte order mark, then the charset the page
// declares, then a trial as UTF-8, and Windows-1251 for what is left. The UTF-16 marks must come
// before the search for the meta tag, since in such a file a zero byte stands between the letters
// and the pattern would not match.
QString decodeHtml(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return utf16(bytes.mid(2));
    }

    // <meta charset="..."> or <meta http-equiv="Content-Type" content="text/html; charset=...">
    static const QRegularExpression meta(QStringLiteral("<meta\\b[^>]*charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:\\-]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Latin-1 turns each byte into one character and cannot fail, so the ASCII tag is found
    // whatever the encoding of the rest. Only the first 4096 bytes are searched.
    const QRegularExpressionMatch m = meta.match(QString::fromLatin1(bytes.left(4096)));
    if (m.hasMatch()) {
        const QString charset = m.captured(1).toLower();
        if (charset == QLatin1String("utf-8") || charset == QLatin1String("utf8"))
            return QString::fromUtf8(bytes);
        if (isWin1251Name(charset))
            return fb::fromWin1251(bytes);
        QStringDecoder named(charset.toLatin1().constData());
        // A charset the decoder does not know is passed over, and the text is tried as if nothing
        // had been declared.
        if (named.isValid())
            return named(bytes);
    }

    QStringDecoder utf8(QStringConverter::Utf8);
    // The decoder works only when its result is turned into a QString, so the type must be spelled
    // out here: with auto, hasError would be asked before anything was decoded.
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return fb::fromWin1251(bytes);
}

// ---------------------------------------------------------------------------------------------

HtmlView::HtmlView(QWidget *parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("HtmlViewer"));
    // Links are followed here, with the library check, never by the browser itself.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    QPalette pal = palette();
    // The page takes the window's background colour in place of the edit field's.
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    setPalette(pal);

    LibraryImages::install(document());

    // linkClicked goes out before the link is followed, so listeners also hear of a link that
    // follow then refuses.
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        emit linkClicked(url.toString());
        follow(url);
    });
    // The browser reports an empty address when the mouse leaves a link; it is passed on as an
    // empty string.
    connect(this, &QTextBrowser::highlighted, this,
            [this](const QUrl &url) { emit linkHovered(url.isEmpty() ? QString() : url.toString()); });
}

// Shortening drops the oldest entries, which stand at the end. With five entries, index 4 and a
// new limit of 3, three stay and the index becomes 2. A limit of 0 or less empties the list and
// sets the index to -1.
void HtmlView::setHistoryMaxCount(int count)
{
    m_historyMax = qMax(0, count);
    while (m_history.size() > m_historyMax)
        m_history.removeLast();
    if (m_historyIndex >= m_history.size())
        m_historyIndex = m_history.size() - 1;
    emit historyChanged();
}

// Turns an address into a cleaned absolute path, or an empty string when it is not a local file.
// In /lib/a/page.htm the link "../b/x.htm" gives /lib/b/x.htm. Whether the file belongs to the
// library is not asked here, so each caller follows up with isLibraryFile.
QString HtmlView::localFileOf(const QUrl &url) const
{
    QUrl resolved = url;
    if (url.isRelative()) {
        // The document being read, also while its style sheets load: not yet the shown file.
        const QUrl base = document()->baseUrl().isLocalFile()
                              ? document()->baseUrl()
                              : QUrl::fromLocalFile(m_file.isEmpty() ? moduleState.LibraryDir : m_file);
        resolved = base.resolved(url);
    }
    if (!resolved.isLocalFile())
        return QString();
    const QString path = resolved.toLocalFile();
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return QString();
    return QDir::cleanPath(path);
}

QVariant HtmlView::loadResource(int type, const QUrl &name)
{
    // Inline data is the document's own content; the document decodes it.
    if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
        return QVariant();
    // A refused resource is an empty value, never a null one: on a null value the document would
    // read the file itself.
    const QString file = localFileOf(name);
    if (file.isEmpty() || !isLibraryFile(file))
        return QVariant(QByteArray());
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QVariant(QByteArray());
    const QByteArray bytes = f.readAll();
    // Only HTML is decoded to text here. Pictures and style sheets go on as bytes.
    if (type == QTextDocument::HtmlResource)
        return decodeHtml(bytes);
    return bytes;
}

// The browser's own implementation is not called, so the history kept is the one in m_history.
// Setting the file already shown only moves to the anchor.
void HtmlView::doSetSource(const QUrl &name, QTextDocument::ResourceType)
{
    // Whoever sets a source goes through the same check as a clicked link.
    follow(name);
}

void HtmlView::follow(const QUrl &url)
{
    // A bare "#name" means the page being shown and needs no file check.
    if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment()) {
        positionTo(QLatin1Char('#') + url.fragment(QUrl::FullyDecoded));
        return;
    }
    const QString file = localFileOf(url);
    if (file.isEmpty() || !isLibraryFile(file)) {
        showNotFound(window());
        return;
    }
    // The fragment is decoded, because anchors are looked up by plain name: "my%20part" has to
    // become "my part".
    const QString anchor = url.hasFragment() ? QLatin1Char('#') + url.fragment(QUrl::FullyDecoded) : QString();
    // Both paths are cleaned, so they can be compared as strings. A link to the shown page without
    // an anchor changes nothing, since positionTo returns on an empty name.
    if (file == m_file) {
        positionTo(anchor);
        return;
    }
    display(file, anchor, true, true);
}

// Reads the file again even when it is the one shown, unlike follow. False means that nothing was
// loaded and the user has already been told why.
bool HtmlView::loadFile(const QString &fullName)
{
    QString file;
    QString anchor;
    splitLink(fullName, &file, &anchor);
    // The anchor is off by now; left on, cleaning and the file check would take it for part of the
    // name.
    if (!file.isEmpty())
        file = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    if (file.isEmpty() || !isLibraryFile(file)) {
        showNotFound(window());
        return false;
    }
    return display(file, anchor, true, true);
}

// Takes the name with or without "#". Moves within the shown page only and records the place in
// the history, so Back can return from it.
void HtmlView::positionTo(const QString &anchor)
{
    const QString name = anchor.startsWith(QLatin1Char('#')) ? anchor.mid(1) : anchor;
    if (name.isEmpty() || m_file.isEmpty())
        return;
    m_anchor = QLatin1Char('#') + name;
    scrollToName(name);
    addHistory(m_file + m_anchor);
    emit historyChanged();
}

// Index 0 is the newest entry and higher ones are older. A call during loading, an index out of
// range or the current index does nothing, and an entry whose file has since gone leaves the index
// where it was.
void HtmlView::setHistoryIndex(int index)
{
    if (m_busy || index < 0 || index >= m_history.size() || index == m_historyIndex)
        return;
    QString file;
    QString anchor;
    splitLink(m_history.at(index), &file, &anchor);
    if (!isLibraryFile(file)) {
        showNotFound(window());
        return;
    }
    // Set before display, whose historyChanged lets the panel read the new index. The entry is not
    // added again, and the file is read only if it differs from the shown one: a step between two
    // anchors of one page just scrolls.
    m_historyIndex = index;
    display(file, anchor, false, file != m_file);
}

// The common end of follow, loadFile and setHistoryIndex. The callers have already checked file
// with isLibraryFile; display does not check it again.
bool HtmlView::display(const QString &file, const QString &anchor, bool addToHistory, bool reload)
{
    if (reload) {
        // The document is read before anything is cleared, so on failure the old page, its name
        // and the history stay.
        QString html;
        QString problem;
        if (!readLibraryDocument(file, &html, &problem)) {
            showError(problem, window());
            return false;
        }
        // Set before the first signal and cleared before the last, so m_busy agrees with what
        // busyChanged says. Meanwhile setHistoryIndex refuses to move.
        m_busy = true;
        emit busyChanged(true);
        emit progress(0);
        emit parseStarted();
        // A cleared document also forgets the resources of the previous one: a reloaded page
        // shows its pictures as they are now.
        document()->clear();
        // Must come before setHtml, so that the new page's pictures are laid out by this handler.
        // It adds nothing if the handler is still there.
        LibraryImages::install(document());
        // Needed before setHtml: style sheets load during it, and localFileOf has to resolve them
        // against the new file while m_file still names the old one.
        document()->setBaseUrl(QUrl::fromLocalFile(file));
        setHtml(html);
        // Set once more so that links clicked later resolve against this file, whatever base
        // setHtml left.
        document()->setBaseUrl(QUrl::fromLocalFile(file));
        m_file = file;
        m_anchor.clear();
        emit progress(100);
        emit parseFinished();
        m_busy = false;
        emit busyChanged(false);
    }
    m_anchor = anchor;
    // A lone "#" counts as no anchor. Without one the page goes to the top, also on a step back
    // from "a.htm#p1" to "a.htm".
    if (anchor.size() > 1)
        scrollToName(anchor.mid(1));
    else if (reload || !addToHistory)
        verticalScrollBar()->setValue(0);
    if (addToHistory)
        addHistory(m_file + m_anchor);
    emit historyChanged();
    return true;
}

// Puts a place in front as the newest and current one. With entries D, C, B, A and index 2 (on B),
// opening E drops D and C and leaves E, B, A with index 0. Repeating the current place adds
// nothing, and a limit of 0 keeps no history.
void HtmlView::addHistory(const QString &link)
{
    if (m_historyMax <= 0)
        return;
    if (m_historyIndex >= 0 && m_historyIndex < m_history.size() && m_history.at(m_historyIndex) == link)
        return;
    // Pages ahead of the current one are dropped by a new page.
    if (m_historyIndex > 0)
        m_history.erase(m_history.begin(), m_history.begin() + m_historyIndex);
    m_history.prepend(link);
    while (m_history.size() > m_historyMax)
        m_history.removeLast();
    m_historyIndex = 0;
}

void HtmlView::scrollToName(const QString &name)
{
    scrollToAnchor(name);
}

// Lists each name once, in document order. The block's own format is looked at too, since an empty
// paragraph has no fragments but can still carry an anchor.
QStringList HtmlView::anchorNames() const
{
    QStringList names;
    auto add = [&names](const QStringList &found) {
        for (const QString &n : found)
            if (!n.isEmpty() && !names.contains(n))
                names << n;
    };
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        add(block.charFormat().anchorNames());
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid())
                add(it.fragment().charFormat().anchorNames());
    }
    return names;
}

// ---------------------------------------------------------------------------------------------

FindDialog::FindDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog1"));
    setWindowTitle(QStringLiteral("Найти"));
    // Stays open beside the viewer, so the page can be scrolled and the search repeated.
    setModal(false);

    auto *label = new QLabel(QStringLiteral("Что:"), this);
    edFindText = new QLineEdit(QStringLiteral("Поиск"), this);
    edFindText->setObjectName(QStringLiteral("edFindText"));
    label->setBuddy(edFindText);

    cbWholeWord = new QCheckBox(QStringLiteral("Только слово целиком"), this);
    cbWholeWord->setObjectName(QStringLiteral("cbWholeWord"));
    // Hidden and disabled; findDialog1Find does not read it.
    cbWholeWord->setEnabled(false);
    cbWholeWord->setVisible(false);
    cbMatchCase = new QCheckBox(QStringLiteral("С учетом регистра"), this);
    cbMatchCase->setObjectName(QStringLiteral("cbMatchCase"));

    // Both radio buttons have this group as their parent, which makes them exclude each other;
    // setSearchDown relies on it and checks just one.
    auto *direction = new QGroupBox(QStringLiteral("Направление"), this);
    rbUp = new QRadioButton(QStringLiteral("Вверх"), direction);
    rbUp->setObjectName(QStringLiteral("rbUp"));
    rbDown = new QRadioButton(QStringLiteral("Вниз"), direction);
    rbDown->setObjectName(QStringLiteral("rbDown"));
    rbDown->setChecked(true);
    auto *dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(rbUp);
    dirLayout->addWidget(rbDown);

    bFind = new QPushButton(QStringLiteral("Найти далее"), this);
    bFind->setObjectName(QStringLiteral("bFind"));
    // Enter in the text field starts the search.
    bFind->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Отмена"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));

    auto *top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(edFindText, 1);
    auto *options = new QHBoxLayout;
    auto *checks = new QVBoxLayout;
    checks->addWidget(cbWholeWord);
    checks->addWidget(cbMatchCase);
    checks->addStretch();
    options->addLayout(checks);
    options->addWidget(direction);
    auto *left = new QVBoxLayout;
    left->addLayout(top);
    left->addLayout(options);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(bFind);
    buttons->addWidget(bCancel);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    // The dialog only passes the request on; the panel's findDialog1Find does the searching.
    connect(bFind, &QPushButton::clicked, this, &FindDialog::find);
    // Hiding keeps the text and options for the next time.
    connect(bCancel, &QPushButton::clicked, this, &QDialog::hide);
}

QString FindDialog::findText() const
{
    return edFindText->text();
}

void FindDialog::setFindText(const QString &text)
{
    edFindText->setText(text);
}

bool FindDialog::matchCase() const
{
    return cbMatchCase->isChecked();
}

bool FindDialog::searchDown() const
{
    return rbDown->isChecked();
}

void FindDialog::setSearchDown(bool down)
{
    (down ? rbDown : rbUp)->setChecked(true);
}

// ---------------------------------------------------------------------------------------------

LibraryPanel::LibraryPanel(HtmlView *view, FindDialog *findDialog, QWidget *parent)
    : QFrame(parent), m_view(view), m_find(findDialog)
{
    setObjectName(QStringLiteral("Panel1"));
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    // Takes the member pointer by reference and fills it, so the connections below must come after
    // these calls.
    auto button = [this, layout](QToolButton *&slot, const char *name, QStyle::StandardPixmap icon,
                                 const QString &hint) {
        slot = new QToolButton(this);
        slot->setObjectName(QString::fromLatin1(name));
        slot->setAutoRaise(true);
        slot->setIcon(style()->standardIcon(icon));
        slot->setToolTip(hint);
        layout->addWidget(slot);
    };
    button(sbtBack, "sbtBack", QStyle::SP_ArrowBack, QStringLiteral("Назад"));
    button(sbtForward, "sbtForward", QStyle::SP_ArrowForward, QStringLiteral("Вперед"));
    button(sbtSearch, "sbtSearch", QStyle::SP_FileDialogContentsView, QStringLiteral("Найти на этой странице"));
    button(sbtCatalog, "sbtCatalog", QStyle::SP_DirHomeIcon, QStringLiteral("Перейти к каталогу библиотеки"));
    button(sbtIndex, "sbtIndex", QStyle::SP_FileDialogListView, QStringLiteral("Перейти к оглавлению документа"));
    layout->addStretch();
    // Nothing can be stepped to yet; updateButtons enables these once the view reports a history
    // change.
    sbtBack->setEnabled(false);
    sbtForward->setEnabled(false);

    connect(sbtBack, &QToolButton::clicked, this, &LibraryPanel::sbtBackClick);
    connect(sbtForward, &QToolButton::clicked, this, &LibraryPanel::sbtForwardClick);
    connect(sbtSearch, &QToolButton::clicked, this, &LibraryPanel::sbtSearchClick);
    connect(sbtCatalog, &QToolButton::clicked, this, &LibraryPanel::catalogClicked);
    connect(sbtIndex, &QToolButton::clicked, this, &LibraryPanel::sbtIndexClick);
    connect(m_find, &FindDialog::find, this, &LibraryPanel::findDialog1Find);
    connect(m_view, &HtmlView::historyChanged, this, &LibraryPanel::updateButtons);
    connect(m_view, &HtmlView::busyChanged, this, &LibraryPanel::updateButtons);
}

// While a page loads, stepping and searching are off; the busyChanged(false) at the end brings
// this method back to set them anew. With three entries, index 0 allows only Back, index 1 both
// and index 2 only Forward.
void LibraryPanel::updateButtons()
{
    if (m_view->isBusy()) {
        sbtBack->setEnabled(false);
        sbtForward->setEnabled(false);
        sbtSearch->setEnabled(false);
        return;
    }
    const int index = m_view->historyIndex();
    sbtForward->setEnabled(index > 0);
    sbtBack->setEnabled(index >= 0 && index < m_view->history().size() - 1);
    sbtSearch->setEnabled(m_view->hasDocument());
}

void LibraryPanel::sbtBackClick()
{
    // Back means older, hence a higher index; setHistoryIndex ignores a step past the end.
    m_view->setHistoryIndex(m_view->historyIndex() + 1);
}

void LibraryPanel::sbtForwardClick()
{
    m_view->setHistoryIndex(m_view->historyIndex() - 1);
}

void LibraryPanel::sbtSearchClick()
{
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
}

void LibraryPanel::sbtIndexClick()
{
    if (!m_view->hasDocument())
        return;
    const QString file = m_view->currentFile();
    // The contents page is expected beside the shown document: /lib/a/page.htm leads to
    // /lib/a/Index.htm. If there is none, loadFile says so and the page stays.
    m_view->loadFile(folderPart(file) + QStringLiteral("Index.htm"));
}

void LibraryPanel::findDialog1Find()
{
    const QString text = m_find->findText();
    QTextDocument::FindFlags flags;
    if (m_find->matchCase())
        flags |= QTextDocument::FindCaseSensitively;
    if (!m_find->searchDown())
        flags |= QTextDocument::FindBackward;
    // The search starts at the text cursor and selects what it finds, so each press moves on to
    // the next match. It does not wrap round: past the last match the message appears.
    if (!m_view->find(text, flags))
        app::messageBox(QStringLiteral("Не найден текст \"") + text + QLatin1Char('"'), QString(),
                        QMessageBox::Information, QMessageBox::Ok, m_find->isVisible() ? m_find : window());
}
