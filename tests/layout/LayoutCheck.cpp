/*
 * Measures the widgets of a window that is already on screen and returns lines of text naming
 * places where a text lacks room or is clipped. problems() gives the window to a Checker, whose
 * run() walks the visible child widgets, picks the measurement for each kind and gathers the
 * findings through report(). Clipping is judged in the window's coordinates, so a container that
 * cuts its child is noticed even when the child itself is large enough. Findings listed in
 * kIntended are dropped in report(). The sizes mean something only once showAndSettle() has let
 * layouts and queued work finish, so it has to come before problems() and savePng().
 */
#include "LayoutCheck.h"

#include "data/Dataset.h"
#include "widgets/DataGrid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

namespace layoutcheck {

namespace {

// The one list of texts meant to have less room than they need, each with its reason: what the
// form's own sizes leave. A row reads {"fmForm", "widget or grid/title[/cells]", "why"}.
const QList<Elision> kIntended = {
    {"fmQuest", "ehAnsAssociative/Ассоциация/cells",
     "1024 px wide: beside the notepad the two matching grids share about 600 px; beside \"№ п/п\" "
     "and \"Код соотв.\" the text has 140 px and two lines a row, and an association of 57 "
     "characters needs three"},
    {"fmViewAllAns", "ehAllAnsAnsAssociative/Ассоциация/cells",
     "500 px wide: the two matching grids share 480 px; beside the codes the text has 158 px and two "
     "lines a row, and an association of 57 characters needs three"},
};

// Both names must match exactly. An entry ending in "/cells" therefore silences the cell finding
// of that column, while a finding about the same column's title, whose key has no suffix, is still
// reported.
bool intended(const QWidget *window, const QString &widget)
{
    for (const Elision &e : kIntended)
        if (window->objectName() == QLatin1String(e.form) && widget == QString::fromUtf8(e.widget))
            return true;
    return false;
}

QString pathOf(const QWidget *w, const QWidget *window)
{
    QStringList parts;
    // Prepending while climbing puts the outermost parent first; a widget without an object name
    // appears under its class name so that the path has no gaps.
    for (const QWidget *p = w; p && p != window; p = p->parentWidget())
        parts.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
    return window->objectName() + QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

// The part of w not clipped by the widgets around it, in the window's coordinates.
QRect visibleRect(const QWidget *w, const QWidget *window)
{
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    // Each ancestor up to the window cuts the rectangle further. A widget 100 px wide at x 50 in a
    // parent that covers x 0 to 119 keeps 70 px.
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return r & window->rect();
}

QString sizeText(const QSize &s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

QString shownText(QString text)
{
    // A mnemonic's marker is not drawn; a doubled one is.
    text.replace(QLatin1String("&&"), QString(QChar(0x1)));
    // The doubled marker had to be parked as U+0001 first, or this removal would take both of its
    // characters. "A && &B" ends as "A & B".
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    return text;
}

// One pass over one window. Findings add up in m_out, so a second run() on the same object would
// return the first ones again.
class Checker {
public:
    explicit Checker(QWidget *window) : m_window(window) {}

    QStringList run()
    {
        for (QWidget *w : m_window->findChildren<QWidget *>()) {
            // Dialogs and popups can be children of this window and yet be windows of their own;
            // comparing window() leaves them out, since their coordinates are not part of this
            // layout.
            if (!w->isVisible() || w->window() != m_window || insideCell(w))
                continue;
            if (auto *l = qobject_cast<QLabel *>(w))
                label(l);
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                button(b);
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                group(g);
            else if (auto *t = qobject_cast<QTabBar *>(w))
                tabs(t);
            else if (auto *e = qobject_cast<QLineEdit *>(w))
                lineEdit(e);
            // Tested apart from the chain above, because a grid is measured as a whole through its
            // view and header. The widgets inside that view are skipped by insideCell().
            if (auto *g = qobject_cast<DataGrid *>(w))
                grid(g);
        }
        return m_out;
    }

private:
    // Editors a grid opens in its cells, and the parts of item views, are the grid's own.
    static bool insideCell(const QWidget *w)
    {
        // The climb starts at the parent, so an item view itself is not excluded, only what lies
        // in it. Header views are item views too, and their children are skipped as well.
        for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<const QAbstractItemView *>(p))
                return true;
        return false;
    }

    // The key is what kIntended is matched against. Simple widgets use their object name; grid
    // checks pass a longer key so that one column or one kind of finding can be excused alone.
    void report(const QWidget *w, const QString &what, const QString &key = QString())
    {
        if (intended(m_window, key.isEmpty() ? w->objectName() : key))
            return;
        m_out << pathOf(w, m_window) + QStringLiteral(": ") + what;
    }

    // The text's box (in w's coordinates) must lie inside w's part that is not clipped.
    void inSight(const QWidget *w, const QRect &textBox, const QString &text)
    {
        // Text box and visible part are both brought into window coordinates before they are
        // compared. Touching the edge is allowed; one pixel beyond it is reported.
        const QRect box(w->mapTo(m_window, textBox.topLeft()), textBox.size());
        const QRect shown = visibleRect(w, m_window);
        if (!shown.contains(box))
            report(w, QStringLiteral("\"%1\" cut: its text at %2+%3,%4 outside the shown %5+%6,%7")
                          .arg(text, sizeText(box.size()))
                          .arg(box.x())
                          .arg(box.y())
                          .arg(sizeText(shown.size()))
                          .arg(shown.x())
                          .arg(shown.y()));
    }

    void elided(const QWidget *w, const QString &text)
    {
        // Finds only the single ellipsis character in the text as it was set. Three plain dots
        // pass, and shortening done while painting does not show here, which is why the callers
        // measure widths too.
        if (text.contains(QChar(0x2026)))
            report(w, QStringLiteral("\"%1\" is elided").arg(text));
    }

    void label(QLabel *l)
    {
        const QString text = l->text();
        if (text.trimmed().isEmpty() || (!l->pixmap().isNull()))
            return;
        QString plain = text;
        // The tags are stripped for the message and the ellipsis search only. The sizes below come
        // from the label itself, which lays out its rich text on its own.
        if (Qt::mightBeRichText(text) && l->textFormat() != Qt::PlainText) {
            QTextDocument d;
            d.setHtml(text);
            plain = d.toPlainText();
        }
        elided(l, plain);
        // A label's margin() is kept inside its contents rectangle and is not part of it, so it is
        // taken off separately.
        const QRect contents = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        if (l->wordWrap()) {
            const int need = l->heightForWidth(l->width());
            if (need > l->height())
                report(l, QStringLiteral("\"%1\" needs %2 px of height, has %3").arg(plain).arg(need).arg(l->height()));
            // The height is capped at what the label has: with 40 px needed and 30 available the
            // shortage is already reported above, and this call looks only for clipping by the
            // containers.
            inSight(l, QRect(contents.left(), contents.top(), contents.width(), qMin(need, contents.height())), plain);
            return;
        }
        // Without word wrap the minimum size hint covers the full text plus frame and margins, so
        // it can be compared with the label's outer size.
        const QSize need = l->minimumSizeHint();
        if (need.width() > l->width() || need.height() > l->height())
            report(l, QStringLiteral("\"%1\" needs %2, has %3").arg(plain, sizeText(need), sizeText(l->size())));
        // Takes frame and margins back out of the hint. A hint of 110x24 in a 200x30 label with
        // contents of 196x26 leaves a text of 106x20, which is then placed by the label's
        // alignment.
        const QSize textSize = need - QSize(l->width() - contents.width(), l->height() - contents.height());
        inSight(
            l, QStyle::alignedRect(l->layoutDirection(), l->alignment(), textSize.boundedTo(contents.size()), contents),
            plain);
    }

    void button(QAbstractButton *b)
    {
        const QString text = shownText(b->text());
        if (text.trimmed().isEmpty())
            return;
        elided(b, text);
        const QFontMetrics fm = b->fontMetrics();
        int need = fm.horizontalAdvance(text);
        // The buttons' own initStyleOption() is protected, so the option is filled by hand with
        // what the style needs to work out the contents rectangle.
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        QStyle *s = b->style();
        QRect contents;
        Qt::Alignment align = Qt::AlignCenter;
        // Check boxes and radio buttons draw their text from the left, next to the indicator; the
        // other buttons keep the centred alignment. The alignment decides where inSight() expects
        // the text.
        if (qobject_cast<QCheckBox *>(b)) {
            contents = s->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
            align = Qt::AlignLeft | Qt::AlignVCenter;
        } else if (qobject_cast<QRadioButton *>(b)) {
            contents = s->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
            align = Qt::AlignLeft | Qt::AlignVCenter;
        } else if (auto *tb = qobject_cast<QToolButton *>(b)) {
            // An icon-only button with an icon never draws its text, so there is nothing to
            // measure. Without an icon the text is still checked.
            if (tb->toolButtonStyle() == Qt::ToolButtonIconOnly && !tb->icon().isNull())
                return;
            // No style rectangle is asked for here: the frame is taken off on all sides and one
            // more pixel left and right. With a frame of 1, a button 100 px wide leaves 96 for the
            // text.
            const int frame = s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
            contents = b->rect().adjusted(frame + 1, frame, -frame - 1, -frame);
            // The menu arrow of a split button takes its strip from the right end of the text's
            // room.
            if (tb->popupMode() == QToolButton::MenuButtonPopup)
                contents.setRight(contents.right() - s->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, b));
        } else {
            if (auto *pb = qobject_cast<QPushButton *>(b); pb && pb->isFlat())
                opt.features |= QStyleOptionButton::Flat;
            contents = s->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        }
        // The icon sits beside the text with a gap of 4 px: a text of 60 px with a 16 px icon
        // needs 80.
        if (!b->icon().isNull())
            need += b->iconSize().width() + 4;
        if (need > contents.width())
            report(b, QStringLiteral("\"%1\" needs %2 px, has %3").arg(text).arg(need).arg(contents.width()));
        // The box never exceeds the contents, so a text that is too wide is reported once above
        // and this call adds only clipping by parents.
        inSight(b,
                QStyle::alignedRect(b->layoutDirection(), align,
                                    QSize(qMin(need, contents.width()), qMin(fm.height(), contents.height())),
                                    contents),
                text);
    }

    void group(QGroupBox *g)
    {
        const QString text = shownText(g->title());
        if (text.trimmed().isEmpty())
            return;
        elided(g, text);
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.midLineWidth = 0;
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (g->isFlat())
            opt.features |= QStyleOptionFrame::Flat;
        // The style places the title according to alignment, check box and frame, so the option
        // above must describe the box as it is drawn.
        const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        const int need = g->fontMetrics().horizontalAdvance(text);
        // A title fails if its label is narrower than the text or sticks out on either side.
        // right() is the last pixel inside: in a box 200 px wide 199 passes and 200 is reported.
        if (label.width() < need || label.left() < 0 || label.right() >= g->width())
            report(g,
                   QStringLiteral("title \"%1\" needs %2 px, the box is %3 wide").arg(text).arg(need).arg(g->width()));
        inSight(g, label & g->rect(), text);
    }

    void tabs(QTabBar *t)
    {
        const int space = t->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, t);
        for (int i = 0; i < t->count(); ++i) {
            if (!t->isTabVisible(i))
                continue;
            const QString text = shownText(t->tabText(i));
            elided(t, text);
            const QRect r = t->tabRect(i);
            const int need = t->fontMetrics().horizontalAdvance(text) + space;
            if (r.width() < need)
                report(t, QStringLiteral("tab \"%1\" needs %2 px, has %3").arg(text).arg(need).arg(r.width()));
            // The whole tab is tested, not just its text, so a tab scrolled partly out of the bar
            // is reported even when it is wide enough.
            inSight(t, r, text);
        }
    }

    void lineEdit(QLineEdit *e)
    {
        // Only the hint a search box shows while it is empty: what is typed scrolls.
        const QString text = e->placeholderText();
        if (!e->text().isEmpty() || text.isEmpty())
            return;
        const int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
        const QMargins margins = e->textMargins();
        // Example: 200 px wide, frame 2, no text margins and one visible 20 px button inside gives
        // 200 - 4 - 4 - 22 = 170 px for the hint.
        int room = e->width() - 2 * frame - 4 - margins.left() - margins.right();
        // isVisibleTo() asks whether the button is shown within the edit, so hidden buttons take
        // no room.
        for (const QToolButton *side : e->findChildren<QToolButton *>())
            if (side->isVisibleTo(e))
                room -= side->width() + 2;
        const int need = e->fontMetrics().horizontalAdvance(text);
        if (need > room)
            report(e, QStringLiteral("hint \"%1\" needs %2 px, has %3").arg(text).arg(need).arg(room));
        inSight(e, e->rect(), text);
    }

    void grid(DataGrid *g)
    {
        QTableView *view = g->view();
        if (!view->isVisible())
            return;
        QHeaderView *h = view->horizontalHeader();
        const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        // Decides which rules apply below: columns past the edge are cut when there is no scroll
        // range, while with one the grid is reported for scrolling and checked again at its right
        // end.
        const bool scrolls = view->horizontalScrollBar()->maximum() > 0;
        const int room = view->viewport()->width();
        for (int logical = 0; logical < h->count(); ++logical) {
            if (h->isSectionHidden(logical))
                continue;
            const QString title = view->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
            const QString key = g->objectName() + QLatin1Char('/') + title;
            const int need = h->fontMetrics().horizontalAdvance(title) + 2 * margin;
            if (h->sectionSize(logical) < need)
                report(g,
                       QStringLiteral("title \"%1\" needs %2 px, has %3")
                           .arg(title)
                           .arg(need)
                           .arg(h->sectionSize(logical)),
                       key);
            // Without a scroll bar to reach it, a column reaching past the grid's edge is cut.
            const int right = h->sectionViewportPosition(logical) + h->sectionSize(logical);
            // right is the first pixel after the column. In a view of 500 px, 500 fits exactly,
            // 501 is tolerated as rounding and 502 is reported.
            if (!scrolls && right > room + 1)
                report(g,
                       QStringLiteral("column \"%1\" ends at %2, past the grid's %3").arg(title).arg(right).arg(room),
                       key);
        }
        // A grid that fits its columns to its width keeps a text column (a name, a question) the
        // widest: columns are never shared out alike.
        int total = 0, widest = -1, widestText = -1;
        for (int i = 0; i < g->columnCount(); ++i) {
            if (h->isSectionHidden(i))
                continue;
            total += h->sectionSize(i);
            // The strict comparison keeps the first of several equally wide columns.
            if (widest < 0 || h->sectionSize(i) > h->sectionSize(widest))
                widest = i;
            if (isText(g, i) && (widestText < 0 || h->sectionSize(i) > h->sectionSize(widestText)))
                widestText = i;
        }
        // A total within one pixel of the view's width is taken as the sign of fitted columns. In
        // a 600 px view filled exactly, a text column of 250 px beside another of 300 is reported;
        // with a total of 400 the rule does not apply, and equal widths pass.
        if (!scrolls && qAbs(total - room) <= 1 && widestText >= 0
            && h->sectionSize(widestText) < h->sectionSize(widest))
            report(g,
                   QStringLiteral("text column \"%1\" (%2 px) narrower than \"%3\" (%4 px)")
                       .arg(g->column(widestText).title())
                       .arg(h->sectionSize(widestText))
                       .arg(g->column(widest).title())
                       .arg(h->sectionSize(widest)),
                   g->objectName() + QStringLiteral("/widths"));
        // Every column in sight at once: a grid at its form's size does not hide columns past its
        // right edge.
        if (scrolls)
            report(g, QStringLiteral("columns add up to %1 px in a %2 px view").arg(total).arg(room),
                   g->objectName() + QStringLiteral("/scrolls"));
        cells(g);
        // Scrolled to its right end, the last column is whole in sight, buttons and all.
        if (scrolls) {
            QScrollBar *bar = view->horizontalScrollBar();
            const int was = bar->value();
            bar->setValue(bar->maximum());
            // Goes by visual position from the right, since the order on screen can differ from
            // the logical one. Only the first column found that is not hidden is measured, then
            // the loop ends.
            for (int v = h->count() - 1; v >= 0; --v) {
                const int logical = h->logicalIndex(v);
                if (h->isSectionHidden(logical))
                    continue;
                const int right = h->sectionViewportPosition(logical) + h->sectionSize(logical);
                if (right > room + 1)
                    report(g,
                           QStringLiteral("last column \"%1\" ends at %2 scrolled to the end, past the grid's %3")
                               .arg(g->column(logical).title())
                               .arg(right)
                               .arg(room),
                           g->objectName() + QStringLiteral("/scrolled"));
                break;
            }
            // Restores the scroll position, so that looking at the grid does not change what is
            // seen or measured afterwards.
            bar->setValue(was);
        }
        const int rows = view->model()->rowCount();
        if (rows > 0) {
            // A grid should show three rows, or all of them if it has fewer. Three rows of 25 px
            // need 75, so a viewport of 60 px is reported.
            const int want = qMin(3, rows);
            int need = 0;
            for (int r = 0; r < want; ++r)
                need += view->rowHeight(r);
            if (view->viewport()->height() < need)
                report(g,
                       QStringLiteral("shows less than %1 of its %2 rows: %3 px for %4")
                           .arg(want)
                           .arg(rows)
                           .arg(view->viewport()->height())
                           .arg(need),
                       g->objectName() + QStringLiteral("/rows"));
        }
    }

    // What the rows and footers hold is read whole in each column: a one-line cell's text fits
    // its width beside its buttons, a cell of several lines wraps into the row's height. A text
    // longer than a typical name (30 characters a line) may end elided.
    void cells(DataGrid *g)
    {
        QTableView *view = g->view();
        QHeaderView *h = view->horizontalHeader();
        const QFontMetrics fm = view->fontMetrics();
        // Item views keep the focus frame margin plus one pixel free on both sides of a cell's
        // text; a margin of 2 gives 6 px in all.
        const int pad = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        // Only the first 30 rows are measured, which bounds the work on long tables.
        const int rows = qMin(view->model()->rowCount(), 30);
        for (int logical = 0; logical < h->count(); ++logical) {
            if (h->isSectionHidden(logical) || logical >= g->columnCount())
                continue;
            const GridColumn &c = g->column(logical);
            const QString key = g->objectName() + QLatin1Char('/') + c.title();
            const int buttons = static_cast<int>(c.buttons().size());
            for (int r = 0; r < rows; ++r) {
                if (view->isRowHidden(r))
                    continue;
                const QString text = view->model()->index(r, logical).data(Qt::DisplayRole).toString();
                if (text.trimmed().isEmpty())
                    continue;
                int room = h->sectionSize(logical) - pad;
                // The last button's width stands for all of them, plus one pixel. A 120 px column
                // with 6 px of padding and two 18 px buttons leaves 120 - 6 - 37 = 77.
                if (buttons > 0)
                    room -= g->cellButtonRect(r, logical, buttons - 1).width() * buttons + 1;
                const int height = view->rowHeight(r);
                // A row counts as wrapping only if two full lines fit. With a line spacing of 15,
                // a height of 32 gives two lines, while 28 is measured as a single unwrapped line.
                const bool wraps = view->wordWrap() && height >= 2 * fm.lineSpacing();
                const int lines = wraps ? height / fm.lineSpacing() : 1;
                // Only text columns get this allowance: in a two-line cell 60 characters are still
                // measured and 61 are passed over. Numbers, dates and pick list values must fit at
                // any length.
                if (text.size() > 30 * lines && isText(g, logical))
                    continue;
                // The buttons can use up the whole column, so the width is held at 1 or more; the
                // large height keeps wrapped text from being limited before it is measured.
                const QRect need =
                    fm.boundingRect(QRect(0, 0, qMax(1, room), 100000), wraps ? int(Qt::TextWordWrap) : 0, text);
                // Wrapping does not split a long word, so a wrapped text can still be too wide.
                // Height counts only for wrapped cells.
                if (need.width() > room || (wraps && need.height() > height)) {
                    report(g,
                           QStringLiteral("\"%1\" in \"%2\", row %3: needs %4x%5, has %6x%7")
                               .arg(text.left(40), c.title())
                               .arg(r + 1)
                               .arg(need.width())
                               .arg(need.height())
                               .arg(room)
                               .arg(height),
                           key + QStringLiteral("/cells"));
                    // One finding per column is enough; further rows would mostly repeat it. The
                    // footer below is still checked.
                    break;
                }
            }
            // A footer has no buttons beside it, so it is compared with the full column width less
            // the padding.
            const QString footer = g->footerText(logical);
            if (!footer.isEmpty() && fm.horizontalAdvance(footer) + pad > h->sectionSize(logical))
                report(g,
                       QStringLiteral("footer \"%1\" of \"%2\" needs %3 px, has %4")
                           .arg(footer, c.title())
                           .arg(fm.horizontalAdvance(footer) + pad)
                           .arg(h->sectionSize(logical)),
                       key + QStringLiteral("/footer"));
        }
    }

    // A column of names or texts: a text field of 20 characters or more, or a text blob.
    static bool isText(DataGrid *g, int column)
    {
        Dataset *ds = g->dataset();
        // Without a dataset, or when the column's field is not found in it, the index is -1 and
        // the column does not count as text.
        const int f = ds ? ds->fieldIndex(g->column(column).field()) : -1;
        if (f < 0 || ds->field(f).type != QMetaType::QString || !g->column(column).pickList().isEmpty())
            return false;
        // The limit is inclusive: a field of 20 characters is text, one of 19 is not.
        return ds->field(f).column.isTextBlob() || ds->maxLength(f) >= 20;
    }

    // Not owned; it must stay alive while run() is working.
    QWidget *m_window;
    QStringList m_out;
};

} // namespace

// The window must be shown and settled first, as widgets that are not visible are skipped. An
// empty list means no finding beyond those excused in kIntended.
QStringList problems(QWidget *window)
{
    return Checker(window).run();
}

// name goes into the file path as it is, so a slash in it would point to another folder; look()
// replaces slashes beforehand. A picture already there under the same name is overwritten.
QString savePng(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("VELT_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/layout");
    QDir().mkpath(dir);
    const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    window->grab().save(file);
    return file;
}

// Returns false if the window is not exposed within the default waiting time; its geometry should
// then not be judged.
bool showAndSettle(QWidget *window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    // Queued work (scrolling to the current row, fitting columns, footers) and the paints after it.
    for (int i = 0; i < 5; ++i) {
        // Several rounds are needed because handling one event can queue another, such as a resize
        // that leads to a new fitting of columns.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
    window->repaint();
    QCoreApplication::processEvents();
    return true;
}

} // namespace layoutcheck
