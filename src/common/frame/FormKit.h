#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <initializer_list>

class Dataset;
class DataGrid;
class QFileDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

// Small steps the list forms share.

// The captions of the programs' notices.
extern const QString AttentionCaption;     // "Внимание"
extern const QString AttentionMarkCaption; // "Внимание!"

// The values of fields in the current row; empty when the dataset is closed or has no row.
QVariantList keyOf(const Dataset *ds, const QStringList &fields);
// A field of any row as an integer (0 for NULL).
int intAt(const Dataset *ds, int row, const QString &field);
// An information box with OK only.
void inform(const QString &text, const QString &caption, QWidget *parent);
// A Yes/No question under the caption "Внимание!"; true for Yes.
bool ask(const QString &text, QMessageBox::Icon icon, QWidget *parent);
// A push button with its object name and hint.
QPushButton *namedButton(const char *name, const QString &text, const QString &hint, QWidget *parent);
// The dialog a form opens an existing file with: its object name, the suffix a typed name gets
// and the name filters; Qt's own dialog, so it speaks Russian wherever it runs.
QFileDialog *openFileDialog(const char *name, const QString &suffix, const QStringList &filters, QWidget *parent);
// The bar most forms end with: a panel (pnBottom unless named otherwise) whose row the form fills
// from the left, ended by end() with "Выход" (bExit) at the right. The form places the panel.
class BottomBar {
public:
    explicit BottomBar(QWidget *form, const char *name = "pnBottom");
    // Over a panel the form made itself (a framed one).
    BottomBar(QWidget *form, QWidget *panel);
    // A row without a panel, for the form's own layout: its buttons belong to the form.
    static BottomBar inLayout(QWidget *form);

    QWidget *panel = nullptr;
    QHBoxLayout *row = nullptr;
    // What "Выход" does; it closes the form when unset.
    std::function<void()> onExit;
    QString exitHint = QStringLiteral("Закрыть окно");

    // A push button on the panel, as namedButton makes it.
    QPushButton *button(const char *name, const QString &text, const QString &hint) const;
    // A stretch (of the factor given), the widgets of `right`, then bExit, made here so that it
    // comes last in the tab order; returns bExit.
    QPushButton *end(std::initializer_list<QWidget *> right = {}, int stretch = 1);

private:
    BottomBar() = default;

    QWidget *m_form = nullptr;
};

// A read-only grid that fits its columns to its width, with a navigator that only moves and
// refreshes.
DataGrid *makeGrid(const QString &name, QWidget *parent);

// A list edited in place through cached updates: each post and each delete is applied and
// committed at once, a cancel rolls back; a refusal is rolled back, shown and left in editing by
// the dataset. *stored tells whether the last post reached the base.
void commitEachChange(Dataset *ds, bool *stored);
// Posts the row in editing before a form opens on it; false (the error shown) when it is not in
// the base afterwards.
bool postBeforeOpening(Dataset *ds, bool *stored);
// Posts the row being edited, if any; false (the message shown) when the post did not go through.
bool postPending(Dataset *ds);
