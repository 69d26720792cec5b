#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// The grid's search panel: the text to find, the buttons that find it before or after the
// current row and the filter that shows only the rows holding it. The grid finds and filters.
class SearchPanel : public QWidget {
    Q_OBJECT
public:
    explicit SearchPanel(QWidget *parent);

    QString text() const;
    // Sets the filter button without signalling it.
    void setFilterChecked(bool on);

signals:
    void textEdited(const QString &text);
    // Return, the next or the prior button: from the row after (or before) the current one.
    void findRequested(const QString &text, bool forward);
    void filterToggled(bool on);

private:
    QLineEdit *m_edit;
    QToolButton *m_filter;
};
