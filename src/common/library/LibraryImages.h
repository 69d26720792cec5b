#pragma once

#include <QObject>
#include <QTextObjectInterface>

class QTextDocument;

// Draws the pictures of a library document from the document's resources only. The platform's
// own image handler reads a picture's name as a file itself (relative to the working folder)
// whenever the resource holds no picture, so a refused one would be shown after all; here a
// picture that is refused or does not decode takes no room and draws nothing.
class LibraryImages : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit LibraryImages(QObject *parent = nullptr) : QObject(parent) {}

    // Puts the handler in for the pictures of doc (whose layout it then serves).
    static void install(QTextDocument *doc);

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;
};
