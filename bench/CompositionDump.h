#pragma once

#include "Harness.h"

#include "common/compose/CompositionSql.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct TTema;

namespace fb {
class Database;
}

namespace bench {

// Every theme and document of a composition with its counts and group, one line each, into file:
// what a composer shows, for comparing two builds on one base. Throws when the file cannot be
// written.
void dumpComposition(const QList<TTema> &themes, const QString &file);

// A composition shown (themes from 1, as a composer's model holds them) added to a run: each theme
// its code and a row, each document its code and count and a row; with selected, a document's
// drawn count too, as one more row where it has one.
void addComposition(const QList<TTema> &themes, RunResult &r, bool selected);

// The questions the base holds.
qint64 questionsIn(fb::Database &db);

// The composers' statement as the bare side runs it (positional parameters): the program's
// questions counted per theme and document.
QByteArray compositionText(composition::Docs docs);

} // namespace bench
