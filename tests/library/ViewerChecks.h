#pragma once

#include "common/library/LibraryView.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

// Top of the block that carries an anchor, in document coordinates; -1 when there is none.
inline int anchorTop(const HtmlView *view, const QString &name)
{
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
        bool has = b.charFormat().anchorNames().contains(name);
        for (QTextBlock::iterator it = b.begin(); !has && !it.atEnd(); ++it)
            has = it.fragment().charFormat().anchorNames().contains(name);
        if (has)
            return qRound(view->document()->documentLayout()->blockBoundingRect(b).top());
    }
    return -1;
}

// The view is scrolled so that the anchor is at the top (or as far as the scroll bar goes).
inline bool shownAtAnchor(const HtmlView *view, const QString &name)
{
    const int top = anchorTop(view, name);
    const QScrollBar *bar = view->verticalScrollBar();
    return top > 100 && qAbs(bar->value() - qMin(top, bar->maximum())) <= 30;
}
