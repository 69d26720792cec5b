#pragma once

#include <QImage>
#include <QPointer>
#include <QTextBrowser>
#include <QWidget>

// The view of the picture viewer ("HtmlViewer") in image mode: it shows the one picture it is
// given and loads nothing by itself.
class ImageView : public QTextBrowser {
    Q_OBJECT
public:
    explicit ImageView(QWidget *parent = nullptr);
    void showImage(const QString &file, const QImage &image);
    QVariant loadResource(int type, const QUrl &name) override;
};

// The picture viewer: shows a question's picture non-modally. A window of its opener, like the
// library viewer; it keeps no layout.
class TfmViewPict : public QWidget {
    Q_OBJECT
public:
    explicit TfmViewPict(QWidget *owner = nullptr);
    ~TfmViewPict() override;

    // Shows the picture read from file and brings the window to the front.
    void showImage(const QString &file, const QImage &image);
    QString currentFile() const { return m_file; }

    ImageView *HtmlViewer = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    QString m_file;
};

// The picture viewer while it exists; empty otherwise.
extern QPointer<TfmViewPict> fmViewPict;
