#pragma once

#include "common/account/DbKind.h"

namespace fb {
class Database;
} // namespace fb

// How the version and kind messages name the base: with its kind ("Версия базы данных тестовых
// заданий = ", "Требуется БД тестовых заданий "), or plainly, as a program that knows only the
// test-task base says it ("Версия базы данных = ", "Требуется БД тестовых заданий").
enum class IdentityTexts { ByKind, Plain };

// The connection routine the programs share: connects the base of a kind anew with the system's
// account and checks its identity rows in Sys (VersionDB, DBType). When curLevel is given and the
// base is the test-task base, its CurLevel row is read into it too (no row reads as 0).
// True when the base is connected and identified; otherwise the message has been shown and the
// base is disconnected. The rows are read through a transaction of the probe's own, so no
// transaction of this or another base is ended by it. Errors other than the engine's and the
// client layer's pass on to the caller.
bool connectIdentified(fb::Database *db, DbKind kind, int *curLevel = nullptr,
                       IdentityTexts texts = IdentityTexts::ByKind);

// Connects the base with the system's account when it is not connected or no longer answers (a
// connection the server dropped counts as not connected), checking nothing: for a writer whose
// base was named and identified before. Failures raise fb::Error.
void connectPlainly(fb::Database *db);
