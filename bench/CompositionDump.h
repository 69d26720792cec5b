#pragma once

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

} // namespace bench
