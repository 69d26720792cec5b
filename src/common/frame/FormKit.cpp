/*
 * Shared building blocks of the list forms: reading keys, making buttons, grids and the bottom
 * bar, asking questions, and writing edited rows. The posting helpers work together through a flag
 * owned by the form: commitEachChange() installs dataset hooks that set it, and
 * postBeforeOpening() reads it after a post. postPending() needs no flag and judges by the editing
 * state alone.
 */
#include "common/frame/FormKit.h"

#include "app/Application.h"
#include "app/MessageBox.h"
#include "data/Abort.h"
#include "data/Dataset.h"
#include "widgets/DataGrid.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>

// A const at namespace scope is private to its file by default; the extern declarations in the
// header are what make these two visible elsewhere.
const QString AttentionCaption = QStringLiteral("Внимание");
const QString AttentionMarkCaption = QStringLiteral("Внимание!");

QVariantList keyOf(const Dataset *ds, const QStringList &fields)
{
    if (!ds->isActive() || ds->currentRow() < 0)
        return {};
    // Values follow the order of the names given, and a NULL field still takes its place, so an
    // empty result for a non-empty field list means there was no row.
    QVariantList key;
    for (const QString &field : fields)
        key.append(ds->value(field));
    return key;
}

int intAt(const Dataset *ds, int row, const QString &field)
{
    // Text that is not a number gives 0 as well, so 0 alone does not prove that the field holds a
    // zero.
    return ds->value(row, ds->fieldIndex(field)).toInt();
}

QPushButton *namedButton(const char *name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}

QFileDialog *openFileDialog(const char *name, const QString &suffix, const QStringList &filters, QWidget *parent)
{
    auto *d = new QFileDialog(parent);
    d->setObjectName(QLatin1String(name));
    d->setFileMode(QFileDialog::ExistingFile);
    d->setAcceptMode(QFileDialog::AcceptOpen);
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setDefaultSuffix(suffix);
    d->setNameFilters(filters);
    return d;
}

BottomBar::BottomBar(QWidget *form, const char *name) : m_form(form)
{
    panel = new QWidget(form);
    panel->setObjectName(QLatin1String(name));
    row = new QHBoxLayout(panel);
}

// The panel must not have a layout yet, since Qt does not install a second one on the same widget.
BottomBar::BottomBar(QWidget *form, QWidget *bar) : panel(bar), row(new QHBoxLayout(bar)), m_form(form) {}

BottomBar BottomBar::inLayout(QWidget *form)
{
    BottomBar bar;
    bar.m_form = form;
    bar.panel = form;
    // Made without a parent: the form has to add this row to its own layout, which then takes
    // ownership.
    bar.row = new QHBoxLayout;
    return bar;
}

QPushButton *BottomBar::button(const char *name, const QString &text, const QString &hint) const
{
    return namedButton(name, text, hint, panel);
}

QPushButton *BottomBar::end(std::initializer_list<QWidget *> right, int stretch)
{
    row->addStretch(stretch);
    for (QWidget *w : right)
        row->addWidget(w);
    // exitHint and onExit are read here, so they must be set before end(). An onExit assigned
    // later is ignored and the button goes on closing the form.
    QPushButton *bExit = button("bExit", QStringLiteral("Выход"), exitHint);
    row->addWidget(bExit);
    if (onExit)
        QObject::connect(bExit, &QPushButton::clicked, m_form, onExit);
    else
        QObject::connect(bExit, &QPushButton::clicked, m_form, &QWidget::close);
    return bExit;
}

void inform(const QString &text, const QString &caption, QWidget *parent)
{
    app::messageBox(text, caption, QMessageBox::Information, QMessageBox::Ok, parent);
}

bool ask(const QString &text, QMessageBox::Icon icon, QWidget *parent)
{
    // Any answer but Yes counts as a refusal.
    return app::messageBox(text, AttentionMarkCaption, icon, QMessageBox::Yes | QMessageBox::No, parent) == app::mrYes;
}

DataGrid *makeGrid(const QString &name, QWidget *parent)
{
    auto *grid = new DataGrid(parent);
    grid->setObjectName(name);
    grid->setReadOnly(true);
    grid->setColumnsFitWidth(true);
    grid->navigator()->setVisibleButtons(
        {DataNavigator::First, DataNavigator::Prior, DataNavigator::Next, DataNavigator::Last, DataNavigator::Refresh});
    return grid;
}

void commitEachChange(Dataset *ds, bool *stored)
{
    // Cleared before each post, so that a post which fails halfway does not leave the flag true
    // from the row before. The hooks keep the bare pointer: the flag must live as long as they can
    // run.
    ds->setHook(Dataset::BeforePost, [stored](Dataset &) { *stored = false; });
    ds->setHook(Dataset::AfterPost, [stored](Dataset &d) { *stored = d.applyAndCommit(); });
    ds->setHook(Dataset::AfterCancel, [](Dataset &d) { d.cancelAndRollback(); });
    // The result of a delete is not recorded; the flag speaks of posts only.
    ds->setHook(Dataset::AfterDelete, [](Dataset &d) { d.applyAndCommit(); });
}

// Pass the same flag that commitEachChange() was given, as only its AfterPost hook can turn it
// true here.
bool postBeforeOpening(Dataset *ds, bool *stored)
{
    *stored = false;
    try {
        // An Abort ends the post without a message here; other standard exceptions are shown.
        // Either way the result is decided below.
        ds->post();
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        app::showError(e);
    }
    return *stored && !ds->isEditing();
}

bool postPending(Dataset *ds)
{
    if (!ds->isEditing())
        return true;
    try {
        ds->post();
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        app::showError(e);
    }
    // A row still in editing means that the post was refused.
    return !ds->isEditing();
}
