#pragma once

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

// The questions the base holds.
qint64 questionsIn(fb::Database &db);

// The composers' statement as the bare side runs it on this base (positional parameters): from
// the kept counts where the base keeps them, as the composers read it, else counting questions.
QByteArray compositionText(fb::Database &db, composition::Docs docs);

} // namespace bench
