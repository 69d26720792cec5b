#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

// One column of a DataGrid. Setters return the column, so a form writes
//   grid->addColumn("TEMACODE", "Код").setReadOnly(true).setFooter(GridColumn::Footer::Count);
class GridColumn {
public:
    enum class Footer { None, Count, Sum, Custom };
    enum class ButtonStyle { Ellipsis, Glyph };
    struct Button {
        QString name; // identifies the button (tests, handlers)
        QString hint; // shown when the mouse rests on it
        ButtonStyle style = ButtonStyle::Ellipsis;
        QIcon icon;                           // glyph buttons: the picture, or
        QString text;                         // a short text
        std::function<bool(int row)> enabled; // empty: always enabled
        std::function<void(int row)> clicked;
    };

    // Built by the grid, which it tells of every change (structure: the grid's columns change).
    using ChangeNotice = std::function<void(GridColumn *column, bool structure)>;
    GridColumn(const QString &field, const QString &title, int width, ChangeNotice changed);

    const QString &field() const { return m_field; }
    // Name of the column in layouts: its field, or its title when it has none.
    QString key() const { return m_field.isEmpty() ? m_title : m_field; }
    const QString &title() const { return m_title; }
    int width() const { return m_width; }
    bool isReadOnly() const { return m_readOnly || m_field.isEmpty(); }
    bool isNoTyping() const { return m_noTyping; }
    bool isVisible() const { return m_visible; }
    bool isCheckBox() const { return m_checkBox; }
    Footer footer() const { return m_footer; }
    const QList<Button> &buttons() const { return m_buttons; }
    const QList<QPair<QVariant, QString>> &pickList() const { return m_pickList; }
    bool buttonsOnLeft() const { return m_buttonsLeft; }
    Qt::Alignment alignment() const { return m_alignment; }
    Qt::Alignment footerAlignment() const { return m_footerAlignment; }
    const QVariant &checkedValue() const { return m_checked; }
    const QVariant &uncheckedValue() const { return m_unchecked; }
    bool togglesWhileBrowsing() const { return m_toggleWhileBrowsing; }
    const std::function<QString()> &footerText() const { return m_footerText; }
    const std::function<QString(int)> &cellText() const { return m_cellText; }
    const std::function<QColor(int)> &cellColor() const { return m_cellColor; }
    const std::function<void(QVariant &)> &updateData() const { return m_updateData; }

    GridColumn &setTitle(const QString &title);
    GridColumn &setWidth(int width);
    GridColumn &setReadOnly(bool on = true);
    // The value is not typed; the cell buttons change it.
    GridColumn &setNoTyping(bool on = true);
    GridColumn &setVisible(bool on);
    GridColumn &setAlignment(Qt::Alignment alignment);
    // Stored code -> shown text; the editor offers the texts.
    GridColumn &setPickList(const QList<QPair<QVariant, QString>> &items);
    // A check box instead of text: `checked` and `unchecked` are the stored values. With
    // toggleWhileBrowsing a click changes and posts the value without the navigator's Edit.
    GridColumn &setCheckBox(const QVariant &checked = 1, const QVariant &unchecked = 0,
                            bool toggleWhileBrowsing = false);
    GridColumn &setFooter(Footer kind, std::function<QString()> text = {});
    GridColumn &setFooterAlignment(Qt::Alignment alignment);
    // Text of a cell computed by the form (a column without a field, or a shown value of its own).
    GridColumn &setCellText(std::function<QString(int row)> text);
    // Background of a cell chosen by the form; an invalid colour keeps the grid's own.
    GridColumn &setCellColor(std::function<QColor(int row)> color);
    // Runs before a typed value reaches the field: may change it, or throw (Abort: silently refused).
    GridColumn &setUpdateData(std::function<void(QVariant &value)> hook);
    GridColumn &addButton(const Button &button);
    GridColumn &clearButtons();
    GridColumn &setButtonsOnLeft(bool on = true);
    // What the user or a layout set on the shown grid, recorded without telling the grid: its
    // sections show it already.
    void recordShown(bool visible, int width);

private:
    void changed(bool structure = false);

    ChangeNotice m_changed;
    QString m_field;
    QString m_title;
    int m_width;
    bool m_readOnly = false;
    bool m_noTyping = false;
    bool m_visible = true;
    Qt::Alignment m_alignment;
    QList<QPair<QVariant, QString>> m_pickList;
    bool m_checkBox = false;
    QVariant m_checked, m_unchecked;
    bool m_toggleWhileBrowsing = false;
    Footer m_footer = Footer::None;
    std::function<QString()> m_footerText;
    Qt::Alignment m_footerAlignment = Qt::AlignRight | Qt::AlignVCenter;
    std::function<QString(int)> m_cellText;
    std::function<QColor(int)> m_cellColor;
    std::function<void(QVariant &)> m_updateData;
    QList<Button> m_buttons;
    bool m_buttonsLeft = false;
};
