/*
 * Builds a row of tool buttons from one table and keeps their enabled states in step with a
 * dataset. Dataset signals lead to updateButtons, which works the states out from the cursor, the
 * row count and the editing state. A press goes through click, which refreshes those states,
 * offers the action to the owner's handler and falls back to perform for the dataset's own call.
 * The dataset is held by a QPointer, so code that uses it must cope with its having become null.
 */
#include "widgets/DataNavigator.h"

#include "data/Dataset.h"
#include "widgets/StyleIcons.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QStyle>
#include <QToolButton>

namespace {

struct ButtonText {
    const char *name;
    // Glyphs in order of preference; the first whose characters the button's font has is shown,
    // else the style's icon. Fonts often lack the media symbols (an empty box is drawn).
    const char *glyphs[2];
    QStyle::StandardPixmap icon;
    const char *hint;
};

// Indexed by the enum value, so the rows must stay in the order of DataNavigator::Button: a
// swapped pair would give each button the other's name, hint and picture.
const ButtonText kButtons[DataNavigator::ButtonCount] = {
    {"navFirst", {"⏮", "|◀"}, QStyle::SP_MediaSkipBackward, "Первая запись"},
    {"navPrior", {"◀", nullptr}, QStyle::SP_ArrowLeft, "Предыдущая запись"},
    {"navNext", {"▶", nullptr}, QStyle::SP_ArrowRight, "Следующая запись"},
    {"navLast", {"⏭", "▶|"}, QStyle::SP_MediaSkipForward, "Последняя запись"},
    {"navInsert", {"+", nullptr}, QStyle::SP_FileDialogNewFolder, "Добавить запись"},
    {"navDelete", {"−", "-"}, QStyle::SP_TrashIcon, "Удалить запись"},
    {"navEdit", {"✎", nullptr}, QStyle::SP_FileDialogDetailedView, "Изменить запись"},
    {"navPost", {"✔", "✓"}, QStyle::SP_DialogApplyButton, "Сохранить изменения"},
    {"navCancel", {"✖", "✗"}, QStyle::SP_DialogCancelButton, "Отменить изменения"},
    {"navRefresh", {"⟳", "↻"}, QStyle::SP_BrowserReload, "Обновить данные"},
};

// Goes by whole code points, so a character stored as a surrogate pair is looked up once. A glyph
// of two characters, such as "|◀", needs both in the font.
bool fontHas(const QFontMetrics &metrics, const QString &text)
{
    for (const char32_t c : text.toUcs4())
        if (!metrics.inFontUcs4(c))
            return false;
    return true;
}

} // namespace

DataNavigator::DataNavigator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    for (int i = 0; i < ButtonCount; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kButtons[i].name));
        b->setToolTip(QString::fromUtf8(kButtons[i].hint));
        b->setAutoRaise(true);
        // Keeps the buttons out of the Tab chain, and the focus where it was when one is pressed.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, i] { click(static_cast<Button>(i)); });
        lay->addWidget(b);
        m_buttons[i] = b;
    }
    applyGlyphs();
    updateButtons();
}

void DataNavigator::applyGlyphs()
{
    for (int i = 0; i < ButtonCount; ++i) {
        QToolButton *b = m_buttons[i];
        // Looking the glyphs up in the font is the costly part of making a navigator.
        static QHash<QPair<QString, int>, QString> chosen;
        // The cache is shared by all navigators. An empty text is stored as well, so a font with
        // none of a button's glyphs is not searched again.
        const QPair<QString, int> key(b->font().key(), i);
        auto it = chosen.find(key);
        if (it == chosen.end()) {
            const QFontMetrics metrics(b->font());
            QString found;
            for (const char *glyph : kButtons[i].glyphs) {
                if (glyph && fontHas(metrics, QString::fromUtf8(glyph))) {
                    found = QString::fromUtf8(glyph);
                    break;
                }
            }
            it = chosen.insert(key, found);
        }
        const QString text = *it;
        if (!text.isEmpty()) {
            // Both branches clear what the other one set, since a new font can move a button from
            // text to icon or back.
            b->setIcon(QIcon());
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
            b->setText(text);
        } else {
            b->setText(QString());
            b->setIcon(standardIcon(style(), kButtons[i].icon, b));
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
    }
}

// A style change counts too, because the fallback icons come from style().
void DataNavigator::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // Another font may lack the glyphs the old one had.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        applyGlyphs();
}

QString DataNavigator::buttonName(Button b)
{
    return QString::fromLatin1(kButtons[b].name);
}

void DataNavigator::setDataset(Dataset *ds)
{
    // Only the connections kept in m_conns are dropped; others between this widget and the old
    // dataset stay.
    for (const auto &c : std::as_const(m_conns))
        disconnect(c);
    m_conns.clear();
    m_ds = ds;
    if (ds) {
        auto upd = [this] { updateButtons(); };
        m_conns << connect(ds, &Dataset::stateChanged, this, upd);
        m_conns << connect(ds, &Dataset::currentRowChanged, this, upd);
        m_conns << connect(ds, &Dataset::reset, this, upd);
        m_conns << connect(ds, &Dataset::rowsInserted, this, upd);
        m_conns << connect(ds, &Dataset::rowsRemoved, this, upd);
        m_conns << connect(ds, &Dataset::layoutChanged, this, upd);
        m_conns << connect(ds, &Dataset::dataChange, this, upd);
    }
    // Needed for a null dataset as well: it turns all the buttons off.
    updateButtons();
}

void DataNavigator::setVisibleButtons(const QList<Button> &buttons)
{
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[i]->setVisible(buttons.contains(static_cast<Button>(i)));
}

void DataNavigator::setPermission(Permission permission)
{
    m_permission = std::move(permission);
    updateButtons();
}

void DataNavigator::updateButtons()
{
    const Dataset *ds = m_ds;
    const bool active = ds && ds->isActive();
    const bool editing = active && ds->isEditing();
    const int cur = active ? ds->currentRow() : -1;
    const int n = active ? ds->rowCount() : 0;
    bool on[ButtonCount];
    on[First] = on[Prior] = active && (cur > 0 || ds->canFetchEarlier());
    // With 5 rows and the cursor on row 4, 4 < 4 fails, so Next and Last stay on only while more
    // rows can be fetched. With cur -1 and n 0, -1 < -1 fails in the same way.
    on[Next] = on[Last] = active && (cur < n - 1 || ds->canFetchMore());
    on[Insert] = active && ds->canInsert();
    on[Delete] = active && cur >= 0 && ds->canDelete();
    // Edit on an empty dataset inserts the first row.
    on[Edit] = active && !editing && (cur >= 0 ? ds->canUpdate() : ds->canInsert());
    on[Post] = on[Cancel] = editing;
    on[Refresh] = active && !ds->isInMemory();
    for (int i = 0; i < ButtonCount; ++i) {
        // The owner's rule can only take a button away, never enable one the dataset's state turns
        // off. An empty rule allows all.
        const bool allowed = !m_permission || m_permission(static_cast<Button>(i));
        m_buttons[i]->setEnabled(on[i] && allowed);
    }
}

// Neither checks the enabled state nor catches what the dataset throws; click does both.
void DataNavigator::perform(Button b)
{
    Dataset *ds = m_ds;
    if (!ds)
        return;
    switch (b) {
    case First: ds->first(); break;
    case Prior: ds->prior(); break;
    case Next: ds->next(); break;
    case Last: ds->last(); break;
    case Insert: ds->insert(); break;
    case Delete: ds->remove(); break;
    case Edit: ds->edit(); break;
    case Post: ds->post(); break;
    case Cancel: ds->cancel(); break;
    case Refresh: ds->refresh(); break;
    default: break;
    }
}

void DataNavigator::click(Button b)
{
    // The permission rule may answer differently now without any dataset signal, so the states are
    // worked out again before the check.
    updateButtons();
    if (!m_buttons[b]->isEnabled())
        return;
    // Abort has its own handler ahead of std::exception, so it is not reported. After either one,
    // control goes on below: the states are refreshed and clicked is emitted even when the action
    // failed.
    try {
        if (!(m_handler && m_handler(b)))
            perform(b);
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        // The handler may have destroyed the dataset; the pointer is then null and the error is
        // dropped.
        if (m_ds)
            m_ds->reportError(e);
    }
    updateButtons();
    emit clicked(b);
}
