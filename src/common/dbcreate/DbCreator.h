#pragma once

#include "common/account/DbKind.h"

#include <QString>

// "3.0.1.3": the VersionDB content of every base this build creates.
QString baseVersion();
// The DBType content of a kind: "BTZ", "Person" or "Prot".
QString baseTypeName(DbKind kind);
// The schema script of a kind (db/btz.sql, db/person.sql, db/prot.sql, built in).
QString schemaScript(DbKind kind);

// Creates a new base: the file (page size 8192, default character set WIN1251) under the
// given account, the schema from schemaScript(kind), and the Sys rows VersionDB (with the
// script in Script), DBType and, for the test-task base, CurLevel = curLevel. Commits and
// disconnects. Failures raise fb::Error (fb::ServerError, fb::ScriptError, fb::ClientError);
// when the file was created and a later step failed, the file is removed again. An existing
// file is never replaced: the engine refuses to create over it.
void createBase(DbKind kind, const QString &connectionString, const QString &user, const QString &password,
                int curLevel = 1);
