#include "widgets/ShownText.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

// Height of the document's lines in pixels, counted up to `limit` only: the plain layout lays
// blocks out when asked, and a long text out of sight need not be.
qreal textHeight(const QTextDocument *doc, qreal limit)
{
    const QAbstractTextDocumentLayout *layout = doc->documentLayout();
    qreal height = 0;
    for (QTextBlock b = doc->firstBlock(); b.isValid() && height <= limit; b = b.next())
        height += layout->blockBoundingRect(b).height();
    return height;
}

bool scrolled(const QPlainTextEdit *box)
{
    return box->verticalScrollBar()->value() != 0 || box->horizontalScrollBar()->value() != 0;
}

} // namespace

void showPlainText(QPlainTextEdit *box, const QString &text)
{
    QTextDocument *doc = box->document();
    const QTextCursor cursor = box->textCursor();
    const bool wholeBox = scrolled(box) || !box->placeholderText().isEmpty();
    if (!wholeBox && cursor.position() == 0 && !cursor.hasSelection() && !doc->isUndoAvailable()
        && !doc->isRedoAvailable() && doc->toPlainText() == text)
        return;
    QWidget *viewport = box->viewport();
    const qreal limit = viewport->height();
    const qreal before = textHeight(doc, limit);
    {
        // The plain layout asks for the whole box on every change that is not inside one block.
        QSignalBlocker quiet(doc->documentLayout());
        box->setPlainText(text);
    }
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    emit layout->documentSizeChanged(layout->documentSize()); // the scroll bars follow it
    const qreal after = textHeight(doc, limit);
    const int margin = int(std::ceil(doc->documentMargin()));
    const int covered = int(std::ceil(std::max(before, after))) + 2 * margin + 2;
    if (wholeBox || scrolled(box) || covered >= viewport->height())
        viewport->update();
    else
        viewport->update(0, 0, viewport->width(), covered);
}
