#pragma once

class QObject;

namespace fb {

class Database;

// A database component named name (its objectName), owned by owner, with the defaults of
// Database (WIN1251) and no connection string yet.
Database *namedDatabase(const char *name, QObject *owner);

} // namespace fb
