#pragma once

#include <QHash>
#include <QString>

namespace fb {

// The names a program gives the tables of its bases, for the messages that tell the user which
// table an engine error is about. Lookups ignore case, as the engine does.
class ObjectNames {
public:
    // table: the base's name (TEMA); name: the user's words for its rows ("Темы").
    void addTable(const QString &table, const QString &name);
    // A foreign key and the table it points at, so a refused delete can name the parent too.
    void addForeignKey(const QString &constraint, const QString &parentTable);

    // The user's name of table; empty when the table has none.
    QString table(const QString &table) const;
    // The table a foreign key points at; empty when unknown.
    QString parentOf(const QString &constraint) const;

    // The table the programs hand in at their start; the default error box and the datasets use it.
    static void use(const ObjectNames &names);
    static const ObjectNames &current();

private:
    QHash<QString, QString> m_tables;
    QHash<QString, QString> m_parents;
};

} // namespace fb
