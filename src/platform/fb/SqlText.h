#pragma once

// Lexical helpers shared by the parameter translation and the script splitter.
#include <QStringView>

namespace fb::sqltext {

// When a string literal ('...', q'{...}') or a quoted identifier ("...") starts at i, the index
// just past its end (the text's end when it is unterminated); otherwise -1.
qsizetype literalEnd(QStringView text, qsizetype i);
// When a comment (-- to the end of the line, /* ... */) starts at i, the index just past it
// (a line comment stops before its line break); otherwise -1.
qsizetype commentEnd(QStringView text, qsizetype i);
// When a literal, a quoted identifier or a comment starts at i, the index just past it; otherwise -1.
qsizetype passedEnd(QStringView text, qsizetype i);

bool isIdentChar(QChar c);

} // namespace fb::sqltext
