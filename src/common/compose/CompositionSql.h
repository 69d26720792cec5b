#pragma once

#include <QString>

// The statements that read a program's composition, shared by the template composer, the test
// composer and the test from a template. Both take :ProgCode and :ProgLevel and walk the
// program's own questions once (QuestProg by its key, each question by its key), counting by
// codes before any name joins in: their cost follows the program, not the base, and the sort
// carries four integers a question instead of its names.
namespace composition {

// The themes that have questions in the program: TemaLevel, TemaCode, TemaName, qCnt, ordered by
// TemaLevel, TemaCode.
QString themesSql();

// Which documents of a theme the composition lists.
enum class Docs {
    Any,           // every document with questions of the theme in the program
    LinkedToTheme, // only those that TemaDoc links to the theme
};

// The documents of every theme at once: TemaLevel, TemaCode, DocLevel, DocCode, DocName, qCnt,
// ordered by theme (TemaLevel, TemaCode) and within it by DocLevel, DocCode.
QString docsSql(Docs docs);

} // namespace composition
