/*
 * Draws the cells of a grid and runs the editors opened in them. createEditor() picks the widget
 * by column and field, setEditorData() fills it from the model and setModelData() writes it back,
 * both telling the editor kinds apart by the widget's class. Painting, editor placement and
 * lineWidth() cut the buttons off a cell by the same textRectIn, so text and editor keep clear of
 * them. Painting tries the text cache, then the check box cache, and leaves the rest to the style.
 */
#include "widgets/grid/GridDelegate.h"

#include "widgets/grid/GridCells.h"
#include "widgets/grid/GridState.h"

#include "data/DatasetModel.h"

#include "data/TypedNumber.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTableView>

GridDelegate::GridDelegate(GridState &state, const DatasetModel &model, const QAbstractItemView &view, QObject *parent)
    : QStyledItemDelegate(parent), m_state(state), m_model(model), m_view(view)
{
}

// Several lines only where the grid wraps text and the column shows a text field; a negative field
// index counts as a single line.
bool GridDelegate::multiLine(const GridColumn *c, const QModelIndex &index) const
{
    if (!m_state.wrapsText() || !m_state.ds)
        return false;
    Q_UNUSED(c);
    const int f = m_model.fieldOfColumn(index.column());
    return f >= 0 && m_state.ds->field(f).type == QMetaType::QString;
}

bool GridDelegate::fractional(const QModelIndex &index) const
{
    const int f = m_model.fieldOfColumn(index.column());
    return m_state.ds && f >= 0 && m_state.ds->field(f).type == QMetaType::Double;
}

// A result of 0 means no limit: createEditor() sets one only above 0.
int GridDelegate::maxLengthOf(const QModelIndex &index) const
{
    const int f = m_model.fieldOfColumn(index.column());
    return m_state.ds ? m_state.ds->maxLength(f) : 0;
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const GridColumn *c = m_state.columnAt(index.column());
    QWidget *w = nullptr;
    // A pick list comes first, even in a grid that wraps text.
    if (c && !c->pickList().isEmpty()) {
        auto *cb = new QComboBox(parent);
        // The label is shown and the stored value travels as item data, which setEditorData()
        // searches and setModelData() hands back.
        for (const auto &p : c->pickList())
            cb->addItem(p.second, p.first);
        w = cb;
    } else if (multiLine(c, index)) {
        auto *pe = new QPlainTextEdit(parent);
        if (const int max = maxLengthOf(index); max > 0) {
            // No length limit of its own: whatever goes beyond the column is taken back.
            QObject::connect(pe, &QPlainTextEdit::textChanged, pe, [pe, max] {
                const QString text = pe->toPlainText();
                if (text.size() <= max)
                    return;
                // setPlainText would emit textChanged again from inside this handler; it also puts
                // the cursor at the start, hence the move to the end. With max 10, a text of 14
                // characters keeps its first 10.
                const QSignalBlocker block(pe);
                pe->setPlainText(text.left(max));
                pe->moveCursor(QTextCursor::End);
            });
        }
        w = pe;
    } else {
        auto *le = new QLineEdit(parent);
        le->setFrame(false);
        if (const int max = maxLengthOf(index); max > 0)
            le->setMaxLength(max);
        w = le;
    }
    w->setObjectName(QStringLiteral("cellEditor"));
    m_state.editor = w;
    return w;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant v = index.data(Qt::EditRole);
    if (auto *cb = qobject_cast<QComboBox *>(editor)) {
        // Without a matching entry the box has no choice, which setModelData() writes as a null
        // value.
        int at = -1;
        for (int i = 0; i < cb->count(); ++i)
            if (grid::sameValue(cb->itemData(i), v))
                at = i;
        cb->setCurrentIndex(at);
    } else if (auto *pe = qobject_cast<QPlainTextEdit *>(editor)) {
        pe->setPlainText(v.toString());
    } else if (auto *le = qobject_cast<QLineEdit *>(editor)) {
        // A number in the program's locale, as the cell shows it.
        le->setText(fractional(index) && !v.isNull() ? typedNumberText(v.toDouble()) : v.toString());
    }
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    QVariant v;
    if (auto *cb = qobject_cast<QComboBox *>(editor))
        v = cb->currentIndex() >= 0 ? cb->currentData() : QVariant();
    else if (auto *pe = qobject_cast<QPlainTextEdit *>(editor))
        v = pe->toPlainText();
    else if (auto *le = qobject_cast<QLineEdit *>(editor))
        v = le->text();
    // An empty text skips the parsing and goes to the model as it is. Otherwise "1,5" becomes the
    // double 1.5, and a text that does not read is given out by refused while the model is left
    // untouched.
    if (fractional(index) && qobject_cast<QLineEdit *>(editor) && !v.toString().trimmed().isEmpty()) {
        // "," and "." alike in every locale; what does not read is refused and typed again.
        const std::optional<double> n = readTypedNumber(v.toString());
        if (!n) {
            emit refused(index, v.toString());
            return;
        }
        v = *n;
    }
    model->setData(index, v, Qt::EditRole);
}

bool GridDelegate::eventFilter(QObject *object, QEvent *event)
{
    // Tab and Shift+Tab leave a text of several lines as they leave a line: no tab is typed.
    if (event->type() == QEvent::KeyPress && qobject_cast<QPlainTextEdit *>(object)) {
        const auto *ke = static_cast<QKeyEvent *>(event);
        // Shift is not in the mask, because Shift+Tab arrives as Key_Backtab; Tab with Ctrl, Alt
        // or Meta goes on to the base class.
        const bool plain = !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab)) {
            auto *editor = static_cast<QWidget *>(object);
            // The commit has to come before the close, while the editor still holds its text;
            // returning true then keeps the key from the text box.
            emit commitData(editor);
            emit closeEditor(editor, ke->key() == Qt::Key_Tab ? QAbstractItemDelegate::EditNextItem
                                                              : QAbstractItemDelegate::EditPreviousItem);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    editor->setGeometry(grid::textRectIn(option.rect, m_state.columnAt(index.column())));
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridColumn *c = m_state.columnAt(index.column());
    QStyleOptionViewItem opt = option;
    opt.rect = grid::textRectIn(option.rect, c);
    initStyleOption(&opt, index);
    const quint64 cell = CellTextCache::cellKey(index.row(), index.column());
    QStyle *style = cellStyle(option);
    if (!m_text.paint(painter, opt, cell) && !m_checks.paint(painter, opt, viewportGround()))
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, option.widget);
    if (!c || c->buttons().isEmpty())
        return;
    for (int i = 0; i < c->buttons().size(); ++i) {
        const GridColumn::Button &b = c->buttons().at(i);
        QStyleOptionButton bo;
        bo.rect = grid::buttonRectIn(option.rect, *c, i);
        bo.palette = option.palette;
        bo.state = QStyle::State_Raised;
        // A button without an enabled function is always on; the others are asked for their row at
        // each paint.
        if (!b.enabled || b.enabled(index.row()))
            bo.state |= QStyle::State_Enabled;
        else
            bo.palette.setCurrentColorGroup(QPalette::Disabled); // the style draws the text in it
        // A glyph without an icon falls back to its text, and to the ellipsis when that is empty
        // too.
        if (b.style == GridColumn::ButtonStyle::Glyph && !b.icon.isNull()) {
            bo.icon = b.icon;
            bo.iconSize = QSize(bo.rect.width() - 4, bo.rect.height() - 4);
        } else {
            bo.text = b.style == GridColumn::ButtonStyle::Ellipsis || b.text.isEmpty() ? QStringLiteral("…") : b.text;
        }
        style->drawControl(QStyle::CE_PushButton, &bo, painter, option.widget);
    }
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A size the model gives for the cell wins over any measuring.
    if (const QVariant size = index.data(Qt::SizeHintRole); size.isValid())
        return size.toSize();
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    return m_text.sizeHint(opt, CellTextCache::cellKey(index.row(), index.column()),
                           [&] { return QStyledItemDelegate::sizeHint(option, index); });
}

int GridDelegate::lineWidth(const QStyleOptionViewItem &viewOption, const QModelIndex &index,
                            const QString &value) const
{
    QStyleOptionViewItem opt = viewOption;
    opt.rect = grid::textRectIn(viewOption.rect, m_state.columnAt(index.column()));
    initStyleOption(&opt, index);
    // initStyleOption may have put in another text or font from the model, and then the width
    // would not be that of value in the view's font.
    if (opt.text != value || opt.font != viewOption.font)
        return -1;
    return m_text.lineWidth(opt, CellTextCache::cellKey(index.row(), index.column()));
}

// The colour the view's viewport is filled with under its cells; invalid when not a plain one.
QColor GridDelegate::viewportGround() const
{
    const QWidget *viewport = m_view.viewport();
    // Without auto fill the viewport paints no ground of its own, and a gradient or picture brush
    // has no single colour.
    if (!viewport->autoFillBackground())
        return QColor();
    const QBrush &ground = viewport->palette().brush(viewport->backgroundRole());
    return ground.style() == Qt::SolidPattern ? ground.color() : QColor();
}
