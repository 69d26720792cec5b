#pragma once

#include <QString>

// The statement that reads a program's composition, shared by the template composer, the test
// composer and the test from a template. It takes :ProgCode and :ProgLevel and counts the
// program's questions when the composer opens, so two editors at work at the same moment never
// leave a count behind. It walks the program's own questions once (QuestProg by its key, each
// question by its key). A theme's count is the sum of its documents' (every question hangs on a
// TemaDoc link, so no question of the theme is left out), so the theme list needs no second pass.
namespace composition {

// Which documents of a theme the composition lists.
enum class Docs {
    Any,           // every document with questions of the theme in the program
    LinkedToTheme, // only those that TemaDoc links to the theme
};

// The documents of every theme with questions in the program: TemaLevel, TemaCode, TemaName,
// DocLevel, DocCode, DocName, qCnt, ordered by theme (TemaLevel, TemaCode) and within it by
// DocLevel, DocCode.
QString compositionSql(Docs docs);

} // namespace composition
