#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Dataset;
class DataGrid;
class QPushButton;
class QWidget;

// Small steps the list forms share.

// The values of fields in the current row; empty when the dataset is closed or has no row.
QVariantList keyOf(const Dataset *ds, const QStringList &fields);
// A field of any row as an integer (0 for NULL).
int intAt(const Dataset *ds, int row, const QString &field);
// A Yes/No question under the caption "Внимание!"; true for Yes.
bool ask(const QString &text, QMessageBox::Icon icon, QWidget *parent);
// A push button with its object name and hint.
QPushButton *namedButton(const char *name, const QString &text, const QString &hint, QWidget *parent);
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
