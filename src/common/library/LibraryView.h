#pragma once

#include <QDialog>
#include <QFrame>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The text of an HTML file: UTF-8 or windows-1251 as its byte order mark or meta charset says;
// without either, UTF-8 when the bytes are valid UTF-8, else windows-1251.
QString decodeHtml(const QByteArray &bytes);

// The largest library document the viewer loads. Laying out HTML takes about a second per
// megabyte and some forty times the file's size in memory; real documents are well under one.
constexpr qint64 MaxLibraryDocumentBytes = 4 * 1024 * 1024;

// Reads a library document for showing: its decoded text into *html, or false with the message
// to show in *problem when it is too large for the viewer, is not a text document or cannot be
// read. A file above the limit is not read at all.
bool readLibraryDocument(const QString &file, QString *html, QString *problem);

// The HTML view of the library forms (component "HtmlViewer"). It shows files of the library
// folder only: links and resources (pictures, style sheets, any scheme) that lead out of it are
// not followed or loaded, and a document readLibraryDocument refuses is not shown.
//
// History: the newest entry is index 0; at most historyMaxCount entries are kept. Loading a page
// while an older entry is current drops the newer ones, as a browser does.
class HtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit HtmlView(QWidget *parent = nullptr);

    // Reads the file anew (name may end in "#anchor") and goes to its anchor. A file that is not
    // in the library shows "Файл библиотеки не найден" and leaves the view as it was.
    bool loadFile(const QString &fullName);
    // Goes to "#name" (or "name") in the shown document; an empty anchor does nothing.
    void positionTo(const QString &anchor);

    QString currentFile() const { return m_file; }            // without the anchor
    QString currentLink() const { return m_file + m_anchor; } // with it
    bool hasDocument() const { return !m_file.isEmpty(); }

    const QStringList &history() const { return m_history; }
    int historyIndex() const { return m_historyIndex; }
    void setHistoryIndex(int index);
    int historyMaxCount() const { return m_historyMax; }
    void setHistoryMaxCount(int count);
    bool isBusy() const { return m_busy; }

    // Anchor names of the shown document in document order, each once.
    QStringList anchorNames() const;

    QVariant loadResource(int type, const QUrl &name) override;

signals:
    void historyChanged();
    void busyChanged(bool busy);
    void progress(int percent);
    void parseStarted();
    void parseFinished();
    void linkHovered(const QString &link); // empty when the mouse leaves a link
    void linkClicked(const QString &link);

protected:
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override;

private:
    // The local file a URL names, resolved against the shown document; empty when it is none.
    QString localFileOf(const QUrl &url) const;
    void follow(const QUrl &url);
    bool display(const QString &file, const QString &anchor, bool addToHistory, bool reload);
    void addHistory(const QString &link);
    void scrollToName(const QString &name);

    QString m_file;
    QString m_anchor;
    QStringList m_history;
    int m_historyIndex = -1;
    int m_historyMax = 6;
    bool m_busy = false;
};

// The find dialog of the library forms ("FindDialog1"): search text, match case, direction.
// The whole-word option of the platform's find dialog is hidden and disabled.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget *parent = nullptr);

    QString findText() const;
    void setFindText(const QString &text);
    bool matchCase() const;
    bool searchDown() const;
    void setSearchDown(bool down);

    QLineEdit *edFindText = nullptr;
    QCheckBox *cbMatchCase = nullptr;
    QCheckBox *cbWholeWord = nullptr;
    QRadioButton *rbUp = nullptr;
    QRadioButton *rbDown = nullptr;
    QPushButton *bFind = nullptr;
    QPushButton *bCancel = nullptr;

signals:
    void find();
};

// The top panel of the library forms ("Panel1") with its five flat buttons and the behaviour they
// share: back and forward through the history, search on the page, the current folder's
// "Index.htm". The catalogue button only announces itself: each form loads the catalogue its way.
class LibraryPanel : public QFrame {
    Q_OBJECT
public:
    LibraryPanel(HtmlView *view, FindDialog *findDialog, QWidget *parent);

    QToolButton *sbtBack = nullptr;
    QToolButton *sbtForward = nullptr;
    QToolButton *sbtSearch = nullptr;
    QToolButton *sbtCatalog = nullptr;
    QToolButton *sbtIndex = nullptr;

    void sbtBackClick();
    void sbtForwardClick();
    void sbtSearchClick();
    void sbtIndexClick();
    void findDialog1Find();

signals:
    void catalogClicked();

private:
    void updateButtons();

    HtmlView *m_view;
    FindDialog *m_find;
};
