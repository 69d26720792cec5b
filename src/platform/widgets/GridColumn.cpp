/*
 * Holds the settings of one grid column and reports changes through the callback given at
 * construction. Setters store the value, call changed and return the column for chaining;
 * setUpdateData stores its hook without a notice. recordShown is also silent, for values the
 * grid's sections already show.
 */
#include "widgets/GridColumn.h"

// The field name stands in for an empty title here only: a later setTitle with an empty text
// leaves the title empty.
GridColumn::GridColumn(const QString &field, const QString &title, int width, ChangeNotice changed)
    : m_changed(std::move(changed)), m_field(field), m_title(title.isEmpty() ? field : title), m_width(width)
{
}

void GridColumn::changed(bool structure)
{
    if (m_changed)
        m_changed(this, structure);
}

// A width of 0 or less keeps the old one: with m_width 120, recordShown(false, 0) hides the column
// and still remembers 120.
void GridColumn::recordShown(bool visible, int width)
{
    m_visible = visible;
    if (width > 0)
        m_width = width;
}

GridColumn &GridColumn::setTitle(const QString &title)
{
    m_title = title;
    changed();
    return *this;
}
GridColumn &GridColumn::setWidth(int width)
{
    m_width = width;
    changed();
    return *this;
}
GridColumn &GridColumn::setReadOnly(bool on)
{
    m_readOnly = on;
    changed();
    return *this;
}
GridColumn &GridColumn::setNoTyping(bool on)
{
    m_noTyping = on;
    changed();
    return *this;
}
GridColumn &GridColumn::setVisible(bool on)
{
    m_visible = on;
    changed();
    return *this;
}
GridColumn &GridColumn::setAlignment(Qt::Alignment a)
{
    m_alignment = a;
    changed();
    return *this;
}
GridColumn &GridColumn::setPickList(const QList<QPair<QVariant, QString>> &items)
{
    m_pickList = items;
    changed();
    return *this;
}
GridColumn &GridColumn::setCheckBox(const QVariant &checked, const QVariant &unchecked, bool toggleWhileBrowsing)
{
    // No setter clears this again, so a column once made a check box stays one.
    m_checkBox = true;
    m_checked = checked;
    m_unchecked = unchecked;
    m_toggleWhileBrowsing = toggleWhileBrowsing;
    changed();
    return *this;
}
GridColumn &GridColumn::setFooter(Footer kind, std::function<QString()> text)
{
    m_footer = kind;
    m_footerText = std::move(text);
    // The one setter that reports a structure change; the others leave the flag false.
    changed(true);
    return *this;
}
GridColumn &GridColumn::setFooterAlignment(Qt::Alignment a)
{
    m_footerAlignment = a;
    changed();
    return *this;
}
GridColumn &GridColumn::setCellText(std::function<QString(int)> text)
{
    m_cellText = std::move(text);
    changed();
    return *this;
}
GridColumn &GridColumn::setCellColor(std::function<QColor(int)> color)
{
    m_cellColor = std::move(color);
    changed();
    return *this;
}
GridColumn &GridColumn::setUpdateData(std::function<void(QVariant &)> hook)
{
    // No notice, as the hook acts on typed values and alters nothing shown.
    m_updateData = std::move(hook);
    return *this;
}
GridColumn &GridColumn::addButton(const Button &button)
{
    m_buttons.append(button);
    changed();
    return *this;
}
GridColumn &GridColumn::clearButtons()
{
    m_buttons.clear();
    changed();
    return *this;
}
GridColumn &GridColumn::setButtonsOnLeft(bool on)
{
    m_buttonsLeft = on;
    changed();
    return *this;
}
