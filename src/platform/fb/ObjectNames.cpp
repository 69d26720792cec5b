/*
 * Maps tables to display words and foreign keys to parent tables, upper-casing keys on insert and
 * lookup so case does not matter.
 */
#include "fb/ObjectNames.h"

namespace fb {

namespace {

ObjectNames &store()
{
    static ObjectNames names;
    return names;
}

} // namespace

void ObjectNames::addTable(const QString &table, const QString &name)
{
    m_tables.insert(table.toUpper(), name);
}

void ObjectNames::addForeignKey(const QString &constraint, const QString &parentTable)
{
    m_parents.insert(constraint.toUpper(), parentTable.toUpper());
}

QString ObjectNames::table(const QString &table) const
{
    return m_tables.value(table.toUpper());
}

QString ObjectNames::parentOf(const QString &constraint) const
{
    return m_parents.value(constraint.toUpper());
}

void ObjectNames::use(const ObjectNames &names)
{
    // Replaces the shared content by copying; references from current() then see the new names.
    store() = names;
}

const ObjectNames &ObjectNames::current()
{
    return store();
}

} // namespace fb
