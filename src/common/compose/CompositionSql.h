#pragma once

#include <QString>

// The statements that read a program's composition, shared by the template composer, the test
// composer and the test from a template. They take :ProgCode and :ProgLevel. A base keeps the
// counts per program, theme and document in QuestProgCnt, so the composers read as many rows as
// the program has pairs; a base made before that table walks the program's own questions once
// (QuestProg by its key, each question by its key). A theme's count is the sum of its documents'
// (every question hangs on a TemaDoc link, so no question of the theme is left out), so the theme
// list needs no second pass.
namespace composition {

// Which documents of a theme the composition lists.
enum class Docs {
    Any,           // every document with questions of the theme in the program
    LinkedToTheme, // only those that TemaDoc links to the theme
};

// The documents of every theme with questions in the program: TemaLevel, TemaCode, TemaName,
// DocLevel, DocCode, DocName, qCnt, ordered by theme (TemaLevel, TemaCode) and within it by
// DocLevel, DocCode.
// Counted from the questions themselves.
QString compositionSql(Docs docs);
// The same columns from the kept counts, and an eighth, parts: how many count rows added up to
// the pair. Pairs whose rows add up to none are left out.
QString countedCompositionSql(Docs docs);
// One row when the base keeps the counts.
QString countsKeptSql();

// Packing a program's counts, in a transaction of its own: its pairs' sums (TemaCode, TemaLevel,
// DocCode, DocLevel, the sum), its rows deleted, and one row per pair with a sum inserted
// (:TemaCode, :TemaLevel, :DocCode, :DocLevel, :Cnt).
QString countSumsSql();
QString countRowsDeleteSql();
QString countRowInsertSql();

} // namespace composition
