#pragma once

class QPlainTextEdit;
class QString;

// Puts a new text into a read-only box that shows one text after the other, repainting only
// what the old and the new text cover instead of the whole box, and nothing when the text is
// the same. The box ends up as setPlainText leaves it: the text from the top, the cursor at its
// start, no undo history.
void showPlainText(QPlainTextEdit *box, const QString &text);
